/*
 * Reads raster files through GDAL into float maps with one pattern for missing cells, and writes
 * maps back through a staged file. PreInitializeGDAL stores the program folder, InitializeGDAL
 * then registers the drivers, and both must run in that order before the rest. A full read checks
 * the header, opens the file, tests bands, cell size and memory, and then reads and finishes the
 * cells in one pass. A write fills the staged file, closes it and commits it last. Most failures
 * show a message and throw the int 1; some readers return an empty or default result instead.
 */
#include "io/gdal/iogdal.h"
#include "io/gdal/stagedwrite.h"

#include "common/error/krzerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QtEndian>

#include <cpl_conv.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdalwarper.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cfloat>
#include <cmath>
#include <iostream>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// The folder PreInitializeGDAL was given; InitializeGDAL configures GDAL from it.
QString &ProgramFolder()
{
    static QString folder;
    return folder;
}

// The test for an empty name matters: without it the path would become "/proj.db" and the root of
// the file system would be searched.
bool FolderHoldsProjDb(const QString &folder)
{
    return !folder.isEmpty() && QDir(folder).exists() && QFileInfo::exists(folder + "/proj.db");
}

} // namespace

// Changes the environment only when the folder in use lacks proj.db. The result is 0 on both
// paths, so it tells the caller nothing.
int PreInitializeGDAL(QString exepath)
{
    // Stored before any test, since InitializeGDAL needs the folder even when the environment is
    // already good.
    ProgramFolder() = exepath;
    const QString projlib = QString::fromUtf8(qgetenv("PROJ_LIB"));
    AddMessage("environment variable PROJ_LIB " + projlib, 3);
    // PROJ reads PROJ_DATA before PROJ_LIB: a PROJ_DATA folder without the
    // database would hide the one found through PROJ_LIB.
    const bool projDataSet = qEnvironmentVariableIsSet("PROJ_DATA");
    const QString projdata = QString::fromUtf8(qgetenv("PROJ_DATA"));
    if (projDataSet) {
        AddMessage("environment variable PROJ_DATA " + projdata, 3);
    }
    // Being set is what counts, not being useful: if PROJ_DATA names a folder without proj.db,
    // PROJ_LIB is not consulted and both variables are pointed at exepath.
    const QString used = projDataSet ? projdata : projlib;
    if (FolderHoldsProjDb(used)) {
        const std::string found = (used + "/proj.db").toStdString();
        std::cout << found << std::endl;
        AddMessage("Found proj.db", 3);
        std::cout << found << std::endl;
    } else {
        AddMessage("No proj.db found, so setting environment variable PROJ_LIB", 3);
        qputenv("PROJ_LIB", exepath.toUtf8());
        if (projDataSet) {
            qputenv("PROJ_DATA", exepath.toUtf8());
        }
        qputenv("GDAL_MAX_BAND_COUNT", "1000000");
        const bool exists = QFileInfo::exists(exepath + "/proj.db");
        std::cout << "1" << std::endl;
        std::cout << "2" << (exists ? 1 : 0) << std::endl;
        if (exists) {
            std::cout << "2a" << std::endl;
            AddMessage("Found proj.db", 3);
            std::cout << "2b" << std::endl;
        }
    }
    std::cout << "3" << std::endl;
    return 0;
}

// Without an earlier PreInitializeGDAL the folder is empty and the data paths built from it lead
// nowhere.
bool InitializeGDAL()
{
    const QByteArray folder = ProgramFolder().toUtf8();
    const QByteArray gdaldata = folder + "//gdal-data";
    CPLSetConfigOption("GDAL_DATA", gdaldata.constData());
    CPLSetConfigOption("PROJ_LIB", folder.constData());
    CPLSetConfigOption("GDAL_MAX_BAND_COUNT", "1000000");
    // Options and handler come before the registration, so that drivers start with them and errors
    // while loading already go to GDALERROR.
    CPLSetErrorHandler(GDALERROR);
    CPLPushFinderLocation(gdaldata.constData());
    CPLPushFinderLocation(folder.constData());
    GDALAllRegister();
    OGRRegisterAll();
    return true;
}

// Class and number are ignored, so warnings are printed in the same way as errors. GDAL records
// the last error by itself, and CloseCleanly depends on that record, not on this output.
void CPL_STDCALL GDALERROR(CPLErr, int, const char *msg)
{
    std::cout << "error from gdal " << msg << std::endl;
}

