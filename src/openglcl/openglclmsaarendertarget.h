#pragma once

// Off-screen framebuffer with 1 + r + f colour layers (layer 0 in the caller's
// format, r RGBA8 layers, f R32F layers) and a depth buffer, optionally
// multisampled; each layer has a texture with the finished picture. Needs a
// current GL context.

#include <glad/gl.h>

#include <QList>

class QImage;

class OpenGLCLMSAARenderTarget
{
public:
    int m_FrameBufferWidth = 0;
    int m_FrameBufferHeight = 0;
    int m_MSAA = 2;
    bool m_Created = false;
    bool do_msaa = false;
    int m_nlayersrgba8 = 0;
    int m_nlayersr32 = 0;
    QList<GLuint> fb_TextureID;
    GLuint fb_MSAAId = 0;
    QList<GLuint> fb_Id;
    GLuint fb_DId = 0;
    QList<GLuint> fb_MSAACId;
    GLuint fb_MSAADId = 0;
    GLenum m_format = GL_RGB8;
    GLenum m_tformat = GL_RGBA8;
    GLenum m_tcomponents = GL_RGBA;
    GLenum m_tdatatype = GL_UNSIGNED_BYTE;

    OpenGLCLMSAARenderTarget() = default;

    // On a created target the old objects are destroyed first.
    void Create(int width, int height, int msaa_level, GLenum format, GLenum tformat, GLenum tcomp,
                GLenum tdatt, int nlayersrgba8, int nlayersr32);
    void CreateRGBA8(int width, int height, int nlayersrgb8, int nlayersr32);
    void CreateR32(int width, int height, int nlayersrgb8, int nlayersr32);

    // Re-create only when the size changes.
    void Resize(int FrameBufferWidth, int FrameBufferHeight);
    void Resize(int FrameBufferWidth, int FrameBufferHeight, int msaa);

    void SetAsTarget();
    void SetDefaultTarget();
    // Layers 1 to 6 of the 3D target hold positions (1-3) and normals (4-6).
    // Scenery that is no surface keeps them as they are (writable false while
    // it draws); surfaces write them unblended, because blending mixes a
    // position with the clear value. Both act on the bound draw buffers.
    static void SetSurfaceLayersWritable(bool writable);
    static void SetSurfaceLayersBlended(bool blended);
    void BlitToTexture();
    void ClearAll();

    GLuint GetTexture() const { return GetTexture(0); }
    // 0 for a layer the target does not have.
    GLuint GetTexture(int i) const;

    // Layer 0 as 24-bit RGB, top row first; the caller owns it and resolves first.
    QImage *ToQImage();

    void Destroy();

private:
    int LayerCount() const { return 1 + m_nlayersrgba8 + m_nlayersr32; }
};
