#pragma once

// What the 2D painters share: one batch of 6 vertices of 4 floats (x, y, u, v)
// in a dynamic buffer read as attribute 0, and the pixel projection onto
// their render target. Needs a current GL context.

#include <glad/gl.h>

constexpr int kPainterBatchBytes = 6 * 4 * static_cast<int>(sizeof(float));

// Generates the vertex array and its buffer of one batch; leaves neither bound.
void CreatePainterBatchBuffer(GLuint *vao, GLuint *vbo);

// "projection" of the program in use: the orthographic matrix of a width by
// height pixel target with the origin at its bottom-left corner, column-major.
void SetPainterProjection(GLuint program, int width, int height);
