/*
 * Turns points, triangles and line segments into flat host arrays and uploads them as separate GL
 * buffers under one vertex array. The Create methods delete the old objects, build the arrays,
 * upload them and remember the layout. The Fill methods compare the new input with that layout: on
 * a match they rebuild the host arrays and overwrite selected buffers, otherwise they fall back to
 * the matching Create. Line segments become strips of two triangles, with an extra triangle where
 * segments join. Creating, filling and destroying need a current GL context.
 */
#include "openglcl/models/openglgeometry.h"

#include "openglcl/openglprogram.h"

#include <cmath>

namespace {

// Segments at most this long have no direction.
const float kMinSegmentLength = 1e-6f;

// Clamps before the conversion, since a negative int would turn into an enormous size_t.
size_t Count(int n) { return n > 0 ? static_cast<size_t>(n) : 0; }

// A buffer made from data and fed to the bound vertex array at location.
GLuint FloatAttribute(GLuint location, const std::vector<float> &data, GLint components)
{
    const GLuint buffer = createBuffer(static_cast<int>(data.size()), data.data(), GL_STATIC_DRAW);
    // The pointer call below takes its data from the buffer bound here. Its stride of 0 means
    // tightly packed values.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(location);
    return buffer;
}

// Uses the integer form of the pointer call, so the shader receives whole numbers; the plain form
// would convert them to float.
GLuint IntAttribute(GLuint location, const std::vector<int> &data)
{
    const GLuint buffer = createBuffer(static_cast<int>(data.size()), data.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribIPointer(location, 1, GL_INT, 0, nullptr);
    glEnableVertexAttribArray(location);
    return buffer;
}

// Makes and binds the vertex array, with the positions at location 0.
void BeginVertexArray(GLuint &vao, GLuint &vbo, const std::vector<float> &positions)
{
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    vbo = FloatAttribute(0, positions, 3);
}

// The element buffer is recorded in the bound vertex array.
GLuint ElementBuffer(const std::vector<int> &indices)
{
    GLuint ibo = 0;
    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(int)),
                 indices.data(), GL_STATIC_DRAW);
    return ibo;
}

void FinishVertexArray()
{
    // Unbound before the element buffer, because that binding belongs to the vertex array and
    // would otherwise be cleared in it.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Rewrites the whole buffer from data, which has the size it was made with.
template <typename T> void UpdateBuffer(GLuint buffer, const std::vector<T> &data)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // This call cannot enlarge a buffer: writing past its end is a GL error and changes nothing.
    // The Fill methods therefore check the layout first. No vertex array needs to be bound, as the
    // GL_ARRAY_BUFFER binding is not part of one.
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(data.size() * sizeof(T)), data.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace

// length counts points, two per segment, while connect holds one entry per segment. Segment 0 is
// counted too, although LineArrays never joins it: {1, 1, 0, 1} with length 8 gives 3, of which
// two are drawn as joins.
int OpenGLGeometry::CountJoins(const int *connect, int length)
{
    if (connect == nullptr || length < 2) {
        return 0;
    }
    int joins = 0;
    for (int j = 0; j < length / 2; ++j) {
        if (connect[j] > 0) {
            ++joins;
        }
    }
    return joins;
}

// A non-zero m_vao stands for existing GL objects, so after Destroy this is false whatever the
// remembered counts say.
bool OpenGLGeometry::SameLayout(Kind kind, int length, int joins, bool with_attribute) const
{
    return m_vao != 0 && m_kind == kind && m_layoutlength == length && m_layoutjoins == joins
           && m_hasattribute == with_attribute;
}

// The length is in the unit of the kind: points, whole triangles or segments, and SameLayout has
// to be asked in the same unit. The attribute flag is not passed because the Make steps have
// already set m_hasattribute.
void OpenGLGeometry::RememberLayout(Kind kind, int length, int joins)
{
    m_kind = kind;
    m_layoutlength = length;
    m_layoutjoins = joins;
}

// ---- host arrays ----

void OpenGLGeometry::MakeUnitQuad()
{
    // Corners run (-1, -1), (1, -1), (1, 1), (-1, 1). The index order below makes both triangles
    // clockwise when y points up.
    m_vertexdata = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    m_texcoorddata = {0, 0, 1, 0, 1, 1, 0, 1};
    m_indices = {0, 2, 1, 0, 3, 2};
    m_indexlength = 6;
}

// One vertex per point with z left at 0. The attribute flag is only remembered; no attribute
// values are stored for points.
void OpenGLGeometry::MakePoints(const float *x, const float *y, int length, bool with_attribute)
{
    const size_t count = Count(length);
    m_vertexdata.assign(3 * count, 0.0f);
    m_indices.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
        m_vertexdata[3 * i] = x[i];
        m_vertexdata[3 * i + 1] = y[i];
        m_indices[i] = static_cast<int>(i);
    }
    m_hasattribute = with_attribute;
    m_indexlength = static_cast<int>(count);
}

