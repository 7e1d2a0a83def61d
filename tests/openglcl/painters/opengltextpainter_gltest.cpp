/*
 * Draws white text on black into a 200 x 100 target and checks where the lit pixels fall, either
 * against the metrics of the loaded glyphs or by comparing two whole images. The first SetUp loads
 * one painter for the suite and keeps the log of that load; the target is new for each test.
 * Draw() clears, draws one string and reads the result back. Tests of loading errors use a painter
 * of their own and release it with Destroy().
 */
#include "openglcl/painters/opengltextpainter.h"

#include "common/error/krzerror.h"
#include "openglcl/openglclmsaarendertarget.h"

#include "support/gltestcontext.h"
#include "support/messagelog.h"
#include "support/testpaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

const KRZVector4 kWhite(1, 1, 1, 1);
const int kW = 200;
const int kH = 100;

class TextPainterGL : public krztest::GLTest
{
protected:
    static std::unique_ptr<OpenGLTextPainter> s_painter;
    // Messages from the one shared load, kept here because the test that inspects them may run
    // after others have read the log.
    static QList<LeveledMessage> s_startLog;
    OpenGLCLMSAARenderTarget m_target;

    void SetUp() override
    {
        krztest::GLTest::SetUp();
        // Without this check a fatal failure in the base SetUp would be followed by font and
        // shader loading without a usable context.
        if (HasFatalFailure()) {
            return;
        }
        krztest::EnsureLog();
        if (!s_painter) {
            // Takes out what was logged before, so that s_startLog holds the messages of this
            // load.
            GetMessages();
            s_painter.reset(new OpenGLTextPainter());
            ASSERT_NO_THROW(s_painter->LoadDefaultFontsAndShaders(krztest::BinDir()));
            s_startLog = GetMessages();
            KRZ_EXPECT_NO_GL_ERROR();
        }
        m_target.CreateRGBA8(kW, kH, 0, 0);
        Clear();
        m_target.SetAsTarget();
        glViewport(0, 0, kW, kH);
        s_painter->UpdateRenderTargetProperties(m_target.fb_MSAAId, kW, kH);
    }

    void TearDown() override
    {
        m_target.SetDefaultTarget();
        m_target.Destroy();
        krztest::GLTest::TearDown();
    }

    void Clear()
    {
        glClearColor(0, 0, 0, 1);
        m_target.ClearAll();
    }

    OpenGLTextPainter &Painter() { return *s_painter; }
    krztest::RGBA8Image Pixels() { return krztest::ReadFramebufferRGBA8(m_target.fb_MSAAId, kW, kH); }
    // Leaves one string on a cleared target, with y as the baseline. A null font stands for the
    // main font. Two strings in one image need separate DrawString calls, since a second Draw()
    // would wipe the first.
    krztest::RGBA8Image Draw(const QString &text, Font *font, float x, float y, float size)
    {
        Clear();
        Painter().DrawString(text, font, x, y, kWhite, size);
        return Pixels();
    }
    // at() throws for a character without a glyph instead of adding an entry. The reference points
    // into the shared font's table.
    const Character &Glyph(char c) { return Painter().m_MainFont->Glyphs_Rendered.at(c); }
};

std::unique_ptr<OpenGLTextPainter> TextPainterGL::s_painter;
QList<LeveledMessage> TextPainterGL::s_startLog;

// Corners are inclusive, so a width is x1 - x0 + 1. The box starts inside out, with minima above
// and maxima below any pixel, so the first lit pixel sets all four; x1 stays -1 if there is none.
struct Box
{
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
};

Box LitBox(const krztest::RGBA8Image &p)
{
    Box b;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            if (!p.IsBlack(x, y, 0)) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
        }
    }
    return b;
}

