/*
 * Holds a feature's list of shapes, draws them into a GLGeometryList, and converts single shapes
 * to and from OGR geometries. Editing, hit tests and nearest-point queries walk m_ShapeList in
 * order and skip null entries, so list order decides ties. Drawing dispatches on the shape's type
 * code to helpers for points, lines and polygons, and the multi types loop over those same
 * helpers. The OGR half mirrors this with a pair of helpers per type and two templates for the
 * multi types. Conversions build new objects that the caller must free, and leave their input
 * alone.
 */
#include "spatial/geometry/feature.h"

#include "spatial/geo/shapes/glgeometrylist.h"
#include "spatial/geometry/line.h"
#include "spatial/geometry/multiline.h"
#include "spatial/geometry/multipoint.h"
#include "spatial/geometry/multipolygon.h"
#include "spatial/geometry/point.h"
#include "spatial/geometry/polygon.h"


#include <ogr_geometry.h>

#include <cmath>

using KRZNumberText::ToFloat;

void Feature::RemoveShape(KRZShape *s)
{
    // removeOne drops only the first match and leaves the list unchanged when s is absent.
    m_ShapeList.removeOne(s);
}

void Feature::ReplaceShape(KRZShape *s, KRZShape *s2)
{
    // The swap happens in place, so the new shape keeps its predecessor's position and with it the
    // drawing order and the winner of nearest-point ties. indexOf gives -1 for an absent shape,
    // hence the test.
    const int i = m_ShapeList.indexOf(s);
    if (i >= 0) {
        m_ShapeList[i] = s2;
    }
}

Feature *Feature::Copy() const
{
    Feature *f = new Feature();
    for (const KRZShape *s : m_ShapeList) {
        // A null entry is copied as null so that index i means the same shape in both features.
        // m_index is not carried over; the copy keeps the default -1.
        f->AddShape(s != nullptr ? s->Copy() : nullptr);
    }
    return f;
}

void Feature::Destroy()
{
    // Deleting a Feature frees only the list, so this has to run first. Each shape gets its own
    // Destroy() before the delete. A pointer must not be listed twice, or it would be deleted
    // twice.
    for (KRZShape *s : m_ShapeList) {
        if (s != nullptr) {
            s->Destroy();
            delete s;
        }
    }
    // Without the clear the list would keep dangling pointers; with it, a second call does
    // nothing.
    m_ShapeList.clear();
}

BoundingBox Feature::GetBoundingBox() const
{
    BoundingBox box;
    // The first shape's box replaces the initial one instead of being merged with it. Merging into
    // the all-zero box would pull the origin in: a single shape spanning 5 to 7 would report 0 to
    // 7.
    bool first = true;
    for (const KRZShape *s : m_ShapeList) {
        if (s == nullptr) {
            continue;
        }
        if (first) {
            box = s->GetBoundingBox();
            first = false;
        } else {
            box.MergeWith(s->GetBoundingBox());
        }
    }
    return box;
}

bool Feature::Contains(KRZVector2 pos, double tolerence) const
{
    for (const KRZShape *s : m_ShapeList) {
        // The box test runs first to spare the shape's own test for positions that are clearly
        // outside. The null check must stay leftmost, since both later operands dereference s.
        if (s != nullptr && s->GetBoundingBox().Contains(double(pos.x), double(pos.y), tolerence) &&
            s->Contains(pos, tolerence)) {
            return true;
        }
    }
    return false;
}

KRZVector2 Feature::GetClosestVertex(KRZVector2 pos, KRZShape **s_ret) const
{
    KRZShapeMath::NearestAnswer nearest(pos);
    for (KRZShape *s : m_ShapeList) {
        // Offer() has to come before the s_ret test. With the two swapped, a caller passing a null
        // s_ret would never have a candidate recorded and would get the starting value back.
        if (s != nullptr && nearest.Offer(s->GetClosestVertex(pos)) && s_ret != nullptr) {
            *s_ret = s;
        }
    }
    return nearest.Best();
}

KRZVector2 Feature::GetClosestEdgeLocation(KRZVector2 pos, KRZShape **s_ret) const
{
    KRZShapeMath::NearestAnswer nearest(pos);
    for (KRZShape *s : m_ShapeList) {
        if (s == nullptr) {
            continue;
        }
        const KRZVector2 r = s->GetClosestEdgeLocation(pos);
        // A shape may answer with a non-finite position. It is dropped before Offer() sees it, so
        // it can neither become the best answer nor set s_ret.
        if (std::isfinite(r.x) && std::isfinite(r.y) && nearest.Offer(r) && s_ret != nullptr) {
            *s_ret = s;
        }
    }
    return nearest.Best();
}

