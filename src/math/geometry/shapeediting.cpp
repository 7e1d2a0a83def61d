/*
 * Describes single edits to a shape file as records and plays them forward or back. The three
 * builders only search the file and fill in a record; the file itself changes when
 * ApplyShapeLayerChange runs, and UndoShapeLayerChange reverses that through the same helpers with
 * the old and new members exchanged. Both find the layer and feature again by the stored indices,
 * so a record fits only the state of the file it was built for.
 */
#include "math/geometry/shapeediting.h"

#include "spatial/geo/shapes/shapefile.h"

ShapeLayerChange ShapeLayerChangeAddFeature(ShapeFile *shapefile, ShapeLayer *l, Feature *f,
                                            QList<QString> attributevalues)
{
    ShapeLayerChange change;
    // lastIndexOf gives -1 for a layer that is not in the file. Type then stays -1 too, and
    // applying or undoing the record does nothing.
    change.LayerIndex = shapefile->m_Layers.lastIndexOf(l);
    // Without values the feature still goes in, with the column defaults.
    if (change.LayerIndex >= 0) {
        change.Type = 1;
        change.feature_new = f;
        change.attributevalues = attributevalues;
    }
    return change;
}

ShapeLayerChange ShapeLayerChangeRemoveFeature(ShapeFile *shapefile, Feature *f)
{
    ShapeLayerChange change;
    for (int i = 0; i < shapefile->GetLayerCount(); i++) {
        const ShapeLayer *l = shapefile->GetLayer(i);
        const int j = l->HasFeature(f);
        // The loop goes on after a hit, so a later layer that also holds f overwrites every field
        // set here.
        if (j >= 0) {
            change.Type = 0;
            change.feature_old = f;
            change.LayerIndex = i;
            change.FeatureIndex = j;
            change.ShapeIndex = 0;
            // The values must be read now, while the feature still has its row in the layer; undo
            // has no other source for them.
            change.removedvalues = l->GetFeatureValues(j);
        }
    }
    return change;
}

ShapeLayerChange ShapeLayerChangeReplaceShape(ShapeFile *shapefile, KRZShape *s, KRZShape *s2)
{
    ShapeLayerChange change;
    for (int i = 0; i < shapefile->GetLayerCount(); i++) {
        const ShapeLayer *l = shapefile->GetLayer(i);
        for (int j = 0; j < l->GetFeatureCount(); j++) {
            const int k = l->GetFeature(j)->m_ShapeList.indexOf(s);
            // As above, the last match wins across features and layers. Within one feature indexOf
            // finds the first position of s.
            if (k >= 0) {
                change.Type = 2;
                change.shape_old = s;
                change.shape_new = s2;
                change.LayerIndex = i;
                change.FeatureIndex = j;
                change.ShapeIndex = k;
            }
        }
    }
    return change;
}

namespace
{

// The layer and feature a record addresses; null where the file has none.
ShapeLayer *LayerOf(ShapeFile *sf, const ShapeLayerChange &c)
{
    if (sf == nullptr || c.LayerIndex < 0 || c.LayerIndex >= sf->GetLayerCount()) {
        return nullptr;
    }
    return sf->GetLayer(c.LayerIndex);
}

Feature *FeatureOf(ShapeLayer *l, const ShapeLayerChange &c)
{
    // Null is a normal result here: adding the first feature to an empty layer has FeatureIndex 0
    // with a count of 0. The helpers need a feature only for shape edits.
    if (l == nullptr || c.FeatureIndex < 0 || c.FeatureIndex >= l->GetFeatureCount()) {
        return nullptr;
    }
    return l->GetFeature(c.FeatureIndex);
}

void AddFeatureWithValues(ShapeLayer *l, Feature *f, const QList<QString> &values)
{
    const int position = l->AddFeature(f);
    // The shorter side ends the loop: two values for three columns set the first two, and surplus
    // values are dropped.
    for (int i = 0; i < values.size() && i < l->GetNumberOfAttributes(); i++) {
        l->SetFeatureAttribute(position, l->GetAttributeName(i), values.at(i));
    }
}

// Adds shape to f, or else hands feature to addFeature.
template <typename AddFeature> void PutIn(Feature *f, KRZShape *shape, Feature *feature, AddFeature addFeature)
{
    // A shape decides the kind of edit. If it is set but its feature is not found, nothing
    // happens, and the feature branch is not tried instead.
    if (shape != nullptr) {
        if (f != nullptr) {
            f->AddShape(shape);
        }
    } else if (feature != nullptr) {
        addFeature(feature);
    }
}

// Takes shape out of f, or else feature out of l.
void TakeOut(ShapeLayer *l, Feature *f, KRZShape *shape, Feature *feature)
{
    if (shape != nullptr) {
        if (f != nullptr) {
            f->RemoveShape(shape);
        }
    } else if (feature != nullptr) {
        l->RemoveFeature(feature);
    }
}

// Puts the second shape in place of the first in f, or else the second feature
// in place of the first in l.
void PutInPlace(ShapeLayer *l, Feature *f, KRZShape *shapeFrom, KRZShape *shapeTo, Feature *featureFrom,
                Feature *featureTo)
{
    // Both halves of a pair must be set; a record with only one shape falls through to the feature
    // pair.
    if (shapeFrom != nullptr && shapeTo != nullptr) {
        if (f != nullptr) {
            f->ReplaceShape(shapeFrom, shapeTo);
        }
    } else if (featureFrom != nullptr && featureTo != nullptr) {
        l->ReplaceFeature(featureFrom, featureTo);
    }
}

} // namespace

void ApplyShapeLayerChange(ShapeFile *sf, ShapeLayerChange change)
{
    ShapeLayer *l = LayerOf(sf, change);
    if (l == nullptr) {
        return;
    }
    Feature *f = FeatureOf(l, change);
    switch (change.Type) {
    case 1:
        PutIn(f, change.shape_new, change.feature_new,
              [&](Feature *feature) { AddFeatureWithValues(l, feature, change.attributevalues); });
        break;
    case 0:
        TakeOut(l, f, change.shape_old, change.feature_old);
        break;
    case 2:
        PutInPlace(l, f, change.shape_old, change.shape_new, change.feature_old, change.feature_new);
        break;
    default:
        break;
    }
}

void UndoShapeLayerChange(ShapeFile *sf, ShapeLayerChange change)
{
    ShapeLayer *l = LayerOf(sf, change);
    if (l == nullptr) {
        return;
    }
    // After a feature was removed, this index names its successor or nothing. With three features
    // and index 2 removed, the count is 2 and f is null, yet InsertFeature still gets position 2,
    // because putting back a feature does not use f.
    Feature *f = FeatureOf(l, change);
    switch (change.Type) {
    case 1:
        TakeOut(l, f, change.shape_new, change.feature_new);
        break;
    case 0:
        // A removed feature goes back to its former position with its former values.
        PutIn(f, change.shape_old, change.feature_old,
              [&](Feature *feature) { l->InsertFeature(change.FeatureIndex, feature, change.removedvalues); });
        break;
    case 2:
        // The arguments run from new to old, the reverse of the apply call.
        PutInPlace(l, f, change.shape_new, change.shape_old, change.feature_new, change.feature_old);
        break;
    default:
        break;
    }
}
