/*
 * Checks how ShapeLayer keeps its features and its attribute columns in step, and how ShapeFile
 * answers queries over several layers. A feature's values are found by its position, so adding,
 * removing, replacing, flattening and copying all have to keep one value per feature in each
 * column; ExpectColumnsMatchFeatures tests that rule. Ownership is the other theme: Destroy on a
 * file or layer releases what it holds, while a feature that was removed or replaced stays alive
 * and is left to the test to free. Small builders supply point features, squares and layers with
 * known positions.
 */
#include "common/error/krzerror.h"
#include "io/table/matrixtable.h"
#include "spatial/geo/shapes/shapefile.h"
#include "spatial/geo/shapes/shapelayer.h"
#include "spatial/geometry/feature.h"
#include "spatial/geometry/line.h"
#include "spatial/geometry/multipolygon.h"
#include "spatial/geometry/point.h"
#include "spatial/geometry/polygon.h"
#include "support/datamodel.h"
#include "support/messagelog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using krztest::Own;
using krztest::Owned;

// The feature takes over the point; the feature itself belongs to the caller until it is added to
// a layer.
Feature *PointFeature(double x, double y)
{
    Feature *f = new Feature();
    f->AddShape(new KRZPoint(x, y));
    return f;
}

KRZPolygon *Square(float x0, float y0, float x1, float y1)
{
    KRZPolygon *p = new KRZPolygon();
    p->SetAsSquare(KRZVector2(x0, y0), KRZVector2(x1, y1));
    return p;
}

// A layer of n point features at (i, 0) with the given columns.
ShapeLayer *PointLayer(int n, std::vector<std::pair<QString, int>> columns)
{
    ShapeLayer *l = new ShapeLayer();
    l->SetName(QStringLiteral("points"));
    l->SetType(SHAPE_POINT);
    // Columns come before features here, so every initial value is the default that AddFeature
    // fills in, not the one AddAttribute gives to features already present. For text these differ:
    // a single blank against an empty string.
    for (const auto &c : columns) {
        l->AddAttribute(c.first, c.second);
    }
    for (int i = 0; i < n; i++) {
        l->AddFeature(PointFeature(i, 0));
    }
    return l;
}

// Reads through GetValueAsString, so one comparison against texts works for columns of each type.
QStringList ColumnTexts(const ShapeLayer *l, int column)
{
    QStringList texts;
    const AttributeList *a = l->GetAttributeList(column);
    for (int i = 0; i < a->GetValueCount(); i++) {
        texts << a->GetValueAsString(i);
    }
    return texts;
}

// Every column holds exactly one value per feature.
void ExpectColumnsMatchFeatures(const ShapeLayer *l)
{
    // A column that is one value short or long would shift or lose the values of later features,
    // since nothing but the position links the two.
    for (int j = 0; j < l->GetNumberOfAttributes(); j++) {
        EXPECT_EQ(l->GetAttributeList(j)->GetValueCount(), l->GetFeatureCount()) << "column " << j;
    }
}

} // namespace

