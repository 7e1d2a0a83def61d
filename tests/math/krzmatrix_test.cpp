/*
 * Checks 4x4 matrix inversion, projection, view, multiplication order and memory layout. Most
 * tests build a matrix, send points through it and compare the result with values worked out by
 * hand. Vectors are columns multiplied from the right, so in a product the right-hand matrix acts
 * first.
 */
#include "math/krzmatrix.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Lets a test write a matrix in reading order. The storage is indexed by column and then row,
// hence the swapped indexes.
KRZMatrix4x4 FromRows(const float rows[4][4])
{
    KRZMatrix4x4 m;
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) {
            m.data[c][r] = rows[r][c];
        }
    }
    return m;
}

// A tolerance of 0 asks for exact values.
void ExpectIdentity(const KRZMatrix4x4 &m, float tol)
{
    for (int c = 0; c < 4; c++) {
        for (int r = 0; r < 4; r++) {
            EXPECT_NEAR(m.data[c][r], c == r ? 1.0f : 0.0f, tol) << "column " << c << " row " << r;
        }
    }
}

// Turns a point into normalised device coordinates by dividing by clip w, so p must not lie in the
// camera plane, where w is 0.
KRZVector4 Ndc(const KRZMatrix4x4 &m, KRZVector3 p)
{
    const KRZVector4 clip = m * KRZVector4(p.x, p.y, p.z, 1.0f);
    return KRZVector4(clip.x / clip.w, clip.y / clip.w, clip.z / clip.w, 1.0f);
}

} // namespace

TEST(KRZMatrix4x4, InvertIdentity)
{
    // A new matrix is expected to be the identity without further setup.
    KRZMatrix4x4 m;
    m.Invert();
    ExpectIdentity(m, 0.0f);
}

TEST(KRZMatrix4x4, InvertSingularGivesZero)
{
    // Rows 0 and 2 are equal, which makes the determinant 0. Invert is expected to answer with a
    // matrix of zeros, not with infinities or NaN.
    const float rows[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {1, 2, 3, 4}, {2, 0, 1, 3}};
    KRZMatrix4x4 m = FromRows(rows);
    m.Invert();
    for (int c = 0; c < 4; c++) {
        for (int r = 0; r < 4; r++) {
            EXPECT_EQ(m.data[c][r], 0.0f);
        }
    }
}

TEST(KRZMatrix4x4, InvertGivesInverse)
{
    const float rows[4][4] = {{2, 0, 1, 3}, {1, 3, 0, -1}, {0, 1, 4, 2}, {1, -2, 0, 5}};
    const KRZMatrix4x4 m = FromRows(rows);
    // Invert works in place, so the original is kept for the products.
    KRZMatrix4x4 inv = m;
    inv.Invert();
    ExpectIdentity(m * inv, 1e-5f);
    ExpectIdentity(inv * m, 1e-5f);

    // A camera-like matrix: perspective after a view.
    KRZMatrix4x4 proj, view;
    proj.SetPerspective(60, 1.6f, 0.5f, 500);
    view.SetLookAt(KRZVector3(10, 20, 30), KRZVector3(0, 0, 0), KRZVector3(0, 0, 1));
    KRZMatrix4x4 cam = proj * view;
    KRZMatrix4x4 camInv = cam;
    camInv.Invert();
    ExpectIdentity(cam * camInv, 1e-4f);
}

TEST(KRZMatrix4x4, OrthoMapsCornersToUnitSquare)
{
    KRZMatrix4x4 m;
    // For x the map is 2 * x / 800 - 1, so 0, 400 and 800 go to -1, 0 and 1. A z of 0 lands on -1.
    m.SetOrtho(0, 800, 0, 600, 0, 1);
    struct Case { float x, y, ex, ey; };
    const Case cases[] = {{0, 0, -1, -1}, {800, 0, 1, -1}, {0, 600, -1, 1}, {800, 600, 1, 1}, {400, 300, 0, 0}};
    for (const Case &c : cases) {
        const KRZVector4 p = m * KRZVector4(c.x, c.y, 0, 1);
        EXPECT_NEAR(p.x, c.ex, 1e-6f);
        EXPECT_NEAR(p.y, c.ey, 1e-6f);
        EXPECT_NEAR(p.z, -1.0f, 1e-6f);
        EXPECT_EQ(p.w, 1.0f);
    }
}

