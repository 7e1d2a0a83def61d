// The manager's factories, lists and copies on its own GL context and the
// OpenCL context it chose (PoCL, copy mode on this machine).

#include "openglcl/openglclmanager.h"

#include "common/error/krzerror.h"
#include "openglcl/kernels/openclprogram.h"
#include "openglcl/openglclmsaarendertarget.h"
#include "openglcl/openglprogram.h"
#include "openglcl/textures/openglclbuffer.h"
#include "openglcl/textures/openglcltexture.h"
#include "spatial/geo/raster/ctmap.h"

#include "openglcl/managertest.h"

#include "support/cltest.h"
#include "support/gltestcontext.h"
#include "support/testpaths.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The path points into the source tree, so the kernels are read from where they are kept and
// nothing has to be copied beside the test binary.
QString KernelFile(const QString &name)
{
    return krztest::SourceDir() + "/tests/openglcl/textures/testkernels/" + name;
}

// Rows come before columns here, while the texture calls take width first, so a map for a w by h
// texture is MakeMap(h, w, ...). The caller owns the result. Tests fill it with -7, a value no
// kernel or clear in them produces, so an untouched cell can be told from a copied one.
std::unique_ptr<cTMap> MakeMap(int rows, int cols, float value)
{
    MaskedRaster<float> grid(static_cast<size_t>(rows), static_cast<size_t>(cols), 0.0, 0.0, 1.0);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            grid[r][c] = value;
        }
    }
    return std::unique_ptr<cTMap>(new cTMap(std::move(grid), QString(), "m", false));
}

// Reads the raster as one row-major block: with 4 columns, row 2, column 3 is element 2 * 4 + 3 =
// 11. Nothing checks the range, so r and c must lie inside the map.
float Cell(const cTMap &map, int r, int c) { return map.data.data()[r * map.nrCols() + c]; }

// Fixture for tests that need a live manager. The manager's lists can already hold entries when a
// test starts, so tests either empty the model lists first or compare against a size taken
// beforehand.
class ManagerGPU : public krztest::ManagerSuite
{
protected:
    static void SetUpTestSuite()
    {
        // The cache is selected before the base set-up runs, so that whatever the set-up builds
        // already finds it in place.
        krztest::UseBuildTreeKernelCache();
        ManagerSuite::SetUpTestSuite();
    }

    void SetUp() override
    {
        ManagerSuite::SetUp();
        // The return value is dropped on purpose: reading the messages empties the log, and a test
        // then sees only what it caused itself.
        GetMessages();
    }

    void TearDown() override
    {
        // Without a manager there is nothing to check, so GL is queried only when one exists. A
        // test that provokes GL errors on purpose has to drain them before it ends.
        if (manager != nullptr) {
            KRZ_EXPECT_NO_GL_ERROR();
        }
    }

    // A kernel that writes x + 100 y into every texel of the texture.
    void WriteCoords(OpenGLCLTexture *t, int w, int h)
    {
        // Each call adds a program to the model list, which DeleteMGLCLModelObjects empties. The
        // values make every texel distinct for widths up to 100: x = 3, y = 2 gives 203, so a
        // swapped axis or a shifted row shows up.
        OpenCLProgram *k = manager->ModelGetMCLProgram(KernelFile("copies.cl"), "writecoords");
        k->PlaceArgument(0, t);
        k->PlaceArgument(1, w);
        k->PlaceArgument(2, h);
        k->SetRunDims(w, h, 0);
        // A fatal assertion leaves only this helper, not the test that called it; the caller goes
        // on and compares texels that were never written.
        ASSERT_EQ(k->Run(manager->context, manager->q), 0);
    }
};

// First in this file: the counter starts at process start.
TEST_F(ManagerGPU, ModelTexturesAreCountedAcrossRuns)
{
    // The counter is visible only through the line printed on standard output, so the output is
    // captured around both creations. Freeing the model objects in between must not reset it: the
    // second texture prints 1, not 0.
    testing::internal::CaptureStdout();
    OpenGLCLTexture *a = manager->ModelGetMCLGLTexture(4, 4, 1.0f, false, true);
    manager->DeleteMGLCLModelObjects();
    OpenGLCLTexture *b = manager->ModelGetMCLGLTexture(4, 4, 1.0f, false, false);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Get Texture in OpenCL 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Get Texture in OpenCL 1\n"), std::string::npos) << out;
    (void)a;
    EXPECT_TRUE(manager->m_GLCLTextureModelList.isEmpty()) << "add false keeps nothing";
    // Created with add false, so no list owns this texture and the test must release it: first its
    // GL and OpenCL objects, then the C++ object. The first texture was freed with the model list
    // and must not be touched here.
    b->Destroy();
    delete b;
}

