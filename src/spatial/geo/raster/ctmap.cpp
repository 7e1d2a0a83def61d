/*
 * Builds, copies and summarises a raster map whose cells and georeference sit in data, with the
 * projection and bounding box kept beside them. Missing cells are marked inside the float storage
 * by their bit pattern, so copying, masking and statistics all work on that one array.
 */
#include "spatial/geo/raster/ctmap.h"

#include <cmath>
#include <cstdint>

cTMap::cTMap(MaskedRaster<float> &&grid, const QString &projection, const QString &mapName, bool is_ldd)
    : data(std::move(grid)), _projection(projection), _mapName(mapName)
{
    m_Projection = GeoProjection::FromString(projection);
    // Read through data, since grid has been moved from. The Y extent is signed: north 100 with 10
    // rows of -2 passes 100 and then 80.
    m_BoundingBox.Set(west(), west() + nrCols() * cellSizeX(), north(), north() + nrRows() * cellSizeY());
    AS_IsLDD = is_ldd;
}

cTMap *cTMap::GetCopy() const
{
    MaskedRaster<float> grid(data.nr_rows(), data.nr_cols(), north(), west(), cellSizeX(), cellSizeY());
    auto *copy = new cTMap(std::move(grid), _projection, _mapName, false);
    copy->AS_IsLDD = AS_IsLDD;
    copy->AS_IsSingleValue = AS_IsSingleValue;
    copy->AS_FileName = AS_FileName;
    // Replaces what the constructor parsed from the text, so a projection set on the source later
    // carries over.
    copy->m_Projection = m_Projection;
    copy->m_BoundingBox = m_BoundingBox;
    // The whole storage at once: missing cells are missing in the source too,
    // and every other cell keeps its bits (-0 and other NaNs included).
    copy->data._cells = data._cells;
    return copy;
}

void cTMap::MakeMap(cTMap *dup, float value)
{
    data = MaskedRaster<float>(dup->data.nr_rows(), dup->data.nr_cols(), dup->north(), dup->west(),
                               dup->cellSizeX(), dup->cellSizeY());
    data._cell_size = dup->cellSize();
    // Everything starts missing and only cells present in dup are filled. dup must be another map,
    // as data has already been replaced above.
    data.set_all_mv();
    const size_t n = data.nr_cells();
    for (size_t i = 0; i < n; i++) {
        if (!dup->data.is_mv(i)) {
            data._cells[i] = value;
        }
    }
    m_Projection = dup->m_Projection;
    m_BoundingBox = dup->m_BoundingBox;
}

cTMapProps cTMap::GetRasterProps() const
{
    cTMapProps p;
    p.can_be_read = !AS_FileName.isEmpty();
    p.file_path = AS_FileName;
    p.sizex = nrCols();
    p.sizey = nrRows();
    p.bands = 1;
    p.band = 0;
    p.is_ldd = AS_IsLDD;
    p.cellsizex = cellSizeX();
    p.cellsizey = cellSizeY();
    p.projection = _projection;
    p.uly = north();
    p.ulx = west();
    return p;
}

RasterBandStats cTMap::GetRasterBandStats(bool do_stdev) const
{
    RasterBandStats stats;
    float maxv = -1e31f;
    float minv = 1e31f;
    // A float sum drifts (and a float count stops at 2^24) on large maps.
    double sum = 0.0;
    int64_t count = 0;
    for (const float v : data._cells) {
        if (KRZIsMissingValue(v) || !std::isfinite(v)) {
            continue;
        }
        count++;
        sum += v;
        maxv = v > maxv ? v : maxv;
        minv = v < minv ? v : minv;
    }
    // Cells 2, 4 and one missing give 6 / 2 = 3. With no valid cell the mean is 0, while min and
    // max keep their start values 1e31 and -1e31.
    stats.mean = count > 1 ? sum / static_cast<double>(count) : sum;
    stats.min = minv;
    stats.max = maxv;
    if (do_stdev) {
        const float range = maxv - minv;
        stats.stdev = std::sqrt(static_cast<float>(0.35 * static_cast<double>(range)));
    }
    return stats;
}
