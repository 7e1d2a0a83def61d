// Shared by every model kernel source: field access, the work-item-to-cell mapping and the
// domain test.
//
// A field is one float per grid cell. Where OpenCL shares the textures with OpenGL, a field
// argument is the texture's image; in copy mode (no sharing) the loader builds with
// KRZ_FIELDS_AS_BUFFERS, and a field is a row-major buffer of cols x rows floats
// (index = row * cols + column), which a CPU device reads far faster than an image.
// Kernels name their column and row counts `cols` and `rows`: the access macros use them.
//
//   FIELD_IN(name)              a field argument the kernel only reads
//   FIELD_OUT(name)             a field argument the kernel only writes
//   FIELD_READ(f, c, r)         the value at column c, row r, clamped into the grid
//   FIELD_READ_IN(f, c, r)      the same where c, r lie in the grid (no clamping on buffers)
//   FIELD_WRITE(f, c, r, v)     stores v at column c, row r (which must lie in the grid)
//
// An image is read with integer coordinates x = column, y = row (row 0 is the map's first
// row), nearest filtering and clamp-to-edge; the buffer form clamps the same way.

#ifndef KRZ_MODEL_FIELDS_H
#define KRZ_MODEL_FIELDS_H

#ifdef KRZ_FIELDS_AS_BUFFERS

#define FIELD_IN(name) __global const float *name
#define FIELD_OUT(name) __global float *name
#define FIELD_READ(f, c, r) ((f)[clamp((r), 0, rows - 1) * cols + clamp((c), 0, cols - 1)])
#define FIELD_READ_IN(f, c, r) ((f)[(r) * cols + (c)])
#define FIELD_WRITE(f, c, r, v) ((f)[(r) * cols + (c)] = (v))

#else

__constant sampler_t field_sampler = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_NEAREST;

#define FIELD_IN(name) __read_only image2d_t name
#define FIELD_OUT(name) __write_only image2d_t name
#define FIELD_READ(f, c, r) (read_imagef((f), field_sampler, (int2)((c), (r))).x)
#define FIELD_READ_IN(f, c, r) FIELD_READ(f, c, r)
#define FIELD_WRITE(f, c, r, v) write_imagef((f), (int2)((c), (r)), (float4)((v), 0.0f, 0.0f, 0.0f))

#endif

// The elevation that marks a cell outside the domain in T_DEM.
#define DEM_OUTSIDE (-9999.0f)

// The cell of this work item, from the cell list T_LOCR (row) and T_LOCC (column).
// Valid cell n (counted from 1) is stored at list position n mod (rows x cols); position p
// is the texel at column p / rows, row p % rows, and positions without a cell hold -1.
// Work item i reads position i + 1, where rows x cols stands for position 0. False, and
// the work item does nothing, beyond the list or where the entry is negative or NaN.
inline bool cell_of_work_item(FIELD_IN(locr), FIELD_IN(locc), int cols, int rows, int *c, int *r)
{
    const long size = (long)cols * (long)rows;
    long p = (long)get_global_id(0) + 1;
    if (p > size) {
        return false;
    }
    if (p == size) {
        p = 0;
    }
    const int x = (int)(p / rows);
    const int y = (int)(p % rows);
    const float row = FIELD_READ(locr, x, y);
    const float col = FIELD_READ(locc, x, y);
    if (!(row >= 0.0f) || !(col >= 0.0f) || row >= (float)rows || col >= (float)cols) {
        return false;
    }
    *r = (int)row;
    *c = (int)col;
    return true;
}

// True when column c, row r lies on the grid and its elevation is not the outside mark.
inline bool in_domain(FIELD_IN(dem), int cols, int rows, int c, int r)
{
    if (c < 0 || r < 0 || c >= cols || r >= rows) {
        return false;
    }
    return FIELD_READ(dem, c, r) != DEM_OUTSIDE;
}

// Water numerics shared by the flow kernels: depth-averaged shallow water on the valid cells,
// first-order finite volumes with an HLL flux between hydrostatically reconstructed states.
// h is a depth over the whole cell, u along columns (x) and v along rows (y), both positive
// towards the higher index. A face is always evaluated west to east or north to south, with the
// same operations by both cells that share it, so what one cell loses the other gains exactly;
// contraction into fused operations could differ between the two and is switched off.
#pragma OPENCL FP_CONTRACT OFF

#define WATER_G 9.81f
// The Courant number of the required time step.
#define WATER_COURANT 0.45f
// Below this depth (m) water does not move; it is never removed.
#define WATER_DRY_DEPTH 1e-5f
// No speed (m/s) above this is kept, nor one that would cross more than a cell in a sub-step:
// sub-steps far above the stable step stay finite, not accurate.
#define WATER_MAX_SPEED 100.0f

inline float finite_or_zero(float x) { return isfinite(x) ? x : 0.0f; }

// The cube root of x to about 1.5 units in the last place: a guess from the bits, one Halley and
// one Newton step. On the CPU device the library's took a fifth of the water kernel's time.
// Outside [1e-20, 1e20] (zero, negative, non-finite) the library's.
inline float water_cbrt(float x)
{
    if (!(x >= 1e-20f && x <= 1e20f)) {
        return cbrt(x);
    }
    float y = as_float(as_uint(x) / 3u + 0x2a5137a0u);
    const float y3 = y * y * y;
    y = y * ((y3 + 2.0f * x) / (2.0f * y3 + x));
    return (2.0f * y + x / (y * y)) / 3.0f;
}

// Manning friction, point-implicit: the factor that divides the velocity of depth h (or a
// hydraulic radius) and speed s.
inline float water_manning_divisor(float h, float s, float n, float dt)
{
    return 1.0f + dt * WATER_G * n * n * s / (h * water_cbrt(h));
}

// On the grid, not the outside mark and a finite elevation.
inline bool water_valid(FIELD_IN(dem), int cols, int rows, int c, int r)
{
    if (c < 0 || r < 0 || c >= cols || r >= rows) {
        return false;
    }
    const float z = FIELD_READ_IN(dem, c, r);
    return z != DEM_OUTSIDE && isfinite(z);
}

typedef struct
{
    float h, u, v, z;
} water_cell;

// The state of cell (c, r), which must lie in the grid.
inline water_cell water_load(FIELD_IN(dem), FIELD_IN(H), FIELD_IN(VX), FIELD_IN(VY), int cols, int rows, int c, int r)
{
    water_cell w;
    w.z = FIELD_READ_IN(dem, c, r);
    w.h = fmax(0.0f, finite_or_zero(FIELD_READ_IN(H, c, r)));
    const bool moving = w.h > WATER_DRY_DEPTH;
    w.u = moving ? finite_or_zero(FIELD_READ_IN(VX, c, r)) : 0.0f;
    w.v = moving ? finite_or_zero(FIELD_READ_IN(VY, c, r)) : 0.0f;
    return w;
}

// The flux through one face, per metre of face: mass fh (m2/s), normal momentum fm and
// tangential momentum ft, from the left (west or north) to the right state. hl and hr are the
// reconstructed depths, speed the larger wave speed.
typedef struct
{
    float fh, fm, ft, hl, hr, speed;
} water_face;

