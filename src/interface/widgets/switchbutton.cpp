/*
 * Draws and animates a two-state switch built from stacked child widgets. A click flips the value
 * at once, emits the signal and lets two property animations move the knob and stretch the fill;
 * setting the value from code places both directly. KnobPosition and FillSize give the layout for
 * either state, so both paths end in the same geometry. The enabled flag is copied into the fill
 * and the knob, which pick their gradients by it when they paint.
 */
#include "interface/widgets/switchbutton.h"

#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>

namespace {

QColor Grey(int g) { return QColor(g, g, g, 255); }

void SetStops(QGradient &g, std::initializer_list<QGradientStop> stops)
{
    for (const QGradientStop &s : stops) {
        g.setColorAt(s.first, s.second);
    }
}

} // namespace

class SwitchButton::SwitchBackground : public QWidget
{
public:
    explicit SwitchBackground(QWidget *parent) : QWidget(parent)
    {
        // With the height fixed at 20, the size animation changes the width alone.
        setFixedHeight(20);
        // The gradient line is in widget pixels, so a growing fill uncovers more of it instead of
        // stretching the colours.
        _lg = QLinearGradient(0, 25, 70, 0);
        SetStops(_lg, {{0, QColor(154, 194, 50)}, {0.25, QColor(154, 210, 50)}, {0.95, QColor(154, 194, 50)}});
        _lg_disabled = QLinearGradient(0, 25, 70, 0);
        SetStops(_lg_disabled, {{0, Grey(190)}, {0.25, Grey(230)}, {0.95, Grey(190)}});
    }

    bool _enabled = true;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(_enabled ? QColor(154, 190, 50) : Grey(150));
        // This flat shape stays visible as a one-pixel rim around the gradient painted next.
        p.drawRoundedRect(QRect(0, 0, width(), height()), 10, 10);
        p.setBrush(_enabled ? QBrush(_lg) : QBrush(_lg_disabled));
        p.drawRoundedRect(QRect(1, 1, width() - 2, height() - 2), 8, 8);
    }

private:
    QLinearGradient _lg;
    QLinearGradient _lg_disabled;
};

class SwitchButton::SwitchCircle : public QWidget
{
public:
    explicit SwitchCircle(QWidget *parent) : QWidget(parent), _pencolor(120, 120, 120)
    {
        setFixedSize(20, 20);
        _rg = QRadialGradient(10, 10, 12);
        SetStops(_rg, {{0, Qt::white}, {0.6, Qt::white}, {1, Grey(205)}});
        _lg = QLinearGradient(3, 18, 20, 4);
        SetStops(_lg, {{0, Grey(255)}, {0.55, Grey(230)}, {0.72, Grey(255)}, {1, Grey(255)}});
        _lg_disabled = QLinearGradient(3, 18, 20, 4);
        SetStops(_lg_disabled, {{0, Grey(230)}, {0.55, Grey(210)}, {0.72, Grey(230)}, {1, Grey(230)}});
    }

    bool _enabled = true;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(_pencolor);
        // Four discs, each one pixel further in, leave thin rings around the face, the only one
        // whose brush depends on the enabled state.
        p.drawEllipse(QRect(0, 0, 20, 20));
        p.setBrush(_rg);
        p.drawEllipse(QRect(1, 1, 18, 18));
        p.setBrush(Grey(210));
        p.drawEllipse(QRect(2, 2, 16, 16));
        p.setBrush(_enabled ? QBrush(_lg) : QBrush(_lg_disabled));
        p.drawEllipse(QRect(3, 3, 14, 14));
    }

private:
    QColor _pencolor;
    QRadialGradient _rg;
    QLinearGradient _lg;
    QLinearGradient _lg_disabled;
};

