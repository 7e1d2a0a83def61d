// The particle dynamics over one sub-step. A particle is a material point of the solid phase that
// slides on the bed: gravity along the bed, basal Coulomb friction on the effective normal stress
// (the pore fluid's pressure lowers it) plus cohesion, and the internal earth pressure of the
// depth-averaged layer, from the neighbours in the 3 x 3 cells by SPH with the Savage-Hutter (1989)
// earth pressure coefficient. Velocities and positions are in plan; an along-bed acceleration a
// moves the plan position by a cos(beta).

#include "model_fields.h"

// The SPH support radius in cells: every neighbour lies in the 3 x 3 cells.
#define PARTICLE_SUPPORT 1.0f
// The accumulated plastic shear strain over which the cohesion fraction falls by a factor e.
#define PARTICLE_STRAIN_SCALE 1.0f
// Props[1]: set when the new position lies on a missing cell, so that the second kernel, which
// sees no elevation, lets the particle leave.
#define PARTICLE_ON_MISSING 1.0f

// The 2D spiky kernel of radius R and its derivative along r.
inline float sph_w(float r, float R) { return r < R ? 10.0f / (M_PI_F * R * R) * pown(1.0f - r / R, 3) : 0.0f; }
inline float sph_dw(float r, float R) { return r < R ? -30.0f / (M_PI_F * R * R * R) * pown(1.0f - r / R, 2) : 0.0f; }

// The Savage-Hutter earth pressure coefficient with the bed friction equal to the internal
// friction: active and passive coincide at 2 / cos^2(phi) - 1.
inline float earth_pressure_coefficient(float tanPhi) { return 1.0f + 2.0f * tanPhi * tanPhi; }

__kernel void _particledynamics(int cols,
                                int rows,
                                float dx,
                                float dt,
                                __global float *m_DataPos,
                                __global float *m_DataVel,
                                __global float *m_DataProps,
                                __global float *m_DataStressTensor,
                                __global int *m_DataIndex,
                                __global int *m_DataIndexC,
                                __global float *m_DataUI,
                                int n_pos,
                                FIELD_IN(T_DEM),
                                FIELD_IN(T_P_Index),
                                __global float *m_DataPosN,
                                __global float *m_DataVelN,
                                __global float *m_DataPropsPhysical,
                                __global float *m_DataStressTensorN,
                                __global float *m_DataDispTensor,
                                __global float *m_DataFluidProps,
                                FIELD_IN(T_N),
                                float drag_mult)
{
    const int id = (int)get_global_id(0);
    // Padded work items and slots that are not active are left unchanged.
    if (id >= n_pos / 2 || m_DataProps[4 * id + 2] != PARTICLE_ACTIVE) {
        return;
    }
    const float hp = dt;
    const float x = m_DataPos[2 * id];
    const float y = m_DataPos[2 * id + 1];
    const float u = finite_or_zero(m_DataVel[2 * id]);
    const float v = finite_or_zero(m_DataVel[2 * id + 1]);
    const int c = clamp((int)floor(x / dx), 0, cols - 1);
    const int r = clamp((int)floor(y / dx), 0, rows - 1);
    const float vp = dx * dx * dx / factor_particle;
    const float rho = solid_density(m_DataPropsPhysical[4 * id + 2]);
    const float tanPhi = solid_friction_tan(m_DataPropsPhysical[4 * id]);
    const float k = earth_pressure_coefficient(tanPhi);
    const float frac = clamp(finite_or_zero(m_DataProps[4 * id + 3]), 0.0f, 1.0f);
    const float cohesion = fmax(0.0f, finite_or_zero(m_DataPropsPhysical[4 * id + 3])) * frac;
    const float fluid = fmax(0.0f, finite_or_zero(m_DataFluidProps[5 * id]));

    const float2 grad = bed_gradient(T_DEM, cols, rows, c, r, dx);
    const float cos2 = 1.0f / (1.0f + grad.x * grad.x + grad.y * grad.y);
    const float cosb = sqrt(cos2);

    // Depth, earth pressure gradient and velocity gradient from the active neighbours.
    const float R = PARTICLE_SUPPORT * dx;
    const int n = n_pos / 2;
    float depth = vp * sph_w(0.0f, R);
    float px = 0.0f, py = 0.0f, lxx = 0.0f, lxy = 0.0f, lyx = 0.0f, lyy = 0.0f;
    for (int nr = max(r - 1, 0); nr <= min(r + 1, rows - 1); ++nr) {
        for (int nc = max(c - 1, 0); nc <= min(c + 1, cols - 1); ++nc) {
            const int key = nr * cols + nc;
            const int start = particle_cell_start(T_P_Index, m_DataPos, m_DataIndex, n, nc, nr, dx, cols, rows);
            for (int j = start; j >= 0 && j < n && particle_slot_key(m_DataPos, m_DataIndex, j, dx, cols, rows) == key;
                 ++j) {
                const int o = m_DataIndex[j];
                if (o == id || m_DataProps[4 * o + 2] != PARTICLE_ACTIVE) {
                    continue;
                }
                const float rx = x - m_DataPos[2 * o];
                const float ry = y - m_DataPos[2 * o + 1];
                const float d = sqrt(rx * rx + ry * ry);
                if (!(d < R)) {
                    continue;
                }
                depth += vp * sph_w(d, R);
                if (!(d > 0.0f)) {
                    continue;
                }
                const float gw = sph_dw(d, R) / d;
                const float ko = earth_pressure_coefficient(solid_friction_tan(m_DataPropsPhysical[4 * o]));
                px += 0.5f * (k + ko) * vp * gw * rx;
                py += 0.5f * (k + ko) * vp * gw * ry;
                const float du = finite_or_zero(m_DataVel[2 * o]) - u;
                const float dv = finite_or_zero(m_DataVel[2 * o + 1]) - v;
                lxx += du * gw * rx;
                lxy += du * gw * ry;
                lyx += dv * gw * rx;
                lyy += dv * gw * ry;
            }
        }
    }
    const float share = vp / depth;

    // Gravity along the bed and the earth pressure drive; friction and cohesion resist.
    float un = u + hp * (-WATER_G * cos2 * grad.x - WATER_G * cosb * px);
    float vn = v + hp * (-WATER_G * cos2 * grad.y - WATER_G * cosb * py);
    const float normal = WATER_G * cosb * solid_buoyancy(vp, fluid, rho);
    coulomb_friction(cosb * (tanPhi * normal + cohesion / (rho * depth)), hp, &un, &vn);
    phase_cap_speed(&un, &vn, dx, hp);

    const float xn = x + 0.5f * (u + un) * hp;
    const float yn = y + 0.5f * (v + vn) * hp;
    m_DataPosN[2 * id] = xn;
    m_DataPosN[2 * id + 1] = yn;
    m_DataVelN[2 * id] = un;
    m_DataVelN[2 * id + 1] = vn;
    const int cn = (int)floor(xn / dx), rn = (int)floor(yn / dx);
    const bool onGrid = cn >= 0 && rn >= 0 && cn < cols && rn < rows;
    m_DataProps[4 * id + 1] = onGrid && !in_domain(T_DEM, cols, rows, cn, rn) ? PARTICLE_ON_MISSING : 0.0f;
    m_DataIndexC[id] = particle_key(xn, yn, dx, cols, rows);
    m_DataUI[2 * id + 1] = sqrt(un * un + vn * vn);

    // Depth-averaged earth pressure (compression negative), (xx, xy, yx, yy).
    const float pressure = -0.5f * rho * WATER_G * cosb * k * depth;
    m_DataStressTensorN[4 * id] = pressure;
    m_DataStressTensorN[4 * id + 1] = 0.0f;
    m_DataStressTensorN[4 * id + 2] = 0.0f;
    m_DataStressTensorN[4 * id + 3] = pressure;
    m_DataDispTensor[4 * id] += share * lxx * hp;
    m_DataDispTensor[4 * id + 1] += share * lxy * hp;
    m_DataDispTensor[4 * id + 2] += share * lyx * hp;
    m_DataDispTensor[4 * id + 3] += share * lyy * hp;

    // A sliding particle shears its layer: the plastic strain grows with the slip over the depth,
    // and the cohesion fraction falls with it and never rises.
    const float strain = fmax(0.0f, finite_or_zero(m_DataProps[4 * id])) + hp * sqrt(un * un + vn * vn) / depth;
    m_DataProps[4 * id] = strain;
    m_DataProps[4 * id + 3] = fmin(frac, exp(-strain / PARTICLE_STRAIN_SCALE));
}

