/*
 * Keeps an off-screen framebuffer with several colour layers and a depth buffer, and gives each
 * colour layer a texture that can be read afterwards. With more than one sample, drawing goes into
 * multisampled renderbuffers and BlitToTexture has to resolve them before the textures are read;
 * otherwise drawing goes straight into the textures. SetAsTarget opens every layer for drawing,
 * and SetDefaultTarget narrows the choice to layer 0 and returns to the window. A layer has the
 * same index in the lists, the attachments and the draw buffers, and the masks, clears and blits
 * rely on that. The GL context must be current for all GL work here.
 */
#include "openglcl/openglclmsaarendertarget.h"

#include <QImage>

#include <cstring>
#include <iostream>
#include <vector>

namespace {

// The first field is the storage of the multisampled renderbuffer; the other three describe the
// texture the layer is read from. The last two must suit the internal format, even though no
// pixels are uploaded.
struct LayerFormat
{
    GLenum renderbuffer;
    GLenum internal;
    GLenum components;
    GLenum datatype;
};

// Takes the name by reference and zeroes it, so a name is not deleted twice and a layer without a
// renderbuffer is skipped.
void DeleteRenderbuffer(GLuint &name)
{
    if (name != 0) {
        glDeleteRenderbuffers(1, &name);
        name = 0;
    }
}

} // namespace

void OpenGLCLMSAARenderTarget::Create(int width, int height, int msaa_level, GLenum format,
                                      GLenum tformat, GLenum tcomp, GLenum tdatt, int nlayersrgba8,
                                      int nlayersr32)
{
    // A second set of objects would leak the first.
    Destroy();

    m_FrameBufferWidth = width;
    m_FrameBufferHeight = height;
    m_MSAA = msaa_level;
    // A sample count of 1 or less selects the direct path, in which the textures themselves are
    // the attachments.
    do_msaa = msaa_level > 1;
    m_nlayersrgba8 = nlayersrgba8 > 0 ? nlayersrgba8 : 0;
    m_nlayersr32 = nlayersr32 > 0 ? nlayersr32 : 0;
    m_format = format;
    m_tformat = tformat;
    m_tcomponents = tcomp;
    m_tdatatype = tdatt;

    glGenFramebuffers(1, &fb_MSAAId);
    glBindFramebuffer(GL_FRAMEBUFFER, fb_MSAAId);

    const int n = LayerCount();
    for (int i = 0; i < n; ++i) {
        LayerFormat f;
        // Layer 0 has the caller's format, then come the RGBA8 layers, then the float ones. With
        // m_nlayersrgba8 = 2, layers 1 and 2 are RGBA8 and those from 3 on are R32F. ClearAll
        // splits the layers at the same index.
        if (i == 0) {
            f = {m_format, m_tformat, m_tcomponents, m_tdatatype};
        } else if (i <= m_nlayersrgba8) {
            f = {GL_RGB8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
        } else {
            f = {GL_R32F, GL_R32F, GL_RED, GL_FLOAT};
        }

        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // The default minifying filter expects mipmaps; with level 0 alone the texture would be
        // incomplete and could not be sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(f.internal), width, height, 0, f.components,
                     f.datatype, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);

        GLuint renderbuffer = 0;
        GLuint resolve = 0;
        if (do_msaa) {
            glGenRenderbuffers(1, &renderbuffer);
            glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaa_level, f.renderbuffer, width, height);
            glBindRenderbuffer(GL_RENDERBUFFER, 0);

            // Each layer gets its own resolve framebuffer with the texture on attachment 0, since
            // one blit reads from only one colour buffer.
            glGenFramebuffers(1, &resolve);
            glBindFramebuffer(GL_FRAMEBUFFER, resolve);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
            // The attachments after this loop go to whatever framebuffer is bound, so the main one
            // has to be bound again.
            glBindFramebuffer(GL_FRAMEBUFFER, fb_MSAAId);
        }
        // Appended for each layer, with 0 where there is no multisampling, so that the three lists
        // keep the same indices.
        fb_Id.append(resolve);
        fb_TextureID.append(texture);
        fb_MSAACId.append(renderbuffer);
    }

    for (int i = 0; i < n; ++i) {
        GLenum attachment = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
        if (do_msaa) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, fb_MSAACId.at(i));
        } else {
            glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, fb_TextureID.at(i), 0);
        }
    }

    // The depth buffer needs the same sample count as the colour attachments, or the framebuffer
    // is incomplete.
    if (do_msaa) {
        glGenRenderbuffers(1, &fb_MSAADId);
        glBindRenderbuffer(GL_RENDERBUFFER, fb_MSAADId);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaa_level, GL_DEPTH_COMPONENT, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, fb_MSAADId);
    } else {
        glGenRenderbuffers(1, &fb_DId);
        glBindRenderbuffer(GL_RENDERBUFFER, fb_DId);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, fb_DId);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, fb_MSAAId);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        std::cout << "success with framebuffer" << std::endl;
    } else {
        std::cout << "!!!!!!!!!!!!!! ERROR " << std::endl;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Set whatever the status check said, so Destroy frees the names in either case.
    m_Created = true;
}