TEST(ShapeLayer, AddFeatureAndAddAttributeFillDefaults)
{
    auto l = Own(PointLayer(2, {{"i64", ATTRIBUTE_INT64}, {"f64", ATTRIBUTE_FLOAT64}, {"b", ATTRIBUTE_BOOL},
                                {"s", ATTRIBUTE_STRING}}));
    // AddFeature returns the position of the new feature: with two present, the third gets 2.
    EXPECT_EQ(l->AddFeature(PointFeature(5, 5)), 2);
    EXPECT_EQ(l->GetAttributeList(0)->m_ListInt64.at(2), 0);
    EXPECT_EQ(l->GetAttributeList(1)->m_ListFloat64.at(2), 0.0);
    EXPECT_FALSE(l->GetAttributeList(2)->m_ListBool.at(2));
    EXPECT_EQ(l->GetAttributeList(3)->m_ListString.at(2), QStringLiteral(" "));
    ExpectColumnsMatchFeatures(l.get());

    // New columns on existing features: 0.0 for a double column; an unknown
    // code is logged and becomes a column of empty texts.
    auto four = Own(PointLayer(4, {}));
    four->AddAttribute(QStringLiteral("d"), ATTRIBUTE_FLOAT64);
    EXPECT_EQ(four->GetAttributeList(0)->m_ListFloat64, (QList<double>{0.0, 0.0, 0.0, 0.0}));

    krztest::EnsureLog();
    // Reads out whatever earlier code has logged, so that the single message expected below can
    // only come from AddAttribute.
    GetMessages();
    four->AddAttribute(QStringLiteral("A"), 9);
    const QList<LeveledMessage> logged = GetMessages();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged.at(0).Message, QStringLiteral("Could not load attribute type for: A Loaded instead as string"));
    EXPECT_EQ(logged.at(0).Level, 3);
    const AttributeList *a = four->GetAttributeList(1);
    // The unknown code 9 is not kept as the type; the column really is a text column afterwards.
    EXPECT_EQ(a->m_type, ATTRIBUTE_STRING);
    EXPECT_EQ(a->m_ListString, (QList<QString>{"", "", "", ""}));
    ExpectColumnsMatchFeatures(four.get());
}

TEST(ShapeLayer, RemoveAndReplaceFeatureKeepTheObjectsAlive)
{
    auto l = Own(PointLayer(3, {{"n", ATTRIBUTE_INT32}, {"s", ATTRIBUTE_STRING}}));
    for (int i = 0; i < 3; i++) {
        l->SetFeatureAttribute(i, QStringLiteral("n"), int64_t(10 + i));
        l->SetFeatureAttribute(i, QStringLiteral("s"), QStringLiteral("v%1").arg(i));
    }
    // Fetched before the removal, because afterwards the layer can no longer hand it out.
    Feature *third = l->GetFeature(2);

    // A negative position is ignored: neither a feature nor a value goes away.
    l->RemoveFeature(-1);
    EXPECT_EQ(l->GetFeatureCount(), 3);
    EXPECT_EQ(ColumnTexts(l.get(), 0), (QStringList{"10", "11", "12"}));

    l->RemoveFeature(2);
    EXPECT_EQ(l->GetFeatureCount(), 2);
    // HasFeature gives the position of a feature, or -1 when the layer does not hold it.
    EXPECT_EQ(l->HasFeature(third), -1);
    EXPECT_EQ(ColumnTexts(l.get(), 0), (QStringList{"10", "11"}));
    EXPECT_EQ(ColumnTexts(l.get(), 1), (QStringList{"v0", "v1"}));
    // Still alive: its shape can be asked.
    EXPECT_EQ(third->GetShape(0)->GetClosestVertex(KRZVector2(0, 0)).x, 2.0f);

    // A replaced feature keeps the position's values and is not freed.
    Feature *first = l->GetFeature(0);
    // The layer now holds third again and will release it. first has left the layer, so this test
    // has to free it at the end. The value at position 0 stays 10; third does not bring back the
    // 12 it had before its removal.
    l->ReplaceFeature(first, third);
    EXPECT_EQ(l->GetFeature(0), third);
    EXPECT_EQ(ColumnTexts(l.get(), 0), (QStringList{"10", "11"}));
    Owned<Feature> stranger = Own(PointFeature(0, 0));
    l->ReplaceFeature(stranger.get(), first); // absent: nothing happens
    EXPECT_EQ(l->GetFeature(0), third);
    // Two steps: Destroy releases the shapes inside the feature, delete releases the feature
    // object itself.
    first->Destroy();
    delete first;
}