// The table covers codes 0 to 127. The 48 in size_org is the size the glyphs were rendered at, and
// the later tests divide by it to get their scale.
TEST_F(TextPainterGL, StartUpLoadsTheMainFontAndAllAsciiGlyphs)
{
    EXPECT_TRUE(krztest::HasMessage(s_startLog, "Loading Freetype Font Library and Fonts", 3));
    EXPECT_TRUE(krztest::HasMessage(s_startLog, "Loading Font: " + krztest::BinDir() + "/fonts/roboto/Roboto-Regular.ttf", 3));
    ASSERT_NE(Painter().m_MainFont, nullptr);
    ASSERT_EQ(Painter().m_Fonts.size(), 1);
    EXPECT_EQ(Painter().m_Fonts[0], Painter().m_MainFont);
    EXPECT_EQ(Painter().m_MainFont->Glyphs_Rendered.size(), 128u);
    const Character &a = Glyph('A');
    EXPECT_EQ(a.size_org, 48.0f);
    EXPECT_GT(a.Size.x, 20.0f);
    EXPECT_GT(a.Advance, 0u);
    EXPECT_TRUE(glIsTexture(a.TextureID));
    // An unpack alignment of 1 lets glyph rows of any width follow each other without padding; the
    // default of 4 would misread widths that are not a multiple of four. Loading leaves the
    // setting in place.
    GLint unpack = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    EXPECT_EQ(unpack, 1);
}

TEST_F(TextPainterGL, MissingFontLogsAndThrows)
{
    GetMessages();
    struct Row
    {
        const char *name;
        std::function<void(OpenGLTextPainter &)> call;
    } rows[] = {
        {"LoadFont", [](OpenGLTextPainter &p) { delete p.LoadFont(krztest::FixtureDir() + "/no_such_font.ttf", 12, false, false); }},
        {"not a font", [](OpenGLTextPainter &p) { delete p.LoadFont(krztest::FixtureDir() + "/openglcl/shaders/plain.vert", 12, false, false); }},
        {"program folder without fonts",
         [](OpenGLTextPainter &p) { p.LoadDefaultFontsAndShaders(krztest::FixtureDir() + "/no_such_folder"); }},
    };
    for (const Row &r : rows) {
        OpenGLTextPainter painter;
        // LoadFont is called directly in the other rows and needs the FreeType library opened
        // beforehand, whereas LoadDefaultFontsAndShaders is left to open it. The name is wrapped
        // in a std::string because comparing two char pointers would compare addresses.
        if (std::string(r.name) != "program folder without fonts") {
            ASSERT_EQ(FT_Init_FreeType(&painter.ft), 0);
        }
        int thrown = 0;
        try {
            r.call(painter);
        } catch (int code) {
            thrown = code;
        }
        // All three rows end in code 1, which tells a font failure from the code 5 of a shader
        // file that cannot be opened.
        EXPECT_EQ(thrown, 1) << r.name;
        EXPECT_TRUE(krztest::HasMessage(GetMessages(), "ERROR::FREETYPE: Failed to load font", 0)) << r.name;
        painter.Destroy();
    }
}

// Fonts are loaded before shaders, so the copied font gets loading past the first step and the
// failure comes from the kernels folder: code 5, with one font already in m_Fonts. The font must
// sit under the same relative path as in the real program folder.
TEST_F(TextPainterGL, MissingTextShadersLogTheFileAndThrow)
{
    // A program folder with the font but no kernels folder.
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    ASSERT_TRUE(QDir(program.path()).mkpath("fonts/roboto"));
    ASSERT_TRUE(QFile::copy(krztest::BinDir() + "/fonts/roboto/Roboto-Regular.ttf",
                            program.path() + "/fonts/roboto/Roboto-Regular.ttf"));
    GetMessages();
    OpenGLTextPainter painter;
    int thrown = 0;
    try {
        painter.LoadDefaultFontsAndShaders(program.path());
    } catch (int code) {
        thrown = code;
    }
    EXPECT_EQ(thrown, 5);
    EXPECT_TRUE(krztest::HasMessage(GetMessages(), "Unable to open file " + program.path() + "/kernels/UITextDraw.vert", 0));
    // The font loaded before the failure is freed with the painter.
    EXPECT_EQ(painter.m_Fonts.size(), 1);
    painter.UpdateRenderTargetProperties(m_target.fb_MSAAId, kW, kH);
    Clear();
    painter.DrawString("A", nullptr, 10, 40, kWhite, 48);
    EXPECT_TRUE(LitBox(Pixels()).empty());
    painter.Destroy();
    EXPECT_TRUE(painter.m_Fonts.isEmpty());
}

