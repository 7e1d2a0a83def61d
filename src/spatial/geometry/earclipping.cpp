#include "spatial/geometry/earclipping.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Outline of the method. Every ring becomes a circular doubly linked list of
// nodes, without repeated or collinear vertices, the exterior wound
// counter-clockwise and the holes clockwise. Each hole is then joined to the
// outer boundary by a two-way bridge from its leftmost vertex to a vertex
// visible to the left of it, so that a single weakly simple ring remains.
// That ring is cut ear by ear; the test whether an ear is empty looks only at
// the vertices in the grid cells its box covers. Should no ear be found on a
// full turn (rounding, or rings that cross), degenerate vertices are dropped
// and, failing that, a convex corner is cut regardless, so every input ends.

namespace EarClipping
{
namespace
{

struct Node
{
    double x = 0.0;
    double y = 0.0;
    uint32_t index = 0;
    int prev = -1;
    int next = -1;
    bool removed = false;
};

// Twice the signed area of the triangle a, b, c: positive for a left turn.
inline double Cross(const Node &a, const Node &b, const Node &c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

inline double Cross(double ax, double ay, double bx, double by, double cx, double cy)
{
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

inline bool SamePos(const Node &a, const Node &b)
{
    return a.x == b.x && a.y == b.y;
}

// Buckets of node ids over the box of the finite coordinates, one linked list
// per cell. Only vertices that are not convex corners are kept: they alone can
// reach into an ear, and a convex corner never turns reflex by a cut.
class Grid
{
public:
    void Build(const std::vector<Node> &nodes, int start)
    {
        double minX = std::numeric_limits<double>::infinity();
        double minY = minX;
        double maxX = -minX;
        double maxY = -minX;
        size_t count = 0;
        int p = start;
        do {
            const Node &n = nodes[size_t(p)];
            if (std::isfinite(n.x) && std::isfinite(n.y)) {
                minX = std::min(minX, n.x);
                maxX = std::max(maxX, n.x);
                minY = std::min(minY, n.y);
                maxY = std::max(maxY, n.y);
            }
            count++;
            p = n.next;
        } while (p != start);

        m_MinX = minX;
        m_MinY = minY;
        m_Nx = 1;
        m_Ny = 1;
        const double w = maxX - minX;
        const double h = maxY - minY;
        if (count > 32 && std::isfinite(w) && std::isfinite(h) && w > 0.0 && h > 0.0) {
            // About one vertex per cell, the cells close to square.
            const double cells = std::min(double(count), double(1 << 22));
            m_Nx = int(std::clamp(std::ceil(std::sqrt(cells * w / h)), 1.0, 4096.0));
            m_Ny = int(std::clamp(std::ceil(std::sqrt(cells * h / w)), 1.0, 4096.0));
        }
        m_CellW = (m_Nx > 1) ? w / double(m_Nx) : 0.0;
        m_CellH = (m_Ny > 1) ? h / double(m_Ny) : 0.0;
        m_InvW = (m_Nx > 1) ? double(m_Nx) / w : 0.0;
        m_InvH = (m_Ny > 1) ? double(m_Ny) / h : 0.0;

        m_Head.assign(size_t(m_Nx) * size_t(m_Ny), -1);
        m_NextInCell.assign(nodes.size(), -1);
        m_Indexed.assign(nodes.size(), 0);
        m_Active = true;
        p = start;
        do {
            Offer(nodes, p);
            p = nodes[size_t(p)].next;
        } while (p != start);
    }

    // Adds node p when it is not a convex corner and not yet listed; called
    // again whenever p's neighbours change.
    void Offer(const std::vector<Node> &nodes, int p)
    {
        if (!m_Active || m_Indexed[size_t(p)]) {
            return;
        }
        const Node &n = nodes[size_t(p)];
        if (Cross(nodes[size_t(n.prev)], n, nodes[size_t(n.next)]) > 0.0) {
            return;
        }
        const size_t c = size_t(Row(n.y)) * size_t(m_Nx) + size_t(Column(n.x));
        m_NextInCell[size_t(p)] = m_Head[c];
        m_Head[c] = p;
        m_Indexed[size_t(p)] = 1;
    }

    // Calls visit(id) for the listed nodes in the cells that the triangle
    // a, b, c covers; stops and returns false as soon as visit does.
    template <typename Visit> bool ForEachIn(const Node &a, const Node &b, const Node &c, Visit visit) const
    {
        const double minY = std::min({a.y, b.y, c.y});
        const double maxY = std::max({a.y, b.y, c.y});
        const int y0 = Row(minY);
        const int y1 = Row(maxY);
        for (int cy = y0; cy <= y1; cy++) {
            // The triangle's x extent within this row of cells.
            double lo = std::numeric_limits<double>::infinity();
            double hi = -lo;
            if (m_Ny > 1) {
                const double pad = 1e-6 * m_CellH;
                const double b0 = std::max(minY, m_MinY + cy * m_CellH - pad);
                const double b1 = std::min(maxY, m_MinY + (cy + 1) * m_CellH + pad);
                Extent(a, b, b0, b1, &lo, &hi);
                Extent(b, c, b0, b1, &lo, &hi);
                Extent(c, a, b0, b1, &lo, &hi);
            } else {
                lo = std::min({a.x, b.x, c.x});
                hi = std::max({a.x, b.x, c.x});
            }
            // Rounding must never drop a cell.
            const double slack = 1e-6 * m_CellW;
            const int x0 = Column(lo - slack);
            const int x1 = Column(hi + slack);
            for (int cx = x0; cx <= x1; cx++) {
                for (int id = m_Head[size_t(cy) * size_t(m_Nx) + size_t(cx)]; id >= 0;
                     id = m_NextInCell[size_t(id)]) {
                    if (!visit(id)) {
                        return false;
                    }
                }
            }
        }
        return true;
    }

private:
    // Widens [lo, hi] by the x range of segment p-q between y0 and y1.
    static void Extent(const Node &p, const Node &q, double y0, double y1, double *lo, double *hi)
    {
        double t0 = 0.0;
        double t1 = 1.0;
        const double dy = q.y - p.y;
        if (dy != 0.0) {
            double s0 = (y0 - p.y) / dy;
            double s1 = (y1 - p.y) / dy;
            if (s0 > s1) {
                std::swap(s0, s1);
            }
            t0 = std::max(t0, s0);
            t1 = std::min(t1, s1);
            if (!(t0 <= t1)) {
                return;
            }
        } else if (!(p.y >= y0 && p.y <= y1)) {
            return;
        }
        const double xa = p.x + t0 * (q.x - p.x);
        const double xb = p.x + t1 * (q.x - p.x);
        *lo = std::min({*lo, xa, xb});
        *hi = std::max({*hi, xa, xb});
    }

    static int Bucket(double v, int n)
    {
        // Not-a-number and values below the box land in the first bucket.
        if (!(v >= 0.0)) {
            return 0;
        }
        if (v >= double(n)) {
            return n - 1;
        }
        return int(v);
    }
    int Column(double x) const { return Bucket((x - m_MinX) * m_InvW, m_Nx); }
    int Row(double y) const { return Bucket((y - m_MinY) * m_InvH, m_Ny); }

    bool m_Active = false;
    double m_MinX = 0.0;
    double m_MinY = 0.0;
    double m_CellW = 0.0;
    double m_CellH = 0.0;
    double m_InvW = 0.0;
    double m_InvH = 0.0;
    int m_Nx = 1;
    int m_Ny = 1;
    std::vector<int> m_Head;
    std::vector<int> m_NextInCell;
    std::vector<char> m_Indexed;
};

class Triangulator
{
public:
    std::vector<uint32_t> Run(const std::vector<std::vector<std::array<double, 2>>> &rings)
    {
        size_t total = 0;
        for (const auto &r : rings) {
            total += r.size();
        }
        if (rings.empty() || total > size_t(std::numeric_limits<uint32_t>::max())) {
            return {};
        }
        m_Nodes.reserve(total + 4 * rings.size());

        uint32_t first = 0;
        int outer = BuildRing(rings[0], first, true);
        first += uint32_t(rings[0].size());
        if (outer < 0) {
            return {};
        }

        struct Hole
        {
            int leftmost;
            size_t order;
        };
        std::vector<Hole> holes;
        for (size_t h = 1; h < rings.size(); h++) {
            const int start = BuildRing(rings[h], first, false);
            first += uint32_t(rings[h].size());
            if (start >= 0) {
                holes.push_back({Leftmost(start), h});
            }
        }
        // Left to right: a hole's leftward bridge then never meets a hole that
        // is still unjoined.
        std::sort(holes.begin(), holes.end(), [this](const Hole &a, const Hole &b) {
            const Node &na = m_Nodes[size_t(a.leftmost)];
            const Node &nb = m_Nodes[size_t(b.leftmost)];
            if (na.x != nb.x) {
                return na.x < nb.x;
            }
            if (na.y != nb.y) {
                return na.y < nb.y;
            }
            return a.order < b.order;
        });
        for (const Hole &h : holes) {
            JoinHole(h.leftmost, outer);
        }

        int count = 0;
        outer = Filter(outer, &count);
        if (outer < 0) {
            return {};
        }
        m_Grid.Build(m_Nodes, outer);
        ClipEars(outer, count);
        return std::move(m_Out);
    }

private:
    int NewNode(double x, double y, uint32_t index)
    {
        Node n;
        n.x = x;
        n.y = y;
        n.index = index;
        m_Nodes.push_back(n);
        return int(m_Nodes.size() - 1);
    }

    void Unlink(int p)
    {
        Node &n = m_Nodes[size_t(p)];
        m_Nodes[size_t(n.prev)].next = n.next;
        m_Nodes[size_t(n.next)].prev = n.prev;
        n.removed = true;
        m_Grid.Offer(m_Nodes, n.prev);
        m_Grid.Offer(m_Nodes, n.next);
    }

    const Node &N(int p) const { return m_Nodes[size_t(p)]; }

    // Links one ring, dropping consecutive repeats and the closing vertex, in
    // the wanted winding. -1 for a ring without area.
    int BuildRing(const std::vector<std::array<double, 2>> &ring, uint32_t first, bool counterClockwise)
    {
        std::vector<uint32_t> kept;
        kept.reserve(ring.size());
        for (size_t i = 0; i < ring.size(); i++) {
            if (!kept.empty()) {
                const auto &last = ring[kept.back()];
                if (last[0] == ring[i][0] && last[1] == ring[i][1]) {
                    continue;
                }
            }
            kept.push_back(uint32_t(i));
        }
        while (kept.size() > 1 && ring[kept.back()] == ring[kept.front()]) {
            kept.pop_back();
        }
        if (kept.size() < 3) {
            return -1;
        }
        double area = 0.0;
        for (size_t i = 0, j = kept.size() - 1; i < kept.size(); j = i++) {
            const auto &a = ring[kept[j]];
            const auto &b = ring[kept[i]];
            area += (a[0] - b[0]) * (a[1] + b[1]);
        }
        // area is twice the signed area, positive for counter-clockwise.
        if (!(area > 0.0) && !(area < 0.0)) {
            return -1;
        }
        if ((area > 0.0) != counterClockwise) {
            std::reverse(kept.begin(), kept.end());
        }
        const int head = int(m_Nodes.size());
        for (size_t i = 0; i < kept.size(); i++) {
            const int id = NewNode(ring[kept[i]][0], ring[kept[i]][1], first + kept[i]);
            m_Nodes[size_t(id)].prev = (i == 0) ? head + int(kept.size()) - 1 : id - 1;
            m_Nodes[size_t(id)].next = (i + 1 == kept.size()) ? head : id + 1;
        }
        int count = 0;
        return Filter(head, &count);
    }

    // Drops repeated vertices and vertices on a straight run (spikes
    // included) until a full turn finds none. Returns a remaining node and
    // the node count, or -1 when fewer than three remain.
    int Filter(int start, int *count)
    {
        int p = start;
        int stop = start;
        while (true) {
            const int a = N(p).prev;
            const int c = N(p).next;
            if (a == c || a == p) {
                return -1;
            }
            if (SamePos(N(p), N(c)) || Cross(N(a), N(p), N(c)) == 0.0) {
                Unlink(p);
                p = a;
                stop = a;
                continue;
            }
            p = c;
            if (p == stop) {
                break;
            }
        }
        int n = 0;
        int q = p;
        do {
            n++;
            q = N(q).next;
        } while (q != p);
        if (n < 3) {
            return -1;
        }
        *count = n;
        return p;
    }

    int Leftmost(int start) const
    {
        int best = start;
        int p = N(start).next;
        while (p != start) {
            const Node &n = N(p);
            const Node &b = N(best);
            if (n.x < b.x || (n.x == b.x && n.y < b.y)) {
                best = p;
            }
            p = n.next;
        }
        return best;
    }

    // Whether direction towards (x, y) from node r points into the polygon
    // locally (between r's two edges, on the inner side).
    bool LocallyInside(int r, double x, double y) const
    {
        const Node &a = N(N(r).prev);
        const Node &n = N(r);
        const Node &b = N(N(r).next);
        const bool leftOfIncoming = Cross(a.x, a.y, n.x, n.y, x, y) >= 0.0;
        const bool leftOfOutgoing = Cross(n.x, n.y, b.x, b.y, x, y) >= 0.0;
        if (Cross(a, n, b) >= 0.0) {
            return leftOfIncoming && leftOfOutgoing;
        }
        return leftOfIncoming || leftOfOutgoing;
    }

    // Joins the hole whose leftmost node is m to the ring through outer.
    void JoinHole(int m, int outer)
    {
        const int r = FindBridge(m, outer);
        if (r < 0) {
            return;
        }
        const int r2 = NewNode(N(r).x, N(r).y, N(r).index);
        const int m2 = NewNode(N(m).x, N(m).y, N(m).index);
        const int rNext = N(r).next;
        const int mPrev = N(m).prev;
        // r -> m -> (hole) -> mPrev -> m2 -> r2 -> rNext
        m_Nodes[size_t(r)].next = m;
        m_Nodes[size_t(m)].prev = r;
        m_Nodes[size_t(mPrev)].next = m2;
        m_Nodes[size_t(m2)].prev = mPrev;
        m_Nodes[size_t(m2)].next = r2;
        m_Nodes[size_t(r2)].prev = m2;
        m_Nodes[size_t(r2)].next = rNext;
        m_Nodes[size_t(rNext)].prev = r2;
    }

    // A node of the outer ring visible from m towards the left, or -1.
    int FindBridge(int m, int outer) const
    {
        const Node &M = N(m);
        // The first descending edge (interior on its +x side) that a ray from
        // m towards -x meets.
        double hitX = -std::numeric_limits<double>::infinity();
        int candidate = -1;
        int p = outer;
        do {
            const Node &a = N(p);
            const Node &b = N(a.next);
            if (a.y >= M.y && b.y <= M.y && a.y != b.y) {
                double x;
                int end;
                if (b.y == M.y) {
                    x = b.x;
                    end = a.next;
                } else if (a.y == M.y) {
                    x = a.x;
                    end = p;
                } else {
                    x = a.x + (M.y - a.y) * (b.x - a.x) / (b.y - a.y);
                    end = (b.x > a.x) ? a.next : p;
                }
                if (x <= M.x && x > hitX) {
                    hitX = x;
                    candidate = end;
                }
            }
            p = a.next;
        } while (p != outer);
        if (candidate < 0) {
            return -1;
        }

        // A hole vertex lying on an outer vertex is joined there, with a
        // bridge of zero length.
        const Node &P = N(candidate);
        double bestX = P.x;
        double bestY = P.y;
        bool touching = false;
        p = outer;
        do {
            const Node &n = N(p);
            if (n.x == M.x && n.y == M.y) {
                bestX = n.x;
                bestY = n.y;
                touching = true;
                break;
            }
            p = n.next;
        } while (p != outer);

        // Vertices inside the triangle m, hit point, candidate may hide the
        // candidate; the one at the smallest angle to the ray is visible.
        const double ix = hitX;
        const double iy = M.y;
        const double orient = Cross(M.x, M.y, ix, iy, P.x, P.y);
        if (!touching && (orient > 0.0 || orient < 0.0)) {
            double bestCos = Cosine(M, P.x, P.y);
            double bestDist = std::hypot(P.x - M.x, P.y - M.y);
            p = outer;
            do {
                const Node &n = N(p);
                p = n.next;
                const double s0 = Cross(M.x, M.y, ix, iy, n.x, n.y) * orient;
                const double s1 = Cross(ix, iy, P.x, P.y, n.x, n.y) * orient;
                const double s2 = Cross(P.x, P.y, M.x, M.y, n.x, n.y) * orient;
                if (!(s0 >= 0.0 && s1 >= 0.0 && s2 >= 0.0)) {
                    continue;
                }
                const double c = Cosine(M, n.x, n.y);
                const double d = std::hypot(n.x - M.x, n.y - M.y);
                if (c > bestCos || (c == bestCos && d < bestDist)) {
                    bestCos = c;
                    bestDist = d;
                    bestX = n.x;
                    bestY = n.y;
                }
            } while (p != outer);
        }

        // Several nodes may share the chosen position (earlier bridges, rings
        // touching there): take the one whose corner the bridge enters.
        double towardsX = M.x;
        double towardsY = M.y;
        if (bestX == M.x && bestY == M.y) {
            towardsX = N(M.next).x;
            towardsY = N(M.next).y;
        }
        int first = -1;
        p = outer;
        do {
            const Node &n = N(p);
            if (n.x == bestX && n.y == bestY) {
                if (first < 0) {
                    first = p;
                }
                if (LocallyInside(p, towardsX, towardsY)) {
                    return p;
                }
            }
            p = n.next;
        } while (p != outer);
        return first;
    }

    // Cosine of the angle between the ray towards -x from m and the
    // direction to (x, y).
    static double Cosine(const Node &m, double x, double y)
    {
        const double d = std::hypot(x - m.x, y - m.y);
        return d > 0.0 ? (m.x - x) / d : 1.0;
    }

    bool IsEar(int b) const
    {
        const Node &B = N(b);
        const int a = B.prev;
        const int c = B.next;
        const Node &A = N(a);
        const Node &C = N(c);
        if (!(Cross(A, B, C) > 0.0)) {
            return false;
        }
        const double minX = std::min({A.x, B.x, C.x});
        const double maxX = std::max({A.x, B.x, C.x});
        const double minY = std::min({A.y, B.y, C.y});
        const double maxY = std::max({A.y, B.y, C.y});
        return m_Grid.ForEachIn(A, B, C, [&](int p) {
            const Node &P = N(p);
            if (P.removed || p == a || p == b || p == c) {
                return true;
            }
            if (SamePos(P, A) || SamePos(P, B) || SamePos(P, C)) {
                return true;
            }
            if (P.x < minX || P.x > maxX || P.y < minY || P.y > maxY) {
                return true;
            }
            const bool inside = Cross(A, B, P) >= 0.0 && Cross(B, C, P) >= 0.0 && Cross(C, A, P) >= 0.0;
            if (!inside) {
                return true;
            }
            // Only a vertex that is not a convex corner can reach into the ear.
            return Cross(N(P.prev), P, N(P.next)) > 0.0;
        });
    }

    void Emit(int a, int b, int c)
    {
        m_Out.push_back(N(a).index);
        m_Out.push_back(N(b).index);
        m_Out.push_back(N(c).index);
    }

    // After a cut, a and c are neighbours: drops the repeats, straight runs
    // and spikes that the cut may have made there (a spike left in place could
    // later pass the ear test and fill a hole). Returns a remaining node near
    // the cut, or -1 when fewer than three remain.
    int Tidy(int a, int c, int *count)
    {
        int work[64];
        int top = 0;
        work[top++] = a;
        work[top++] = c;
        int live = c;
        while (top > 0) {
            const int p = work[--top];
            if (N(p).removed) {
                continue;
            }
            const int prev = N(p).prev;
            const int next = N(p).next;
            if (*count <= 3 || prev == next) {
                live = p;
                break;
            }
            if (SamePos(N(p), N(next)) || Cross(N(prev), N(p), N(next)) == 0.0) {
                Unlink(p);
                (*count)--;
                live = next;
                if (top + 2 <= 64) {
                    work[top++] = prev;
                    work[top++] = next;
                }
            } else {
                live = p;
            }
        }
        if (*count < 3) {
            return -1;
        }
        if (!N(c).removed) {
            return c;
        }
        return N(live).removed ? -1 : live;
    }

    void ClipEars(int ear, int count)
    {
        // Convex corners cut without the emptiness test before the
        // triangulator stops testing altogether.
        int forcedBudget = 64;
        bool forcedOnly = false;
        bool forceNext = false;
        int stop = ear;
        while (count > 3) {
            const int a = N(ear).prev;
            const int c = N(ear).next;
            bool clip;
            if (forcedOnly || forceNext) {
                clip = Cross(N(a), N(ear), N(c)) > 0.0;
            } else {
                clip = IsEar(ear);
            }
            if (clip) {
                Emit(a, ear, c);
                Unlink(ear);
                count--;
                forceNext = false;
                ear = Tidy(a, c, &count);
                if (ear < 0) {
                    return;
                }
                stop = ear;
                continue;
            }
            ear = c;
            if (ear != stop) {
                continue;
            }
            // A full turn without an ear.
            const int before = count;
            ear = Filter(ear, &count);
            if (ear < 0) {
                return;
            }
            stop = ear;
            if (count < before) {
                continue;
            }
            if (forceNext || forcedOnly) {
                // Not even a convex corner is left.
                return;
            }
            if (forcedBudget > 0) {
                forcedBudget--;
                forceNext = true;
            } else {
                forcedOnly = true;
            }
        }
        const int a = N(ear).prev;
        const int c = N(ear).next;
        if (Cross(N(a), N(ear), N(c)) > 0.0) {
            Emit(a, ear, c);
        }
    }

    std::vector<Node> m_Nodes;
    std::vector<uint32_t> m_Out;
    Grid m_Grid;
};

} // namespace

std::vector<uint32_t> TriangulateRings(const std::vector<std::vector<std::array<double, 2>>> &rings)
{
    Triangulator t;
    return t.Run(rings);
}

} // namespace EarClipping
