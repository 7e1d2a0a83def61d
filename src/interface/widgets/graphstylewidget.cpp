/*
 * Shows one row of controls for a single graph of a QCustomPlot and applies each change to it at
 * once. The constructor looks the graph up by index, sets the controls and then connects them, and
 * each handler changes one property and asks for a replot. The graph pointer may be null, in which
 * case the handlers leave the graph alone but still replot. The plot is used without a check, so
 * it must exist and outlive the row's use.
 */
#include "interface/widgets/graphstylewidget.h"

#include <QHBoxLayout>
#include <QLineEdit>

#include <qcustomplot.h>

#include "interface/widgets/colorbutton.h"
#include "interface/widgets/labeledwidget.h"
#include "interface/widgets/switchbutton.h"

GraphStyleWidget::GraphStyleWidget(QWidget *parent, int index, MatrixTable *table, QCustomPlot *plot)
    : QWidget(parent), m_Plot(plot), m_index(index), m_indextab(table), m_Graph(plot->graph(index))
{
    // plot is already dereferenced in the initialiser list, so it must not be null. For an index
    // out of range graph() returns null.
    m_Layout = new QHBoxLayout();
    setLayout(m_Layout);
    m_Layout->setMargin(1);

    m_Name = new QLineEdit(QStringLiteral("Graph ") + QString::number(index));
    m_DrawButton = new SwitchButton(nullptr, SwitchButton::ONOFF);
    m_FillButton = new SwitchButton(nullptr, SwitchButton::ONOFF);
    m_LineButton = new SwitchButton(nullptr, SwitchButton::ONOFF);
    m_MarkButton = new SwitchButton(nullptr, SwitchButton::ONOFF);
    // The starting positions are fixed, not read from the graph.
    m_DrawButton->setValue(true);
    m_FillButton->setValue(false);
    m_MarkButton->setValue(true);
    m_LineButton->setValue(true);

    m_ColorButton = new ColorButton();
    m_ColorButton->setMinimumSize(20, 20);
    // The colour button is the one control that starts from the graph's own state.
    if (m_Graph != nullptr) {
        m_ColorButton->SetColor(m_Graph->pen().color());
    }

    m_Layout->addWidget(m_Name);
    m_Layout->addWidget(new QLabeledWidget(QStringLiteral("Draw"), m_DrawButton));
    m_Layout->addWidget(new QLabeledWidget(QStringLiteral("Fill"), m_FillButton));
    m_Layout->addWidget(new QLabeledWidget(QStringLiteral("Line"), m_LineButton));
    m_Layout->addWidget(new QLabeledWidget(QStringLiteral("Marker"), m_MarkButton));
    m_Layout->addWidget(m_ColorButton);

    // Connected after the starting values are set, so building the row alters nothing in the
    // graph. The name in the field, for example, reaches the graph when the user edits it.
    connect(m_Name, &QLineEdit::textChanged, this, &GraphStyleWidget::OnNameChanged);
    connect(m_DrawButton, &SwitchButton::valueChanged, this, &GraphStyleWidget::OnDrawChanged);
    connect(m_FillButton, &SwitchButton::valueChanged, this, &GraphStyleWidget::OnFillChanged);
    connect(m_LineButton, &SwitchButton::valueChanged, this, &GraphStyleWidget::OnLineChanged);
    connect(m_MarkButton, &SwitchButton::valueChanged, this, &GraphStyleWidget::OnMarkChanged);
    connect(m_ColorButton, &ColorButton::OnColorChanged, this, &GraphStyleWidget::OnColorChanged);
}

void GraphStyleWidget::OnNameChanged(QString n)
{
    if (m_Graph != nullptr) {
        m_Graph->setName(n);
    }
    m_Plot->replot(QCustomPlot::rpRefreshHint);
}

void GraphStyleWidget::OnDrawChanged(bool x)
{
    if (m_Graph != nullptr) {
        // Hides the whole graph, while the line, marker and fill settings are kept for when it is
        // shown again.
        m_Graph->setVisible(x);
    }
    m_Plot->replot(QCustomPlot::rpRefreshHint);
}

void GraphStyleWidget::OnFillChanged(bool x)
{
    if (m_Graph != nullptr) {
        QBrush brush = m_Graph->brush();
        if (x) {
            QColor c = m_Graph->pen().color();
            // The fill takes the pen's colour at the moment it is switched on, with alpha 100 of
            // 255, about 39 percent, so what lies behind stays visible.
            c.setAlpha(100);
            brush.setStyle(Qt::SolidPattern);
            brush.setColor(c);
        } else {
            // NoBrush is what turns the fill off; the colour set with it is fully transparent as
            // well.
            brush.setStyle(Qt::NoBrush);
            brush.setColor(QColor(0, 0, 255, 0));
        }
        m_Graph->setBrush(brush);
    }
    m_Plot->replot(QCustomPlot::rpRefreshHint);
}

void GraphStyleWidget::OnLineChanged(bool x)
{
    if (m_Graph != nullptr) {
        // lsNone removes the connecting line and leaves the markers, which have their own switch.
        m_Graph->setLineStyle(x ? QCPGraph::lsLine : QCPGraph::lsNone);
    }
    m_Plot->replot(QCustomPlot::rpRefreshHint);
}

void GraphStyleWidget::OnMarkChanged(bool x)
{
    if (m_Graph != nullptr) {
        // The markers are 4 pixels in size and have no pen of their own, so they are drawn with
        // the graph's pen and follow the colour button.
        m_Graph->setScatterStyle(QCPScatterStyle(x ? QCPScatterStyle::ssCircle : QCPScatterStyle::ssNone, 4));
    }
    m_Plot->replot(QCustomPlot::rpRefreshHint);
}

void GraphStyleWidget::OnColorChanged()
{
    if (m_Graph != nullptr) {
        // Changing a copy of the pen keeps its width and style and replaces just the colour.
        QPen pen = m_Graph->pen();
        pen.setColor(m_ColorButton->GetColorQ());
        m_Graph->setPen(pen);
    }
    m_Plot->replot(QCustomPlot::rpRefreshHint);
}
