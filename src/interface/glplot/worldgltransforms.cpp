/*
 * Converts a coarse grid of view positions into another coordinate system and hands the result to
 * shaders as two textures. The manager keeps one transform per projection pair and counts its
 * uses: ResetRefsZero clears the counts, Add counts or creates, and RemoveWithRefsZero drops what
 * was not asked for in between. UpdateFromWindowState then refills the grids that remain for the
 * current view. Generic transforms take part in the counting but have no grid and no textures.
 */
#include "interface/glplot/worldgltransforms.h"

#include "common/error/krzerror.h"
#include "common/glclutil/openclutil.h"
#include "openglcl/openglclmanager.h"
#include "openglcl/textures/openglcltexture.h"

namespace
{

void UploadGrid(OpenGLCLTexture *texture, int width, int height, const std::vector<float> &values)
{
    glBindTexture(GL_TEXTURE_2D, texture->m_texgl);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RED, GL_FLOAT, values.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Takes the pointer by reference so that the caller's member becomes null. The manager's list must
// lose the entry before the delete, or it would keep a dangling pointer.
void DestroyTexture(OpenGLCLManager *m, OpenGLCLTexture *&texture)
{
    if (texture == nullptr) {
        return;
    }
    m->m_GLCLTextureList.removeAll(texture);
    texture->Destroy();
    delete texture;
    texture = nullptr;
}

} // namespace

// After Destroy both texture pointers are null and these deletes do nothing.
WorldGLTransform::~WorldGLTransform()
{
    delete m_TextureX;
    delete m_TextureY;
    FreeHostSide();
}

void WorldGLTransform::FreeHostSide()
{
    // Swapping with an empty temporary gives the memory back, which clear() alone would not do.
    std::vector<double>().swap(p_x);
    std::vector<double>().swap(p_y);
    std::vector<float>().swap(pf_x);
    std::vector<float>().swap(pf_y);
    delete transformer;
    transformer = nullptr;
}

OpenGLCLTexture *WorldGLTransform::MakeGLOnlyTexture(OpenGLCLManager *m)
{
    auto *texture = new OpenGLCLTexture();
    texture->Create2DRF32Linear(m->context, m_x, m_y, 0.0f, true, false);
    return texture;
}

void WorldGLTransform::Create(OpenGLCLManager *m, int x, int y, GeoProjection from, GeoProjection to)
{
    m_xorg = x;
    m_yorg = y;
    // A 1000 by 800 pixel view gets 40 by 32 points, so 1280 elements in each array.
    m_x = GridPoints(x);
    m_y = GridPoints(y);
    transformer = GeoCoordTransformer::GetCoordTransformer(from, to);
    m_IsGeneric = transformer->IsGeneric();
    if (!m_IsGeneric) {
        const size_t n = static_cast<size_t>(m_x) * static_cast<size_t>(m_y);
        p_x.assign(n, 0.0);
        p_y.assign(n, 0.0);
        pf_x.assign(n, 0.0f);
        pf_y.assign(n, 0.0f);
        try {
            m_TextureX = m->GetMCLGLLinearTexture(m_x, m_y, 0.0f, true, false);
            m_TextureY = m->GetMCLGLLinearTexture(m_x, m_y, 0.0f, true, false);
        } catch (const cl::Error &e) {
            // Nothing runs a kernel on a transform: the layers reproject with the GL side alone.
            AddMessage(QString("Coordinate transform textures made without an OpenCL side: %1 (%2)")
                           .arg(e.what())
                           .arg(OCL_GetErrorString(e.err())),
                       0);
            // If the first call threw, both pointers are still null; if the second threw, the
            // finished x texture is kept and only y is made here.
            if (m_TextureX == nullptr) {
                m_TextureX = MakeGLOnlyTexture(m);
            }
            m_TextureY = MakeGLOnlyTexture(m);
        }
    }
    m_Pfrom = from;
    m_Pto = to;
    // The request that creates the transform counts as its first use, so RemoveWithRefsZero does
    // not drop it straight away.
    m_Count = 1;
    m_Created = true;
}

void WorldGLTransform::Destroy(OpenGLCLManager *m)
{
    if (m_Created && !m_IsGeneric) {
        DestroyTexture(m, m_TextureX);
        DestroyTexture(m, m_TextureY);
    }
    FreeHostSide();
    m_Created = false;
    m_TextureX = nullptr;
    m_TextureY = nullptr;
}

void WorldGLTransform::UpdateFromWindowState(const GeoWindowState &s)
{
    if (m_IsGeneric || !m_Created) {
        return;
    }
    // Samples lie at cell centres: from 0 to 100 with 10 columns the step is 10 and the samples
    // run from 5 to 95.
    const double dx = (static_cast<double>(s.brx) - static_cast<double>(s.tlx)) / m_x;
    const double dy = (static_cast<double>(s.bry) - static_cast<double>(s.tly)) / m_y;
    for (int j = 0; j < m_y; j++) {
        for (int i = 0; i < m_x; i++) {
            const size_t k = static_cast<size_t>(j) * static_cast<size_t>(m_x) + static_cast<size_t>(i);
            p_x[k] = s.tlx + (i + 0.5) * dx;
            p_y[k] = s.tly + (j + 0.5) * dy;
        }
    }

    // Into copies: a transformation that throws leaves the view coordinates.
    std::vector<double> tx(p_x);
    std::vector<double> ty(p_y);
    try {
        // Converts both arrays in place. They are swapped in only after success, so a partly
        // converted grid is never uploaded.
        transformer->Transform(static_cast<int>(tx.size()), tx.data(), ty.data());
        p_x.swap(tx);
        p_y.swap(ty);
    } catch (...) {
        AddMessage(QStringLiteral("Error when transforming raster coordinates"), 0);
    }

    // The bounds start inverted so that the first ordinary value replaces both. If every value is
    // NaN, the box stays inverted, with its minimum at 1e31 and its maximum at -1e31.
    float minx = 1e31f;
    float maxx = -1e31f;
    float miny = 1e31f;
    float maxy = -1e31f;
    for (size_t k = 0; k < p_x.size(); k++) {
        pf_x[k] = static_cast<float>(p_x[k]);
        pf_y[k] = static_cast<float>(p_y[k]);
        // NaN compares false and so changes neither bound.
        if (pf_x[k] < minx) {
            minx = pf_x[k];
        }
        if (pf_x[k] > maxx) {
            maxx = pf_x[k];
        }
        if (pf_y[k] < miny) {
            miny = pf_y[k];
        }
        if (pf_y[k] > maxy) {
            maxy = pf_y[k];
        }
    }
    m_BoundingBox.m_MinX = minx;
    m_BoundingBox.m_MaxX = maxx;
    m_BoundingBox.m_MinY = miny;
    m_BoundingBox.m_MaxY = maxy;

    UploadGrid(m_TextureX, m_x, m_y, pf_x);
    UploadGrid(m_TextureY, m_x, m_y, pf_y);
}

WorldGLTransformManager::~WorldGLTransformManager() { qDeleteAll(m_TransformList); }

// The size matters only when a transform is created; an existing one keeps its grid and just gains
// a use.
void WorldGLTransformManager::Add(int x, int y, GeoProjection from, GeoProjection to)
{
    if (WorldGLTransform *existing = Get(from, to)) {
        existing->AddRef();
        return;
    }
    auto *t = new WorldGLTransform();
    t->Create(m_OpenGLCLManager, x, y, from, to);
    m_TransformList.append(t);
}

void WorldGLTransformManager::ResetRefsZero()
{
    for (WorldGLTransform *t : m_TransformList) {
        t->SetRef(0);
    }
}

void WorldGLTransformManager::RemoveWithRefsZero()
{
    // Runs backwards so that removeAt does not shift entries still to be visited. Destroy has to
    // come before the delete because the destructor leaves the GL objects alone.
    for (int i = m_TransformList.size() - 1; i >= 0; i--) {
        WorldGLTransform *t = m_TransformList.at(i);
        if (t->GetRefs() == 0) {
            t->Destroy(m_OpenGLCLManager);
            delete t;
            m_TransformList.removeAt(i);
        }
    }
}

void WorldGLTransformManager::UpdateFromWindowState(GeoWindowState s)
{
    for (WorldGLTransform *t : m_TransformList) {
        t->UpdateFromWindowState(s);
    }
}
