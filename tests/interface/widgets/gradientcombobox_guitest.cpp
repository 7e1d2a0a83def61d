/*
 * Drives GradientComboBox the way a user would, by picking entries by their text, and checks the
 * ramp it then holds and the OnGradientChanged signals it sends. Presets replace the ramp, actions
 * reshape the current one, and "Custom" opens a modal GradientDialog whose edits reach the box
 * while the dialog is still open. The box drops its selection after a choice, which is what lets
 * the same entry be picked again. The last test compares painted pixels with the colours the ramp
 * computes.
 */
#include "interface/widgets/gradientcombobox.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "interface/widgets/gradientdialog.h"
#include "support/modaldialog.h"

namespace {

// Red encodes the position of a stop: the stop at index 3 gets red 0.3. A test can therefore tell
// where a colour went after a reordering.
KRZColorGradient Ramp(QList<float> stops)
{
    QList<ColorF> colors;
    for (int i = 0; i < stops.size(); ++i) {
        colors << ColorF(float(i) / 10.0f, 0.5f, 1.0f, 1.0f);
    }
    return KRZColorGradient(stops, colors);
}

void Choose(QComboBox &box, const QString &text)
{
    // findText matches the whole text by default, so "1" does not find "10", and it gives -1 when
    // nothing matches. The ASSERT leaves only this helper, not the calling test.
    const int i = box.findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    box.setCurrentIndex(i);
}

void ExpectStops(const KRZColorGradient &g, QList<float> expected, float tolerance)
{
    // Sizes must agree first, because the loop reads both lists with at(), which needs a valid
    // index.
    ASSERT_EQ(g.m_Gradient_Stops.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(g.m_Gradient_Stops.at(i), expected.at(i), tolerance) << "stop " << i;
    }
}

// A right press on the stop at x removes it, as a user edit the dialog reports live.
void RemoveStopAt(GradientWidget *w, int x)
{
    // sendEvent delivers the event before it returns, so the stop is already gone when the caller
    // reads the ramp.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, 25), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

} // namespace

TEST(GradientBox, ListsTheCurrentRampThePresetsAndTheActions)
{
    GradientComboBox box;
    QStringList texts;
    for (int i = 0; i < box.count(); ++i) {
        texts << box.itemText(i);
    }
    EXPECT_EQ(texts, QStringList({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "Custom",
                                  "Invert Selected", "Toggle Transparancy", "Log Scale", "Inv. Log Scale"}));
    // A new box starts with default gradient 2. Entry texts run one ahead of the preset numbers,
    // since "0" stands for the current ramp: "3" picks GetDefaultGradient(2).
    EXPECT_EQ(box.GetCurrentGradient().m_Gradient_Stops, GetDefaultGradient(2).m_Gradient_Stops);
    QStyleOptionViewItem option;
    // Row 13 is "Custom", counting from "0" at row 0.
    EXPECT_EQ(box.itemDelegate()->sizeHint(option, box.model()->index(13, 0)), QSize(200, 35));
}

TEST(GradientBox, ChoicesChangeTheRampAndAlwaysReportOnce)
{
    GradientComboBox box;
    box.SetCurrentGradient(GetDefaultGradient(5));
    QSignalSpy spy(&box, &GradientComboBox::OnGradientChanged);

    Choose(box, "6");
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.GetCurrentGradient().m_Gradient_Stops, GetDefaultGradient(5).m_Gradient_Stops);
    // Setting a ramp from code and then choosing "0" raise the signal count by one between them,
    // from 1 to 2. "0" keeps the ramp that was just set.
    box.SetCurrentGradient(GetDefaultGradient(7));
    Choose(box, "0");
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(box.GetCurrentGradient().m_Gradient_Stops, GetDefaultGradient(7).m_Gradient_Stops);
    EXPECT_EQ(box.currentIndex(), -1);

    // setCurrentIndex reports no change when the index stays the same. The second "3" is noticed
    // only because the box went back to index -1 after the first, so the count climbs from 2 to 4.
    Choose(box, "3");
    Choose(box, "3");
    EXPECT_EQ(spy.count(), 4);
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.GetCurrentGradient().m_Gradient_Stops, GetDefaultGradient(2).m_Gradient_Stops);

    // A text that matches no entry still sends the signal but leaves the ramp alone.
    box.OnItemClicked("Something unknown");
    EXPECT_EQ(spy.count(), 5);
    EXPECT_EQ(box.GetCurrentGradient().m_Gradient_Stops, GetDefaultGradient(2).m_Gradient_Stops);

    Choose(box, "Toggle Transparancy");
    EXPECT_EQ(spy.count(), 6);
    EXPECT_EQ(box.GetCurrentGradient().m_Gradient_Stops, GetDefaultGradient(2).m_Gradient_Stops);
}

