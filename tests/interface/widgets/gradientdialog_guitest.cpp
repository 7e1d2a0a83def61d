/*
 * Tests the gradient bar GradientWidget and the GradientDialog around it with synthetic mouse
 * events at exact pixels. The bar maps x to a stop value over 297 pixels at a width of 300, and
 * the expected positions and values rest on that size. A left press followed by moves drags a
 * stop, a press and release almost in place opens a colour dialog, a double click adds a stop and
 * a right press removes one. The dialog mirrors the bar's edits at once and settles on Ok or
 * Cancel which ramp remains.
 */
#include "interface/widgets/gradientdialog.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "support/modaldialog.h"

namespace {

// Each colour fills a single channel, so checking one component is enough to recognise a stop
// after the order changes.
const ColorF kRed(1.0f, 0.0f, 0.0f, 1.0f);
const ColorF kGreen(0.0f, 1.0f, 0.0f, 1.0f);
const ColorF kBlue(0.0f, 0.0f, 1.0f, 1.0f);

// button is the one that caused the event, buttons are those still held afterwards. A move
// therefore has no cause but holds the left button, and a release names the left button while
// holding none.
void Send(QWidget *w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void Press(QWidget *w, QPoint at, Qt::MouseButton b = Qt::LeftButton) { Send(w, QEvent::MouseButtonPress, at, b, b); }
void Move(QWidget *w, QPoint at) { Send(w, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
void Release(QWidget *w, QPoint at) { Send(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }

// The bar of the editor's geometry cases: 300 by 50 pixels, no margins.
class Bar : public ::testing::Test
{
protected:
    void Make(QList<float> stops, QList<ColorF> colors)
    {
        w = std::make_unique<GradientWidget>(stops, colors);
        w->resize(300, 50);
        // The pixel numbers in the tests are valid only if the contents fill all 300 by 50 pixels,
        // so a style that adds margins fails here first.
        ASSERT_EQ(w->contentsRect(), QRect(0, 0, 300, 50));
    }
    std::unique_ptr<GradientWidget> w;
};

} // namespace

TEST_F(Bar, AStopIsDrawnAndHitWhereItsMarkerIs)
{
    Make({0.0f, 0.5f, 1.0f, 2.0f}, {kRed, kGreen, kBlue, kRed});
    EXPECT_EQ(w->sizeHint(), QSize(300, 50));
    struct Case
    {
        QPoint at;
        int index;
    };
    // The marker of the stop at 0.5 covers x 146 to 152 and y 11 to 38. Points just inside give
    // index 1, points one pixel outside give -1. The stop at 2.0 lies beyond the bar, so a press
    // at x 298 finds the stop at 1.0, index 2.
    const Case cases[] = {{{146, 11}, 1}, {{152, 38}, 1}, {{149, 25}, 1}, {{145, 25}, -1}, {{153, 25}, -1},
                          {{149, 10}, -1}, {{149, 39}, -1}, {{1, 25}, 0}, {{298, 25}, 2}};
    for (const Case &c : cases) {
        EXPECT_EQ(w->GetIndexOfStopAt(c.at), c.index) << c.at.x() << "," << c.at.y();
    }

    w->show();
    const QImage shown = w->grab().toImage();
    // Inside the green marker (x 146, width 7, under its white edge), and the ramp's own colour above it.
    for (int x : {148, 149, 150}) {
        EXPECT_EQ(QColor(shown.pixel(x, 25)), QColor(0, 255, 0)) << x;
    }
    for (int x : {152, 153}) {
        EXPECT_EQ(QColor(shown.pixel(x, 25)), QColor(Qt::white)) << x;
    }
    // The outline reaches two pixels further right than the marker.
    EXPECT_EQ(QColor(shown.pixel(155, 25)), QColor(Qt::black));
    EXPECT_NE(QColor(shown.pixel(149, 5)), QColor(0, 255, 0));
    // The black outline runs along the marker's edges: x 146 and rows 11 and 38.
    EXPECT_EQ(QColor(shown.pixel(146, 25)), QColor(Qt::black));
    EXPECT_EQ(QColor(shown.pixel(149, 11)), QColor(Qt::black));
    EXPECT_EQ(QColor(shown.pixel(149, 38)), QColor(Qt::black));
    EXPECT_NE(QColor(shown.pixel(149, 7)), QColor(Qt::black));
}

TEST_F(Bar, DraggingMovesAStopAndKeepsTheStopsAscending)
{
    Make({0.0f, 0.5f, 0.6f, 1.0f}, {kRed, kGreen, kBlue, kRed});
    QSignalSpy spy(w.get(), &GradientWidget::OnGradientChanged);
    Press(w.get(), {149, 25});
    Move(w.get(), {179, 25});
    // Thirty pixels add 30 / 297 = 0.101, which takes the stop from 0.5 to 0.601, just past its
    // neighbour at 0.6. The two swap places: the dragged stop moves to index 2 with its green
    // colour, and dragindex follows it so that further moves act on the same stop.
    EXPECT_NEAR(w->stops.at(2), 0.5f + 30.0f / 297.0f, 1e-5);
    EXPECT_EQ(w->stops.at(1), 0.6f);
    EXPECT_EQ(w->dragindex, 2);
    EXPECT_EQ(w->colors.at(2).g, 1.0f);
    Release(w.get(), {179, 25});
    EXPECT_FALSE(w->m_drag);
    EXPECT_EQ(spy.count(), 2);

    // The first stop dragged to the left edge and past it stays at 0.
    Press(w.get(), {4, 25});
    Move(w.get(), {1, 25});
    Move(w.get(), {-5, 25});
    EXPECT_EQ(w->stops.at(0), 0.0f);
    Release(w.get(), {1, 25});
    // Again two more signals, although this drag had two moves and the first had one.
    EXPECT_EQ(spy.count(), 4);
}

TEST_F(Bar, AClickOpensTheColourDialogAndADragDoesNot)
{
    Make({0.0f, 0.5f, 1.0f}, {kRed, kGreen, kBlue});
    // Shared ownership lets the callback write the title without depending on the lifetime of a
    // local variable.
    auto title = std::make_shared<QString>();
    auto seen = krztest::WhenModal<QColorDialog>([title](QColorDialog *d) {
        *title = d->windowTitle();
        d->setCurrentColor(QColor(10, 20, 30, 40));
        d->accept();
    });
    Press(w.get(), {149, 25});
    // One pixel of travel still counts as a click. The call returns only after the callback has
    // accepted the dialog, so the callback is set up beforehand.
    Release(w.get(), {150, 25});
    EXPECT_TRUE(*seen);
    EXPECT_EQ(*title, QString("Gradient Color"));
    EXPECT_EQ(w->colors.at(1).ToQColor(), QColor(10, 20, 30, 40));

    seen = krztest::WhenModal<QColorDialog>([](QColorDialog *d) { d->reject(); }, std::make_shared<bool>(false), 100);
    Press(w.get(), {149, 25});
    // Two pixels of travel make it a drag. The wait then runs the event loop, so a dialog that
    // opened late would also be noticed.
    Release(w.get(), {151, 25});
    QTest::qWait(200);
    EXPECT_FALSE(*seen);
}

TEST_F(Bar, ADoubleClickAddsAStopAndRightClicksKeepTheLast)
{
    Make({0.0f, 1.0f}, {kRed, kBlue});
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(150, 25), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &twice);
    ASSERT_EQ(w->stops.size(), 3);
    // The click at x 150 gives 150 / 297, about 0.505. A colour mixed halfway between red and blue
    // would have a blue of about 0.5, but the new stop has the full 1.0.
    EXPECT_NEAR(w->stops.at(1), 150.0f / 297.0f, 1e-6);
    EXPECT_EQ(w->colors.at(1).b, 1.0f);

    // Removing both end stops leaves the one added at x 150. The third press hits that stop too,
    // and it stays because the bar keeps at least one.
    Press(w.get(), {1, 25}, Qt::RightButton);
    Press(w.get(), {298, 25}, Qt::RightButton);
    ASSERT_EQ(w->stops.size(), 1);
    Press(w.get(), {150, 25}, Qt::RightButton);
    EXPECT_EQ(w->stops.size(), 1);
    EXPECT_EQ(w->dragindex, -1);
}

TEST(GradientEditor, OkGivesTheEditsAndCancelTheOriginal)
{
    for (bool ok : {true, false}) {
        GradientDialog d({0.0f, 0.5f, 1.0f}, {kRed, kGreen, kBlue});
        QSignalSpy spy(&d, &GradientDialog::OnGradientChanged);
        d.m_GradientWidget->resize(300, 50);
        Press(d.m_GradientWidget, {149, 25}, Qt::RightButton);
        EXPECT_EQ(spy.count(), 1);
        // The dialog's own lists already follow the edit before either button is used, so Cancel
        // has to bring back the starting ramp.
        EXPECT_EQ(d.stops.size(), 2);
        if (ok) {
            d.onOkClicked();
        } else {
            d.onCancelClicked();
        }
        EXPECT_EQ(d.result(), ok ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(d.stops, ok ? QList<float>({0.0f, 1.0f}) : QList<float>({0.0f, 0.5f, 1.0f}));
        // Stops and colours are parallel lists and must keep the same length on both ways out.
        EXPECT_EQ(d.colors.size(), d.stops.size());
    }
    // A ramp with one stop is replaced on construction by one from 0 to 1 that ends in white.
    GradientDialog single({0.4f}, {kRed});
    EXPECT_EQ(single.stops, QList<float>({0.0f, 1.0f}));
    EXPECT_EQ(single.colors.at(1).ToQColor(), QColor(255, 255, 255, 255));
}