// Left and right states given as depth, normal and tangential velocity and bed. Only the bed
// difference enters, so a bed at 1000 m resolves depths as finely as one at 0 m.
// Inlined by force: the CPU device's compiler leaves it a call otherwise, at a cost of a sixth of
// the flow kernel's time.
__attribute__((always_inline)) inline water_face water_flux(float hL, float unL, float utL, float zL, float hR,
                                                            float unR, float utR, float zR)
{
    water_face f;
    const float dz = zR - zL;
    const float hl = fmax(0.0f, hL - fmax(0.0f, dz));
    const float hr = fmax(0.0f, hR - fmax(0.0f, -dz));
    f.hl = hl;
    f.hr = hr;
    const float ul = hl > WATER_DRY_DEPTH ? unL : 0.0f;
    const float ur = hr > WATER_DRY_DEPTH ? unR : 0.0f;
    const float pl = 0.5f * WATER_G * hl * hl;
    const float pr = 0.5f * WATER_G * hr * hr;
    const float fhl = hl * ul, fhr = hr * ur;
    const float fml = fhl * ul + pl, fmr = fhr * ur + pr;
    if (hl <= 0.0f && hr <= 0.0f) {
        f.fh = 0.0f;
        f.fm = 0.0f;
        f.ft = 0.0f;
        f.speed = 0.0f;
        return f;
    }
    const float cl = sqrt(WATER_G * hl), cr = sqrt(WATER_G * hr);
    float sl, sr;
    if (hl <= 0.0f) {
        sl = ur - 2.0f * cr;
        sr = ur + cr;
    } else if (hr <= 0.0f) {
        sl = ul - cl;
        sr = ul + 2.0f * cl;
    } else {
        sl = fmin(ul - cl, ur - cr);
        sr = fmax(ul + cl, ur + cr);
    }
    f.speed = fmax(fabs(sl), fabs(sr));
    if (hl == hr && ul == ur) {
        // Equal states: the physical flux itself, so that still water stays exactly still.
        f.fh = fhl;
        f.fm = fml;
    } else if (sl >= 0.0f) {
        f.fh = fhl;
        f.fm = fml;
    } else if (sr <= 0.0f) {
        f.fh = fhr;
        f.fm = fmr;
    } else {
        const float inv = 1.0f / (sr - sl);
        f.fh = (sr * fhl - sl * fhr + sl * sr * (hr - hl)) * inv;
        f.fm = (sr * fml - sl * fmr + sl * sr * (hr * ur - hl * ul)) * inv;
    }
    f.ft = f.fh * (f.fh > 0.0f ? utL : utR);
    return f;
}

// The four faces of a cell, in the order west, east, north, south. A face to the grid's edge or
// to a cell outside the domain lets water out (the ghost has the cell's own state and bed) and
// acts as a wall when the velocity points inward.
typedef struct
{
    water_face f[4];
    bool open[4];
} water_faces;

inline water_face water_ghost_face(water_cell w, bool normalIsX, bool ghostIsRight)
{
    const float un = normalIsX ? w.u : w.v;
    const float ut = normalIsX ? w.v : w.u;
    // Inward is towards the cell: from a ghost on the right that is a negative velocity.
    const bool inward = ghostIsRight ? un < 0.0f : un > 0.0f;
    const float ug = inward ? -un : un;
    if (ghostIsRight) {
        return water_flux(w.h, un, ut, w.z, w.h, ug, ut, w.z);
    }
    return water_flux(w.h, ug, ut, w.z, w.h, un, ut, w.z);
}

// The faces of cell (c, r) in state w; where `known` is 0-3 that face is given as `knownFace` and
// not computed again (a neighbour's face shared with the calling cell).
inline water_faces water_cell_faces(FIELD_IN(dem), FIELD_IN(H), FIELD_IN(VX), FIELD_IN(VY), int cols, int rows, int c,
                                    int r, water_cell w, int known, water_face knownFace)
{
    water_faces out;
    const int dc[4] = {-1, 1, 0, 0};
    const int dr[4] = {0, 0, -1, 1};
    for (int k = 0; k < 4; k++) {
        const int nc = c + dc[k], nr = r + dr[k];
        const bool x = k < 2;
        const bool right = (k & 1) == 1;
        if (!water_valid(dem, cols, rows, nc, nr)) {
            out.open[k] = true;
            out.f[k] = water_ghost_face(w, x, right);
            continue;
        }
        out.open[k] = false;
        if (k == known) {
            out.f[k] = knownFace;
            continue;
        }
        const water_cell n = water_load(dem, H, VX, VY, cols, rows, nc, nr);
        const water_cell L = right ? w : n;
        const water_cell R = right ? n : w;
        out.f[k] = x ? water_flux(L.h, L.u, L.v, L.z, R.h, R.u, R.v, R.z)
                     : water_flux(L.h, L.v, L.u, L.z, R.h, R.v, R.u, R.z);
    }
    return out;
}

// The share of its outgoing mass fluxes that a cell can deliver in a sub-step of dt from
// what it holds (1 when it holds enough).
inline float water_donor_share(water_faces fs, float h, float dx, float dt)
{
    float out = fmax(0.0f, -fs.f[0].fh) + fmax(0.0f, fs.f[1].fh) + fmax(0.0f, -fs.f[2].fh) + fmax(0.0f, fs.f[3].fh);
    const float need = out * dt;
    const float have = h * dx;
    if (!(need > have)) {
        return 1.0f;
    }
    // Just below the exact share, so that rounding never takes more than the cell holds.
    return (have / need) * (1.0f - 1e-6f);
}

// At least the outgoing mass fluxes of cell (c, r) in state w, from its neighbours' depths and
// normal velocities alone, with face `known` given as what leaves through it (`knownOut`). The
// flux out of a donor through a face is at most its reconstructed depth, never above its own,
// times the face's fastest wave, at most max(|u| + 2c, |u_other| + c_other); the largest depth and
// speed of the other neighbours stand for each (a ghost face holds the cell's own state, which its
// first term covers). The margins exceed the rounding of the flux, which grows with both depths.
// Far cheaper than the faces themselves, it shows most donors unlimited in short sub-steps.
inline float water_outflow_bound(FIELD_IN(H), FIELD_IN(VX), FIELD_IN(VY), int cols, int rows, int c, int r,
                                 water_cell w, int known, float knownOut)
{
    const int dc[4] = {-1, 1, 0, 0};
    const int dr[4] = {0, 0, -1, 1};
    float hm = 0.0f, um = 0.0f;
    for (int k = 0; k < 4; k++) {
        if (k == known) {
            continue;
        }
        const int nc = c + dc[k], nr = r + dr[k];
        // fmax passes over non-numbers, which the faces read as 0.
        hm = fmax(hm, FIELD_READ(H, nc, nr));
        um = fmax(um, fabs(k < 2 ? FIELD_READ(VX, nc, nr) : FIELD_READ(VY, nc, nr)));
    }
    const float other = um + sqrt(WATER_G * hm);
    const float twice = 2.0f * sqrt(WATER_G * w.h);
    float speeds = 0.0f;
    for (int k = 0; k < 4; k++) {
        if (k != known) {
            speeds += fmax(fabs(k < 2 ? w.u : w.v) + twice, other);
        }
    }
    return (knownOut + speeds * (w.h + 1e-5f * (w.h + hm))) * (1.0f + 1e-5f);
}

// The one-dimensional channel: where T_CHMASK holds a drain direction (keypad codes 1-9 with north
// up, 5 an outlet), a channel of width T_CHWIDTH (at most the cell), depth T_CHHEIGHT and length
// dx carries the depth T_CHH at the velocity T_CHVX towards the cell the code points to. The
// velocity is that of the cell's downstream face: a local-inertial momentum balance with the
// water-surface slope and Manning friction over the hydraulic radius. Flow goes downstream only.
// A channel that points to the grid's edge or out of the domain is an outlet too; one that points
// to a valid cell without a channel ends there and fills up.
typedef struct
{
    float h, u, w, depth, z;
    int code;
} channel_cell;

// The drain direction of a cell: its code 1-9, or 0 where the cell has no channel.
inline int channel_code(FIELD_IN(mask), int cols, int rows, int c, int r)
{
    const float m = FIELD_READ(mask, c, r);
    if (!isfinite(m)) {
        return 0;
    }
    const int k = (int)round(m);
    return k >= 1 && k <= 9 ? k : 0;
}

