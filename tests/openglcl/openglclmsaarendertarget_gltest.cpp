/*
 * Exercises OpenGLCLMSAARenderTarget against a real GL context: it creates targets, clears or
 * draws into them, resolves with BlitToTexture and reads the textures back. The framebuffer
 * fb_MSAAId is the one drawn into, with or without multisampling; the textures are attached to it
 * directly for one sample and filled by the resolve for several. Success or failure of creation is
 * read from the text printed to stdout, which the tests capture around the create call. Layers are
 * numbered with the main colour layer first, then the extra RGBA8 layers, then the float layers.
 * Tests call Destroy before the target goes out of scope.
 */
#include "openglcl/openglclmsaarendertarget.h"

#include "support/gltestcontext.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <vector>
#include <string>

namespace {

class RenderTargetGL : public krztest::GLTest
{
};

// Reads one property of an attachment. The query works on the bound framebuffer, so it is bound
// here first; afterwards the binding is set to 0, not to what it was, so a caller that still needs
// its own framebuffer must bind it again.
GLint AttachmentParam(GLuint framebuffer, GLenum attachment, GLenum pname)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLint v = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, pname, &v);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return v;
}

// Same binding behaviour as AttachmentParam: framebuffer 0 is bound on return.
GLint FramebufferStatus(GLuint framebuffer)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLint status = static_cast<GLint>(glCheckFramebufferStatus(GL_FRAMEBUFFER));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return status;
}

TEST_F(RenderTargetGL, SingleSampleAttachesTexturesDirectly)
{
    OpenGLCLMSAARenderTarget target;
    testing::internal::CaptureStdout();
    target.CreateRGBA8(64, 64, 0, 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("success with framebuffer\n"), std::string::npos) << out;

    EXPECT_TRUE(target.m_Created);
    EXPECT_FALSE(target.do_msaa);
    ASSERT_EQ(target.fb_TextureID.size(), 1);
    // With one sample the per-layer id lists still have one entry for each layer, but it is 0,
    // because neither a colour renderbuffer nor a resolve framebuffer is needed when the texture
    // itself is the attachment.
    EXPECT_EQ(target.fb_MSAACId, QList<GLuint>({0u}));
    EXPECT_EQ(target.fb_Id, QList<GLuint>({0u}));
    EXPECT_EQ(target.fb_MSAADId, 0u);
    EXPECT_TRUE(glIsRenderbuffer(target.fb_DId));
    EXPECT_EQ(AttachmentParam(target.fb_MSAAId, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE),
              GL_TEXTURE);
    EXPECT_EQ(static_cast<GLuint>(AttachmentParam(target.fb_MSAAId, GL_COLOR_ATTACHMENT0,
                                                  GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME)),
              target.GetTexture());

    // Drawn pixels are in the texture at once; the resolve leaves them as they are.
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    target.ClearAll();
    target.BlitToTexture();
    krztest::RGBA8Image pixels = krztest::ReadTextureRGBA8(target.GetTexture(), 64, 64);
    EXPECT_TRUE(pixels.IsColor(0, 0, 0, 255, 0));
    EXPECT_TRUE(pixels.IsColor(63, 63, 0, 255, 0));
    target.Destroy();
}

// One row of the layer test. The layer counts have defaults, so a row with three values gets 0
// extra RGBA8 layers and 6 float layers, seven textures with layer 0.
struct LayerCase
{
    const char *name;
    int samples;
    bool defaultTargetFirst; // the caller selected only layer 0 before clearing
    int rgba8 = 0;
    int r32 = 6;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LayerCase; without it a failing case is printed as raw bytes.
void PrintTo(const LayerCase &c, std::ostream *os) { *os << c.name; }

class RenderTargetLayers : public krztest::GLTest, public ::testing::WithParamInterface<LayerCase>
{
};

TEST_P(RenderTargetLayers, ClearAllGivesNoDataToFloatLayers)
{
    const LayerCase &c = GetParam();
    // The 1 is layer 0. The case with 2 colour and 2 float layers gives n = 5: layer 0, RGBA8
    // layers 1 and 2, float layers 3 and 4. The loops further down rely on that order.
    const int n = 1 + c.rgba8 + c.r32;
    OpenGLCLMSAARenderTarget target;
    testing::internal::CaptureStdout();
    target.Create(32, 16, c.samples, GL_RGB8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, c.rgba8, c.r32);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("success with framebuffer"), std::string::npos) << out;
    EXPECT_EQ(FramebufferStatus(target.fb_MSAAId), GL_FRAMEBUFFER_COMPLETE);
    EXPECT_EQ(target.do_msaa, c.samples > 1);
    ASSERT_EQ(target.fb_TextureID.size(), n);
    for (int i = 0; i < n; ++i) {
        EXPECT_TRUE(glIsTexture(target.GetTexture(i))) << i;
        // A multisampled target has a renderbuffer and a resolve framebuffer for each layer; a
        // single-sample one has neither, so both sides of the comparison are false.
        EXPECT_EQ(glIsRenderbuffer(target.fb_MSAACId.at(i)) == GL_TRUE, c.samples > 1) << i;
        EXPECT_EQ(glIsFramebuffer(target.fb_Id.at(i)) == GL_TRUE, c.samples > 1) << i;
    }
    // n is one past the last layer, and an index out of range must give texture 0 rather than
    // fail.
    EXPECT_EQ(target.GetTexture(n), 0u);

