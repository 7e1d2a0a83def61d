#pragma once

#include "spatial/geo/geoobject.h"
#include "spatial/geo/raster/maskedraster.h"

#include <QString>

#include <functional>

// What is known of one raster band before or without reading it.
class cTMapProps
{
public:
    bool can_be_read = false;
    QString file_path;
    int sizex = 0;
    int sizey = 0;
    int bands = 0;
    int band = 0;
    bool is_ldd = false;
    double cellsizex = 0.0;
    double cellsizey = 0.0;
    QString projection;
    double uly = 0.0;
    double ulx = 0.0;

    // The file path and the band numbers take no part.
    bool equals(cTMapProps other) const
    {
        return can_be_read == other.can_be_read && sizex == other.sizex && sizey == other.sizey &&
               is_ldd == other.is_ldd && cellsizex == other.cellsizex && cellsizey == other.cellsizey &&
               projection == other.projection && uly == other.uly && ulx == other.ulx;
    }
};

struct RasterBandStats
{
    double min = 0.0;
    double max = 0.0;
    double stdev = 0.0;
    double mean = 0.0;
    int band = 0;
};

// A georeferenced single-band raster of 32-bit floats. Created with new and
// deleted by its owner; the script reference count frees nothing.
class cTMap : public GeoObject
{
public:
    MaskedRaster<float> data;

    // Script binding: file write-back on assignment.
    QString AS_FileName;
    bool AS_writeonassign = false;
    std::function<void(cTMap *, QString)> AS_writefunc;
    std::function<cTMap *(QString)> AS_readfunc;
    bool AS_Created = false;
    bool AS_IsSingleValue = false;
    // Local drain directions (set by the raster readers).
    bool AS_IsLDD = false;
    int AS_refcount = 1;

    QString _projection;
    QString _mapName;

    cTMap() = default;
    // Takes the grid over (the source is left empty); an empty projection
    // text gives the generic projection.
    cTMap(MaskedRaster<float> &&data, const QString &projection, const QString &mapName, bool is_ldd);

    int nrRows() const { return static_cast<int>(data.nr_rows()); }
    int nrCols() const { return static_cast<int>(data.nr_cols()); }
    double north() const { return data.north(); }
    double west() const { return data.west(); }
    double cellSize() const { return data.cell_size(); }
    double cellSizeX() const { return data.cell_sizeX(); }
    double cellSizeY() const { return data.cell_sizeY(); }
    const QString &projection() const { return _projection; }
    const QString &mapName() const { return _mapName; }

    // A deep copy owned by the caller, without the write-back binding.
    cTMap *GetCopy() const;
    // This map becomes dup's shape and georeference, value wherever dup has a cell.
    void MakeMap(cTMap *dup, float value);

    cTMapProps GetRasterProps() const;
    // Over the finite, non-missing cells. stdev is a spread taken from the
    // range; without do_stdev it is left 0.
    RasterBandStats GetRasterBandStats(bool do_stdev) const;
};