void OpenGLCLMSAARenderTarget::CreateRGBA8(int width, int height, int nlayersrgb8, int nlayersr32)
{
    Create(width, height, 1, GL_RGB8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, nlayersrgb8, nlayersr32);
}

void OpenGLCLMSAARenderTarget::CreateR32(int width, int height, int nlayersrgb8, int nlayersr32)
{
    Create(width, height, 1, GL_R32F, GL_R32F, GL_RED, GL_FLOAT, nlayersrgb8, nlayersr32);
}

void OpenGLCLMSAARenderTarget::Resize(int FrameBufferWidth, int FrameBufferHeight)
{
    Resize(FrameBufferWidth, FrameBufferHeight, m_MSAA);
}

// The same size keeps the objects and their contents. A new size rebuilds everything: the contents
// are lost, and texture names taken from GetTexture before the call are no longer valid.
void OpenGLCLMSAARenderTarget::Resize(int FrameBufferWidth, int FrameBufferHeight, int msaa)
{
    if (FrameBufferWidth == m_FrameBufferWidth && FrameBufferHeight == m_FrameBufferHeight) {
        return;
    }
    Create(FrameBufferWidth, FrameBufferHeight, msaa, m_format, m_tformat, m_tcomponents, m_tdatatype,
           m_nlayersrgba8, m_nlayersr32);
}

void OpenGLCLMSAARenderTarget::SetAsTarget()
{
    if (!m_Created) {
        return;
    }
    // Only the draw binding changes; reads still come from the framebuffer bound for reading.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fb_MSAAId);
    std::vector<GLenum> buffers;
    for (int i = 0; i < LayerCount(); ++i) {
        buffers.push_back(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i));
    }
    glDrawBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
}

namespace
{
// These are draw-buffer slots. They mean layers 1 to 6 because SetAsTarget puts attachment i into
// slot i.
constexpr GLuint FirstSurfaceLayer = 1;
constexpr GLuint LastSurfaceLayer = 6;
} // namespace

// Colour masks are context state: they outlast a change of framebuffer and also hold back clears.
// The layers must therefore be writable again before ClearAll, or it leaves them as they were.
void OpenGLCLMSAARenderTarget::SetSurfaceLayersWritable(bool writable)
{
    const GLboolean w = writable ? GL_TRUE : GL_FALSE;
    for (GLuint i = FirstSurfaceLayer; i <= LastSurfaceLayer; i++) {
        glColorMaski(i, w, w, w, w);
    }
}

// Switches blending per slot and leaves the blend function alone. A plain glEnable or glDisable of
// GL_BLEND sets all slots at once, so it has to come before this call.
void OpenGLCLMSAARenderTarget::SetSurfaceLayersBlended(bool blended)
{
    for (GLuint i = FirstSurfaceLayer; i <= LastSurfaceLayer; i++) {
        if (blended) {
            glEnablei(GL_BLEND, i);
        } else {
            glDisablei(GL_BLEND, i);
        }
    }
}

