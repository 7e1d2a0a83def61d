/*
 * Cuts polygons against each other with the Clipper library and builds whole-layer operations on
 * top. For a pair of shapes, a common widened extent is found, vertices are mapped onto an integer
 * grid, Clipper runs, and its result tree is turned back into polygons in map coordinates.
 * ShapeAlgebra sorts the pieces into three lists: the first input alone, the common part, and the
 * second input alone. The layer operators call it pair by pair, keep the lists they need and
 * release the others. Pieces are new objects owned by the receiver, so much of the code is about
 * handing them on or freeing them once.
 */
#include "math/geometry/shapealgorithms.h"

#include "spatial/geo/shapes/shapefile.h"
#include "spatial/geo/shapes/shapelayer.h"
#include "spatial/geometry/feature.h"
#include "spatial/geometry/multiline.h"
#include "spatial/geometry/multipoint.h"
#include "spatial/geometry/multipolygon.h"
#include "spatial/geometry/polygon.h"

#include <algorithm>
#include <cmath>
#include <iostream>

using namespace ClipperLib;

namespace
{

using KRZNumberText::ToFloat;

// The grid: each axis of the extent spans [-9e18, 9e18].
constexpr double GridOffset = 9e18;
constexpr double GridSpan = 1.8e19;
// The clipping library refuses coordinates beyond about 4.6e18.
constexpr double GridLimit = 4.6e18;

// Vertices outside the extent (which ClippingExtent never makes) are held at
// the limit, so the conversion to the integer type is always defined.
cInt ToGrid(double v, double min, double max)
{
    // The position becomes a fraction of the extent first; the floor of 1e-30 keeps an extent
    // without width from dividing by zero.
    const double d = (double(ToFloat(v)) - min) / std::max(std::fabs(max - min), 1e-30);
    const double g = double(ToFloat(d)) * GridSpan - GridOffset;
    // Written as a negation so that NaN, which fails every comparison, lands here too and gets 0
    // instead of an undefined conversion.
    if (!(g > -GridLimit)) {
        return std::isnan(g) ? 0 : static_cast<cInt>(-GridLimit);
    }
    return static_cast<cInt>(std::min(g, GridLimit));
}

// The inverse of ToGrid, for the same extent. With an extent of -10 to 20, the grid value -3e18
// gives 6e18 / 1.8e19 = 1/3, and 1/3 * 30 - 10 = 0, up to rounding.
double FromGrid(cInt v, double min, double max)
{
    return double(ToFloat(double(ToFloat((double(v) + GridOffset) / GridSpan)) * std::fabs(max - min) + min));
}

void Release(KRZShape *s)
{
    s->Destroy();
    delete s;
}

void ReleaseAll(QList<KRZShape *> &shapes)
{
    for (KRZShape *s : shapes) {
        Release(s);
    }
    shapes.clear();
}

// The returned pointers are borrowed from s, not copied, so the list must not be released and s
// must outlive it. A shape that is not a collection becomes a list of one.
QList<KRZShape *> Members(KRZShape *s)
{
    QList<KRZShape *> list;
    switch (s->GetType()) {
    case SHAPE_MULTIPOINT: {
        const KRZMultiPoint *m = static_cast<KRZMultiPoint *>(s);
        for (int i = 0; i < m->GetPointCount(); i++) {
            list.append(m->GetPoint(i));
        }
        break;
    }
    case SHAPE_MULTILINE: {
        const KRZMultiLine *m = static_cast<KRZMultiLine *>(s);
        for (int i = 0; i < m->GetLineCount(); i++) {
            list.append(m->GetLine(i));
        }
        break;
    }
    case SHAPE_MULTIPOLYGON: {
        const KRZMultiPolygon *m = static_cast<KRZMultiPolygon *>(s);
        for (int i = 0; i < m->GetPolygonCount(); i++) {
            list.append(m->GetPolygon(i));
        }
        break;
    }
    default:
        list.append(s);
    }
    return list;
}

QList<KRZPolygon *> Polygons(const QList<KRZShape *> &shapes)
{
    QList<KRZPolygon *> polygons;
    for (KRZShape *s : shapes) {
        // This test is what makes the cast valid; other kinds of shape take no part in the
        // clipping.
        if (s->GetType() == SHAPE_POLYGON) {
            polygons.append(static_cast<KRZPolygon *>(s));
        }
    }
    return polygons;
}

// The exterior ring, then the holes; none without an exterior ring.
QList<const Ring *> RingsOf(const KRZPolygon *p)
{
    QList<const Ring *> rings;
    if (p->GetExtRing() != nullptr) {
        rings.append(p->GetExtRing());
        for (int i = 0; i < p->GetIntRingCount(); i++) {
            rings.append(p->GetIntRing(i));
        }
    }
    return rings;
}

// The widened clipping extent of two polygon lists, or false when the pair
// cannot be put on the grid: without width or height the grid maps an axis
// outside the range the clipping library accepts. Every ring counts, not only
// the exterior's box: a hole that reaches outside its exterior (as broken
// files hold) would otherwise map beyond the grid.
bool ClippingExtent(const QList<KRZPolygon *> &p1, const QList<KRZPolygon *> &p2, BoundingBox *extent)
{
    BoundingBox box;
    bool empty = true;
    for (const QList<KRZPolygon *> *list : {&p1, &p2}) {
        for (const KRZPolygon *p : *list) {
            for (const Ring *r : RingsOf(p)) {
                const double *v = r->GetVertexData();
                for (int i = 0; i < r->GetVertexCount(); i++) {
                    const KRZVector2 point = KRZShapeMath::ToVector(v[2 * i], v[2 * i + 1]);
                    // One vertex without a finite position refuses the whole pair, which the
                    // callers then handle by copying.
                    if (!std::isfinite(point.x) || !std::isfinite(point.y)) {
                        return false;
                    }
                    if (empty) {
                        box.SetAs(point);
                        empty = false;
                    } else {
                        box.MergeWith(point);
                    }
                }
            }
        }
    }
    // The negated comparisons also refuse a NaN size, which a plain <= 0.0 would let through.
    if (empty || !box.AllFinite() || !(box.GetSizeX() > 0.0) || !(box.GetSizeY() > 0.0)) {
        return false;
    }
    // The extent is three times the box, so vertices fall in the middle third of the grid, within
    // about 3e18 of zero and below GridLimit. A box from 0 to 10 has centre 5 and half-width 15,
    // giving -10 to 20; the vertex 0 then maps to 1/3 * 1.8e19 - 9e18 = -3e18.
    const double mx = (box.m_MinX + box.m_MaxX) * 0.5;
    const double hx = std::fabs(box.m_MaxX - box.m_MinX) * 1.5;
    const double my = (box.m_MinY + box.m_MaxY) * 0.5;
    const double hy = std::fabs(box.m_MaxY - box.m_MinY) * 1.5;
    extent->m_MinX = mx - hx;
    extent->m_MaxX = mx + hx;
    extent->m_MinY = my - hy;
    extent->m_MaxY = my + hy;
    // Checked again because widening a very large finite box can overflow to infinity.
    return extent->AllFinite() && extent->GetSizeX() > 0.0 && extent->GetSizeY() > 0.0;
}

Paths ToPaths(const QList<KRZPolygon *> &polygons, BoundingBox &extent)
{
    Paths paths;
    int k = 0;
    for (KRZPolygon *p : polygons) {
        // k carries the next free slot from one polygon to the next, so the rings of all polygons
        // end up in one flat list.
        k = PolygonToClipperPath(p, &paths, extent, k);
    }
    return paths;
}

void Clip(const Paths &subject, const Paths &clip, ClipType type, BoundingBox &extent, QList<KRZShape *> *ret)
{
    Clipper c;
    PolyTree tree;
    c.AddPaths(subject, ptSubject, true);
    c.AddPaths(clip, ptClip, true);
    // With even-odd filling the direction of a ring does not matter: a point inside an exterior
    // and one of its holes is enclosed twice and so counts as outside. The tree form of the result
    // is needed because it keeps which hole lies in which outline.
    c.Execute(type, tree, pftEvenOdd, pftEvenOdd);
    for (PolyNode *node : tree.Childs) {
        PolygonTreeToPolygonList(ret, node, extent, nullptr);
    }
}

// Clips two polygon lists into the three piece lists; false, with nothing
// appended, when the pair cannot be clipped.
bool ClipPolygonLists(const QList<KRZShape *> &s1, const QList<KRZShape *> &s2, QList<KRZShape *> *ret_A,
                      QList<KRZShape *> *ret_B, QList<KRZShape *> *ret_C)
{
    // Only the front entry's type is tested here; Polygons filters the rest.
    if (s1.isEmpty() || s2.isEmpty() || s1.front()->GetType() != SHAPE_POLYGON ||
        s2.front()->GetType() != SHAPE_POLYGON) {
        return false;
    }
    const QList<KRZPolygon *> p1 = Polygons(s1);
    const QList<KRZPolygon *> p2 = Polygons(s2);
    BoundingBox extent;
    if (!ClippingExtent(p1, p2, &extent)) {
        return false;
    }
    const Paths subject = ToPaths(p1, extent);
    const Paths clip = ToPaths(p2, extent);
    // Pieces gather in local lists first, so that an exception in a later run can free those of
    // the earlier runs and leave the caller's lists untouched.
    QList<KRZShape *> a, b, c;
    try {
        Clip(subject, clip, ctIntersection, extent, &b);
        Clip(subject, clip, ctDifference, extent, &a);
        // The operands are swapped here: this is the second list minus the first.
        Clip(clip, subject, ctDifference, extent, &c);
    } catch (const clipperException &) {
        ReleaseAll(a);
        ReleaseAll(b);
        ReleaseAll(c);
        return false;
    }
    ret_A->append(a);
    ret_B->append(b);
    ret_C->append(c);
    return true;
}

Ring *RingFromContour(const Path &contour, BoundingBox &extent)
{
    Ring *r = new Ring();
    for (const IntPoint &p : contour) {
        r->AddVertex(FromGrid(p.X, extent.m_MinX, extent.m_MaxX), FromGrid(p.Y, extent.m_MinY, extent.m_MaxY));
    }
    // Clipper contours leave out the closing point, while rings here repeat their first vertex: a
    // contour of three points becomes a ring of four. The coordinates are copied first, so that
    // adding a vertex does not depend on the old array.
    if (r->GetVertexCount() > 0) {
        const double x0 = r->GetVertexData()[0];
        const double y0 = r->GetVertexData()[1];
        r->AddVertex(x0, y0);
    }
    return r;
}

} // namespace