inline int channel_dc(int code) { return (code - 1) % 3 - 1; }
inline int channel_dr(int code) { return 1 - (code - 1) / 3; }

// A valid cell with a drain direction and a channel of some width.
inline bool channel_at(FIELD_IN(dem), FIELD_IN(mask), FIELD_IN(width), int cols, int rows, int c, int r)
{
    if (!water_valid(dem, cols, rows, c, r) || channel_code(mask, cols, rows, c, r) == 0) {
        return false;
    }
    return finite_or_zero(FIELD_READ(width, c, r)) > 0.0f;
}

inline channel_cell channel_load(FIELD_IN(dem), FIELD_IN(mask), FIELD_IN(width), FIELD_IN(depth), FIELD_IN(CHH),
                                 FIELD_IN(CHVX), int cols, int rows, float dx, int c, int r)
{
    channel_cell ch;
    ch.code = channel_code(mask, cols, rows, c, r);
    ch.z = FIELD_READ(dem, c, r);
    ch.w = fmin(dx, fmax(0.0f, finite_or_zero(FIELD_READ(width, c, r))));
    ch.depth = fmax(0.0f, finite_or_zero(FIELD_READ(depth, c, r)));
    ch.h = fmax(0.0f, finite_or_zero(FIELD_READ(CHH, c, r)));
    ch.u = ch.h > WATER_DRY_DEPTH ? fmax(0.0f, finite_or_zero(FIELD_READ(CHVX, c, r))) : 0.0f;
    return ch;
}

// How a phase moves in the channel of a cell: its gravity (the solids' reduced by buoyancy), the
// Manning coefficient of its friction and the deceleration of its Coulomb friction (0 for water).
typedef struct
{
    float g, n, decel;
} channel_phase;

// What leaves a channel cell through its downstream face in a sub-step of dt.
typedef struct
{
    float volume, u, speed;
} channel_face;

// The downstream face of `up`, towards `down` (a channel cell), or, without one, an outlet where
// the phase falls freely at the critical speed. `down` is read only with `hasDown`; `p` is the
// phase at `up`. Both cells of the face call this with the same arguments, so the volume one
// sends the other receives.
inline channel_face channel_discharge(channel_cell up, bool hasDown, channel_cell down, channel_phase p, float dx,
                                      float dt)
{
    channel_face f;
    f.volume = 0.0f;
    f.u = 0.0f;
    f.speed = 0.0f;
    float hf = up.h;
    float u = 0.0f;
    if (!hasDown) {
        u = hf > WATER_DRY_DEPTH ? sqrt(p.g * hf) : 0.0f;
    } else {
        const int dc = channel_dc(up.code), dr = channel_dr(up.code);
        const float len = (dc != 0 && dr != 0) ? dx * M_SQRT2_F : dx;
        // Bed and surface differences, never levels: the bed is the cell's elevation less its
        // channel depth.
        const float dzb = (down.z - up.z) - (down.depth - up.depth);
        const float deta = (down.h - up.h) + dzb;
        hf = fmax(up.h, down.h + dzb) - fmax(0.0f, dzb);
        if (hf > WATER_DRY_DEPTH) {
            const float radius = hf * up.w / (up.w + 2.0f * hf);
            const float friction = water_manning_divisor(radius, up.u, p.n, dt);
            // Downstream only: a Coulomb friction above the drive holds the phase at rest.
            u = fmax(0.0f, (up.u - dt * p.g * deta / len - dt * p.decel) / friction);
        }
    }
    const float cap = fmin(WATER_MAX_SPEED, dt > 0.0f ? dx / dt : WATER_MAX_SPEED);
    u = isfinite(u) ? fmin(u, cap) : 0.0f;
    f.u = u;
    f.speed = u + sqrt(p.g * fmax(hf, up.h));
    // Never more than the cell holds, just below it so that rounding never takes more.
    const float have = up.h * up.w * dx;
    f.volume = fmin(u * hf * up.w * dt, have * (1.0f - 1e-6f));
    return f;
}

// Where the channel of cell (c, r) with drain direction `code` sends: to the channel cell (tc, tr)
// (`hasDown`), out of the grid (`outlet`: code 5, the grid's edge or outside the domain), or
// nowhere (`sends` false: it points to a valid cell without a channel and fills up).
typedef struct
{
    bool sends, outlet, hasDown;
    int tc, tr;
} channel_route;

inline channel_route channel_route_of(FIELD_IN(dem), FIELD_IN(mask), FIELD_IN(width), int cols, int rows, int c, int r,
                                      int code)
{
    channel_route t;
    t.outlet = code == 5;
    t.sends = true;
    t.hasDown = false;
    t.tc = c + channel_dc(code);
    t.tr = r + channel_dr(code);
    if (!t.outlet) {
        if (!water_valid(dem, cols, rows, t.tc, t.tr)) {
            t.outlet = true;
        } else if (channel_at(dem, mask, width, cols, rows, t.tc, t.tr)) {
            t.hasDown = true;
        } else {
            t.sends = false;
        }
    }
    return t;
}

// Whether the neighbour of (c, r) in keypad direction k (not 5) is a channel cell draining into it:
// its own code points back, 10 - k.
inline bool channel_drains_here(FIELD_IN(dem), FIELD_IN(mask), FIELD_IN(width), int cols, int rows, int c, int r, int k)
{
    const int uc = c + channel_dc(k), ur = r + channel_dr(k);
    return channel_at(dem, mask, width, cols, rows, uc, ur) && channel_code(mask, cols, rows, uc, ur) == 10 - k;
}

// Soil water, shared by the water-balance, groundwater, slope and sediment kernels. SI units;
// every store is a depth of water over the whole cell. A column of soil depth `sd` (m, `T_SD`)
// and porosity `thetas` (`T_THETAS`) holds, from the surface down:
//   a wetted zone down to the wetting front at depth zf (`T_INFIL`), saturated at thetas;
//   unsaturated water `us` (`T_GW_US`) between the front and the water table;
//   groundwater `gs` = thetas x hs (`T_GW_S`), hs the water table's height above the soil base
//   (elevation - sd).
// Invariants: 0 <= zf <= sd - hs, 0 <= us <= thetas (sd - hs - zf), and the column's water
// thetas zf + us + gs <= thetas sd (exceeded only between a groundwater inflow and the next
// water balance). A cell whose soil input is unusable (porosity outside (0, 1), a negative or
// non-finite depth, a non-finite store) has no soil: thetas = 0 and no process touches it.

#define SOIL_WATER_KPA_PER_M 9.81f

typedef struct
{
    float thetas, sd, zf, us, gs;
} soil_column;

// The porosity, or 0 for a value outside (0, 1) (no soil).
inline float soil_porosity(float thetas) { return (thetas > 0.0f && thetas < 1.0f) ? thetas : 0.0f; }

// A conductivity (m/s), or 0 for a negative or non-finite value.
inline float soil_conductivity(float k) { return (isfinite(k) && k > 0.0f) ? k : 0.0f; }

inline bool soil_has_soil(soil_column s) { return s.thetas > 0.0f; }

// The column from its fields; stores are clamped into the invariants only where that moves no
// water between them (a negative store becomes 0).
inline soil_column soil_column_make(float thetas, float sd, float zf, float us, float gs)
{
    soil_column s;
    s.thetas = soil_porosity(thetas);
    s.sd = sd;
    s.zf = zf;
    s.us = us;
    s.gs = gs;
    if (!(isfinite(sd) && sd > 0.0f) || !isfinite(zf) || !isfinite(us) || !isfinite(gs)) {
        s.thetas = 0.0f;
    }
    if (!soil_has_soil(s)) {
        s.sd = 0.0f;
        s.zf = 0.0f;
        s.us = 0.0f;
        s.gs = 0.0f;
        return s;
    }
    s.zf = fmax(0.0f, zf);
    s.us = fmax(0.0f, us);
    s.gs = fmax(0.0f, gs);
    return s;
}