// The C++ type of the argument selects the overload (double, QString or int64_t), and the type of
// the column selects the conversion. This is why the cases spell out QString(...) and int64_t(...)
// instead of passing bare literals.
TEST(ShapeLayer, SetFeatureAttributeConvertsToTheColumnType)
{
    struct Case
    {
        std::string what;
        int type;
        std::function<void(ShapeLayer *)> set;
        // Compared as text through GetValueAsString, so a float64 column holding zero reads "0".
        QString expected;
    };
    // The lambdas capture this name by reference, so it has to live as long as the cases do.
    const QString c = QStringLiteral("c");
    // Doubles are cut towards zero for integer columns, so -3.9 gives -3; NaN gives 0 and 1e20
    // stops at the int32 maximum. An int64 is not clamped but keeps its low 32 bits: 4294967301 is
    // 2^32 + 5 and gives 5. As text, a double has six significant digits. Text must be a number as
    // a whole, so "12x" gives 0. For bool, "True" and "1" count as true but "yes" does not, and
    // any number in the table other than 0 is true.
    const std::vector<Case> cases = {
        {"double into int32", ATTRIBUTE_INT32, [&](ShapeLayer *l) { l->SetFeatureAttribute(0, c, 3.9); }, "3"},
        {"negative double into int32", ATTRIBUTE_INT32, [&](ShapeLayer *l) { l->SetFeatureAttribute(0, c, -3.9); },
         "-3"},
        {"double into int64", ATTRIBUTE_INT64, [&](ShapeLayer *l) { l->SetFeatureAttribute(0, c, 3.9); }, "3"},
        {"double into text", ATTRIBUTE_STRING, [&](ShapeLayer *l) { l->SetFeatureAttribute(0, c, 3.9); }, "3.9"},
        {"big double into text", ATTRIBUTE_STRING,
         [&](ShapeLayer *l) { l->SetFeatureAttribute(0, c, 1234567.891); }, "1.23457e+06"},
        {"NaN into int32", ATTRIBUTE_INT32, [&](ShapeLayer *l) { l->SetFeatureAttribute(0, c, std::nan("")); }, "0"},
        {"huge double into int32", ATTRIBUTE_INT32, [&](ShapeLayer *l) { l->SetFeatureAttribute(0, c, 1e20); },
         "2147483647"},
        {"text 12x into int32", ATTRIBUTE_INT32, [&](ShapeLayer *l) { l->SetFeatureAttribute(0, c, QString("12x")); },
         "0"},
        {"text into int32", ATTRIBUTE_INT32, [&](ShapeLayer *l) { l->SetFeatureAttribute(0, c, QString("-42")); },
         "-42"},
        {"text 3000000000 into int64", ATTRIBUTE_INT64,
         [&](ShapeLayer *l) { l->SetFeatureAttribute(0, c, QString("3000000000")); }, "3000000000"},
        {"text abc into float64", ATTRIBUTE_FLOAT64,
         [&](ShapeLayer *l) { l->SetFeatureAttribute(0, c, QString("abc")); }, "0"},
        {"text into float64", ATTRIBUTE_FLOAT64, [&](ShapeLayer *l) { l->SetFeatureAttribute(0, c, QString("2.5")); },
         "2.5"},
        {"int64 2^32+5 into int32", ATTRIBUTE_INT32,
         [&](ShapeLayer *l) { l->SetFeatureAttribute(0, c, int64_t(4294967301LL)); }, "5"},
        {"int64 into float64", ATTRIBUTE_FLOAT64, [&](ShapeLayer *l) { l->SetFeatureAttribute(0, c, int64_t(7)); },
         "7"},
        {"int64 into text", ATTRIBUTE_STRING,
         [&](ShapeLayer *l) { l->SetFeatureAttribute(0, c, int64_t(-9000000000LL)); }, "-9000000000"},
        {"text True into bool", ATTRIBUTE_BOOL, [&](ShapeLayer *l) { l->SetFeatureAttribute(0, c, QString("True")); },
         "true"},
        {"text 1 into bool", ATTRIBUTE_BOOL, [&](ShapeLayer *l) { l->SetFeatureAttribute(0, c, QString("1")); },
         "true"},
        {"text yes into bool", ATTRIBUTE_BOOL, [&](ShapeLayer *l) { l->SetFeatureAttribute(0, c, QString("yes")); },
         "false"},
        {"double into bool", ATTRIBUTE_BOOL, [&](ShapeLayer *l) { l->SetFeatureAttribute(0, c, 0.5); }, "true"},
        {"int64 0 into bool", ATTRIBUTE_BOOL, [&](ShapeLayer *l) { l->SetFeatureAttribute(0, c, int64_t(0)); },
         "false"},
        {"position -1 sets nothing", ATTRIBUTE_STRING,
         [&](ShapeLayer *l) { l->SetFeatureAttribute(-1, c, QString("x")); }, " "},
        {"position past the end sets nothing", ATTRIBUTE_STRING,
         [&](ShapeLayer *l) { l->SetFeatureAttribute(1, c, QString("x")); }, " "},
        {"name is case-sensitive", ATTRIBUTE_STRING,
         [&](ShapeLayer *l) { l->SetFeatureAttribute(0, QStringLiteral("C"), QString("x")); }, " "},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // Each case gets a fresh layer with one feature, so position 0 is the only valid one and
        // an untouched text column still reads as a blank.
        auto l = Own(PointLayer(1, {{c, k.type}}));
        k.set(l.get());
        EXPECT_EQ(l->GetAttributeList(0)->GetValueAsString(0), k.expected);
        // A call with a bad position must not lengthen the column either.
        ExpectColumnsMatchFeatures(l.get());
    }

    // Of two columns named ID the last receives the value.
    auto l = Own(PointLayer(1, {{"ID", ATTRIBUTE_FLOAT64}, {"ID", ATTRIBUTE_FLOAT64}}));
    l->SetFeatureAttribute(0, QStringLiteral("ID"), 5.0);
    // Names are matched with case, so this 7.0 reaches neither column.
    l->SetFeatureAttribute(0, QStringLiteral("id"), 7.0);
    EXPECT_EQ(l->GetAttributeList(0)->m_ListFloat64.at(0), 0.0);
    EXPECT_EQ(l->GetAttributeList(1)->m_ListFloat64.at(0), 5.0);
}

