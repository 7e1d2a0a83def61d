#pragma once

#include "spatial/geo/shapes/shapelayer.h"

#include <QList>
#include <QString>

class Feature;
class KRZShape;
class ShapeFile;

// One undoable edit of a shape file: it points into the file by positions and
// by the objects involved, and owns none of them. Undo records last in, first
// out, so that each finds the file as its apply left it.
struct ShapeLayerChange
{
    // 0 remove, 1 add, 2 replace, -1 nothing.
    int Type = -1;
    ShapeLayer *layer_old = nullptr;
    Feature *feature_old = nullptr;
    KRZShape *shape_old = nullptr;
    ShapeLayer *layer_new = nullptr;
    Feature *feature_new = nullptr;
    KRZShape *shape_new = nullptr;
    // The values of an added feature as text, in column order.
    QList<QString> attributevalues;
    // The values of a removed feature, one single-value column per column of
    // its layer, so that undo restores them exactly.
    QList<AttributeList> removedvalues;
    int ShapeIndex = 0;
    int FeatureIndex = 0;
    int LayerIndex = 0;
    QString AttributeName;
    int AttributeLayer = 0;
    QList<QString> AttributeValues;
};

// Adds f to l (which must be in the file) with these values matched to the
// columns by order; the values convert by the text rules of the columns.
ShapeLayerChange ShapeLayerChangeAddFeature(ShapeFile *shapefile, ShapeLayer *l, Feature *f,
                                            QList<QString> attributevalues);
// Removes f from the last layer holding it; undo puts it back at its position
// with its values.
ShapeLayerChange ShapeLayerChangeRemoveFeature(ShapeFile *shapefile, Feature *f);
// Replaces s by s2 in the last feature holding it.
ShapeLayerChange ShapeLayerChangeReplaceShape(ShapeFile *shapefile, KRZShape *s, KRZShape *s2);

// Neither frees anything: what an edit takes out stays alive in the record.
void ApplyShapeLayerChange(ShapeFile *sf, ShapeLayerChange change);
void UndoShapeLayerChange(ShapeFile *sf, ShapeLayerChange change);
