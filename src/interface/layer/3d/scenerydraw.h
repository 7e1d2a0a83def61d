#pragma once

// What the 3D scenery layers (sky, clouds, ocean, terrain) share: their images
// from the assets folder, freeing what they built, and setting the uniforms of
// the program in use. GL context current.

#include "math/krzmatrix.h"
#include "math/krzvector.h"

#include <glad/gl.h>

#include <QString>

class BoundingBox;
class GL3DGeometry;
class OpenGLCLManager;
class OpenGLCLTexture;
class OpenGLProgram;

// The image m_AssetDir + file; one that does not load keeps texture 0 after
// the loader's message, so drawing goes on without it.
OpenGLCLTexture *LoadAssetTexture(OpenGLCLManager *m, const QString &file);
// Delete the GL objects and the object, and null the pointer; null is fine.
void FreeTexture(OpenGLCLTexture **t);
void FreeGeometry(GL3DGeometry **g);
void FreeProgram(OpenGLProgram **p);

// (centre x of box, y, centre y of box): a 3D window's centre at height y.
KRZVector3 WindowCentre(const BoundingBox &box, float y);

// The uniforms of one program, which must be in use.
class ProgramUniforms
{
public:
    explicit ProgramUniforms(GLuint program) : m_Program(program) {}
    void Float(const char *name, float v) const;
    void Int(const char *name, int v) const;
    void Vec2(const char *name, float x, float y) const;
    void Vec3(const char *name, const KRZVector3 &v) const;
    void Mat4(const char *name, const KRZMatrix4x4 &m) const;
    // Binds texture to unit as it is and points the sampler at the unit.
    void Bind(const char *name, int unit, GLuint texture) const;
    // Binds texture to unit with repeat wrap and linear filtering (mipmapped
    // when minifying if mipmaps is set) and points the sampler at the unit.
    void Texture(const char *name, int unit, GLuint texture, bool mipmaps) const;

private:
    GLuint m_Program;
};

// Draws the vertex array of g with its indices, as triangles or as patches of 3.
void DrawIndexed(const GL3DGeometry *g, bool patches);
