// The manager's GPU objects: factories, the two groups of lists, the copies and
// the end-of-pass teardown.

#include "openglcl/openglclmanager.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <iostream>

#include "common/error/krzerror.h"
#include "openglcl/kernels/openclprogram.h"
#include "openglcl/models/openglgeometry.h"
#include "openglcl/openglclmsaarendertarget.h"
#include "openglcl/openglprogram.h"
#include "openglcl/painters/openglshapepainter.h"
#include "openglcl/painters/opengltextpainter.h"
#include "openglcl/painters/opengltexturepainter.h"
#include "openglcl/textures/openglcltexture.h"
#include "spatial/geo/raster/ctmap.h"

namespace {

// Numbers the model's size-form textures over the whole process.
int g_ModelTextureCounter = 0;

// Program records go without their GL programs (they leave with the context).
template <typename Program> void Discard(Program *program)
{
    delete program;
}

// Textures take this overload rather than the template, as a plain function wins over an equally
// good template. Destroy runs before the delete and needs the GL context current, so the same
// holds for FreeList over a texture list.
void Discard(OpenGLCLTexture *texture)
{
    texture->Destroy();
    delete texture;
}

// Frees what a list owns, newest first, and skips null entries. The list is replaced by an empty
// one, so a second call does nothing, but pointers handed out earlier by the factories are
// dangling from here on.
template <typename T> void FreeList(QList<T *> &list)
{
    for (int i = list.size() - 1; i >= 0; --i) {
        if (T *object = list.at(i)) {
            Discard(object);
        }
    }
    list = QList<T *>();
}

// A fresh object given to setUp; one whose set-up throws is discarded before
// the error goes on.
template <typename T, typename SetUp> T *MakeOrDiscard(SetUp setUp)
{
    auto *object = new T();
    try {
        setUp(object);
    } catch (...) {
        Discard(object);
        // A bare throw passes on the original exception, so an integer code from a loader reaches
        // the caller with its type intact.
        throw;
    }
    return object;
}

} // namespace

OpenGLProgram *OpenGLCLManager::GetMGLProgram(QString file_vs, QString file_fs)
{
    auto *program =
        MakeOrDiscard<OpenGLProgram>([&](OpenGLProgram *p) { p->LoadProgram(file_vs, file_fs); });
    // Listed only once LoadProgram has returned, so a program that failed to load never gets into
    // the list. The list owns the program; callers must not delete it.
    m_GLProgramList.append(program);
    return program;
}

OpenGLProgram *OpenGLCLManager::GetMGLProgram(QString file_vs, QString file_fs, QString file_gs,
                                              QString file_tcs, QString file_tes)
{
    auto *program = MakeOrDiscard<OpenGLProgram>(
        [&](OpenGLProgram *p) { p->LoadProgram(file_vs, file_fs, file_gs, file_tcs, file_tes); });
    m_GLProgramList.append(program);
    return program;
}

OpenGLCLTexture *OpenGLCLManager::GetMGLTexture(int width, int height, float *data,
                                                bool rendertarget, bool add)
{
    auto *texture = new OpenGLCLTexture();
    texture->Create2DRF32(context, width, height, 0.0f, rendertarget, false);
    texture->FillData2DRF32(data);
    // With add false the texture is in no list: neither DeleteMGLCLObjects nor DestroyMCLGLTexture
    // will free it, so the caller has to. The same goes for the other factories that test add.
    if (add) {
        m_GLCLTextureList.append(texture);
    }
    return texture;
}

OpenGLCLTexture *OpenGLCLManager::GetMCLGLTexture(cTMap *map, bool rendertarget, bool flipv, bool add)
{
    auto *texture = new OpenGLCLTexture();
    texture->Create2DFromMap(context, map, rendertarget, flipv);
    if (add) {
        m_GLCLTextureList.append(texture);
    }
    return texture;
}

OpenGLCLTexture *OpenGLCLManager::GetMCLGLLinearTexture(int width, int height, float value,
                                                        bool rendertarget, bool add)
{
    auto *texture = MakeOrDiscard<OpenGLCLTexture>(
        [&](OpenGLCLTexture *t) { t->Create2DRF32Linear(context, width, height, value, rendertarget); });
    if (add) {
        m_GLCLTextureList.append(texture);
    }
    return texture;
}