// The source position comes first and the target second. Both are checked against the number of
// features, and a bad one leaves all values as they are.
TEST(ShapeLayer, CopyFeatureAttributesFromIgnoresBadPositions)
{
    auto l = Own(PointLayer(2, {{"n", ATTRIBUTE_INT32}}));
    l->SetFeatureAttribute(0, QStringLiteral("n"), int64_t(4));
    l->SetFeatureAttribute(1, QStringLiteral("n"), int64_t(6));
    l->CopyFeatureAttributesFrom(-1, 0);
    l->CopyFeatureAttributesFrom(0, -1);
    // With two features, 2 is the first position past the end.
    l->CopyFeatureAttributesFrom(0, 2);
    EXPECT_EQ(ColumnTexts(l.get(), 0), (QStringList{"4", "6"}));
    // Position 1 is the source, so its 6 replaces the 4 at position 0.
    l->CopyFeatureAttributesFrom(1, 0);
    EXPECT_EQ(ColumnTexts(l.get(), 0), (QStringList{"6", "6"}));
}

TEST(ShapeLayer, AttributeTables)
{
    auto l = Own(PointLayer(2, {{"n", ATTRIBUTE_INT32}, {"name", ATTRIBUTE_STRING}}));
    l->SetFeatureAttribute(0, QStringLiteral("n"), int64_t(7));
    l->SetFeatureAttribute(1, QStringLiteral("name"), QStringLiteral("river"));
    // The caller owns the returned table. It has one row per feature and one column per attribute,
    // and the row titles count from 1 while feature positions count from 0.
    std::unique_ptr<MatrixTable> t(l->GetAttributeTable());
    ASSERT_EQ(t->GetNumberOfRows(), 2);
    ASSERT_EQ(t->GetNumberOfCols(), 2);
    EXPECT_EQ(t->GetRowTitleQ(0), QStringLiteral("1"));
    EXPECT_EQ(t->GetRowTitleQ(1), QStringLiteral("2"));
    EXPECT_EQ(t->GetColumnTitleQ(0), QStringLiteral("n"));
    EXPECT_EQ(t->GetColumnTitleQ(1), QStringLiteral("name"));
    EXPECT_EQ(t->GetValueStringQ(0, 0), QStringLiteral("7"));
    // Values that were never set show up as the defaults, 0 for the number and a blank for the
    // text.
    EXPECT_EQ(t->GetValueStringQ(1, 0), QStringLiteral("0"));
    EXPECT_EQ(t->GetValueStringQ(0, 1), QStringLiteral(" "));
    EXPECT_EQ(t->GetValueStringQ(1, 1), QStringLiteral("river"));

    // The file's table of one feature: column names and its values.
    ShapeFile file;
    // Ownership passes to the file here and l becomes null, which is why the layer is reached
    // through the file from now on.
    file.AddLayer(l.release());
    Feature *second = file.GetLayer(0)->GetFeature(1);
    // This table is turned round compared with the layer's: one row per attribute, with the name
    // in column 0 and the value in column 1.
    std::unique_ptr<MatrixTable> fa(file.GetFeatureAttributes(second));
    ASSERT_EQ(fa->GetNumberOfRows(), 2);
    EXPECT_EQ(fa->GetValueStringQ(0, 0), QStringLiteral("n"));
    EXPECT_EQ(fa->GetValueStringQ(0, 1), QStringLiteral("0"));
    EXPECT_EQ(fa->GetValueStringQ(1, 0), QStringLiteral("name"));
    EXPECT_EQ(fa->GetValueStringQ(1, 1), QStringLiteral("river"));

    // A feature that is in none of the file's layers gives a table without rows, not a null
    // pointer.
    Owned<Feature> stray = Own(PointFeature(0, 0));
    std::unique_ptr<MatrixTable> none(file.GetFeatureAttributes(stray.get()));
    EXPECT_EQ(none->GetNumberOfRows(), 0);
    file.Destroy();
}

