/*
 * Sends synthetic mouse events to a colour wheel and a colour button, then checks colours, emitted
 * signals and painted pixels. Two fixtures each show one widget and wait until it is exposed, so
 * that every test works on a shown widget of fixed size. The wheel is 200 by 200, so its centre is
 * (100, 100) and the coordinates in the tables can be read as offsets from there. Button tests
 * that open the modal colour dialog arm its answer first, because the press returns only after the
 * dialog has closed.
 */
#include "interface/widgets/colorbutton.h"
#include "interface/widgets/colorwheel.h"

#include <cmath>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "support/modaldialog.h"
#include "support/wait.h"

using krztest::WaitUntil;

namespace {

class WheelTest : public ::testing::Test
{
protected:
    // A failed assertion here makes gtest skip the test body, so no test sends events to a wheel
    // that never appeared.
    void SetUp() override
    {
        wheel.resize(200, 200);
        wheel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&wheel));
    }
    ColorWheel wheel;
};

// The pixel of the indicator's pen for `hue`: 5 pixels outwards from its centre on the ring's middle line.
QColor IndicatorPixel(const QImage &grab, int hue)
{
    // Image rows grow downwards, so the sine is subtracted. Hue 90 gives x = 100 and y = 100 - 90
    // = 10, straight above the centre. The fixed centre assumes a grab of 200 by 200 pixels, that
    // is a device pixel ratio of 1.
    const double a = hue * M_PI / 180.0;
    const double radius = 85.0 + 5.0;
    return grab.pixelColor(int(std::lround(100.0 + radius * std::cos(a))),
                           int(std::lround(100.0 - radius * std::sin(a))));
}

// The margin leaves room for antialiasing: grey 0 accepts channels up to 59, grey 255 those from
// 196. A fully saturated hue has one channel at 0 and one at 255, so the bare ring can pass for
// neither.
bool NearGrey(const QColor &c, int grey)
{
    return std::abs(c.red() - grey) < 60 && std::abs(c.green() - grey) < 60 && std::abs(c.blue() - grey) < 60;
}

} // namespace

TEST_F(WheelTest, PressesOnTheRingPickTheHueOfTheirAngle)
{
    const struct
    {
        // The first two points are one pixel row apart and lie on either side of the step from 0
        // to 359. Neighbouring cases differ in hue, so each press changes the colour that the case
        // before it left.
        QPoint at;
        int hue;
    } cases[] = {{{199, 99}, 0}, {{199, 100}, 359}, {{100, 1}, 90}, {{1, 100}, 179}, {{100, 199}, 270}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hue);
        QSignalSpy changed(&wheel, &ColorWheel::colorChange);
        QTest::mousePress(&wheel, Qt::LeftButton, {}, c.at);
        QTest::mouseRelease(&wheel, Qt::LeftButton, {}, c.at);
        EXPECT_EQ(wheel.color().hue(), c.hue);
        EXPECT_EQ(wheel.color().alpha(), 255);
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(0).value<QColor>(), wheel.color());
    }
}