// Frees one texture of the pass group before the pass ends. Only pointers are compared, so a
// texture that is not in this list, such as one of the model group or one made with add false, is
// left untouched.
void OpenGLCLManager::DestroyMCLGLTexture(OpenGLCLTexture *texture)
{
    for (int i = m_GLCLTextureList.size() - 1; i >= 0; --i) {
        if (m_GLCLTextureList.at(i) == texture) {
            texture->Destroy();
            delete texture;
            m_GLCLTextureList.removeAt(i);
            return;
        }
    }
}

OpenCLProgram *OpenGLCLManager::ModelGetMCLProgram(QString file, QString function)
{
    auto *program = MakeOrDiscard<OpenCLProgram>([&](OpenCLProgram *p) {
        p->LoadProgram(context, m_device, file.toStdString(), function.toStdString());
    });
    m_CLProgramModelList.append(program);
    return program;
}

OpenGLCLTexture *OpenGLCLManager::ModelGetMCLGLTexture(int width, int height, float value,
                                                       bool rendertarget, bool add)
{
    std::cout << "Get Texture in OpenCL " << g_ModelTextureCounter << std::endl;
    // Counted before the creation, so a texture whose set-up throws uses up a number too: after a
    // failure at 4 the next message says 5.
    ++g_ModelTextureCounter;
    auto *texture = MakeOrDiscard<OpenGLCLTexture>(
        [&](OpenGLCLTexture *t) { t->Create2DRF32(context, width, height, value, rendertarget, true); });
    if (add) {
        m_GLCLTextureModelList.append(texture);
    }
    return texture;
}

// The three flags have no effect in this form: the texture is created with both options false and
// always joins the model group, so the caller must not free it even after passing add as false.
OpenGLCLTexture *OpenGLCLManager::ModelGetMCLGLTexture(cTMap *map, bool rendertarget, bool flipv,
                                                       bool add)
{
    (void)rendertarget;
    (void)flipv;
    (void)add;
    auto *texture = new OpenGLCLTexture();
    texture->Create2DFromMap(context, map, false, false);
    m_GLCLTextureModelList.append(texture);
    return texture;
}

// Draws source over the whole of target and returns 0, or returns 1 with nothing drawn when target
// is null or has no framebuffer. A null source still clears the target and draws with texture 0.
// The framebuffer binding, the viewport and the disabled depth test are not restored here; the
// caller sets its own again.
int OpenGLCLManager::CopyTextureUsingShaders(OpenGLCLTexture *source, OpenGLCLTexture *target)
{
    if (target == nullptr || !target->m_IsFrambuffer) {
        return 1;
    }
    // Copy mode: what a kernel wrote reaches the GL texture first.
    if (source != nullptr) {
        source->UpdateGLFromCL(q);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, target->m_FramebufferName);
    const GLenum buffer = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &buffer);
    // The viewport belongs to the context, not to the framebuffer. Left at a window's 1600 x 800,
    // a 500 x 400 target would receive only the lower left part of the quad.
    glViewport(0, 0, static_cast<GLsizei>(target->m_dims[0]), static_cast<GLsizei>(target->m_dims[1]));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);

    DrawWithCopyProgram(source != nullptr ? source->m_texgl : 0);

    // Copy mode: the display targets are never kernel inputs, so the copy
    // reaches the target's image only when a kernel run binds it.
    target->MarkWrittenByGL();
    return 0;
}

namespace {

// Guards the raw writes into the map's storage, which carry no length of their own. Only the
// number of cells counts, not the shape: a 100 x 200 map passes for a 200 x 100 texture, while 10
// x 10 cells are refused for 16 x 8 texels.
bool MapHoldsTexels(const cTMap *map, long long width, long long height)
{
    // Multiplied in 64 bits, because 50000 x 50000 = 2.5e9 cells would overflow an int.
    const long long cells =
        static_cast<long long>(map->nrRows()) * static_cast<long long>(map->nrCols());
    if (cells < width * height) {
        AddMessage("CopyTextureToMap: map smaller than texture, nothing copied", 0);
        return false;
    }
    return true;
}

} // namespace

