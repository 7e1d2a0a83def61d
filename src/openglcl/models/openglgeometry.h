#pragma once

// GPU geometry from flat coordinate arrays: points, triangles, thick lines and
// the unit quad. Each Create first builds the host arrays (the Make... steps,
// which need no GL) and then uploads them; the Fill... forms refresh the
// vertex buffers of a geometry made by the matching Create. Needs a current
// GL context except for the Make... steps.

#include <glad/gl.h>

#include <vector>

class OpenGLGeometry
{
public:
    std::vector<float> m_vertexdata;
    std::vector<float> m_colordata;
    std::vector<float> m_texcoorddata;
    std::vector<float> m_vertexorgdata;
    std::vector<float> m_vertexorg2data;
    std::vector<int> m_indices;
    std::vector<float> m_numberattributes;
    std::vector<int> m_numberindex;
    GLuint m_vao = 0;
    GLuint m_vbo = 0;
    GLuint m_vbocolor = 0;
    GLuint m_vboorg = 0;
    GLuint m_vboorg2 = 0;
    GLuint m_tbo = 0;
    GLuint m_ibo = 0;
    int m_indexlength = 0;
    bool m_hasattribute = false;
    GLuint m_nbo = 0;
    GLuint m_abo = 0;

    OpenGLGeometry() = default;

    int CreateUnitQuad();
    int CreateFromPoints(float *x, float *y, int length, bool with_attribute, float *a, int *n);
    int FillFromPoints(float *x, float *y, int length, bool with_attribute, float *a, int *n);
    int CreateFrom3DPointsWithColor(float *x, float *y, float *z, float *r, float *g, float *b,
                                    int length, float *a, int *n);
    int CreateFromTriangles(float *x, float *y, int length, bool with_attribute, float *a, int *n);
    int FillFromTriangles(float *x, float *y, int length, bool with_attribute, float *a, int *n);
    int CreateFromTrianglesWithOrigin(float *x, float *y, float *xr, float *yr, int length,
                                      bool with_attribute, float *a, int *n);
    int FillFromTrianglesWithOrigin(float *x, float *y, float *xr, float *yr, int length,
                                    bool with_attribute, float *a, int *n);
    int CreateFromLines(float *x, float *y, int *connect, int length, int width, bool with_attribute,
                        float *a, int *n);
    int FillFromLines(float *x, float *y, int *connect, int length, int width, bool with_attribute,
                      float *a, int *n);
    int CreateFromLinesWithOrigin(float *x, float *y, int *connect, float *xr, float *yr, int length,
                                  int width, bool with_attribute, float *a, int *n);
    int FillFromLinesWithOrigin(float *x, float *y, int *connect, float *xr, float *yr, int length,
                                int width, bool with_attribute, float *a, int *n);

    // Deletes every GL object it holds; the names become 0.
    int Destroy();

    // Host arrays alone, as the matching Create makes them (no GL calls).
    void MakeUnitQuad();
    void MakePoints(const float *x, const float *y, int length, bool with_attribute);
    void MakeTriangles(const float *x, const float *y, const float *xr, const float *yr, int length,
                       bool with_attribute);
    void MakeLines(const float *x, const float *y, const int *connect, const float *xr,
                   const float *yr, int length, bool with_attribute, const float *a, const int *n);
    // What a line fill computes into the arrays of a Create of the same layout:
    // segments of length 1e-6 or less keep their slots' contents.
    void RefillLines(const float *x, const float *y, const int *connect, const float *xr,
                     const float *yr, int length, bool with_attribute, const float *a, const int *n);

    // Joined segments of a line input: connect[j] > 0 for any segment j.
    static int CountJoins(const int *connect, int length);

private:
    enum Kind
    {
        KIND_NONE,
        KIND_UNITQUAD,
        KIND_POINTS,
        KIND_POINTS3DCOLOR,
        KIND_TRIANGLES,
        KIND_TRIANGLESORIGIN,
        KIND_LINES,
        KIND_LINESORIGIN
    };
    // The layout of the last Create, so that a fill of another layout rebuilds
    // instead of writing past the arrays.
    Kind m_kind = KIND_NONE;
    int m_layoutlength = 0;
    int m_layoutjoins = 0;

    bool SameLayout(Kind kind, int length, int joins, bool with_attribute) const;
    void RememberLayout(Kind kind, int length, int joins);
    void LineArrays(const float *x, const float *y, const int *connect, const float *xr,
                    const float *yr, int length, bool with_attribute, const float *a, const int *n,
                    bool refill);
    void UploadLines(bool with_origin);
    void UploadTriangles(bool with_origin);
};
