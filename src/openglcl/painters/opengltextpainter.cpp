/*
 * Draws UTF-8 text as one textured quad per glyph. LoadDefaultFontsAndShaders must run first: it
 * opens FreeType, renders the main font through LoadFont, loads the shader program and creates the
 * vertex buffer that the glyphs share. DrawString then looks up each byte in the font's glyph map,
 * scales the stored metrics to the wanted size and draws into the framebuffer last given to
 * UpdateRenderTargetProperties. Destroy ends the fonts and FreeType, while the destructor frees
 * the program object.
 */
#include "openglcl/painters/opengltextpainter.h"

#include "common/error/krzerror.h"
#include "openglcl/painters/painterbatch.h"

#include <QByteArray>
#include <QCoreApplication>

namespace {

const int kGlyphPixels = 48;

} // namespace

OpenGLTextPainter::~OpenGLTextPainter()
{
    delete m_GLProgram_DrawText;
}

void OpenGLTextPainter::LoadDefaultFontsAndShaders()
{
    LoadDefaultFontsAndShaders(QCoreApplication::applicationDirPath());
}

void OpenGLTextPainter::LoadDefaultFontsAndShaders(const QString &programdir)
{
    AddMessage("Loading Freetype Font Library and Fonts", 3);
    if (FT_Init_FreeType(&ft) != 0) {
        // A null library is how LoadFont and Destroy recognise that FreeType is not running.
        ft = nullptr;
        AddMessage("ERROR::FREETYPE: Could not init FreeType Library", 0);
        throw 1;
    }
    m_FontDir = programdir + "/fonts/";
    m_AssetDir = programdir + "/kernels/";

    m_MainFont = LoadFont(m_FontDir + "roboto/Roboto-Regular.ttf", 12, false, false);
    // Only fonts in this list are freed by Destroy. LoadFont does not add to it, so any other font
    // stays with its caller.
    m_Fonts.append(m_MainFont);

    m_GLProgram_DrawText = new OpenGLProgram();
    m_GLProgram_DrawText->LoadProgram(m_AssetDir + "UITextDraw.vert", m_AssetDir + "UITextDraw.frag");

    CreatePainterBatchBuffer(&VAO, &VBO);
}

Font *OpenGLTextPainter::LoadFont(QString file, int, bool, bool)
{
    AddMessage("Loading Font: " + file, 3);
    Font *font = new Font();
    FT_Face face = nullptr;
    const QByteArray path = file.toUtf8();
    // The library is tested first, so a call before start-up fails in the same way as an
    // unreadable file, and the new Font is freed before the throw.
    if (ft == nullptr || FT_New_Face(ft, path.constData(), 0, &face) != 0) {
        delete font;
        AddMessage("ERROR::FREETYPE: Failed to load font", 0);
        throw 1;
    }

    // Glyph rows are byte-packed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    FT_Set_Pixel_Sizes(face, kGlyphPixels, kGlyphPixels);

    for (int k = 0; k < 128; ++k) {
        // FT_LOAD_RENDER leaves an 8-bit coverage bitmap in the face's single glyph slot. The next
        // load overwrites it, so texture and metrics are taken out within the same pass.
        FT_Error error = FT_Load_Char(face, static_cast<FT_ULong>(k), FT_LOAD_RENDER);
        if (error != 0) {
            AddMessage("ERROR::FREETYTPE: Failed to load Glyph, code: " + QString::number(error), 0);
            // The code gets no map entry, and DrawString skips it.
            continue;
        }
        const FT_GlyphSlot g = face->glyph;
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, static_cast<GLsizei>(g->bitmap.width),
                     static_cast<GLsizei>(g->bitmap.rows), 0, GL_RED, GL_UNSIGNED_BYTE, g->bitmap.buffer);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

        Character ch;
        ch.TextureID = texture;
        ch.Size = KRZVector2(static_cast<float>(g->bitmap.width), static_cast<float>(g->bitmap.rows));
        ch.Bearing = KRZVector2(static_cast<float>(g->bitmap_left), static_cast<float>(g->bitmap_top));
        ch.Advance = static_cast<GLuint>(g->advance.x);
        ch.size_org = static_cast<float>(kGlyphPixels);
        font->Glyphs_Rendered.emplace(static_cast<char>(k), ch);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return font;
}

