/*
 * Draws flat shapes by turning each into triangles and streaming them, at most two per draw call,
 * through one vertex buffer. The public methods work out corner points; Begin then binds the
 * target, selects the program and sets its projection, the batches are uploaded and drawn, and End
 * unbinds the vertex objects and the texture. LoadShaders has to come first, because Begin
 * otherwise refuses and the shape is skipped. The framebuffer and its size are read anew at each
 * Begin, so a change of target applies from the next shape on.
 */
#include "openglcl/painters/openglshapepainter.h"

#include "interface/colors/krzcolorgradient.h"
#include "openglcl/painters/painterbatch.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The gradient program's stop uniforms: "colorstop_" and "colorstop_c" with
// the stop's number; spelled out so that a frame's legends build no names.
const char *const kStopNames[10] = {"colorstop_0", "colorstop_1", "colorstop_2", "colorstop_3",
                                    "colorstop_4", "colorstop_5", "colorstop_6", "colorstop_7",
                                    "colorstop_8", "colorstop_9"};
// Entry i must belong to the same stop as kStopNames[i], since both are looked up with one index.
// The length 10 matches the loop in DrawPolygonGradient.
const char *const kStopColorNames[10] = {"colorstop_c0", "colorstop_c1", "colorstop_c2",
                                         "colorstop_c3", "colorstop_c4", "colorstop_c5",
                                         "colorstop_c6", "colorstop_c7", "colorstop_c8",
                                         "colorstop_c9"};

} // namespace

OpenGLShapePainter::OpenGLShapePainter(QString assetdir) : m_AssetDir(std::move(assetdir)) {}

OpenGLShapePainter::~OpenGLShapePainter()
{
    delete m_GLProgram_DrawPolygon;
    delete m_GLProgram_DrawPolygonGradient;
    delete m_GLProgram_DrawLine;
}

// Each record is stored in its member before its load can throw, so the destructor still frees it.
// The buffer comes last: if a first load fails, VAO stays 0 and Begin turns down every draw.
void OpenGLShapePainter::LoadShaders()
{
    m_GLProgram_DrawLine = new OpenGLProgram();
    m_GLProgram_DrawLine->LoadProgram(m_AssetDir + "UILineDraw.vert", m_AssetDir + "UILineDraw.frag");
    m_GLProgram_DrawPolygon = new OpenGLProgram();
    m_GLProgram_DrawPolygon->LoadProgram(m_AssetDir + "UIPolygonDraw.vert",
                                         m_AssetDir + "UIPolygonDraw.frag");
    m_GLProgram_DrawPolygonGradient = new OpenGLProgram();
    m_GLProgram_DrawPolygonGradient->LoadProgram(m_AssetDir + "UIGradientDraw.vert",
                                                 m_AssetDir + "UIGradientDraw.frag");
    CreatePainterBatchBuffer(&VAO, &VBO);
}

void OpenGLShapePainter::UpdateRenderTargetProperties(GLuint target, int width, int height)
{
    m_RenderTarget = target;
    m_RenderTargetWidth = width;
    m_RenderTargetHeight = height;
}

bool OpenGLShapePainter::Begin(OpenGLProgram *program)
{
    // Before LoadShaders there is nothing to draw with.
    if (program == nullptr || program->m_program == 0 || VAO == 0) {
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_RenderTarget);
    glDisable(GL_DEPTH_TEST);
    // Must precede the callers' glUniform calls, which write to the program in use.
    glUseProgram(program->m_program);
    SetPainterProjection(program->m_program, m_RenderTargetWidth, m_RenderTargetHeight);
    return true;
}

void OpenGLShapePainter::End()
{
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Uploads kPainterBatchBytes whatever count is, so vertices must cover that size even for a single
// triangle; the callers pass 24 floats, six vertices of x, y, u, v. The caller binds VAO.
// Refilling the same storage works because GL keeps command order: an earlier draw still sees its
// own vertices.
void OpenGLShapePainter::DrawBatch(const float *vertices, int count)
{
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindBuffer(GL_ARRAY_BUFFER, VBO);
    glBufferSubData(GL_ARRAY_BUFFER, 0, kPainterBatchBytes, vertices);
    glDrawArrays(GL_TRIANGLES, 0, count);
}

void OpenGLShapePainter::DrawTriangleBatches(const float *x, const float *y, int triangles,
                                             const float *u)
{
    static const float fillUV[6][2] = {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}};
    static const float gradientV[6] = {0, 1, 1, 0, 1, 0};
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(VAO);
    for (int t = 0; t < triangles; t += 2) {
        // With 3 triangles the first pass draws 6 points and the second 3 * min(2, 1) = 3,
        // starting at point 6. The unused half of that last batch is uploaded as zeros and not
        // drawn.
        const int count = 3 * std::min(2, triangles - t);
        float batch[24] = {};
        for (int i = 0; i < count; ++i) {
            const int p = 3 * t + i;
            batch[4 * i] = x[p];
            batch[4 * i + 1] = y[p];
            batch[4 * i + 2] = u != nullptr ? u[p] : fillUV[i][0];
            batch[4 * i + 3] = u != nullptr ? gradientV[i] : fillUV[i][1];
        }
        DrawBatch(batch, count);
    }
}

