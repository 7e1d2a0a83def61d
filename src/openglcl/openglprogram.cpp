#include "openglcl/openglprogram.h"

#include "common/error/krzerror.h"

#include <climits>
#include <fstream>
#include <iostream>
#include <memory>
#include <vector>

char *loadFile(const char *fname, GLint &fSize)
{
    std::ifstream file(fname, std::ios::in | std::ios::binary | std::ios::ate);
    // A folder opens on some systems but has no readable size: treat it as missing.
    std::streamoff size = file.is_open() ? static_cast<std::streamoff>(file.tellg()) : -1;
    if (!file.is_open() || size < 0 || size > INT_MAX) {
        AddMessage(QString("Unable to open file ") + QString::fromUtf8(fname), 0);
        throw 5;
    }
    std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(size)]);
    file.seekg(0, std::ios::beg);
    file.read(buffer.get(), size);
    if (!file) {
        AddMessage(QString("Unable to open file ") + QString::fromUtf8(fname), 0);
        throw 5;
    }
    file.close();
    fSize = static_cast<GLint>(size);
    AddMessage(QString("file ") + QString::fromUtf8(fname) + QString(" loaded"), 3);
    return buffer.release();
}

namespace {

struct ShaderSource
{
    std::unique_ptr<char[]> text;
    GLint size = 0;
};

ShaderSource ReadSource(const char *path)
{
    ShaderSource source;
    source.text.reset(loadFile(path, source.size));
    return source;
}

void CompileOrThrow(GLuint shader, const ShaderSource &source, const char *message, int code)
{
    const GLchar *text = source.text.get();
    glShaderSource(shader, 1, &text, &source.size);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_FALSE) {
        AddMessage(QString(message), 0);
        printShaderInfoLog(static_cast<GLint>(shader));
        throw code;
    }
}

void LinkOrThrow(GLuint program)
{
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_FALSE) {
        AddMessage(QString("Program did not link."), 0);
        printLinkInfoLog(static_cast<GLint>(program));
        throw 3;
    }
}

void PrintInfoLog(const std::vector<GLchar> &log)
{
    std::cout << "InfoLog:" << std::endl << log.data() << std::endl;
}

} // namespace

shaders_t loadShaders(const char *vert_path, const char *frag_path)
{
    shaders_t s;
    s.vertex = glCreateShader(GL_VERTEX_SHADER);
    s.fragment = glCreateShader(GL_FRAGMENT_SHADER);

    ShaderSource vsource = ReadSource(vert_path);
    ShaderSource fsource = ReadSource(frag_path);

    CompileOrThrow(s.vertex, vsource, "Vertex shader not compiled.", 4);
    CompileOrThrow(s.fragment, fsource, "Fragment shader not compiled.", 2);
    return s;
}

shaders_t loadShaders(const char *vert_path, const char *frag_path, const char *geom_path,
                      const char *tc_path, const char *te_path)
{
    shaders_t s;
    s.vertex = glCreateShader(GL_VERTEX_SHADER);
    s.fragment = glCreateShader(GL_FRAGMENT_SHADER);
    s.geometry = glCreateShader(GL_GEOMETRY_SHADER);
    s.tc = glCreateShader(GL_TESS_CONTROL_SHADER);
    s.te = glCreateShader(GL_TESS_EVALUATION_SHADER);

    ShaderSource vsource = ReadSource(vert_path);
    ShaderSource fsource = ReadSource(frag_path);
    ShaderSource gsource = ReadSource(geom_path);
    ShaderSource tcsource = ReadSource(tc_path);
    ShaderSource tesource = ReadSource(te_path);

    CompileOrThrow(s.vertex, vsource, "Vertex shader not compiled.", 4);
    CompileOrThrow(s.fragment, fsource, "Fragment shader not compiled.", 2);
    CompileOrThrow(s.geometry, gsource, "Geometry shader not compiled.", 2);
    CompileOrThrow(s.tc, tcsource, "Tesselation Control shader not compiled.", 2);
    CompileOrThrow(s.te, tesource, "Tesselation Evaulation shader not compiled.", 2);
    return s;
}

GLuint initShaders(const char *vshaderpath, const char *fshaderpath)
{
    shaders_t shaders = loadShaders(vshaderpath, fshaderpath);
    GLuint program = glCreateProgram();
    attachAndLinkProgram(program, shaders);
    return program;
}

