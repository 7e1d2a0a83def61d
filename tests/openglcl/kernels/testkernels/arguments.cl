#pragma OPENCL EXTENSION cl_khr_fp64 : enable

// Arguments placed by index, read back through out.
__kernel void scalars(__global float* out, int i, float f)
{
    if (get_global_id(0) == 0) {
        out[0] = f;
        out[1] = (float)i;
    }
}

__constant sampler_t nearest = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_NEAREST;

__kernel void texel(__global float* out, int x, int y, __read_only image2d_t img)
{
    if (get_global_id(0) == 0) {
        out[0] = read_imagef(img, nearest, (int2)(x, y)).x;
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