// Writes one path per ring from slot k on, growing the list as needed, and returns the next free
// slot. With k = 2, a polygon with one hole fills slots 2 and 3 and returns 4; one without an
// exterior ring returns k unchanged.
int PolygonToClipperPath(KRZPolygon *p1, Paths *Polygon1, BoundingBox &extent, int k)
{
    for (const Ring *r : RingsOf(p1)) {
        if (int(Polygon1->size()) <= k) {
            Polygon1->resize(size_t(k) + 1);
        }
        Path &path = (*Polygon1)[size_t(k)];
        // A caller may pass a k that points at a filled slot; its old points are replaced, not
        // extended.
        path.clear();
        const double *v = r->GetVertexData();
        for (int i = 0; i < r->GetVertexCount(); i++) {
            path.emplace_back(ToGrid(v[2 * i], extent.m_MinX, extent.m_MaxX),
                              ToGrid(v[2 * i + 1], extent.m_MinY, extent.m_MaxY));
        }
        k++;
    }
    return k;
}

// Walks the tree, where outlines and holes alternate by level. An outline starts a polygon and
// passes it down as parent, so that its holes attach to it. Land with a lake and an island in the
// lake gives two polygons: the land with one hole, and the island.
void PolygonTreeToPolygonList(QList<KRZShape *> *ret_pols, PolyNode *node, BoundingBox &extent, KRZPolygon *parent)
{
    if (node == nullptr || node->IsOpen()) {
        return;
    }
    if (!node->IsHole()) {
        KRZPolygon *p = new KRZPolygon();
        p->SetExtRing(RingFromContour(node->Contour, extent));
        ret_pols->append(p);
        for (PolyNode *child : node->Childs) {
            PolygonTreeToPolygonList(ret_pols, child, extent, p);
        }
        return;
    }
    if (parent != nullptr) {
        parent->AddIntRing(RingFromContour(node->Contour, extent));
    }
    // Islands inside a hole are polygons of their own.
    for (PolyNode *child : node->Childs) {
        PolygonTreeToPolygonList(ret_pols, child, extent, nullptr);
    }
}

