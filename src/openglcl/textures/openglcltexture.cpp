/*
 * Keeps a GL texture and its OpenCL counterpart holding the same texels. Creation fills the GL
 * texture first, then MakeCLSide either wraps that texture as an image or, in copy mode, makes a
 * separate buffer from the same host array. After that, two flags record which side was written
 * last, and UpdateGLFromCL and UpdateCLFromGL carry texels across through a host vector. m_dims,
 * set during creation, gives the size for the later transfers, so a create call must come before
 * them.
 */
#include "openglcl/textures/openglcltexture.h"

#include <array>
#include <iostream>
#include <vector>

#include "common/error/krzerror.h"
#include "common/glclutil/openclutil.h"
#include "openglcl/openglprogram.h"
#include "openglcl/textures/glimageformat.h"
#include "spatial/geo/raster/ctmap.h"

namespace {

const std::array<cl::size_type, 3> kOrigin = {0, 0, 0};

std::array<cl::size_type, 3> Region(const size_t dims[3])
{
    // OpenCL requires a depth of 1 for a 2D image, while the textures store 0 in m_dims[2].
    return {dims[0], dims[1], 1};
}

} // namespace

const cl::Memory &OpenGLCLTexture::CLMemory() const
{
    // The mode is false until MakeCLSide sets it, so a texture without an OpenCL side returns the
    // null image.
    if (m_CopyMode) {
        return m_buffercl;
    }
    return m_texcl;
}

void OpenGLCLTexture::MakeCLSide(cl::Context &c, int width, int height, const float *hostData)
{
    if (CLContextSharesGL(c)) {
        m_CopyMode = false;
        // An image made from a 2D texture is a 2D image; one wrapper type holds both kinds.
        const cl::ImageGL shared(c, CL_MEM_READ_WRITE, GL_TEXTURE_2D, 0, m_texgl);
        // The flag true makes m_texcl take its own reference to the memory object. Without it, the
        // image would be released when the local wrapper goes out of scope.
        m_texcl = cl::Image2D(shared(), true);
    } else {
        // The host array that filled the GL texture fills the buffer, so both start equal.
        m_CopyMode = true;
        // Both factors are widened before multiplying, so the product is not computed in int. A
        // 100 x 50 texture takes 20000 bytes.
        const cl::size_type bytes =
            static_cast<cl::size_type>(width) * static_cast<cl::size_type>(height) * sizeof(float);
        // OpenCL copies the array during this call, so the caller may free it afterwards. The cast
        // only satisfies the parameter type; the array is not written.
        m_buffercl = cl::Buffer(c, CL_MEM_READ_WRITE | CL_MEM_COPY_HOST_PTR, bytes, const_cast<float *>(hostData));
    }
    m_WrittenByCL.store(false);
    m_WrittenByGL.store(false);
}

void OpenGLCLTexture::MakeRenderTarget()
{
    m_FramebufferName = 0;
    m_IsFrambuffer = true;
    glGenFramebuffers(1, &m_FramebufferName);
    // The new framebuffer is still bound when this method returns.
    glBindFramebuffer(GL_FRAMEBUFFER, m_FramebufferName);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texgl, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // Only the flag is cleared. The framebuffer name stays, so Destroy still deletes it.
        m_IsFrambuffer = false;
    }
}

// The GL texture comes first because both the shared image and the framebuffer attachment refer to
// m_texgl. Negative sizes count as 0. An OpenCL error passes through to the caller here, whereas
// Create2DFromMap turns it into a return code.
int OpenGLCLTexture::CreateFilledRF32(cl::Context &c, int width, int height, float value_init,
                                      bool render_target, bool use_cl, bool linear)
{
    width = width < 0 ? 0 : width;
    height = height < 0 ? 0 : height;
    std::vector<float> host(static_cast<size_t>(width) * static_cast<size_t>(height), value_init);
    m_texgl = linear ? createTexture2DLinear(width, height, host.data(), GL_RED, GL_FLOAT, GL_R32F)
                     : createTexture2D(width, height, host.data(), GL_RED, GL_FLOAT, GL_R32F);
    if (use_cl) {
        MakeCLSide(c, width, height, host.data());
    }
    if (render_target) {
        MakeRenderTarget();
    }
    m_dims[0] = static_cast<size_t>(width);
    m_dims[1] = static_cast<size_t>(height);
    m_dims[2] = 0;
    return 0;
}

