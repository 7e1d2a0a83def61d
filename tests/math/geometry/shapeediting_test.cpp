/*
 * Builds edit records for a small shape file, applies them, checks the file and then undoes them.
 * A snapshot of the layers is taken before any record is built and compared again after the last
 * undo, so an undo has to bring back the same objects in the same order with the same column
 * values. Records are applied forwards and undone backwards, because the indexes in a record fit
 * the file only as it stood when that record was applied. A second test looks at the records
 * themselves: which layer, feature and shape they point at, and that stale or empty ones change
 * nothing.
 */
#include "math/geometry/shapeediting.h"

#include "spatial/geo/shapes/shapefile.h"
#include "spatial/geometry/feature.h"
#include "spatial/geometry/point.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

// What an edit may change: every layer's features, their shapes and the
// columns with their exact values.
struct LayerState
{
    // Pointers are compared by identity, so an equal-looking copy in place of the old feature
    // counts as a difference.
    std::vector<Feature *> features;
    std::vector<std::vector<KRZShape *>> shapes;
    // Held by value: a snapshot must not follow later edits of the live columns.
    std::vector<AttributeList> columns;
};

// The outer index is the layer's position in the file, and shapes[i] belongs to features[i].
std::vector<LayerState> StateOf(const ShapeFile &file)
{
    std::vector<LayerState> state;
    for (const ShapeLayer *l : file.m_Layers) {
        LayerState s;
        for (Feature *f : l->m_FeatureList) {
            s.features.push_back(f);
            s.shapes.emplace_back(f->m_ShapeList.begin(), f->m_ShapeList.end());
        }
        for (const AttributeList *a : l->m_AttributeList) {
            s.columns.push_back(*a);
        }
        state.push_back(s);
    }
    return state;
}

// A failed ASSERT returns from this function only. It guards the indexing that follows, which
// needs equal sizes on both sides.
void ExpectSameState(const std::vector<LayerState> &a, const std::vector<LayerState> &b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); i++) {
        SCOPED_TRACE("layer " + std::to_string(i));
        EXPECT_EQ(a[i].features, b[i].features);
        EXPECT_EQ(a[i].shapes, b[i].shapes);
        ASSERT_EQ(a[i].columns.size(), b[i].columns.size());
        for (size_t j = 0; j < a[i].columns.size(); j++) {
            const AttributeList &x = a[i].columns[j];
            const AttributeList &y = b[i].columns[j];
            EXPECT_EQ(x.m_Name, y.m_Name);
            EXPECT_EQ(x.m_type, y.m_type);
            // All five lists are compared whatever the column's type, so a value left in a list of
            // the wrong type shows up. The floats must match exactly, without a tolerance.
            EXPECT_EQ(x.m_ListInt32, y.m_ListInt32) << "column " << j;
            EXPECT_EQ(x.m_ListInt64, y.m_ListInt64) << "column " << j;
            EXPECT_EQ(x.m_ListFloat64, y.m_ListFloat64) << "column " << j;
            EXPECT_EQ(x.m_ListBool, y.m_ListBool) << "column " << j;
            EXPECT_EQ(x.m_ListString, y.m_ListString) << "column " << j;
        }
    }
}

// A file whose first layer has three point features with distinct values in
// five columns, two of them sharing the name "v"; the second layer has no
// columns. Objects that the edits leave outside the file are freed at the end.
struct Fixture
{
    ShapeFile file;
    ShapeLayer *layer = new ShapeLayer();
    ShapeLayer *bare = new ShapeLayer();
    // Objects here are destroyed apart from the file, so each must be out of the file again when
    // the fixture ends.
    std::vector<Feature *> looseFeatures;
    std::vector<KRZShape *> looseShapes;

