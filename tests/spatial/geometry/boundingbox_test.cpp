/*
 * Checks BoundingBox against tables of plain numbers: bounds go in, one operation runs, and the
 * resulting minima and maxima are compared exactly. The shared helper reads the result through the
 * getters and takes a label, so that a failing step can be told from its neighbours. Bounds are
 * listed as x pair, then y pair, which is also the order of the text form. The text test changes
 * the process-wide Qt locale for a moment and puts it back.
 */
#include "spatial/geometry/boundingbox.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

void ExpectBox(const BoundingBox &b, double minx, double maxx, double miny, double maxy, const char *what)
{
    EXPECT_EQ(b.GetMinX(), minx) << what;
    EXPECT_EQ(b.GetMaxX(), maxx) << what;
    EXPECT_EQ(b.GetMinY(), miny) << what;
    EXPECT_EQ(b.GetMaxY(), maxy) << what;
}

} // namespace

TEST(BoundingBox, SetSortsEachAxis)
{
    struct Case { double a, b, c, d; double minx, maxx, miny, maxy; };
    // The first two inputs are the x pair and the last two the y pair, each sorted by itself: 5,
    // 1, 3, -2 becomes x 1..5 and y -2..3.
    const Case cases[] = {
        {5, 1, 3, -2, 1, 5, -2, 3},
        {1, 5, -2, 3, 1, 5, -2, 3},
        {-1, -1, 4, 4, -1, -1, 4, 4},
        {0, -1e300, 1e-9, -1e-9, -1e300, 0, -1e-9, 1e-9},
    };
    for (const Case &c : cases) {
        BoundingBox viaSet;
        viaSet.Set(c.a, c.b, c.c, c.d);
        ExpectBox(viaSet, c.minx, c.maxx, c.miny, c.maxy, "Set");
        ExpectBox(BoundingBox(c.a, c.b, c.c, c.d), c.minx, c.maxx, c.miny, c.maxy, "constructor");
    }
    ExpectBox(BoundingBox(), 0, 0, 0, 0, "default");
}