// The water table's height above the soil base, at most the soil depth.
inline float soil_water_table(soil_column s) { return soil_has_soil(s) ? fmin(s.sd, s.gs / s.thetas) : 0.0f; }

// The thickness between the wetting front and the water table.
inline float soil_unsaturated_thickness(soil_column s)
{
    return fmax(0.0f, s.sd - soil_water_table(s) - s.zf);
}

// The water content of the unsaturated zone, in [0, thetas].
inline float soil_unsaturated_theta(soil_column s)
{
    const float l = soil_unsaturated_thickness(s);
    return l > 0.0f ? fmin(s.thetas, s.us / l) : s.thetas;
}

inline float soil_column_water(soil_column s) { return s.thetas * s.zf + s.us + s.gs; }

// The room left in the column's pores (m of water).
inline float soil_free_pore_space(soil_column s)
{
    return fmax(0.0f, s.thetas * s.sd - soil_column_water(s));
}

// The capillary drive G (m) of a Brooks-Corey curve fitted to the Saxton-Rawls retention curve
// psi = A theta^-B (kPa) at saturation: psi_b = A thetas^-B, lambda = 1/B,
// G = psi_b (2 + 3 lambda) / (1 + 3 lambda). 0 for unusable coefficients.
inline float soil_capillary_drive(float a, float b, float thetas)
{
    thetas = soil_porosity(thetas);
    if (!(thetas > 0.0f) || !(isfinite(a) && a > 0.0f) || !(isfinite(b) && b > 0.0f)) {
        return 0.0f;
    }
    const float psib = a * pow(thetas, -b) / SOIL_WATER_KPA_PER_M;
    const float lambda = 1.0f / b;
    const float g = psib * (2.0f + 3.0f * lambda) / (1.0f + 3.0f * lambda);
    return isfinite(g) ? g : 0.0f;
}

// The Green-Ampt infiltration over dt under ponding, from cumulative infiltration f0, with
// conductivity ks and suction-storage product m = G x (thetas - theta): the root d of
// ks dt = d - m ln(1 + d / (f0 + m)), the implicit cumulative equation, by Newton steps.
// g(d) is convex and increasing, so from d = ks dt (where g < 0) the first step lands above
// the root and the rest descend to it.
inline float green_ampt_increment(float ks, float m, float f0, float dt)
{
    if (!(ks > 0.0f) || !(dt > 0.0f)) {
        return 0.0f;
    }
    const float kdt = ks * dt;
    f0 = fmax(0.0f, f0);
    if (!(m > 0.0f)) {
        return kdt;
    }
    const float base = f0 + m;
    float d = kdt;
    for (int k = 0; k < 40; k++) {
        const float g = d - m * log1p(d / base) - kdt;
        const float slope = (f0 + d) / (base + d);
        if (!(slope > 0.0f)) {
            // Only at f0 = 0, d = 0: start from the short-time solution instead.
            d = sqrt(2.0f * m * kdt);
            continue;
        }
        const float next = fmax(kdt, d - g / slope);
        if (!(fabs(next - d) > 1e-7f * next)) {
            d = next;
            break;
        }
        d = next;
    }
    return isfinite(d) ? d : kdt;
}

// Infiltration i (m) that entered the column: the front advances by i / (thetas - theta_u) and
// takes up the unsaturated water of the layer it crosses; a front that reaches the water table
// hands the wetted water to the groundwater. Water that no pore can take stays in the column
// for the exfiltration of soil_exfiltrate.
inline soil_column soil_front_advance(soil_column s, float i)
{
    if (!soil_has_soil(s) || !(i > 0.0f)) {
        return s;
    }
    const float l = soil_unsaturated_thickness(s);
    const float thetau = soil_unsaturated_theta(s);
    const float deficit = s.thetas - thetau;
    if (deficit * l > i) {
        const float dz = i / deficit;
        s.zf += dz;
        s.us = fmax(0.0f, s.us - thetau * dz);
        return s;
    }
    s.gs += s.thetas * s.zf + s.us + i;
    s.zf = 0.0f;
    s.us = 0.0f;
    return s;
}

// After a dry spell the wetted zone's water joins the unsaturated zone and the front starts
// again at the surface.
inline soil_column soil_front_reset(soil_column s)
{
    s.us += s.thetas * s.zf;
    s.zf = 0.0f;
    return s;
}

// Unsaturated water above field capacity (thetafc over the unsaturated thickness) drains to
// the groundwater, at most ksat dt.
inline soil_column soil_percolate(soil_column s, float ksat, float thetafc, float dt)
{
    if (!soil_has_soil(s)) {
        return s;
    }
    const float fc = clamp(isfinite(thetafc) ? thetafc : s.thetas, 0.0f, s.thetas);
    const float excess = s.us - fc * soil_unsaturated_thickness(s);
    const float drain = fmin(fmax(0.0f, excess), soil_conductivity(ksat) * fmax(0.0f, dt));
    s.us -= drain;
    s.gs += drain;
    return s;
}

// Brings the stores back into the invariants after the water table moved: a front at or below
// the table joins the groundwater, and water beyond the full column leaves as exfiltration (the
// result, m), the column then being saturated to the surface. Below a full column the
// unsaturated water always fits between front and table.
inline float soil_exfiltrate(soil_column *s)
{
    if (!soil_has_soil(*s)) {
        return 0.0f;
    }
    if (s->zf > 0.0f && s->zf >= s->sd - soil_water_table(*s)) {
        s->gs += s->thetas * s->zf + s->us;
        s->zf = 0.0f;
        s->us = 0.0f;
    }
    const float excess = soil_column_water(*s) - s->thetas * s->sd;
    if (!(excess > 0.0f)) {
        return 0.0f;
    }
    s->gs = s->thetas * s->sd;
    s->zf = 0.0f;
    s->us = 0.0f;
    return excess;
}

// One sub-step of the fluid in a cell, as `flow` computes it: the face fluxes (mass per metre of
// face, scaled by the donor's share), the new depth after rain and infiltration, and the new
// velocity after Manning friction.
typedef struct
{
    float fh[4];
    float hn, un, vn, qx, qy;
    // Infiltrated depth of this sub-step, volume per metre of face out through open faces, and
    // the largest wave speed.
    float infil, outflow, speed;
} water_step;

// The fluxes of a phase through the four faces of a cell, scaled by the donor's share, and what
// they change: the new depth h0 - k * net outflow and the new momenta. `g` holds each face's
// gravity, with which the cell's own reconstructed pressure is taken off (see `flow`). Inlined by
// force: as a call, the copy of the faces onto the stack stalls the CPU device.
__attribute__((always_inline)) inline void phase_apply_fluxes(water_faces own, const float *ownG, const float *share,
                                                              float h0, float qx0, float qy0, float k, water_step *s)
{
    float dm[4], ft[4];
    s->speed = 0.0f;
    s->outflow = 0.0f;
    for (int i = 0; i < 4; i++) {
        const water_face f = own.f[i];
        const bool right = (i & 1) == 1;
        s->fh[i] = f.fh * share[i];
        ft[i] = f.ft * share[i];
        const float hown = right ? f.hl : f.hr;
        dm[i] = f.fm * share[i] - 0.5f * ownG[i] * hown * hown;
        s->speed = fmax(s->speed, f.speed);
        if (own.open[i]) {
            s->outflow += right ? s->fh[i] : -s->fh[i];
        }
    }
    s->hn = fmax(0.0f, h0 - k * ((s->fh[1] - s->fh[0]) + (s->fh[3] - s->fh[2])));
    s->qx = qx0 - k * ((dm[1] - dm[0]) + (ft[3] - ft[2]));
    s->qy = qy0 - k * ((dm[3] - dm[2]) + (ft[1] - ft[0]));
}

