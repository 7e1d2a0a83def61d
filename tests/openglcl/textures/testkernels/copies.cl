__constant sampler_t nearest = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_NEAREST;

__kernel void writecoords(__write_only image2d_t img, int w, int h)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x < w && y < h) {
        write_imagef(img, (int2)(x, y), (float4)(x + 100 * y, 0.0f, 0.0f, 0.0f));
    }
}

__kernel void imagetobuffer(__read_only image2d_t img, __global float* out, int w, int h)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x < w && y < h) {
        out[y * w + x] = read_imagef(img, nearest, (int2)(x, y)).x;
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
__kernel void marks(__read_only image2d_t in, __write_only image2d_t out, __global const float* src,
                    __global float* dst, __constant float* k)
{
    if (get_global_id(0) == 0 && get_global_id(1) == 0) {
        const float v = read_imagef(in, nearest, (int2)(0, 0)).x + src[0] + k[0];
        dst[0] = v;
        write_imagef(out, (int2)(0, 0), (float4)(v, 0.0f, 0.0f, 0.0f));
    }
}