GLuint initShaders(const char *vshaderpath, const char *fshaderpath, const char *gshaderpath,
                   const char *tcshaderpath, const char *teshaderpath)
{
    shaders_t shaders = loadShaders(vshaderpath, fshaderpath, gshaderpath, tcshaderpath, teshaderpath);
    GLuint program = glCreateProgram();
    attachAndLinkProgramtess(program, shaders);
    return program;
}

void attachAndLinkProgram(GLuint program, shaders_t shaders)
{
    glAttachShader(program, shaders.vertex);
    glAttachShader(program, shaders.fragment);
    LinkOrThrow(program);
}

void attachAndLinkProgramtess(GLuint program, shaders_t shaders)
{
    glAttachShader(program, shaders.vertex);
    glAttachShader(program, shaders.tc);
    glAttachShader(program, shaders.te);
    glAttachShader(program, shaders.geometry);
    glAttachShader(program, shaders.fragment);
    LinkOrThrow(program);
}

void printShaderInfoLog(GLint shader)
{
    GLint length = 0;
    glGetShaderiv(static_cast<GLuint>(shader), GL_INFO_LOG_LENGTH, &length);
    if (length <= 1) {
        return;
    }
    std::vector<GLchar> log(static_cast<size_t>(length) + 1, '\0');
    glGetShaderInfoLog(static_cast<GLuint>(shader), length, nullptr, log.data());
    PrintInfoLog(log);
}

void printLinkInfoLog(GLint prog)
{
    GLint length = 0;
    glGetProgramiv(static_cast<GLuint>(prog), GL_INFO_LOG_LENGTH, &length);
    if (length <= 1) {
        return;
    }
    std::vector<GLchar> log(static_cast<size_t>(length) + 1, '\0');
    glGetProgramInfoLog(static_cast<GLuint>(prog), length, nullptr, log.data());
    PrintInfoLog(log);
}

namespace {

GLuint CreateTexture(int width, int height, const void *data, int component, int datatype,
                     int format, GLint filter)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, static_cast<GLenum>(component),
                 static_cast<GLenum>(datatype), data);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

GLuint CreateArrayBuffer(int size, const void *data, GLenum usage)
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(size) * 4, data, usage);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return buffer;
}

} // namespace

GLuint createTexture2D(int width, int height, const void *data, int component, int datatype,
                       int format)
{
    return CreateTexture(width, height, data, component, datatype, format, GL_NEAREST);
}

GLuint createTexture2DLinear(int width, int height, const void *data, int component, int datatype,
                             int format)
{
    return CreateTexture(width, height, data, component, datatype, format, GL_LINEAR);
}

GLuint createBuffer(int size, const int *data, GLenum usage)
{
    static_assert(sizeof(int) == 4, "buffers hold 4-byte values");
    return CreateArrayBuffer(size, data, usage);
}

GLuint createBuffer(int size, const float *data, GLenum usage)
{
    static_assert(sizeof(float) == 4, "buffers hold 4-byte values");
    return CreateArrayBuffer(size, data, usage);
}

void deleteBuffer(GLuint &name)
{
    if (name != 0) {
        glDeleteBuffers(1, &name);
        name = 0;
    }
}

int OpenGLProgram::LoadProgram(QString vshaderpath, QString fshaderpath)
{
    m_vshaderpath = vshaderpath;
    m_fshaderpath = fshaderpath;
    QByteArray v = vshaderpath.toUtf8();
    QByteArray f = fshaderpath.toUtf8();
    m_program = initShaders(v.constData(), f.constData());
    return 0;
}

int OpenGLProgram::LoadProgram(QString vshaderpath, QString fshaderpath, QString gshaderpath,
                               QString tcshaderpath, QString teshaderpath)
{
    m_vshaderpath = vshaderpath;
    m_fshaderpath = fshaderpath;
    m_gshaderpath = gshaderpath;
    m_tcshaderpath = tcshaderpath;
    m_teshaderpath = teshaderpath;
    QByteArray v = vshaderpath.toUtf8();
    QByteArray f = fshaderpath.toUtf8();
    QByteArray g = gshaderpath.toUtf8();
    QByteArray tc = tcshaderpath.toUtf8();
    QByteArray te = teshaderpath.toUtf8();
    m_program = initShaders(v.constData(), f.constData(), g.constData(), tc.constData(), te.constData());
    return 0;
}
