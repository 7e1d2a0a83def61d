#pragma once

// Meshes of Vertex records for the 3D scenery and terrain: a unit box, a
// regular grid and a grid whose outer ring reaches far out. Needs a current GL
// context except for the Make... steps.

#include "math/krzvector.h"

#include <glad/gl.h>

#include <vector>

// 17 floats, packed: attributes 0 position, 1 UV, 2 normal, 3 tangent,
// 4 bitangent, 5 colour.
struct Vertex
{
    KRZVector3 m_position;
    KRZVector2 m_UV;
    KRZVector3 m_normal;
    KRZVector3 m_tangent;
    KRZVector3 m_bitangent;
    KRZVector3 m_color;
};

// The cube [-1, 1]^3 as 36 vertices (positions only), drawn with indices 0 to 35.
extern const Vertex vertices_SKYBOX[36];
extern const GLuint indices_SKYBOX[36];

class GL3DGeometry
{
public:
    std::vector<Vertex> m_VertexData;
    std::vector<unsigned int> m_Indices;
    int m_IndexLength = 0;
    GLuint m_vbo = 0;
    GLuint m_ibo = 0;
    GLuint m_vao = 0;

    GL3DGeometry() = default;

    int CreateFrom(const Vertex *v, int vcount, const GLuint *i, int icount);
    int CreateFromUnitBox();
    int CreateFromRegularUnitGrid(int x);
    int CreateFromInfiniteCenteredGrid(int x);
    // Deletes the buffers and the vertex array; the names become 0.
    int Destroy();

    // The grid meshes alone (no GL calls): x by x cells over [-1, 1]^2 at
    // height -10; stretched, the outer ring reaches +-1000.
    static void MakeGrid(int x, bool stretched, std::vector<Vertex> &vertices,
                         std::vector<GLuint> &indices);
};
