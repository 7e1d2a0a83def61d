/*
 * Fills host arrays with Vertex records and uploads them as one vertex buffer, one index buffer
 * and a vertex array that ties them together. The box and both grids end in CreateFrom, which
 * first deletes the previous GL objects and then keeps its own copy of the mesh. MakeGrid does the
 * grid arithmetic without GL, so it can run without a context.
 */
#include "openglcl/models/gl3dgeometry.h"
#include "openglcl/openglprogram.h"

#include <cstddef>

// The attribute pointers read two or three consecutive floats from each vector, so an extra member
// or a virtual function in those classes must stop the build.
static_assert(sizeof(KRZVector2) == 8 && sizeof(KRZVector3) == 12, "vectors are packed floats");
static_assert(sizeof(Vertex) == 68, "a Vertex is 17 packed floats");

namespace {

// Sets the position alone; the other fields keep what their default constructors give.
Vertex At(float x, float y, float z)
{
    Vertex v;
    v.m_position = KRZVector3(x, y, z);
    return v;
}

} // namespace

const Vertex vertices_SKYBOX[36] = {
    // z = -1
    At(-1, -1, -1), At(-1, 1, -1), At(1, -1, -1), At(1, 1, -1), At(1, -1, -1), At(-1, 1, -1),
    // x = -1
    At(-1, -1, -1), At(-1, -1, 1), At(-1, 1, -1), At(-1, 1, 1), At(-1, 1, -1), At(-1, -1, 1),
    // x = 1
    At(1, -1, 1), At(1, -1, -1), At(1, 1, 1), At(1, 1, -1), At(1, 1, 1), At(1, -1, -1),
    // z = 1
    At(-1, 1, 1), At(-1, -1, 1), At(1, 1, 1), At(1, -1, 1), At(1, 1, 1), At(-1, -1, 1),
    // y = 1
    At(1, 1, -1), At(-1, 1, -1), At(1, 1, 1), At(-1, 1, 1), At(1, 1, 1), At(-1, 1, -1),
    // y = -1
    At(-1, -1, 1), At(-1, -1, -1), At(1, -1, -1), At(-1, -1, 1), At(1, -1, -1), At(1, -1, 1),
};

// Corners are repeated for each triangle rather than shared, so the index list simply counts up.
const GLuint indices_SKYBOX[36] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                   12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                   24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35};

// Replaces whatever mesh was held. Negative counts become 0, and an empty mesh still gets its
// vertex array and buffers, with m_IndexLength 0.
int GL3DGeometry::CreateFrom(const Vertex *v, int vcount, const GLuint *i, int icount)
{
    Destroy();
    vcount = vcount > 0 ? vcount : 0;
    icount = icount > 0 ? icount : 0;
    m_IndexLength = icount;
    // Copies first: the input may be our own host arrays.
    std::vector<Vertex> vertices(v, v + vcount);
    std::vector<unsigned int> indices(i, i + icount);
    m_VertexData.swap(vertices);
    m_Indices.swap(indices);

    glGenVertexArrays(1, &m_vao);
    glBindVertexArray(m_vao);

    glGenBuffers(1, &m_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vcount) * static_cast<GLsizeiptr>(sizeof(Vertex)),
                 m_VertexData.data(), GL_STATIC_DRAW);

    glGenBuffers(1, &m_ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(icount) * 4, m_Indices.data(),
                 GL_STATIC_DRAW);

    struct Attribute
    {
        GLint components;
        size_t offset;
    };
    const Attribute attributes[6] = {
        {3, offsetof(Vertex, m_position)}, {2, offsetof(Vertex, m_UV)},
        {3, offsetof(Vertex, m_normal)},   {3, offsetof(Vertex, m_tangent)},
        {3, offsetof(Vertex, m_bitangent)}, {3, offsetof(Vertex, m_color)},
    };
    // Each pointer call captures the buffer bound to GL_ARRAY_BUFFER at that moment, so m_vbo must
    // still be bound here. The loop counter is the shader location.
    for (GLuint a = 0; a < 6; ++a) {
        glVertexAttribPointer(a, attributes[a].components, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void *>(attributes[a].offset));
        glEnableVertexAttribArray(a);
    }

    // The vertex array goes first: the element buffer binding is part of its state, and unbinding
    // that buffer while it is bound would strip the mesh of its indices.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return 0;
}

int GL3DGeometry::CreateFromUnitBox()
{
    return CreateFrom(vertices_SKYBOX, 36, indices_SKYBOX, 36);
}

void GL3DGeometry::MakeGrid(int x, bool stretched, std::vector<Vertex> &vertices,
                            std::vector<GLuint> &indices)
{
    vertices.clear();
    indices.clear();
    // Also keeps the division below away from zero; callers then create an empty mesh.
    if (x <= 0) {
        return;
    }
    // Cell size: x = 4 gives 0.5, with cells starting at -1, -0.5, 0 and 0.5.
    const float cs = 2.0f / static_cast<float>(x);
    // The cast comes first so that the whole product is computed in size_t rather than int.
    vertices.reserve(static_cast<size_t>(6) * x * x);
    indices.reserve(static_cast<size_t>(6) * x * x);
    for (int R = 0; R < x; ++R) {
        for (int K = 0; K < x; ++K) {
            float X0 = static_cast<float>(K) * cs - 1.0f;
            // The same formula as the next cell's X0, so neighbours meet at exactly equal floats
            // and leave no cracks.
            float X1 = static_cast<float>(K + 1) * cs - 1.0f;
            float Z0 = static_cast<float>(R) * cs - 1.0f;
            float Z1 = static_cast<float>(R + 1) * cs - 1.0f;
            // Only the outer edges move. With x = 4 the columns become -1000 to -0.5, -0.5 to 0, 0
            // to 0.5 and 0.5 to 1000; with x = 1 the single cell spans -1000 to 1000.
            if (stretched) {
                if (K == 0) {
                    X0 = -1000.0f;
                }
                if (K == x - 1) {
                    X1 = 1000.0f;
                }
                if (R == 0) {
                    Z0 = -1000.0f;
                }
                if (R == x - 1) {
                    Z1 = 1000.0f;
                }
            }
            // Two triangles on either side of the diagonal from (X1, Z0) to (X0, Z1), both wound
            // the same way. Nothing is shared between cells, so x = 4 makes 16 * 6 = 96 vertices.
            const float corners[6][2] = {{X0, Z0}, {X1, Z0}, {X0, Z1}, {X1, Z1}, {X0, Z1}, {X1, Z0}};
            for (const auto &c : corners) {
                indices.push_back(static_cast<GLuint>(vertices.size()));
                vertices.push_back(At(c[0], -10.0f, c[1]));
            }
        }
    }
}

int GL3DGeometry::CreateFromRegularUnitGrid(int x)
{
    std::vector<Vertex> vertices;
    std::vector<GLuint> indices;
    MakeGrid(x, false, vertices, indices);
    return CreateFrom(vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                      static_cast<int>(indices.size()));
}

int GL3DGeometry::CreateFromInfiniteCenteredGrid(int x)
{
    std::vector<Vertex> vertices;
    std::vector<GLuint> indices;
    MakeGrid(x, true, vertices, indices);
    return CreateFrom(vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                      static_cast<int>(indices.size()));
}

// The host arrays and m_IndexLength stay, which lets CreateFrom be handed this object's own
// arrays.
int GL3DGeometry::Destroy()
{
    deleteBuffer(m_vbo);
    deleteBuffer(m_ibo);
    if (m_vao != 0) {
        glDeleteVertexArrays(1, &m_vao);
        m_vao = 0;
    }
    return 0;
}