namespace {

// Stands in for a path in the messages and as the name of the decoded map.
const char *const ByteArrayName = "Byte Array Memory";
const char *const ByteArrayFile = "/vsimem/temp.tif";
// The lowest finite float. It is exact as a float, so a written no-data cell matches again in
// FinishCells when the file is read back.
const float WriteNoData = -FLT_MAX;

// Lets a unique_ptr close its dataset on each way out, exceptions included. Closing also flushes,
// so for a written dataset it is part of the write.
struct DatasetCloser
{
    void operator()(GDALDataset *ds) const { GDALClose(ds); }
};
using DatasetPtr = std::unique_ptr<GDALDataset, DatasetCloser>;

// GDAL takes file names as UTF-8. The result is a temporary: use its constData() within the same
// expression or keep the array in a variable.
QByteArray GDALPath(const QString &path)
{
    return path.toUtf8();
}

// In GDAL's order: x of the upper left corner, cell width, row rotation, y of that corner, column
// rotation, cell height.
struct GeoTransform
{
    // What GDAL reports for a file without one.
    double v[6] = {0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
};

GeoTransform GetGeoTransform(GDALDataset &ds)
{
    GeoTransform gt;
    ds.GetGeoTransform(gt.v);
    return gt;
}

// The text belongs to the dataset, so it is copied and stays valid after closing.
QString GetProjectionText(GDALDataset &ds)
{
    return QString::fromUtf8(ds.GetProjectionRef());
}

// What the readers read: the data set itself or, since a map holds north-up
// grids only, GDAL's warped view of a rotated one. The view refers to the
// source, so it is closed first (members close in reverse order).
class RasterSource
{
public:
    RasterSource() = default;
    explicit RasterSource(DatasetPtr source) : m_Source(std::move(source)) {}
    RasterSource(DatasetPtr source, DatasetPtr view)
        : m_Source(std::move(source)), m_View(std::move(view)), m_SourceGt(GetGeoTransform(*m_Source))
    {
    }

    // Only for a source that opened; test the bool operator first, because a default-constructed
    // one has neither dataset.
    GDALDataset &operator*() const { return m_View ? *m_View : *m_Source; }
    GDALDataset *operator->() const { return &**this; }
    explicit operator bool() const { return m_Source != nullptr; }