    Fixture()
    {
        layer->AddAttribute(QStringLiteral("n"), ATTRIBUTE_INT32);
        layer->AddAttribute(QStringLiteral("v"), ATTRIBUTE_FLOAT64);
        layer->AddAttribute(QStringLiteral("v"), ATTRIBUTE_FLOAT64);
        layer->AddAttribute(QStringLiteral("s"), ATTRIBUTE_STRING);
        layer->AddAttribute(QStringLiteral("big"), ATTRIBUTE_INT64);
        for (int i = 0; i < 3; i++) {
            Feature *f = new Feature();
            // Feature i gets the points (i, i) and (i, -i). The second shape of feature 1 can
            // therefore be told by its y of -1.
            f->AddShape(new KRZPoint(i, i));
            f->AddShape(new KRZPoint(i, -i));
            // The columns come first and the feature second: the writes below index row i, which
            // does not grow a list, so adding the feature has to have made that row in each
            // column.
            layer->AddFeature(f);
            // Gives 10, 11, 12, so the rows left after a removal show which one went.
            layer->GetAttributeList(0)->m_ListInt32[i] = 10 + i;
            layer->GetAttributeList(1)->m_ListFloat64[i] = 0.1 + 0.2 + i; // needs 17 digits
            layer->GetAttributeList(2)->m_ListFloat64[i] = -1.0 / 3.0 - i;
            layer->GetAttributeList(3)->m_ListString[i] = QStringLiteral("text %1").arg(i);
            // Too large for 32 bits, so a value that passed through an int32 on the way would come
            // back changed.
            layer->GetAttributeList(4)->m_ListInt64[i] = 9000000000LL + i;
        }
        // The order fixes the layer indexes that the records are checked against: 0 for layer, 1
        // for bare.
        file.AddLayer(layer);
        file.AddLayer(bare);
    }
    ~Fixture()
    {
        file.Destroy();
        for (Feature *f : looseFeatures) {
            f->Destroy();
            delete f;
        }
        for (KRZShape *s : looseShapes) {
            s->Destroy();
            delete s;
        }
    }

    // The feature is listed as loose at once, although applying an add puts it into a layer. The
    // undo takes it out again before the destructor frees it.
    Feature *NewFeature()
    {
        Feature *f = new Feature();
        f->AddShape(new KRZPoint(7, 7));
        looseFeatures.push_back(f);
        return f;
    }
    // As with NewFeature, the shape must be back outside the file at the end, which undoing the
    // replace ensures.
    KRZShape *NewShape()
    {
        KRZShape *s = new KRZPoint(8, 8);
        looseShapes.push_back(s);
        return s;
    }
};

} // namespace