void OpenGLTextPainter::DrawString(QString in_text, Font *f, float pos_x, float pos_y, KRZVector4 color,
                                   float size)
{
    if (f == nullptr) {
        f = m_MainFont;
    }
    // Before start-up there is nothing to draw with.
    if (f == nullptr || m_GLProgram_DrawText == nullptr || m_GLProgram_DrawText->m_program == 0
        || VAO == 0) {
        return;
    }
    const GLuint program = m_GLProgram_DrawText->m_program;
    glBindFramebuffer(GL_FRAMEBUFFER, m_RenderTarget);
    glDisable(GL_DEPTH_TEST);
    // The program must be in use before the projection and colour are set, because glUniform calls
    // act on the current program.
    glUseProgram(program);

    SetPainterProjection(program, m_RenderTargetWidth, m_RenderTargetHeight);
    glUniform4f(glGetUniformLocation(program, "textColor"), color.x, color.y, color.z, color.w);

    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(VAO);

    const QByteArray bytes = in_text.toUtf8();
    float x = pos_x;
    for (char b : bytes) {
        auto it = f->Glyphs_Rendered.find(b);
        // Bytes of non-ASCII characters and glyphs that failed to render have
        // no size to scale from: they draw nothing and keep the pen.
        if (it == f->Glyphs_Rendered.end() || !(it->second.size_org > 0.0f)) {
            continue;
        }
        const Character &ch = it->second;
        const float scale = size / ch.size_org;
        const float xpos = x + ch.Bearing.x * scale;
        // Bearing.y reaches from the baseline up to the bitmap's top, so Size.y - Bearing.y is the
        // part below the baseline. With size 24 the scale is 24 / 48 = 0.5; a glyph 30 high with
        // bearing 20 starts at pos_y - 5 and ends at pos_y + 10.
        const float ypos = pos_y - (ch.Size.y - ch.Bearing.y) * scale;
        const float w = ch.Size.x * scale;
        const float h = ch.Size.y * scale;
        // Two triangles of x, y, u, v. FreeType's first bitmap row is the top one, so v is 0 at
        // the upper edge and 1 at the lower.
        const float vertices[24] = {
            xpos,     ypos + h, 0, 0, //
            xpos,     ypos,     0, 1, //
            xpos + w, ypos,     1, 1, //
            xpos,     ypos + h, 0, 0, //
            xpos + w, ypos,     1, 1, //
            xpos + w, ypos + h, 1, 0, //
        };
        glBindTexture(GL_TEXTURE_2D, ch.TextureID);
        glBindBuffer(GL_ARRAY_BUFFER, VBO);
        // Each glyph overwrites the same six vertices, so it has to be drawn before the next one
        // is uploaded.
        glBufferSubData(GL_ARRAY_BUFFER, 0, kPainterBatchBytes, vertices);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        // The shift turns 1/64 px into whole pixels: an advance of 1664 gives 26, which moves the
        // pen by 13 at scale 0.5.
        x += static_cast<float>(ch.Advance >> 6) * scale;
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Only stores the values; the next DrawString binds the target and builds its projection from
// them.
void OpenGLTextPainter::UpdateRenderTargetProperties(GLuint target, int width, int height)
{
    m_RenderTarget = target;
    m_RenderTargetWidth = width;
    m_RenderTargetHeight = height;
}

void OpenGLTextPainter::Destroy()
{
    for (Font *font : m_Fonts) {
        // Faces belong to the library, so they have to be closed before FT_Done_FreeType below.
        if (font->face != nullptr) {
            FT_Done_Face(font->face);
        }
        delete font;
    }
    m_Fonts.clear();
    // With no main font, a later DrawString without a font of its own returns early.
    m_MainFont = nullptr;
    if (ft != nullptr) {
        FT_Done_FreeType(ft);
        ft = nullptr;
    }
}
