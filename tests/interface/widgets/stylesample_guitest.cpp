/*
 * Paints fill and line styles onto small black images and reads single pixels back. Black means
 * untouched, white is the sample's own ground and blue marks the pattern, since the helpers build
 * their styles with a blue second colour. The drawing functions shrink a sample into an inset
 * target, so test points are given in sample coordinates and At converts them to image pixels.
 */
#include "interface/widgets/fillstylecombobox.h"
#include "interface/widgets/linestylecombobox.h"

#include <functional>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

const QColor MARK(0, 0, 255);

// Paints a sample into rect (0, 0, w, h) of a black image.
QImage Sample(int w, int h, const std::function<void(QPainter *, QRect)> &draw)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    draw(&p, QRect(0, 0, w, h));
    // A new painter has antialiasing off, so finding it on here shows that the draw call switched
    // it on and left it on.
    EXPECT_TRUE(p.testRenderHint(QPainter::Antialiasing));
    return img;
}

// The image pixel where the sample shows its own pixel (px, py) of a w x h sample.
QColor At(const QImage &img, double px, double py)
{
    const int w = img.width();
    const int h = img.height();
    // Mirrors the target of the drawing code: one pixel off at the left and right, a tenth of the
    // height, rounded down, at the top and bottom. The added 0.5 aims at the pixel's centre. In a
    // 202 x 50 sample, (20, 2) gives x = 1 + 20.5 * 200 / 202 = 21.3 and y = 5 + 2.5 * 40 / 50 =
    // 7, so pixel (21, 7).
    const int inset = int(0.1 * h);
    const double x = 1 + (px + 0.5) * (w - 2) / w;
    const double y = inset + (py + 0.5) * (h - 2 * inset) / h;
    return img.pixelColor(int(x), int(y));
}

// The limits leave room for slight antialiasing. A pixel well blended between white and blue is
// neither white nor mark, so checking both on one pixel is stricter than checking one.
bool IsWhite(const QColor &c) { return c.red() > 230 && c.green() > 230 && c.blue() > 230; }
bool IsMark(const QColor &c) { return c.blue() > 200 && c.red() < 80 && c.green() < 80; }

KRZLineStyle Dashed(QList<float> pattern, float alpha)
{
    KRZLineStyle s;
    s.m_HasPattern = true;
    s.pattern = pattern;
    s.m_Color2 = ColorF(0.0f, 0.0f, 1.0f, alpha);
    return s;
}

KRZFillStyle Hatched(float angle)
{
    KRZFillStyle s;
    s.m_IsLines = true;
    s.m_LineSize = 2.0f;
    s.m_LineSeperation = 4.0f; // 20 pixels
    s.m_LineAngle = angle;
    s.m_Color2 = ColorF(0.0f, 0.0f, 1.0f, 1.0f);
    return s;
}

} // namespace

TEST(StyleSamples, DrawIntoTheInsetTarget)
{
    KRZFillStyle red;
    red.m_HasBackGroundColor = true;
    red.m_Color1 = ColorF(1.0f, 0.0f, 0.0f, 1.0f);
    const struct
    {
        const char *name;
        int w, h;
        QRect target;
    } cases[] = {{"100 x 20", 100, 20, QRect(1, 2, 98, 16)}, {"100 x 25", 100, 25, QRect(1, 2, 98, 21)}};
    // The height of 25 tests the rounding: int(2.5) = 2 is taken off at both ends, which leaves 21
    // rows.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage img = Sample(c.w, c.h, [&](QPainter *p, QRect r) { DrawFillStyleToRect(p, r, red); });
        QRect painted;
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                if (img.pixelColor(x, y) != QColor(Qt::black)) {
                    // United with an empty rectangle, the first pixel gives itself; after that the
                    // rectangle grows to bound all painted pixels. The colour check beside it
                    // demands full red, so a blended edge fails.
                    painted |= QRect(x, y, 1, 1);
                    EXPECT_EQ(img.pixelColor(x, y), QColor(255, 0, 0)) << x << "," << y;
                }
            }
        }
        EXPECT_EQ(painted, c.target);
    }
}