    // Cells of a grid read whole from the view whose centres lie outside the
    // source's cells become missing: the warper fills them with zeros.
    void MaskOutsideSource(MaskedRaster<float> &grid) const
    {
        double inv[6];
        if (!m_View || !GDALInvGeoTransform(const_cast<double *>(m_SourceGt.v), inv)) {
            return;
        }
        const GeoTransform gt = GetGeoTransform(*m_View);
        const double cols = m_Source->GetRasterXSize();
        const double rows = m_Source->GetRasterYSize();
        for (size_t r = 0; r < grid.nr_rows(); r++) {
            for (size_t c = 0; c < grid.nr_cols(); c++) {
                // The centre is half a cell in from the edge: with an origin of 100 and a width of
                // 10, column 0 has its centre at 105.
                const double x = gt.v[0] + (c + 0.5) * gt.v[1];
                const double y = gt.v[3] + (r + 0.5) * gt.v[5];
                // The inverse transform turns the map position into fractional column and row
                // numbers of the source; 0 up to, but not including, the size is inside.
                const double px = inv[0] + x * inv[1] + y * inv[2];
                const double py = inv[3] + x * inv[4] + y * inv[5];
                // Written as a negated test so that a NaN position counts as outside too.
                if (!(px >= 0.0 && px < cols && py >= 0.0 && py < rows)) {
                    grid.set_mv(r, c);
                }
            }
        }
    }

private:
    // Keep this order: m_SourceGt is computed from m_Source in the constructor, so the source must
    // be initialised before it.
    DatasetPtr m_Source;
    DatasetPtr m_View;
    GeoTransform m_SourceGt;
};

// An empty result means that the file or its warped view could not be opened; the caller decides
// whether that is an error.
RasterSource OpenReadOnly(const QString &path)
{
    DatasetPtr ds(static_cast<GDALDataset *>(GDALOpen(GDALPath(path).constData(), GA_ReadOnly)));
    if (!ds) {
        return RasterSource();
    }
    const GeoTransform gt = GetGeoTransform(*ds);
    // Both rotation terms at zero mean the grid is already north-up and is read directly.
    if (gt.v[2] == 0.0 && gt.v[4] == 0.0) {
        return RasterSource(std::move(ds));
    }
    // Nearest neighbour copies whole cell values; averaging would invent codes in class or
    // direction maps. The null projections keep the source's own.
    DatasetPtr view(static_cast<GDALDataset *>(
        GDALAutoCreateWarpedVRT(ds.get(), nullptr, nullptr, GRA_NearestNeighbour, 0.0, nullptr)));
    if (!view) {
        return RasterSource();
    }
    AddMessage(QString("Map %1 is rotated; it is read resampled to a north-up grid").arg(path), 2);
    return RasterSource(std::move(ds), std::move(view));
}

// Callers have to catch an int. The message goes out first, because the thrown value carries no
// text.
[[noreturn]] void Fail(const QString &message)
{
    AddMessage(message, 0);
    throw 1;
}

// What a CSF map's own header says: its value scale (a GDAL sidecar may
// report another one) and the size of the file its cells need.
struct CSFHeader
{
    bool ldd = false;
    // 0 when the file is too short to tell.
    quint64 fileBytes = 0;
};

// Anything that cannot be opened, is too short or has another signature gives the defaults, so
// callers may pass files of any format.
CSFHeader ReadCSFHeader(const QString &path)
{
    static const char signature[] = "RUU CROSS SYSTEM MAP FORMAT";
    const int dataOffset = 256;
    CSFHeader h;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return h;
    }
    const QByteArray header = file.read(dataOffset);
    // 68 bytes reach the end of the two-byte field at 66; the later test for 108 covers the
    // four-byte field at 104.
    if (header.size() < 68 || !header.startsWith(signature)) {
        return h;
    }
    const auto *bytes = reinterpret_cast<const uchar *>(header.constData());
    // The file states its own byte order, so the fields are decoded by that and not by the order
    // of this machine.
    const bool littleEndian = bytes[46] == 1;
    const auto u16 = [&](int at) {
        return littleEndian ? qFromLittleEndian<quint16>(bytes + at) : qFromBigEndian<quint16>(bytes + at);
    };
    const auto u32 = [&](int at) {
        return littleEndian ? qFromLittleEndian<quint32>(bytes + at) : qFromBigEndian<quint32>(bytes + at);
    };
    h.ldd = u16(64) == 0xF0;
    if (header.size() >= 108) {
        // The low two bits of the cell representation give log2 of the cell's bytes.
        const quint64 cellBytes = 1u << (u16(66) & 3u);
        // A grid of 100 by 200 cells of 4 bytes needs 256 + 80000 = 80256 bytes. The cast to 64
        // bits comes before the products, which could wrap in 32.
        h.fileBytes = dataOffset + quint64(u32(100)) * u32(104) * cellBytes;
    }
    return h;
}

bool IsLDDFile(const QString &path)
{
    return ReadCSFHeader(path).ldd;
}

// GDAL's driver returns memory it never filled for cells past the end of a
// short map.
void RefuseShortMap(const QString &path)
{
    // 0 stands for a file of another format or an incomplete header, and such files pass. Files
    // longer than needed pass as well.
    const quint64 needed = ReadCSFHeader(path).fileBytes;
    const quint64 size = static_cast<quint64>(QFileInfo(path).size());
    if (needed > 0 && size < needed) {
        Fail(QString("Map %1 is shorter than its header says (%2 of %3 bytes)").arg(path).arg(size).arg(needed));
    }
}

// Cells of no width, or mirrored along x, place nothing where it belongs;
// north-up files have a negative y size.
void RefuseUnusableCellSize(const QString &path, GDALDataset &ds)
{
    const GeoTransform gt = GetGeoTransform(ds);
    const double x = gt.v[1];
    const double y = gt.v[5];
    // The finite test also rejects NaN and infinity.
    const bool usableX = std::isfinite(x) && x > 0.0;
    const bool usableY = std::isfinite(y) && y != 0.0;
    if (!usableX || !usableY) {
        // Reports the size that failed: with x = 10 and y = 0 the message shows 0.
        Fail(QString("Map %1 has an unusable cell size %2").arg(path).arg(usableX ? y : x));
    }
}

// Callers get a source with at least one band and a usable cell size, or an exception. The header
// is tested before GDAL opens the file, the cell size afterwards on the view if there is one.
RasterSource OpenWithBandsOrThrow(const QString &path)
{
    RefuseShortMap(path);
    RasterSource ds = OpenReadOnly(path);
    if (!ds) {
        Fail(QString("Map %1 cannot be opened.").arg(path));
    }
    if (ds->GetRasterCount() == 0) {
        Fail(QString("Map %1 does not contain any bands.").arg(path));
    }
    RefuseUnusableCellSize(path, *ds);
    return ds;
}

// 0 means the system gave no answer, which GridFitsInMemory takes as no limit.
double PhysicalMemoryBytes()
{
#ifdef _WIN32
    MEMORYSTATUSEX status;
    // Windows requires the size to be filled in before the call; otherwise the call fails.
    status.dwLength = sizeof(status);
    return GlobalMemoryStatusEx(&status) ? static_cast<double>(status.ullTotalPhys) : 0.0;
#else
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? static_cast<double>(pages) * pageSize : 0.0;
#endif
}

// A file of a few kilobytes can claim a grid of many gigabytes: it is refused
// before anything is allocated. False after a level-0 message.
bool GridFitsInMemory(const QString &path, GDALDataset &ds, int maps)
{
    const double mb = 1024.0 * 1024.0;
    // The first cast makes the whole product a double, so huge sizes cannot overflow. One map of
    // 40000 by 25000 cells needs 4e9 bytes, shown as 3815 MB.
    const double needed = static_cast<double>(ds.GetRasterXSize()) * ds.GetRasterYSize() * sizeof(float) * maps;
    const double physical = PhysicalMemoryBytes();
    if (physical <= 0.0 || needed <= physical) {
        return true;
    }
    AddMessage(QString("Map %1 needs %2 MB, more than this machine's %3 MB")
                   .arg(path)
                   .arg(static_cast<qint64>(std::ceil(needed / mb)))
                   .arg(static_cast<qint64>(physical / mb)),
               0);
    return false;
}

// Band index b is GDAL band b + 1; null for an index the file does not have.
GDALRasterBand *BandAt(GDALDataset &ds, int band)
{
    if (band < 0 || band >= ds.GetRasterCount()) {
        return nullptr;
    }
    return ds.GetRasterBand(band + 1);
}

// The flags tell a value that was found from a default. With only an offset present the scale
// stays 1, and the formula still holds.
struct ScaleOffset
{
    float scale = 1.0f;
    float offset = 0.0f;
    bool scaleFound = false;
    bool offsetFound = false;