TEST_F(WheelTest, GeometryOfRingAndSquare)
{
    const struct
    {
        const char *name;
        QPoint at;
        // A saturation of -1 marks a case where only the signal count is checked.
        bool picks;
        int saturation, value;
    } cases[] = {
        {"inside the ring's inner edge", {100 + 72, 100}, true, -1, -1},
        {"inside the outer edge", {100 + 98, 100}, true, -1, -1},
        {"between ring and square", {100 + 60, 100}, false, -1, -1},
        // The square's very corner lies on the ring, which is tested first.
        {"square's corner", {50, 50}, true, -1, -1},
        {"near the square's top left", {52, 53}, true, 5, 7},
        {"square's bottom right", {147, 147}, true, 250, 250},
        {"outside the widget", {250, 100}, false, -1, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from hue 120, which a press in the square must keep. The spy is
        // created afterwards, so it does not count what this call emits.
        wheel.setColor(QColor::fromHsv(120, 255, 255));
        QSignalSpy changed(&wheel, &ColorWheel::colorChange);
        QTest::mousePress(&wheel, Qt::LeftButton, {}, c.at);
        QTest::mouseRelease(&wheel, Qt::LeftButton, {}, c.at);
        // A press in the square changes saturation and value together but is expected to emit
        // once.
        EXPECT_EQ(changed.count(), c.picks ? 1 : 0);
        if (c.saturation >= 0) {
            EXPECT_EQ(wheel.color().hue(), 120);
            // Saturation follows x and value follows y. From x = 52 to x = 147 saturation rises
            // from 5 to 250, about 2.6 per pixel, so a tolerance of 2 is less than one pixel's
            // step.
            EXPECT_NEAR(wheel.color().saturation(), c.saturation, 2);
            EXPECT_NEAR(wheel.color().value(), c.value, 2);
        }
    }
    EXPECT_EQ(wheel.minimumSizeHint(), QSize(200, 200));
}

TEST_F(WheelTest, IndicatorIsBlackOnlyForHues21To199)
{
    const struct
    {
        // The cases are the two pairs of neighbouring hues where the indicator switches between
        // white and black.
        int hue;
        int grey;
    } cases[] = {{20, 255}, {21, 0}, {199, 0}, {200, 255}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hue);
        wheel.setColor(QColor::fromHsv(c.hue, 255, 255));
        // The pixel to read is computed from this hue, so a wheel standing at another hue would be
        // sampled beside its indicator.
        ASSERT_EQ(wheel.color().hue(), c.hue);
        const QImage grab = wheel.grab().toImage();
        EXPECT_TRUE(NearGrey(IndicatorPixel(grab, c.hue), c.grey)) << IndicatorPixel(grab, c.hue).name().toStdString();
    }
}

TEST_F(WheelTest, SetColorEmitsPerChangedPartThenTheGivenColour)
{
    wheel.setColor(QColor::fromHsv(60, 200, 180));
    QSignalSpy changed(&wheel, &ColorWheel::colorChange);
    // Setting the colour the wheel already has must stay silent.
    wheel.setColor(wheel.color());
    EXPECT_EQ(changed.count(), 0);

    const QColor other = QColor::fromHsv(150, 200, 180);
    wheel.setColor(other);
    // Only the hue differs, from 60 to 150: one emission comes from that change and a second
    // carries the colour as given.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).value<QColor>().hue(), 150);
    EXPECT_EQ(changed.at(1).at(0).value<QColor>(), other);

    changed.clear();
    wheel.setColor(QColor::fromHsv(10, 20, 30));
    // All three components differ now, yet one emission more than for the hue alone is expected,
    // so saturation and value do not each add their own.
    ASSERT_EQ(changed.count(), 3);
}

TEST_F(WheelTest, AHiddenWheelTakesTheHueSilently)
{
    wheel.hide();
    QSignalSpy changed(&wheel, &ColorWheel::colorChange);
    wheel.hueChanged(240);
    EXPECT_EQ(wheel.color().hue(), 240);
    EXPECT_EQ(changed.count(), 0);
    // Hues end at 359, so 360 is refused and the 240 from before stays.
    wheel.hueChanged(360);
    EXPECT_EQ(wheel.color().hue(), 240);
}

TEST_F(WheelTest, ADragStaysInThePartWhereItBegan)
{
    wheel.setColor(QColor::fromHsv(45, 128, 128));
    QTest::mousePress(&wheel, Qt::LeftButton, {}, QPoint(100, 100));
    // The event is built by hand to carry the held left button: a move has no button of its own,
    // only the set of those still down. The target is 90 pixels from the centre, on the ring,
    // where a new press would pick a hue.
    QMouseEvent move(QEvent::MouseMove, QPointF(190, 100), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&wheel, &move);
    QTest::mouseRelease(&wheel, Qt::LeftButton, {}, QPoint(190, 100));
    EXPECT_EQ(wheel.color().hue(), 45);

    // And a drag along the ring follows the hue.
    QTest::mousePress(&wheel, Qt::LeftButton, {}, QPoint(199, 99));
    QMouseEvent up(QEvent::MouseMove, QPointF(100, 1), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&wheel, &up);
    EXPECT_EQ(wheel.color().hue(), 90);
    QTest::mouseRelease(&wheel, Qt::LeftButton, {}, QPoint(100, 1));
}