TEST(BoundingBox, ContainsIsInclusive)
{
    const BoundingBox b(0, 10, 0, 5);
    struct Case { double x, y, tol; bool expected; };
    // The tolerance widens the box on each side and the widened border still counts: with 0.5 the
    // x limit is 10.5, so 10.5 is in, while y 5.6 lies beyond 5.5. A NaN coordinate is outside.
    const Case cases[] = {
        {5, 2.5, 0, true},  {0, 0, 0, true},      {10, 5, 0, true},    {10, 2, 0, true},
        {10.5, 2, 0, false}, {10.5, 2, 0.5, true}, {-0.5, -0.5, 0.5, true},
        {2, 5.6, 0.5, false}, {-1, 2, 0.5, false}, {std::nan(""), 2, 0, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(b.Contains(c.x, c.y, c.tol), c.expected) << c.x << "," << c.y << " tol " << c.tol;
    }
}

TEST(BoundingBox, OverlapsIsStrictAndSymmetric)
{
    struct Case { const char *name; BoundingBox a, b; bool expected; };
    const Case cases[] = {
        {"itself", {0, 1, 0, 1}, {0, 1, 0, 1}, true},
        {"crossing", {0, 1, 0, 1}, {0.5, 2, 0.5, 2}, true},
        {"shared minimum", {0, 1, 0, 1}, {0, 2, 0, 2}, true},
        {"shared maximum", {0, 2, 0, 2}, {1, 2, 1, 2}, true},
        {"inside", {0, 10, 0, 10}, {2, 3, 4, 5}, true},
        {"cross shape", {0, 10, 4, 5}, {4, 5, 0, 10}, true},
        {"shared edge along x", {0, 1, 0, 1}, {1, 2, 0, 1}, false},
        {"shared edge along y", {0, 1, 0, 1}, {0, 1, 1, 2}, false},
        {"shared corner", {0, 1, 0, 1}, {1, 2, 1, 2}, false},
        {"shared corner, other diagonal", {0, 1, 0, 1}, {1, 2, -1, 0}, false},
        {"apart along x", {0, 1, 0, 1}, {3, 4, 0, 1}, false},
        {"apart along y", {0, 1, 0, 1}, {0, 1, 3, 4}, false},
        {"x overlaps, y apart", {0, 2, 0, 1}, {1, 3, 5, 6}, false},
        {"y overlaps, x apart", {0, 1, 0, 2}, {5, 6, 1, 3}, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.a.Overlaps(c.b), c.expected) << c.name;
        // Swapping the operands must not change the answer, so each row also covers its mirror
        // image.
        EXPECT_EQ(c.b.Overlaps(c.a), c.expected) << c.name << " (reversed)";
    }
}

TEST(BoundingBox, MoveInto)
{
    struct Case { BoundingBox box, into; double minx, maxx, miny, maxy; };
    // The box is shifted without resizing. 9..12 moves by -2 to 7..10; a box too wide for the
    // target is lined up with the target's maximum, so 0..20 becomes -10..10.
    const Case cases[] = {
        {{-2, -1, 0, 1}, {0, 10, 0, 10}, 0, 1, 0, 1},
        {{0, 20, 0, 1}, {0, 10, 0, 10}, -10, 10, 0, 1},
        {{9, 12, 11, 13}, {0, 10, 0, 10}, 7, 10, 8, 10},
        {{2, 3, -5, -4}, {0, 10, 0, 10}, 2, 3, 0, 1},
        {{2, 3, 4, 5}, {0, 10, 0, 10}, 2, 3, 4, 5},
    };
    for (const Case &c : cases) {
        BoundingBox b = c.box;
        b.MoveInto(c.into);
        ExpectBox(b, c.minx, c.maxx, c.miny, c.maxy, "MoveInto");
    }
}

TEST(BoundingBox, CombiningAndScaling)
{
    const BoundingBox a(0, 4, 0, 2);
    const BoundingBox b(2, 6, -1, 1);

    BoundingBox inter = a;
    inter.And(b);
    ExpectBox(inter, 2, 4, 0, 1, "And");
    BoundingBox apart = a;
    apart.And(BoundingBox(10, 11, 10, 11));
    EXPECT_GT(apart.GetMinX(), apart.GetMaxX()); // disjoint: inverted

    ExpectBox(BoundingBox::Merge(a, b), 0, 6, -1, 2, "Merge");
    BoundingBox grown;
    grown.SetAs(KRZVector2(3, -1));
    ExpectBox(grown, 3, 3, -1, -1, "SetAs");
    grown.MergeWith(KRZVector2(-2, 4));
    ExpectBox(grown, -2, 3, -1, 4, "MergeWith point");

    BoundingBox scaled(0, 10, 0, 4);
    scaled.Scale(2);
    // Scaling keeps the centre: x has centre 5 and half width 5, which doubles to 10 and gives
    // -5..15.
    ExpectBox(scaled, -5, 15, -2, 6, "Scale");
    // Works on the box already scaled: height 8 about centre 2 shrinks to 4, giving 0..4, and x
    // stays as it was.
    scaled.ScaleY(0.5);
    ExpectBox(scaled, -5, 15, 0, 4, "ScaleY");

    BoundingBox moved = a;
    moved.Move(KRZVector2(1, -2));
    ExpectBox(moved, 1, 5, -2, 0, "Move");
}

TEST(BoundingBox, RelativeCoordinates)
{
    const BoundingBox b(100, 300, -50, 50);
    // x is (150 - 100) / 200 = 0.25 and y is (0 + 50) / 100 = 0.5, measured from the minimum
    // corner.
    const KRZVector2 rel = b.GetCoordinateRelativeFromAbsolute(KRZVector2(150, 0));
    EXPECT_FLOAT_EQ(rel.x, 0.25f);
    EXPECT_FLOAT_EQ(rel.y, 0.5f);
    const KRZVector2 abs = b.GetCoordinateAbsoluteFromRelative(KRZVector2(1, 0));
    EXPECT_FLOAT_EQ(abs.x, 300.0f);
    EXPECT_FLOAT_EQ(abs.y, -50.0f);
}

TEST(BoundingBox, AllFinite)
{
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    EXPECT_TRUE(BoundingBox(0, 1, 0, 1).AllFinite());
    for (double v : bad) {
        for (int i = 0; i < 4; i++) {
            BoundingBox b(0, 1, 0, 1);
            // Writing through member pointers puts the bad value in one chosen bound, without the
            // sorting that the constructor does.
            double *members[] = {&b.m_MinX, &b.m_MaxX, &b.m_MinY, &b.m_MaxY};
            *members[i] = v;
            EXPECT_FALSE(b.AllFinite()) << "member " << i << " value " << v;
        }
    }
}

TEST(BoundingBox, TextForm)
{
    struct Case { const char *text; double minx, maxx, miny, maxy; };
    // A wrong number of fields zeroes the whole box, whereas an empty or non-numeric field in a
    // list of four becomes 0 and leaves the other three readable.
    const Case cases[] = {
        {"1;2;3;4", 1, 2, 3, 4},
        {"5;1;3;-2", 5, 1, 3, -2}, // read as stored, not sorted
        {"1;2;3", 0, 0, 0, 0},
        {"1;2;3;4;5", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {"1;;x;4", 1, 0, 0, 4},
        {"-1.5e+06;2.5;0.001;1e-05", -1.5e6, 2.5, 0.001, 1e-05},
    };
    for (const Case &c : cases) {
        // Starts from non-zero bounds, so the zeros expected for malformed text prove that the old
        // values were overwritten.
        BoundingBox b(7, 8, 9, 10);
        b.fromString(c.text);
        ExpectBox(b, c.minx, c.maxx, c.miny, c.maxy, c.text);
    }

    // German writes a decimal comma, so this shows that the text form keeps the point. The former
    // default is restored before the check, and a failure there cannot leak the locale into later
    // tests.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = BoundingBox(0.1, 1234567, -0.5, 2).toString();
    QLocale::setDefault(saved);
    EXPECT_EQ(text, "0.1;1.23457e+06;-0.5;2");
}
