#pragma once

#include "interface/layer/geowindowstate.h"
#include "spatial/geo/geoprojection.h"
#include "spatial/geometry/boundingbox.h"

#include <QList>

#include <vector>

class OpenGLCLManager;
class OpenGLCLTexture;

// One cached reprojection from the view's CRS (from) into a layer's (to): a
// coarse grid of view sample points converted into the layer's CRS, on the CPU
// and as two float textures (x and y) that shaders sample. Render thread, GL
// context current.
class WorldGLTransform
{
public:
    GeoProjection m_Pfrom;
    GeoProjection m_Pto;
    // Owned; null for a generic transform.
    OpenGLCLTexture *m_TextureX = nullptr;
    OpenGLCLTexture *m_TextureY = nullptr;
    // Element j * m_x + i is grid row j, column i, and texel (i, j).
    std::vector<double> p_x;
    std::vector<double> p_y;
    std::vector<float> pf_x;
    std::vector<float> pf_y;
    bool m_IsGeneric = false;
    bool m_Created = false;
    int m_Count = 0;
    int m_x = 0;
    int m_y = 0;
    int m_xorg = 0;
    int m_yorg = 0;
    // Owned.
    GeoCoordTransformer *transformer = nullptr;
    BoundingBox m_BoundingBox;

    WorldGLTransform() = default;
    // Host side only (no GL call): Destroy frees the GL side while the context lives.
    ~WorldGLTransform();
    WorldGLTransform(const WorldGLTransform &) = delete;
    WorldGLTransform &operator=(const WorldGLTransform &) = delete;

    // The grid is 10 points across below 275 pixels, else one per 25 pixels.
    static int GridPoints(int pixels) { return pixels < 275 ? 10 : pixels / 25; }

    void Create(OpenGLCLManager *m, int x, int y, GeoProjection from, GeoProjection to);
    void Destroy(OpenGLCLManager *m);
    // The grid over the view extent of s, transformed and uploaded.
    void UpdateFromWindowState(const GeoWindowState &s);

    OpenGLCLTexture *GetTextureX() const { return m_TextureX; }
    OpenGLCLTexture *GetTextureY() const { return m_TextureY; }
    bool IsGeneric() const { return m_IsGeneric; }
    bool IsCreated() const { return m_Created; }
    GeoProjection GetProjectionFrom() const { return m_Pfrom; }
    GeoProjection GetProjectionTo() const { return m_Pto; }
    BoundingBox GetBoundingBox() const { return m_BoundingBox; }
    void SetRef(int n) { m_Count = n; }
    int GetRefs() const { return m_Count; }
    void AddRef() { m_Count++; }
    void RemoveRef() { m_Count--; }

private:
    // A linear float texture with its own framebuffer; GL only when the
    // OpenCL side cannot be made (nothing reads it).
    OpenGLCLTexture *MakeGLOnlyTexture(OpenGLCLManager *m);
    void FreeHostSide();
};

// The transforms of one target, keyed by projection pair and counted per frame.
class WorldGLTransformManager
{
public:
    OpenGLCLManager *m_OpenGLCLManager = nullptr;
    // Owned.
    QList<WorldGLTransform *> m_TransformList;

    explicit WorldGLTransformManager(OpenGLCLManager *m) : m_OpenGLCLManager(m) {}
    // Host side only, as ~WorldGLTransform.
    ~WorldGLTransformManager();
    WorldGLTransformManager(const WorldGLTransformManager &) = delete;
    WorldGLTransformManager &operator=(const WorldGLTransformManager &) = delete;

    // One use of (from, to); a new transform is made for x by y pixels.
    void Add(int x, int y, GeoProjection from, GeoProjection to);
    // Null when no transform for the pair exists.
    // Inline: the layer classes, in a library below this folder's, look transforms up.
    WorldGLTransform *Get(GeoProjection from, GeoProjection to)
    {
        for (WorldGLTransform *t : m_TransformList) {
            if (t->m_Pto.IsEqualTo(to) && t->m_Pfrom.IsEqualTo(from)) {
                return t;
            }
        }
        return nullptr;
    }
    void ResetRefsZero();
    void RemoveWithRefsZero();
    void UpdateFromWindowState(GeoWindowState s);
};