// Appends to ret_A what only s1 covers, to ret_B the common part and to ret_C what only s2 covers.
// The inputs are not changed, and the caller must release or hand on the appended shapes.
void ShapeAlgebra(KRZShape *s1, KRZShape *s2, QList<KRZShape *> *ret_A, QList<KRZShape *> *ret_B,
                  QList<KRZShape *> *ret_C)
{
    if (s1->GetBoundingBox().Overlaps(s2->GetBoundingBox())) {
        if (s1->GetType() == SHAPE_NONE || s2->GetType() == SHAPE_NONE) {
            return;
        }
        if (ClipPolygonLists(Members(s1), Members(s2), ret_A, ret_B, ret_C)) {
            return;
        }
    }
    // Reached when the boxes lie apart or the pair cannot be clipped. Both shapes then come back
    // whole as copies and ret_B gets nothing, so callers treat them as not overlapping.
    ret_A->append(s1->Copy());
    ret_C->append(s2->Copy());
}

void ShapeAlgebra(QList<KRZShape *> s1, QList<KRZShape *> s2, QList<KRZShape *> *ret_A, QList<KRZShape *> *ret_B,
                  QList<KRZShape *> *ret_C)
{
    // Unlike the overload for single shapes, no bounding boxes are compared first; lists lying
    // apart still go through the clipping.
    if (ClipPolygonLists(s1, s2, ret_A, ret_B, ret_C)) {
        return;
    }
    for (KRZShape *s : s1) {
        ret_A->append(s->Copy());
    }
    for (KRZShape *s : s2) {
        ret_C->append(s->Copy());
    }
}

