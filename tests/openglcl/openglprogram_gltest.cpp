/*
 * Checks shader loading through OpenGLProgram and the free functions loadFile, createBuffer and
 * the two createTexture2D variants. The loading tests are table-driven: each row names shader
 * fixtures and the outcome expected on four channels, namely the thrown int, the program id, the
 * log messages and the text on stdout. Log and stdout are collected around the load, so messages
 * from earlier tests must be drained first. The helper tests read the created buffers and textures
 * back from GL and delete them themselves.
 */
#include "openglcl/openglprogram.h"

#include "common/error/krzerror.h"
#include "support/messagelog.h"
#include "support/gltestcontext.h"
#include "support/testpaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <string>
#include <vector>

namespace {

QString Shader(const char *name)
{
    return krztest::FixtureDir() + "/openglcl/shaders/" + name;
}

class ProgramGL : public krztest::GLTest
{
};

// One load attempt with its expected outcome. The number of files selects the LoadProgram
// overload, and their order is that of its parameters, not the order in which the stages run.
struct LoadCase
{
    const char *name;
    // Five entries for a five-stage program (vertex, fragment, geometry, tc, te), else two.
    std::vector<const char *> files;
    int thrown; // 0: loads
    // Compared with the logged message as a whole, so the text must match it character for
    // character. Null in a row that throws means the missing-file message; in a row that loads it
    // is not used.
    const char *errorLine;
    // True demands the info log marker on stdout, false demands that it is absent.
    bool infoLog;
};

void PrintTo(const LoadCase &c, std::ostream *os) { *os << c.name; }

// The base SetUp runs first, then the log is made ready.
class ShaderLoading : public krztest::GLTest, public ::testing::WithParamInterface<LoadCase>
{
protected:
    void SetUp() override
    {
        krztest::GLTest::SetUp();
        krztest::EnsureLog();
        // The result is dropped on purpose: the call is there so that earlier messages do not
        // count among the errors of the test about to run.
        GetMessages();
    }
};

TEST_P(ShaderLoading, ThrowsLogsAndPrintsAsExpected)
{
    const LoadCase &c = GetParam();
    QStringList paths;
    for (const char *f : c.files) {
        paths << Shader(f);
    }

    OpenGLProgram program;
    // Failures arrive as plain ints, so 0 can stand for no exception.
    int thrown = 0;
    testing::internal::CaptureStdout();
    try {
        if (paths.size() == 2) {
            program.LoadProgram(paths[0], paths[1]);
        } else {
            program.LoadProgram(paths[0], paths[1], paths[2], paths[3], paths[4]);
        }
    } catch (int code) {
        thrown = code;
    }
    std::string out = testing::internal::GetCapturedStdout();
    // Taken right after the load, before anything else can add to the log.
    QList<LeveledMessage> log = GetMessages();

    EXPECT_EQ(thrown, c.thrown);
    // The paths are stored even when loading fails, so these checks apply to every row.
    EXPECT_EQ(program.m_vshaderpath, paths[0]);
    EXPECT_EQ(program.m_fshaderpath, paths[1]);
    if (paths.size() == 5) {
        EXPECT_EQ(program.m_gshaderpath, paths[2]);
        EXPECT_EQ(program.m_tcshaderpath, paths[3]);
        EXPECT_EQ(program.m_teshaderpath, paths[4]);
    }

    QStringList errors;
    for (const LeveledMessage &m : log) {
        // Level 0 holds the errors; the notes about loaded files, looked for further down, have
        // level 3.
        if (m.Level == 0) {
            errors << m.Message;
        }
    }

    size_t info = out.find("InfoLog:\n");
    if (c.thrown != 0) {
        // A failed load must leave no program id behind, and exactly one error must be logged. The
        // ASSERT on the count protects the errors[0] access.
        EXPECT_EQ(program.m_program, 0u);
        ASSERT_EQ(errors.size(), 1) << errors.join(" | ").toStdString();
        // A null line stands for the missing-file line, which names the second path.
        QString expected = c.errorLine != nullptr ? QString(c.errorLine)
                                                  : "Unable to open file " + paths[1];
        EXPECT_EQ(errors[0], expected);
    } else {
        EXPECT_NE(program.m_program, 0u);
        EXPECT_TRUE(glIsProgram(program.m_program));
        EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
        for (const QString &p : paths) {
            // A successful load logs one line per file, in any order and among other messages, so
            // the whole log is searched for each path.
            bool found = false;
            for (const LeveledMessage &m : log) {
                found = found || (m.Level == 3 && m.Message == "file " + p + " loaded");
            }
            EXPECT_TRUE(found) << p.toStdString();
        }
    }
    if (c.infoLog) {
        // This has to be an ASSERT: with the marker missing, info is npos and info + 9 would wrap
        // round to 8. The 9 is the length of the marker, eight characters and the line break.
        ASSERT_NE(info, std::string::npos) << out;
        // The compiler's or linker's own text follows the marker.
        std::string rest = out.substr(info + 9);
        EXPECT_NE(rest.find_first_not_of(" \n\r\t"), std::string::npos) << out;
    } else {
        EXPECT_EQ(info, std::string::npos) << out;
    }
}

// The codes tell the failing step: 5 for a file that cannot be read, 4 for the vertex shader, 2
// for any other stage, 3 for linking. In the first row a 4 instead of 5 would mean that the vertex
// shader was compiled too early. Rows that fail in a later stage use valid files for the others,
// so only one error is possible.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShaderLoading,
    ::testing::Values(
        // The broken vertex shader proves that nothing compiles before both files are read.
        LoadCase{"FragmentFileMissing", {"broken.glsl", "no_such_shader.frag"}, 5, nullptr, false},
        LoadCase{"VertexSyntaxError", {"broken.glsl", "plain.frag"}, 4, "Vertex shader not compiled.", true},
        LoadCase{"FragmentSyntaxError", {"plain.vert", "broken.glsl"}, 2, "Fragment shader not compiled.", true},
        LoadCase{"GeometrySyntaxError",
                 {"plain.vert", "plain.frag", "broken.glsl", "passthrough.tesc", "passthrough.tese"},
                 2, "Geometry shader not compiled.", true},
        LoadCase{"TessControlSyntaxError",
                 {"plain.vert", "plain.frag", "passthrough.geom", "broken.glsl", "passthrough.tese"},
                 2, "Tesselation Control shader not compiled.", true},
        LoadCase{"TessEvaluationSyntaxError",
                 {"plain.vert", "plain.frag", "passthrough.geom", "passthrough.tesc", "broken.glsl"},
                 2, "Tesselation Evaulation shader not compiled.", true},
        // The fragment input has no output of its type in the vertex stage.
        LoadCase{"LinkFails", {"vec4_output.vert", "vec2_input.frag"}, 3, "Program did not link.", true},
        LoadCase{"ValidTwoStage", {"plain.vert", "plain.frag"}, 0, nullptr, false},
        LoadCase{"ValidFiveStage",
                 {"plain.vert", "plain.frag", "passthrough.geom", "passthrough.tesc", "passthrough.tese"},
                 0, nullptr, false}),
    [](const ::testing::TestParamInfo<LoadCase> &info) { return std::string(info.param.name); });