// At size 12 the scale is 12 / 48 = 0.25. Bearing.y is the part of the glyph above the baseline
// and y grows upwards, so the lower edge is py minus the scaled remainder. A glyph 32 wide without
// bearing would span 20.3 to 28.3, and the bounds would allow pixels 20 to 29; floor and ceil make
// room for partly covered edge pixels.
TEST_F(TextPainterGL, SmallTextStaysInsideItsScaledGlyphBox)
{
    const Character &a = Glyph('A');
    const float scale = 12.0f / 48.0f;
    const float px = 20.3f;
    const float py = 30.6f;
    krztest::RGBA8Image p = Draw("A", nullptr, px, py, 12);
    Box lit = LitBox(p);
    ASSERT_FALSE(lit.empty());
    const float x0 = px + a.Bearing.x * scale;
    const float y0 = py - (a.Size.y - a.Bearing.y) * scale;
    EXPECT_GE(lit.x0, std::floor(x0));
    EXPECT_LE(lit.x1, std::ceil(x0 + a.Size.x * scale));
    EXPECT_GE(lit.y0, std::floor(y0));
    EXPECT_LE(lit.y1, std::ceil(y0 + a.Size.y * scale));
    // Covered, not just a speck.
    EXPECT_GE(lit.x1 - lit.x0 + 1, static_cast<int>(a.Size.x * scale) - 1);
    EXPECT_GE(lit.y1 - lit.y0 + 1, static_cast<int>(a.Size.y * scale) - 1);
}

TEST_F(TextPainterGL, PenAdvancesByWholePixelsTimesScale)
{
    const Character &a = Glyph('A');
    krztest::RGBA8Image two = Draw("AA", nullptr, 10, 40, 48);
    // The clear is done once by hand, since both letters have to end up in the same image.
    Clear();
    Painter().DrawString("A", nullptr, 10, 40, kWhite, 48);
    // Advance is in 1/64 pixel, and the shift drops the fraction: 2010 >> 6 is 31, not 31.4. Size
    // 48 makes the scale 1, so no further factor is needed. The images are compared byte by byte,
    // so even a fraction of a pixel in the pen position could show.
    Painter().DrawString("A", nullptr, 10 + static_cast<float>(a.Advance >> 6), 40, kWhite, 48);
    krztest::RGBA8Image apart = Pixels();
    EXPECT_EQ(two.data, apart.data);
    EXPECT_FALSE(LitBox(two).empty());
}

// At size 48 the metrics are pixels. A glyph 36 high with a bearing of 26 would reach 10 below the
// baseline, so with py = 50 its lowest lit row would be about 40.
TEST_F(TextPainterGL, DescenderReachesBelowTheBaseline)
{
    const Character &g = Glyph('g');
    ASSERT_GT(g.Size.y, g.Bearing.y);
    const float py = 50;
    krztest::RGBA8Image p = Draw("g", nullptr, 20, py, 48);
    Box lit = LitBox(p);
    ASSERT_FALSE(lit.empty());
    EXPECT_NEAR(lit.y0, py - (g.Size.y - g.Bearing.y), 1.0);
    EXPECT_LT(lit.y0, py);
}

TEST_F(TextPainterGL, EmptyNullFontAndNonAsciiText)
{
    krztest::RGBA8Image empty = Draw("", nullptr, 10, 40, 24);
    EXPECT_TRUE(LitBox(empty).empty());

    krztest::RGBA8Image main = Draw("Hello", Painter().m_MainFont, 10, 40, 24);
    krztest::RGBA8Image null = Draw("Hello", nullptr, 10, 40, 24);
    EXPECT_EQ(main.data, null.data);

    // Bytes without a glyph neither draw nor move the pen.
    krztest::RGBA8Image with = Draw(QString::fromUtf8("m\xC2\xB3/s"), nullptr, 10, 40, 24);
    krztest::RGBA8Image without = Draw("m/s", nullptr, 10, 40, 24);
    EXPECT_EQ(with.data, without.data);
    EXPECT_FALSE(LitBox(with).empty());
    // Looks at the table after text with unknown bytes has been drawn, so an entry added by such a
    // lookup would be checked as well.
    for (auto &entry : Painter().m_MainFont->Glyphs_Rendered) {
        EXPECT_TRUE(std::isfinite(entry.second.size_org));
    }
}

// With no font loaded, the null font has no main font to fall back on. Destroy() must also cope
// with a painter that never loaded anything.
TEST_F(TextPainterGL, DrawingBeforeStartUpDoesNothing)
{
    OpenGLTextPainter unloaded;
    unloaded.UpdateRenderTargetProperties(m_target.fb_MSAAId, kW, kH);
    Clear();
    unloaded.DrawString("A", nullptr, 10, 40, kWhite, 48);
    EXPECT_TRUE(LitBox(Pixels()).empty());
    unloaded.Destroy();
}

} // namespace