TEST_F(ManagerGPU, ShaderProgramsAreKeptOnlyWhenTheyLoad)
{
    const QString k = manager->m_KernelDir;
    // The list is not empty at this point, so the new programs are found relative to this size:
    // the first at index before, the second at before + 1.
    const int before = manager->m_GLProgramList.size();

    OpenGLProgram *two = manager->GetMGLProgram(k + "CopyTexture.vert", k + "CopyTexture.frag");
    ASSERT_NE(two, nullptr);
    EXPECT_NE(two->m_program, 0u);
    OpenGLProgram *five = manager->GetMGLProgram(k + "terrain_vs.glsl", k + "terrain_fs.glsl",
                                             k + "terrain_gs.glsl", k + "terrain_tc.glsl",
                                             k + "terrain_te.glsl");
    ASSERT_NE(five, nullptr);
    // The stages are passed as plain strings in the order vertex, fragment, geometry, control,
    // evaluation; checking the stored control path catches a mix-up between them.
    EXPECT_EQ(five->m_tcshaderpath, k + "terrain_tc.glsl");
    ASSERT_EQ(manager->m_GLProgramList.size(), before + 2);
    EXPECT_EQ(manager->m_GLProgramList.at(before), two);
    EXPECT_EQ(manager->m_GLProgramList.at(before + 1), five);

    // The directory and its files are removed when this object goes out of scope, so it has to
    // outlive the loop that loads them.
    QTemporaryDir dir;
    const QString broken = dir.path() + "/broken.frag";
    {
        // The inner block closes the file at its end, which flushes the text to disk before a
        // shader load reads it.
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The semicolon after vec4(1.0) is left out, so the file can be read but does not compile.
        // That separates code 2 from the code 5 of a file that cannot be found.
        f.write("#version 400\nout vec4 c;\nvoid main() { c = vec4(1.0) }\n");
    }
    const QString joinsMissing = dir.path() + "/joins.frag";
    {
        QFile f(joinsMissing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The GLSL around the join line is valid, so only the joined file can make this load fail;
        // it reports the same code 5 as a shader file that does not exist.
        f.write("#version 400\n#join nothere.glsl\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n");
    }
    struct Case
    {
        const char *name;
        std::function<void()> load;
        int code;
    };
    const std::vector<Case> cases = {
        {"missing file", [&] { manager->GetMGLProgram(k + "nothere.vert", k + "CopyTexture.frag"); }, 5},
        {"fragment syntax", [&] { manager->GetMGLProgram(k + "CopyTexture.vert", broken); }, 2},
        {"joined file missing", [&] { manager->GetMGLProgram(k + "CopyTexture.vert", joinsMissing); }, 5},
        {"five stages, missing control stage",
         [&] {
             manager->GetMGLProgram(k + "terrain_vs.glsl", k + "terrain_fs.glsl", k + "terrain_gs.glsl",
                                k + "nothere.glsl", k + "terrain_te.glsl");
         },
         5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // No case expects -1, so a load that throws nothing fails the comparison below instead of
        // passing unnoticed.
        int thrown = -1;
        try {
            c.load();
        } catch (int code) {
            thrown = code;
        }
        EXPECT_EQ(thrown, c.code);
        // Checked after each case, so a program that was appended before its load failed is pinned
        // to the case that did it.
        EXPECT_EQ(manager->m_GLProgramList.size(), before + 2);
    }
    // Drains any GL errors the failed loads left behind, because TearDown expects none.
    krztest::TakeGLErrors();
}

TEST_F(ManagerGPU, KernelProgramsGoToTheModelListOnlyWhenTheyBuild)
{
    // Starts from an empty model list so that the sizes below can be exact numbers.
    manager->DeleteMGLCLModelObjects();
    OpenCLProgram *p = manager->ModelGetMCLProgram(KernelFile("copies.cl"), "writecoords");
    ASSERT_EQ(manager->m_CLProgramModelList.size(), 1);
    EXPECT_EQ(manager->m_CLProgramModelList.at(0), p);

    const QString broken = krztest::SourceDir() + "/tests/openglcl/kernels/testkernels/syntaxerror.cl";
    EXPECT_THROW(manager->ModelGetMCLProgram(broken, "main"), cl::Error);
    // The same file built just above, so the kernel name alone makes this fail. Kernel failures
    // arrive as cl::Error, whereas shader failures are thrown as int.
    EXPECT_THROW(manager->ModelGetMCLProgram(KernelFile("copies.cl"), "nosuchkernel"), cl::Error);
    EXPECT_EQ(manager->m_CLProgramModelList.size(), 1);

    manager->DeleteMGLCLModelObjects();
    EXPECT_TRUE(manager->m_CLProgramModelList.isEmpty());
    // A second call finds nothing to free.
    manager->DeleteMGLCLModelObjects();
    EXPECT_TRUE(manager->m_CLProgramModelList.isEmpty());
    EXPECT_TRUE(manager->m_GLCLTextureModelList.isEmpty());
}

TEST_F(ManagerGPU, DestroyingATextureFreesOnlyKeptOnesAndTheLaterEntry)
{
    // Not kept: nothing happens, the texture stays usable.
    OpenGLCLTexture *own = manager->GetMCLGLLinearTexture(8, 8, 0.0f, true, false);
    const int listBefore = manager->m_GLCLTextureList.size();
    manager->DestroyMCLGLTexture(own);
    EXPECT_EQ(manager->m_GLCLTextureList.size(), listBefore);
    EXPECT_TRUE(glIsTexture(own->m_texgl));
    EXPECT_EQ(manager->CopyTextureUsingShaders(own, own), 0);
    own->Destroy();
    delete own;

    // Kept twice: freed once, the later entry removed.
    std::vector<float> data(12, 3.0f);
    OpenGLCLTexture *kept = manager->GetMGLTexture(4, 3, data.data(), false, true);
    OpenGLCLTexture *other = manager->GetMGLTexture(4, 3, data.data(), false, true);
    // The list now ends with kept, other, kept at indices n - 3, n - 2 and n - 1. Having other in
    // the middle shows which of the two equal entries is removed.
    manager->m_GLCLTextureList.append(kept);
    // The GL name is saved now because the object is gone after the destroy call, and the name is
    // still needed to ask GL about it.
    const GLuint name = kept->m_texgl;
    const int n = manager->m_GLCLTextureList.size();
    manager->DestroyMCLGLTexture(kept);
    ASSERT_EQ(manager->m_GLCLTextureList.size(), n - 1);
    // Only the pointer value is compared; it no longer refers to a live object and must not be
    // dereferenced.
    EXPECT_EQ(manager->m_GLCLTextureList.at(n - 3), kept);
    EXPECT_EQ(manager->m_GLCLTextureList.at(n - 2), other);
    EXPECT_FALSE(glIsTexture(name));
    // The earlier entry now dangles; drop it so the pass teardown frees `other` alone.
    manager->m_GLCLTextureList.removeAt(n - 3);
    manager->DestroyMCLGLTexture(other);
    EXPECT_EQ(manager->m_GLCLTextureList.size(), n - 3);
}

TEST_F(ManagerGPU, CopyIntoANonTargetChangesNothing)
{
    OpenGLCLTexture *src = manager->ModelGetMCLGLTexture(4, 3, 1.0f, false, true);
    OpenGLCLTexture *plain = manager->ModelGetMCLGLTexture(4, 3, 2.0f, false, true);
    // Puts the GL state at known values first. The viewport numbers are unusual, so a copy that
    // set its own viewport before giving up could not match them by chance.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glUseProgram(0);
    glViewport(1, 2, 30, 40);
    // The -1 start values keep a query that wrote nothing from looking like the expected binding
    // 0.
    GLint fb = -1, program = -1, viewport[4] = {0, 0, 0, 0};

    // Both a texture that is no render target and a null one are refused with 1, and the refusal
    // has to come before any GL state is changed.
    EXPECT_EQ(manager->CopyTextureUsingShaders(src, plain), 1);
    EXPECT_EQ(manager->CopyTextureUsingShaders(src, nullptr), 1);

    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fb);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(fb, 0);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{1, 2, 30, 40}));
    const std::vector<float> texels = krztest::ReadTextureRed32F(plain->m_texgl, 4, 3);
    EXPECT_EQ(texels, std::vector<float>(12, 2.0f));
    manager->DeleteMGLCLModelObjects();
}