// Whether face i of a cell takes its flux from the cell itself.
inline bool face_from_own(water_face f, int i) { return (i & 1) == 1 ? f.fh > 0.0f : f.fh < 0.0f; }

// Velocity limited to what a sub-step can carry: at most WATER_MAX_SPEED and one cell per dt.
inline void phase_cap_speed(float *u, float *v, float dx, float dt)
{
    const float cap = fmin(WATER_MAX_SPEED, dt > 0.0f ? dx / dt : WATER_MAX_SPEED);
    const float sn = sqrt(*u * *u + *v * *v);
    if (!(sn <= cap)) {
        const float f = isfinite(sn) && sn > 0.0f ? cap / sn : 0.0f;
        *u = isfinite(*u) ? *u * f : 0.0f;
        *v = isfinite(*v) ? *v * f : 0.0f;
    }
}

inline water_step water_cell_step(FIELD_IN(dem), FIELD_IN(H), FIELD_IN(VX), FIELD_IN(VY), FIELD_IN(infilpot),
                                  FIELD_IN(infilcum), FIELD_IN(manning), int cols, int rows, int c, int r, float dx,
                                  float dt, float dt_step, float rain)
{
    water_step s;
    const water_cell w = water_load(dem, H, VX, VY, cols, rows, c, r);
    const water_face none = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    const water_faces own = water_cell_faces(dem, H, VX, VY, cols, rows, c, r, w, -1, none);
    const float ownShare = water_donor_share(own, w.h, dx, dt);
    const int dc[4] = {-1, 1, 0, 0};
    const int dr[4] = {0, 0, -1, 1};
    float share[4], g[4];
    for (int i = 0; i < 4; i++) {
        g[i] = WATER_G;
        share[i] = 1.0f;
        if (face_from_own(own.f[i], i)) {
            share[i] = ownShare;
        } else if (!own.open[i] && own.f[i].fh != 0.0f) {
            const int nc = c + dc[i], nr = r + dr[i];
            const water_cell n = water_load(dem, H, VX, VY, cols, rows, nc, nr);
            // The neighbour's face towards this cell is this cell's face i: both compute it alike.
            // Its share is 1 where a bound of its outflow proves it, as its own exact sum then does.
            const float bound = water_outflow_bound(H, VX, VY, cols, rows, nc, nr, n, i ^ 1, fabs(own.f[i].fh));
            if (bound * dt <= n.h * dx) {
                continue;
            }
            const water_faces nf = water_cell_faces(dem, H, VX, VY, cols, rows, nc, nr, n, i ^ 1, own.f[i]);
            share[i] = water_donor_share(nf, n.h, dx, dt);
        }
    }
    phase_apply_fluxes(own, g, share, w.h, w.h * w.u, w.h * w.v, dt / dx, &s);
    s.hn += fmax(0.0f, finite_or_zero(rain));

    // Infiltration takes what the soil can take in this sub-step, from the water present.
    const float pot = fmax(0.0f, finite_or_zero(FIELD_READ(infilpot, c, r)));
    const float cum = finite_or_zero(FIELD_READ(infilcum, c, r));
    s.infil = 0.0f;
    if (pot > 0.0f && dt_step > 0.0f) {
        s.infil = fmax(0.0f, fmin(s.hn, fmin(pot * dt / dt_step, pot - cum)));
        s.hn -= s.infil;
    }

    s.un = 0.0f;
    s.vn = 0.0f;
    if (s.hn > WATER_DRY_DEPTH) {
        s.un = s.qx / s.hn;
        s.vn = s.qy / s.hn;
        const float n = finite_or_zero(FIELD_READ(manning, c, r));
        const float div = water_manning_divisor(s.hn, sqrt(s.un * s.un + s.vn * s.vn), n, dt);
        s.un /= div;
        s.vn /= div;
        phase_cap_speed(&s.un, &s.vn, dx, dt);
    }
    s.speed = fmax(s.speed, fmax(fabs(s.un), fabs(s.vn)) + sqrt(WATER_G * s.hn));
    return s;
}

// A phase's maxima after a sub-step: the highest depth and speed seen, from its new state H, U, V.
inline void phase_write_maxima(FIELD_IN(H), FIELD_IN(U), FIELD_IN(V), FIELD_IN(hmax), FIELD_IN(vmax),
                               FIELD_OUT(hmaxN), FIELD_OUT(vmaxN), int cols, int rows, int c, int r)
{
    const float h = FIELD_READ(H, c, r);
    const float u = FIELD_READ(U, c, r), v = FIELD_READ(V, c, r);
    FIELD_WRITE(hmaxN, c, r, fmax(finite_or_zero(FIELD_READ(hmax, c, r)), h));
    FIELD_WRITE(vmaxN, c, r, fmax(finite_or_zero(FIELD_READ(vmax, c, r)), sqrt(u * u + v * v)));
}

// The required time step of a cell whose fastest wave moves at `speed`, at most `cap`.
inline float phase_required_step(float speed, float dx, float cap)
{
    return speed > 0.0f ? fmin(cap, WATER_COURANT * dx / speed) : cap;
}

// Two-phase (solid + fluid) shallow flow, shared by the grid and the particle solids kernels.
// The solid phase is a volume per cell area hs with its own velocity. It moves as a shallow layer
// whose earth pressure is hydrostatic with the buoyancy-reduced weight g(1 - s*rho_f/rho_s), s the
// submerged share min(1, h/hs). Both phases lie on the same bed. On a face whose bed rises dz over
// dx, the layer's weight is taken normal to the bed, g * cos^2 of the face's slope, so that a block
// on an incline is driven by g sin(beta) along it; its basal Coulomb friction uses the same
// normal weight. The phases exchange momentum by a drag proportional to their relative velocity.

#define FLUID_DENSITY 1000.0f
// The water viscosity (Pa s) of settling velocities.
#define FLUID_VISCOSITY 1e-3f
// A density (kg/m3) that is not a positive number stands for this one.
#define SOLID_DEFAULT_DENSITY 2650.0f
// Friction angles (rad) are kept below this, so that a map in degrees stays finite.
#define SOLID_MAX_FRICTION_ANGLE 1.4f
// The least share of the weight that buoyancy leaves (solids lighter than water still sink slowly).
#define SOLID_MIN_BUOYANCY 0.05f

inline float solid_density(float rho) { return isfinite(rho) && rho > 0.0f ? rho : SOLID_DEFAULT_DENSITY; }

// tan of a friction angle (rad), clamped into [0, SOLID_MAX_FRICTION_ANGLE]; 0 for a non-number.
inline float solid_friction_tan(float angle)
{
    return tan(clamp(finite_or_zero(angle), 0.0f, SOLID_MAX_FRICTION_ANGLE));
}

// The share of the solids' weight left by buoyancy: 1 - s * rho_f / rho_s with s = min(1, h / hs).
inline float solid_buoyancy(float hs, float h, float rho_s)
{
    const float s = hs > 0.0f ? fmin(1.0f, fmax(0.0f, h) / hs) : 1.0f;
    return clamp(1.0f - s * FLUID_DENSITY / solid_density(rho_s), SOLID_MIN_BUOYANCY, 1.0f);
}