// Makes the sub-step's new state current for active particles and moves the states on: a slot
// not yet seen becomes active; an active particle whose new position is on or beyond the grid
// edge, on a missing cell or not a number, leaves: it is frozen at the edge (at its last position
// beside a missing cell) and still counted. Left is final.
__kernel void _particledynamics2(__global float *m_DataPos,
                                 __global float *m_DataVel,
                                 __global float *m_DataProps,
                                 __global float *m_DataStressTensor,
                                 __global int *m_DataIndex,
                                 __global float *m_DataPosN,
                                 __global float *m_DataVelN,
                                 __global float *m_DataPropsPhysical,
                                 __global float *m_DataStressTensorN,
                                 FIELD_IN(T_P_Index),
                                 float dx,
                                 int cols,
                                 int rows,
                                 float n_particle)
{
    const int id = (int)get_global_id(0);
    if ((float)id >= n_particle) {
        return;
    }
    const float state = m_DataProps[4 * id + 2];
    if (state == PARTICLE_NOT_SEEN) {
        m_DataProps[4 * id + 2] = PARTICLE_ACTIVE;
        return;
    }
    if (state != PARTICLE_ACTIVE) {
        return;
    }
    const float x = m_DataPosN[2 * id];
    const float y = m_DataPosN[2 * id + 1];
    const float width = (float)cols * dx;
    const float height = (float)rows * dx;
    if (!isfinite(x) || !isfinite(y) || m_DataProps[4 * id + 1] == PARTICLE_ON_MISSING) {
        m_DataVel[2 * id] = 0.0f;
        m_DataVel[2 * id + 1] = 0.0f;
        m_DataProps[4 * id + 2] = PARTICLE_LEFT;
        return;
    }
    for (int k = 0; k < 4; ++k) {
        m_DataStressTensor[4 * id + k] = m_DataStressTensorN[4 * id + k];
    }
    if (x <= 0.0f || y <= 0.0f || x >= width || y >= height) {
        // Frozen just inside the edge, so that its key stays a cell of the grid.
        const float inside = 1e-3f * dx;
        m_DataPos[2 * id] = clamp(x, inside, width - inside);
        m_DataPos[2 * id + 1] = clamp(y, inside, height - inside);
        m_DataVel[2 * id] = 0.0f;
        m_DataVel[2 * id + 1] = 0.0f;
        m_DataProps[4 * id + 2] = PARTICLE_LEFT;
        return;
    }
    m_DataPos[2 * id] = x;
    m_DataPos[2 * id + 1] = y;
    m_DataVel[2 * id] = m_DataVelN[2 * id];
    m_DataVel[2 * id + 1] = m_DataVelN[2 * id + 1];
}
