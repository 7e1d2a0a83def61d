#include "spatial/geometry/earclipping.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Outline of the method. Every ring becomes a circular doubly linked list of
// nodes, without repeated or collinear vertices, the exterior wound
// counter-clockwise and the holes clockwise. Each hole, in order of its
// leftmost vertex, is joined to the outer boundary by a two-way bridge from
// that vertex to a vertex visible to the left of it, so that a single weakly
// simple ring remains; where rings touch, several nodes share a position and
// the bridge takes the one whose interior sector it enters. That ring is cut
// ear by ear; the test whether an ear is empty looks only at the vertices in
// the grid cells its box covers. Should a full turn find no ear
// (rounding, rings that touch or cross), three recovery stages follow in
// order, each followed by a new search: repeated and collinear vertices are
// dropped; local self-intersections are cured; the ring is split along a
// valid diagonal and both parts are cut on their own. Every triangle passes
// the emptiness test, and no ring is left with vertices.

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

// The bucket of v, scaled to buckets of size 1 from 0 to n; not-a-number and
// values below the range land in the first bucket.
int Bucket(double v, int n)
{
    if (!(v >= 0.0)) {
        return 0;
    }
    if (v >= double(n)) {
        return n - 1;
    }
    return int(v);
}

// Buckets of node ids over the box of the finite coordinates, one linked list
// per cell. Every vertex is kept, convex corners too: where rings touch, a
// convex vertex may reach into an ear that no reflex vertex reaches.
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
        p = start;
        do {
            Add(nodes, p);
            p = nodes[size_t(p)].next;
        } while (p != start);
    }

    // Adds node p when it is not yet listed.
    void Add(const std::vector<Node> &nodes, int p)
    {
        if (size_t(p) >= m_Indexed.size()) {
            // Nodes made after the build (by a split) join on demand.
            m_Indexed.resize(nodes.size(), 0);
            m_NextInCell.resize(nodes.size(), -1);
        }
        if (m_Indexed[size_t(p)]) {
            return;
        }
        const Node &n = nodes[size_t(p)];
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

    int Column(double x) const { return Bucket((x - m_MinX) * m_InvW, m_Nx); }
    int Row(double y) const { return Bucket((y - m_MinY) * m_InvH, m_Ny); }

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

// The edges of the ring while holes are joined, listed in horizontal bands
// by the y range they cover, so that a bridge search looks only at the edges
// and nodes near its hole. An edge is named by its first node; an entry whose
// node has since got another edge is merely looked at in vain.
class Bands
{
public:
    void Build(const std::vector<Node> &nodes)
    {
        double minY = std::numeric_limits<double>::infinity();
        double maxY = -minY;
        for (const Node &n : nodes) {
            if (std::isfinite(n.y)) {
                minY = std::min(minY, n.y);
                maxY = std::max(maxY, n.y);
            }
        }
        m_MinY = minY;
        m_Count = 1;
        const double h = maxY - minY;
        if (std::isfinite(h) && h > 0.0) {
            // About four edges to a band.
            m_Count = int(std::clamp(double(nodes.size()) / 4.0, 1.0, double(1 << 20)));
        }
        m_Inv = (m_Count > 1) ? double(m_Count) / h : 0.0;
        m_Head.assign(size_t(m_Count), -1);
        m_Node.clear();
        m_Next.clear();
    }

    void Add(const std::vector<Node> &nodes, int p)
    {
        const Node &a = nodes[size_t(p)];
        const Node &b = nodes[size_t(a.next)];
        const int b0 = Band(std::min(a.y, b.y));
        const int b1 = Band(std::max(a.y, b.y));
        for (int k = b0; k <= b1; k++) {
            m_Node.push_back(p);
            m_Next.push_back(m_Head[size_t(k)]);
            m_Head[size_t(k)] = int(m_Node.size() - 1);
        }
    }

    // Calls visit(id) for every entry in the bands over [y0, y1]; an id may
    // come more than once.
    template <typename Visit> void ForEach(double y0, double y1, Visit visit) const
    {
        const int b1 = Band(y1);
        for (int k = Band(y0); k <= b1; k++) {
            for (int e = m_Head[size_t(k)]; e >= 0; e = m_Next[size_t(e)]) {
                visit(m_Node[size_t(e)]);
            }
        }
    }

private:
    int Band(double y) const { return Bucket((y - m_MinY) * m_Inv, m_Count); }

    double m_MinY = 0.0;
    double m_Inv = 0.0;
    int m_Count = 1;
    std::vector<int> m_Head;
    std::vector<int> m_Node;
    std::vector<int> m_Next;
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
            const Node &na = N(a.leftmost);
            const Node &nb = N(b.leftmost);
            if (na.x != nb.x) {
                return na.x < nb.x;
            }
            if (na.y != nb.y) {
                return na.y < nb.y;
            }
            return a.order < b.order;
        });
        if (!holes.empty()) {
            m_Bands.Build(m_Nodes);
            AddEdges(outer);
        }
        for (const Hole &h : holes) {
            JoinHole(h.leftmost);
        }

        int count = 0;
        outer = Filter(outer, &count);
        if (outer < 0) {
            return {};
        }
        m_Grid.Build(m_Nodes, outer);
        // Rings still to cut; a split adds its two parts.
        m_Pending.push_back(outer);
        while (!m_Pending.empty()) {
            const int start = m_Pending.back();
            m_Pending.pop_back();
            int n = 0;
            const int ear = Filter(start, &n);
            if (ear >= 0) {
                ClipEars(ear, n);
            }
        }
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

    // A second node at p's position, for the other side of a bridge or a
    // split.
    int Twin(int p)
    {
        const Node n = N(p);
        return NewNode(n.x, n.y, n.index);
    }

    void Unlink(int p)
    {
        Node &n = m_Nodes[size_t(p)];
        m_Nodes[size_t(n.prev)].next = n.next;
        m_Nodes[size_t(n.next)].prev = n.prev;
        n.removed = true;
    }

    void Link(int a, int b)
    {
        m_Nodes[size_t(a)].next = b;
        m_Nodes[size_t(b)].prev = a;
    }

    // Joins a to b by a two-way edge, with twins a2 (returned) and b2:
    // a -> b -> (on from b) ... and (before b) -> b2 -> a2 -> (on from a).
    // Within one ring this splits it in two; between two rings it makes one.
    int Connect(int a, int b, int *b2)
    {
        const int a2 = Twin(a);
        *b2 = Twin(b);
        const int aNext = N(a).next;
        const int bPrev = N(b).prev;
        Link(a, b);
        Link(a2, aNext);
        Link(bPrev, *b2);
        Link(*b2, a2);
        return a2;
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
    // the node count, or -1 when fewer than three remain (those are dropped
    // too: they enclose nothing).
    int Filter(int start, int *count)
    {
        int p = start;
        int stop = start;
        while (true) {
            const int a = N(p).prev;
            const int c = N(p).next;
            if (a == c || a == p) {
                Discard(p);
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
        *count = Count(p);
        return p;
    }

    int Count(int start) const
    {
        int n = 0;
        int q = start;
        do {
            n++;
            q = N(q).next;
        } while (q != start);
        return n;
    }

    // Marks the rest of a ring that encloses nothing as used.
    void Discard(int p)
    {
        while (!N(p).removed) {
            m_Nodes[size_t(p)].removed = true;
            p = N(p).next;
        }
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

    // How the direction from node r towards (x, y) lies in r's interior
    // sector (between its two edges, on the inner side): 2 strictly inside,
    // 1 along one of the edges, 0 outside.
    int Sector(int r, double x, double y) const
    {
        const Node &a = N(N(r).prev);
        const Node &n = N(r);
        const Node &b = N(N(r).next);
        const double in = Cross(a.x, a.y, n.x, n.y, x, y);
        const double out = Cross(n.x, n.y, b.x, b.y, x, y);
        if (Cross(a, n, b) >= 0.0) {
            if (in > 0.0 && out > 0.0) {
                return 2;
            }
            return (in >= 0.0 && out >= 0.0) ? 1 : 0;
        }
        if (in > 0.0 || out > 0.0) {
            return 2;
        }
        return (in >= 0.0 || out >= 0.0) ? 1 : 0;
    }

    bool LocallyInside(int r, int towards) const { return Sector(r, N(towards).x, N(towards).y) > 0; }

    // Lists the edges of the ring through start in the bands.
    void AddEdges(int start)
    {
        int p = start;
        do {
            m_Bands.Add(m_Nodes, p);
            p = N(p).next;
        } while (p != start);
    }

    // Joins the hole whose leftmost node is m to the ring.
    void JoinHole(int m)
    {
        const int r = FindBridge(m);
        if (r < 0) {
            return;
        }
        AddEdges(m);
        int m2 = -1;
        // r -> m -> (hole) -> m2 -> r2 -> (on from r)
        const int r2 = Connect(r, m, &m2);
        if (SamePos(N(r), N(m))) {
            // A bridge of zero length: the ring just touches itself at r.
            // Later sector tests need edges of nonzero length there.
            Unlink(m);
            Unlink(m2);
        } else {
            m_Bands.Add(m_Nodes, m2);
        }
        m_Bands.Add(m_Nodes, r);
        m_Bands.Add(m_Nodes, r2);
    }

    // Of the outer nodes at (x, y), the one whose interior sector holds the
    // direction towards (tx, ty) best; -1 when none holds it.
    int NodeFacing(double x, double y, double tx, double ty) const
    {
        int best = -1;
        int bestScore = 0;
        m_Bands.ForEach(y, y, [&](int p) {
            const Node &n = N(p);
            if (!n.removed && n.x == x && n.y == y) {
                const int score = Sector(p, tx, ty);
                if (score > bestScore) {
                    best = p;
                    bestScore = score;
                }
            }
        });
        return best;
    }

    // A node of the outer ring visible from m towards the left, or -1.
    int FindBridge(int m) const
    {
        const Node &M = N(m);
        // The hole's corner at m: the direction to the midpoint of its
        // neighbours lies inside it (a leftmost vertex is a convex corner).
        const double wedgeX = 0.5 * (N(M.prev).x + N(M.next).x);
        const double wedgeY = 0.5 * (N(M.prev).y + N(M.next).y);
        // The first descending edge (interior on its +x side) that a ray from
        // m towards -x meets, and of its ends the one further right. On the
        // way, the outer node at m's own position (the hole touches the
        // boundary there) whose sector holds the hole's corner.
        double hitX = -std::numeric_limits<double>::infinity();
        int candidate = -1;
        int touching = -1;
        int touchingScore = 0;
        m_Bands.ForEach(M.y, M.y, [&](int p) {
            const Node &a = N(p);
            if (a.removed) {
                return;
            }
            const Node &b = N(a.next);
            if (SamePos(a, M)) {
                const int score = Sector(p, wedgeX, wedgeY);
                if (score > touchingScore) {
                    touching = p;
                    touchingScore = score;
                }
            }
            if (a.y >= M.y && b.y <= M.y && a.y != b.y) {
                double x;
                if (b.y == M.y) {
                    x = b.x;
                } else if (a.y == M.y) {
                    x = a.x;
                } else {
                    x = a.x + (M.y - a.y) * (b.x - a.x) / (b.y - a.y);
                }
                if (x <= M.x && x > hitX) {
                    hitX = x;
                    if (b.y == M.y) {
                        candidate = a.next;
                    } else if (a.y == M.y) {
                        candidate = p;
                    } else {
                        candidate = (b.x > a.x) ? a.next : p;
                    }
                }
            }
        });
        if (touching >= 0) {
            // A bridge of zero length.
            return touching;
        }
        if (candidate < 0) {
            return -1;
        }

        const Node &P = N(candidate);
        const double ix = hitX;
        const double iy = M.y;
        const double orient = Cross(M.x, M.y, ix, iy, P.x, P.y);
        if (!(orient > 0.0 || orient < 0.0)) {
            const int facing = NodeFacing(P.x, P.y, M.x, M.y);
            return facing >= 0 ? facing : candidate;
        }
        // Nodes inside the triangle m, hit point, candidate may hide the
        // candidate; of those that face m, the one at the smallest angle to
        // the ray (then the nearest) is visible. Several nodes may share that
        // position (earlier bridges, rings touching there): the bridge takes
        // the one whose sector it enters best.
        const double minX = std::min({M.x, ix, P.x});
        const double maxX = std::max({M.x, ix, P.x});
        const double minY = std::min(M.y, P.y);
        const double maxY = std::max(M.y, P.y);
        double bestX = P.x;
        double bestY = P.y;
        double bestCos = Cosine(M, P.x, P.y);
        double bestDist = std::hypot(P.x - M.x, P.y - M.y);
        int best = -1;
        int bestScore = 0;
        m_Bands.ForEach(minY, maxY, [&](int id) {
            const Node &n = N(id);
            if (n.removed || n.x < minX || n.x > maxX || n.y < minY || n.y > maxY) {
                return;
            }
            if (n.x == bestX && n.y == bestY) {
                const int score = Sector(id, M.x, M.y);
                if (score > bestScore) {
                    best = id;
                    bestScore = score;
                }
                return;
            }
            const double s0 = Cross(M.x, M.y, ix, iy, n.x, n.y) * orient;
            const double s1 = Cross(ix, iy, P.x, P.y, n.x, n.y) * orient;
            const double s2 = Cross(P.x, P.y, M.x, M.y, n.x, n.y) * orient;
            if (!(s0 >= 0.0 && s1 >= 0.0 && s2 >= 0.0) || SamePos(n, M)) {
                return;
            }
            const int score = Sector(id, M.x, M.y);
            if (score == 0) {
                return;
            }
            const double c = Cosine(M, n.x, n.y);
            const double d = std::hypot(n.x - M.x, n.y - M.y);
            if (c > bestCos || (c == bestCos && d < bestDist)) {
                bestCos = c;
                bestDist = d;
                bestX = n.x;
                bestY = n.y;
                best = id;
                bestScore = score;
            }
        });
        return best >= 0 ? best : candidate;
    }

    // Cosine of the angle between the ray towards -x from m and the
    // direction to (x, y).
    static double Cosine(const Node &m, double x, double y)
    {
        const double d = std::hypot(x - m.x, y - m.y);
        return d > 0.0 ? (m.x - x) / d : 1.0;
    }

    // Whether no vertex lies in the triangle a, b, c (on its edges
    // included), b being the tip. Another vertex at a corner's position (a
    // twin left by a bridge or a split, or a hole or loop of the ring that
    // touches the corner) counts when one of its edges leaves into the
    // triangle, for then the cut a-c would cross it, and when both of its
    // edges run inside the triangle's angle or along its sides, for then the
    // ring comes back along the triangle and the triangle lies outside.
    bool Empty(int a, int b, int c) const
    {
        const Node &A = N(a);
        const Node &B = N(b);
        const Node &C = N(c);
        const double minX = std::min({A.x, B.x, C.x});
        const double maxX = std::max({A.x, B.x, C.x});
        const double minY = std::min({A.y, B.y, C.y});
        const double maxY = std::max({A.y, B.y, C.y});
        // Whether a vertex p at the corner `from` of the triangle (`to` next
        // and `back` before it) blocks it, by the directions to its
        // neighbours against the two lines through that corner.
        const auto blocks = [&](const Node &P, const Node &from, const Node &to, const Node &back) {
            const Node &Q = N(P.prev);
            const Node &R = N(P.next);
            const double q0 = Cross(from, to, Q);
            const double q1 = Cross(back, from, Q);
            const double r0 = Cross(from, to, R);
            const double r1 = Cross(back, from, R);
            const bool strictly = (q0 > 0.0 && q1 > 0.0) || (r0 > 0.0 && r1 > 0.0);
            const bool closed = q0 >= 0.0 && q1 >= 0.0 && r0 >= 0.0 && r1 >= 0.0 && !SamePos(Q, from) &&
                                !SamePos(R, from);
            return strictly || closed;
        };
        return m_Grid.ForEachIn(A, B, C, [&](int p) {
            const Node &P = N(p);
            if (P.removed || p == a || p == b || p == c) {
                return true;
            }
            if (SamePos(P, A)) {
                return !blocks(P, A, B, C);
            }
            if (SamePos(P, B)) {
                return !blocks(P, B, C, A);
            }
            if (SamePos(P, C)) {
                return !blocks(P, C, A, B);
            }
            if (P.x < minX || P.x > maxX || P.y < minY || P.y > maxY) {
                return true;
            }
            return !(Cross(A, B, P) >= 0.0 && Cross(B, C, P) >= 0.0 && Cross(C, A, P) >= 0.0);
        });
    }

    bool IsEar(int b) const
    {
        const int a = N(b).prev;
        const int c = N(b).next;
        return Cross(N(a), N(b), N(c)) > 0.0 && Empty(a, b, c);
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
        if (!N(c).removed) {
            live = c;
        }
        if (*count < 3 || N(live).removed) {
            if (!N(live).removed) {
                Discard(live);
            }
            return -1;
        }
        return live;
    }

    // Whether segments p-q and r-s cross at a point inside both.
    static bool Crossing(const Node &p, const Node &q, const Node &r, const Node &s)
    {
        const double d1 = Cross(p, q, r);
        const double d2 = Cross(p, q, s);
        const double d3 = Cross(r, s, p);
        const double d4 = Cross(r, s, q);
        return ((d1 > 0.0 && d2 < 0.0) || (d1 < 0.0 && d2 > 0.0)) && ((d3 > 0.0 && d4 < 0.0) || (d3 < 0.0 && d4 > 0.0));
    }

    // Whether point r lies on segment p-q (ends included).
    static bool OnSegment(const Node &p, const Node &q, const Node &r)
    {
        return Cross(p, q, r) == 0.0 && r.x >= std::min(p.x, q.x) && r.x <= std::max(p.x, q.x) &&
               r.y >= std::min(p.y, q.y) && r.y <= std::max(p.y, q.y);
    }

    // Second recovery stage: where edge (a, b) crosses edge (c, d) two steps
    // on, the loop b, c is cut off: its triangle a, b, d is emitted when it
    // passes the emptiness test, and a is joined to d. Returns a remaining
    // node, or -1 when fewer than three remain; *changed tells whether any
    // loop was cut.
    int CureLocalCrossings(int start, int *count, bool *changed)
    {
        *changed = false;
        int p = start;
        int stop = start;
        while (*count >= 4) {
            const int a = N(p).prev;
            const int b = p;
            const int c = N(p).next;
            const int d = N(c).next;
            if (!SamePos(N(a), N(d)) && Crossing(N(a), N(b), N(c), N(d)) && LocallyInside(a, d) &&
                LocallyInside(d, a)) {
                if (Cross(N(a), N(b), N(d)) > 0.0 && Empty(a, b, d)) {
                    Emit(a, b, d);
                }
                Unlink(b);
                Unlink(c);
                *count -= 2;
                *changed = true;
                p = d;
                stop = d;
                continue;
            }
            p = N(p).next;
            if (p == stop) {
                break;
            }
        }
        return Filter(p, count);
    }

    // Whether an edge of node p leaves strictly into the sector of node q at
    // the same position: their sectors then overlap.
    bool Inside(int p, int q) const
    {
        return Sector(q, N(N(p).prev).x, N(N(p).prev).y) == 2 || Sector(q, N(N(p).next).x, N(N(p).next).y) == 2;
    }

    // Whether a-b is a diagonal of the ring: the two are not neighbours,
    // the segment crosses and touches no edge away from its ends, leaves both
    // ends into their interior, and its midpoint lies inside the ring.
    bool IsDiagonal(int a, int b) const
    {
        const Node &A = N(a);
        const Node &B = N(b);
        if (SamePos(A, B) || A.next == b || A.prev == b) {
            return false;
        }
        if (Sector(a, B.x, B.y) != 2 || Sector(b, A.x, A.y) != 2) {
            return false;
        }
        const double mx = 0.5 * (A.x + B.x);
        const double my = 0.5 * (A.y + B.y);
        bool inside = false;
        int p = a;
        do {
            const Node &P = N(p);
            const Node &Q = N(P.next);
            if (p != a && p != b && (SamePos(P, A) || SamePos(P, B)) && Inside(p, SamePos(P, A) ? a : b) &&
                Sector(p, SamePos(P, A) ? B.x : A.x, SamePos(P, A) ? B.y : A.y) == 0) {
                // A hole or loop of the ring touches the end there, and the
                // diagonal would run into it.
                return false;
            }
            if (!SamePos(P, A) && !SamePos(P, B) && !SamePos(Q, A) && !SamePos(Q, B)) {
                if (Crossing(P, Q, A, B) || OnSegment(A, B, P)) {
                    return false;
                }
            } else if ((!SamePos(P, A) && !SamePos(P, B) && OnSegment(A, B, P)) ||
                       (!SamePos(Q, A) && !SamePos(Q, B) && OnSegment(A, B, Q))) {
                return false;
            }
            if ((P.y > my) != (Q.y > my) && mx < (Q.x - P.x) * (my - P.y) / (Q.y - P.y) + P.x) {
                inside = !inside;
            }
            p = P.next;
        } while (p != a);
        return inside;
    }

    // Third recovery stage: cuts the ring along the first diagonal found into
    // two rings, each queued to be cut on its own. False when there is none.
    bool Split(int start)
    {
        int a = start;
        do {
            for (int b = N(N(a).next).next; b != N(a).prev; b = N(b).next) {
                if (!IsDiagonal(a, b)) {
                    continue;
                }
                int b2 = -1;
                const int a2 = Connect(a, b, &b2);
                m_Grid.Add(m_Nodes, a2);
                m_Grid.Add(m_Nodes, b2);
                m_Pending.push_back(a);
                m_Pending.push_back(a2);
                return true;
            }
            a = N(a).next;
        } while (a != start);
        return false;
    }

    void ClipEars(int ear, int count)
    {
        // The recovery stage that the next full turn without an ear applies.
        int stage = 0;
        int stop = ear;
        while (true) {
            const int a = N(ear).prev;
            const int c = N(ear).next;
            if (IsEar(ear)) {
                Emit(a, ear, c);
                if (count == 3) {
                    Discard(ear);
                    return;
                }
                Unlink(ear);
                count--;
                ear = Tidy(a, c, &count);
                if (ear < 0) {
                    return;
                }
                stop = ear;
                stage = 0;
                continue;
            }
            ear = c;
            if (ear != stop) {
                continue;
            }
            // A full turn without an ear.
            bool changed = false;
            if (stage == 0) {
                const int before = count;
                ear = Filter(ear, &count);
                changed = count < before;
                stage = 1;
            }
            if (ear >= 0 && !changed && stage == 1) {
                ear = CureLocalCrossings(ear, &count, &changed);
                stage = 2;
            }
            if (ear < 0) {
                return;
            }
            if (!changed) {
                if (Split(ear)) {
                    return;
                }
                // Nothing to split along: the corner encloses no area of
                // the ring that a triangle could cover, so it goes.
                const int next = N(ear).next;
                Unlink(ear);
                count--;
                ear = Filter(next, &count);
                if (ear < 0) {
                    return;
                }
                stage = 0;
            }
            stop = ear;
        }
    }

    std::vector<Node> m_Nodes;
    std::vector<uint32_t> m_Out;
    std::vector<int> m_Pending;
    Bands m_Bands;
    Grid m_Grid;
};

} // namespace

std::vector<uint32_t> TriangulateRings(const std::vector<std::vector<std::array<double, 2>>> &rings)
{
    Triangulator t;
    return t.Run(rings);
}

} // namespace EarClipping
