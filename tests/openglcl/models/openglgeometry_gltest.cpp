/*
 * Checks against a live GL context that the geometry classes put their host arrays into GL objects
 * with the right layout, sizes and contents. Small helpers read the state back from GL, per vertex
 * array or per buffer, and the tests compare it with the host vectors the geometry keeps. A table
 * of creation kinds drives one parameterised test. The other tests cover destroying, refilling in
 * place, refilling with another layout, empty input and the packed mesh records. The helpers bind
 * what they query and leave 0 bound, so a test must not rely on an earlier binding after calling
 * them.
 */
#include "openglcl/models/gl3dgeometry.h"
#include "openglcl/models/openglgeometry.h"
#include "openglcl/openglclmsaarendertarget.h"
#include "openglcl/openglprogram.h"

#include "support/gltestcontext.h"
#include "support/testpaths.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

class GeometryGL : public krztest::GLTest
{
};

// What GL has recorded for one attribute location of one vertex array. The defaults describe a
// disabled location, so a failed query does not look like a set-up one.
struct AttribState
{
    bool enabled = false;
    GLint size = 0;
    GLint type = 0;
    bool integer = false;
    GLuint buffer = 0;
    GLint stride = 0;
    // Byte offset into the buffer; GL hands it back as a pointer value.
    size_t offset = 0;
};

// Attribute queries answer for the vertex array bound at that moment, so it is bound first and
// replaced by 0 at the end.
AttribState Attrib(GLuint vao, GLuint location)
{
    AttribState s;
    glBindVertexArray(vao);
    GLint v = 0;
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &v);
    s.enabled = v != 0;
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_SIZE, &s.size);
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_TYPE, &s.type);
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_INTEGER, &v);
    s.integer = v != 0;
    // Each attribute keeps the buffer that was bound to GL_ARRAY_BUFFER when its pointer was set,
    // so the answer differs per location and does not depend on the current GL_ARRAY_BUFFER
    // binding.
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &v);
    s.buffer = static_cast<GLuint>(v);
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &s.stride);
    void *pointer = nullptr;
    glGetVertexAttribPointerv(location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    s.offset = reinterpret_cast<size_t>(pointer);
    glBindVertexArray(0);
    return s;
}

// The index buffer binding is part of the vertex array's state. Drawing by binding the vertex
// array alone works only if this is the geometry's index buffer.
GLuint ElementBinding(GLuint vao)
{
    glBindVertexArray(vao);
    GLint v = 0;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &v);
    glBindVertexArray(0);
    return static_cast<GLuint>(v);
}

// Serves index buffers too: any buffer can be bound to GL_ARRAY_BUFFER, and as that target is not
// vertex array state, no index binding is disturbed.
GLint BufferSize(GLuint buffer)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Stays -1 if the query fails, as it does for buffer 0, so a missing buffer can be told from
    // an empty one, which gives 0.
    GLint size = -1;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return size;
}

// Reads the first count floats, 4 bytes each. If the buffer holds fewer, GL rejects the whole read
// and the vector keeps its zeros.
std::vector<float> BufferFloats(GLuint buffer, size_t count)
{
    std::vector<float> v(count, 0.0f);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * 4), v.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return v;
}

// Input shared by the kinds: 6 points, 3 segments (2 joined), 2 triangles.
float X[6] = {0, 10, 10, 10, 10, 20};
// Together with X: segments (0,0)-(10,0), (10,0)-(10,10) and (10,10)-(20,10). Each pair of points
// is one segment, so a shared corner is listed twice.
float Y[6] = {0, 0, 0, 10, 10, 10};
float XR[6] = {1, 2, 3, 4, 5, 6};
float YR[6] = {7, 8, 9, 10, 11, 12};
// Passed twice to CreateFrom3DPointsWithColor, once after X and Y and once after XR and YR.
float Z[6] = {1, 1, 1, 1, 1, 1};
float A[6] = {0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f};
int N[6] = {1, 2, 3, 4, 5, 6};
// One flag per segment, not per point: 1 joins the segment to the one before it. With 6 indices
// per segment and 3 per join, this input gives 3 * 6 + 2 * 3 = 24 indices.
int CONNECT[3] = {0, 1, 1};

// Members are named by pointer to member, so the table can be built before a geometry exists;
// g.*(e.buffer) resolves them on the geometry under test.
struct Expected
{
    GLuint OpenGLGeometry::*buffer;
    GLint components;
    const std::vector<float> OpenGLGeometry::*data; // null: the int feature indices
};