SwitchButton::SwitchButton(QWidget *parent, Style style) : QWidget(parent), _pencolor(120, 120, 120)
{
    _lg = QLinearGradient(35, 30, 35, 0);
    SetStops(_lg, {{0, Grey(210)}, {0.25, Grey(255)}, {0.82, Grey(255)}, {1, Grey(210)}});
    _lg2 = QLinearGradient(50, 30, 35, 0);
    SetStops(_lg2, {{0, Grey(230)}, {0.25, Grey(255)}, {0.82, Grey(255)}, {1, Grey(230)}});
    _lg_disabled = QLinearGradient(50, 30, 35, 0);
    SetStops(_lg_disabled, {{0, Grey(200)}, {0.25, Grey(230)}, {0.82, Grey(230)}, {1, Grey(200)}});

    // Created in stacking order: the off text under the fill, the on text on it, the knob on top.
    _labeloff = new QLabel(this);
    _background = new SwitchBackground(this);
    _labelon = new QLabel(this);
    _circle = new SwitchCircle(this);
    __btn_move = new QPropertyAnimation(this);
    __back_move = new QPropertyAnimation(this);
    __btn_move->setTargetObject(_circle);
    __btn_move->setPropertyName("pos");
    __back_move->setTargetObject(_background);
    __back_move->setPropertyName("size");

    struct StyleLook
    {
        const char *off;
        const char *on;
        QPoint offAt;
        QPoint onAt;
        int width;
    };
    static const StyleLook looks[] = {
        {"No", "Yes", {33, 5}, {12, 5}, 60},
        {"Off", "On", {31, 5}, {15, 5}, 60},
        {"False", "True", {37, 5}, {12, 5}, 75},
        {"", "", {31, 5}, {12, 5}, 45},
    };
    // The style is the index into the table, so the rows must keep the order of the enum; a value
    // outside it gets the ONOFF look.
    const StyleLook &look = looks[(style >= YESNO && style <= EMPTY) ? style : ONOFF];
    _labeloff->setText(QString::fromLatin1(look.off));
    _labelon->setText(QString::fromLatin1(look.on));
    _labeloff->move(look.offAt);
    _labelon->move(look.onAt);
    setFixedSize(QSize(look.width, 24));

    _labeloff->setStyleSheet("color: rgb(120, 120, 120); font-weight: bold;");
    _labelon->setStyleSheet("color: rgb(255, 255, 255); font-weight: bold;");

    // The start layout is that of the off state and has to agree with FillSize(false) and
    // KnobPosition(false).
    _background->resize(20, 20);
    _background->move(2, 2);
    _circle->move(2, 2);

    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
}

// The labels, the fill, the knob and both animations are children of this widget, so Qt deletes
// them with it.
SwitchButton::~SwitchButton() = default;

// At a width of 60 the knob travels from x 2 to x 38; its 20 pixels then end 2 short of the right
// edge.
QPoint SwitchButton::KnobPosition(bool on) const { return on ? QPoint(width() - 22, 2) : QPoint(2, 2); }

// At a width of 60 the fill grows from 20 to 56 pixels. Its left edge stays at x 2, so its right
// edge meets that of the knob in both states.
QSize SwitchButton::FillSize(bool on) const { return on ? QSize(width() - 4, 20) : QSize(20, 20); }

void SwitchButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(_pencolor);
    p.drawRoundedRect(QRect(0, 0, width(), height()), 12, 12);
    p.setBrush(_lg);
    p.drawRoundedRect(QRect(1, 1, width() - 2, height() - 2), 10, 10);
    p.setBrush(Grey(210));
    p.drawRoundedRect(QRect(2, 2, width() - 4, height() - 4), 10, 10);
    p.setBrush(_enabled ? QBrush(_lg2) : QBrush(_lg_disabled));
    p.drawRoundedRect(QRect(3, 3, width() - 6, height() - 6), 7, 7);
}

// Slides from the layout of the current state to that of the opposite one. The signal goes out as
// the slide starts, not when it ends.
void SwitchButton::mousePressEvent(QMouseEvent *)
{
    if (!_enabled) {
        return;
    }
    __btn_move->stop();
    __back_move->stop();
    __btn_move->setDuration(_duration);
    __back_move->setDuration(_duration);
    // A click during an animation starts from the layout of the state the last click chose.
    __btn_move->setStartValue(KnobPosition(_value));
    __btn_move->setEndValue(KnobPosition(!_value));
    __back_move->setStartValue(FillSize(_value));
    __back_move->setEndValue(FillSize(!_value));
    __btn_move->start();
    __back_move->start();
    // The start and end values above need the old state, so the flip follows them; it precedes the
    // signal so that a receiver calling value() gets the new state.
    _value = !_value;
    emit valueChanged(_value);
}

void SwitchButton::setValue(bool flag)
{
    if (flag == _value) {
        return;
    }
    _value = flag;
    _update();
    // Applies the unchanged flag again, because the visibility of the on text also depends on the
    // value when the switch is disabled.
    setEnabled(_enabled);
}

void SwitchButton::_update()
{
    // A running slide would carry the knob away from the state just set.
    __btn_move->stop();
    __back_move->stop();
    _circle->move(KnobPosition(_value));
    _background->resize(FillSize(_value));
}

void SwitchButton::setEnabled(bool flag)
{
    _enabled = flag;
    _circle->_enabled = flag;
    _background->_enabled = flag;
    // An enabled switch keeps the on text visible in both states; a disabled one shows it only
    // while the value is on.
    _labelon->setVisible(flag || _value);
    // Without the qualifier this would call the method itself again.
    QWidget::setEnabled(flag);
    update();
}
