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
#define FIELD_WRITE(f, c, r, v) ((f)[(r) * cols + (c)] = (v))

#else

__constant sampler_t field_sampler = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_NEAREST;

#define FIELD_IN(name) __read_only image2d_t name
#define FIELD_OUT(name) __write_only image2d_t name
#define FIELD_READ(f, c, r) (read_imagef((f), field_sampler, (int2)((c), (r))).x)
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

#endif
