/*
 * Builds and combines the transforms that take points from model to clip space. Vectors are
 * columns multiplied from the right, so in a product the rightmost matrix acts first and a
 * translation sits in column 3. The Set methods overwrite the whole matrix, while MultiplyBy,
 * Translate and Invert work on what it already holds.
 */
#include "math/krzmatrix.h"

#include <cmath>

void KRZMatrix4x4::SetIdentity()
{
    for (int c = 0; c < 4; c++) {
        for (int r = 0; r < 4; r++) {
            data[c][r] = c == r ? 1.0f : 0.0f;
        }
    }
}

void KRZMatrix4x4::MultiplyBy(const KRZMatrix4x4 &other)
{
    // The sums go to a separate array because each one reads a full row of data, and also a column
    // of it when other is this same matrix. Writing in place would feed finished results into
    // later sums.
    float result[4][4];
    for (int c = 0; c < 4; c++) {
        for (int r = 0; r < 4; r++) {
            float sum = 0.0f;
            for (int k = 0; k < 4; k++) {
                // Row r of this matrix meets column c of other. With a translation by (5, 0, 0)
                // here and a scaling by 2 in other, x = 1 becomes 2 and then 7.
                sum += data[k][r] * other.data[c][k];
            }
            result[c][r] = sum;
        }
    }
    for (int c = 0; c < 4; c++) {
        for (int r = 0; r < 4; r++) {
            data[c][r] = result[c][r];
        }
    }
}

KRZVector4 KRZMatrix4x4::MultipliedBy(const KRZVector4 &v) const
{
    const float in[4] = {v.x, v.y, v.z, v.w};
    float out[4];
    for (int r = 0; r < 4; r++) {
        // There is no division by w. Under a translation by (5, 0, 0), the point (1, 0, 0, 1)
        // gives x = 6, while the direction (1, 0, 0, 0) keeps x = 1 because its w cancels column
        // 3.
        out[r] = data[0][r] * in[0] + data[1][r] * in[1] + data[2][r] * in[2] + data[3][r] * in[3];
    }
    return KRZVector4(out[0], out[1], out[2], out[3]);
}

KRZMatrix4x4 KRZMatrix4x4::operator*(const KRZMatrix4x4 &other) const
{
    KRZMatrix4x4 m = *this;
    m.MultiplyBy(other);
    return m;
}

KRZVector4 KRZMatrix4x4::operator*(const KRZVector4 &v) const
{
    return MultipliedBy(v);
}

void KRZMatrix4x4::Invert()
{
    // Cofactor expansion in double on the 16 floats in memory order.
    double m[16];
    for (int i = 0; i < 16; i++) {
        m[i] = data[i / 4][i % 4];
    }
    double inv[16];

    // inv first collects the transposed cofactors, not yet divided by the determinant. The index
    // order would serve a row-major matrix equally well, since the inverse of a transpose is the
    // transpose of the inverse.
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];

    // The determinant reuses four finished cofactors. For a scaling by (2, 4, 5), inv[0] is 4 * 5
    // * 1 = 20 and det is 2 * 20 = 40, so entry 0 ends as 20 / 40 = 0.5.
    double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (det != 0.0) {
        det = 1.0 / det;
    }
    // A singular matrix (det exactly 0) thus becomes the zero matrix.
    for (int i = 0; i < 16; i++) {
        data[i / 4][i % 4] = float(inv[i] * det);
    }
}

void KRZMatrix4x4::SetTranslation(float x, float y, float z)
{
    SetIdentity();
    data[3][0] = x;
    data[3][1] = y;
    data[3][2] = z;
}

void KRZMatrix4x4::SetScaling(float x, float y, float z)
{
    SetIdentity();
    data[0][0] = x;
    data[1][1] = y;
    data[2][2] = z;
}