TEST(ShapeEditing, ApplyThenUndoRestoresTheFile)
{
    struct Case
    {
        std::string what;
        // Builds the records, in the order they are applied.
        std::function<std::vector<ShapeLayerChange>(Fixture &)> records;
        // Checks the file after every record is applied.
        std::function<void(Fixture &, const std::vector<ShapeLayerChange> &)> applied;
    };
    const std::vector<Case> cases = {
        {"add with two values into five columns",
         [](Fixture &x) {
             return std::vector<ShapeLayerChange>{
                 ShapeLayerChangeAddFeature(&x.file, x.layer, x.NewFeature(), {"5", "2.5"})};
         },
         [](Fixture &x, const std::vector<ShapeLayerChange> &c) {
             // Type is 1 for an add, 0 for a remove, 2 for a replace and -1 when the target was
             // not found.
             EXPECT_EQ(c[0].Type, 1);
             // A failed ASSERT leaves only this lambda; the undo and the final comparison still
             // run.
             ASSERT_EQ(x.layer->GetFeatureCount(), 4);
             EXPECT_EQ(x.layer->GetFeature(3), c[0].feature_new);
             EXPECT_EQ(x.layer->GetAttributeList(0)->m_ListInt32.at(3), 5);
             // The second value goes to the last column named "v".
             EXPECT_EQ(x.layer->GetAttributeList(1)->m_ListFloat64.at(3), 0.0);
             EXPECT_EQ(x.layer->GetAttributeList(2)->m_ListFloat64.at(3), 2.5);
             // A text column that was given no value holds a single space, not an empty string.
             EXPECT_EQ(x.layer->GetAttributeList(3)->m_ListString.at(3), QStringLiteral(" "));
         }},
        {"add with more values than columns",
         [](Fixture &x) {
             // Seven values meet five columns: "four" and "5" must land in columns 3 and 4, and
             // "6" and "7" have nowhere to go.
             return std::vector<ShapeLayerChange>{ShapeLayerChangeAddFeature(
                 &x.file, x.layer, x.NewFeature(), {"1", "2", "3", "four", "5", "6", "7"})};
         },
         [](Fixture &x, const std::vector<ShapeLayerChange> &) {
             ASSERT_EQ(x.layer->GetFeatureCount(), 4);
             EXPECT_EQ(x.layer->GetAttributeList(3)->m_ListString.at(3), QStringLiteral("four"));
             EXPECT_EQ(x.layer->GetAttributeList(4)->m_ListInt64.at(3), 5);
         }},
        {"add without values to a layer without columns",
         [](Fixture &x) {
             return std::vector<ShapeLayerChange>{ShapeLayerChangeAddFeature(&x.file, x.bare, x.NewFeature(), {})};
         },
         [](Fixture &x, const std::vector<ShapeLayerChange> &c) {
             EXPECT_EQ(c[0].Type, 1);
             EXPECT_EQ(c[0].LayerIndex, 1);
             ASSERT_EQ(x.bare->GetFeatureCount(), 1);
             EXPECT_EQ(x.bare->GetFeature(0), c[0].feature_new);
         }},
        {"add without values to a layer with columns gets the defaults",
         [](Fixture &x) {
             return std::vector<ShapeLayerChange>{ShapeLayerChangeAddFeature(&x.file, x.layer, x.NewFeature(), {})};
         },
         [](Fixture &x, const std::vector<ShapeLayerChange> &) {
             ASSERT_EQ(x.layer->GetFeatureCount(), 4);
             EXPECT_EQ(x.layer->GetAttributeList(0)->m_ListInt32.at(3), 0);
         }},
        {"add to a layer that is not in the file",
         [](Fixture &x) {
             // This layer ends with the lambda, before the record is applied, so neither apply nor
             // undo may need it.
             ShapeLayer stranger;
             return std::vector<ShapeLayerChange>{
                 ShapeLayerChangeAddFeature(&x.file, &stranger, x.NewFeature(), {"1"})};
         },
         [](Fixture &x, const std::vector<ShapeLayerChange> &c) {
             EXPECT_EQ(c[0].Type, -1);
             EXPECT_EQ(x.layer->GetFeatureCount(), 3);
             EXPECT_EQ(x.bare->GetFeatureCount(), 0);
         }},
        {"remove the middle feature",
         [](Fixture &x) {
             // A middle feature is used because an undo that merely appended it would give the
             // order 0, 2, 1 and fail the comparison.
             return std::vector<ShapeLayerChange>{ShapeLayerChangeRemoveFeature(&x.file, x.layer->GetFeature(1))};
         },
         [](Fixture &x, const std::vector<ShapeLayerChange> &c) {
             EXPECT_EQ(c[0].Type, 0);
             EXPECT_EQ(c[0].LayerIndex, 0);
             EXPECT_EQ(c[0].FeatureIndex, 1);
             EXPECT_EQ(x.layer->GetFeatureCount(), 2);
             // HasFeature gives -1 for a feature that the layer does not hold.
             EXPECT_EQ(x.layer->HasFeature(c[0].feature_old), -1);
             // The column rows go with their feature: 10, 11, 12 without row 1 is 10, 12.
             EXPECT_EQ(x.layer->GetAttributeList(0)->m_ListInt32, (QList<int32_t>{10, 12}));
         }},
        {"remove a feature that is in no layer",
         [](Fixture &x) {
             // The new feature was never added to a layer, so the search for it fails.
             return std::vector<ShapeLayerChange>{ShapeLayerChangeRemoveFeature(&x.file, x.NewFeature())};
         },
         [](Fixture &x, const std::vector<ShapeLayerChange> &c) {
             EXPECT_EQ(c[0].Type, -1);
             EXPECT_EQ(x.layer->GetFeatureCount(), 3);
         }},
        {"replace a shape",
         [](Fixture &x) {
             KRZShape *old = x.layer->GetFeature(1)->GetShape(1);
             return std::vector<ShapeLayerChange>{ShapeLayerChangeReplaceShape(&x.file, old, x.NewShape())};
         },
         [](Fixture &x, const std::vector<ShapeLayerChange> &c) {
             EXPECT_EQ(c[0].Type, 2);
             EXPECT_EQ(c[0].FeatureIndex, 1);
             EXPECT_EQ(c[0].ShapeIndex, 1);
             EXPECT_EQ(x.layer->GetFeature(1)->GetShape(1), c[0].shape_new);
             // shape_old is kept alive by the record, to be put back.
             EXPECT_EQ(c[0].shape_old->GetClosestVertex(KRZVector2(0, 0)).y, -1.0f);
         }},
        {"replace a shape, remove an earlier feature",
         [](Fixture &x) {
             // The replace leaves the feature order alone, so both records
             // can be built before either is applied.
             return std::vector<ShapeLayerChange>{
                 ShapeLayerChangeReplaceShape(&x.file, x.layer->GetFeature(2)->GetShape(0), x.NewShape()),
                 ShapeLayerChangeRemoveFeature(&x.file, x.layer->GetFeature(0))};
         },
         [](Fixture &x, const std::vector<ShapeLayerChange> &c) {
             // Once feature 0 is gone, the former feature 2 sits at index 1. The undo puts feature
             // 0 back first, so index 2 is right again when the replace is undone.
             ASSERT_EQ(x.layer->GetFeatureCount(), 2);
             EXPECT_EQ(x.layer->GetFeature(1)->GetShape(0), c[0].shape_new);
             EXPECT_EQ(x.layer->GetAttributeList(3)->m_ListString, (QList<QString>{"text 1", "text 2"}));
         }},
    };

    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // Each case gets a new file, so no case depends on what an earlier one left behind.
        Fixture x;
        // Taken before the records are built, so building a record must not change the file
        // either.
        const std::vector<LayerState> before = StateOf(x.file);
        const std::vector<ShapeLayerChange> records = k.records(x);
        for (const ShapeLayerChange &c : records) {
            ApplyShapeLayerChange(&x.file, c);
        }
        k.applied(x, records);
        // Last applied, first undone: each record then meets the file as it was just after that
        // record was applied.
        for (auto it = records.rbegin(); it != records.rend(); ++it) {
            UndoShapeLayerChange(&x.file, *it);
        }
        ExpectSameState(StateOf(x.file), before);
    }
}