void OpenGLGeometry::MakeTriangles(const float *x, const float *y, const float *xr, const float *yr,
                                   int length, bool with_attribute)
{
    // length counts points, and an incomplete last triangle is dropped: 7 points give 3 * 2 = 6.
    const size_t points = 3 * Count(length / 3);
    // Both arrays are needed; with only one of them the origin is treated as absent.
    const bool origin = xr != nullptr && yr != nullptr;
    m_vertexdata.assign(3 * points, 0.0f);
    m_texcoorddata.assign(2 * points, 0.0f);
    m_indices.assign(points, 0);
    if (origin) {
        m_vertexorg2data.assign(3 * points, 0.0f);
    } else {
        m_vertexorg2data.clear();
    }
    static const float tex[6] = {0, 0, 1, 0, 1, 1};
    for (size_t i = 0; i < points; ++i) {
        m_vertexdata[3 * i] = x[i];
        m_vertexdata[3 * i + 1] = y[i];
        // Each triangle repeats the corners (0, 0), (1, 0), (1, 1). Point 4 has 4 % 3 = 1 and gets
        // (1, 0).
        m_texcoorddata[2 * i] = tex[2 * (i % 3)];
        m_texcoorddata[2 * i + 1] = tex[2 * (i % 3) + 1];
        m_indices[i] = static_cast<int>(i);
        if (origin) {
            m_vertexorg2data[3 * i] = xr[i];
            m_vertexorg2data[3 * i + 1] = yr[i];
        }
    }
    m_hasattribute = with_attribute;
    m_indexlength = static_cast<int>(points);
}

// Builds from zeroed arrays, whatever was held before.
void OpenGLGeometry::MakeLines(const float *x, const float *y, const int *connect, const float *xr,
                               const float *yr, int length, bool with_attribute, const float *a,
                               const int *n)
{
    LineArrays(x, y, connect, xr, yr, length, with_attribute, a, n, false);
}

// Keeps the present arrays when their sizes fit, so that a segment which has shrunk to nothing
// retains its last shape.
void OpenGLGeometry::RefillLines(const float *x, const float *y, const int *connect, const float *xr,
                                 const float *yr, int length, bool with_attribute, const float *a,
                                 const int *n)
{
    LineArrays(x, y, connect, xr, yr, length, with_attribute, a, n, true);
}