TEST_F(ProgramGL, LoadFileReturnsTheWholeFile)
{
    // Kept in a named variable because constData points into it and must stay valid during the
    // call.
    QByteArray path = Shader("plain.frag").toUtf8();
    GLint size = -1;
    char *data = loadFile(path.constData(), size);
    QFile file(QString::fromUtf8(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray expected = file.readAll();
    ASSERT_EQ(size, expected.size());
    // Built from the returned size, so the check does not depend on a terminating zero. The array
    // belongs to the caller and is freed with delete[].
    EXPECT_EQ(QByteArray(data, size), expected);
    delete[] data;

    // A folder is no shader file.
    QByteArray folder = krztest::FixtureDir().toUtf8();
    int thrown = 0;
    try {
        // The delete[] only matters if no exception comes; it then frees the unexpected result
        // before the check on the code fails.
        delete[] loadFile(folder.constData(), size);
    } catch (int code) {
        thrown = code;
    }
    EXPECT_EQ(thrown, 5);
}

TEST_F(ProgramGL, CreateBufferHoldsFourBytesPerValue)
{
    const int ints[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const float floats[10] = {0.5f, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    GLuint ib = createBuffer(10, ints, GL_STATIC_DRAW);
    GLuint fb = createBuffer(10, floats, GL_DYNAMIC_DRAW);
    GLint bound = -1;
    // Read before the test binds anything itself, so it shows that both calls left no buffer
    // bound.
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);

    for (GLuint b : {ib, fb}) {
        glBindBuffer(GL_ARRAY_BUFFER, b);
        GLint size = 0;
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        // 10 values of 4 bytes each, for ints as well as floats.
        EXPECT_EQ(size, 40);
    }
    float back[10] = {};
    glBindBuffer(GL_ARRAY_BUFFER, fb);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, 40, back);
    // 0.5 would come back as 0 if the floats had passed through an integer conversion.
    EXPECT_EQ(back[0], 0.5f);
    EXPECT_EQ(back[9], 9.0f);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &ib);
    glDeleteBuffers(1, &fb);
}

// Both filters are checked because GL's default minification filter needs mipmaps, without which a
// texture with a single level is incomplete.
TEST_F(ProgramGL, CreateTextureFiltersAndClamps)
{
    const float pixels[4] = {1, 2, 3, 4};
    // Pairs each texture with the filter it should have. The third has no pixel data, so its
    // contents are undefined and only its size is checked; 3 x 5 is not square, so swapped width
    // and height would be noticed.
    struct Row
    {
        GLuint texture;
        GLint filter;
    } rows[] = {
        {createTexture2D(2, 2, pixels, GL_RED, GL_FLOAT, GL_R32F), GL_NEAREST},
        {createTexture2DLinear(2, 2, pixels, GL_RED, GL_FLOAT, GL_R32F), GL_LINEAR},
        {createTexture2D(3, 5, nullptr, GL_RED, GL_FLOAT, GL_R32F), GL_NEAREST},
    };
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);

    for (const Row &r : rows) {
        glBindTexture(GL_TEXTURE_2D, r.texture);
        GLint v = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &v);
        EXPECT_EQ(v, r.filter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &v);
        EXPECT_EQ(v, r.filter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &v);
        EXPECT_EQ(v, GL_CLAMP_TO_EDGE);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &v);
        EXPECT_EQ(v, GL_CLAMP_TO_EDGE);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &v);
        EXPECT_EQ(v, GL_R32F);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // Four different values show that the order of the pixels is kept as well.
    std::vector<float> back = krztest::ReadTextureRed32F(rows[0].texture, 2, 2);
    EXPECT_EQ(back, std::vector<float>({1, 2, 3, 4}));
    int w = 0;
    int h = 0;
    krztest::TextureSize(rows[2].texture, &w, &h);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 5);
    for (const Row &r : rows) {
        glDeleteTextures(1, &r.texture);
    }
}

} // namespace