    bool Applies() const { return scaleFound || offsetFound; }
};

// Only the key's prefix is tested, so "scale_factor_x=2" counts as a scale.
ScaleOffset GetScaleOffset(GDALRasterBand &band)
{
    ScaleOffset so;
    // The list belongs to the band and must not be freed; it is null when there is no metadata.
    char **items = band.GetMetadata("");
    for (int i = 0; items != nullptr && items[i] != nullptr; i++) {
        const QString item = QString::fromUtf8(items[i]);
        const bool isScale = item.startsWith("scale_factor");
        if (!isScale && !item.startsWith("add_offset")) {
            continue;
        }
        // "scale_factor=0.1" splits into the key and "0.1". An item without a readable number is
        // skipped, and of several valid ones the last wins.
        const QStringList parts = item.split("=");
        if (parts.size() < 2) {
            continue;
        }
        bool ok = false;
        const double value = parts.at(1).toDouble(&ok);
        if (!ok) {
            continue;
        }
        if (isScale) {
            so.scale = static_cast<float>(value);
            so.scaleFound = true;
        } else {
            so.offset = static_cast<float>(value);
            so.offsetFound = true;
        }
    }
    return so;
}

// Scaled is fixed at compile time, so the unscaled pass does no arithmetic on the cells.
template <bool Scaled>
inline float FinishCell(float v, float nodata, float scale, float offset, float missing)
{
    // With scale 0.1 and offset 5, a stored 250 becomes 30.
    const float r = Scaled ? v * scale + offset : v;
    // No-data is compared with the stored value, not the scaled one. Only a NaN differs from
    // itself, and the single | avoids a branch in the loop.
    const bool isMissing = (v == nodata) | (r != r);
    return isMissing ? missing : r;
}

// Fixed-size blocks let the compiler vectorise the pass.
template <bool Scaled>
void FinishCellsAs(float *cells, size_t n, float nodata, float scale, float offset)
{
    const float missing = KRZMissingValue<float>();
    const size_t block = 16;
    size_t i = 0;
    // For 35 cells two blocks cover 0 to 31, and the loop below handles 32 to 34.
    for (; i + block <= n; i += block) {
        float *b = cells + i;
        for (size_t k = 0; k < block; k++) {
            b[k] = FinishCell<Scaled>(b[k], nodata, scale, offset, missing);
        }
    }
    for (; i < n; i++) {
        cells[i] = FinishCell<Scaled>(cells[i], nodata, scale, offset, missing);
    }
}

// One pass over the cells as read: no-data cells, then every NaN left after
// scale and offset, become the missing pattern, so that no NaN counts as data.
void FinishCells(float *cells, size_t n, GDALRasterBand &band, const ScaleOffset &so)
{
    int hasNoData = 0;
    // Narrowed to float as the cells are: a no-data value of 0.1 held as a double would equal no
    // float cell.
    const double value = band.GetNoDataValue(&hasNoData);
    // A NaN matches no cell; NaN cells are caught as such.
    const float nodata = hasNoData != 0 ? static_cast<float>(value) : std::numeric_limits<float>::quiet_NaN();
    if (so.Applies()) {
        FinishCellsAs<true>(cells, n, nodata, so.scale, so.offset);
    } else {
        FinishCellsAs<false>(cells, n, nodata, 1.0f, 0.0f);
    }
}

// A zero-filled grid of the band's size; false when it cannot be allocated.
bool AllocateGrid(MaskedRaster<float> &grid, size_t rows, size_t cols, const GeoTransform &gt)
{
    // Both exceptions are caught because a size can be beyond the free memory or beyond what the
    // container allows.
    try {
        // The y origin is passed before the x origin.
        grid = MaskedRaster<float>(rows, cols, gt.v[3], gt.v[0], gt.v[1], gt.v[5]);
        return true;
    } catch (const std::bad_alloc &) {
    } catch (const std::length_error &) {
    }
    return false;
}

// After false the grid must not be used: it may be unallocated, or hold cells that were never
// finished.
bool ReadWholeBand(GDALRasterBand &band, MaskedRaster<float> &grid, const GeoTransform &gt, bool applyScale)
{
    const int cols = band.GetXSize();
    const int rows = band.GetYSize();
    if (!AllocateGrid(grid, static_cast<size_t>(rows), static_cast<size_t>(cols), gt)) {
        return false;
    }
    // Without applyScale the stored values are kept, but no-data and NaN cells still become
    // missing.
    const ScaleOffset so = applyScale ? GetScaleOffset(band) : ScaleOffset();
    // Buffer and band have the same size, so GDAL only converts to float and does not resample.
    if (band.RasterIO(GF_Read, 0, 0, cols, rows, grid.data(), cols, rows, GDT_Float32, 0, 0, nullptr) != CE_None) {
        return false;
    }
    FinishCells(grid.data(), grid.nr_cells(), band, so);
    return true;
}

// gdalBand counts from 1. The new map belongs to the caller.
cTMap *ReadBandMap(const RasterSource &ds, int gdalBand, const QString &path, const GeoTransform &gt,
                   const QString &projection, bool ldd)
{
    MaskedRaster<float> grid;
    if (!ReadWholeBand(*ds->GetRasterBand(gdalBand), grid, gt, true)) {
        Fail(QString("Raster band %1 cannot be read.").arg(path));
    }
    ds.MaskOutsideSource(grid);
    return new cTMap(std::move(grid), projection, path, ldd);
}

// Reads no cells. The index is stored as given, counted from 0, and for a rotated file position
// and size are those of the north-up view.
cTMapProps BandProps(GDALDataset &ds, GDALRasterBand &band, int index, const QString &path, bool ldd)
{
    const GeoTransform gt = GetGeoTransform(ds);
    cTMapProps p;
    p.file_path = path;
    p.sizey = band.GetYSize();
    p.sizex = band.GetXSize();
    p.bands = ds.GetRasterCount();
    p.ulx = gt.v[0];
    p.uly = gt.v[3];
    p.cellsizex = gt.v[1];
    p.cellsizey = gt.v[5];
    p.projection = GetProjectionText(ds);
    p.can_be_read = true;
    p.is_ldd = ldd;
    p.band = index;
    return p;
}

RasterBandStats BandStats(GDALRasterBand &band, int index)
{
    RasterBandStats s;
    s.band = index;
    double mn = 0.0, mx = 0.0, mean = 0.0, stdev = 0.0;
    // The two TRUE arguments allow approximate figures and force a computation when none are
    // stored, so min and max may miss extreme cells. On an error only the band number is set.
    if (band.GetStatistics(TRUE, TRUE, &mn, &mx, &mean, &stdev) == CE_None) {
        s.min = mn;
        s.max = mx;
        s.mean = mean;
        s.stdev = stdev;
    }
    return s;
}

} // namespace

