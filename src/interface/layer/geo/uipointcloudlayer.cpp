/*
 * Draws a loaded point cloud as coloured points in a 2D or a 3D pass. Initialize takes the cloud,
 * OnPrepare copies it to float vectors through CopyPoints and uploads them, and both draw passes
 * end in the shared DrawPoints. Before OnPrepare has built the geometry, and after OnDestroy, the
 * draws return at once. RestoreLayer reads the cloud again from the path stored in the scene.
 */
#include "interface/layer/geo/uipointcloudlayer.h"

#include "interface/glplot/gl3dcamera.h"
#include "interface/layer/geo/geodrawuniforms.h"
#include "interface/layer/geo/rasterdrawing.h"
#include "io/pdal/iopdal.h"
#include "io/serialization/krzserialize.h"
#include "openglcl/models/openglgeometry.h"
#include "openglcl/openglclmanager.h"
#include "openglcl/openglprogram.h"
#include "spatial/geo/pointcloud/pointcloud.h"

#include <QJsonObject>

namespace
{

constexpr float PointSize = 3.0f;
// The attachments after the colour one hold camera-relative positions and
// normals that a point program cannot write.
constexpr int FirstDataAttachment = 1;
constexpr int LastDataAttachment = 6;

// The mask is context state that outlives the draw, so a call with false needs a matching call
// with true. Indices 1 to 6 stay below the 8 draw buffers that OpenGL guarantees.
void SetDataAttachmentWrites(bool on)
{
    for (int i = FirstDataAttachment; i <= LastDataAttachment; i++) {
        glColorMaski(static_cast<GLuint>(i), on, on, on, on);
    }
}

} // namespace

UIPointCloudLayer::UIPointCloudLayer() { m_IsGeo = true; }

UIPointCloudLayer::UIPointCloudLayer(PointCloud *p, QString name, bool file, QString filepath, bool native)
{
    m_IsGeo = true;
    Initialize(p, name, file, filepath, native);
}

UIPointCloudLayer::~UIPointCloudLayer()
{
    // GL objects are released by OnDestroy on the render thread.
    delete m_Geometry;
}

// Needs a non-null cloud, as the projection and the extent are taken from it. Shared by the
// constructor and RestoreLayer.
void UIPointCloudLayer::Initialize(PointCloud *p, QString name, bool file, QString filepath, bool native)
{
    UIGeoLayer::Initialize(p->GetProjection(), p->GetBoundingBox(), name, file, filepath, false);
    m_PointCloud = p;
    m_IsNative = native;
    m_IsLayerSaveAble = true;
    m_Created = true;
}

void UIPointCloudLayer::CopyPoints()
{
    const int n = m_PointCloud != nullptr ? m_PointCloud->m_PointCount : 0;
    for (std::vector<float> *v : {&m_PosX, &m_PosY, &m_PosZ, &m_ColorR, &m_ColorG, &m_ColorB}) {
        // The zeros stay in the colour vectors when the cloud has no colours.
        v->assign(static_cast<size_t>(n), 0.0f);
    }
    for (size_t i = 0; i < static_cast<size_t>(n); i++) {
        m_PosX[i] = static_cast<float>(m_PointCloud->m_PosX[i]);
        m_PosY[i] = static_cast<float>(m_PointCloud->m_PosY[i]);
        m_PosZ[i] = static_cast<float>(m_PointCloud->m_PosZ[i]);
        if (m_PointCloud->m_HasColor) {
            m_ColorR[i] = m_PointCloud->m_ColorR[i];
            m_ColorG[i] = m_PointCloud->m_ColorG[i];
            m_ColorB[i] = m_PointCloud->m_ColorB[i];
        }
    }
}

void UIPointCloudLayer::OnPrepare(OpenGLCLManager *, GeoWindowState)
{
    CopyPoints();
    const int n = int(m_PosX.size());
    if (m_Geometry == nullptr) {
        m_Geometry = new OpenGLGeometry();
    }
    m_Geometry->CreateFrom3DPointsWithColor(m_PosX.data(), m_PosY.data(), m_PosZ.data(), m_ColorR.data(),
                                            m_ColorG.data(), m_ColorB.data(), n, nullptr, nullptr);
    m_IsPrepared = true;
}