TEST(KRZMatrix4x4, MultiplyByAppliesOtherFirst)
{
    KRZMatrix4x4 translate, scale;
    translate.SetTranslation(10, 0, 0);
    scale.SetScaling(2, 2, 2);
    KRZMatrix4x4 m = translate;
    // m becomes translate * scale, so x = 1 is doubled to 2 and moved to 12. The other order would
    // give 22.
    m.MultiplyBy(scale);
    const KRZVector4 p = m.MultipliedBy(KRZVector4(1, 0, 0, 1));
    EXPECT_EQ(p.x, 12.0f); // scaled, then moved

    // Translate post-multiplies: the shift happens before the scaling.
    KRZMatrix4x4 s = scale;
    s.Translate(KRZVector3(1, 0, 0));
    // The origin moves to 1 and is then doubled to 2. With the shift applied last the result would
    // be 1.
    EXPECT_EQ((s * KRZVector4(0, 0, 0, 1)).x, 2.0f);
}

TEST(KRZMatrix4x4, LookAtWithPerspectiveCentresTheViewAxis)
{
    struct Case { KRZVector3 from, to, up; };
    // No up vector is parallel to its line of sight, since the cross product for the side vector
    // would then be zero.
    const Case cases[] = {
        {{1, 2, 10}, {1, 2, 0}, {0, 1, 0}},
        {{3, 4, 5}, {0, 0, 0}, {0, 0, 1}},
        {{-100, 50, 20}, {10, -5, 0}, {0, 1, 0}},
    };
    for (const Case &c : cases) {
        KRZMatrix4x4 proj, view;
        proj.SetPerspective(45, 1.5f, 0.1f, 1000);
        view.SetLookAt(c.from, c.to, c.up);
        const KRZMatrix4x4 cam = proj * view;

        // Half way from eye to target, for example (1, 2, 5) in the first case, which is well
        // between the near and far planes.
        const KRZVector3 onAxis = c.from + (c.to - c.from) * 0.5f;
        const KRZVector4 centre = Ndc(cam, onAxis);
        EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
        EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
        EXPECT_GT(centre.z, -1.0f);
        EXPECT_LT(centre.z, 1.0f);

        // The up vector points up on screen; the side vector to the right.
        const KRZVector3 f = (c.to - c.from).Normalize();
        const KRZVector3 side = KRZVector3::CrossProduct(f, c.up).Normalize();
        // Recomputed because c.up need not be at right angles to the line of sight, as in the
        // second case.
        const KRZVector3 up = KRZVector3::CrossProduct(side, f);
        EXPECT_GT(Ndc(cam, onAxis + up * 0.1f).y, 0.0f);
        EXPECT_GT(Ndc(cam, onAxis + side * 0.1f).x, 0.0f);
        // A point behind the camera has a negative clip w.
        const KRZVector3 behind = c.from - f;
        EXPECT_LT((cam * KRZVector4(behind.x, behind.y, behind.z, 1)).w, 0.0f);
    }
}

TEST(KRZMatrix4x4, MemoryOrderIsColumnMajor)
{
    // The GL takes the 16 floats as they are: the translation is at 12..14.
    KRZMatrix4x4 m;
    m.SetTranslation(5, 6, 7);
    const float *ptr = m.GetMatrixDataPtr();
    EXPECT_EQ(ptr[12], 5.0f);
    EXPECT_EQ(ptr[13], 6.0f);
    EXPECT_EQ(ptr[14], 7.0f);
    // The caller owns this array, and the unique_ptr frees it with delete[].
    std::unique_ptr<float[]> copy(m.GetMatrixData());
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(copy[i], ptr[i]) << i;
    }
    // In the transposed order the translation ends each of the first three rows: 3, 7 and 11.
    const float *t = m.GetMatrixDataTransposePtr();
    EXPECT_EQ(t[3], 5.0f);
    EXPECT_EQ(t[7], 6.0f);
    EXPECT_EQ(t[11], 7.0f);
    EXPECT_EQ(t[12], 0.0f);
}