void KRZMatrix4x4::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    for (int c = 0; c < 4; c++) {
        for (int r = 0; r < 4; r++) {
            data[c][r] = 0.0f;
        }
    }
    // Maps left to -1 and right to 1, and likewise for the other pairs. With left 0 and right 800
    // the scale is 0.0025 and the offset -1, so x = 400 lands on 0. The two values of a pair must
    // differ, or these divisions have a zero divisor.
    data[0][0] = 2.0f / (right - left);
    data[1][1] = 2.0f / (top - bottom);
    // The minus sign is there because the view looks along -z: z = -zNear maps to -1 and z = -zFar
    // to 1.
    data[2][2] = -2.0f / (zFar - zNear);
    data[3][0] = -(right + left) / (right - left);
    data[3][1] = -(top + bottom) / (top - bottom);
    data[3][2] = -(zFar + zNear) / (zFar - zNear);
    data[3][3] = 1.0f;
}

void KRZMatrix4x4::SetPerspective(float verticalAngle, float aspect, float nearplane, float farplane)
{
    // Half the angle in radians; f is its cotangent, about 1 for 90 degrees. An angle of 0 would
    // make the sine zero.
    const float a = verticalAngle * 0.5f * 3.14159f / 180.0f;
    const float f = std::cos(a) / std::sin(a);
    for (int c = 0; c < 4; c++) {
        for (int r = 0; r < 4; r++) {
            data[c][r] = 0.0f;
        }
    }
    data[0][0] = f / aspect;
    data[1][1] = f;
    data[2][2] = -(farplane + nearplane) / (farplane - nearplane);
    // Copies -z into w, so the later division by w shrinks distant things. data[3][3] has to stay
    // 0 for this.
    data[2][3] = -1.0f;
    // With planes at 1 and 3, data[2][2] is -2 and this is -3. A point at z = -1 gives -1 / 1 =
    // -1, and one at z = -3 gives 3 / 3 = 1.
    data[3][2] = -(2.0f * farplane * nearplane) / (farplane - nearplane);
}

void KRZMatrix4x4::SetLookAt(KRZVector3 from, KRZVector3 to, KRZVector3 up)
{
    const KRZVector3 f = (to - from).Normalize();
    // up need not be perpendicular to f, but must not be parallel to it, as their cross product
    // then gives no sideways axis.
    const KRZVector3 s = KRZVector3::CrossProduct(f, up).Normalize();
    // Needs no normalizing, because s and f are already perpendicular unit vectors.
    const KRZVector3 u = KRZVector3::CrossProduct(s, f);

    // Rows s, u and -f.
    data[0][0] = s.x;
    data[1][0] = s.y;
    data[2][0] = s.z;
    data[0][1] = u.x;
    data[1][1] = u.y;
    data[2][1] = u.z;
    data[0][2] = -f.x;
    data[1][2] = -f.y;
    data[2][2] = -f.z;
    data[0][3] = 0.0f;
    data[1][3] = 0.0f;
    data[2][3] = 0.0f;
    // Column 3 moves from to the origin after the rotation. For from (0, 0, 5) looking at the
    // origin, f is (0, 0, -1) and data[3][2] is -5, so the target lies 5 units ahead on -z.
    data[3][0] = -(s.x * from.x + s.y * from.y + s.z * from.z);
    data[3][1] = -(u.x * from.x + u.y * from.y + u.z * from.z);
    data[3][2] = f.x * from.x + f.y * from.y + f.z * from.z;
    data[3][3] = 1.0f;
}

void KRZMatrix4x4::Translate(KRZVector3 v)
{
    KRZMatrix4x4 t;
    t.SetTranslation(v.x, v.y, v.z);
    // The shift happens in the coordinates before this matrix: after a scaling by 2, translating
    // by 1 moves the result by 2.
    MultiplyBy(t);
}

float *KRZMatrix4x4::GetMatrixData() const
{
    float *copy = new float[16];
    for (int i = 0; i < 16; i++) {
        copy[i] = data[i / 4][i % 4];
    }
    return copy;
}

float *KRZMatrix4x4::GetMatrixDataTransposePtr()
{
    for (int c = 0; c < 4; c++) {
        for (int r = 0; r < 4; r++) {
            // Fills a member buffer that does not follow later changes to data, so call again
            // after changing the matrix.
            m_Transposed[r * 4 + c] = data[c][r];
        }
    }
    return m_Transposed;
}