void Feature::AddToGlGeometryList(GLGeometryList *gl_list, int index) const
{
    // All shapes are filed under the same index, the feature's, and null entries are left to the
    // callee.
    for (KRZShape *s : m_ShapeList) {
        AddShapeToGlGeometryList(gl_list, index, s);
    }
}

namespace
{

// The point symbol: a decagon of radius 1 around the point, clockwise from
// straight above it, as ten outline segments and ten fan triangles.
void AddPoint(GLGeometryList *gl, int index, const KRZPoint *p)
{
    const float x = ToFloat(p->GetX());
    const float y = ToFloat(p->GetY());
    gl->AddPoint_Point(x, y);
    gl->AddVertexPoint(index, x, y);
    float px = x;
    float py = y + 1.0f;
    for (int k = 1; k <= 10; k++) {
        float s = 0.5877848f;
        float c = 0.8090173f;
        if (k > 1) {
            // The angle is k times 36 degrees. Sine goes to x and cosine to y, which starts at the
            // top and runs clockwise: k = 5 gives about (x, y - 1), and k = 10 comes back to the
            // start within float rounding. The constants above are the values for k = 1.
            const float a = float(k + k) * 3.14159f / 10.0f;
            s = std::sin(a);
            c = std::cos(a);
        }
        const float cx = x + s;
        const float cy = y + c;
        // The last argument is false only for the first segment of an outline; the line and ring
        // helpers pass it the same way.
        gl->AddPoint_Line(index, px, py, cx, cy, x, y, k > 1);
        gl->AddPoint_Triangle(index, px, py, cx, cy, x, y, x, y);
        px = cx;
        py = cy;
    }
}

void AddLine(GLGeometryList *gl, int index, KRZLine *l)
{
    const int n = l->GetVertexCount();
    const double *v = l->GetVertexData();
    for (int i = 0; i < n; i++) {
        gl->AddVertexPoint(index, ToFloat(v[2 * i]), ToFloat(v[2 * i + 1]));
    }
    // Vertices are stored as x, y pairs, so vertex i starts at 2 * i. Three vertices give three
    // markers and two segments; a single vertex gives a marker and no segment.
    for (int i = 0; i + 1 < n; i++) {
        gl->AddLine_Line(index, ToFloat(v[2 * i]), ToFloat(v[2 * i + 1]), ToFloat(v[2 * i + 2]),
                         ToFloat(v[2 * i + 3]), i > 0);
    }
}

// Vertex markers and a closed outline loop, ending with the segment from the
// last vertex back to the first.
void AddRingOutline(GLGeometryList *gl, int index, const Ring *r)
{
    const int n = r->GetVertexCount();
    const double *v = r->GetVertexData();
    for (int j = 0; j < n; j++) {
        gl->AddVertexPoint(index, ToFloat(v[2 * j]), ToFloat(v[2 * j + 1]));
    }
    for (int j = 0; j < n; j++) {
        // The modulo joins the last vertex to vertex 0: with n = 4, j = 3 pairs with k = 0. A ring
        // that already repeats its first vertex gets a closing segment of zero length. An empty
        // ring never reaches the modulo.
        const int k = (j + 1) % n;
        gl->AddPolygon_Line(index, ToFloat(v[2 * j]), ToFloat(v[2 * j + 1]), ToFloat(v[2 * k]),
                            ToFloat(v[2 * k + 1]), j > 0);
    }
}

void AddPolygon(GLGeometryList *gl, int index, const KRZPolygon *p)
{
    // The triangulation is a temporary that belongs to this function and is released at the end,
    // so an early return added in between would leak it.
    KRZMultiPolygon *fill = p->Triangulate();
    if (p->GetExtRing() != nullptr) {
        AddRingOutline(gl, index, p->GetExtRing());
    }
    for (int i = 0; i < p->GetIntRingCount(); i++) {
        AddRingOutline(gl, index, p->GetIntRing(i));
    }
    for (int i = 0; i < fill->GetPolygonCount(); i++) {
        const Ring *t = fill->GetPolygon(i)->GetExtRing();
        // Six coordinates are read below, so a member without exactly three vertices has to be
        // skipped.
        if (t == nullptr || t->GetVertexCount() != 3) {
            continue;
        }
        const double *v = t->GetVertexData();
        gl->AddPolygon_Triangle(index, ToFloat(v[0]), ToFloat(v[1]), ToFloat(v[2]), ToFloat(v[3]), ToFloat(v[4]),
                                ToFloat(v[5]));
    }
    fill->Destroy();
    delete fill;
}

} // namespace

