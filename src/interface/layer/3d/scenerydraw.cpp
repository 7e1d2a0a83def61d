/*
 * Wraps raw OpenGL calls into the steps a 3D layer runs in order: load images, set uniforms, bind
 * textures, draw an indexed vertex array. The free functions take the address of the caller's
 * pointer, so a second call finds null and does nothing. Uniform locations are looked up by name
 * in the stored program id on each call, while the values go to the program in use, so both must
 * be the same program.
 */
#include "interface/layer/3d/scenerydraw.h"

#include "openglcl/models/gl3dgeometry.h"
#include "openglcl/openglclmanager.h"
#include "openglcl/openglprogram.h"
#include "openglcl/textures/openglcltexture.h"
#include "spatial/geometry/boundingbox.h"

OpenGLCLTexture *LoadAssetTexture(OpenGLCLManager *m, const QString &file)
{
    auto *t = new OpenGLCLTexture();
    t->Create2DFromFile(m->m_AssetDir + file);
    return t;
}

void FreeTexture(OpenGLCLTexture **t)
{
    if (*t != nullptr) {
        (*t)->Destroy();
        delete *t;
        *t = nullptr;
    }
}

void FreeGeometry(GL3DGeometry **g)
{
    if (*g != nullptr) {
        (*g)->Destroy();
        delete *g;
        *g = nullptr;
    }
}

void FreeProgram(OpenGLProgram **p)
{
    if (*p != nullptr) {
        if ((*p)->m_program != 0) {
            glDeleteProgram((*p)->m_program);
        }
        delete *p;
        *p = nullptr;
    }
}

KRZVector3 WindowCentre(const BoundingBox &box, float y)
{
    // The box is flat, so its y axis becomes the z axis in 3D: x from 0 to 10 and y from 20 to 40
    // at height 5 give (5, 5, 30).
    return KRZVector3(static_cast<float>(box.GetCenterX()), y, static_cast<float>(box.GetCenterY()));
}

void ProgramUniforms::Float(const char *name, float v) const
{
    glUniform1f(glGetUniformLocation(m_Program, name), v);
}

void ProgramUniforms::Int(const char *name, int v) const { glUniform1i(glGetUniformLocation(m_Program, name), v); }

void ProgramUniforms::Vec2(const char *name, float x, float y) const
{
    glUniform2f(glGetUniformLocation(m_Program, name), x, y);
}

void ProgramUniforms::Vec3(const char *name, const KRZVector3 &v) const
{
    glUniform3f(glGetUniformLocation(m_Program, name), v.x, v.y, v.z);
}

void ProgramUniforms::Mat4(const char *name, const KRZMatrix4x4 &m) const
{
    glUniformMatrix4fv(glGetUniformLocation(m_Program, name), 1, GL_FALSE, &m.data[0][0]);
}

void ProgramUniforms::Bind(const char *name, int unit, GLuint texture) const
{
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, texture);
    Int(name, unit);
}

void ProgramUniforms::Texture(const char *name, int unit, GLuint texture, bool mipmaps) const
{
    Bind(name, unit, texture);
    // With name 0 bound, the settings below would go to the default texture object instead of an
    // image.
    if (texture == 0) {
        return;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void DrawIndexed(const GL3DGeometry *g, bool patches)
{
    glBindVertexArray(g->m_vao);
    if (patches) {
        glPatchParameteri(GL_PATCH_VERTICES, 3);
    }
    // The null pointer is an offset of 0 into the index buffer that the bound vertex array refers
    // to.
    glDrawElements(patches ? GL_PATCHES : GL_TRIANGLES, g->m_IndexLength, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}