void UIPointCloudLayer::OnDestroy(OpenGLCLManager *)
{
    if (m_Geometry != nullptr) {
        m_Geometry->Destroy();
        delete m_Geometry;
        // Cleared so that the destructor does not delete it again and the next OnPrepare builds a
        // new one.
        m_Geometry = nullptr;
    }
    m_IsPrepared = false;
}

// The caller must have made the program current, since glUniform calls act on the current program.
// It is released at the end, so a caller sets its own uniforms first.
void UIPointCloudLayer::DrawPoints(unsigned int program, const KRZStyle &style)
{
    GeoDrawUniforms::SetIdentity(program, "matrix");
    glUniform1f(glGetUniformLocation(program, "alpha"), 1.0f - style.m_Transparancy);
    glUniform1f(glGetUniformLocation(program, "h_max"), 1.0f);
    glUniform1f(glGetUniformLocation(program, "h_min"), 0.0f);
    BindRasterColorStops(program, style.m_ColorGradientb1, "colorstop_");
    glPointSize(PointSize);
    glBindVertexArray(m_Geometry->m_vao);
    glDrawArrays(GL_POINTS, 0, m_Geometry->m_indexlength);
    glBindVertexArray(0);
    glUseProgram(0);
}

void UIPointCloudLayer::OnDrawGeo(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *)
{
    if (s.is_3d || m_Geometry == nullptr || m_Geometry->m_indexlength <= 0) {
        return;
    }
    const KRZStyle style = GetStyle();
    // Without the depth test, points later in the buffer paint over earlier ones.
    glDisable(GL_DEPTH_TEST);
    const GLuint p = m->m_GLProgram_pointcloud->m_program;
    glUseProgram(p);
    GeoDrawUniforms::SetWindow(p, s, s.translation_x, s.translation_y);
    DrawPoints(p, style);
}

void UIPointCloudLayer::OnDraw3D(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *)
{
    if (s.Camera3D == nullptr || m_Geometry == nullptr || m_Geometry->m_indexlength <= 0) {
        return;
    }
    // Depth writes and the depth test let nearer points hide farther ones in whatever order they
    // are stored.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    const KRZStyle style = GetStyle();
    const GLuint p = m->m_GLProgram_pointcloud3d->m_program;
    glUseProgram(p);
    KRZMatrix4x4 camera = s.Camera3D->m_CameraMatrix;
    glUniformMatrix4fv(glGetUniformLocation(p, "CMatrix"), 1, GL_FALSE, camera.GetMatrixDataPtr());
    SetDataAttachmentWrites(false);
    DrawPoints(p, style);
    SetDataAttachmentWrites(true);
}

void UIPointCloudLayer::SaveLayer(QJsonObject *obj)
{
    // A native layer, or one without a file, leaves the object untouched.
    if (m_IsNative || !m_IsFile) {
        return;
    }
    SaveFileLayerKeys(obj, "PointCloudFile");
}

void UIPointCloudLayer::RestoreLayer(QJsonObject *obj)
{
    QString path;
    QString name;
    KRZSerialize::ToString(obj, "PointCloudFile", path, QString());
    KRZSerialize::ToString(obj, "Name", name, QString());
    PointCloud *cloud = nullptr;
    try {
        // A read failure arrives as a thrown int and is treated like a null result: the layer is
        // marked as not existing. Other exception types pass through.
        cloud = ReadPointCloud(path);
    } catch (int) {
        cloud = nullptr;
    }
    if (cloud == nullptr) {
        m_Exists = false;
        return;
    }
    // The saved style and CRS follow Initialize, which hands over the cloud's own projection and
    // would otherwise replace the restored one.
    Initialize(cloud, name, true, path, false);
    RestoreStyleKey(obj);
    RestoreCRSKey(obj);
}