// Tells only that a raster driver accepts the file; bands, cell size and length are not examined.
bool rasterCanBeOpenedForReading(const QString &path)
{
    const DatasetPtr ds(static_cast<GDALDataset *>(
        GDALOpenEx(GDALPath(path).constData(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr)));
    return ds != nullptr;
}

// Reads the first band only; readRasterList reads them all.
cTMap readRaster(const QString &path)
{
    const bool ldd = IsLDDFile(path);
    RasterSource ds = OpenWithBandsOrThrow(path);
    if (!GridFitsInMemory(path, *ds, 1)) {
        // No message here, because GridFitsInMemory has already given one.
        throw 1;
    }
    const GeoTransform gt = GetGeoTransform(*ds);
    std::unique_ptr<cTMap> map(ReadBandMap(ds, 1, path, gt, GetProjectionText(*ds), ldd));
    return std::move(*map);
}

QList<cTMap *> readRasterList(const QString &path)
{
    const bool ldd = IsLDDFile(path);
    RasterSource ds = OpenWithBandsOrThrow(path);
    // All bands are held at the same time, so the memory test counts each of them.
    if (!GridFitsInMemory(path, *ds, ds->GetRasterCount())) {
        throw 1;
    }
    const GeoTransform gt = GetGeoTransform(*ds);
    const QString projection = GetProjectionText(*ds);
    // The smart pointers free the bands already read if a later one fails and throws.
    std::vector<std::unique_ptr<cTMap>> maps;
    for (int b = 1; b <= ds->GetRasterCount(); b++) {
        maps.emplace_back(ReadBandMap(ds, b, path, gt, projection, ldd));
    }
    QList<cTMap *> result;
    // Ownership moves to the list only after all bands succeeded; the caller must delete the maps.
    for (auto &m : maps) {
        result.append(m.release());
    }
    return result;
}

// Band counts from 0. A file that cannot be opened or a missing band gives default properties and
// no exception, unlike readRasterListProps.
cTMapProps readRasterProps(const QString &path, int band)
{
    const bool ldd = IsLDDFile(path);
    RasterSource ds = OpenReadOnly(path);
    GDALRasterBand *b = ds ? BandAt(*ds, band) : nullptr;
    if (b == nullptr) {
        return cTMapProps();
    }
    return BandProps(*ds, *b, band, path, ldd);
}

RasterBandStats readRasterStats(const QString &path, int band)
{
    RasterSource ds = OpenReadOnly(path);
    GDALRasterBand *b = ds ? BandAt(*ds, band) : nullptr;
    if (b == nullptr) {
        RasterBandStats s;
        // The band asked for is kept even when it does not exist, so a caller can match the answer
        // to its request.
        s.band = band;
        return s;
    }
    return BandStats(*b, band);
}

QList<cTMapProps> readRasterListProps(const QString &path)
{
    const bool ldd = IsLDDFile(path);
    RasterSource ds = OpenWithBandsOrThrow(path);
    QList<cTMapProps> result;
    for (int i = 0; i < ds->GetRasterCount(); i++) {
        result.append(BandProps(*ds, *ds->GetRasterBand(i + 1), i, path, ldd));
    }
    return result;
}

QList<RasterBandStats> readRasterListStats(const QString &path)
{
    RasterSource ds = OpenWithBandsOrThrow(path);
    QList<RasterBandStats> result;
    for (int i = 0; i < ds->GetRasterCount(); i++) {
        result.append(BandStats(*ds->GetRasterBand(i + 1), i));
    }
    return result;
}

// Fills an existing map from a window of the band. If the window and the map differ in size GDAL
// resamples: 1000 by 1000 cells read into a map of 500 by 500 keep about one cell in four. The
// map's own position and cell size are not changed.
void readRasterPixels(const QString &path, cTMap *map, int x0, int y0, int width, int height, int band)
{
    RasterSource ds = OpenWithBandsOrThrow(path);
    GDALRasterBand *b = BandAt(*ds, band);
    if (b == nullptr) {
        Fail(QString("Raster band %1 cannot be read.").arg(path));
    }
    const ScaleOffset so = GetScaleOffset(*b);
    const int xoff = x0 == -1 ? 0 : x0;
    const int yoff = y0 == -1 ? 0 : y0;
    // -1 means the full width of the band, not the rest after x0, so it belongs with an x0 of 0 or
    // -1; the height works alike.
    const int w = width == -1 ? b->GetXSize() : width;
    const int h = height == -1 ? b->GetYSize() : height;
    if (b->RasterIO(GF_Read, xoff, yoff, w, h, map->data.data(), map->nrCols(), map->nrRows(), GDT_Float32, 0, 0,
                    nullptr) != CE_None) {
        Fail(QString("Raster band %1 cannot be read.").arg(path));
    }
    FinishCells(map->data.data(), map->data.nr_cells(), *b, so);
}

cTMap GetRasterFromQByteArrayGTIFF(QByteArray *data)
{
    // One fixed in-memory file name: web tiles decode on the download threads.
    static QMutex fileMutex;
    QMutexLocker lock(&fileMutex);
    // GDAL works directly on these bytes, so the array must not share them with a copy.
    data->detach();
    // FALSE leaves the bytes with the caller: the array must stay alive and unchanged until the
    // unlink. Closing the handle does not remove the file.
    VSIFCloseL(VSIFileFromMemBuffer(ByteArrayFile, reinterpret_cast<GByte *>(data->data()),
                                    static_cast<vsi_l_offset>(data->size()), FALSE));
    MaskedRaster<float> grid;
    QString projection;
    QString failure;
    bool tooLarge = false;
    {
        // The inner block closes the dataset before the file under it is unlinked.
        DatasetPtr ds(static_cast<GDALDataset *>(GDALOpen(ByteArrayFile, GA_ReadOnly)));
        if (!ds) {
            failure = "Map %1 cannot be opened.";
        } else if (ds->GetRasterCount() == 0) {
            failure = "Map %1 does not contain any bands.";
        } else if (!GridFitsInMemory(ByteArrayName, *ds, 1)) {
            // Kept apart from the other failures because its message is already out.
            tooLarge = true;
        } else {
            projection = GetProjectionText(*ds);
            if (!ReadWholeBand(*ds->GetRasterBand(1), grid, GetGeoTransform(*ds), false)) {
                failure = "Raster band %1 cannot be read.";
            }
        }
    }
    // Failures are only noted above, so that control gets here before returning. After this the
    // name no longer refers to the caller's bytes.
    VSIUnlink(ByteArrayFile);
    if (tooLarge) {
        return cTMap();
    }
    if (!failure.isEmpty()) {
        AddMessage(failure.arg(ByteArrayName), 0);
        // A failure gives an empty map and no exception, unlike readRaster.
        return cTMap();
    }
    return cTMap(std::move(grid), projection, ByteArrayName, false);
}

namespace {

// The side files of an old map that a new write must not leave behind.
QStringList StaleSidecars(const QString &path)
{
    const QFileInfo target(path);
    // For "dem.tif" the names are "dem.tif.aux.xml" and "dem.prj", without a folder. Left in
    // place, they would attach old statistics or an old projection to the new cells.
    return {target.fileName() + ".aux.xml", target.completeBaseName() + ".prj"};
}

GDALDriver *DriverByName(const char *name)
{
    // Null for an unknown name, and for every name until InitializeGDAL has registered the
    // drivers.
    return GetGDALDriverManager()->GetDriverByName(name);
}

bool DriverCan(GDALDriver &driver, const char *capability)
{
    return CSLFetchBoolean(driver.GetMetadata(), capability, FALSE) != 0;
}

// Georeference, projection, value scale item and no-data of a written map.
void DescribeDataset(GDALDataset &ds, const cTMap &map, double cellSizeY, double nodata)
{
    double gt[6] = {map.west(), map.cellSize(), 0.0, map.north(), 0.0, cellSizeY};
    ds.SetGeoTransform(gt);
    ds.SetProjection(map._projection.toUtf8().constData());
    // The PCRaster driver picks the value scale of the new file from this item.
    ds.SetMetadataItem("PCRASTER_VALUESCALE", map.AS_IsLDD ? "VS_LDD" : "VS_SCALAR", "");
    ds.GetRasterBand(1)->SetNoDataValue(nodata);
}

// A one-band in-memory dataset holding the given cells.
DatasetPtr MemoryDataset(const cTMap &map, GDALDataType type, void *cells, double cellSizeY, double nodata)
{
    GDALDriver *mem = DriverByName("MEM");
    if (mem == nullptr) {
        return nullptr;
    }
    DatasetPtr ds(mem->Create("", map.nrCols(), map.nrRows(), 1, type, nullptr));
    if (!ds) {
        return nullptr;
    }
    DescribeDataset(*ds, map, cellSizeY, nodata);
    // The cells are copied into the dataset's own memory. writePCRasterRaster needs that, as its
    // byte vector is gone before the dataset is used.
    if (ds->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, map.nrCols(), map.nrRows(), cells, map.nrCols(), map.nrRows(),
                                       type, 0, 0, nullptr) != CE_None) {
        return nullptr;
    }
    return ds;
}

// True when the dataset was closed without an error, at close included.
bool CloseCleanly(DatasetPtr ds)
{
    // Buffered cells may reach the disk only now, so errors can still appear here. Callers reset
    // GDAL's error state beforehand, or an older failure would be counted; warnings do not count.
    ds.reset();
    return CPLGetLastErrorType() < CE_Failure;
}

// Text formats cannot hold the missing bit pattern; they get the no-data value.
std::vector<float> CellsWithNoData(const cTMap &map)
{
    // Works on a copy, so the map keeps its missing cells.
    std::vector<float> cells(map.data._cells);
    for (float &c : cells) {
        if (KRZIsMissingValue(c)) {
            c = WriteNoData;
        }
    }
    return cells;
}

// Truncated toward zero, then its low 8 bits; missing and non-finite cells are 255.
std::vector<GByte> LDDBytes(const cTMap &map)
{
    const size_t n = map.data.nr_cells();
    std::vector<GByte> bytes(n);
    for (size_t i = 0; i < n; i++) {
        const float v = map.data.cell(i);
        const double t = std::trunc(static_cast<double>(v));
        if (KRZIsMissingValue(v) || !std::isfinite(t)) {
            bytes[i] = 255;
            continue;
        }
        // Converting a value outside 0 to 255 straight to a byte would be undefined. 260 gives 4,
        // and -3.5 is cut to -3 and becomes 253.
        double low = std::fmod(t, 256.0);
        if (low < 0.0) {
            low += 256.0;
        }
        bytes[i] = static_cast<GByte>(low);
    }
    return bytes;
}

} // namespace

