#pragma once

#include "math/krzvector.h"

// 4x4 float matrix, column-major as OpenGL expects: data[c][r] is row r of
// column c, so data can be handed to a matrix uniform without transposing.
class KRZMatrix4x4
{
public:
    float data[4][4];

    KRZMatrix4x4() { SetIdentity(); }

    void SetIdentity();

    // this = this x other: other is applied first.
    void MultiplyBy(const KRZMatrix4x4 &other);
    KRZVector4 MultipliedBy(const KRZVector4 &v) const;
    KRZMatrix4x4 operator*(const KRZMatrix4x4 &other) const;
    KRZVector4 operator*(const KRZVector4 &v) const;

    // In place; a singular matrix becomes the zero matrix.
    void Invert();

    void SetTranslation(float x, float y, float z);
    void SetScaling(float x, float y, float z);
    void SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    // verticalAngle in degrees.
    void SetPerspective(float verticalAngle, float aspect, float nearplane, float farplane);
    void SetLookAt(KRZVector3 from, KRZVector3 to, KRZVector3 up);
    // Post-multiplies by the translation by v.
    void Translate(KRZVector3 v);

    float *GetMatrixDataPtr() { return &data[0][0]; }
    // A copy of the 16 floats in memory order; the caller frees it with delete[].
    float *GetMatrixData() const;
    // The transposed floats, valid until the next call or the matrix' end.
    float *GetMatrixDataTransposePtr();

private:
    float m_Transposed[16];
};