// Points 2j and 2j + 1 form segment j. Each segment takes 4 vertices and 6 indices, and each join
// adds 2 vertices and 3 indices right after its segment, so a slot's position depends on the
// number of joins before it. x, y and any origin or attribute arrays are indexed by point, connect
// by segment.
void OpenGLGeometry::LineArrays(const float *x, const float *y, const int *connect, const float *xr,
                                const float *yr, int length, bool with_attribute, const float *a,
                                const int *n, bool refill)
{
    const size_t S = Count(length / 2);
    const size_t J = Count(CountJoins(connect, length));
    const bool origin = xr != nullptr && yr != nullptr;

    // Floats for 3 per position, 2 per texture coordinate and 1 per attribute. With S = 3 and J =
    // 1 there are 4 * 3 + 2 = 14 vertices, hence sizes 42, 28 and 14, and 6 * 3 + 3 = 21 indices.
    const size_t vsize = 12 * S + 6 * J;
    const size_t tsize = 8 * S + 4 * J;
    const size_t asize = 4 * S + 2 * J;
    const size_t isize = 6 * S + 3 * J;
    // A refill writes into the arrays of a create of the same layout; anything
    // else starts from fresh arrays.
    bool fits = refill && m_vertexdata.size() == vsize && m_vertexorgdata.size() == vsize
                && m_texcoorddata.size() == tsize && m_indices.size() == isize
                && (!origin || m_vertexorg2data.size() == vsize)
                && (!with_attribute
                    || (m_numberattributes.size() == asize && m_numberindex.size() == asize));
    if (!fits) {
        // Turns off the skipping of zero-length segments below, since fresh arrays hold no earlier
        // shape worth keeping.
        refill = false;
        // Zeroed arrays: a join slot counted for segment 0, which never joins,
        // stays a degenerate triangle.
        m_vertexdata.assign(vsize, 0.0f);
        m_vertexorgdata.assign(vsize, 0.0f);
        m_texcoorddata.assign(tsize, 0.0f);
        m_indices.assign(isize, 0);
        if (origin) {
            m_vertexorg2data.assign(vsize, 0.0f);
        } else {
            m_vertexorg2data.clear();
        }
        if (with_attribute) {
            m_numberattributes.assign(asize, 0.0f);
            m_numberindex.assign(asize, 0);
        } else {
            m_numberattributes.clear();
            m_numberindex.clear();
        }
    }

    // Writes every per-vertex array for vertex v, so they stay parallel. The third position
    // component is not a height but the distance run along the lines so far; the unshifted point
    // goes to m_vertexorgdata. A missing a or n gives 0.
    auto setVertex = [&](size_t v, int point, float px, float py, float run, float tu, float tv) {
        m_vertexdata[3 * v] = px;
        m_vertexdata[3 * v + 1] = py;
        m_vertexdata[3 * v + 2] = run;
        m_vertexorgdata[3 * v] = x[point];
        m_vertexorgdata[3 * v + 1] = y[point];
        m_vertexorgdata[3 * v + 2] = 0.0f;
        m_texcoorddata[2 * v] = tu;
        m_texcoorddata[2 * v + 1] = tv;
        if (origin) {
            m_vertexorg2data[3 * v] = xr[point];
            m_vertexorg2data[3 * v + 1] = yr[point];
            m_vertexorg2data[3 * v + 2] = 0.0f;
        }
        if (with_attribute) {
            m_numberattributes[v] = a != nullptr ? a[point] : 0.0f;
            m_numberindex[v] = n != nullptr ? n[point] : 0;
        }
    };

    // State carried from segment to segment: s is the length run so far, g the number of joins
    // already placed, and upx and upy the previous direction. s is not reset where segments are
    // not joined.
    float s = 0.0f;
    size_t g = 0;
    float upx = 0.0f;
    float upy = 0.0f;
    for (size_t j = 0; j < S; ++j) {
        const int p0 = static_cast<int>(2 * j);
        const int p1 = p0 + 1;
        // The direction points backwards, from the segment's end to its start; the signs of the
        // offset and of Q below depend on that.
        const float dx = x[p0] - x[p1];
        const float dy = y[p0] - y[p1];
        const float L = std::sqrt(dx * dx + dy * dy);
        // Segment 0 has no predecessor, and its join would read the point before the first one.
        const bool joined = j > 0 && connect != nullptr && connect[j] > 0;
        // Written as a negated test so that a NaN length counts as degenerate too.
        const bool degenerate = !(L > kMinSegmentLength);

        if (refill && degenerate) {
            // Its slots keep what they hold; the join slot still counts so
            // that later segments stay in their own slots.
            if (joined) {
                ++g;
            }
            s += L;
            // A zero direction makes Q 0 at the next join, just as after a degenerate segment that
            // is written out.
            upx = 0.0f;
            upy = 0.0f;
            continue;
        }

        // A zero-length segment (every closed ring ends with one) has no
        // direction: its triangles are degenerate but finite.
        const float ux = degenerate ? 0.0f : dx / L;
        const float uy = degenerate ? 0.0f : dy / L;
        // Half a unit at right angles to the segment, to the left of its travel when y points up.
        // From (0, 0) to (4, 0), ux is -1 and uy is 0, so the offset is (0, 0.5).
        const float ox = 0.5f * uy;
        const float oy = -0.5f * ux;

        // First vertex and first index of this segment's slots. For j = 2 with one join placed
        // before it, I = 8 + 2 = 10 and k = 12 + 3 = 15.
        const size_t I = 4 * j + 2 * g;
        const size_t k = 6 * j + 3 * g;
        setVertex(I, p0, x[p0] + ox, y[p0] + oy, s, 0, 0);
        setVertex(I + 1, p0, x[p0], y[p0], s, 1, 0);
        setVertex(I + 2, p1, x[p1] + ox, y[p1] + oy, s + L, 1, 1);
        setVertex(I + 3, p1, x[p1], y[p1], s + L, 0, 1);
        // Two triangles that share the edge between I + 1 and I + 2.
        m_indices[k] = static_cast<int>(I);
        m_indices[k + 1] = static_cast<int>(I + 1);
        m_indices[k + 2] = static_cast<int>(I + 2);
        m_indices[k + 3] = static_cast<int>(I + 2);
        m_indices[k + 4] = static_cast<int>(I + 3);
        m_indices[k + 5] = static_cast<int>(I + 1);

        if (joined) {
            setVertex(I + 4, p0 - 1, x[p0 - 1], y[p0 - 1], s, 1, 0);
            setVertex(I + 5, p0, x[p0], y[p0], s, 1, 0);
            // The sign tells which way the line turns. Going right and then down, the directions
            // are (-1, 0) and (0, 1), so Q = 1; going right and then up gives -1. Straight on, or
            // next to a degenerate segment, Q is 0 and the second branch is taken.
            const float Q = upy * ux - upx * uy;
            m_indices[k + 6] = static_cast<int>(I + 5);
            if (Q > 0.0f) {
                m_indices[k + 7] = m_indices[k];
                m_indices[k + 8] = m_indices[k - 6];
            } else {
                m_indices[k + 7] = m_indices[k + 1];
                m_indices[k + 8] = m_indices[k - 5];
            }
            ++g;
        }
        s += L;
        upx = ux;
        upy = uy;
    }
    // Set before any upload: UploadLines reads this flag to decide on the attribute buffers.
    m_hasattribute = with_attribute;
    // Counts every index slot, including zeroed ones that no join has filled.
    m_indexlength = static_cast<int>(isize);
}

