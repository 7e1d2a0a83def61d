/*
 * Sets up the vertex storage and the pixel-to-clip-space matrix for 2D painting.
 */
#include "openglcl/painters/painterbatch.h"

void CreatePainterBatchBuffer(GLuint *vao, GLuint *vbo)
{
    glGenVertexArrays(1, vao);
    glGenBuffers(1, vbo);
    glBindVertexArray(*vao);
    glBindBuffer(GL_ARRAY_BUFFER, *vbo);
    glBufferData(GL_ARRAY_BUFFER, kPainterBatchBytes, nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void SetPainterProjection(GLuint program, int width, int height)
{
    const float W = static_cast<float>(width);
    const float H = static_cast<float>(height);
    // The last four values are the translation. For a width of 800, x = 0 maps to -1, 400 to 0 and
    // 800 to 1.
    const float m[16] = {2.0f / W, 0, 0, 0, 0, 2.0f / H, 0, 0, 0, 0, -2.0f, 0, -1.0f, -1.0f, -1.0f, 1.0f};
    glUniformMatrix4fv(glGetUniformLocation(program, "projection"), 1, GL_FALSE, m);
}