struct KindCase
{
    const char *name;
    std::function<void(OpenGLGeometry &)> create;
    // Keyed by attribute location. A location missing here must be disabled in the vertex array.
    std::map<GLuint, Expected> attributes;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const KindCase &c, std::ostream *os) { *os << c.name; }

class GeometryKinds : public krztest::GLTest, public ::testing::WithParamInterface<KindCase>
{
};

TEST_P(GeometryKinds, VertexArrayHasExactlyTheKindsAttributes)
{
    const KindCase &c = GetParam();
    OpenGLGeometry g;
    c.create(g);
    ASSERT_TRUE(glIsVertexArray(g.m_vao));
    EXPECT_EQ(ElementBinding(g.m_vao), g.m_ibo);
    EXPECT_EQ(BufferSize(g.m_ibo), static_cast<GLint>(g.m_indices.size() * 4));
    EXPECT_EQ(g.m_indexlength, static_cast<int>(g.m_indices.size()));

    // Goes two locations past the highest one in the table, 5, so that a stray enabled attribute
    // shows.
    for (GLuint location = 0; location < 8; ++location) {
        AttribState s = Attrib(g.m_vao, location);
        auto it = c.attributes.find(location);
        if (it == c.attributes.end()) {
            EXPECT_FALSE(s.enabled) << "location " << location;
            continue;
        }
        const Expected &e = it->second;
        EXPECT_TRUE(s.enabled) << "location " << location;
        EXPECT_EQ(s.size, e.components) << "location " << location;
        EXPECT_EQ(s.buffer, g.*(e.buffer)) << "location " << location;
        // Without this, a name of 0 on both sides would pass the comparison above.
        EXPECT_NE(s.buffer, 0u) << "location " << location;
        // Stride 0 and offset 0 mean tightly packed values from the first byte on: each attribute
        // has a buffer of its own, unlike the mesh records further down.
        EXPECT_EQ(s.stride, 0) << "location " << location;
        EXPECT_EQ(s.offset, 0u) << "location " << location;
        if (e.data == nullptr) {
            EXPECT_EQ(s.type, GL_INT) << "location " << location;
            // True only for attributes set with glVertexAttribIPointer; the shader then receives
            // the values as ints, not converted to float.
            EXPECT_TRUE(s.integer) << "location " << location;
            EXPECT_EQ(BufferSize(s.buffer), static_cast<GLint>(g.m_numberindex.size() * 4));
        } else {
            EXPECT_EQ(s.type, GL_FLOAT) << "location " << location;
            EXPECT_FALSE(s.integer) << "location " << location;
            const std::vector<float> &host = g.*(e.data);
            EXPECT_EQ(BufferSize(s.buffer), static_cast<GLint>(host.size() * 4)) << location;
            // Exact float comparison is right here, because the values were copied and not
            // computed again.
            EXPECT_EQ(BufferFloats(s.buffer, host.size()), host) << "location " << location;
        }
    }
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    g.Destroy();
}

const Expected kPos{&OpenGLGeometry::m_vbo, 3, &OpenGLGeometry::m_vertexdata};
const Expected kTex{&OpenGLGeometry::m_tbo, 2, &OpenGLGeometry::m_texcoorddata};
const Expected kLineOrg{&OpenGLGeometry::m_vboorg, 3, &OpenGLGeometry::m_vertexorgdata};
// Lines with origin put this at location 3, after kLineOrg at 2. Triangles have only this origin
// array and put it at location 2.
const Expected kOrg2{&OpenGLGeometry::m_vboorg2, 3, &OpenGLGeometry::m_vertexorg2data};
const Expected kIndex{&OpenGLGeometry::m_nbo, 1, nullptr};
const Expected kAttr{&OpenGLGeometry::m_abo, 1, &OpenGLGeometry::m_numberattributes};

