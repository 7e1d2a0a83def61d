/*
 * Draws a model's points straight from a shared OpenCL/OpenGL buffer, coloured by the style's
 * first gradient. OnDrawGeo checks the buffer, asks DrawCount how many points are valid, brings
 * the GL side up to date and then draws, with SpeedRange giving the limits of the colour scale.
 * The order matters: the copy from OpenCL must come before the draw call, or old positions would
 * be shown.
 */
#include "interface/layer/geo/uimodelpointlayer.h"

#include "interface/layer/geo/geodrawuniforms.h"
#include "interface/layer/geo/rasterdrawing.h"
#include "openglcl/openglclmanager.h"
#include "openglcl/openglprogram.h"
#include "openglcl/textures/openglclbuffer.h"

#include <algorithm>

namespace
{
constexpr float PointSize = 5.0f;
}

UIModelPointLayer::UIModelPointLayer(OpenGLCLDataBuffer<float> *data, float shiftx, float shifty)
    : UIGeoLayer(GeoProjection::GetGeneric(), BoundingBox(0.0, 1.0, 0.0, 1.0), "Model Points Layer", false, "Model",
                 false),
      m_Data(data), m_Created(true), m_ShiftX(shiftx), m_ShiftY(shifty)
{
    m_IsNative = true;
    m_IsModel = true;
}

// Without m_NDrawItemsSet the count has no meaning and nothing is drawn. Otherwise it is held
// within the buffer: with room for 1000 points, 1500 gives 1000 and -3 gives 0.
int UIModelPointLayer::DrawCount(const OpenGLCLDataBuffer<float> &data)
{
    if (!data.m_NDrawItemsSet) {
        return 0;
    }
    const long long capacity = static_cast<long long>(data.m_dims[0]);
    return static_cast<int>(std::clamp<long long>(data.m_NDrawItems, 0, capacity));
}

void UIModelPointLayer::SpeedRange(const KRZStyle &style, float *hmin, float *hmax)
{
    const KRZInterval &b1 = style.m_Intervalb1;
    const bool unset = b1.m_min == 0.0f && b1.m_max == 0.0f;
    // The negated comparison also catches equal, reversed and NaN limits. So 0 to 0 and 2 to 2
    // both become 0 to 1, while 0.5 to 3 is kept.
    if (unset || !(b1.m_max > b1.m_min)) {
        *hmin = 0.0f;
        *hmax = 1.0f;
        return;
    }
    *hmin = b1.m_min;
    *hmax = b1.m_max;
}

void UIModelPointLayer::OnDrawGeo(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *)
{
    OpenGLCLDataBuffer<float> *data = CurrentData();
    if (!m_Created || !GetDrawLook().draw || data == nullptr || !data->m_created || !data->m_bound) {
        return;
    }
    const int count = DrawCount(*data);
    // Leaving here spares the copy from OpenCL and leaves the GL state untouched.
    if (count <= 0) {
        return;
    }
    // Copy mode: the kernels wrote the CL side; nothing happens on a shared context.
    data->UpdateGLFromCL(m->q);
    if (data->m_second != nullptr) {
        data->m_second->UpdateGLFromCL(m->q);
    }

    const KRZStyle style = GetStyle();
    glDisable(GL_DEPTH_TEST);
    const GLuint p = m->m_GLProgram_particles->m_program;
    glUseProgram(p);
    GeoDrawUniforms::SetIdentity(p, "matrix");
    glUniform1f(glGetUniformLocation(p, "alpha"), 1.0f - style.m_Transparancy);
    float hmin = 0.0f;
    float hmax = 1.0f;
    SpeedRange(style, &hmin, &hmax);
    glUniform1f(glGetUniformLocation(p, "h_max"), hmax);
    glUniform1f(glGetUniformLocation(p, "h_min"), hmin);
    // The shift is taken off the view instead of being added to each point: a translation of
    // 500100 with a shift of 500000 reaches the shader setup as 100.
    GeoDrawUniforms::SetWindow(p, s, s.translation_x - m_ShiftX, s.translation_y - m_ShiftY);
    BindRasterColorStops(p, style.m_ColorGradientb1, "colorstop_");
    glPointSize(PointSize);
    glBindVertexArray(data->m_vao);
    glDrawArrays(GL_POINTS, 0, count);
    glBindVertexArray(0);
    glUseProgram(0);
}

LayerInfo UIModelPointLayer::GetInfo()
{
    LayerInfo info;
    info.Add("Type", "Model Point Layer", false);
    info.Add("FileName", m_File, false);
    info.Add("Name", m_Name, false);
    info.Add(UIGeoLayer::GetInfo());
    return info;
}