// Copy mode moves data between GL and OpenCL only where the other side reads
// it: what a kernel can write, what GL drew when a kernel binds it, and a
// kernel's output straight from its image into a map.
TEST_F(ManagerGPU, CopyModeTransfersOnlyWhatTheOtherSideReads)
{
    // Width and height differ, so swapping them cannot go unnoticed. The expected values run row
    // by row: index 7 is x = 2, y = 1 and holds 102.
    const int w = 5;
    const int h = 3;
    std::vector<float> coords;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            coords.push_back(static_cast<float>(x + 100 * y));
        }
    }
    // Reads the OpenCL image itself, whereas ReadTextureRed32F reads the GL texture. Comparing the
    // two shows which side of a texture is stale.
    const auto imageTexels = [&](OpenGLCLTexture *t) {
        std::vector<float> host(static_cast<size_t>(w * h), 0.0f);
        t->ReadCL(manager->q, host.data());
        return host;
    };
    // The host data is sized and filled before the buffer object is created, since creation is
    // what hands the values to OpenCL; no later call here uploads them. The returned pointer owns
    // the buffer, so it must stay alive until the kernel has run.
    const auto buffer = [&](int length, float value) {
        auto *b = new OpenGLCLDataBuffer<float>();
        b->InitData(length);
        std::fill(b->m_Data.begin(), b->m_Data.end(), value);
        b->CreateBufferObject(manager->context, manager->q, length, 1, GL_FLOAT, GL_DYNAMIC_DRAW, CL_MEM_READ_WRITE,
                              false);
        return std::unique_ptr<OpenGLCLDataBuffer<float>>(b);
    };

    struct Row
    {
        const char *name;
        std::function<void()> check;
    };
    const Row rows[] = {
        {"a read_only and a write_only image: only the second is marked written by OpenCL",
         [&]() {
             OpenGLCLTexture *in = manager->ModelGetMCLGLTexture(w, h, 1.0f, false, true);
             OpenGLCLTexture *out = manager->ModelGetMCLGLTexture(w, h, 0.0f, false, true);
             auto src = buffer(4, 2.0f);
             auto dst = buffer(4, 0.0f);
             auto k = buffer(4, 4.0f);
             OpenCLProgram *p = manager->ModelGetMCLProgram(KernelFile("copies.cl"), "marks");
             p->PlaceArgument(0, in);
             p->PlaceArgument(1, out);
             p->PlaceArgument(2, src.get());
             p->PlaceArgument(3, dst.get());
             p->PlaceArgument(4, k.get());
             p->SetRunDims(1, 1, 0);
             ASSERT_EQ(p->Run(manager->context, manager->q), 0);
             EXPECT_FALSE(in->IsWrittenByCL());
             EXPECT_TRUE(out->IsWrittenByCL());
             // The const and __constant buffers are inputs; the plain one is written.
             EXPECT_FALSE(src->IsWrittenByCL());
             EXPECT_FALSE(k->IsWrittenByCL());
             EXPECT_TRUE(dst->IsWrittenByCL());
             dst->UpdateDataFromBuffer(manager->q);
             // The kernel's output reaches m_Data only through the update call above. The inputs
             // hold 1, 2 and 4, which add up to 7, while the buffer itself started at 0.
             EXPECT_EQ(dst->m_Data[0], 7.0f);
         }},
        {"a copy into a display target: its GL texels are the copy, its image is not uploaded",
         [&]() {
             OpenGLCLTexture *src = manager->ModelGetMCLGLTexture(w, h, 0.0f, false, true);
             // The fill of -1 lies outside the coordinate values, which run from 0 to 204, so old
             // texels and copied ones cannot be confused.
             OpenGLCLTexture *target = manager->ModelGetMCLGLTexture(w, h, -1.0f, true, true);
             ASSERT_TRUE(target->m_IsFrambuffer);
             WriteCoords(src, w, h);
             // The kernel wrote only the source's image, so its texels must reach the source's GL
             // texture before the shader samples it; otherwise the target would receive zeros.
             EXPECT_EQ(manager->CopyTextureUsingShaders(src, target), 0);
             GLint fb = 0;
             glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fb);
             EXPECT_EQ(static_cast<GLuint>(fb), target->m_FramebufferName) << "the target stays bound";
             glBindFramebuffer(GL_FRAMEBUFFER, 0);
             // A draw reads the GL texture; the image keeps its old texels.
             EXPECT_EQ(krztest::ReadTextureRed32F(target->m_texgl, w, h), coords);
             EXPECT_EQ(imageTexels(target), std::vector<float>(static_cast<size_t>(w * h), -1.0f));
             // The mark records that the image is behind the GL texture, so a later kernel that
             // binds this target knows to fetch the texels first.
             EXPECT_TRUE(target->IsWrittenByGL());
         }},
        {"the same target bound to a kernel after the copy: the kernel sees the copied texels",
         [&]() {
             OpenGLCLTexture *src = manager->ModelGetMCLGLTexture(w, h, 0.0f, false, true);
             OpenGLCLTexture *target = manager->ModelGetMCLGLTexture(w, h, -1.0f, true, true);
             WriteCoords(src, w, h);
             ASSERT_EQ(manager->CopyTextureUsingShaders(src, target), 0);
             glBindFramebuffer(GL_FRAMEBUFFER, 0);
             auto seen = buffer(w * h, 0.0f);
             OpenCLProgram *p = manager->ModelGetMCLProgram(KernelFile("copies.cl"), "imagetobuffer");
             p->PlaceArgument(0, target);
             p->PlaceArgument(1, seen.get());
             p->PlaceArgument(2, w);
             p->PlaceArgument(3, h);
             p->SetRunDims(w, h, 0);
             ASSERT_EQ(p->Run(manager->context, manager->q), 0);
             seen->UpdateDataFromBuffer(manager->q);
             EXPECT_EQ(seen->m_Data, coords);
             // Running the kernel brought the image up to date, which clears the GL mark. The
             // kernel only reads the image, so the OpenCL mark stays clear too.
             EXPECT_FALSE(target->IsWrittenByGL());
             EXPECT_FALSE(target->IsWrittenByCL());
         }},
        {"a map read after a kernel wrote the image: the kernel's values, GL not read",
         [&]() {
             OpenGLCLTexture *t = manager->ModelGetMCLGLTexture(w, h, 0.0f, false, true);
             WriteCoords(t, w, h);
             auto map = MakeMap(h, w, -7.0f);
             manager->CopyTextureToMap(t, map.get());
             EXPECT_EQ(std::vector<float>(map->data.data(), map->data.data() + w * h), coords);
             // Neither read through nor updated: the GL texture still has its fill.
             EXPECT_EQ(krztest::ReadTextureRed32F(t->m_texgl, w, h),
                       std::vector<float>(static_cast<size_t>(w * h), 0.0f));
             // Reading into a map does not settle the mark: the GL texture is still behind and has
             // to be updated before a draw samples it.
             EXPECT_TRUE(t->IsWrittenByCL());
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        row.check();
        // Runs even when a row stops at a fatal assertion, because that leaves only the row's
        // lambda. Each row therefore starts with empty model lists.
        manager->DeleteMGLCLModelObjects();
    }
}