// Flatten leaves each feature with at most one shape in this setup. The first shape stays in its
// feature, and the others move into new features at the end of the layer, last shape first, each
// with a copy of the source's values. Features {s1, s2, s3} and {p} therefore become {s1}, {p},
// {s3}, {s2}.
TEST(ShapeLayer, FlattenSplitsFeaturesAndKeepsValues)
{
    auto l = Own(PointLayer(0, {{"n", ATTRIBUTE_INT32}, {"s", ATTRIBUTE_STRING}}));
    Feature *f = new Feature();
    // The pointers are kept so that the test can tell that the same shape objects were moved, not
    // copies of them.
    KRZShape *s1 = new KRZPoint(1, 1);
    KRZShape *s2 = new KRZPoint(2, 2);
    KRZShape *s3 = new KRZPoint(3, 3);
    f->AddShape(s1);
    f->AddShape(s2);
    f->AddShape(s3);
    l->AddFeature(f);
    l->AddFeature(PointFeature(9, 9));
    l->SetFeatureAttribute(0, QStringLiteral("n"), int64_t(42));
    l->SetFeatureAttribute(0, QStringLiteral("s"), QStringLiteral("src"));

    l->Flatten();
    ASSERT_EQ(l->GetFeatureCount(), 4);
    // Position 1 is the separate point feature. Its null is only a filler, and the loop below
    // skips that position.
    const std::vector<KRZShape *> expected = {s1, nullptr, s3, s2};
    for (int i : {0, 2, 3}) {
        ASSERT_EQ(l->GetFeature(i)->GetShapeCount(), 1);
        EXPECT_EQ(l->GetFeature(i)->GetShape(0), expected[size_t(i)]) << i;
        EXPECT_EQ(l->GetAttributeList(0)->GetValueAsString(i), QStringLiteral("42")) << i;
        EXPECT_EQ(l->GetAttributeList(1)->GetValueAsString(i), QStringLiteral("src")) << i;
    }
    // The untouched feature keeps its position and its own default value, not the 42 of its
    // neighbour.
    EXPECT_EQ(l->GetAttributeList(0)->GetValueAsString(1), QStringLiteral("0"));
    ExpectColumnsMatchFeatures(l.get());

    // A multi-shape counts as one shape.
    auto m = Own(PointLayer(0, {}));
    Feature *mf = new Feature();
    KRZMultiPolygon *mp = new KRZMultiPolygon();
    mp->Add(Square(0, 0, 1, 1));
    mp->Add(Square(2, 0, 3, 1));
    mf->AddShape(mp);
    m->AddFeature(mf);
    m->Flatten();
    EXPECT_EQ(m->GetFeatureCount(), 1);
}