namespace
{

// The shape belongs to the feature from here on, so callers pass pieces they own or a fresh copy,
// not a shape still held by a layer.
Feature *FeatureOf(KRZShape *s)
{
    Feature *f = new Feature();
    if (s != nullptr) {
        f->AddShape(s);
    }
    return f;
}

// A shape in a work list: the position from which its comparison resumes, and
// whether the piece is ours to release (the first entry belongs to its layer).
struct WorkItem
{
    KRZShape *shape;
    int start;
    bool owned;
};

// Leaves w.shape pointing at freed memory when the piece was owned, so the caller must replace it
// or stop using it.
void Drop(WorkItem &w)
{
    if (w.owned) {
        Release(w.shape);
    }
}

// Adds the common part of every pair of features, taking the first shape of each. Where features
// of one layer overlap each other, the result can cover the same ground more than once.
void And(ShapeLayer *l1, ShapeLayer *l2, ShapeLayer *r)
{
    for (Feature *f1 : l1->m_FeatureList) {
        for (Feature *f2 : l2->m_FeatureList) {
            if (f1->GetShapeCount() == 0 || f2->GetShapeCount() == 0) {
                continue;
            }
            QList<KRZShape *> a, b, c;
            ShapeAlgebra(f1->GetShape(0), f2->GetShape(0), &a, &b, &c);
            for (KRZShape *s : b) {
                r->AddFeature(FeatureOf(s));
            }
            ReleaseAll(a);
            ReleaseAll(c);
        }
    }
}

void Subtract(ShapeLayer *l1, ShapeLayer *l2, ShapeLayer *r)
{
    for (Feature *f1 : l1->m_FeatureList) {
        if (f1->GetShapeCount() == 0) {
            continue;
        }
        // Work list of what is left of this shape. The first entry is borrowed from the layer; the
        // remainders after a cut are owned.
        QList<WorkItem> work{{f1->GetShape(0), 0, false}};
        while (!work.isEmpty()) {
            WorkItem w = work.takeFirst();
            bool usedUp = false;
            for (int j = w.start; j < l2->GetFeatureCount(); j++) {
                Feature *f2 = l2->GetFeature(j);
                if (f2->GetShapeCount() == 0) {
                    continue;
                }
                QList<KRZShape *> a, b, c;
                ShapeAlgebra(w.shape, f2->GetShape(0), &a, &b, &c);
                ReleaseAll(b);
                ReleaseAll(c);
                // Must follow ShapeAlgebra, which still reads the shape, and come before w.shape
                // is overwritten, or the piece would leak.
                Drop(w);
                if (a.isEmpty()) {
                    usedUp = true;
                    break;
                }
                // A cut can split the shape. One part carries on in this loop; the others wait and
                // resume at j + 1, since they are already outside feature j. A strip crossed by
                // feature 0 leaves two ends, and both go on from feature 1.
                w.shape = a.takeFirst();
                w.owned = true;
                for (KRZShape *piece : a) {
                    work.append({piece, j + 1, true});
                }
            }
            if (!usedUp) {
                // A shape that met no feature with a shape is still the layer's own, so the result
                // gets a copy.
                r->AddFeature(FeatureOf(w.owned ? w.shape : w.shape->Copy()));
            }
        }
    }
}

// Puts both layers' features side by side without cutting, so overlaps stay covered twice.
void Add(ShapeLayer *l1, ShapeLayer *l2, ShapeLayer *r)
{
    for (const ShapeLayer *l : {l1, l2}) {
        for (const Feature *f : l->m_FeatureList) {
            r->AddFeature(f->Copy());
        }
    }
}

void ReleaseFeature(Feature *f)
{
    // Detached features have no layer left to free them, so this is used once they are out of
    // their list.
    f->Destroy();
    delete f;
}

// Overlay: every shape taken in turn is cut against the pieces already in the
// result, which are replaced by their parts outside it. A piece wholly inside
// the shape leaves the result: its common part, among the additions, stands
// for it, so no point is covered twice.
void Or(ShapeLayer *l1, ShapeLayer *l2, ShapeLayer *r)
{
    // Empties both layers, l1 first. The result grows as it goes, so later shapes are also cut
    // against earlier ones of the same layer.
    while (l1->GetFeatureCount() > 0 || l2->GetFeatureCount() > 0) {
        ShapeLayer *from = l1->GetFeatureCount() > 0 ? l1 : l2;
        Feature *f = from->GetFeature(0);
        from->RemoveFeature(0);
        if (f->GetShapeCount() == 0) {
            ReleaseFeature(f);
            continue;
        }
        QList<WorkItem> work{{f->GetShape(0), 0, false}};
        while (!work.isEmpty()) {
            WorkItem w = work.takeFirst();
            // Changes to the result are collected here and applied after the comparison loop, so
            // that the index j stays valid while it runs.
            QList<Feature *> replacements, removals, additions;
            QList<int> removedAt;
            bool usedUp = false;
            for (int j = w.start; j < r->GetFeatureCount(); j++) {
                Feature *g = r->GetFeature(j);
                if (g->GetShapeCount() == 0) {
                    continue;
                }
                QList<KRZShape *> a, b, c;
                ShapeAlgebra(w.shape, g->GetShape(0), &a, &b, &c);
                // Noted apart from c because a feature wholly inside the shape leaves c empty and
                // must still be taken out.
                const bool overlaps = !b.isEmpty();
                for (KRZShape *piece : b) {
                    additions.append(FeatureOf(piece));
                }
                Drop(w);
                if (a.isEmpty()) {
                    usedUp = true;
                } else {
                    w.shape = a.takeFirst();
                    w.owned = true;
                    for (KRZShape *piece : a) {
                        work.append({piece, j + 1, true});
                    }
                }
                // A feature lying apart from the shape comes back in c as a copy, so it too is
                // swapped for an equal one and moves to the end of the result.
                if ((!c.isEmpty() || overlaps) && !removals.contains(g)) {
                    removals.append(g);
                    removedAt.append(j);
                    for (KRZShape *piece : c) {
                        replacements.append(FeatureOf(piece));
                    }
                } else {
                    ReleaseAll(c);
                }
                if (usedUp) {
                    break;
                }
            }
            if (!usedUp) {
                additions.append(FeatureOf(w.owned ? w.shape : w.shape->Copy()));
            }
            // Taking features out moves those behind them forward; the
            // pieces still waiting resume where their next comparison now is,
            // or they would pass over a feature and cover it twice.
            for (WorkItem &waiting : work) {
                waiting.start -= int(std::count_if(removedAt.begin(), removedAt.end(),
                                                   [&waiting](int at) { return at < waiting.start; }));
            }
            // The replaced pieces belong to the result alone, so they go.
            for (Feature *g : removals) {
                r->RemoveFeature(g);
                ReleaseFeature(g);
            }
            // Added at the end, behind the resume position of the waiting pieces, so these are
            // also compared with the remains of features they had not reached yet.
            for (Feature *g : replacements + additions) {
                r->AddFeature(g);
            }
        }
        // Released only now because the first work item borrows its shape from f.
        ReleaseFeature(f);
    }
}

} // namespace