// ---- GL ----

int OpenGLGeometry::CreateUnitQuad()
{
    // Creating over live objects would overwrite their names and leak them.
    Destroy();
    MakeUnitQuad();
    // Two triangles, the same attributes as triangles without origin.
    UploadTriangles(false);
    // The Fill methods each ask for another kind, so filling after a quad always rebuilds.
    RememberLayout(KIND_UNITQUAD, 4, 0);
    return 0;
}

// The two unnamed pointers are ignored; only positions and indices reach GL.
int OpenGLGeometry::CreateFromPoints(float *x, float *y, int length, bool with_attribute, float *,
                                     int *)
{
    Destroy();
    MakePoints(x, y, length, with_attribute);
    BeginVertexArray(m_vao, m_vbo, m_vertexdata);
    m_ibo = ElementBuffer(m_indices);
    FinishVertexArray();
    RememberLayout(KIND_POINTS, static_cast<int>(Count(length)), 0);
    return 0;
}

int OpenGLGeometry::FillFromPoints(float *x, float *y, int length, bool with_attribute, float *a,
                                   int *n)
{
    // Compares the clamped count, the same value that creation remembers, so a negative length
    // matches an empty layout.
    if (!SameLayout(KIND_POINTS, static_cast<int>(Count(length)), 0, with_attribute)) {
        return CreateFromPoints(x, y, length, with_attribute, a, n);
    }
    MakePoints(x, y, length, with_attribute);
    // Positions suffice: the indices are 0 to count - 1 and follow from the unchanged count.
    UpdateBuffer(m_vbo, m_vertexdata);
    return 0;
}