// A pick first has to hit a feature's box widened by the tolerance, and then the shape itself has
// to agree. The tolerance helps to hit a point but does not enlarge the square. Results come in
// layer order, so the square precedes the point.
TEST(ShapeLayer, PickingNeedsTheShapeToAgree)
{
    ShapeFile file;
    ShapeLayer *polys = new ShapeLayer();
    Feature *square = new Feature();
    square->AddShape(Square(0, 0, 2, 2));
    polys->AddFeature(square);
    polys->AddFeature(new Feature()); // empty: never picked
    ShapeLayer *points = new ShapeLayer();
    Feature *point = PointFeature(1, 1);
    points->AddFeature(point);
    file.AddLayer(polys);
    file.AddLayer(points);

    // Inside the square's box widened by the tolerance, but outside the square.
    EXPECT_TRUE(file.GetFeaturesAt(KRZVector2(2.2f, 1), 0.5).isEmpty());
    EXPECT_EQ(file.GetFeaturesAt(KRZVector2(1, 1), 0.1), (QList<Feature *>{square, point}));
    // The point at (1, 1) is about 0.71 away, far beyond the tolerance of 0.1, while the square
    // contains the location.
    EXPECT_EQ(file.GetFeaturesAt(KRZVector2(1.5f, 1.5f), 0.1), (QList<Feature *>{square}));
    // Now the point is 0.4 away, within the tolerance of 0.5, so both are found.
    EXPECT_EQ(file.GetFeaturesAt(KRZVector2(1.4f, 1), 0.5), (QList<Feature *>{square, point}));
    file.Destroy();
}