// Stokes settling velocity (m/s) of a grain of diameter d (m) and density rho_s in water.
inline float stokes_settling_velocity(float d, float rho_s)
{
    return fmax(0.0f, solid_density(rho_s) - FLUID_DENSITY) * WATER_G * d * d / (18.0f * FLUID_VISCOSITY);
}

// Terminal velocity of a grain: Stokes for fine grains, Newton's drag (Cd 0.44) for coarse ones,
// whichever is smaller.
inline float terminal_velocity(float d, float rho_s)
{
    const float rel = fmax(0.0f, solid_density(rho_s) / FLUID_DENSITY - 1.0f);
    const float newton = sqrt(4.0f / 3.0f * rel * WATER_G * d / 0.44f);
    return fmin(stokes_settling_velocity(d, rho_s), newton);
}

// The drag between the phases per unit area and relative velocity (kg/m2/s): the generalized drag
// of Pudasaini (2012), C = as af (rho_s - rho_f) g / (U_T af^(M-1)) with J = 1 and the hindered
// settling exponent M = 2.4 (Richardson-Zaki), times the flow depth hs + h and `mult`. as and af
// are the solid and fluid fractions, U_T the terminal velocity of grains of size d.
inline float two_phase_drag(float hs, float h, float rho_s, float d, float mult)
{
    const float total = hs + h;
    if (!(hs > 0.0f) || !(h > 0.0f)) {
        return 0.0f;
    }
    const float as = hs / total, af = h / total;
    const float size = isfinite(d) && d > 0.0f ? d : 0.1f;
    const float ut = fmax(1e-6f, terminal_velocity(size, rho_s));
    const float c = as * af * fmax(0.0f, solid_density(rho_s) - FLUID_DENSITY) * WATER_G / (ut * pow(af, 1.4f));
    return fmax(0.0f, finite_or_zero(mult)) * c * total;
}

// Drag over dt, solved exactly for the pair of velocities: the relative velocity decays by
// exp(-K dt (1/ms + 1/mf)) and the momentum ms us + mf uf is kept. ms, mf are the phases' masses
// per unit area.
inline void two_phase_drag_exchange(float K, float ms, float mf, float dt, float *us, float *vs, float *uf, float *vf)
{
    if (!(K > 0.0f) || !(ms > 0.0f) || !(mf > 0.0f)) {
        return;
    }
    const float decay = exp(-K * dt * (1.0f / ms + 1.0f / mf));
    const float m = ms + mf;
    const float cu = (ms * *us + mf * *uf) / m, cv = (ms * *vs + mf * *vf) / m;
    const float ru = (*us - *uf) * decay, rv = (*vs - *vf) * decay;
    *us = cu + ru * mf / m;
    *uf = cu - ru * ms / m;
    *vs = cv + rv * mf / m;
    *vf = cv - rv * ms / m;
}

// Basal Coulomb friction over dt: the speed falls by `decel` * dt and stops, and stays stopped,
// where the friction exceeds what drives it (the velocity after the driving is in u, v).
inline void coulomb_friction(float decel, float dt, float *u, float *v)
{
    const float s = sqrt(*u * *u + *v * *v);
    const float drop = fmax(0.0f, decel) * dt;
    if (!(s > drop)) {
        *u = 0.0f;
        *v = 0.0f;
        return;
    }
    const float f = (s - drop) / s;
    *u *= f;
    *v *= f;
}

// Solid properties carried with the solid volume: a volume-weighted sum of the friction angle,
// the rock size and the density of what a cell keeps and receives.
typedef struct
{
    float v, s[3];
} solid_mix;

inline solid_mix solid_mix_empty()
{
    solid_mix m;
    m.v = 0.0f;
    for (int j = 0; j < 3; j++) {
        m.s[j] = 0.0f;
    }
    return m;
}

inline void solid_mix_add(solid_mix *m, float v, float ifa, float size, float rho)
{
    if (!(v > 0.0f)) {
        return;
    }
    m->v += v;
    m->s[0] += v * finite_or_zero(ifa);
    m->s[1] += v * finite_or_zero(size);
    m->s[2] += v * solid_density(rho);
}

// The mixture's properties, or `own` where it holds nothing.
inline void solid_mix_props(solid_mix m, const float *own, float *props)
{
    for (int j = 0; j < 3; j++) {
        props[j] = m.v > 0.0f ? m.s[j] / m.v : finite_or_zero(own[j]);
    }
}

// The solid state of a cell: volume per area, velocity, bed, and the fluid depth and solid density
// that set its buoyancy.
typedef struct
{
    float h, u, v, z, b;
} solid_cell;

inline solid_cell solid_load(FIELD_IN(dem), FIELD_IN(HS), FIELD_IN(VSX), FIELD_IN(VSY), FIELD_IN(H),
                             FIELD_IN(density), int cols, int rows, int c, int r)
{
    const water_cell w = water_load(dem, HS, VSX, VSY, cols, rows, c, r);
    solid_cell s;
    s.h = w.h;
    s.u = w.u;
    s.v = w.v;
    s.z = w.z;
    s.b = solid_buoyancy(w.h, fmax(0.0f, finite_or_zero(FIELD_READ(H, c, r))), FIELD_READ(density, c, r));
    return s;
}

// The water flux with the gravity g of a layer: with velocities scaled by sqrt(WATER_G / g) the
// water solver gives the layer's mass flux times sqrt(WATER_G / g) and momentum flux times
// WATER_G / g, so one solver serves both phases.
inline water_face layer_flux(float hL, float unL, float utL, float zL, float hR, float unR, float utR, float zR,
                             float g)
{
    const float up = sqrt(WATER_G / g);
    water_face f = water_flux(hL, unL * up, utL, zL, hR, unR * up, utR, zR);
    const float down = 1.0f / up;
    f.fh *= down;
    f.ft *= down;
    f.fm *= down * down;
    f.speed *= down;
    return f;
}

// The gravity normal to the bed of a face between two solid states.
inline float solid_face_gravity(solid_cell L, solid_cell R, float dx)
{
    const float dz = R.z - L.z;
    const float cos2 = dx * dx / (dx * dx + dz * dz);
    return WATER_G * 0.5f * (L.b + R.b) * cos2;
}

// The solid layer's four faces (west, east, north, south, as water_cell_faces) and their gravity.
inline water_faces solid_cell_faces(FIELD_IN(dem), FIELD_IN(HS), FIELD_IN(VSX), FIELD_IN(VSY), FIELD_IN(H),
                                    FIELD_IN(density), int cols, int rows, int c, int r, float dx, float *g)
{
    water_faces out;
    const solid_cell w = solid_load(dem, HS, VSX, VSY, H, density, cols, rows, c, r);
    const int dc[4] = {-1, 1, 0, 0};
    const int dr[4] = {0, 0, -1, 1};
    for (int k = 0; k < 4; k++) {
        const int nc = c + dc[k], nr = r + dr[k];
        const bool x = k < 2;
        const bool right = (k & 1) == 1;
        solid_cell n = w;
        out.open[k] = !water_valid(dem, cols, rows, nc, nr);
        if (out.open[k]) {
            // The ghost of an open face: the cell's own state, walled for inward velocity.
            const float un = x ? w.u : w.v;
            const bool inward = right ? un < 0.0f : un > 0.0f;
            if (inward) {
                n.u = x ? -w.u : w.u;
                n.v = x ? w.v : -w.v;
            }
        } else {
            n = solid_load(dem, HS, VSX, VSY, H, density, cols, rows, nc, nr);
        }
        const solid_cell L = right ? w : n;
        const solid_cell R = right ? n : w;
        g[k] = solid_face_gravity(L, R, dx);
        out.f[k] = x ? layer_flux(L.h, L.u, L.v, L.z, R.h, R.u, R.v, R.z, g[k])
                     : layer_flux(L.h, L.v, L.u, L.z, R.h, R.v, R.u, R.z, g[k]);
        // Solids at rest on both sides held by friction carry no mass: the solver's diffusion would
        // let a resting layer creep downhill. The pressure still acts and sets them moving.
        if (L.u == 0.0f && L.v == 0.0f && R.u == 0.0f && R.v == 0.0f) {
            out.f[k].fh = 0.0f;
            out.f[k].ft = 0.0f;
        }
    }
    return out;
}

