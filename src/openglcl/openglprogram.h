#pragma once

// Shader loading, program linking and the small texture and buffer factories
// that every drawing part uses. All functions need a current GL context.
// Failures are logged at level 0 and thrown as integers: 5 file missing,
// 4 vertex stage, 2 any other stage, 3 link. A stage's line "#join <file>" is
// replaced by the text of that file in the stage's folder (not itself joined).

#include <glad/gl.h>

#include <QString>

// Shader object names of one program; a stage the program lacks is 0.
struct shaders_t
{
    GLuint vertex = 0;
    GLuint fragment = 0;
    GLuint geometry = 0;
    GLuint tc = 0;
    GLuint te = 0;
};

// The whole file as a new byte buffer (not zero-terminated, freed with
// delete[] by the caller); fSize receives its length.
char *loadFile(const char *fname, GLint &fSize);

shaders_t loadShaders(const char *vert_path, const char *frag_path);
shaders_t loadShaders(const char *vert_path, const char *frag_path, const char *geom_path,
                      const char *tc_path, const char *te_path);

GLuint initShaders(const char *vshaderpath, const char *fshaderpath);
GLuint initShaders(const char *vshaderpath, const char *fshaderpath, const char *gshaderpath,
                   const char *tcshaderpath, const char *teshaderpath);

void attachAndLinkProgram(GLuint program, shaders_t shaders);
void attachAndLinkProgramtess(GLuint program, shaders_t shaders);

// Write "InfoLog:" and the log to standard output when the log has any text.
void printShaderInfoLog(GLint shader);
void printLinkInfoLog(GLint prog);

// A single-level 2D texture clamped to the edge; leaves no texture bound.
GLuint createTexture2D(int width, int height, const void *data, int component, int datatype,
                       int format);
GLuint createTexture2DLinear(int width, int height, const void *data, int component, int datatype,
                             int format);

// An array buffer of size 4-byte values; leaves no array buffer bound.
GLuint createBuffer(int size, const int *data, GLenum usage);
GLuint createBuffer(int size, const float *data, GLenum usage);
// Deletes a buffer that exists and zeroes its name, so a second call does nothing.
void deleteBuffer(GLuint &name);

// A linked program with the paths it was loaded from.
class OpenGLProgram
{
public:
    QString m_vshaderpath;
    QString m_fshaderpath;
    QString m_gshaderpath;
    QString m_tcshaderpath;
    QString m_teshaderpath;
    GLuint m_program = 0;

    OpenGLProgram() = default;

    // Both throw the loader's integer; the paths are stored first.
    int LoadProgram(QString vshaderpath, QString fshaderpath);
    int LoadProgram(QString vshaderpath, QString fshaderpath, QString gshaderpath,
                    QString tcshaderpath, QString teshaderpath);
};
