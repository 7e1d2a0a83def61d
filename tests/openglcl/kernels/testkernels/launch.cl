// The launch shape, and how many work-items fall inside the requested sizes.
__kernel void shape(__global int* out, int nx, int ny, int nz)
{
    if (get_global_id(0) == 0 && get_global_id(1) == 0 && get_global_id(2) == 0) {
        out[0] = (int)get_work_dim();
        out[1] = (int)get_global_size(0);
        out[2] = (int)get_global_size(1);
        out[3] = (int)get_global_size(2);
        out[4] = (int)get_local_size(0);
    }
    if (get_global_id(0) < nx && get_global_id(1) < ny && get_global_id(2) < nz) {
        atomic_inc(&out[5]);
    }
}