void Feature::AddShapeToGlGeometryList(GLGeometryList *gl_list, int index, KRZShape *s)
{
    if (s == nullptr) {
        return;
    }
    // The casts are unchecked, so GetType() must match the object's real class.
    switch (s->GetType()) {
    case SHAPE_POINT:
        AddPoint(gl_list, index, static_cast<KRZPoint *>(s));
        break;
    case SHAPE_LINE:
        AddLine(gl_list, index, static_cast<KRZLine *>(s));
        break;
    case SHAPE_POLYGON:
        AddPolygon(gl_list, index, static_cast<KRZPolygon *>(s));
        break;
    case SHAPE_MULTIPOINT: {
        KRZMultiPoint *m = static_cast<KRZMultiPoint *>(s);
        for (int i = 0; i < m->GetPointCount(); i++) {
            AddPoint(gl_list, index, m->GetPoint(i));
        }
        break;
    }
    case SHAPE_MULTILINE: {
        KRZMultiLine *m = static_cast<KRZMultiLine *>(s);
        for (int i = 0; i < m->GetLineCount(); i++) {
            AddLine(gl_list, index, m->GetLine(i));
        }
        break;
    }
    case SHAPE_MULTIPOLYGON: {
        KRZMultiPolygon *m = static_cast<KRZMultiPolygon *>(s);
        for (int i = 0; i < m->GetPolygonCount(); i++) {
            AddPolygon(gl_list, index, m->GetPolygon(i));
        }
        break;
    }
    default:
        // Triangles and unknown codes draw nothing.
        break;
    }
}

namespace
{

KRZPoint *PointFromGDAL(const OGRPoint *p)
{
    KRZPoint *point = new KRZPoint();
    point->SetPos(p->getX(), p->getY(), p->getZ());
    return point;
}

KRZLine *LineFromGDAL(const OGRLineString *l)
{
    KRZLine *line = new KRZLine();
    for (int i = 0; i < l->getNumPoints(); i++) {
        line->AddVertex(l->getX(i), l->getY(i));
    }
    return line;
}

Ring *RingFromGDAL(const OGRLinearRing *r)
{
    Ring *ring = new Ring();
    for (int i = 0; i < r->getNumPoints(); i++) {
        // Every point is passed on, including the repeated closing one that OGR rings usually
        // carry.
        ring->AddVertex(r->getX(i), r->getY(i));
    }
    return ring;
}

KRZPolygon *PolygonFromGDAL(const OGRPolygon *p)
{
    KRZPolygon *polygon = new KRZPolygon();
    // An empty OGR polygon has no exterior ring; the result then gets none either.
    if (const OGRLinearRing *ext = p->getExteriorRing()) {
        polygon->SetExtRing(RingFromGDAL(ext));
    }
    for (int i = 0; i < p->getNumInteriorRings(); i++) {
        if (const OGRLinearRing *hole = p->getInteriorRing(i)) {
            polygon->AddIntRing(RingFromGDAL(hole));
        }
    }
    return polygon;
}

OGRPoint *PointToGDAL(const KRZPoint *p)
{
    // The two-argument constructor makes a 2D point, so a z read by PointFromGDAL is lost on the
    // way back.
    return new OGRPoint(p->GetX(), p->GetY());
}

OGRLineString *LineToGDAL(KRZLine *l)
{
    OGRLineString *line = new OGRLineString();
    const double *v = l->GetVertexData();
    for (int i = 0; i < l->GetVertexCount(); i++) {
        line->addPoint(v[2 * i], v[2 * i + 1]);
    }
    return line;
}

OGRLinearRing *RingToGDAL(const Ring *r)
{
    OGRLinearRing *ring = new OGRLinearRing();
    if (r == nullptr) {
        // An empty ring instead of null lets PolygonToGDAL add the result without a check.
        return ring;
    }
    const double *v = r->GetVertexData();
    const int n = r->GetVertexCount();
    for (int i = 0; i < n; i++) {
        ring->addPoint(v[2 * i], v[2 * i + 1]);
    }
    // The comparison is exact. For an open triangle, n = 3, vertex 0 is compared with v[4] and
    // v[5], and a fourth point is added. The n > 1 test also keeps an empty ring from indexing
    // before the array.
    if (n > 1 && (v[0] != v[2 * n - 2] || v[1] != v[2 * n - 1])) {
        ring->addPoint(v[0], v[1]);
    }
    return ring;
}

OGRPolygon *PolygonToGDAL(const KRZPolygon *p)
{
    OGRPolygon *polygon = new OGRPolygon();
    // OGR takes the first ring added as the exterior, so this one goes in before the holes, even
    // when empty; otherwise a hole would take its place. addRingDirectly takes ownership of the
    // ring.
    polygon->addRingDirectly(RingToGDAL(p->GetExtRing()));
    for (int i = 0; i < p->GetIntRingCount(); i++) {
        polygon->addRingDirectly(RingToGDAL(p->GetIntRing(i)));
    }
    return polygon;
}

// A set of the collection's members, each converted by part; missing members
// are skipped.
template <typename Multi, typename Part> Multi *MultiFromGDAL(const OGRGeometryCollection *m, Part part)
{
    Multi *shape = new Multi();
    for (int i = 0; i < m->getNumGeometries(); i++) {
        if (const OGRGeometry *member = m->getGeometryRef(i)) {
            shape->Add(part(member));
        }
    }
    return shape;
}

// A collection of count members, member i converted by part(i).
template <typename Collection, typename Part> Collection *MultiToGDAL(int count, Part part)
{
    Collection *g = new Collection();
    for (int i = 0; i < count; i++) {
        // addGeometryDirectly takes over the member without copying, so freeing the collection
        // frees everything.
        g->addGeometryDirectly(part(i));
    }
    return g;
}

} // namespace