// Has no Fill counterpart, so each change of data recreates the buffers. All six input arrays must
// hold length values.
int OpenGLGeometry::CreateFrom3DPointsWithColor(float *x, float *y, float *z, float *r, float *g,
                                                float *b, int length, float *, int *)
{
    Destroy();
    const size_t count = Count(length);
    m_vertexdata.assign(3 * count, 0.0f);
    m_colordata.assign(3 * count, 0.0f);
    m_indices.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
        m_vertexdata[3 * i] = x[i];
        m_vertexdata[3 * i + 1] = y[i];
        m_vertexdata[3 * i + 2] = z[i];
        m_colordata[3 * i] = r[i];
        m_colordata[3 * i + 1] = g[i];
        m_colordata[3 * i + 2] = b[i];
        m_indices[i] = static_cast<int>(i);
    }
    m_indexlength = static_cast<int>(count);

    BeginVertexArray(m_vao, m_vbo, m_vertexdata);
    // Location 1 carries colour here, whereas the other kinds put texture coordinates there.
    m_vbocolor = FloatAttribute(1, m_colordata, 3);
    m_ibo = ElementBuffer(m_indices);
    FinishVertexArray();
    RememberLayout(KIND_POINTS3DCOLOR, static_cast<int>(count), 0);
    return 0;
}

// Uploads what MakeTriangles or MakeUnitQuad left in the host arrays, so one of them must run
// first. The origin goes to location 2, unlike for lines, where it is at location 3.
void OpenGLGeometry::UploadTriangles(bool with_origin)
{
    BeginVertexArray(m_vao, m_vbo, m_vertexdata);
    m_tbo = FloatAttribute(1, m_texcoorddata, 2);
    if (with_origin) {
        m_vboorg2 = FloatAttribute(2, m_vertexorg2data, 3);
    }
    m_ibo = ElementBuffer(m_indices);
    FinishVertexArray();
}

int OpenGLGeometry::CreateFromTriangles(float *x, float *y, int length, bool with_attribute, float *,
                                        int *)
{
    Destroy();
    MakeTriangles(x, y, nullptr, nullptr, length, with_attribute);
    UploadTriangles(false);
    RememberLayout(KIND_TRIANGLES, static_cast<int>(Count(length / 3)), 0);
    return 0;
}

int OpenGLGeometry::FillFromTriangles(float *x, float *y, int length, bool with_attribute, float *a,
                                      int *n)
{
    // Whole triangles are compared, so lengths 6, 7 and 8 all share the layout of 2 triangles.
    if (!SameLayout(KIND_TRIANGLES, static_cast<int>(Count(length / 3)), 0, with_attribute)) {
        return CreateFromTriangles(x, y, length, with_attribute, a, n);
    }
    MakeTriangles(x, y, nullptr, nullptr, length, with_attribute);
    // Texture coordinates and indices depend only on the number of points, so their buffers remain
    // valid.
    UpdateBuffer(m_vbo, m_vertexdata);
    return 0;
}

int OpenGLGeometry::CreateFromTrianglesWithOrigin(float *x, float *y, float *xr, float *yr,
                                                  int length, bool with_attribute, float *, int *)
{
    Destroy();
    MakeTriangles(x, y, xr, yr, length, with_attribute);
    UploadTriangles(true);
    // A kind of its own because of the additional buffer; switching between triangles with and
    // without origin therefore rebuilds.
    RememberLayout(KIND_TRIANGLESORIGIN, static_cast<int>(Count(length / 3)), 0);
    return 0;
}

int OpenGLGeometry::FillFromTrianglesWithOrigin(float *x, float *y, float *xr, float *yr, int length,
                                                bool with_attribute, float *a, int *n)
{
    if (!SameLayout(KIND_TRIANGLESORIGIN, static_cast<int>(Count(length / 3)), 0, with_attribute)) {
        return CreateFromTrianglesWithOrigin(x, y, xr, yr, length, with_attribute, a, n);
    }
    MakeTriangles(x, y, xr, yr, length, with_attribute);
    // Both sets of coordinates can change between calls, so both buffers are rewritten.
    UpdateBuffer(m_vbo, m_vertexdata);
    UpdateBuffer(m_vboorg2, m_vertexorg2data);
    return 0;
}