void writeRaster(const cTMap &map, const QString &path, const QString &format)
{
    // An empty map is skipped without a message, and no file is touched.
    if (map.nrRows() == 0 || map.nrCols() == 0) {
        return;
    }
    if (path.isEmpty()) {
        throw 1;
    }
    GDALDriver *driver = DriverByName(format.toLatin1().constData());
    if (driver == nullptr) {
        Fail(QString("Format driver %1 not available.").arg(format));
    }
    // GDAL matches driver names without regard to case.
    if (format.compare("PCRaster", Qt::CaseInsensitive) == 0) {
        writePCRasterRaster(map, path);
        return;
    }
    // Either ability is enough, because writeGDALRaster has a way for both.
    if (!DriverCan(*driver, GDAL_DCAP_CREATE) && !DriverCan(*driver, GDAL_DCAP_CREATECOPY)) {
        Fail(QString("Format driver %1 cannot be used to create datasets.").arg(format));
    }
    writeGDALRaster(map, path, *driver);
}

void writeGDALRaster(const cTMap &map, const QString &path, GDALDriver &driver)
{
    const QString createFailure = "Dataset cannot be created." + path;
    const QString writeFailure = QString("Raster band %1 cannot be written.").arg(path);
    // GDAL gets the staged path, not the target; Commit is reached only after the cells were
    // written and the file closed.
    StagedWrite staged(path);
    if (!staged.IsReady()) {
        Fail(createFailure);
    }
    const QByteArray target = GDALPath(staged.Path());
    const int cols = map.nrCols();
    const int rows = map.nrRows();
    if (DriverCan(driver, GDAL_DCAP_CREATE)) {
        DatasetPtr ds(driver.Create(target.constData(), cols, rows, 1, GDT_Float32, nullptr));
        if (!ds) {
            Fail(createFailure);
        }
        // Described before the cells are written, since some formats fix their header with the
        // first cells.
        DescribeDataset(*ds, map, map.cellSizeY(), WriteNoData);
        // Reset after the description: a format that cannot store a projection or a no-data value
        // must not make the write count as failed.
        CPLErrorReset();
        const CPLErr err = ds->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, cols, rows,
                                                          const_cast<float *>(map.data.data()), cols, rows,
                                                          GDT_Float32, 0, 0, nullptr);
        // The close stands first so that it happens even when writing failed, and the file is no
        // longer open when Fail throws.
        if (!CloseCleanly(std::move(ds)) || err != CE_None) {
            Fail(writeFailure);
        }
    } else {
        std::vector<float> cells = CellsWithNoData(map);
        DatasetPtr mem = MemoryDataset(map, GDT_Float32, cells.data(), map.cellSizeY(), WriteNoData);
        if (!mem) {
            Fail(writeFailure);
        }
        CPLErrorReset();
        // FALSE turns strict mode off, so the driver may adapt what its format cannot hold
        // exactly.
        DatasetPtr ds(driver.CreateCopy(target.constData(), mem.get(), FALSE, nullptr, nullptr, nullptr));
        if (!ds) {
            Fail(createFailure);
        }
        if (!CloseCleanly(std::move(ds))) {
            Fail(writeFailure);
        }
    }
    if (!staged.Commit(StaleSidecars(path))) {
        Fail(writeFailure);
    }
}