int ShapeTypeFromOGR(OGRwkbGeometryType type)
{
    // Flattening strips the Z and M variants, so wkbPoint25D also gives SHAPE_POINT. Curves and
    // mixed collections end at -1, which stays distinct from the SHAPE_NONE of wkbUnknown.
    switch (OGR_GT_Flatten(type)) {
    case wkbUnknown:
        return SHAPE_NONE;
    case wkbPoint:
        return SHAPE_POINT;
    case wkbLineString:
        return SHAPE_LINE;
    case wkbPolygon:
        return SHAPE_POLYGON;
    case wkbMultiPoint:
        return SHAPE_MULTIPOINT;
    case wkbMultiLineString:
        return SHAPE_MULTILINE;
    case wkbMultiPolygon:
        return SHAPE_MULTIPOLYGON;
    default:
        return -1;
    }
}

KRZShape *FromGDALShape(OGRGeometry *g)
{
    // g must not be null and stays with the caller. Types without a shape class, such as a mixed
    // collection, give null, so the result needs a check before use.
    switch (OGR_GT_Flatten(g->getGeometryType())) {
    case wkbPoint:
        return PointFromGDAL(g->toPoint());
    case wkbLineString:
        return LineFromGDAL(g->toLineString());
    case wkbPolygon:
        return PolygonFromGDAL(g->toPolygon());
    case wkbMultiPoint:
        return MultiFromGDAL<KRZMultiPoint>(g->toMultiPoint(),
                                            [](const OGRGeometry *m) { return PointFromGDAL(m->toPoint()); });
    case wkbMultiLineString:
        return MultiFromGDAL<KRZMultiLine>(g->toMultiLineString(),
                                           [](const OGRGeometry *m) { return LineFromGDAL(m->toLineString()); });
    case wkbMultiPolygon:
        return MultiFromGDAL<KRZMultiPolygon>(g->toMultiPolygon(),
                                              [](const OGRGeometry *m) { return PolygonFromGDAL(m->toPolygon()); });
    default:
        return nullptr;
    }
}

OGRGeometry *ToGDALShape(KRZShape *s)
{
    // Unlike the drawing dispatch, this one has no null check: s must point to a shape.
    switch (s->GetType()) {
    case SHAPE_POINT:
        return PointToGDAL(static_cast<KRZPoint *>(s));
    case SHAPE_LINE:
        return LineToGDAL(static_cast<KRZLine *>(s));
    case SHAPE_POLYGON:
        return PolygonToGDAL(static_cast<KRZPolygon *>(s));
    case SHAPE_MULTIPOINT: {
        const KRZMultiPoint *m = static_cast<KRZMultiPoint *>(s);
        return MultiToGDAL<OGRMultiPoint>(m->GetPointCount(), [m](int i) { return PointToGDAL(m->GetPoint(i)); });
    }
    case SHAPE_MULTILINE: {
        const KRZMultiLine *m = static_cast<KRZMultiLine *>(s);
        return MultiToGDAL<OGRMultiLineString>(m->GetLineCount(), [m](int i) { return LineToGDAL(m->GetLine(i)); });
    }
    case SHAPE_MULTIPOLYGON: {
        const KRZMultiPolygon *m = static_cast<KRZMultiPolygon *>(s);
        return MultiToGDAL<OGRMultiPolygon>(m->GetPolygonCount(),
                                            [m](int i) { return PolygonToGDAL(m->GetPolygon(i)); });
    }
    default:
        return nullptr;
    }
}