void OpenGLCLMSAARenderTarget::SetDefaultTarget()
{
    // The draw-buffer choice belongs to our framebuffer; the window's has no
    // colour attachment 0.
    if (m_Created) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fb_MSAAId);
        GLenum buffer = GL_COLOR_ATTACHMENT0;
        // Our framebuffer keeps this choice: bound again directly, it takes draws into layer 0
        // only, until SetAsTarget selects all layers.
        glDrawBuffers(1, &buffer);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void OpenGLCLMSAARenderTarget::BlitToTexture()
{
    if (!m_Created || !do_msaa) {
        return;
    }
    const int n = LayerCount();
    for (int i = 0; i < n; ++i) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fb_MSAAId);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fb_Id.at(i));
        // The read buffer is state of the framebuffer, so each pass selects its own layer; the
        // last choice would remain if it were not reset after the loop.
        glReadBuffer(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i));
        GLenum draw = GL_COLOR_ATTACHMENT0;
        glDrawBuffers(1, &draw);
        // Both rectangles have the same size, as GL requires when it resolves a multisampled
        // source.
        glBlitFramebuffer(0, 0, m_FrameBufferWidth, m_FrameBufferHeight, 0, 0, m_FrameBufferWidth,
                          m_FrameBufferHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    // Reads of the target keep meaning layer 0.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fb_MSAAId);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void OpenGLCLMSAARenderTarget::ClearAll()
{
    if (!m_Created) {
        return;
    }
    const int n = LayerCount();
    glBindFramebuffer(GL_FRAMEBUFFER, fb_MSAAId);

    // Buffer clears address draw-buffer slots, not attachments: select every
    // layer for the clears and give the caller's selection back afterwards.
    std::vector<GLenum> previous(static_cast<size_t>(n), GL_NONE);
    for (int i = 0; i < n; ++i) {
        GLint b = GL_NONE;
        // Reports the selection of the framebuffer bound for drawing, so ours must be bound before
        // this loop.
        glGetIntegerv(GL_DRAW_BUFFER0 + static_cast<GLenum>(i), &b);
        previous[static_cast<size_t>(i)] = static_cast<GLenum>(b);
    }
    std::vector<GLenum> all;
    for (int i = 0; i < n; ++i) {
        all.push_back(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i));
    }
    glDrawBuffers(n, all.data());

    // Uses the clear colour the caller has set, and that is what layer 0 keeps. The zero colour
    // set afterwards only affects later clears; the loops below overwrite the remaining layers.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);

    const GLfloat zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 1; i <= m_nlayersrgba8; ++i) {
        glClearBufferfv(GL_COLOR, i, zero);
    }
    // A float layer stores only the red value, so untouched pixels read -1e30 and can be told from
    // a drawn 0.
    const GLfloat nodata[4] = {-1e30f, 0.0f, 0.0f, 1.0f};
    for (int i = m_nlayersrgba8 + 1; i < n; ++i) {
        glClearBufferfv(GL_COLOR, i, nodata);
    }

    glDrawBuffers(n, previous.data());
}

// Returns 0, GL's name for no texture, for an index out of range, and so for every index before
// Create and after Destroy.
GLuint OpenGLCLMSAARenderTarget::GetTexture(int i) const
{
    if (i < 0 || i >= fb_TextureID.size()) {
        return 0;
    }
    return fb_TextureID.at(i);
}

// Returns a new image of layer 0 that the caller must delete; it is empty when there is nothing to
// read. On a multisampled target BlitToTexture has to run first.
QImage *OpenGLCLMSAARenderTarget::ToQImage()
{
    if (!m_Created || m_FrameBufferWidth <= 0 || m_FrameBufferHeight <= 0) {
        return new QImage();
    }
    const int width = m_FrameBufferWidth;
    const int height = m_FrameBufferHeight;
    // GL's default pack alignment and Qt's scanlines both round rows up to 4 bytes.
    const int rowBytes = ((3 * width + 3) / 4) * 4;
    // Padding counts towards the size: width 5 has 15 bytes of pixels and 16 per row, while width
    // 4 needs 12 and gets no padding.
    std::vector<uchar> pixels(static_cast<size_t>(rowBytes) * static_cast<size_t>(height));

    GLint oldAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &oldAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, fb_TextureID.at(0));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, oldAlignment);

    // GL rows run bottom to top. Copied row by row: mirrored() hands back the
    // wrapping image itself for a single row, which would point into our buffer.
    auto *image = new QImage(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        // Image row 0 takes the last GL row: with height 3, rows 0, 1, 2 read rows 2, 1, 0. Only
        // the 3 * width pixel bytes are copied, not the padding.
        std::memcpy(image->scanLine(y), pixels.data() + static_cast<size_t>(height - 1 - y) * rowBytes,
                    static_cast<size_t>(3 * width));
    }
    return image;
}

void OpenGLCLMSAARenderTarget::Destroy()
{
    if (!m_Created) {
        return;
    }
    DeleteRenderbuffer(fb_MSAADId);
    for (GLuint &name : fb_MSAACId) {
        DeleteRenderbuffer(name);
    }
    DeleteRenderbuffer(fb_DId);

    if (fb_MSAAId != 0) {
        glDeleteFramebuffers(1, &fb_MSAAId);
        fb_MSAAId = 0;
    }
    for (GLuint name : fb_Id) {
        if (name != 0) {
            glDeleteFramebuffers(1, &name);
        }
    }
    for (GLuint name : fb_TextureID) {
        if (name != 0) {
            glDeleteTextures(1, &name);
        }
    }
    fb_TextureID.clear();
    fb_Id.clear();
    fb_MSAACId.clear();
    // Together with the emptied lists this makes a second Destroy do nothing and lets Create start
    // again from index 0.
    m_Created = false;
}
