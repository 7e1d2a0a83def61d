/*
 * Checks the camera's matrices, directions and cursor rays against values worked out by hand and
 * against geometric identities. Most tests start from the Camera helper, which sets viewport,
 * position and target and then builds the matrices; after a later turn SetCurrentMatrix has to be
 * called again before the matrices are read. The last test pushes the view towards the vertical
 * and onto its own eye point, where a view basis would otherwise break down.
 */
#include <gtest/gtest.h>

#include "interface/glplot/gl3dcamera.h"

#include <algorithm>
#include <cmath>

namespace {

// Reads the matrix by flat index 0 to 15, four to a group: index 14 is data[3][2].
float At(const KRZMatrix4x4 &m, int i) { return m.data[i / 4][i % 4]; }

void ExpectRelative(float actual, float expected, const char *what)
{
    // The tolerance scales with the expected value, so an expected 0 would demand an exact match.
    EXPECT_NEAR(actual, expected, 1e-5 * std::fabs(expected)) << what;
}

// A tolerance of 0 asks for exact equality, which some callers use on purpose.
void ExpectVector(KRZVector3 v, KRZVector3 e, float tolerance, const char *what)
{
    EXPECT_NEAR(v.x, e.x, tolerance) << what;
    EXPECT_NEAR(v.y, e.y, tolerance) << what;
    EXPECT_NEAR(v.z, e.z, tolerance) << what;
}

bool AllFinite(const KRZMatrix4x4 &m)
{
    for (int i = 0; i < 16; i++) {
        if (!std::isfinite(At(m, i))) {
            return false;
        }
    }
    return true;
}

// A camera at FoV 75 over a 2:1 viewport with its matrices built.
GL3DCamera Camera(KRZVector3 position, KRZVector3 target)
{
    GL3DCamera c;
    c.ResizeViewPort(200, 100);
    // The position comes before LookAt, because the view direction is taken from the eye to the
    // target.
    c.SetPosition(position.x, position.y, position.z);
    c.LookAt(target.x, target.y, target.z);
    c.SetCurrentMatrix();
    return c;
}

} // namespace

TEST(GL3DCamera, PerspectiveMatchesHandValues)
{
    const GL3DCamera c = Camera(KRZVector3(0, 0, 0), KRZVector3(0, 0, 1));
    // Half of 75 degrees is 37.5, whose cotangent is 1.303225; divided by the aspect of 2 this
    // gives 0.651613.
    ExpectRelative(At(c.m_Projection, 0), 0.651613f, "[0] = cot(37.5 deg) / aspect");
    ExpectRelative(At(c.m_Projection, 5), 1.303225f, "[5] = cot(37.5 deg)");
    ExpectRelative(At(c.m_Projection, 11), -1.0f, "[11]");
    // With near 0.1 and far 1000 this is -(1000 + 0.1) / (1000 - 0.1), and element 14 is -2 * 1000
    // * 0.1 / 999.9.
    ExpectRelative(At(c.m_ProjectionNormalZ, 10), -1.0001999f, "normal-z [10] with planes 0.1 and 1000");
    ExpectRelative(At(c.m_ProjectionNormalZ, 14), -0.20002000f, "normal-z [14]");
    EXPECT_DOUBLE_EQ(c.aspect, 2.0);
}

TEST(GL3DCamera, LookAtAlongMinusZIsAPureTranslation)
{
    const GL3DCamera c = Camera(KRZVector3(1, 2, 3), KRZVector3(1, 2, 2));
    ExpectVector(c.m_ViewDir, KRZVector3(0, 0, -1), 1e-7f, "view direction");
    // The view matrix is what the projection is multiplied by.
    KRZMatrix4x4 inverseProjection = c.m_Projection;
    // The camera matrix is projection times view, so multiplying by the inverse projection on the
    // left leaves the view alone.
    inverseProjection.Invert();
    const KRZMatrix4x4 view = inverseProjection * c.m_CameraMatrix;
    // The identity with the negated eye position in elements 12 to 14.
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1};
    for (int i = 0; i < 16; i++) {
        EXPECT_NEAR(At(view, i), expected[i], 1e-5) << "element " << i;
    }
}