void OpenGLShapePainter::DrawPolygon(float *x, float *y, int length, KRZVector4 color)
{
    // One whole triangle is enough to draw.
    const int triangles = length / 3;
    // The count is tested before Begin, so a shape without a whole triangle changes no GL state.
    if (triangles < 1 || !Begin(m_GLProgram_DrawPolygon)) {
        return;
    }
    glUniform4f(glGetUniformLocation(m_GLProgram_DrawPolygon->m_program, "inColor"), color.x, color.y,
                color.z, color.w);
    DrawTriangleBatches(x, y, triangles, nullptr);
    End();
}

void OpenGLShapePainter::DrawSquare(float xlt, float ylt, float width, float height, KRZVector4 color)
{
    // Two triangles sharing a diagonal. For (10, 20, 30, 5) they are (10, 25), (10, 20), (40, 20)
    // and (40, 20), (40, 25), (10, 25).
    float x[6] = {xlt, xlt, xlt + width, xlt + width, xlt + width, xlt};
    float y[6] = {ylt + height, ylt, ylt, ylt, ylt + height, ylt + height};
    DrawPolygon(x, y, 6, color);
}

// A fan of npoints triangles, each made of two neighbouring rim points and the centre. Angle 0
// points along +y, so 4 points with r = 10 around (0, 0) start at (0, 10) and go on to (10, 0): a
// diamond, not an upright square.
void OpenGLShapePainter::DrawRegularNGon(float x, float y, float r, int npoints, KRZVector4 color)
{
    if (npoints <= 0) {
        return;
    }
    std::vector<float> px(static_cast<size_t>(3 * npoints));
    std::vector<float> py(static_cast<size_t>(3 * npoints));
    for (int i = 0; i < npoints; ++i) {
        const float a0 = static_cast<float>(i) * 2.0f * 3.14159f / static_cast<float>(npoints);
        const float a1 = static_cast<float>(i + 1) * 2.0f * 3.14159f / static_cast<float>(npoints);
        const size_t k = static_cast<size_t>(3 * i);
        px[k] = x + std::sin(a0) * r;
        py[k] = y + std::cos(a0) * r;
        px[k + 1] = x + std::sin(a1) * r;
        py[k + 1] = y + std::cos(a1) * r;
        px[k + 2] = x;
        py[k + 2] = y;
    }
    DrawPolygon(px.data(), py.data(), 3 * npoints, color);
}

void OpenGLShapePainter::DrawLines(float *x, float *y, float width, int length, KRZVector4 color)
{
    if (length < 2 || !Begin(m_GLProgram_DrawLine)) {
        return;
    }
    glUniform4f(glGetUniformLocation(m_GLProgram_DrawLine->m_program, "inColor"), color.x, color.y,
                color.z, color.w);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(VAO);
    const float h = width * 0.5f;
    for (int i = 0; i + 1 < length; ++i) {
        const float x0 = x[i];
        const float y0 = y[i];
        const float x1 = x[i + 1];
        const float y1 = y[i + 1];
        const float dx = x0 - x1;
        const float dy = y0 - y1;
        const float L = std::sqrt(dx * dx + dy * dy);
        // Written as a negation so that a NaN length is skipped too; it also keeps the divisions
        // below away from zero.
        if (!(L > 0.01f)) {
            continue;
        }
        // (nx, ny) is the segment's normal, half the line width long. From (0, 0) to (10, 0) with
        // width 4, dx = -10 and L = 10 give (0, -2), so the rectangle spans y from -2 to 2.
        const float nx = -dy / L * h;
        const float ny = dx / L * h;
        // The third value of each vertex is 0 along one long edge and 1 along the other, so it
        // runs across the line's width.
        const float batch[24] = {
            x0 - nx, y0 - ny, 0, 0, //
            x0 + nx, y0 + ny, 1, 1, //
            x1 - nx, y1 - ny, 0, 1, //
            x1 + nx, y1 + ny, 1, 1, //
            x1 - nx, y1 - ny, 0, 0, //
            x0 + nx, y0 + ny, 1, 0, //
        };
        DrawBatch(batch, 6);
    }
    End();
}

