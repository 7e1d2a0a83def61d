#pragma once

#include "spatial/geometry/boundingbox.h"

#include <QList>

#include <clipper.hpp>

class KRZPolygon;
class KRZShape;
class ShapeFile;
class ShapeLayer;

// Operator codes of ShapeLayerAlgebra; any other code acts as add.
constexpr int SHAPEALGEBRA_AND = 1;
constexpr int SHAPEALGEBRA_OR = 2;
constexpr int SHAPEALGEBRA_SUB = 3;
constexpr int SHAPEALGEBRA_XOR = 4;
constexpr int SHAPEALGEBRA_ADD = 5;

// Cuts two shapes into new pieces owned by the caller: ret_A receives what
// lies in s1 only, ret_B what both cover, ret_C what lies in s2 only. Only
// areas are cut: a pair that cannot be clipped (boxes that do not overlap,
// anything but polygons on both sides, an extent without width or height,
// coordinates that are not finite) passes through as a copy of s1 in ret_A
// and a copy of s2 in ret_C. The inputs are never changed.
void ShapeAlgebra(KRZShape *s1, KRZShape *s2, QList<KRZShape *> *ret_A, QList<KRZShape *> *ret_B,
                  QList<KRZShape *> *ret_C);
// The same for two lists of simple shapes; the first element of each list
// decides whether they are polygons. A pass-through copies the elements.
void ShapeAlgebra(QList<KRZShape *> s1, QList<KRZShape *> s2, QList<KRZShape *> *ret_A, QList<KRZShape *> *ret_B,
                  QList<KRZShape *> *ret_C);

// Writes the exterior ring and the holes of p1 as the paths k, k + 1, ...
// of Polygon1 (which grows as needed), on the integer grid of the extent.
// Returns the index after the last path written; a polygon without an
// exterior ring writes nothing.
int PolygonToClipperPath(KRZPolygon *p1, ClipperLib::Paths *Polygon1, BoundingBox &extent, int k);
// Appends the polygons of a clipping result node (and of the islands in its
// holes, depth first) to ret_pols; a hole goes to parent when there is one.
void PolygonTreeToPolygonList(QList<KRZShape *> *ret_pols, ClipperLib::PolyNode *node, BoundingBox &extent,
                              KRZPolygon *parent);

// Set operation between two layers, feature by feature; a new file with one
// unnamed layer of type 0 without columns, or without layers when either
// layer is missing. The input layers are not changed.
ShapeFile *ShapeLayerAlgebra(ShapeLayer *sf1, ShapeLayer *sf2, int Operator);
