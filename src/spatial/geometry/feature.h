#pragma once

#include "spatial/geometry/shape.h"

#include <QList>

#include <ogr_core.h>

class GLGeometryList;
class OGRGeometry;

// One or more shapes that share a row of attribute values in their layer.
// The feature owns its shapes: Destroy() releases them. Taking a shape out
// (RemoveShape, ReplaceShape) never frees it, so that an edit can put it back.
class Feature
{
public:
    QList<KRZShape *> m_ShapeList;
    // -1 when created; nothing changes it.
    int m_index = -1;

    Feature() = default;
    Feature(const Feature &) = delete;
    Feature &operator=(const Feature &) = delete;

    int GetIndex() const { return m_index; }

    void AddShape(KRZShape *s) { m_ShapeList.append(s); }
    KRZShape *GetShape(int i) const { return m_ShapeList.at(i); }
    int GetShapeCount() const { return m_ShapeList.size(); }
    // Takes out the first occurrence of s; s is not freed.
    void RemoveShape(KRZShape *s);
    // The first occurrence of s becomes s2; nothing when s is absent. s is not freed.
    void ReplaceShape(KRZShape *s, KRZShape *s2);

    // A new feature holding a copy of each shape, owned by the caller.
    Feature *Copy() const;
    // Releases and deletes every shape; the list ends empty.
    void Destroy();

    // Union of the shapes' boxes; all zero without shapes.
    BoundingBox GetBoundingBox() const;
    // True for the first shape whose box holds pos within the tolerance and
    // that contains pos itself.
    bool Contains(KRZVector2 pos, double tolerence) const;
    // Nearest vertex (edge point) over the shapes; (1e31, 1e31) and s_ret
    // untouched without shapes. The first of equally near candidates wins.
    KRZVector2 GetClosestVertex(KRZVector2 pos, KRZShape **s_ret) const;
    KRZVector2 GetClosestEdgeLocation(KRZVector2 pos, KRZShape **s_ret) const;

    void AddToGlGeometryList(GLGeometryList *gl_list, int index) const;
    // Appends the primitives of one shape under the given feature index;
    // nothing for a null shape or a triangle.
    static void AddShapeToGlGeometryList(GLGeometryList *gl_list, int index, KRZShape *s);
};

// OGR conversion of single shapes. OGR types are reduced to their 2D base
// type first. The shape type code of an OGR geometry type (wkbUnknown gives 0,
// a layer type only), or -1 when no shape class matches.
int ShapeTypeFromOGR(OGRwkbGeometryType type);
// A new shape owned by the caller, or null when the type has no shape class.
// Points keep x, y and z; vertices keep x and y.
KRZShape *FromGDALShape(OGRGeometry *g);
// A new 2D geometry owned by the caller, or null for a triangle or type 0.
// Rings whose last vertex differs from the first are closed on the way out,
// since OGR stores an open ring as an invalid polygon; the shape is unchanged.
OGRGeometry *ToGDALShape(KRZShape *s);
