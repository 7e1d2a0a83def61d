// The soil functions of the shared field header, one value per work item.

#include "model_fields.h"

__kernel void capillarydrive(__global const float *a, __global const float *b, __global const float *thetas,
                             __global float *g)
{
    const int i = get_global_id(0);
    g[i] = soil_capillary_drive(a[i], b[i], thetas[i]);
}

// Per item: conductivity, suction-storage product, cumulative infiltration before, step.
__kernel void greenampt(__global const float4 *in, __global float *d)
{
    const int i = get_global_id(0);
    d[i] = green_ampt_increment(in[i].x, in[i].y, in[i].z, in[i].w);
}
