/*
 * Edits a colour ramp with the mouse and hands the result to the caller through the dialog's
 * public lists. GradientWidget changes its own stops and colors and emits OnGradientChanged;
 * GradientDialog copies them and emits its own signal, so a caller can follow the edit live. The
 * two lists are parallel: entry i of one belongs to entry i of the other, so every insertion or
 * removal is done on both. Stops are kept in ascending order, which drawing and hit testing depend
 * on.
 */
#include "interface/widgets/gradientdialog.h"

#include <QColorDialog>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

#include "interface/colors/krzcolorgradient.h"
#include "interface/widgets/okcancelrow.h"

namespace {

// Drawing ends at the first stop above this.
constexpr float kDrawnStopLimit = 1.00001f;

} // namespace

GradientWidget::GradientWidget(QList<float> in_stops, QList<ColorF> in_colors, QWidget *p)
    : QWidget(p), colors(std::move(in_colors)), stops(std::move(in_stops))
{
}

QRect GradientWidget::Bar() const
{
    return contentsRect().adjusted(1, 1, -1, -1);
}

// Maps 0 to the bar's left edge and 1 to its right. With the bar from 1 to 298, stop 0.5 lies at
// 297 * 0.5 + 1 = 149.5.
float GradientWidget::StopX(float stop) const
{
    const QRect bar = Bar();
    return float(bar.right() - bar.left()) * stop + float(bar.left());
}

void GradientWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::HighQualityAntialiasing, true);
    const QRect r = contentsRect();
    const QRect bar = Bar();

    QLinearGradient ramp(r.left() + 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
    for (int j = 0; j < stops.size() && j < colors.size() && !(stops.at(j) > kDrawnStopLimit); ++j) {
        ramp.setColorAt(double(stops.at(j)), colors.at(j).ToQColorClamped());
    }
    painter.fillRect(bar, QBrush(ramp));
    painter.drawRect(bar);

    const int w = selectorwidth;
    // Leaves 10 pixels free above and below the handle. In a widget 50 high the bar runs from 1 to
    // 48 and the handle covers rows 11 to 38, the same rows GetIndexOfStopAt tests.
    const int height = bar.bottom() - bar.top() - 19;
    for (int j = 0; j < stops.size() && j < colors.size() && !(stops.at(j) > kDrawnStopLimit); ++j) {
        const float px = StopX(stops.at(j));
        const int x = int(px - float(w));
        painter.setPen(QPen(QBrush(Qt::white), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(QBrush(colors.at(j).ToQColorClamped(), Qt::SolidPattern));
        painter.drawRoundedRect(QRectF(x, bar.top() + 10, int(px + float(w)) - x + 1, height), w, w);
        // A transparent brush lets the second pass lay a black outline over the white one without
        // covering the stop's colour.
        painter.setBrush(QBrush(QColor(0, 0, 0, 0)));
        painter.setPen(QPen(QBrush(Qt::black), j == dragindex ? 3 : 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawRoundedRect(QRectF(x, bar.top() + 10, int(px + 5.0f) - x + 1, height), w, w);
    }
}

// Returns the first stop in list order whose handle contains the point, or -1. The position
// formula must agree with StopX, or clicks would miss the drawn handles.
int GradientWidget::GetIndexOfStopAt(QPointF pos) const
{
    const QRect r = contentsRect();
    const QPoint at = pos.toPoint();
    for (int i = 0; i < stops.size(); ++i) {
        const float stop = stops.at(i);
        // The order is ascending, so no later stop can be within the bar either.
        if (stop > 1.0f) {
            return -1;
        }
        const float px = float((r.right() - 1) - (r.left() + 1)) * stop + float(r.left() + 1);
        const QRect box(QPoint(int(px - float(selectorwidth)), r.top() + 11),
                        QPoint(int(px + float(selectorwidth)), r.bottom() - 11));
        if (box.contains(at)) {
            return i;
        }
    }
    return -1;
}

void GradientWidget::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->localPos().toPoint();
    // The press position is kept until release, where the distance from it tells a click from a
    // drag.
    m_dragXOrg = float(at.x());
    m_dragYOrg = float(at.y());
    // buttons() holds everything pressed, so this branch needs the right button alone; pressing it
    // during a left drag removes nothing.
    if (event->buttons() == Qt::RightButton) {
        const int i = GetIndexOfStopAt(event->localPos());
        if (!m_drag) {
            // The last stop stays: a ramp needs at least one.
            if (i >= 0 && stops.size() > 1) {
                stops.removeAt(i);
                colors.removeAt(i);
                emit OnGradientChanged();
            }
            // After a removal the old index could point at a different stop.
            dragindex = -1;
        }
    } else if (event->buttons() == Qt::LeftButton) {
        const int i = GetIndexOfStopAt(event->localPos());
        if (i >= 0) {
            dragindex = i;
            m_drag = true;
            m_dragX = float(at.x());
            m_dragY = float(at.y());
        }
    }
    update();
}

void GradientWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->localPos().toPoint();
    const QRect bar = Bar();
    // A move outside the bar is ignored and leaves m_dragX alone, so the next move inside covers
    // the whole distance since the last accepted one.
    if (!m_drag || !bar.contains(at) || dragindex < 0 || dragindex >= stops.size()) {
        update();
        return;
    }
    const float x = float(at.x());
    // Turns the pixels since the last accepted move into a share of the bar: 30 pixels on a bar
    // 297 wide add about 0.1.
    float moved = (x - m_dragX) / float(bar.right() - bar.left()) + stops.at(dragindex);
    m_dragX = x;
    m_dragY = float(at.y());
    if (moved < 0.0f) {
        moved = 0.0f;
    } else if (moved >= 1.0f) {
        moved = 1.0f;
    }
    const ColorF color = colors.at(dragindex);
    // Taking the stop out and putting it back at its sorted place lets it pass its neighbours.
    // With 0, 0.3, 0.6, 1, dragging 0.3 to 0.7 leaves 0, 0.6, 1, gives j = 2 and results in 0,
    // 0.6, 0.7, 1.
    stops.removeAt(dragindex);
    colors.removeAt(dragindex);
    int j = 0;
    while (j < stops.size() && !(stops.at(j) >= moved)) {
        ++j;
    }
    stops.insert(j, moved);
    colors.insert(j, color);
    // The drag must follow the stop to its new index, or the next move would take hold of a
    // neighbour.
    dragindex = j;
    emit OnGradientChanged();
    update();
}

void GradientWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const int i = GetIndexOfStopAt(event->localPos());
        if (i >= 0) {
            dragindex = i;
            const QPoint at = event->localPos().toPoint();
            const float dx = m_dragXOrg - float(at.x());
            const float dy = m_dragYOrg - float(at.y());
            // Less than two pixels from the press counts as a click and opens the colour chooser:
            // an offset of (1, 1) is about 1.41 and qualifies, (2, 0) does not.
            if (std::sqrt(dx * dx + dy * dy) < 2.0f) {
                const QColor c = QColorDialog::getColor(colors.at(i).ToQColorClamped(), nullptr, "Gradient Color",
                                                        QColorDialog::ShowAlphaChannel);
                // The colour is invalid when the chooser was cancelled; the stop then keeps its
                // old one.
                if (c.isValid()) {
                    colors[i] = ColorF(float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF()));
                }
            }
            emit OnGradientChanged();
        }
    }
    m_drag = false;
    update();
}

void GradientWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_drag) {
        update();
        return;
    }
    const QRect bar = Bar();
    const float p = float(event->localPos().toPoint().x()) / float(bar.right() - bar.left());
    bool inserted = false;
    for (int k = 0; k < stops.size(); ++k) {
        if (k >= 1 && stops.at(k - 1) > kDrawnStopLimit) {
            break;
        }
        // The new stop goes before the first one to its right and takes that stop's colour.
        if (stops.at(k) > p) {
            stops.insert(k, p);
            colors.insert(k, k < colors.size() ? colors.at(k) : ColorF(0.0f, 0.0f, 0.0f, 1.0f));
            inserted = true;
            break;
        }
    }
    if (!inserted) {
        // With no stop further right, the ramp's own colour at p is used. It is computed before
        // the append, so the new stop does not influence it.
        const ColorF c = KRZColorGradient(stops, colors).ColorAt(p);
        stops.append(p);
        colors.append(c);
    }
    emit OnGradientChanged();
    update();
}

GradientDialog::GradientDialog(QList<float> in_stops, QList<ColorF> in_colors, QWidget *parent, Qt::WindowFlags f)
    : QDialog(parent, f)
{
    // The replacement happens before the originals are saved, so cancelling also returns the
    // fallback ramp and not the short list.
    if (in_stops.size() < 2) {
        KRZColorGradient fallback;
        fallback.MakeValid();
        in_stops = fallback.m_Gradient_Stops;
        in_colors = fallback.m_Gradient_Colors;
    }
    stops = in_stops;
    colors = in_colors;
    length = stops.size();
    stops_org = in_stops;
    colors_org = in_colors;

    auto *layout = new QVBoxLayout();
    m_GradientWidget = new GradientWidget(in_stops, in_colors, nullptr);
    m_GradientWidget->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    layout->addWidget(m_GradientWidget);
    layout->addWidget(OkCancelRow(this, &GradientDialog::onOkClicked, &GradientDialog::onCancelClicked));
    setLayout(layout);

    connect(m_GradientWidget, &GradientWidget::OnGradientChanged, this, &GradientDialog::OnGradientEdited);
}

void GradientDialog::OnGradientEdited()
{
    stops = m_GradientWidget->stops;
    colors = m_GradientWidget->colors;
    emit OnGradientChanged();
}

void GradientDialog::onOkClicked()
{
    stops = m_GradientWidget->stops;
    colors = m_GradientWidget->colors;
    accept();
}

void GradientDialog::onCancelClicked()
{
    reject();
}

void GradientDialog::reject()
{
    // Escape and the close button come here too: a dismissed edit is not kept.
    stops = stops_org;
    // Restored before QDialog::reject ends exec, so a caller reading the lists afterwards gets the
    // old ramp. No OnGradientChanged is emitted here; GradientComboBox rereads the lists once exec
    // returns.
    colors = colors_org;
    QDialog::reject();
}