TEST(StyleSamples, LineStyleShowsBackgroundAndDashes)
{
    KRZLineStyle plain;
    KRZLineStyle outOfRange;
    outOfRange.m_HasBackGroundColor = true;
    // Whole-number channels come out on the 0 to 255 scale, unlike the float ones used elsewhere:
    // 53 and 3 are shown unchanged and 355 ends at 255.
    outOfRange.m_Color1 = ColorF(53, 3, 355, 255);
    KRZLineStyle transparentBackground = outOfRange;
    transparentBackground.m_Color1.a = 0.0f;
    const struct
    {
        const char *name;
        KRZLineStyle style;
        QColor everywhere;
    } cases[] = {
        {"nothing set: white", plain, QColor(255, 255, 255)},
        {"alpha-0 pattern draws nothing", Dashed({1, 2, 3}, 0.0f), QColor(255, 255, 255)},
        {"background above 1 is clamped", outOfRange, QColor(53, 3, 255)},
        {"transparent background is not drawn", transparentBackground, QColor(255, 255, 255)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage img = Sample(100, 20, [&](QPainter *p, QRect r) { DrawLineStyleToRect(p, r, c.style); });
        for (int x = 0; x < 100; x += 7) {
            for (int y = 0; y < 20; y += 3) {
                ASSERT_EQ(At(img, x, y), c.everywhere) << x << "," << y;
            }
        }
    }
}

TEST(StyleSamples, PatternBecomesDashesTwoAndAHalfTimesLongWithAClosingOne)
{
    // Pattern 1, 2, 3 gives the dash list 2.5, 5, 7.5, 1 in pen widths of 10 pixels:
    // on 0-25, off 25-75, on 75-150, off 150-160, on 160-185, off 185-235, ...; the
    // square caps lengthen each dash by 5 pixels at both ends.
    const QImage img =
        Sample(402, 40, [&](QPainter *p, QRect r) { DrawLineStyleToRect(p, r, Dashed({1, 2, 3}, 1.0f)); });
    // The closing 1 makes the number of entries even, as a Qt dash pattern requires. The list adds
    // up to 16 pen widths, or 160 pixels, and then repeats: 270 lies in the second round's long
    // dash, 235-310, and 350 in the third round's gap, 345-395.
    const struct
    {
        int x;
        bool on;
    } cases[] = {{15, true}, {50, false}, {100, true}, {140, true}, {175, true}, {210, false}, {270, true}, {350, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.x);
        const QColor mid = At(img, c.x, 19);
        EXPECT_EQ(IsMark(mid), c.on) << mid.name().toStdString();
        EXPECT_EQ(IsWhite(mid), !c.on);
        // The line is 10 pixels wide around the middle row.
        EXPECT_TRUE(IsWhite(At(img, c.x, 5)));
    }
}

TEST(StyleSamples, HatchLinesFollowTheirAngle)
{
    // 202 x 50 sample, lines 20 pixels apart: (x, y) of the sample and whether a line is there.
    const struct
    {
        float angle;
        std::vector<std::pair<QPoint, bool>> points;
    } cases[] = {
        {0, {{{20, 2}, true}, {{20, 47}, true}, {{10, 25}, false}}},
        {90, {{{5, 29}, true}, {{195, 29}, true}, {{100, 19}, false}}},
        // Steep, bottom to top, leaning right: the line from x 20 at the bottom reaches x 68 at the top edge.
        {75, {{{20, 48}, true}, {{20, 1}, false}, {{67, 1}, true}}},
        // Steep, top to bottom, leaning right.
        {105, {{{20, 1}, true}, {{20, 48}, false}, {{67, 48}, true}}},
    };
    // At angle 0 a line has the same x at the top and the bottom, so it is vertical; at 90 the
    // lines are horizontal. For the two steep angles the points near the top and bottom edges tell
    // a lean in one direction from its mirror image.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.angle);
        const QImage img =
            Sample(202, 50, [&](QPainter *p, QRect r) { DrawFillStyleToRect(p, r, Hatched(c.angle)); });
        for (const auto &pt : c.points) {
            const QColor at = At(img, pt.first.x(), pt.first.y());
            // Thin antialiased lines may cover a pixel just partly, so this is looser than IsMark.
            // Blue over white keeps the blue channel at 255, and red below 200 means that a bit
            // more than a fifth of the pixel is covered.
            EXPECT_EQ(at.blue() > 120 && at.red() < 200, pt.second)
                << pt.first.x() << "," << pt.first.y() << " " << at.name().toStdString();
        }
    }
}

TEST(StyleSamples, SquaresAreDrawnOverTheLines)
{
    KRZFillStyle both = Hatched(0);
    both.m_Color2 = ColorF(0.0f, 0.0f, 1.0f, 0.5f);
    both.m_IsShapes = true;
    both.m_ShapeSize = 3.0f;       // 6-pixel squares
    both.m_ShapeSeperation = 4.0f; // every 20 pixels, over the lines at x 0, 20, ...
    const QImage img = Sample(202, 50, [&](QPainter *p, QRect r) { DrawFillStyleToRect(p, r, both); });
    // The squares start at multiples of 20, so (20, 30) meets a line between two squares, (24, 22)
    // a square beside the line, and (20, 22) both. One half-transparent mark leaves red near 128
    // and two leave about 64, a gap wide enough for the margin of 40.
    const QColor lineOnly = At(img, 20, 30);
    const QColor squareOnly = At(img, 24, 22);
    const QColor overlap = At(img, 20, 22);
    EXPECT_LT(squareOnly.red(), 200);
    EXPECT_LT(lineOnly.red(), 200);
    EXPECT_LT(overlap.red(), squareOnly.red() - 40) << "half-transparent marks stack where both are drawn";
}

TEST(StyleSamples, SeparationZeroStacksEverySquareAtTheOrigin)
{
    KRZFillStyle s;
    s.m_IsShapes = true;
    s.m_ShapeSize = 2.0f; // 4-pixel squares
    // With no distance between squares the drawing must still come to an end. All of them land on
    // the same 4 pixels at the origin, so a point 6 pixels away stays white.
    s.m_ShapeSeperation = 0.0f;
    s.m_Color2 = ColorF(0.0f, 0.0f, 1.0f, 1.0f);
    const QImage img = Sample(100, 20, [&](QPainter *p, QRect r) { DrawFillStyleToRect(p, r, s); });
    EXPECT_TRUE(IsMark(At(img, 1, 1)));
    EXPECT_TRUE(IsMark(At(img, 3, 3)));
    EXPECT_TRUE(IsWhite(At(img, 6, 1)));
    EXPECT_TRUE(IsWhite(At(img, 1, 6)));
    EXPECT_TRUE(IsWhite(At(img, 50, 10)));
}