int OpenGLCLTexture::Create2DRF32(cl::Context &c, int width, int height, float value_init,
                                  bool render_target, bool use_cl)
{
    return CreateFilledRF32(c, width, height, value_init, render_target, use_cl, false);
}

int OpenGLCLTexture::Create2DRF32Linear(cl::Context &c, int width, int height, float value_init,
                                        bool render_target, bool use_cl)
{
    return CreateFilledRF32(c, width, height, value_init, render_target, use_cl, true);
}

int OpenGLCLTexture::Create2DFromMap(cl::Context &c, cTMap *map, bool render_target, bool flipv)
{
    const int rows = map->nrRows();
    const int cols = map->nrCols();
    const float *cells = map->data.data();

    // Without flipping the cells go up as stored, missing ones as their NaN pattern.
    std::vector<float> flipped;
    // Points at either the map's own cells or the flipped copy, which is declared outside the
    // branch so that it lives until both sides have been filled.
    const float *texels = cells;
    if (flipv) {
        flipped.assign(static_cast<size_t>(rows) * static_cast<size_t>(cols), 0.0f);
        for (int k = 0; k < rows; ++k) {
            // Row k of the texture takes map row rows - 1 - k. With 3 rows and 4 columns, texel 1
            // (k = 0, j = 1) comes from row 2, cell 9. Missing cells are skipped and keep the 0
            // set above.
            const int r = rows - 1 - k;
            for (int j = 0; j < cols; ++j) {
                if (!map->data.is_mv(static_cast<size_t>(r), static_cast<size_t>(j))) {
                    flipped[static_cast<size_t>(k) * cols + j] = cells[static_cast<size_t>(r) * cols + j];
                }
            }
        }
        texels = flipped.data();
    }
    m_texgl = createTexture2D(cols, rows, texels, GL_RED, GL_FLOAT, GL_R32F);

    // Lets GL complete the upload before OpenCL makes an object from the texture.
    glFinish();
    std::cout << "create CL Image " << static_cast<const void *>(c()) << std::endl;
    try {
        MakeCLSide(c, cols, rows, texels);
    } catch (const cl::Error &) {
        std::cout << "Error converting GL Image to CL Texture, is OpenGL Device equal to OpenCL Device?"
                  << 0 << std::endl;
        // No framebuffer has been made at this point. The GL texture is still owned by this object
        // and goes with Destroy.
        return 250;
    }

    if (render_target) {
        MakeRenderTarget();
    }
    m_dims[0] = static_cast<size_t>(cols);
    m_dims[1] = static_cast<size_t>(rows);
    m_dims[2] = 0;
    return 0;
}

// Makes a GL texture only, with no OpenCL side. The converted image stays in m_Image after the
// upload.
int OpenGLCLTexture::Create2DFromFile(QString path)
{
    if (!m_Image.load(path)) {
        AddMessage("Could not load texture " + path, 0);
        return 1;
    }
    m_Image = ConvertImageToGLFormat(m_Image);

    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &m_texgl);
    glBindTexture(GL_TEXTURE_2D, m_texgl);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    m_dims[0] = static_cast<size_t>(m_Image.width());
    m_dims[1] = static_cast<size_t>(m_Image.height());
    m_dims[2] = 0;

    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_Image.width(), m_Image.height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, m_Image.constBits());
    // The minifying filter below reads mipmaps; without these levels the texture would be
    // incomplete and could not be sampled.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    return 0;
}

// The data must hold m_dims[0] x m_dims[1] floats. On a shared context the GL upload is enough,
// since the image is the texture itself.
int OpenGLCLTexture::FillData2DRF32(void *data)
{
    const GLsizei width = static_cast<GLsizei>(m_dims[0]);
    const GLsizei height = static_cast<GLsizei>(m_dims[1]);
    glBindTexture(GL_TEXTURE_2D, m_texgl);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RED, GL_FLOAT, data);
    glBindTexture(GL_TEXTURE_2D, 0);

    if (m_CopyMode && m_buffercl() != nullptr) {
        // No queue here: a new buffer made from the data; kernels bind it at each run.
        cl::Context c = m_buffercl.getInfo<CL_MEM_CONTEXT>();
        // The buffer handle changes here, so a raw handle taken from CLMemory() earlier still
        // names the old buffer. Both flags are cleared too, because the two sides are equal again.
        MakeCLSide(c, width, height, static_cast<const float *>(data));
    }
    return 0;
}

