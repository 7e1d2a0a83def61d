/*
 * Lets the user pick a colour ramp from presets or alter the current one by text entries. The item
 * text drives everything: up to two characters is a number, anything longer is an action, and both
 * the delegate and OnItemClicked rely on that. A choice updates m_CurrentGradient, clears the
 * current item and then emits OnGradientChanged. While the ramp editor is open its edits arrive
 * through OnGradientEdited, so listeners follow them live.
 */
#include "interface/widgets/gradientcombobox.h"

#include <QLinearGradient>

#include <algorithm>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "interface/widgets/gradientdialog.h"

namespace {

// OnItemClicked compares against these exact strings, so a changed text must be changed there too.
// Each must stay longer than two characters or it would be read as a number.
const QStringList &ActionTexts()
{
    static const QStringList texts = {"Custom", "Invert Selected", "Toggle Transparancy", "Log Scale",
                                      "Inv. Log Scale"};
    return texts;
}

// The ramp's stops up to (not including) the first one above limit.
QLinearGradient RampBrush(const KRZColorGradient &ramp, QPointF from, QPointF to, float limit)
{
    QLinearGradient brush(from, to);
    // The shorter list sets the count, so each index is valid in both.
    const int n = std::min(ramp.m_Gradient_Stops.size(), ramp.m_Gradient_Colors.size());
    for (int i = 0; i < n && !(ramp.m_Gradient_Stops.at(i) > limit); ++i) {
        brush.setColorAt(double(ramp.m_Gradient_Stops.at(i)), ramp.m_Gradient_Colors.at(i).ToQColorClamped());
    }
    return brush;
}

} // namespace

void GradientDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.length() > 2) {
        QItemDelegate::paint(painter, option, index);
        return;
    }
    const int n = text.toInt();
    const KRZColorGradient *ramp = m_Current;
    // Item "3" shows m_List entry 2, which is preset 2. Item "0" fails the test and keeps the
    // current ramp.
    if (n > 0 && n - 1 < m_List->size()) {
        ramp = &m_List->at(n - 1).grad;
    }
    const QRect r = option.rect;
    painter->fillRect(r.adjusted(1, 1, -1, -1),
                      QBrush(RampBrush(*ramp, QPointF(r.left() + 1, r.top() + 1), QPointF(r.right() - 1, r.bottom() - 1),
                                       1.0f)));
}

QSize GradientDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(200, 35);
}

GradientComboBox::GradientComboBox(QWidget *p) : QComboBox(p)
{
    m_CurrentGradient = GetDefaultGradient(2);
    // This item has no entry in m_List, which is why the numbers run one ahead of the list
    // indexes.
    addItem(QString::number(0), 0);
    for (int k = 0; k < 12; ++k) {
        GradientData d;
        d.grad = GetDefaultGradient(k);
        m_List.append(d);
        addItem(QString::number(k + 1), k);
    }
    for (const QString &text : ActionTexts()) {
        GradientData d;
        d.is_message = true;
        d.message = text;
        m_List.append(d);
        addItem(text, -1);
    }
    // The delegate keeps pointers to both members, so a changed ramp shows in the list without
    // telling the delegate.
    setItemDelegate(new GradientDelegate(&m_List, &m_CurrentGradient, this));
    // Connected after the items are added, because adding the first one already changes the
    // current index.
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int i) {
        if (i >= 0) {
            OnItemClicked(itemText(i));
        }
    });
}

void GradientComboBox::SetCurrentGradient(KRZColorGradient grad)
{
    grad.MakeValid();
    m_CurrentGradient = std::move(grad);
    update();
}

void GradientComboBox::OnItemClicked(QString s)
{
    if (s.length() > 2) {
        if (s == "Custom") {
            RunCustomDialog();
        } else if (s == "Invert Selected") {
            m_CurrentGradient = m_CurrentGradient.Invert();
        } else if (s == "Toggle Transparancy") {
            m_CurrentGradient = m_CurrentGradient.ToggleTransparancy();
        } else if (s == "Inv. Log Scale") {
            m_CurrentGradient = m_CurrentGradient.ApplyInvLog();
        } else if (s == "Log Scale") {
            m_CurrentGradient = m_CurrentGradient.ApplyLog();
        }
    } else {
        const int n = s.toInt();
        if (n > 0 && n - 1 < m_List.size()) {
            m_CurrentGradient = m_List.at(n - 1).grad;
        }
    }
    update();
    {
        // Keeps the reset to -1 from being reported as another choice. The inner block ends the
        // blocking before the emit below, which would otherwise be swallowed as well.
        const QSignalBlocker blocker(this);
        setCurrentIndex(-1);
    }
    emit OnGradientChanged();
}

void GradientComboBox::RunCustomDialog()
{
    m_GradientDialog = new GradientDialog(m_CurrentGradient.m_Gradient_Stops, m_CurrentGradient.m_Gradient_Colors,
                                          nullptr, Qt::WindowFlags());
    connect(m_GradientDialog, &GradientDialog::OnGradientChanged, this, &GradientComboBox::OnGradientEdited);
    // Blocks until the dialog closes, while OnGradientEdited handles the edits made in it.
    m_GradientDialog->exec();
    // A rejected dialog has restored the lists it opened with.
    m_CurrentGradient = KRZColorGradient(m_GradientDialog->stops, m_GradientDialog->colors);
    // The dialog was created without a parent, so it is deleted here. Clearing the pointer matters
    // because OnGradientEdited tests it.
    delete m_GradientDialog;
    m_GradientDialog = nullptr;
}

void GradientComboBox::OnGradientEdited()
{
    if (m_GradientDialog != nullptr) {
        m_CurrentGradient = KRZColorGradient(m_GradientDialog->stops, m_GradientDialog->colors);
    }
    emit OnGradientChanged();
}

void GradientComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // The ramp is the label, so the style must not draw text.
    opt.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect r = opt.rect;
    // Leaves 20 pixels on the right for the drop-down arrow.
    painter.fillRect(r.adjusted(1, 1, -20, -1),
                     QBrush(RampBrush(m_CurrentGradient, QPointF(r.left() + 1, r.top() + 1),
                                      QPointF(r.right() - 20, r.bottom() - 1), 1.00001f)));
}
