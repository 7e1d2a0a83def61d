/*
 * Turns shader files into linked GL programs and makes small 2D textures and array buffers. A
 * program load runs in a fixed order: create the stage objects, read each file with its joined
 * pieces, compile stage by stage, then attach and link. A step that fails logs a message and
 * throws, so a program name is returned only after a successful link. The texture and buffer
 * factories stand apart from this path; they bind an object just long enough to fill it.
 */
#include "openglcl/openglprogram.h"

#include "common/error/krzerror.h"

#include <climits>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

char *loadFile(const char *fname, GLint &fSize)
{
    // Opening at the end lets tellg give the size at once; binary mode keeps that size equal to
    // the bytes read on systems that translate line ends.
    std::ifstream file(fname, std::ios::in | std::ios::binary | std::ios::ate);
    // A folder opens on some systems but has no readable size: treat it as missing.
    std::streamoff size = file.is_open() ? static_cast<std::streamoff>(file.tellg()) : -1;
    // The upper bound exists because the length leaves as a GLint. An empty file passes with size
    // 0.
    if (!file.is_open() || size < 0 || size > INT_MAX) {
        AddMessage(QString("Unable to open file ") + QString::fromUtf8(fname), 0);
        throw 5;
    }
    std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(size)]);
    file.seekg(0, std::ios::beg);
    file.read(buffer.get(), size);
    // A read that delivers fewer than size bytes sets the fail state, so a partly read file is
    // never handed out; the unique_ptr frees the buffer on this throw.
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

// A stage's text as the pieces handed to the compiler: every line "#join <file>"
// (a file next to the stage's own) is replaced by that file's text, so that
// stages share code without the language having an include.
struct ShaderSource
{
    std::vector<std::string> parts;
};

// The loaded buffer has no terminating zero, so the string must be built with the explicit length.
std::string ReadText(const std::string &path)
{
    GLint size = 0;
    std::unique_ptr<char[]> text(loadFile(path.c_str(), size));
    return std::string(text.get(), static_cast<size_t>(size));
}

// begin marks the start of text not yet copied, line the line being looked at. For "A\n#join
// b\nC\n" the directive starts at 2 and ends at 10, so the pieces are "A\n", the text of b, and
// "C\n" from begin = 10.
ShaderSource ReadSource(const char *path)
{
    static const std::string directive = "#join ";
    const std::string own = ReadText(path);
    const std::string stagePath(path);
    const size_t slash = stagePath.find_last_of('/');
    // The slash stays in the folder: "a/b.vert" gives "a/". A path without a slash gives an empty
    // folder, so joined names then resolve like the stage path itself.
    const std::string folder = slash == std::string::npos ? std::string() : stagePath.substr(0, slash + 1);
    ShaderSource source;
    size_t begin = 0;
    size_t line = 0;
    while (line < own.size()) {
        size_t end = own.find('\n', line);
        end = end == std::string::npos ? own.size() : end + 1;
        // The match is at column zero only; an indented directive stays ordinary text. compare
        // clips at the end of the text, so a short last line simply differs.
        if (own.compare(line, directive.size(), directive) == 0) {
            std::string name = own.substr(line + directive.size(), end - line - directive.size());
            // Removes trailing blanks and the carriage return of a CRLF file, which would
            // otherwise become part of the file name. For a name of blanks only, npos + 1 wraps to
            // 0 and everything is erased.
            name.erase(name.find_last_not_of(" \t\r\n") + 1);
            source.parts.push_back(own.substr(begin, line - begin));
            source.parts.push_back(ReadText(folder + name));
            // Skips the directive together with its newline. GL joins the pieces without a
            // separator, so a joined file must end in a newline for the following text to start on
            // its own line.
            begin = end;
        }
        line = end;
    }
    // Takes the rest after the last directive, or the whole text when there is none, so parts
    // always has at least one entry, possibly empty.
    source.parts.push_back(own.substr(begin));
    return source;
}

void CompileOrThrow(GLuint shader, const ShaderSource &source, const char *message, int code)
{
    std::vector<const GLchar *> texts;
    std::vector<GLint> sizes;
    for (const std::string &part : source.parts) {
        texts.push_back(part.data());
        sizes.push_back(static_cast<GLint>(part.size()));
    }
    // The pointers refer into source.parts and come with lengths because no terminator is relied
    // on. GL copies the text during this call, so source need not outlive it.
    glShaderSource(shader, static_cast<GLsizei>(texts.size()), texts.data(), sizes.data());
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

// Both files are read before the first compile, so a missing file (5) is reported ahead of any
// compile error. With both stages broken, the vertex stage's 4 is the one thrown.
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

// Four stages share code 2 here, so only the logged message tells which of them failed.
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

// The path order is vertex, fragment, geometry, control, evaluation, which is not the pipeline
// order. All five have the same type, so the C++ compiler cannot catch a swap.
GLuint initShaders(const char *vshaderpath, const char *fshaderpath, const char *gshaderpath,
                   const char *tcshaderpath, const char *teshaderpath)
{
    shaders_t shaders = loadShaders(vshaderpath, fshaderpath, gshaderpath, tcshaderpath, teshaderpath);
    GLuint program = glCreateProgram();
    attachAndLinkProgramtess(program, shaders);
    return program;
}

// Only the vertex and fragment names are used; other stages set in shaders are ignored.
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
    // The reported length counts the terminating zero, so 1 means an empty log and 0 no log at
    // all.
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

// format is the internal storage format, while component and datatype describe the layout of data.
// Only level 0 exists, so filter must be one without mipmaps; GL's default minification filter
// would leave the texture incomplete.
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
    // size counts values, not bytes: 24 gives 96 bytes. The cast comes before the multiplication
    // so that the product is not formed in int.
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
    // Guards the fixed factor 4 in CreateArrayBuffer.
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

// m_program is assigned only after a successful link, so it keeps its earlier value when the
// loader throws. The return value is always 0; failure shows only as the exception.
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
    // These arrays own the UTF-8 bytes behind the constData pointers, so they must be named locals
    // that live until initShaders returns.
    QByteArray v = vshaderpath.toUtf8();
    QByteArray f = fshaderpath.toUtf8();
    QByteArray g = gshaderpath.toUtf8();
    QByteArray tc = tcshaderpath.toUtf8();
    QByteArray te = teshaderpath.toUtf8();
    m_program = initShaders(v.constData(), f.constData(), g.constData(), tc.constData(), te.constData());
    return 0;
}