// The names become part of the test names, so they must be unique and hold no spaces. Points and
// triangles are created with the attribute flag on and still expose no attribute locations; only
// lines do, at 4 and 5, and only with the flag on.
INSTANTIATE_TEST_SUITE_P(
    Cases, GeometryKinds,
    ::testing::Values(
        KindCase{"UnitQuad", [](OpenGLGeometry &g) { g.CreateUnitQuad(); }, {{0, kPos}, {1, kTex}}},
        KindCase{"Points", [](OpenGLGeometry &g) { g.CreateFromPoints(X, Y, 6, true, A, N); },
                 {{0, kPos}}},
        KindCase{"ColouredPoints",
                 [](OpenGLGeometry &g) { g.CreateFrom3DPointsWithColor(X, Y, Z, XR, YR, Z, 6, A, N); },
                 {{0, kPos}, {1, Expected{&OpenGLGeometry::m_vbocolor, 3, &OpenGLGeometry::m_colordata}}}},
        KindCase{"Triangles", [](OpenGLGeometry &g) { g.CreateFromTriangles(X, Y, 6, true, A, N); },
                 {{0, kPos}, {1, kTex}}},
        KindCase{"TrianglesWithOrigin",
                 [](OpenGLGeometry &g) { g.CreateFromTrianglesWithOrigin(X, Y, XR, YR, 6, true, A, N); },
                 {{0, kPos}, {1, kTex}, {2, kOrg2}}},
        KindCase{"Lines",
                 [](OpenGLGeometry &g) { g.CreateFromLines(X, Y, CONNECT, 6, 1, false, A, N); },
                 {{0, kPos}, {1, kTex}, {2, kLineOrg}}},
        KindCase{"LinesWithAttributes",
                 [](OpenGLGeometry &g) { g.CreateFromLines(X, Y, CONNECT, 6, 1, true, A, N); },
                 {{0, kPos}, {1, kTex}, {2, kLineOrg}, {4, kIndex}, {5, kAttr}}},
        KindCase{"LinesWithOriginAndAttributes",
                 [](OpenGLGeometry &g) {
                     g.CreateFromLinesWithOrigin(X, Y, CONNECT, XR, YR, 6, 1, true, A, N);
                 },
                 {{0, kPos}, {1, kTex}, {2, kLineOrg}, {3, kOrg2}, {4, kIndex}, {5, kAttr}}}),
    [](const ::testing::TestParamInfo<KindCase> &info) { return std::string(info.param.name); });

TEST_F(GeometryGL, DestroyDeletesEveryName)
{
    OpenGLGeometry g;
    g.CreateFromLinesWithOrigin(X, Y, CONNECT, XR, YR, 6, 1, true, A, N);
    // The names are copied out first, because Destroy resets the members to 0.
    std::vector<GLuint> buffers = {g.m_vbo, g.m_vboorg, g.m_vboorg2, g.m_tbo, g.m_ibo, g.m_nbo, g.m_abo};
    GLuint vao = g.m_vao;
    EXPECT_EQ(g.Destroy(), 0);
    for (GLuint b : buffers) {
        EXPECT_FALSE(glIsBuffer(b)) << b;
    }
    EXPECT_FALSE(glIsVertexArray(vao));
    // Small unsigned names cannot cancel each other out, so a zero sum means that each one was
    // reset.
    EXPECT_EQ(g.m_vbo + g.m_vboorg + g.m_vboorg2 + g.m_tbo + g.m_ibo + g.m_nbo + g.m_abo + g.m_vao, 0u);
    // The second call finds only zeroed names and must cope with them.
    g.Destroy();

    OpenGLGeometry colored;
    colored.CreateFrom3DPointsWithColor(X, Y, Z, XR, YR, Z, 6, nullptr, nullptr);
    GLuint color = colored.m_vbocolor;
    colored.Destroy();
    EXPECT_FALSE(glIsBuffer(color));
}

TEST_F(GeometryGL, FillOfTheSameLayoutUpdatesTheBuffersInPlace)
{
    OpenGLGeometry g;
    g.CreateFromLines(X, Y, CONNECT, 6, 1, true, A, N);
    GLuint vbo = g.m_vbo;
    GLuint vao = g.m_vao;
    // Snapshot from before the fill: moving the points must not change the texture coordinates.
    std::vector<float> textures = BufferFloats(g.m_tbo, g.m_texcoorddata.size());

    float moved[6];
    for (int i = 0; i < 6; ++i) {
        moved[i] = X[i] + 100.0f;
    }
    float a2[6] = {9, 9, 9, 9, 9, 9};
    // Same point count, joins and attribute flag as in the create, so the layout matches and the
    // GL names have to survive.
    g.FillFromLines(moved, Y, CONNECT, 6, 1, true, a2, N);
    EXPECT_EQ(g.m_vbo, vbo);
    EXPECT_EQ(g.m_vao, vao);
    EXPECT_EQ(BufferFloats(g.m_vbo, g.m_vertexdata.size()), g.m_vertexdata);
    // The first segment is horizontal, so its half-width offset changes y only and the first x is
    // exactly 0 + 100.
    EXPECT_EQ(BufferFloats(g.m_vbo, 1)[0], 100.0f);
    EXPECT_EQ(BufferFloats(g.m_vboorg, g.m_vertexorgdata.size()), g.m_vertexorgdata);
    EXPECT_EQ(BufferFloats(g.m_abo, 1)[0], 9.0f);
    EXPECT_EQ(BufferFloats(g.m_tbo, textures.size()), textures);
    EXPECT_EQ(g.m_indexlength, 24);

    OpenGLGeometry t;
    t.CreateFromTrianglesWithOrigin(X, Y, XR, YR, 6, false, nullptr, nullptr);
    GLuint tvbo = t.m_vbo;
    // The moved values serve as points and as origins, so both buffers must begin with 100.
    t.FillFromTrianglesWithOrigin(moved, Y, moved, YR, 6, false, nullptr, nullptr);
    EXPECT_EQ(t.m_vbo, tvbo);
    EXPECT_EQ(BufferFloats(t.m_vbo, 1)[0], 100.0f);
    EXPECT_EQ(BufferFloats(t.m_vboorg2, 1)[0], 100.0f);
    g.Destroy();
    t.Destroy();
}