namespace {

class ButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        button.resize(30, 30);
        button.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    }
    // Reads a pixel well inside the 30 by 30 button, away from its frame.
    QColor Swatch() { return button.grab().toImage().pixelColor(10, 10); }
    ColorButton button;
};

} // namespace

TEST_F(ButtonTest, StartsOpaqueBlackAndPaintsOpaqueAndClamped)
{
    EXPECT_EQ(button.GetColorQ(), QColor(0, 0, 0, 255));
    EXPECT_EQ(button.text(), QString(" "));
    EXPECT_EQ(button.minimumSize(), QSize(20, 20));
    const struct
    {
        const char *name;
        // Float arguments are fractions of 1, while whole numbers are on the 0 to 255 scale: 355
        // becomes about 1.39 and is clamped to 255. A component of 0.5 gives 127.5, which is cut
        // to 127.
        ColorF set;
        // The two are kept apart because painting ignores alpha while the stored colour keeps it,
        // as the first case shows.
        QColor swatch, got;
    } cases[] = {
        {"alpha 0 still opaque", ColorF(1.0f, 0.0f, 0.0f, 0.0f), QColor(255, 0, 0), QColor(255, 0, 0, 0)},
        {"ramp blue above 1", ColorF(53, 3, 355, 255), QColor(53, 3, 255), QColor(53, 3, 255, 255)},
        {"negative", ColorF(-1.0f, 0.5f, 0.0f, 1.0f), QColor(0, 127, 0), QColor(0, 127, 0, 255)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        button.SetColor(c.set);
        EXPECT_EQ(Swatch(), c.swatch);
        EXPECT_EQ(button.GetColorQ(), c.got);
    }
    button.SetColor(QColor(51, 102, 153, 204));
    // 51 / 255 is 0.2 and 204 / 255 is 0.8.
    EXPECT_FLOAT_EQ(button.GetColor().x, 0.2f);
    EXPECT_FLOAT_EQ(button.GetColorF().a, 0.8f);
}

TEST_F(ButtonTest, ALeftPressAsksForAColourAndEmitsEvenAfterCancel)
{
    button.SetColor(QColor(10, 20, 30, 40));
    const struct
    {
        const char *name;
        // An invalid colour stands for cancelling, which is also how QColorDialog::getColor
        // reports it.
        QColor answer;
        QColor after;
    } cases[] = {
        {"cancelled", QColor(), QColor(10, 20, 30, 40)},
        {"chosen with alpha", QColor(200, 100, 50, 25), QColor(200, 100, 50, 25)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy changed(&button, &ColorButton::OnColorChanged);
        // This has to come before the press, which blocks while the dialog is open.
        auto seen = krztest::AnswerColorDialog(c.answer);
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(*seen);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(button.GetColorQ(), c.after);
    }
}

TEST_F(ButtonTest, TheDialogStartsAtTheColourWithAlphaAndTitle)
{
    button.SetColor(QColor(1, 2, 3, 4));
    QColor start;
    QString title;
    bool alpha = false;
    // The dialog's state is copied out inside the callback, since it can be read only while the
    // press below is still running. Rejecting then lets that press return.
    auto seen = krztest::WhenModal<QColorDialog>([&](QColorDialog *d) {
        start = d->currentColor();
        title = d->windowTitle();
        alpha = d->testOption(QColorDialog::ShowAlphaChannel);
        d->reject();
    });
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(*seen);
    EXPECT_EQ(start, QColor(1, 2, 3, 4));
    EXPECT_EQ(title, QString("Choose Color"));
    EXPECT_TRUE(alpha);
}

TEST_F(ButtonTest, ARightPressDoesNothing)
{
    QSignalSpy changed(&button, &ColorButton::OnColorChanged);
    // Armed only so that a wrongly opened dialog cannot hang the test.
    auto seen = krztest::WhenModal<QColorDialog>([](QColorDialog *d) { d->reject(); },
                                                std::make_shared<bool>(false), 400);
    QTest::mousePress(&button, Qt::RightButton, {}, QPoint(5, 5));
    // Leaves time for a dialog that opens late, and lasts longer than the 400 given to WhenModal.
    QTest::qWait(600);
    EXPECT_FALSE(*seen);
    EXPECT_EQ(changed.count(), 0);
}