TEST(GL3DCamera, CameraMatrixRoundTrip)
{
    const struct
    {
        const char *pose;
        KRZVector3 eye;
        KRZVector3 target;
    } poses[] = {
        {"level, looking north", {0, 5, 0}, {0, 5, 10}},
        {"high, looking down steeply", {5, 20, 0}, {5, 0, 20}},
        {"oblique", {-20, 30, 40}, {10, 0, 0}},
    };
    const KRZVector3 points[] = {{0, 0, 10}, {5, 1, 20}, {-3, 2, 30}, {12, -4, 8}, {1, 7, 45}};
    for (const auto &p : poses) {
        SCOPED_TRACE(p.pose);
        const GL3DCamera c = Camera(p.eye, p.target);
        KRZMatrix4x4 inverse = c.m_CameraMatrix;
        inverse.Invert();
        for (const KRZVector3 &w : points) {
            const KRZVector4 clip = c.m_CameraMatrix * KRZVector4(w.x, w.y, w.z, 1.0f);
            const KRZVector4 back = inverse * clip;
            // The clip vector isn't divided by its w on the way, so w should come back near 1;
            // dividing by it removes the remaining rounding.
            ASSERT_NE(back.w, 0.0f);
            // Relative: single-precision matrices with planes 0.1 and 100000
            // lose digits with the distance from the eye.
            ExpectVector(back.xyz() / back.w, w, 1e-4f * std::max(1.0f, w.length()), "point");
        }
    }
}

TEST(GL3DCamera, CursorRay)
{
    GL3DCamera c = Camera(KRZVector3(3, 10, -2), KRZVector3(10, 4, 6));
    KRZVector3 centre;
    ASSERT_TRUE(c.GetRayFromWindow(100.0f, 50.0f, &centre));
    EXPECT_NEAR(centre.Angle(c.m_ViewDir), 0.0f, 1e-3f) << "the viewport centre looks along the view direction";

    KRZVector3 top;
    // Window y counts down from the top, so 0 is the upper edge of the viewport.
    ASSERT_TRUE(c.GetRayFromWindow(100.0f, 0.0f, &top));
    EXPECT_NEAR(top.Angle(c.m_ViewDir), 37.5f * 3.14159265f / 180.0f, 1e-3f) << "the top edge is half the FoV away";
    EXPECT_GT(top.y / top.length(), c.m_ViewDir.y) << "and above it";

    KRZVector3 untouched(7, 7, 7);
    EXPECT_FALSE(CursorRay(KRZMatrix4x4(), KRZVector2(0, 0), KRZVector2(1, 1), &untouched)) << "no viewport";
    KRZMatrix4x4 zero;
    // Clearing the diagonal of a default matrix makes it singular, so it can't be inverted to find
    // a ray.
    zero.data[0][0] = zero.data[1][1] = zero.data[2][2] = zero.data[3][3] = 0.0f;
    EXPECT_FALSE(CursorRay(zero, KRZVector2(10, 10), KRZVector2(1, 1), &untouched)) << "singular matrix";
    ExpectVector(untouched, KRZVector3(7, 7, 7), 0.0f, "a failed ray writes nothing");
}

TEST(GL3DCamera, PlaceAndLookAtAuto)
{
    GL3DCamera c;
    // The box is 100 wide and 50 deep, so its centre is (50, 25) and the camera hangs at a height
    // of 100.
    c.PlaceAndLookAtAuto(BoundingBox(0, 100, 0, 50));
    ExpectVector(c.m_Position, KRZVector3(50, 100, 25), 0.0f, "over the centre at the box width");
    ExpectVector(c.m_ViewDir, KRZVector3(0, -0.9701425f, 0.2425356f), 1e-6f, "(0, -4, 1) / sqrt(17)");
}

TEST(GL3DCamera, DegenerateTurnsKeepFiniteMatrices)
{
    GL3DCamera c = Camera(KRZVector3(0, 10, 0), KRZVector3(0, 10, 1));
    c.RotateX(89);
    // Asks for 89 + 50 * 5 = 339 degrees in total, far past the vertical, so the limit has to hold
    // on each turn.
    for (int i = 0; i < 50; i++) {
        c.RotateX(5);
    }
    c.SetCurrentMatrix();
    EXPECT_TRUE(AllFinite(c.m_CameraMatrix));
    EXPECT_TRUE(AllFinite(c.m_CLookAtNoTranslation));
    // For a unit direction this length is the sine of the angle to the vertical. At 0 there would
    // be no right vector to build the view matrix from.
    EXPECT_GE(KRZVector3::CrossProduct(c.m_ViewDir, KRZVector3(0, 1, 0)).length(), 1e-3f)
        << "the view never reaches straight up";
    EXPECT_NEAR(c.m_ViewDir.length(), 1.0f, 1e-5f);

    // Works on a copy, so that c keeps its near-vertical pose for the checks below.
    GL3DCamera back = c;
    back.RotateAroundRight(-179);
    back.SetCurrentMatrix();
    EXPECT_TRUE(AllFinite(back.m_CameraMatrix)) << "nor straight down";

    const KRZVector3 before = c.m_ViewDir;
    // The eye minus itself has no direction and can't be normalised, so the old one must be kept
    // exactly.
    c.LookAt(c.m_Position.x, c.m_Position.y, c.m_Position.z);
    ExpectVector(c.m_ViewDir, before, 0.0f, "a target on the eye keeps the direction");
    c.SetCurrentMatrix();
    EXPECT_TRUE(AllFinite(c.m_CameraMatrix));
}
