#pragma once

#include "interface/layer/3d/uiscenerylayer.h"

class GL3DGeometry;
class OpenGLCLTexture;
class OpenGLProgram;

// The cube, the sky program and the two images that the sky and the cloud
// layer each build for themselves and draw with.
class SkyBoxParts
{
public:
    GL3DGeometry *m_GeometryBox = nullptr;
    OpenGLProgram *m_SkyBoxProgram = nullptr;
    OpenGLCLTexture *m_TextureH = nullptr;
    OpenGLCLTexture *m_TextureN = nullptr;

    // Images, cube and a new program appended to the manager's list. A program
    // that does not load (the loader has said why) is freed and stays null, so
    // the layer draws nothing instead of failing every frame.
    void Prepare(OpenGLCLManager *m);
    // Frees the images and the cube; the program is the manager's by then.
    void Destroy();
    // Sky (isclouds 0) or clouds (1): the target with depth off and the
    // positions and normals kept, the program with the uniforms both share
    // and the images on units 0 and 1. False, with nothing changed, when
    // there is no program. The caller sets its own uniforms, then calls End.
    bool Begin(const GeoWindowState &s, int isclouds) const;
    void End() const;
};

// The sky of the 3D view ("SkyLayer"), drawn before the terrain.
class UISkyBoxLayer : public UISceneryLayer
{
public:
    SkyBoxParts m_Parts;

    UISkyBoxLayer();

    QString layertypeName() override { return "SkyLayer"; }
    void OnPrepare(OpenGLCLManager *m, GeoWindowState s) override;
    void OnCRSChanged(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
    void OnDestroy(OpenGLCLManager *m) override;
    void OnPreDraw3D(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
    void RestoreLayer(QJsonObject *) override;
};