    target.SetAsTarget();
    for (int i = 0; i < n; ++i) {
        GLint b = 0;
        // Draw buffers are state of the bound framebuffer, so these queries also depend on
        // SetAsTarget leaving its framebuffer bound. Layer i must be routed to colour attachment
        // i.
        glGetIntegerv(GL_DRAW_BUFFER0 + i, &b);
        EXPECT_EQ(b, static_cast<GLint>(GL_COLOR_ATTACHMENT0 + i)) << i;
    }
    // Reduces the selection to layer 0, so that ClearAll has to reach the other layers although
    // they are not selected as draw buffers.
    if (c.defaultTargetFirst) {
        target.SetDefaultTarget();
    }

    // In eight bits these are 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.6 * 255 = 153, the values
    // expected of layer 0. The two pixels checked are opposite corners, so a clear or resolve of
    // only part of the 32 x 16 area shows up.
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    target.ClearAll();
    target.BlitToTexture();

    krztest::RGBA8Image layer0 = krztest::ReadTextureRGBA8(target.GetTexture(0), 32, 16);
    EXPECT_TRUE(layer0.IsColor(0, 0, 51, 102, 153));
    EXPECT_TRUE(layer0.IsColor(31, 15, 51, 102, 153));
    // Extra RGBA8 layers end black, whatever the clear colour (multisampled,
    // their RGB8 storage has no alpha to clear).
    for (int i = 1; i <= c.rgba8; ++i) {
        krztest::RGBA8Image layer = krztest::ReadTextureRGBA8(target.GetTexture(i), 32, 16);
        EXPECT_TRUE(layer.IsBlack(0, 0)) << "layer " << i;
        EXPECT_TRUE(layer.IsBlack(31, 15)) << "layer " << i;
    }
    for (int i = 1 + c.rgba8; i < n; ++i) {
        std::vector<float> v = krztest::ReadTextureRed32F(target.GetTexture(i), 32, 16);
        // Float layers get -1e30 as their no-data value, not the clear colour. The comparison is
        // exact because the value must pass through the clear and the resolve unchanged as a
        // 32-bit float.
        EXPECT_EQ(v.front(), -1e30f) << "layer " << i;
        EXPECT_EQ(v.back(), -1e30f) << "layer " << i;
    }
    // The clear colour it leaves for later clears.
    GLfloat clear[4] = {1, 1, 1, 1};
    // The array starts at 1 so that a query that writes nothing gives a sum of 4 and fails the
    // check below.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0] + clear[1] + clear[2] + clear[3], 0.0f);

    // The caller's draw-buffer selection survives the clear.
    glBindFramebuffer(GL_FRAMEBUFFER, target.fb_MSAAId);
    GLint b1 = 0;
    glGetIntegerv(GL_DRAW_BUFFER1, &b1);
    // Draw buffer 1 tells the two selections apart: GL_NONE if only layer 0 was selected,
    // attachment 1 if all layers were.
    EXPECT_EQ(b1, c.defaultTargetFirst ? GL_NONE : static_cast<GLint>(GL_COLOR_ATTACHMENT1));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    target.Destroy();
}

