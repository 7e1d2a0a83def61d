// Reads a field beyond the grid's edges (clamped) and writes another.
#include "model_fields.h"

__kernel void fieldedges(int cols, int rows, FIELD_IN(src), FIELD_OUT(dst))
{
    const int c = get_global_id(0);
    const int r = get_global_id(1);
    if (c >= cols || r >= rows) {
        return;
    }
    FIELD_WRITE(dst, c, r, FIELD_READ(src, c - 1, r - 1) + 1000.0f * FIELD_READ(src, c + 2, r + 1));
}