TEST(ShapeLayer, NearestQueriesOverTheFile)
{
    // Made-up addresses that are compared but never dereferenced. Unlike null, they show whether a
    // query left the out-parameters alone or cleared them.
    ShapeLayer *const sentinel = reinterpret_cast<ShapeLayer *>(0x10);
    Feature *const fsentinel = reinterpret_cast<Feature *>(0x20);
    KRZShape *const ssentinel = reinterpret_cast<KRZShape *>(0x30);

    // Layers without features (and a feature without shapes) answer the
    // sentinel and leave the out-parameters alone.
    ShapeFile empty;
    empty.AddLayer(new ShapeLayer());
    ShapeLayer *hollow = new ShapeLayer();
    hollow->AddFeature(new Feature());
    empty.AddLayer(hollow);
    ShapeLayer *l = sentinel;
    Feature *f = fsentinel;
    KRZShape *s = ssentinel;
    // Both queries run before the loop body starts, so the pointer checks after the loop cover the
    // two of them together.
    for (const KRZVector2 r : {empty.GetClosestVertex(KRZVector2(0, 0), &l, &f, &s),
                               empty.GetClosestEdgeLocation(KRZVector2(0, 0), &l, &f, &s)}) {
        // 1e31 in both coordinates is the answer for "nothing found".
        EXPECT_EQ(r.x, 1e31f);
        EXPECT_EQ(r.y, 1e31f);
    }
    EXPECT_EQ(l, sentinel);
    EXPECT_EQ(f, fsentinel);
    EXPECT_EQ(s, ssentinel);
    empty.Destroy();

    // Equal distances: the first in layer, feature and shape order wins; an
    // empty line in front answers its sentinel and is passed over.
    ShapeFile file;
    ShapeLayer *a = new ShapeLayer();
    Feature *fa = new Feature();
    // An empty line has no vertex to offer, and its far-away answer must not beat the real point
    // behind it in the same feature.
    KRZShape *emptyLine = new KRZLine();
    KRZShape *left = new KRZPoint(-1, 0);
    fa->AddShape(emptyLine);
    fa->AddShape(left);
    // A feature without shapes stands before fa, and a layer without features before a, so the
    // search has to pass over emptiness at each level.
    a->AddFeature(new Feature());
    a->AddFeature(fa);
    ShapeLayer *b = new ShapeLayer();
    b->AddFeature(PointFeature(1, 0));
    file.AddLayer(new ShapeLayer());
    file.AddLayer(a);
    file.AddLayer(b);

    // The points (-1, 0) and (1, 0) are both at distance 1 from the origin. The one in the earlier
    // layer wins, and the three out-parameters name its layer, feature and shape.
    const KRZVector2 v = file.GetClosestVertex(KRZVector2(0, 0), &l, &f, &s);
    EXPECT_EQ(v.x, -1.0f);
    EXPECT_EQ(l, a);
    EXPECT_EQ(f, fa);
    EXPECT_EQ(s, left);

    // Strictly nearer wins over earlier.
    const KRZVector2 e = file.GetClosestEdgeLocation(KRZVector2(0.9f, 0), &l, &f, &s);
    // From (0.9, 0) the point of the later layer is 0.1 away and the other 1.9, so order no longer
    // matters.
    EXPECT_EQ(e.x, 1.0f);
    EXPECT_EQ(l, b);
    EXPECT_EQ(f, b->GetFeature(0));
    EXPECT_EQ(s, b->GetFeature(0)->GetShape(0));

    // Null out-parameters are allowed.
    EXPECT_EQ(file.GetClosestVertex(KRZVector2(0.9f, 0), nullptr, nullptr, nullptr).x, 1.0f);
    file.Destroy();
}