void OpenGLCLManager::ReadTextureLevel0(GLuint texture, int texWidth, int texHeight, cTMap *map)
{
    GLint width = 0;
    GLint height = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    // glGetTexImage writes as many texels as GL has, whatever the caller recorded, so the larger
    // value of each dimension is checked: 400 x 300 recorded against 512 x 256 in GL asks for 512
    // x 300 = 153600 cells.
    if (!MapHoldsTexels(map, std::max<GLint>(width, texWidth), std::max<GLint>(height, texHeight))) {
        return;
    }
    // A row of floats is always a multiple of 4 bytes, so alignment 4 adds no padding and the rows
    // land back to back in the map. With alignment 8 a row of 5 floats would take 24 bytes instead
    // of 20.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_FLOAT, map->data.data());
}

void OpenGLCLManager::CopyTextureToMap(OpenGLCLTexture *texture, cTMap *map)
{
    if (texture == nullptr || map == nullptr) {
        return;
    }
    // Copy mode: what a kernel wrote is read from its image, without a detour through GL.
    if (texture->IsWrittenByCL()) {
        if (MapHoldsTexels(map, static_cast<long long>(texture->m_dims[0]),
                           static_cast<long long>(texture->m_dims[1]))) {
            texture->ReadCL(q, map->data.data());
        }
        // Returns even when the map was refused: the GL texture may lag behind the kernel's output
        // and must not be read in its place.
        return;
    }
    ReadTextureLevel0(texture->m_texgl, static_cast<int>(texture->m_dims[0]),
                      static_cast<int>(texture->m_dims[1]), map);
}

void OpenGLCLManager::CopyTextureToMap(GLuint texture, cTMap *map)
{
    if (texture == 0 || map == nullptr) {
        return;
    }
    // The caller knows no size here, so the zeros leave the check to the dimensions GL reports.
    ReadTextureLevel0(texture, 0, 0, map);
}

void OpenGLCLManager::CopyTextureToMap(OpenGLCLMSAARenderTarget *target, cTMap *map)
{
    if (target == nullptr || map == nullptr) {
        return;
    }
    // For a multisampled target this texture holds the result of the last BlitToTexture, not what
    // was drawn since.
    CopyTextureToMap(target->GetTexture(), map);
}

void OpenGLCLManager::DeleteMGLCLModelObjects()
{
    FreeList(m_GLProgramModelList);
    FreeList(m_CLProgramModelList);
    FreeList(m_GLCLTextureModelList);
}

void OpenGLCLManager::DeleteMGLCLObjects()
{
    FreeList(m_GLProgramList);
    FreeList(m_CLProgramList);
    FreeList(m_GLCLTextureList);
}

void OpenGLCLManager::Destroy()
{
    // Comes first, so that no event poll reaches the window while it is being taken down.
    DisarmEventHook();
    // The render thread has ended; the GL deletes need the context here.
    if (window != nullptr) {
        glfwMakeContextCurrent(window);
    }

    delete m_GLProgram_CopyText;
    m_GLProgram_CopyText = nullptr;

    if (m_Quad != nullptr) {
        m_Quad->Destroy();
        delete m_Quad;
        m_Quad = nullptr;
    }
    if (m_WindowCopySampler != 0) {
        glDeleteSamplers(1, &m_WindowCopySampler);
        m_WindowCopySampler = 0;
    }

    DeleteMGLCLModelObjects();
    DeleteMGLCLObjects();

    if (m_TextPainter != nullptr) {
        m_TextPainter->Destroy();
    }
    delete m_TexturePainter;
    m_TexturePainter = nullptr;
    delete m_TextPainter;
    m_TextPainter = nullptr;
    delete m_ShapePainter;
    m_ShapePainter = nullptr;

    if (m_MSAATarget != nullptr) {
        m_MSAATarget->Destroy();
    }

    if (window != nullptr) {
        // No GL call is possible after this, which is why everything that deletes GL objects
        // stands above it.
        glfwMakeContextCurrent(nullptr);
        glfwDestroyWindow(window);
        window = nullptr;
    }
    // Also runs without a window, which covers a failed window creation; GLFW ignores the call
    // when it was not initialised.
    glfwTerminate();

    // Each callback holds a raw pointer to the object it was set for, so none may stay behind for
    // a later pass.
    m_CallBackFrameList.clear();
}