// All steps share one fixture, so each puts back what it changed or takes a new snapshot before it
// goes on.
TEST(ShapeEditing, RecordsFindTheirTargets)
{
    Fixture x;
    // A feature held by two layers: the remove record names the second.
    Feature *shared = x.layer->GetFeature(2);
    // The feature is now at index 2 of the first layer and at index 0 of the second.
    x.bare->AddFeature(shared);
    const ShapeLayerChange remove = ShapeLayerChangeRemoveFeature(&x.file, shared);
    EXPECT_EQ(remove.Type, 0);
    EXPECT_EQ(remove.LayerIndex, 1);
    EXPECT_EQ(remove.FeatureIndex, 0);
    // A remove record leaves the fields it does not need at 0 and null.
    EXPECT_EQ(remove.ShapeIndex, 0);
    EXPECT_EQ(remove.layer_old, nullptr);

    // A shape in two features: the last feature holding it wins.
    KRZShape *s = x.layer->GetFeature(0)->GetShape(1);
    // Feature 1 already has two shapes, so s becomes its third, at index 2, while it keeps index 1
    // in feature 0.
    x.layer->GetFeature(1)->AddShape(s);
    // This record is only inspected and never applied, so a null replacement will do.
    const ShapeLayerChange replace = ShapeLayerChangeReplaceShape(&x.file, s, nullptr);
    EXPECT_EQ(replace.Type, 2);
    EXPECT_EQ(replace.FeatureIndex, 1);
    EXPECT_EQ(replace.ShapeIndex, 2);
    // Takes s out again, so that at the end just one feature holds it.
    x.layer->GetFeature(1)->RemoveShape(s);
    EXPECT_EQ(ShapeLayerChangeReplaceShape(&x.file, x.NewShape(), nullptr).Type, -1);

    // A replace whose shape_old has gone changes nothing, and neither does
    // a record that addresses no layer.
    KRZShape *kept = x.layer->GetFeature(0)->GetShape(0);
    // Built while kept is still in the file; the direct replacement on the next line makes the
    // record stale.
    const ShapeLayerChange r = ShapeLayerChangeReplaceShape(&x.file, kept, x.NewShape());
    x.layer->GetFeature(0)->ReplaceShape(kept, new KRZPoint(9, 9));
    // The shape is outside the file from here on, so the fixture has to free it.
    x.looseShapes.push_back(kept);
    // Taken after the direct replacement, so the comparison shows only what the stale records do.
    const std::vector<LayerState> before = StateOf(x.file);
    ApplyShapeLayerChange(&x.file, r);
    // A copy of a valid remove record, pointed at layer 5 of a file with two layers.
    ShapeLayerChange nowhere = remove;
    nowhere.LayerIndex = 5;
    ApplyShapeLayerChange(&x.file, nowhere);
    UndoShapeLayerChange(&x.file, nowhere);
    ApplyShapeLayerChange(&x.file, ShapeLayerChange());
    ExpectSameState(StateOf(x.file), before);

    // Leaves the shared feature in one layer only before the file is destroyed.
    x.bare->RemoveFeature(shared);
}