// Returns a new file that the caller owns. With a null layer it has no layer at all; otherwise it
// holds one, which may be empty.
ShapeFile *ShapeLayerAlgebra(ShapeLayer *sf1, ShapeLayer *sf2, int Operator)
{
    std::cout << "doing shape algebra " << std::endl;
    ShapeFile *result = new ShapeFile();
    if (sf1 == nullptr || sf2 == nullptr) {
        return result;
    }
    ShapeLayer *r = new ShapeLayer();
    result->AddLayer(r);

    // The operators work on copies because Or takes the features out of its layers, and the
    // caller's layers must keep theirs.
    ShapeLayer *l1 = sf1->Copy();
    ShapeLayer *l2 = sf2->Copy();
    l1->Flatten();
    l2->Flatten();
    std::cout << "shape counts " << l1->GetShapeCount() << "  " << l2->GetShapeCount() << std::endl;

    switch (Operator) {
    case SHAPEALGEBRA_AND:
        And(l1, l2, r);
        break;
    case SHAPEALGEBRA_OR:
        Or(l1, l2, r);
        break;
    case SHAPEALGEBRA_SUB:
        Subtract(l1, l2, r);
        break;
    case SHAPEALGEBRA_XOR:
        // Subtract leaves both layers as they were, so the second call with the operands swapped
        // sees the same shapes. Together they give what exactly one layer covers.
        Subtract(l1, l2, r);
        Subtract(l2, l1, r);
        break;
    default:
        Add(l1, l2, r);
    }

    // Possible at this point because the result holds its own pieces and copies, and nothing
    // borrowed from these layers.
    l1->Destroy();
    l2->Destroy();
    delete l1;
    delete l2;
    return result;
}