void OpenGLShapePainter::DrawLine(float x1, float y1, float x2, float y2, float lwidth, KRZVector4 color)
{
    float x[2] = {x1, x2};
    float y[2] = {y1, y2};
    DrawLines(x, y, lwidth, 2, color);
}

void OpenGLShapePainter::DrawSquareLine(float xlt, float ylt, float width, float height, float lwidth,
                                        KRZVector4 color)
{
    // The first corner is repeated to close the outline. Lines are centred on their points, so
    // half of lwidth falls outside the rectangle.
    float x[5] = {xlt, xlt + width, xlt + width, xlt, xlt};
    float y[5] = {ylt, ylt, ylt + height, ylt + height, ylt};
    DrawLines(x, y, lwidth, 5, color);
}

void OpenGLShapePainter::DrawPolygonGradient(float *x, float *y, int length, KRZColorGradient *grad,
                                             KRZVector2 dir)
{
    const int triangles = length / 3;
    if (triangles < 1 || !Begin(m_GLProgram_DrawPolygonGradient)) {
        return;
    }
    const GLuint program = m_GLProgram_DrawPolygonGradient->m_program;
    glUniform1f(glGetUniformLocation(program, "alpha"), 1.0f);
    // A restored ramp may have lists of unequal length: pair only what both have.
    const int stops = grad == nullptr ? 0
                                      : static_cast<int>(std::min(grad->m_Gradient_Stops.size(),
                                                                  grad->m_Gradient_Colors.size()));
    // All ten stops are written for each shape because uniforms keep their values between draws.
    // Unused ones go to 1e30, far beyond the 0 to 1 range of u, in white; a null grad leaves all
    // ten unused.
    for (int i = 0; i < 10; ++i) {
        const GLint s = glGetUniformLocation(program, kStopNames[i]);
        const GLint c = glGetUniformLocation(program, kStopColorNames[i]);
        if (i < stops) {
            const ColorF &color = grad->m_Gradient_Colors.at(i);
            glUniform1f(s, grad->m_Gradient_Stops.at(i));
            glUniform4f(c, color.r, color.g, color.b, color.a);
        } else {
            glUniform1f(s, 1e30f);
            glUniform4f(c, 1.0f, 1.0f, 1.0f, 1.0f);
        }
    }

    // Leaves out a remainder of one or two points, so undrawn points cannot stretch the gradient.
    const int points = 3 * triangles;
    float tmax = -1e30f;
    float tmin = 1e30f;
    float minx = x[0];
    float miny = y[0];
    for (int p = 0; p < points; ++p) {
        const float t = dir.x * x[p] + dir.y * y[p];
        if (t > tmax) {
            tmax = t;
        }
        if (t < tmin) {
            tmin = t;
            minx = x[p];
            miny = y[p];
        }
    }
    // All points at one value along dir (dir (0, 0) included): the first stop's
    // colour everywhere rather than 0 / 0.
    const float range = tmax - tmin;
    std::vector<float> u(static_cast<size_t>(points), 0.0f);
    if (range > 0.0f && std::isfinite(range)) {
        for (int p = 0; p < points; ++p) {
            // Distance along dir from the lowest point, divided by the whole range; the length of
            // dir cancels out. With x from 10 to 40 and dir (2, 0) the range is 80 - 20 = 60, and
            // x = 25 gives 15 * 2 / 60 = 0.5.
            u[static_cast<size_t>(p)] =
                std::fabs(((x[p] - minx) * dir.x + (y[p] - miny) * dir.y) / range);
        }
    }
    DrawTriangleBatches(x, y, triangles, u.data());
    End();
}

// The ramp follows dir, not the corner order: dir (0, 1) with a positive height puts u = 0 at ylt
// and u = 1 at ylt + height.
void OpenGLShapePainter::DrawSquareGradient(float xlt, float ylt, float width, float height,
                                            KRZColorGradient *grad, KRZVector2 dir)
{
    float x[6] = {xlt, xlt, xlt + width, xlt + width, xlt + width, xlt};
    float y[6] = {ylt + height, ylt, ylt, ylt, ylt + height, ylt + height};
    DrawPolygonGradient(x, y, 6, grad, dir);
}