// CopyFrom adds deep copies of the source's layers behind those already there and takes over the
// projection, AS_Created and AS_FileName. The reference count and the write function stay those of
// the target.
TEST(ShapeLayer, CopiesAreDeepAndCopyFromAppends)
{
    auto src = Own(new ShapeFile());
    src->SetProjection(GeoProjection::GetFromEPSG(4326));
    src->AS_Created = true;
    src->AS_FileName = QStringLiteral("rivers.shp");
    ShapeLayer *l = PointLayer(2, {{"n", ATTRIBUTE_INT32}, {"s", ATTRIBUTE_STRING}});
    // Set by hand to a value that does not fit the points at x = 0 and x = 1, so finding 3 in the
    // copy shows that the field was copied and not computed anew.
    l->xmax = 3.0f;
    l->SetFeatureAttribute(1, QStringLiteral("n"), int64_t(5));
    l->SetFeatureAttribute(0, QStringLiteral("s"), QStringLiteral("a"));
    src->AddLayer(l);

    auto dst = Own(new ShapeFile());
    dst->AddLayer(PointLayer(1, {}));
    int writes = 0;
    // Counts its calls through a reference to writes, so the counter has to outlive the function's
    // last use.
    dst->AS_writefunc = [&writes](ShapeFile *, QString) { writes++; };
    dst->AS_writeonassign = true;
    dst->AS_refcount = 7;
    dst->CopyFrom(src.get());

    ASSERT_EQ(dst->GetLayerCount(), 2);
    // The target's own layer stays in front with its single feature; the copied layer follows at
    // position 1.
    EXPECT_EQ(dst->GetLayer(0)->GetFeatureCount(), 1);
    const ShapeLayer *c = dst->GetLayer(1);
    EXPECT_NE(c, l);
    EXPECT_EQ(c->GetName(), QStringLiteral("points"));
    EXPECT_EQ(c->GetType(), SHAPE_POINT);
    EXPECT_EQ(c->xmax, 3.0f);
    EXPECT_EQ(ColumnTexts(c, 0), (QStringList{"0", "5"}));
    EXPECT_EQ(ColumnTexts(c, 1), (QStringList{"a", " "}));
    EXPECT_EQ(dst->GetProjection().GetEPSG(), 4326);
    EXPECT_TRUE(dst->AS_Created);
    EXPECT_EQ(dst->AS_FileName, QStringLiteral("rivers.shp"));
    EXPECT_FALSE(dst->AS_writeonassign);
    EXPECT_EQ(dst->AS_refcount, 7);
    // Calling an empty std::function would throw, so the test stops here if the target lost its
    // function.
    ASSERT_TRUE(bool(dst->AS_writefunc));
    dst->AS_writefunc(dst.get(), QString());
    // A count of exactly one also shows that CopyFrom did not call the function itself.
    EXPECT_EQ(writes, 1);
    // One point from the target's own layer plus two copied ones.
    EXPECT_EQ(dst->GetShapeCount(), 3);

    // Independent: changing the source changes nothing in the copy.
    ASSERT_NE(c->GetFeature(0), l->GetFeature(0));
    ASSERT_NE(c->GetFeature(0)->GetShape(0), l->GetFeature(0)->GetShape(0));
    // Moves the source's point from (0, 0) to (10, 10); the copy's point must still answer x = 0
    // below.
    l->GetFeature(0)->GetShape(0)->Move(KRZVector2(10, 10));
    l->SetFeatureAttribute(1, QStringLiteral("n"), int64_t(99));
    // Taken over before the removal, because RemoveFeature does not free the feature and position
    // 0 belongs to the next one afterwards.
    Owned<Feature> removed = Own(l->GetFeature(0));
    l->RemoveFeature(0);
    EXPECT_EQ(c->GetFeature(0)->GetShape(0)->GetClosestVertex(KRZVector2(0, 0)).x, 0.0f);
    EXPECT_EQ(ColumnTexts(c, 0), (QStringList{"0", "5"}));
    EXPECT_EQ(c->GetFeatureCount(), 2);
}

TEST(ShapeLayer, DestroyFreesEverythingItOwns)
{
    ShapeFile *file = new ShapeFile();
    ShapeLayer *a = PointLayer(1, {{"n", ATTRIBUTE_INT32}});
    ShapeLayer *b = PointLayer(2, {});
    file->AddLayer(a);
    file->AddLayer(b);
    EXPECT_EQ(file->GetShapeCount(), 3);
    // Destroy releases the layers with their features and empties the list, but not the file
    // object, which still needs its own delete.
    file->Destroy();
    EXPECT_EQ(file->GetLayerCount(), 0);
    delete file;

    // This feature lives on the stack, so it gets Destroy for its contents but no delete.
    Feature f;
    f.AddShape(new KRZLine());
    // A null shape is allowed and takes up a slot. Copy keeps the slot as null, so shape positions
    // in the copy match those of the original.
    f.AddShape(nullptr);
    Owned<Feature> copy = Own(f.Copy());
    EXPECT_EQ(copy->GetShapeCount(), 2);
    EXPECT_EQ(copy->GetShape(1), nullptr);
    // Afterwards the feature is empty and its index is back to -1; the copy was made before and
    // has its own shapes.
    f.Destroy();
    EXPECT_EQ(f.GetShapeCount(), 0);
    EXPECT_EQ(f.GetIndex(), -1);
}
