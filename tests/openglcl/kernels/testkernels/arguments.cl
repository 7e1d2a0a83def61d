#include "model_fields.h"

#pragma OPENCL EXTENSION cl_khr_fp64 : enable

// Arguments placed by index, read back through out.
__kernel void scalars(__global float* out, int i, float f)
{
    if (get_global_id(0) == 0) {
        out[0] = f;
        out[1] = (float)i;
    }
}

// A texture argument is a field: an image, or in copy mode a buffer (model_fields.h).
__kernel void texel(__global float* out, int x, int y, FIELD_IN(img))
{
    const int cols = 37;
    const int rows = 23;
    if (get_global_id(0) == 0) {
        out[0] = FIELD_READ(img, x, y);
    }
}

// Only a double carries the difference from 1 at this scale.
__kernel void precise(__global float* out, double d)
{
    if (get_global_id(0) == 0) {
        out[0] = (float)((d - 1.0) * 1e9);
    }
}

__kernel void noargs(int n)
{
}
