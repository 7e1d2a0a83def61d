#pragma once

// Flat 2D shapes in pixels of the framebuffer last given to the painter
// (origin at its bottom-left corner): filled triangles and rectangles, regular
// polygons, lines of a width, rectangle outlines and gradient fills. The
// painter never sets the viewport; it leaves its framebuffer bound and the
// depth test off. Needs a current GL context; calls must not overlap (one
// shared vertex buffer).

#include "math/krzvector.h"
#include "openglcl/openglprogram.h"

#include <glad/gl.h>

#include <QString>

class KRZColorGradient;

class OpenGLShapePainter
{
public:
    QString m_AssetDir;
    GLuint m_RenderTarget = 0;
    int m_RenderTargetWidth = 0;
    int m_RenderTargetHeight = 0;
    GLuint VAO = 0;
    GLuint VBO = 0;
    OpenGLProgram *m_GLProgram_DrawPolygon = nullptr;
    OpenGLProgram *m_GLProgram_DrawPolygonGradient = nullptr;
    OpenGLProgram *m_GLProgram_DrawLine = nullptr;

    // assetdir: the folder of the shader files, ending in a separator.
    explicit OpenGLShapePainter(QString assetdir = QString());
    // Frees the program records only; GL objects live as long as the context.
    ~OpenGLShapePainter();
    OpenGLShapePainter(const OpenGLShapePainter &) = delete;
    OpenGLShapePainter &operator=(const OpenGLShapePainter &) = delete;

    // Throws the shader loader's integer when a program does not load.
    void LoadShaders();
    void UpdateRenderTargetProperties(GLuint target, int width, int height);

    // Triangles of three points each; a remainder of one or two points is ignored.
    void DrawPolygon(float *x, float *y, int length, KRZVector4 color);
    void DrawSquare(float xlt, float ylt, float width, float height, KRZVector4 color);
    void DrawRegularNGon(float x, float y, float r, int npoints, KRZVector4 color);
    // Each segment its own rectangle; segments of 0.01 px or less are skipped.
    void DrawLines(float *x, float *y, float width, int length, KRZVector4 color);
    void DrawLine(float x1, float y1, float x2, float y2, float lwidth, KRZVector4 color);
    void DrawSquareLine(float xlt, float ylt, float width, float height, float lwidth, KRZVector4 color);
    // At most ten stops reach the shader.
    void DrawPolygonGradient(float *x, float *y, int length, KRZColorGradient *grad, KRZVector2 dir);
    void DrawSquareGradient(float xlt, float ylt, float width, float height, KRZColorGradient *grad,
                            KRZVector2 dir);

private:
    bool Begin(OpenGLProgram *program);
    void End();
    void DrawBatch(const float *vertices, int count);
    // Triangles of the first 3 * triangles points, two per batch; u null: the
    // fill's fixed (u, v) pattern, else u per point and v = 0, 1, 1, 0, 1, 0.
    void DrawTriangleBatches(const float *x, const float *y, int triangles, const float *u);
};
