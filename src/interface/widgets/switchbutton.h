#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QWidget>

class QLabel;
class QPropertyAnimation;

// An animated on/off switch: a rounded slot with a knob that slides to the other
// end on a click, a coloured fill behind the knob and one text per state.
class SwitchButton : public QWidget
{
    Q_OBJECT

public:
    enum Style
    {
        YESNO = 0,
        ONOFF = 1,
        BOOL = 2,
        EMPTY = 3
    };

    explicit SwitchButton(QWidget *parent = nullptr, Style style = Style::ONOFF);
    ~SwitchButton() override;
    SwitchButton(const SwitchButton &) = delete;
    SwitchButton &operator=(const SwitchButton &) = delete;

    bool value() const { return _value; }
    // Jumps to the state without animation or signal; the current value changes nothing.
    void setValue(bool flag);
    void setDuration(int ms) { _duration = ms; }
    // Hides QWidget::setEnabled: also switches the look and the on text.
    void setEnabled(bool flag);

signals:
    void valueChanged(bool newvalue);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;

private:
    class SwitchBackground;
    class SwitchCircle;

    QPoint KnobPosition(bool on) const;
    QSize FillSize(bool on) const;
    void _update();

    bool _value = false;
    int _duration = 100;
    QLinearGradient _lg;
    QLinearGradient _lg2;
    QLinearGradient _lg_disabled;
    QColor _pencolor;
    QLabel *_labeloff = nullptr;
    SwitchBackground *_background = nullptr;
    QLabel *_labelon = nullptr;
    SwitchCircle *_circle = nullptr;
    bool _enabled = true;
    QPropertyAnimation *__btn_move = nullptr;
    QPropertyAnimation *__back_move = nullptr;
};