TEST_F(GeometryGL, FillOfAnotherLayoutRebuilds)
{
    float x[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    float y[8] = {0, 1, 0, 1, 0, 1, 0, 1};
    int connect[4] = {0, 1, 1, 1};
    int ids[8] = {0, 0, 1, 1, 2, 2, 3, 3};
    // Each row creates a geometry and then fills it with input that needs other buffers; the last
    // row starts with no GL objects at all.
    struct Row
    {
        const char *name;
        std::function<void(OpenGLGeometry &)> create;
        std::function<void(OpenGLGeometry &)> fill;
        // Index count after the fill. 8 points as lines are 4 segments, so 4 * 6 = 24, and the
        // three joins of connect add 9 for 33. Points take one index each, triangles three.
        int indexlength;
    } rows[] = {
        {"more segments", [&](OpenGLGeometry &g) { g.CreateFromLines(x, y, nullptr, 4, 1, false, nullptr, nullptr); },
         [&](OpenGLGeometry &g) { g.FillFromLines(x, y, nullptr, 8, 1, false, nullptr, nullptr); }, 24},
        {"other joins", [&](OpenGLGeometry &g) { g.CreateFromLines(x, y, nullptr, 8, 1, false, nullptr, nullptr); },
         [&](OpenGLGeometry &g) { g.FillFromLines(x, y, connect, 8, 1, false, nullptr, nullptr); }, 33},
        {"attributes added",
         [&](OpenGLGeometry &g) { g.CreateFromLinesWithOrigin(x, y, connect, x, y, 8, 1, false, nullptr, nullptr); },
         [&](OpenGLGeometry &g) { g.FillFromLinesWithOrigin(x, y, connect, x, y, 8, 1, true, x, ids); }, 33},
        {"more points", [&](OpenGLGeometry &g) { g.CreateFromPoints(x, y, 2, false, nullptr, nullptr); },
         [&](OpenGLGeometry &g) { g.FillFromPoints(x, y, 8, false, nullptr, nullptr); }, 8},
        {"more triangles", [&](OpenGLGeometry &g) { g.CreateFromTriangles(x, y, 3, false, nullptr, nullptr); },
         [&](OpenGLGeometry &g) { g.FillFromTriangles(x, y, 6, false, nullptr, nullptr); }, 6},
        {"never created", [&](OpenGLGeometry &) {},
         [&](OpenGLGeometry &g) { g.FillFromTrianglesWithOrigin(x, y, x, y, 6, false, nullptr, nullptr); }, 6},
    };
    for (const Row &r : rows) {
        OpenGLGeometry g;
        r.create(g);
        r.fill(g);
        EXPECT_EQ(g.m_indexlength, r.indexlength) << r.name;
        EXPECT_EQ(BufferSize(g.m_ibo), r.indexlength * 4) << r.name;
        EXPECT_EQ(BufferSize(g.m_vbo), static_cast<GLint>(g.m_vertexdata.size() * 4)) << r.name;
        EXPECT_EQ(BufferFloats(g.m_vbo, g.m_vertexdata.size()), g.m_vertexdata) << r.name;
        g.Destroy();
    }
    // The added attributes come with their buffers.
    OpenGLGeometry g;
    // Index 2 is the "attributes added" row, so this has to follow when rows are moved or
    // inserted.
    rows[2].create(g);
    rows[2].fill(g);
    EXPECT_TRUE(g.m_hasattribute);
    EXPECT_TRUE(Attrib(g.m_vao, 4).enabled);
    EXPECT_TRUE(Attrib(g.m_vao, 5).enabled);
    g.Destroy();
}

TEST_F(GeometryGL, EmptyPointsDrawNothingHarmlessly)
{
    OpenGLGeometry g;
    // Null arrays go with length 0: there is nothing to read from them.
    g.CreateFromPoints(nullptr, nullptr, 0, false, nullptr, nullptr);
    EXPECT_EQ(g.m_indexlength, 0);
    // 0 and not -1: the buffer exists and is empty.
    EXPECT_EQ(BufferSize(g.m_vbo), 0);
    EXPECT_EQ(BufferSize(g.m_ibo), 0);

    QString dir = krztest::FixtureDir() + "/openglcl/shaders/";
    OpenGLProgram program;
    program.LoadProgram(dir + "plain.vert", dir + "plain.frag");
    OpenGLCLMSAARenderTarget target;
    target.CreateRGBA8(8, 8, 0, 0);
    glClearColor(0, 0, 0, 0);
    target.ClearAll();
    target.SetAsTarget();
    glViewport(0, 0, 8, 8);
    glUseProgram(program.m_program);
    glBindVertexArray(g.m_vao);
    // A count of 0 is legal for glDrawElements and draws nothing, so neither an error nor a pixel
    // may appear.
    glDrawElements(GL_POINTS, g.m_indexlength, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    glUseProgram(0);
    KRZ_EXPECT_NO_GL_ERROR();
    krztest::RGBA8Image pixels = krztest::ReadFramebufferRGBA8(target.fb_MSAAId, 8, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_TRUE(pixels.IsBlack(x, y));
        }
    }
    target.SetDefaultTarget();
    target.Destroy();
    g.Destroy();
}

TEST_F(GeometryGL, MeshVertexArrayReadsPackedVertexRecords)
{
    GL3DGeometry box;
    box.CreateFromUnitBox();
    EXPECT_EQ(box.m_IndexLength, 36);
    EXPECT_EQ(box.m_VertexData.size(), 36u);
    // One record is 17 floats, 68 bytes: 3 + 2 + 3 + 3 + 3 + 3.
    EXPECT_EQ(BufferSize(box.m_vbo), 36 * 68);
    EXPECT_EQ(ElementBinding(box.m_vao), box.m_ibo);
    // The box's vertex array is not bound at this point, so binding and clearing this target
    // leaves its index binding alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, box.m_ibo);
    GLint isize = 0;
    glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &isize);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    EXPECT_EQ(isize, 36 * 4);

    const GLint sizes[6] = {3, 2, 3, 3, 3, 3};
    // Running sum of the sizes times 4: the first 3 floats end at 12, 2 more at 20, then 12 bytes
    // each. 56 + 12 = 68 closes the record.
    const size_t offsets[6] = {0, 12, 20, 32, 44, 56};
    for (GLuint location = 0; location < 8; ++location) {
        AttribState s = Attrib(box.m_vao, location);
        if (location >= 6) {
            EXPECT_FALSE(s.enabled) << location;
            continue;
        }
        EXPECT_TRUE(s.enabled) << location;
        EXPECT_EQ(s.size, sizes[location]) << location;
        EXPECT_EQ(s.type, GL_FLOAT) << location;
        EXPECT_EQ(s.stride, 68) << location;
        EXPECT_EQ(s.offset, offsets[location]) << location;
        EXPECT_EQ(s.buffer, box.m_vbo) << location;
    }
    // The uploaded bytes are the records themselves.
    std::vector<float> first = BufferFloats(box.m_vbo, 17);
    EXPECT_EQ(first[0], -1.0f);
    EXPECT_EQ(first[1], -1.0f);
    EXPECT_EQ(first[2], -1.0f);

    GLuint vbo = box.m_vbo;
    GLuint ibo = box.m_ibo;
    GLuint vao = box.m_vao;
    box.Destroy();
    EXPECT_FALSE(glIsBuffer(vbo));
    EXPECT_FALSE(glIsBuffer(ibo));
    EXPECT_FALSE(glIsVertexArray(vao));

    GL3DGeometry grid;
    grid.CreateFromRegularUnitGrid(25);
    // 25 * 25 cells with 6 vertices each; the 50-cell grid below gives 50 * 50 * 6 = 15000 in the
    // same way.
    EXPECT_EQ(grid.m_IndexLength, 3750);
    EXPECT_EQ(BufferSize(grid.m_vbo), 3750 * 68);
    grid.Destroy();

    GL3DGeometry ocean;
    ocean.CreateFromInfiniteCenteredGrid(50);
    EXPECT_EQ(ocean.m_IndexLength, 15000);
    ocean.Destroy();
}

} // namespace