// The gradient of field f at a cell (along columns, along rows) by central differences over the
// valid cells of the domain, one-sided where a neighbour lies outside it; a value that is not a
// number counts as 0.
inline float2 field_gradient(FIELD_IN(dem), FIELD_IN(f), int cols, int rows, int c, int r, float dx)
{
    const float z = finite_or_zero(FIELD_READ(f, c, r));
    float g[2];
    for (int axis = 0; axis < 2; axis++) {
        const int ac = axis == 0 ? 1 : 0, ar = axis == 0 ? 0 : 1;
        const bool lo = water_valid(dem, cols, rows, c - ac, r - ar);
        const bool hi = water_valid(dem, cols, rows, c + ac, r + ar);
        const float zl = lo ? finite_or_zero(FIELD_READ(f, c - ac, r - ar)) : z;
        const float zh = hi ? finite_or_zero(FIELD_READ(f, c + ac, r + ar)) : z;
        const int n = (lo ? 1 : 0) + (hi ? 1 : 0);
        g[axis] = n > 0 ? (zh - zl) / ((float)n * dx) : 0.0f;
    }
    return (float2)(g[0], g[1]);
}

// A cell's bed gradient (dz/dx along columns, dz/dy along rows).
inline float2 bed_gradient(FIELD_IN(dem), int cols, int rows, int c, int r, float dx)
{
    return field_gradient(dem, dem, cols, rows, c, r, dx);
}

// The cosine squared of a cell's bed slope.
inline float bed_cos2(FIELD_IN(dem), int cols, int rows, int c, int r, float dx)
{
    const float2 s = bed_gradient(dem, cols, rows, c, r, dx);
    return 1.0f / (1.0f + s.x * s.x + s.y * s.y);
}

// One sub-step of the solid layer of a cell: fluxes (as water_step; infil 0), Coulomb friction
// with the friction angle `ifa`, and the fluid depth `hf` after the fluid's sub-step for the
// buoyancy of the friction. The drag is applied by the caller, once both phases are known.
inline water_step solid_cell_step(FIELD_IN(dem), FIELD_IN(HS), FIELD_IN(VSX), FIELD_IN(VSY), FIELD_IN(H),
                                  FIELD_IN(density), FIELD_IN(ifa), int cols, int rows, int c, int r, float dx, float dt,
                                  float hf)
{
    water_step s;
    float g[4], share[4], ng[4];
    const solid_cell w = solid_load(dem, HS, VSX, VSY, H, density, cols, rows, c, r);
    const water_faces own = solid_cell_faces(dem, HS, VSX, VSY, H, density, cols, rows, c, r, dx, g);
    const float ownShare = water_donor_share(own, w.h, dx, dt);
    const int dc[4] = {-1, 1, 0, 0};
    const int dr[4] = {0, 0, -1, 1};
    for (int i = 0; i < 4; i++) {
        share[i] = 1.0f;
        if (face_from_own(own.f[i], i)) {
            share[i] = ownShare;
        } else if (!own.open[i] && own.f[i].fh != 0.0f) {
            const int nc = c + dc[i], nr = r + dr[i];
            const water_faces nf = solid_cell_faces(dem, HS, VSX, VSY, H, density, cols, rows, nc, nr, dx, ng);
            const float nh = fmax(0.0f, finite_or_zero(FIELD_READ(HS, nc, nr)));
            share[i] = water_donor_share(nf, nh, dx, dt);
        }
    }
    phase_apply_fluxes(own, g, share, w.h, w.h * w.u, w.h * w.v, dt / dx, &s);
    s.infil = 0.0f;
    s.un = 0.0f;
    s.vn = 0.0f;
    const float rho = FIELD_READ(density, c, r);
    if (s.hn > WATER_DRY_DEPTH) {
        s.un = s.qx / s.hn;
        s.vn = s.qy / s.hn;
        const float gn = WATER_G * solid_buoyancy(s.hn, hf, rho) * bed_cos2(dem, cols, rows, c, r, dx);
        coulomb_friction(gn * solid_friction_tan(FIELD_READ(ifa, c, r)), dt, &s.un, &s.vn);
        phase_cap_speed(&s.un, &s.vn, dx, dt);
    }
    const float gc = WATER_G * solid_buoyancy(s.hn, hf, rho);
    s.speed = fmax(s.speed, fmax(fabs(s.un), fabs(s.vn)) + sqrt(gc * s.hn));
    return s;
}

// The channel of a cell in one sub-step for one phase (see channel_load): what it sends
// downstream, what its upstream cells send it, then the exchange with the surface layer of the
// same phase in the step `s` over the channel's share of the cell, which changes s's depth and
// speed. Volumes in m3; outlet is what leaves the grid, from[k] what came from the neighbour in
// keypad direction k.
typedef struct
{
    float h, u, sent, received, in, outlet;
    float from[10];
    // What the channel holds after the step (0 without a channel).
    float volume;
} channel_step;

// The phase at a cell: water with its Manning coefficient, or (`solid`) the solids of depth CHH
// whose gravity buoyancy reduces in the channel's water `fluid` and whose friction is Coulomb with
// the angle `ifa`.
inline channel_phase channel_phase_at(bool solid, FIELD_IN(manning), FIELD_IN(CHH), FIELD_IN(fluid),
                                      FIELD_IN(density), FIELD_IN(ifa), int cols, int rows, int c, int r)
{
    channel_phase p;
    if (!solid) {
        p.g = WATER_G;
        p.n = finite_or_zero(FIELD_READ(manning, c, r));
        p.decel = 0.0f;
        return p;
    }
    const float hs = fmax(0.0f, finite_or_zero(FIELD_READ(CHH, c, r)));
    const float h = fmax(0.0f, finite_or_zero(FIELD_READ(fluid, c, r)));
    p.g = WATER_G * solid_buoyancy(hs, h, FIELD_READ(density, c, r));
    p.n = 0.0f;
    p.decel = p.g * solid_friction_tan(FIELD_READ(ifa, c, r));
    return p;
}