// Location 2 gets the unshifted end points of the segments, location 3 the separate origin passed
// by the caller.
void OpenGLGeometry::UploadLines(bool with_origin)
{
    BeginVertexArray(m_vao, m_vbo, m_vertexdata);
    m_tbo = FloatAttribute(1, m_texcoorddata, 2);
    m_vboorg = FloatAttribute(2, m_vertexorgdata, 3);
    if (with_origin) {
        m_vboorg2 = FloatAttribute(3, m_vertexorg2data, 3);
    }
    // Without attributes, locations 4 and 5 stay disabled and m_nbo and m_abo are not created.
    if (m_hasattribute) {
        m_nbo = IntAttribute(4, m_numberindex);
        m_abo = FloatAttribute(5, m_numberattributes, 1);
    }
    m_ibo = ElementBuffer(m_indices);
    FinishVertexArray();
}

// The unnamed int, which FillFromLines passes on as width, plays no part: the strip is always
// built with an offset of 0.5.
int OpenGLGeometry::CreateFromLines(float *x, float *y, int *connect, int length, int,
                                    bool with_attribute, float *a, int *n)
{
    Destroy();
    MakeLines(x, y, connect, nullptr, nullptr, length, with_attribute, a, n);
    UploadLines(false);
    RememberLayout(KIND_LINES, static_cast<int>(Count(length / 2)), CountJoins(connect, length));
    return 0;
}

int OpenGLGeometry::FillFromLines(float *x, float *y, int *connect, int length, int width,
                                  bool with_attribute, float *a, int *n)
{
    if (!SameLayout(KIND_LINES, static_cast<int>(Count(length / 2)), CountJoins(connect, length),
                    with_attribute)) {
        return CreateFromLines(x, y, connect, length, width, with_attribute, a, n);
    }
    // Comes before the uploads, which copy from the host arrays it updates.
    RefillLines(x, y, connect, nullptr, nullptr, length, with_attribute, a, n);
    UpdateBuffer(m_vbo, m_vertexdata);
    UpdateBuffer(m_vboorg, m_vertexorgdata);
    // The two attribute buffers exist only if the lines were created with attributes.
    if (with_attribute && m_hasattribute) {
        UpdateBuffer(m_nbo, m_numberindex);
        UpdateBuffer(m_abo, m_numberattributes);
    }
    return 0;
}

int OpenGLGeometry::CreateFromLinesWithOrigin(float *x, float *y, int *connect, float *xr, float *yr,
                                              int length, int, bool with_attribute, float *a, int *n)
{
    Destroy();
    MakeLines(x, y, connect, xr, yr, length, with_attribute, a, n);
    UploadLines(true);
    // Remembered after the upload, since Destroy at the start has set the kind to KIND_NONE.
    RememberLayout(KIND_LINESORIGIN, static_cast<int>(Count(length / 2)), CountJoins(connect, length));
    return 0;
}

int OpenGLGeometry::FillFromLinesWithOrigin(float *x, float *y, int *connect, float *xr, float *yr,
                                            int length, int width, bool with_attribute, float *a,
                                            int *n)
{
    if (!SameLayout(KIND_LINESORIGIN, static_cast<int>(Count(length / 2)),
                    CountJoins(connect, length), with_attribute)) {
        return CreateFromLinesWithOrigin(x, y, connect, xr, yr, length, width, with_attribute, a, n);
    }
    RefillLines(x, y, connect, xr, yr, length, with_attribute, a, n);
    UpdateBuffer(m_vbo, m_vertexdata);
    UpdateBuffer(m_vboorg, m_vertexorgdata);
    // This buffer exists because the layout check admits only KIND_LINESORIGIN, whose creation
    // uploads it.
    UpdateBuffer(m_vboorg2, m_vertexorg2data);
    return 0;
}

// Frees the GL side only; the host arrays keep their contents. Every Create method starts here,
// and a Fill after this call creates anew.
int OpenGLGeometry::Destroy()
{
    deleteBuffer(m_vbo);
    deleteBuffer(m_vbocolor);
    deleteBuffer(m_vboorg);
    deleteBuffer(m_vboorg2);
    deleteBuffer(m_tbo);
    deleteBuffer(m_ibo);
    deleteBuffer(m_nbo);
    deleteBuffer(m_abo);
    if (m_vao != 0) {
        glDeleteVertexArrays(1, &m_vao);
        m_vao = 0;
    }
    m_kind = KIND_NONE;
    return 0;
}
