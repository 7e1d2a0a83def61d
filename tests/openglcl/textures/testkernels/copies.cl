// Texture arguments are fields: images, or in copy mode buffers (model_fields.h).
#include "model_fields.h"

__kernel void writecoords(FIELD_OUT(img), int cols, int rows)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x < cols && y < rows) {
        FIELD_WRITE(img, x, y, x + 100 * y);
    }
}

__kernel void imagetobuffer(FIELD_IN(img), __global float* out, int cols, int rows)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x < cols && y < rows) {
        out[y * cols + x] = FIELD_READ(img, x, y);
    }
}

__kernel void twice(__global float* out, int n)
{
    const int i = get_global_id(0);
    if (i < n) {
        out[i] = 2.0f * i;
    }
}

__kernel void plusone(__global const float* src, __global float* out, int n)
{
    const int i = get_global_id(0);
    if (i < n) {
        out[i] = src[i] + 1.0f;
    }
}

// Reads its read-only image and both read-only buffers, writes the others.
__kernel void marks(FIELD_IN(in), FIELD_OUT(out), __global const float* src, __global float* dst,
                    __constant float* k)
{
    const int cols = 1;
    const int rows = 1;
    if (get_global_id(0) == 0 && get_global_id(1) == 0) {
        const float v = FIELD_READ(in, 0, 0) + src[0] + k[0];
        dst[0] = v;
        FIELD_WRITE(out, 0, 0, v);
    }
}
