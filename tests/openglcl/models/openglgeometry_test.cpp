// Host arrays of the geometry buffers, built without GL.

#include "openglcl/models/gl3dgeometry.h"
#include "openglcl/models/openglgeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <set>
#include <vector>

namespace {

// Catches the NaN and infinity that dividing by a zero segment length would give. An empty vector
// passes.
bool AllFinite(const std::vector<float> &v)
{
    for (float f : v) {
        if (!std::isfinite(f)) {
            return false;
        }
    }
    return true;
}

// Third value (running length) of vertex i.
float RunningLength(const OpenGLGeometry &g, size_t i) { return g.m_vertexdata[3 * i + 2]; }

TEST(GeometryArrays, UnitQuad)
{
    OpenGLGeometry g;
    g.MakeUnitQuad();
    EXPECT_EQ(g.m_vertexdata, std::vector<float>({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}));
    // Each pair is the corner mapped from -1..1 to 0..1: (1, -1) becomes (1, 0).
    EXPECT_EQ(g.m_texcoorddata, std::vector<float>({0, 0, 1, 0, 1, 1, 0, 1}));
    // Both triangles run clockwise with x to the right and y up, the first one through (-1,-1),
    // (1,1) and (1,-1). Another order can flip which side face culling drops.
    EXPECT_EQ(g.m_indices, std::vector<int>({0, 2, 1, 0, 3, 2}));
    EXPECT_EQ(g.m_indexlength, 6);
}

TEST(GeometryArrays, TrianglesIgnoreARemainder)
{
    const float x[5] = {0, 1, 2, 3, 4};
    const float y[5] = {5, 6, 7, 8, 9};
    const float xr[5] = {10, 11, 12, 13, 14};
    const float yr[5] = {20, 21, 22, 23, 24};
    // 3, 4 and 5 points all hold one whole triangle. The points left over must leave neither
    // vertices nor indices behind.
    for (int length : {3, 4, 5}) {
        OpenGLGeometry g;
        g.MakeTriangles(x, y, xr, yr, length, true);
        EXPECT_EQ(g.m_indexlength, 3) << length;
        EXPECT_EQ(g.m_indices, std::vector<int>({0, 1, 2})) << length;
        EXPECT_EQ(g.m_vertexdata, std::vector<float>({0, 5, 0, 1, 6, 0, 2, 7, 0})) << length;
        // Fixed per triangle corner, (0,0), (1,0), (1,1), whatever the positions are.
        EXPECT_EQ(g.m_texcoorddata, std::vector<float>({0, 0, 1, 0, 1, 1})) << length;
        // Origins are stored like positions, as three floats with a zero in the third place.
        EXPECT_EQ(g.m_vertexorg2data, std::vector<float>({10, 20, 0, 11, 21, 0, 12, 22, 0})) << length;
        EXPECT_TRUE(g.m_hasattribute);
    }
    OpenGLGeometry two;
    // Fewer than three points give empty arrays, not a partial triangle. The origin arrays may be
    // null.
    two.MakeTriangles(x, y, nullptr, nullptr, 2, false);
    EXPECT_EQ(two.m_indexlength, 0);
    EXPECT_TRUE(two.m_vertexdata.empty());
}

TEST(GeometryArrays, PointsOfLengthZeroAreEmpty)
{
    OpenGLGeometry g;
    // With length 0 the null arrays must not be read, even with the attribute flag on.
    g.MakePoints(nullptr, nullptr, 0, true);
    EXPECT_TRUE(g.m_vertexdata.empty());
    EXPECT_TRUE(g.m_indices.empty());
    EXPECT_EQ(g.m_indexlength, 0);

    const float x[2] = {3, 4};
    const float y[2] = {5, 6};
    // The object used for the empty case is filled again, this time with real points; index i is
    // simply i.
    g.MakePoints(x, y, 2, false);
    EXPECT_EQ(g.m_vertexdata, std::vector<float>({3, 5, 0, 4, 6, 0}));
    EXPECT_EQ(g.m_indices, std::vector<int>({0, 1}));
    EXPECT_EQ(g.m_indexlength, 2);
}

TEST(GeometryArrays, UnjoinedSegmentsMakeTwoTrianglesEachAndKeepTheRunningLength)
{
    // Segment 1 of length 3, segment 2 of length 5, not touching.
    const float x[4] = {0, 3, 10, 10};
    // The first segment runs right, the second up. The gap of 7 between (3, 0) and (10, 0) must
    // not count in the running length.
    const float y[4] = {0, 0, 0, 5};
    OpenGLGeometry g;
    g.MakeLines(x, y, nullptr, nullptr, nullptr, 4, false, nullptr, nullptr);
    // Two segments of four vertices with three floats each. An ASSERT, because the element reads
    // below would run past a shorter vector.
    ASSERT_EQ(g.m_vertexdata.size(), 24u);
    EXPECT_EQ(g.m_texcoorddata.size(), 16u);
    // The two triangles of a segment share its vertices 1 and 2. The second segment repeats the
    // pattern shifted by 4.
    EXPECT_EQ(g.m_indices, std::vector<int>({0, 1, 2, 2, 3, 1, 4, 5, 6, 6, 7, 5}));
    EXPECT_EQ(g.m_indexlength, 12);
    // A segment's first two vertices sit at its start and the last two at its end. The second
    // segment therefore begins at 3, where the first ended, and ends at 3 + 5 = 8.
    EXPECT_EQ(RunningLength(g, 0), 0.0f);
    EXPECT_EQ(RunningLength(g, 3), 3.0f);
    EXPECT_EQ(RunningLength(g, 4), 3.0f);
    EXPECT_EQ(RunningLength(g, 5), 3.0f);
    EXPECT_EQ(RunningLength(g, 6), 8.0f);
    EXPECT_EQ(RunningLength(g, 7), 8.0f);
    // Half-width offset on the first and third vertex, perpendicular to the segment.
    EXPECT_FLOAT_EQ(g.m_vertexdata[0], 0.0f);
    // The offset goes to the left of the direction of travel: for the segment going right, y grows
    // to 0.5; for the one going up, x shrinks from 10 to 9.5.
    EXPECT_FLOAT_EQ(g.m_vertexdata[1], 0.5f);
    EXPECT_FLOAT_EQ(g.m_vertexdata[3 * 6], 9.5f);
    EXPECT_FLOAT_EQ(g.m_vertexdata[3 * 6 + 1], 5.0f);
    // Line-origin values are the segment's own points.
    EXPECT_EQ(g.m_vertexorgdata[0], 0.0f);
    EXPECT_EQ(g.m_vertexorgdata[3 * 2], 3.0f);
    EXPECT_EQ(g.m_texcoorddata, std::vector<float>({0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1}));
}

TEST(GeometryArrays, JoinedSegmentsAddAJoinTriangle)
{
    // A polyline right, up, right: the first join turns one way, the second the other.
    const float x[6] = {0, 10, 10, 10, 10, 20};
    const float y[6] = {0, 0, 0, 10, 10, 10};
    const int connect[3] = {0, 1, 1};
    const float xr[6] = {100, 101, 102, 103, 104, 105};
    const float yr[6] = {200, 201, 202, 203, 204, 205};
    const float a[6] = {0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f};
    const int n[6] = {7, 8, 9, 10, 11, 12};
    OpenGLGeometry g;
    g.MakeLines(x, y, connect, xr, yr, 6, true, a, n);

    // S counts segments and J joins. A segment takes 4 vertices and 6 indices, a join 2 vertices
    // and 3 indices, so this polyline has 3 * 4 + 2 * 2 = 16 vertices and 18 + 6 = 24 indices.
    const size_t S = 3;
    const size_t J = 2;
    EXPECT_EQ(g.m_vertexdata.size(), 12 * S + 6 * J);
    EXPECT_EQ(g.m_vertexorgdata.size(), 12 * S + 6 * J);
    EXPECT_EQ(g.m_vertexorg2data.size(), 12 * S + 6 * J);
    EXPECT_EQ(g.m_texcoorddata.size(), 8 * S + 4 * J);
    EXPECT_EQ(g.m_numberattributes.size(), 4 * S + 2 * J);
    EXPECT_EQ(g.m_numberindex.size(), 4 * S + 2 * J);
    ASSERT_EQ(g.m_indices.size(), 6 * S + 3 * J);
    EXPECT_EQ(g.m_indexlength, 24);

    // Join of segment 2 at index 12: a turn with Q <= 0 takes the index 5 back.
    EXPECT_EQ(std::vector<int>(g.m_indices.begin() + 12, g.m_indices.begin() + 15),
              std::vector<int>({9, 5, 1}));
    // Segment 2's own indices start at 6 and those of its join at 12. The last of the join, 6 + 8
    // = 14, repeats entry 6 - 5 = 1, which is vertex 1.
    EXPECT_EQ(g.m_indices[6 + 8], g.m_indices[6 - 5]);
    // Join of segment 3 at index 21: Q > 0 takes the index 6 back (segment 2's third vertex).
    EXPECT_EQ(std::vector<int>(g.m_indices.begin() + 21, g.m_indices.begin() + 24),
              std::vector<int>({15, 10, 6}));
    // Segment 3's indices start at 15, since the join of segment 2 fills 12 to 14. Entry 15 + 8 =
    // 23 repeats entry 15 - 6 = 9, which is vertex 6.
    EXPECT_EQ(g.m_indices[15 + 8], g.m_indices[15 - 6]);

    // Segment 3 starts at vertex 4 * 2 + 2 * 1 = 10; its join vertices 14 and 15.
    EXPECT_EQ(g.m_vertexdata[3 * 14], 10.0f); // end of segment 2
    // Join vertices follow the four of their segment, so the vertex order is 0-3, 4-7, 8-9, 10-13,
    // 14-15. Vertex 14 lies on the point itself, without a half-width offset.
    EXPECT_EQ(g.m_vertexdata[3 * 14 + 1], 10.0f);
    // Length up to the end of segment 2: 10 + 10.
    EXPECT_EQ(RunningLength(g, 14), 20.0f);
    EXPECT_EQ(g.m_vertexdata[3 * 15], 10.0f); // start of segment 3
    // A join takes its extra values from the points on both sides of the corner: point 3 ends
    // segment 2 and point 4 starts segment 3. The attributes 3.5 and 4.5 and the indices 10 and 11
    // below follow the same rule.
    EXPECT_EQ(g.m_vertexorg2data[3 * 14], 103.0f);
    EXPECT_EQ(g.m_vertexorg2data[3 * 15], 104.0f);
    EXPECT_EQ(g.m_numberattributes[14], 3.5f);
    EXPECT_EQ(g.m_numberattributes[15], 4.5f);
    EXPECT_EQ(g.m_numberindex[14], 10);
    EXPECT_EQ(g.m_numberindex[15], 11);
    EXPECT_EQ(g.m_texcoorddata[2 * 14], 1.0f);
    EXPECT_EQ(g.m_texcoorddata[2 * 14 + 1], 0.0f);
    // Segment vertices carry their points' attributes: 2j, 2j, 2j+1, 2j+1.
    EXPECT_EQ(std::vector<int>(g.m_numberindex.begin() + 10, g.m_numberindex.begin() + 14),
              std::vector<int>({11, 11, 12, 12}));
}

TEST(GeometryArrays, ZeroLengthSegmentsStayFiniteWithTheSameLayout)
{
    // A closed ring as read from a file: its last segment has zero length.
    const float x[8] = {0, 4, 4, 4, 4, 0, 0, 0};
    const float y[8] = {0, 0, 0, 4, 4, 0, 0, 0};
    struct Row
    {
        const char *name;
        std::vector<int> connect;
        // Counts every set flag, including that of segment 0, so {1, 0, 0, 1} gives 2 although
        // only one join can be drawn.
        int joins;
    } rows[] = {
        {"joined", {0, 1, 1, 1}, 3},
        {"not joined", {0, 1, 1, 0}, 2},
        // Segment 0 never joins, but its flag counts: the spare slot is a zeroed triangle.
        {"first flagged", {1, 0, 0, 1}, 2},
    };
    for (const Row &r : rows) {
        OpenGLGeometry g;
        // The points double as origins and x as attributes. The feature indices stay null although
        // attributes are on.
        g.MakeLines(x, y, r.connect.data(), x, y, 8, true, x, nullptr);
        ASSERT_EQ(OpenGLGeometry::CountJoins(r.connect.data(), 8), r.joins) << r.name;
        // 4 segments of 12 floats plus 6 per counted join: 66 for three, 60 for two. The
        // zero-length segment keeps its slot, so the size depends on the point count and the flags
        // and not on the coordinates.
        EXPECT_EQ(g.m_vertexdata.size(), static_cast<size_t>(48 + 6 * r.joins)) << r.name;
        EXPECT_EQ(g.m_indices.size(), static_cast<size_t>(24 + 3 * r.joins)) << r.name;
        EXPECT_TRUE(AllFinite(g.m_vertexdata)) << r.name;
        EXPECT_TRUE(AllFinite(g.m_vertexorgdata)) << r.name;
        EXPECT_TRUE(AllFinite(g.m_vertexorg2data)) << r.name;
        // An index past the last vertex would make a draw read outside the buffer. A slot left at
        // zero passes, since vertex 0 exists.
        for (int i : g.m_indices) {
            EXPECT_GE(i, 0) << r.name;
            EXPECT_LT(static_cast<size_t>(i), g.m_vertexdata.size() / 3) << r.name;
        }
    }
}

TEST(GeometryArrays, RefillKeepsLaterSegmentsInTheirSlots)
{
    const int connect[3] = {0, 1, 1};
    const float xa[6] = {0, 10, 10, 10, 10, 20};
    const float ya[6] = {0, 0, 0, 10, 10, 10};
    OpenGLGeometry g;
    g.MakeLines(xa, ya, connect, nullptr, nullptr, 6, false, nullptr, nullptr);

    // MakeLines works on host arrays alone, so the geometry can be copied and each copy refilled
    // on its own, with g kept as the reference.
    OpenGLGeometry same = g;
    // Unchanged input must reproduce the arrays exactly.
    same.RefillLines(xa, ya, connect, nullptr, nullptr, 6, false, nullptr, nullptr);
    EXPECT_EQ(same.m_vertexdata, g.m_vertexdata);
    EXPECT_EQ(same.m_vertexorgdata, g.m_vertexorgdata);
    EXPECT_EQ(same.m_indices, g.m_indices);

    // Segment 2 (joined) shrinks to nothing, segment 3 moves.
    const float xb[6] = {0, 10, 10, 10, 10, 30};
    // Points 2 and 3 are now both (10, 10). Point count and flags are as before, so the layout
    // still matches and the refill works in place.
    const float yb[6] = {0, 0, 10, 10, 10, 10};
    OpenGLGeometry refilled = g;
    refilled.RefillLines(xb, yb, connect, nullptr, nullptr, 6, false, nullptr, nullptr);
    OpenGLGeometry fresh;
    fresh.MakeLines(xb, yb, connect, nullptr, nullptr, 6, false, nullptr, nullptr);
    ASSERT_EQ(refilled.m_vertexdata.size(), g.m_vertexdata.size());

    // Segment 2's slots (vertices 4 to 9) keep their old contents.
    for (size_t i = 3 * 4; i < 3 * 10; ++i) {
        // The collapsed segment writes nothing: its vertices 4 to 7 and its join vertices 8 and 9
        // stay as first made.
        EXPECT_EQ(refilled.m_vertexdata[i], g.m_vertexdata[i]) << i;
    }
    // Segment 3 and its join (vertices 10 to 15) land where a fresh create puts them.
    for (size_t i = 3 * 10; i < 3 * 16; ++i) {
        // Holds only if skipping a segment still moves the write position past its slots;
        // otherwise segment 3 would land on vertex 4.
        EXPECT_EQ(refilled.m_vertexdata[i], fresh.m_vertexdata[i]) << i;
        EXPECT_EQ(refilled.m_vertexorgdata[i], fresh.m_vertexorgdata[i]) << i;
    }
    // Segment 3 is horizontal, so the width offset leaves x alone: it starts at 10 and ends at 30.
    EXPECT_EQ(refilled.m_vertexdata[3 * 10], 10.0f);
    EXPECT_EQ(refilled.m_vertexdata[3 * 12], 30.0f);
}

TEST(GeometryArrays, RefillOfAnotherLayoutStartsAfresh)
{
    const float x[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    const float y[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    OpenGLGeometry g;
    g.MakeLines(x, y, nullptr, nullptr, nullptr, 4, false, nullptr, nullptr);
    // Two segments become four, so the old arrays do not fit. The result must equal that of a
    // geometry that never held anything else, with 4 * 6 = 24 indices.
    g.RefillLines(x, y, nullptr, nullptr, nullptr, 8, false, nullptr, nullptr);
    OpenGLGeometry fresh;
    fresh.MakeLines(x, y, nullptr, nullptr, nullptr, 8, false, nullptr, nullptr);
    EXPECT_EQ(g.m_vertexdata, fresh.m_vertexdata);
    EXPECT_EQ(g.m_indices, fresh.m_indices);
    EXPECT_EQ(g.m_indexlength, 24);
}

TEST(GeometryArrays, Grids)
{
    struct Row
    {
        int cells;
        bool stretched;
        // Six vertices per cell, cells * cells * 6: 3750 for 25 cells and 15000 for 50.
        size_t count;
        // Distance of the outermost edges from the centre; stretching moves only these.
        float outer;
    } rows[] = {{25, false, 3750, 1.0f}, {50, true, 15000, 1000.0f}};
    for (const Row &r : rows) {
        std::vector<Vertex> v;
        std::vector<GLuint> idx;
        GL3DGeometry::MakeGrid(r.cells, r.stretched, v, idx);
        ASSERT_EQ(v.size(), r.count);
        ASSERT_EQ(idx.size(), r.count);
        // Distinct x values. The expected cells + 1 entries, 26 for 25 cells, come out only if
        // neighbouring cells compute their shared edge to the same bits.
        std::set<float> xs;
        for (size_t i = 0; i < v.size(); ++i) {
            // Cells share no vertices, so index i is vertex i.
            EXPECT_EQ(idx[i], i);
            EXPECT_EQ(v[i].m_position.y, -10.0f);
            EXPECT_EQ(v[i].m_UV.x, 0.0f);
            EXPECT_EQ(v[i].m_normal.y, 0.0f);
            xs.insert(v[i].m_position.x);
        }
        // Cell size of the unstretched grid: 0.08 for 25 cells, 0.04 for 50.
        const float cs = 2.0f / r.cells;
        // Every column edge, outer ones moved out when stretched.
        ASSERT_EQ(xs.size(), static_cast<size_t>(r.cells + 1));
        EXPECT_EQ(*xs.begin(), -r.outer);
        EXPECT_EQ(*xs.rbegin(), r.outer);
        int k = 1;
        // Walks the inner edges, leaving out the first and last, which may be stretched. With 25
        // cells the first inner edge is 0.08 - 1 = -0.92.
        for (auto it = std::next(xs.begin()); std::next(it) != xs.end(); ++it, ++k) {
            EXPECT_NEAR(*it, k * cs - 1.0f, 1e-6f);
        }
        // First cell: (X0, Z0), (X1, Z0), (X0, Z1), then (X1, Z1), (X0, Z1), (X1, Z0).
        const float in = -1.0f + cs;
        // X0 and Z0 are outer edges and get stretched, X1 and Z1 are inner ones and do not. In the
        // 50-cell grid the first cell therefore reaches from -1000 to -0.96 on both axes.
        EXPECT_EQ(v[0].m_position.x, -r.outer);
        EXPECT_EQ(v[0].m_position.z, -r.outer);
        EXPECT_NEAR(v[1].m_position.x, in, 1e-6f);
        EXPECT_EQ(v[1].m_position.z, -r.outer);
        EXPECT_NEAR(v[2].m_position.z, in, 1e-6f);
        EXPECT_NEAR(v[3].m_position.x, in, 1e-6f);
        EXPECT_NEAR(v[3].m_position.z, in, 1e-6f);
        EXPECT_NEAR(v[5].m_position.x, in, 1e-6f);
        EXPECT_EQ(v[5].m_position.z, -r.outer);
    }
}

TEST(GeometryArrays, UnitBoxHasTheFixedCornerOrder)
{
    // Face by face, two triangles each; the order fixes the winding the sky and
    // cloud layers cull by.
    const float table[36][3] = {
        {-1, -1, -1}, {-1, 1, -1}, {1, -1, -1}, {1, 1, -1},  {1, -1, -1}, {-1, 1, -1}, // z = -1
        {-1, -1, -1}, {-1, -1, 1}, {-1, 1, -1}, {-1, 1, 1},  {-1, 1, -1}, {-1, -1, 1}, // x = -1
        {1, -1, 1},   {1, -1, -1}, {1, 1, 1},   {1, 1, -1},  {1, 1, 1},   {1, -1, -1}, // x = 1
        {-1, 1, 1},   {-1, -1, 1}, {1, 1, 1},   {1, -1, 1},  {1, 1, 1},   {-1, -1, 1}, // z = 1
        {1, 1, -1},   {-1, 1, -1}, {1, 1, 1},   {-1, 1, 1},  {1, 1, 1},   {-1, 1, -1}, // y = 1
        {-1, -1, 1},  {-1, -1, -1}, {1, -1, -1}, {-1, -1, 1}, {1, -1, -1}, {1, -1, 1}, // y = -1
    };
    for (int i = 0; i < 36; ++i) {
        const KRZVector3 &p = vertices_SKYBOX[i].m_position;
        EXPECT_EQ(p.x, table[i][0]) << "vertex " << i;
        EXPECT_EQ(p.y, table[i][1]) << "vertex " << i;
        EXPECT_EQ(p.z, table[i][2]) << "vertex " << i;
    }
}

TEST(GeometryArrays, UnitBoxCoversEveryFaceWithTwoTriangles)
{
    // Collects the faces that some triangle lies on; three axes with two signs make six.
    std::set<std::pair<int, int>> faces; // (axis, sign)
    for (int t = 0; t < 12; ++t) {
        // The three corners of a triangle on a box face agree along exactly one axis. That axis
        // and the sign of the shared value name the face.
        int constantAxis = -1;
        std::set<std::vector<float>> corners;
        for (int axis = 0; axis < 3; ++axis) {
            float first = 0;
            bool constant = true;
            for (int c = 0; c < 3; ++c) {
                const Vertex &v = vertices_SKYBOX[3 * t + c];
                float p[3] = {v.m_position.x, v.m_position.y, v.m_position.z};
                EXPECT_EQ(std::fabs(p[axis]), 1.0f);
                if (c == 0) {
                    first = p[axis];
                } else if (p[axis] != first) {
                    constant = false;
                }
            }
            if (constant) {
                // A second constant axis would put all three corners on one line, a triangle
                // without area.
                EXPECT_EQ(constantAxis, -1) << "triangle " << t << " is degenerate";
                constantAxis = axis;
                faces.insert({axis, first > 0 ? 1 : -1});
            }
        }
        EXPECT_NE(constantAxis, -1) << "triangle " << t << " is on no face";
        // The two triangles of a face together use its four corners.
        if (t % 2 == 1) {
            // Takes the six corners of triangles t - 1 and t, vertices 0 to 5 for t = 1. The set
            // drops the two repeated on the shared diagonal, leaving 4. This relies on the two
            // triangles of a face following each other in the array.
            for (int c = 0; c < 6; ++c) {
                const Vertex &v = vertices_SKYBOX[3 * (t - 1) + c];
                corners.insert({v.m_position.x, v.m_position.y, v.m_position.z});
            }
            EXPECT_EQ(corners.size(), 4u) << "face of triangles " << t - 1 << ", " << t;
        }
    }
    EXPECT_EQ(faces.size(), 6u);
    for (int i = 0; i < 36; ++i) {
        EXPECT_EQ(indices_SKYBOX[i], static_cast<GLuint>(i));
        const Vertex &v = vertices_SKYBOX[i];
        EXPECT_EQ(v.m_UV.x + v.m_UV.y + v.m_normal.x + v.m_normal.y + v.m_normal.z + v.m_tangent.x
                      + v.m_bitangent.z + v.m_color.x + v.m_color.y + v.m_color.z,
                  0.0f);
    }
}

} // namespace