int OpenGLCLTexture::Destroy()
{
    if (m_FramebufferName != 0) {
        glDeleteFramebuffers(1, &m_FramebufferName);
        m_FramebufferName = 0;
        m_IsFrambuffer = false;
    }
    // GL ignores the name 0, so a second Destroy deletes nothing. The OpenCL members are not
    // touched here.
    glDeleteTextures(1, &m_texgl);
    m_texgl = 0;
    return 0;
}

void OpenGLCLTexture::MarkWrittenByCL()
{
    // The other flag is cleared first, so this call does not leave both set, even for a moment.
    m_WrittenByGL.store(false);
    m_WrittenByCL.store(true);
}

void OpenGLCLTexture::MarkWrittenByGL()
{
    // Without a separate buffer there is nothing to bring up to date, so the mark is dropped.
    if (!m_CopyMode || m_buffercl() == nullptr) {
        return;
    }
    m_WrittenByCL.store(false);
    m_WrittenByGL.store(true);
}

// Both reads block, so host is filled on return. On a shared context the caller must already have
// acquired the image for OpenCL, since that is not done here.
void OpenGLCLTexture::ReadCL(cl::CommandQueue &q, float *host)
{
    if (m_CopyMode) {
        q.enqueueReadBuffer(m_buffercl, CL_TRUE, 0, m_dims[0] * m_dims[1] * sizeof(float), host);
        return;
    }
    // Row and slice pitch 0 mean tightly packed rows, the same layout as the buffer in copy mode.
    q.enqueueReadImage(m_texcl, CL_TRUE, kOrigin, Region(m_dims), 0, 0, host);
}

void OpenGLCLTexture::UpdateGLFromCL(cl::CommandQueue &q)
{
    // Cleared before the read, so a kernel that marks the image meanwhile is copied next time.
    if (!m_CopyMode || m_buffercl() == nullptr || !m_WrittenByCL.exchange(false)) {
        return;
    }
    std::vector<float> host(m_dims[0] * m_dims[1]);
    ReadCL(q, host.data());
    glBindTexture(GL_TEXTURE_2D, m_texgl);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(m_dims[0]),
                    static_cast<GLsizei>(m_dims[1]), GL_RED, GL_FLOAT, host.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Copies whenever it is called in copy mode, without consulting the GL flag; a caller that wants
// to avoid needless copies checks IsWrittenByGL() first.
void OpenGLCLTexture::UpdateCLFromGL(cl::CommandQueue &q)
{
    if (!m_CopyMode || m_buffercl() == nullptr) {
        return;
    }
    std::vector<float> host(m_dims[0] * m_dims[1]);
    glBindTexture(GL_TEXTURE_2D, m_texgl);
    // Rows of 4-byte floats meet GL's default pack alignment of 4, so they arrive without padding.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_FLOAT, host.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // The write must block because host is a local vector that is gone after the return.
    q.enqueueWriteBuffer(m_buffercl, CL_TRUE, 0, host.size() * sizeof(float), host.data());
    // GL and CL agree again.
    m_WrittenByCL.store(false);
    m_WrittenByGL.store(false);
}

void OpenGLCLTexture::FillCL(cl::CommandQueue &q, float value)
{
    if (CLMemory()() == nullptr) {
        return;
    }
    if (m_CopyMode) {
        q.enqueueFillBuffer(m_buffercl, value, 0, m_dims[0] * m_dims[1] * sizeof(float));
        // The fill replaces every texel, so a pending GL mark is dropped and the GL texture waits
        // for the next UpdateGLFromCL.
        MarkWrittenByCL();
        return;
    }
    // OpenCL takes a fill colour of four components; a single-channel image uses only the first.
    const cl_float4 colour = {{value, 0.0f, 0.0f, 0.0f}};
    // OpenCL may touch an image shared with GL only while it is acquired, hence the wrapper around
    // the fill.
    WithGLObjectsAcquired(q, {m_texcl}, [&]() { q.enqueueFillImage(m_texcl, colour, kOrigin, Region(m_dims)); });
}