TEST_F(ManagerGPU, TexturesReadBackIntoMapsOnlyWhenTheyFit)
{
    const int w = 4;
    const int h = 3;
    OpenGLCLTexture *t = manager->ModelGetMCLGLTexture(w, h, 0.0f, false, true);
    WriteCoords(t, w, h);

    auto map = MakeMap(h, w, -7.0f);
    manager->CopyTextureToMap(t, map.get());
    EXPECT_EQ(Cell(*map, 0, 1), 1.0f);
    // Map row is texture y and map column is texture x, with no flip: row 2, column 3 holds 3 +
    // 100 * 2 = 203.
    EXPECT_EQ(Cell(*map, 2, 3), 203.0f);

    struct Case
    {
        const char *name;
        std::function<void(cTMap *)> copy;
        bool smallerLine;
    };
    // The casts pick the overload, since a bare nullptr or 0 would not say which form is meant.
    // Null arguments are ignored silently; only a map that is too small logs a line.
    const std::vector<Case> cases = {
        {"null texture", [&](cTMap *mp) { manager->CopyTextureToMap(static_cast<OpenGLCLTexture *>(nullptr), mp); }, false},
        {"texture name 0", [&](cTMap *mp) { manager->CopyTextureToMap(static_cast<GLuint>(0), mp); }, false},
        {"null target", [&](cTMap *mp) { manager->CopyTextureToMap(static_cast<OpenGLCLMSAARenderTarget *>(nullptr), mp); }, false},
        {"null map", [&](cTMap *) { manager->CopyTextureToMap(t, nullptr); }, false},
        {"smaller map, texture", [&](cTMap *mp) { manager->CopyTextureToMap(t, mp); }, true},
        {"smaller map, texture name", [&](cTMap *mp) { manager->CopyTextureToMap(t->m_texgl, mp); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One cell short of the texture (a row of a wider map would not be).
        auto small = MakeMap(h, w - 1, -7.0f);
        // Empties the log so that the messages read after the copy belong to this case alone.
        GetMessages();
        c.copy(small.get());
        for (int r = 0; r < small->nrRows(); ++r) {
            for (int col = 0; col < small->nrCols(); ++col) {
                EXPECT_EQ(Cell(*small, r, col), -7.0f);
            }
        }
        const QList<LeveledMessage> log = GetMessages();
        bool line = false;
        for (const LeveledMessage &m : log) {
            line |= m.Level == 0 && m.Message == "CopyTextureToMap: map smaller than texture, nothing copied";
        }
        EXPECT_EQ(line, c.smallerLine);
    }

    // The render-target form reads the target's first texture.
    OpenGLCLMSAARenderTarget target;
    target.CreateR32(w, h, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, target.fb_MSAAId);
    glViewport(0, 0, w, h);
    // 0.25 is exact in binary floating point, so the value read back can be compared for equality.
    glClearColor(0.25f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    auto fromTarget = MakeMap(h, w, -7.0f);
    manager->CopyTextureToMap(&target, fromTarget.get());
    EXPECT_EQ(Cell(*fromTarget, 1, 2), 0.25f);
    target.Destroy();
    // The clear colour belongs to the context and outlives this test, so it is put back to GL's
    // default.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    manager->DeleteMGLCLModelObjects();
}

TEST_F(ManagerGPU, InitialisationFilledThePassListAndTheSharedPrograms)
{
    for (OpenGLProgram *p : {manager->m_GLProgram_uimap, manager->m_GLProgram_uiduomap,
                             manager->m_GLProgram_uimapshape, manager->m_GLProgram_uimultimap,
                             manager->m_GLProgram_uivectorl, manager->m_GLProgram_uivectorp,
                             manager->m_GLProgram_uipointsimple, manager->m_GLProgram_particles,
                             manager->m_GLProgram_pointcloud, manager->m_GLProgram_pointcloud3d,
                             manager->m_GLProgram_uiterrain, manager->m_GLProgram_uiterrainlayer,
                             manager->m_GLProgram_uiocean}) {
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(manager->m_GLProgramList.contains(p));
    }
    // These two pointers stay null after initialisation, so code that uses them has to check
    // first.
    EXPECT_EQ(manager->m_GLProgram_uiobject, nullptr);
    EXPECT_EQ(manager->m_GLProgram_uiinstanced, nullptr);
    ASSERT_NE(manager->m_GLProgram_CopyText, nullptr);
    // The copy program is held outside the pass list, so code that walks that list does not reach
    // it.
    EXPECT_FALSE(manager->m_GLProgramList.contains(manager->m_GLProgram_CopyText));
    ASSERT_NE(manager->m_MSAATarget, nullptr);
    // Initialisation allocates only the object; its GL storage does not exist until the target is
    // created.
    EXPECT_FALSE(manager->m_MSAATarget->m_Created);
}

} // namespace
