// The transfers between the particles and the grid, both gathers: a cell collects the active
// particles it holds through the sorted index (nearest-cell transfer), and a particle reads the
// grid velocities around it.

#include "model_fields.h"

__kernel void _particletomaps(int cols,
                              int rows,
                              float dx,
                              float dt,
                              FIELD_IN(T_LOCR),
                              FIELD_IN(T_LOCC),
                              __global float *m_DataPos,
                              __global float *m_DataVel,
                              __global float *m_DataProps,
                              __global float *m_DataPropsPhysical,
                              __global int *m_DataIndex,
                              __global int *m_DataIndexC,
                              int n_particle,
                              FIELD_IN(T_P_Index),
                              FIELD_OUT(T_HS),
                              FIELD_OUT(T_VSX),
                              FIELD_OUT(T_VSY),
                              FIELD_OUT(T_SRockSize),
                              FIELD_OUT(T_SDensity),
                              FIELD_OUT(T_SIfa),
                              FIELD_OUT(T_SCohesion),
                              FIELD_OUT(T_SCohesionFrac),
                              __global float *m_DataFluidProps,
                              FIELD_OUT(T_SFLUIDH),
                              FIELD_OUT(T_SFLUIDHADD))
{
    int c, r;
    if (!cell_of_work_item(T_LOCR, T_LOCC, cols, rows, &c, &r)) {
        return;
    }
    const int k = r * cols + c;
    float n = 0.0f, vx = 0.0f, vy = 0.0f, ifa = 0.0f, size = 0.0f, density = 0.0f, coh = 0.0f, frac = 0.0f,
          fluid = 0.0f;
    const int start = particle_cell_start(T_P_Index, m_DataPos, m_DataIndex, n_particle, c, r, dx, cols, rows);
    for (int j = start; j >= 0 && j < n_particle && particle_slot_key(m_DataPos, m_DataIndex, j, dx, cols, rows) == k;
         ++j) {
        const int id = m_DataIndex[j];
        if (m_DataProps[4 * id + 2] != PARTICLE_ACTIVE) {
            continue;
        }
        const float f = clamp(finite_or_zero(m_DataProps[4 * id + 3]), 0.0f, 1.0f);
        n += 1.0f;
        vx += finite_or_zero(m_DataVel[2 * id]);
        vy += finite_or_zero(m_DataVel[2 * id + 1]);
        ifa += finite_or_zero(m_DataPropsPhysical[4 * id]);
        size += finite_or_zero(m_DataPropsPhysical[4 * id + 1]);
        density += finite_or_zero(m_DataPropsPhysical[4 * id + 2]);
        coh += finite_or_zero(m_DataPropsPhysical[4 * id + 3]) * f;
        frac += f;
        fluid += fmax(finite_or_zero(m_DataFluidProps[5 * id]), 0.0f);
    }
    const float mean = n > 0.0f ? 1.0f / n : 0.0f;
    FIELD_WRITE(T_HS, c, r, n * dx / factor_particle);
    FIELD_WRITE(T_VSX, c, r, vx * mean);
    FIELD_WRITE(T_VSY, c, r, vy * mean);
    FIELD_WRITE(T_SIfa, c, r, ifa * mean);
    FIELD_WRITE(T_SRockSize, c, r, size * mean);
    FIELD_WRITE(T_SDensity, c, r, density * mean);
    FIELD_WRITE(T_SCohesion, c, r, coh * mean);
    FIELD_WRITE(T_SCohesionFrac, c, r, n > 0.0f ? frac * mean : 1.0f);
    FIELD_WRITE(T_SFLUIDH, c, r, fluid / (dx * dx));
    // The pore fluid stays with the particles: none is released to the grid.
    FIELD_WRITE(T_SFLUIDHADD, c, r, 0.0f);
}

__kernel void _particlefrommaps(int cols,
                                int rows,
                                float dx,
                                float dt,
                                __global float *m_DataPos,
                                __global float *m_DataVel,
                                __global float *m_DataStressTensor,
                                __global float *m_DataProps,
                                __global int *m_DataIndex,
                                __global int *m_DataIndexC,
                                int n_particle,
                                FIELD_IN(T_P_Index),
                                FIELD_IN(T_HS),
                                FIELD_IN(T_VSX),
                                FIELD_IN(T_VSY),
                                FIELD_IN(T_VSXN),
                                FIELD_IN(T_VSYN),
                                FIELD_IN(T_HN),
                                FIELD_IN(T_VXN),
                                FIELD_IN(T_VYN))
{
    const int id = (int)get_global_id(0);
    if (id >= n_particle) {
        return;
    }
    const float x = m_DataPos[2 * id];
    const float y = m_DataPos[2 * id + 1];
    m_DataIndexC[id] = particle_key(x, y, dx, cols, rows);
    const float state = m_DataProps[4 * id + 2];
    if (state == PARTICLE_LEFT) {
        return;
    }
    m_DataProps[4 * id + 2] = PARTICLE_ACTIVE;
    const int k = particle_key(x, y, dx, cols, rows);
    if (k >= rows * cols || !(FIELD_READ(T_HS, k % cols, k / cols) > 0.0f)) {
        return;
    }
    // Bilinear over the cell centres around the particle, over the cells that hold solids.
    const float fx = x / dx - 0.5f;
    const float fy = y / dx - 0.5f;
    const int c0 = (int)floor(fx);
    const int r0 = (int)floor(fy);
    const float tx = fx - (float)c0;
    const float ty = fy - (float)r0;
    float w = 0.0f, ox = 0.0f, oy = 0.0f, nx = 0.0f, ny = 0.0f;
    for (int dr = 0; dr < 2; ++dr) {
        for (int dc = 0; dc < 2; ++dc) {
            const int c = c0 + dc;
            const int r = r0 + dr;
            if (c < 0 || r < 0 || c >= cols || r >= rows || !(FIELD_READ(T_HS, c, r) > 0.0f)) {
                continue;
            }
            const float wc = (dc == 1 ? tx : 1.0f - tx) * (dr == 1 ? ty : 1.0f - ty);
            w += wc;
            ox += wc * finite_or_zero(FIELD_READ(T_VSX, c, r));
            oy += wc * finite_or_zero(FIELD_READ(T_VSY, c, r));
            nx += wc * finite_or_zero(FIELD_READ(T_VSXN, c, r));
            ny += wc * finite_or_zero(FIELD_READ(T_VSYN, c, r));
        }
    }
    if (!(w > 0.0f)) {
        return;
    }
    // FLIP fraction alpha: the particle keeps its own velocity plus the grid's change, blended
    // with the grid's new velocity.
    const float alpha = dt;
    const float vx = finite_or_zero(m_DataVel[2 * id]);
    const float vy = finite_or_zero(m_DataVel[2 * id + 1]);
    m_DataVel[2 * id] = alpha * (vx + (nx - ox) / w) + (1.0f - alpha) * nx / w;
    m_DataVel[2 * id + 1] = alpha * (vy + (ny - oy) / w) + (1.0f - alpha) * ny / w;
}