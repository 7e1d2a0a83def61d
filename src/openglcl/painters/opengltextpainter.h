#pragma once

// Text in pixels of the framebuffer last given to the painter (origin at its
// bottom-left corner), with the glyphs of codes 0 to 127 rendered once per
// font at 48 px into one texture each. Needs a current GL context; calls must
// not overlap (one shared vertex buffer).

#include "math/krzvector.h"
#include "openglcl/openglprogram.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <glad/gl.h>

#include <QList>
#include <QString>

#include <map>

// One rendered glyph; Advance in 1/64 px, size_org the pixel size it was rendered at.
struct Character
{
    GLuint TextureID = 0;
    KRZVector2 Size;
    KRZVector2 Bearing;
    GLuint Advance = 0;
    float size_org = 0.0f;
};

class Font
{
public:
    QString FontName;
    QString FontSize;
    bool is_bold = false;
    bool is_italic = false;
    FT_Face face = nullptr;
    std::map<char, Character> Glyphs_Rendered;
};

class OpenGLTextPainter
{
public:
    QList<Font *> m_Fonts;
    FT_Library ft = nullptr;
    Font *m_MainFont = nullptr;
    QString m_FontDir;
    QString m_AssetDir;
    OpenGLProgram *m_GLProgram_DrawText = nullptr;
    GLuint VAO = 0;
    GLuint VBO = 0;
    GLuint m_RenderTarget = 0;
    int m_RenderTargetWidth = 0;
    int m_RenderTargetHeight = 0;

    OpenGLTextPainter() = default;
    OpenGLTextPainter(const OpenGLTextPainter &) = delete;
    OpenGLTextPainter &operator=(const OpenGLTextPainter &) = delete;
    // Frees the program record only; fonts go with Destroy.
    ~OpenGLTextPainter();

    // FreeType, the main font and the text program from the program folder
    // (the application's folder, or programdir). Throws 1 when FreeType or the
    // main font does not load, the shader loader's integer for the program.
    void LoadDefaultFontsAndShaders();
    void LoadDefaultFontsAndShaders(const QString &programdir);

    // Renders every font at 48 px: size, bold and italic are not consulted.
    // The caller owns the font. Throws 1 when the file does not open as a font.
    Font *LoadFont(QString file, int size, bool bold, bool italic);

    // Baseline starts at (pos_x, pos_y); glyphs scaled to size px; f null: the
    // main font. A byte without a glyph draws nothing and keeps the pen.
    void DrawString(QString in_text, Font *f, float pos_x, float pos_y, KRZVector4 color, float size);

    void UpdateRenderTargetProperties(GLuint target, int width, int height);

    // Frees the fonts and FreeType; glyph textures stay with the context.
    void Destroy();
};