void writePCRasterRaster(const cTMap &map, const QString &path)
{
    const QString createFailure = QString("Dataset %1 cannot be created.").arg(path);
    const QString writeFailure = "rputsomecells write ERROR with " + path;
    GDALDriver *driver = DriverByName("PCRaster");
    StagedWrite staged(path);
    if (driver == nullptr || !staged.IsReady()) {
        Fail(createFailure);
    }
    // The format stores one cell size, with y decreasing downwards.
    const double cellSizeY = -map.cellSize();
    DatasetPtr mem;
    // Direction maps are stored as bytes with 255 for missing; other maps go out as floats.
    if (map.AS_IsLDD) {
        std::vector<GByte> bytes = LDDBytes(map);
        mem = MemoryDataset(map, GDT_Byte, bytes.data(), cellSizeY, 255.0);
    } else {
        mem = MemoryDataset(map, GDT_Float32, const_cast<float *>(map.data.data()), cellSizeY, WriteNoData);
    }
    if (!mem) {
        Fail(createFailure);
    }
    CPLErrorReset();
    DatasetPtr ds(driver->CreateCopy(GDALPath(staged.Path()).constData(), mem.get(), FALSE, nullptr, nullptr,
                                     nullptr));
    if (!ds) {
        // The driver writes the cells inside CreateCopy: a file that is there
        // was created, and its cells could not be written.
        Fail(QFileInfo::exists(staged.Path()) ? writeFailure : createFailure);
    }
    // The order of the two tests matters: Commit is not tried on a file that did not close
    // cleanly.
    if (!CloseCleanly(std::move(ds)) || !staged.Commit(StaleSidecars(path))) {
        Fail(writeFailure);
    }
}