TEST(GradientBox, ActionsReshapeTheCurrentRamp)
{
    struct Case
    {
        const char *name;
        const char *action;
        QList<float> stops;
        QList<float> expected;
        float tolerance;
    };
    // The log results follow ln(100 * s) / 100: 0.5 gives ln(50) / 100 = 0.0391202. For 0.005 the
    // logarithm is negative and the stop ends at 0. The inverse is exp(100 * s) / 100, so 0.05
    // gives exp(5) / 100 = 1.48413. In both directions the first stop stays 0 and the last stays
    // 1.
    const Case cases[] = {
        {"log", "Log Scale", {0.0f, 0.005f, 0.01f, 0.5f, 0.9f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0391202f, 0.0449981f, 1.0f}, 1e-4f},
        {"inverse log", "Inv. Log Scale", {0.0f, 0.0391202f, 0.05f, 1.0f}, {0.0f, 0.5f, 1.48413f, 1.0f}, 1e-3f},
        {"invert keeps the stops", "Invert Selected", {0.0f, 0.5f, 1.0f, 2.0f, 2.0f}, {0.0f, 0.5f, 1.0f, 2.0f, 2.0f}, 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GradientComboBox box;
        box.SetCurrentGradient(Ramp(c.stops));
        Choose(box, c.action);
        ExpectStops(box.GetCurrentGradient(), c.expected, c.tolerance);
    }

    GradientComboBox box;
    const KRZColorGradient five = Ramp({0.0f, 0.5f, 1.0f, 2.0f, 2.0f});
    box.SetCurrentGradient(five);
    Choose(box, "Invert Selected");
    // Only the colours of the stops from 0 to 1 are mirrored; the two stops at 2.0 keep theirs.
    // The reds 0, 0.1, 0.2, 0.3, 0.4 become 0.2, 0.1, 0, 0.3, 0.4.
    const QList<int> order = {2, 1, 0, 3, 4};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(box.GetCurrentGradient().m_Gradient_Colors.at(i).r, five.m_Gradient_Colors.at(order.at(i)).r);
    }
}

TEST(GradientBox, AOneStopRampBecomesBlackToWhite)
{
    GradientComboBox box;
    // A single stop spans no range, so the stop at 0.3 and its colour are dropped for a full ramp
    // from 0 to 1.
    box.SetCurrentGradient(Ramp({0.3f}));
    const KRZColorGradient g = box.GetCurrentGradient();
    ASSERT_EQ(g.m_Gradient_Stops, QList<float>({0.0f, 1.0f}));
    EXPECT_EQ(g.m_Gradient_Colors.at(0).ToQColor(), QColor(0, 0, 0, 255));
    EXPECT_EQ(g.m_Gradient_Colors.at(1).ToQColor(), QColor(255, 255, 255, 255));
}

TEST(GradientBox, CustomKeepsOkEditsAndRestoresOnEveryOtherEnding)
{
    struct Case
    {
        const char *name;
        std::function<void(GradientDialog *)> end;
        bool kept;
    };
    const Case cases[] = {
        {"Ok", [](GradientDialog *d) { d->onOkClicked(); }, true},
        {"Cancel", [](GradientDialog *d) { d->onCancelClicked(); }, false},
        {"Escape", [](GradientDialog *d) { QTest::keyClick(d, Qt::Key_Escape); }, false},
        {"close button", [](GradientDialog *d) { d->close(); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GradientComboBox box;
        const KRZColorGradient start = Ramp({0.0f, 0.5f, 1.0f});
        box.SetCurrentGradient(start);
        QSignalSpy spy(&box, &GradientComboBox::OnGradientChanged);
        // Stays at -1 if the callback never runs, which no real stop count can equal.
        int liveStops = -1;
        // The callback has to be set up before "Custom" is chosen, because Choose does not return
        // until the dialog has closed.
        auto seen = krztest::WhenModal<GradientDialog>([&](GradientDialog *d) {
            // At 300 pixels wide the stop at 0.5 is centred on x 149, so the right press below
            // hits it and leaves two stops.
            d->m_GradientWidget->resize(300, 50);
            RemoveStopAt(d->m_GradientWidget, 149);
            liveStops = box.GetCurrentGradient().m_Gradient_Stops.size();
            c.end(d);
        });
        Choose(box, "Custom");
        EXPECT_TRUE(*seen);
        EXPECT_EQ(liveStops, 2);
        // One signal comes from the live edit and one from the end of the dialog, whether the edit
        // is kept or undone.
        EXPECT_EQ(spy.count(), 2);
        EXPECT_EQ(box.m_GradientDialog, nullptr);
        EXPECT_EQ(box.GetCurrentGradient().m_Gradient_Stops,
                  c.kept ? QList<float>({0.0f, 1.0f}) : start.m_Gradient_Stops);
    }
}

TEST(GradientBox, TheClosedBoxDrawsTheRampClamped)
{
    GradientComboBox box;
    box.resize(300, 30);
    box.SetCurrentGradient(GetDefaultGradient(3));
    box.show();
    const QImage shown = box.grab().toImage();
    const int y = shown.height() / 2;
    const int left = 1;
    // The ramp ends 20 pixels before the last column. With a width of 300 it runs from x 1 to x
    // 279, so the first sample, x 3, has t = 2 / 278, about 0.007.
    const int right = box.width() - 1 - 20;
    const KRZColorGradient ryg = GetDefaultGradient(3);
    // Two pixels at either end are left out, and a difference of 6 per channel is allowed, so edge
    // drawing and rounding do not decide the result.
    for (int x = left + 2; x < right - 2; x += 7) {
        const float t = float(x - left) / float(right - left);
        const QColor want = ryg.ColorAt(t).ToQColorClamped();
        const QColor got(shown.pixel(x, y));
        EXPECT_NEAR(got.red(), want.red(), 6) << "x " << x;
        EXPECT_NEAR(got.green(), want.green(), 6) << "x " << x;
        EXPECT_NEAR(got.blue(), want.blue(), 6) << "x " << x;
    }

    // The UI ramp's first blue is 355/255: clamped, its end is drawn opaque and
    // (mixed a little with the next stop's 112) nearly fully blue, not transparent black.
    box.SetCurrentGradient(GetDefaultGradient(2));
    const QImage ui = box.grab().toImage();
    const QColor first = QColor::fromRgba(ui.pixel(left, y));
    EXPECT_EQ(first.alpha(), 255);
    EXPECT_GE(first.blue(), 235);
}