// The first four rows use the default counts (7 layers), the last two give 2 and 2 (5 layers).
// Names become part of the test name, so they must be unique and contain only letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, RenderTargetLayers,
                         ::testing::Values(LayerCase{"FourSamples", 4, false},
                                           LayerCase{"FourSamplesAfterDefaultTarget", 4, true},
                                           LayerCase{"OneSample", 1, false},
                                           LayerCase{"OneSampleAfterDefaultTarget", 1, true},
                                           LayerCase{"FourSamplesWithColourLayers", 4, false, 2, 2},
                                           LayerCase{"OneSampleWithColourLayers", 1, false, 2, 2}),
                         [](const ::testing::TestParamInfo<LayerCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(RenderTargetGL, MultisampledTargetResolvesDrawnPixels)
{
    OpenGLCLMSAARenderTarget target;
    target.Create(16, 16, 4, GL_RGB8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 0, 0);
    EXPECT_TRUE(glIsRenderbuffer(target.fb_MSAADId));
    // Just one of the two ids fb_MSAADId and fb_DId is in use at a time: the former here, the
    // latter with a single sample.
    EXPECT_EQ(target.fb_DId, 0u);
    GLint samples = 0;
    glBindRenderbuffer(GL_RENDERBUFFER, target.fb_MSAACId.at(0));
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    EXPECT_EQ(samples, 4);

    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    target.ClearAll();
    // Before the resolve the texture does not hold the picture.
    krztest::RGBA8Image before = krztest::ReadTextureRGBA8(target.GetTexture(), 16, 16);
    // The clear went to the multisampled renderbuffers; this copies it to the texture. The read
    // above must therefore stay before this call, or the last colour check would compare the
    // resolved picture with itself.
    target.BlitToTexture();
    krztest::RGBA8Image after = krztest::ReadTextureRGBA8(target.GetTexture(), 16, 16);
    EXPECT_TRUE(after.IsColor(8, 8, 255, 0, 0));
    EXPECT_FALSE(before.IsColor(8, 8, 255, 0, 0));
    // Starts at -1 so that a failed query cannot pass for binding 0, which the resolve has to
    // leave behind.
    GLint bound = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    target.Destroy();
}

TEST_F(RenderTargetGL, R32TargetHasAFloatLayerZero)
{
    OpenGLCLMSAARenderTarget target;
    // Here the float format applies to layer 0 itself, not to an extra layer, hence the check of
    // the texture's internal format.
    target.CreateR32(1000, 1000, 0, 0);
    EXPECT_EQ(FramebufferStatus(target.fb_MSAAId), GL_FRAMEBUFFER_COMPLETE);
    glBindTexture(GL_TEXTURE_2D, target.GetTexture());
    GLint format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(format, GL_R32F);
    target.Destroy();
}

// Resize compares only width and height. A call with the same size is ignored completely, even if
// it asks for another sample count, while a new size rebuilds the textures with the layer counts
// given at creation.
TEST_F(RenderTargetGL, ResizeRecreatesOnlyOnANewSize)
{
    OpenGLCLMSAARenderTarget target;
    target.CreateRGBA8(40, 30, 0, 2);
    QList<GLuint> first = target.fb_TextureID;

    target.Resize(40, 30);
    EXPECT_EQ(target.fb_TextureID, first);
    target.Resize(40, 30, 4);
    EXPECT_EQ(target.fb_TextureID, first);
    // The 4 passed above was not taken over, since the size was unchanged.
    EXPECT_EQ(target.m_MSAA, 1);

    target.Resize(50, 20);
    // Still 1 + 0 + 2 textures: the two float layers were carried over to the new size.
    EXPECT_EQ(target.fb_TextureID.size(), 3);
    int w = 0;
    int h = 0;
    krztest::TextureSize(target.GetTexture(), &w, &h);
    EXPECT_EQ(w, 50);
    EXPECT_EQ(h, 20);
    krztest::TextureSize(target.GetTexture(2), &w, &h);
    EXPECT_EQ(w, 50);
    EXPECT_EQ(h, 20);
    EXPECT_EQ(target.m_nlayersr32, 2);
    for (GLuint old : first) {
        // Old names may be reused by the new set; any survivor must be one of the new set.
        EXPECT_TRUE(!glIsTexture(old) || target.fb_TextureID.contains(old));
    }
    target.Destroy();
}

// Creating over a live target has to free the old objects itself. The ids are copied first because
// the lists in the target are replaced, and they are tested only after Destroy: GL may hand a
// freed name to the second set, so a check between the two steps could find an old name alive.
TEST_F(RenderTargetGL, CreateAgainAndDestroyFreeEveryObject)
{
    OpenGLCLMSAARenderTarget target;
    target.Create(8, 8, 4, GL_RGB8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 0, 1);
    GLuint fb = target.fb_MSAAId;
    QList<GLuint> textures = target.fb_TextureID;
    QList<GLuint> renderbuffers = target.fb_MSAACId;
    renderbuffers << target.fb_MSAADId;
    QList<GLuint> resolves = target.fb_Id;

    target.CreateRGBA8(8, 8, 0, 0);
    EXPECT_EQ(target.fb_TextureID.size(), 1);
    target.Destroy();
    EXPECT_FALSE(target.m_Created);
    EXPECT_TRUE(target.fb_TextureID.isEmpty());
    EXPECT_EQ(target.fb_MSAAId, 0u);
    EXPECT_EQ(target.fb_DId, 0u);
    EXPECT_FALSE(glIsFramebuffer(fb));
    for (GLuint t : textures) {
        EXPECT_FALSE(glIsTexture(t));
    }
    for (GLuint r : renderbuffers) {
        EXPECT_FALSE(glIsRenderbuffer(r));
    }
    for (GLuint r : resolves) {
        EXPECT_FALSE(glIsFramebuffer(r));
    }
    // A second Destroy and calls on a target not created do nothing.
    target.Destroy();
    target.ClearAll();
    target.BlitToTexture();
    target.SetAsTarget();
    target.SetDefaultTarget();
    EXPECT_EQ(target.GetTexture(), 0u);
}

// A 0 x 0 target cannot be complete. Creation then prints the error text but still marks the
// target as created, so Destroy is still called, and ToQImage returns an object holding a null
// image, not a null pointer.
TEST_F(RenderTargetGL, IncompleteTargetIsReportedAndStillCreated)
{
    OpenGLCLMSAARenderTarget target;
    testing::internal::CaptureStdout();
    target.CreateRGBA8(0, 0, 0, 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("!!!!!!!!!!!!!! ERROR \n"), std::string::npos) << out;
    EXPECT_TRUE(target.m_Created);
    std::unique_ptr<QImage> image(target.ToQImage());
    EXPECT_TRUE(image->isNull());
    target.Destroy();
}

// GL counts rows from the bottom, QImage from the top, so GL rows 5 to 9 must come back as image
// rows 0 to 4. ToQImage hands ownership to the caller, which is why each result goes into a
// unique_ptr.
TEST_F(RenderTargetGL, ToQImagePutsTheTopRowFirst)
{
    OpenGLCLMSAARenderTarget empty;
    std::unique_ptr<QImage> none(empty.ToQImage());
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->isNull());

    OpenGLCLMSAARenderTarget target;
    target.CreateRGBA8(1001, 10, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, target.fb_MSAAId);
    // glClearBufferfv respects the scissor box, which allows regions to be painted without any
    // shader. The test must be disabled again afterwards, because it is context state that would
    // clip later clears.
    glEnable(GL_SCISSOR_TEST);
    const GLfloat red[4] = {1, 0, 0, 1};
    const GLfloat blue[4] = {0, 0, 1, 1};
    const GLfloat green[4] = {0, 1, 0, 1};
    glScissor(0, 5, 1001, 5); // GL's top half
    glClearBufferfv(GL_COLOR, 0, red);
    glScissor(0, 0, 1001, 5);
    glClearBufferfv(GL_COLOR, 0, blue);
    glScissor(1000, 0, 1, 10); // the last column: a wrong row length shears it
    glClearBufferfv(GL_COLOR, 0, green);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    std::unique_ptr<QImage> image(target.ToQImage());
    ASSERT_FALSE(image->isNull());
    EXPECT_EQ(image->width(), 1001);
    EXPECT_EQ(image->height(), 10);
    EXPECT_EQ(image->format(), QImage::Format_RGB888);
    // 1001 pixels of 3 bytes are 3003 bytes, padded to a multiple of 4. The width was chosen so
    // that padded and unpadded row lengths differ.
    EXPECT_EQ(image->bytesPerLine(), 3004);
    EXPECT_EQ(image->pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image->pixel(999, 4), qRgb(255, 0, 0));
    EXPECT_EQ(image->pixel(0, 5), qRgb(0, 0, 255));
    EXPECT_EQ(image->pixel(999, 9), qRgb(0, 0, 255));
    for (int y = 0; y < 10; ++y) {
        EXPECT_EQ(image->pixel(1000, y), qRgb(0, 255, 0)) << y;
        EXPECT_NE(image->pixel(998, y), qRgb(0, 255, 0)) << y;
    }
    target.Destroy();
}

// A single row must not come back pointing into the freed read-back buffer.
TEST_F(RenderTargetGL, ToQImageOfOneRowOwnsItsPixels)
{
    // Rows of 3 and 21 bytes, padded to 4 and 24.
    for (const QSize size : {QSize(1, 1), QSize(7, 1)}) {
        OpenGLCLMSAARenderTarget target;
        target.CreateRGBA8(size.width(), size.height(), 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, target.fb_MSAAId);
        const GLfloat red[4] = {1, 0, 0, 1};
        glClearBufferfv(GL_COLOR, 0, red);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        std::unique_ptr<QImage> image(target.ToQImage());
        // Whatever reuses the freed memory now.
        std::vector<uchar> other(64, 0x5a);
        // The image is still in use after the new allocation. Had it pointed into reused memory,
        // its bytes would read 0x5a, that is 90, instead of red.
        ASSERT_EQ(image->size(), size);
        for (int x = 0; x < size.width(); ++x) {
            EXPECT_EQ(image->pixel(x, 0), qRgb(255, 0, 0)) << size.width() << " pixels, x " << x;
        }
        target.Destroy();
    }
}

} // namespace