namespace {

// The numbered name of a series step: "hf" at step 1 gives "hf000000.001".
QString MapSeriesFileName(const QString &name, int step)
{
    QString file = name + "00000000";
    // "discharge" is cut to "dischar", while "hf" is filled up to "hf00000".
    file.remove(7, 10);
    QString number = QString("%1").arg(step, 4, 10, QChar('0'));
    // Step 1234 becomes "1.234", so "hf" gives "hf000001.234": the thousands digit is the last one
    // before the dot.
    number.insert(1, ".");
    return file + number;
}

// Replaces the target only after the whole copy succeeded; a copy onto the
// file itself changes nothing.
bool CopyOver(const QString &from, const QString &to)
{
    const QString canonicalFrom = QFileInfo(from).canonicalFilePath();
    // A file that does not exist has an empty canonical path. Without the first test two missing
    // files would look the same and be reported as copied.
    if (!canonicalFrom.isEmpty() && canonicalFrom == QFileInfo(to).canonicalFilePath()) {
        return true;
    }
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        return false;
    }
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly)) {
        return false;
    }
    QByteArray chunk;
    // Reads 1 MiB at a time. An empty chunk means the end or a read error, and the test after the
    // loop tells them apart.
    while (!(chunk = source.read(1 << 20)).isEmpty()) {
        if (target.write(chunk) != chunk.size()) {
            target.cancelWriting();
            return false;
        }
    }
    if (source.error() != QFileDevice::NoError) {
        target.cancelWriting();
        return false;
    }
    return target.commit();
}

void CopyFileTo(const QString &from, const QString &to, const QString &folder, const QString &fromTo)
{
    // Creates only the last folder of the path. A failure is reported but does not stop the copy,
    // which then gives its own message; nothing is thrown.
    if (!QDir(folder).exists() && !QDir().mkdir(folder)) {
        AddMessageS("Could not create target directory for copy: from " + fromTo, 3);
    }
    if (!CopyOver(from, to)) {
        AddMessageS("Could not copy: from " + fromTo, 3);
    }
}

} // namespace

void WriteMapSeries(const cTMap &map, const QString &folder, const QString &name, int step, const QString &format)
{
    // A name with a dot is taken as a complete file name, and the step is then ignored.
    const QString file = name.contains(".") ? name : MapSeriesFileName(name, step);
    // No separator is inserted, so folder has to end with one; CopyMap adds its own.
    writeRaster(map, folder + file, format);
}

void CopyMap(const QString &dir1, const QString &file1, const QString &dir2, const QString &file2)
{
    const QString from = dir1 + "/" + file1;
    const QString to = dir2 + "/" + file2;
    CopyFileTo(from, to, dir2, from + "  to: " + to);
}

void CopyMapByPath(const QString &path1, const QString &path2)
{
    // The folder comes from the target path, made absolute, so a bare file name is copied into the
    // current directory.
    CopyFileTo(path1, path2, QFileInfo(path2).absolutePath(), path1 + " to " + path2);
}
