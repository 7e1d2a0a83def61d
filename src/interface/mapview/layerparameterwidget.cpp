/*
 * Builds a dialog from a layer's parameter set, with a label and an input for each name, and
 * writes edits back through Send. SetupWidgetFromLayer can run again: it withdraws the old
 * callbacks and rows, copies names, types and values under the parameter mutex, and builds the new
 * rows from those copies. MakeInput chooses the widget by type, and its handlers keep the
 * parameter's name, so an edit does not depend on the row's position.
 */
#include "interface/mapview/layerparameterwidget.h"

#include "interface/colors/colorf.h"
#include "interface/layer/layerparameters.h"
#include "interface/layer/uilayer.h"
#include "interface/widgets/colorbutton.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

LayerParameterWidget::LayerParameterWidget(UILayer *l) : QDialog(nullptr), m_Layer(l)
{
    setMinimumSize(400, 400);
    m_Layout = new QVBoxLayout();
    // The rows are built while the layout has no parent yet; setLayout below then makes them
    // children of the dialog.
    SetupWidgetFromLayer(l);
    setLayout(m_Layout);
}

LayerParameterWidget::~LayerParameterWidget()
{
    if (m_params != nullptr) {
        m_params->RemoveGeneralCallBacks();
    }
    m_Widgets.clear();
}

void LayerParameterWidget::SetupWidgetFromLayer(UILayer *)
{
    if (m_params != nullptr) {
        m_params->RemoveGeneralCallBacks();
    }
    // The map only points at inputs that the rows own, so emptying it deletes nothing. It is
    // emptied before clearLayout deletes those rows, which leaves no stale pointers in it.
    m_Widgets.clear();
    m_params = m_Layer->m_Parameters;
    m_params->SetGeneralCallBacks([] {}, [](QString, void *) {});
    clearLayout(m_Layout);

    QList<QString> names;
    QList<int> types;
    QList<QString> values;
    {
        // The lock covers just the copying; no widget is built while it is held.
        QMutexLocker lock(&m_params->ParameterMutex);
        names = m_params->ParameterNames;
        for (const QString &name : names) {
            // The fallback -1 keeps the three lists equally long when a name has no type, so one
            // index fits all of them. A missing value becomes an empty text.
            types.append(m_params->ParameterTypes.value(name, -1));
            values.append(m_params->ParameterValue.value(name));
        }
    }
    for (int i = 0; i < names.size(); i++) {
        auto *row = new QWidget();
        auto *rowLayout = new QHBoxLayout();
        row->setLayout(rowLayout);
        rowLayout->addWidget(new QLabel(names.at(i)));
        rowLayout->addItem(new QSpacerItem(9999, 20, QSizePolicy::Minimum, QSizePolicy::Minimum));
        QWidget *input = MakeInput(names.at(i), types.at(i), values.at(i));
        // A kind without an input still gets its row and label, but no entry in the map.
        if (input != nullptr) {
            rowLayout->addWidget(input);
            m_Widgets.insert(names.at(i), input);
        }
        m_Layout->addWidget(row);
    }
    m_Layout->addItem(new QSpacerItem(20, 9999, QSizePolicy::Minimum, QSizePolicy::Minimum));
}

QWidget *LayerParameterWidget::MakeInput(const QString &name, int type, const QString &value)
{
    switch (type) {
    case LayerParameters::KRZ_LAYERPARAMETER_TYPE_BOOL: {
        auto *box = new QCheckBox();
        // Any integer above 0 is on, so "2" is checked; text such as "true" fails to parse, reads
        // as 0 and is off.
        box->setChecked(value.toInt(nullptr, 10) > 0);
        connect(box, &QCheckBox::toggled, this, [this, name](bool on) { Send(name, on ? "1" : "0"); });
        return box;
    }
    case LayerParameters::KRZ_LAYERPARAMETER_TYPE_COUNT: {
        auto *box = new QSpinBox();
        // The range must precede the value: a new spin box runs from 0 to 99 and would clamp 250
        // to 99.
        box->setRange(-1000000000, 1000000000);
        box->setValue(value.toInt());
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this,
                [this, name](int v) { Send(name, QString::number(v)); });
        return box;
    }
    case LayerParameters::KRZ_LAYERPARAMETER_TYPE_NUMBER: {
        auto *box = new QDoubleSpinBox();
        box->setRange(-10000000000.0, 1000000000.0);
        box->setValue(value.toDouble());
        connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                [this, name](double v) { Send(name, QString::number(v, 'g', 6)); });
        return box;
    }
    case LayerParameters::KRZ_LAYERPARAMETER_TYPE_COLOR: {
        auto *button = new ColorButton();
        button->setText(" ");
        button->setMinimumSize(20, 20);
        ColorF c;
        c.fromString(value);
        button->SetColor(c);
        button->update();
        // The handler takes nothing from the signal. It reads the colour back from the button and
        // sends it as the text that toString makes.
        connect(button, &ColorButton::OnColorChanged, this,
                [this, name, button]() { Send(name, button->GetColorF().toString()); });
        return button;
    }
    case LayerParameters::KRZ_LAYERPARAMETER_TYPE_VEC3:
        return nullptr;
    case LayerParameters::KRZ_LAYERPARAMETER_TYPE_STRING: {
        auto *edit = new QLineEdit(value);
        edit->setMinimumSize(250, 20);
        connect(edit, &QLineEdit::textChanged, this, [this, name](const QString &t) { Send(name, t); });
        return edit;
    }
    default: {
        auto *edit = new QLineEdit();
        edit->setMinimumSize(250, 20);
        return edit;
    }
    }
}

void LayerParameterWidget::Send(const QString &name, const QString &value)
{
    if (m_params != nullptr) {
        m_params->SetParameter(name, value);
    }
}

void LayerParameterWidget::clearLayout(QLayout *layout)
{
    // takeAt gives up ownership, so the item and its widget are both deleted here. A nested layout
    // is its own item: it is emptied first and then deleted as the item. A spacer has neither a
    // widget nor a layout, and only the item goes.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QLayout *nested = item->layout()) {
            clearLayout(nested);
        } else if (QWidget *w = item->widget()) {
            // Deleting a row widget also deletes its children, the label and the input.
            delete w;
        }
        delete item;
    }
}