// The channel step of a phase (see channel_phase_at); `taken` is the channel volume (m3) another
// phase already fills, so that what rises above the rest spills.
inline channel_step channel_phase_step(bool solid, FIELD_IN(dem), FIELD_IN(mask), FIELD_IN(width), FIELD_IN(depth),
                                       FIELD_IN(CHH), FIELD_IN(CHVX), FIELD_IN(manning), FIELD_IN(fluid),
                                       FIELD_IN(density), FIELD_IN(ifa), int cols, int rows, int c, int r, float dx,
                                       float dt, float taken, water_step *s)
{
    channel_step out;
    out.h = fmax(0.0f, finite_or_zero(FIELD_READ(CHH, c, r)));
    out.u = finite_or_zero(FIELD_READ(CHVX, c, r));
    out.sent = 0.0f;
    out.received = 0.0f;
    out.in = 0.0f;
    out.outlet = 0.0f;
    out.volume = 0.0f;
    for (int k = 0; k < 10; k++) {
        out.from[k] = 0.0f;
    }
    if (!channel_at(dem, mask, width, cols, rows, c, r)) {
        return out;
    }
    const channel_cell ch = channel_load(dem, mask, width, depth, CHH, CHVX, cols, rows, dx, c, r);
    const channel_phase p = channel_phase_at(solid, manning, CHH, fluid, density, ifa, cols, rows, c, r);
    out.u = 0.0f;
    const channel_route to = channel_route_of(dem, mask, width, cols, rows, c, r, ch.code);
    if (to.sends) {
        const channel_cell down = to.hasDown
                                      ? channel_load(dem, mask, width, depth, CHH, CHVX, cols, rows, dx, to.tc, to.tr)
                                      : ch;
        const channel_face f = channel_discharge(ch, to.hasDown, down, p, dx, dt);
        out.sent = f.volume;
        out.outlet = to.outlet ? f.volume : 0.0f;
        out.u = f.u;
        s->speed = fmax(s->speed, f.speed);
    }
    for (int k = 1; k <= 9; k++) {
        if (k == 5 || !channel_drains_here(dem, mask, width, cols, rows, c, r, k)) {
            continue;
        }
        const int uc = c + channel_dc(k), ur = r + channel_dr(k);
        const channel_cell up = channel_load(dem, mask, width, depth, CHH, CHVX, cols, rows, dx, uc, ur);
        const channel_phase up_p = channel_phase_at(solid, manning, CHH, fluid, density, ifa, cols, rows, uc, ur);
        out.from[k] = channel_discharge(up, true, ch, up_p, dx, dt).volume;
        out.received += out.from[k];
    }
    const float cellArea = dx * dx;
    const float chArea = ch.w * dx;
    float volume = ch.h * chArea - out.sent + out.received;
    // The surface layer over the channel's share enters; what rises above the channel's depth
    // spills back over the whole cell.
    out.in = s->hn * chArea;
    volume += out.in;
    s->hn -= s->hn * (ch.w / dx);
    const float full = fmax(0.0f, ch.depth * chArea - taken);
    if (volume > full) {
        const float spill = volume - full;
        volume = full;
        s->hn += spill / cellArea;
        out.in -= spill;
    }
    out.h = fmax(0.0f, volume / chArea);
    out.volume = out.h * chArea;
    if (!(out.h > WATER_DRY_DEPTH)) {
        out.u = 0.0f;
    }
    s->speed = fmax(s->speed, out.u + sqrt(p.g * out.h));
    if (!(s->hn > WATER_DRY_DEPTH)) {
        s->un = 0.0f;
        s->vn = 0.0f;
    }
    return out;
}

// The water of the channel, as `flow` moves it.
inline channel_step water_channel_step(FIELD_IN(dem), FIELD_IN(mask), FIELD_IN(width), FIELD_IN(depth), FIELD_IN(CHH),
                                       FIELD_IN(CHVX), FIELD_IN(manning), int cols, int rows, int c, int r, float dx,
                                       float dt, water_step *s)
{
    return channel_phase_step(false, dem, mask, width, depth, CHH, CHVX, manning, manning, manning, manning, cols, rows,
                              c, r, dx, dt, 0.0f, s);
}

// The solids of the channel (depth CHHS over the channel's width, velocity CHVS) with the channel's
// water CHH, in the room that the channel's new water `water` (m3) leaves.
inline channel_step solid_channel_step(FIELD_IN(dem), FIELD_IN(mask), FIELD_IN(width), FIELD_IN(depth),
                                       FIELD_IN(CHHS), FIELD_IN(CHVS), FIELD_IN(CHH), FIELD_IN(density), FIELD_IN(ifa),
                                       int cols, int rows, int c, int r, float dx, float dt, float water, water_step *s)
{
    return channel_phase_step(true, dem, mask, width, depth, CHHS, CHVS, CHH, CHH, density, ifa, cols, rows, c, r, dx,
                              dt, water, s);
}

// The sub-step's volumes (m3) through the cell's faces, west and east (QFX1, QFX2), north and
// south (QFY1, QFY2), and its channel's (sent, received, taken in from the surface).
inline void water_write_faces(FIELD_OUT(qx1), FIELD_OUT(qx2), FIELD_OUT(qy1), FIELD_OUT(qy2), FIELD_OUT(chx1),
                              FIELD_OUT(chx2), FIELD_OUT(chin), int cols, int c, int r, water_step s, channel_step ch,
                              float face)
{
    FIELD_WRITE(qx1, c, r, -s.fh[0] * face);
    FIELD_WRITE(qx2, c, r, s.fh[1] * face);
    FIELD_WRITE(qy1, c, r, -s.fh[2] * face);
    FIELD_WRITE(qy2, c, r, s.fh[3] * face);
    FIELD_WRITE(chx1, c, r, ch.sent);
    FIELD_WRITE(chx2, c, r, ch.received);
    FIELD_WRITE(chin, c, r, ch.in);
}

// The value a two-phase kernel shows for display code `code`, from the new fluid state f and
// channel ch, the new solid depth and velocity, the solid properties (friction angle, rock size,
// density) and the channel's solid depth and velocity; false for a code it does not show.
inline bool two_phase_display(int code, water_step f, channel_step ch, float hs, float us, float vs,
                              const float *props, float chhs, float chvs, float *ui)
{
    switch (code) {
    case 0: *ui = 0.0f; return true;
    case 1: *ui = f.hn; return true;
    case 5: *ui = ch.h; return true;
    case 8: *ui = hs; return true;
    case 10: *ui = sqrt(us * us + vs * vs); return true;
    case 12: *ui = chhs; return true;
    case 13: *ui = fabs(chvs); return true;
    case 14: *ui = sqrt(f.un * f.un + f.vn * f.vn); return true;
    case 15: *ui = ch.u; return true;
    case 17: *ui = props[0]; return true;
    case 18: *ui = props[1]; return true;
    case 19: *ui = props[2]; return true;
    default: return false;
    }
}

// Particles: material points of the solid phase. Positions are in m from the grid's top-left
// corner (x along columns, y along rows). Each particle is the fixed solid volume dx^3 / factor_particle.
// The host seeds with the same factor.
__constant float factor_particle = 5.0f;
// Props record: (plastic shear strain, free, state, cohesion fraction).
#define PARTICLE_NOT_SEEN 0.0f
#define PARTICLE_ACTIVE 1.0f
#define PARTICLE_LEFT 2.0f

// The cell key row * cols + column of a position, rows * cols when it is not on the grid.
inline int particle_key(float x, float y, float dx, int cols, int rows)
{
    const float c = floor(x / dx);
    const float r = floor(y / dx);
    if (!(c >= 0.0f) || !(r >= 0.0f) || c >= (float)cols || r >= (float)rows) {
        return rows * cols;
    }
    return (int)r * cols + (int)c;
}

// The cell key of the particle at sorted position j, by its position.
inline int particle_slot_key(__global const float *pos, __global const int *index, int j, float dx, int cols,
                             int rows)
{
    const int id = index[j];
    return particle_key(pos[2 * id], pos[2 * id + 1], dx, cols, rows);
}

// The first sorted position of the particles in cell k (column c, row r), or -1 when it has none.
// Starts are never cleared, so a start is trusted only when it lies below the count, its particle
// is in the cell and the one before it is not; the caller then walks while the cell holds.
inline int particle_cell_start(FIELD_IN(pindex), __global const float *pos, __global const int *index, int n,
                               int c, int r, float dx, int cols, int rows)
{
    const float f = FIELD_READ(pindex, c, r);
    if (!(f >= 0.0f) || f >= (float)n) {
        return -1;
    }
    const int s = (int)f;
    const int k = r * cols + c;
    if (particle_slot_key(pos, index, s, dx, cols, rows) != k) {
        return -1;
    }
    if (s > 0 && particle_slot_key(pos, index, s - 1, dx, cols, rows) == k) {
        return -1;
    }
    return s;
}

#endif
