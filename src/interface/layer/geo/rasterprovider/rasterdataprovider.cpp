/*
 * Serves a raster's values, statistics and grid from files read on demand or from maps held in
 * memory, indexed by band and time step. One of the two init functions fills the state first; the
 * value and property getters then choose between maps and files by m_IsMemoryMap, and SetInMemory
 * moves a file provider over to maps. A location or box becomes cells through GetCellWindow, and
 * FileOf turns band and step into a file and its band. m_Mutex guards the cached properties and
 * statistics, while file reads and cell scans run outside it.
 */
#include "interface/layer/geo/rasterprovider/rasterdataprovider.h"

#include "common/error/krzerror.h"
#include "io/gdal/iogdal.h"
#include "io/serialization/krzserialize.h"

#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

namespace {

const int CacheSize = 4;

// Minimum of minima, maximum of maxima, mean of spreads and of means.
RasterBandStats WholeTime(const QList<RasterBandStats> &steps)
{
    // No steps leave min at 1e31 and max at -1e31, with NaN for the rest. The spread is the plain
    // mean of the steps' deviations, not the deviation of all cells pooled: steps with 2 and 4
    // give 3.
    RasterBandStats s;
    s.min = 1e31;
    s.max = -1e31;
    double spread = 0.0;
    double mean = 0.0;
    for (const RasterBandStats &st : steps) {
        s.min = std::min(s.min, st.min);
        s.max = std::max(s.max, st.max);
        spread += st.stdev;
        mean += st.mean;
    }
    const double n = steps.size();
    s.stdev = n > 0 ? spread / n : std::numeric_limits<double>::quiet_NaN();
    s.mean = n > 0 ? mean / n : std::numeric_limits<double>::quiet_NaN();
    s.band = 0;
    return s;
}

// The step's digits joined in front of a numeric suffix; the step index
// when either does not convert.
int TimeOfFile(const QString &path, int step)
{
    const QFileInfo info(path);
    bool ok = false;
    info.suffix().toInt(&ok);
    if (!ok) {
        return step;
    }
    // For rain001.012 the suffix 012 gets the base's digits in front, 001012, and the time is
    // 1012; rain001.tif has no numeric suffix and keeps its step index. Walking the base backwards
    // while prepending keeps its digits in order. A number too large for int also falls back to
    // the index.
    QString joined = info.suffix();
    const QString base = info.completeBaseName();
    for (int i = base.size() - 1; i >= 0; i--) {
        if (base.at(i).isDigit()) {
            joined.prepend(base.at(i));
        }
    }
    const int t = joined.toInt(&ok);
    return ok ? t : step;
}

// Positions within this much of a cell edge are on it; a position that is
// not a number (a zero cell size) is the first edge.
double Snapped(double p)
{
    if (std::isnan(p)) {
        return 0.0;
    }
    // Without the snap, rounding noise would shift the window: 2.9999999 would be floored to cell
    // 2, and an upper edge of 4.0000001 would take in cell 4.
    const double r = std::round(p);
    return std::abs(p - r) < 1e-6 ? r : p;
}

// First cell and count covering [a, b] (cell units, either order) on an axis
// of n cells: never empty, inside 0 .. n.
void CoverCells(double a, double b, int n, int *first, int *count)
{
    // With n = 10, the range 2.5 to 4.5 covers cells 2 to 4, so first is 2 and count 3. The lower
    // bound c0 + 1 makes a zero-width range one cell, and a range wholly outside ends on the
    // nearest edge cell: -5 to -5 gives cell 0.
    const double lo = Snapped(std::min(a, b));
    const double hi = Snapped(std::max(a, b));
    const double c0 = std::clamp(std::floor(lo), 0.0, double(std::max(n - 1, 0)));
    const double c1 = std::clamp(std::ceil(hi), c0 + 1.0, double(std::max(n, 1)));
    *first = int(c0);
    *count = int(c1 - c0);
}

RasterBandStats StatsOf(const cTMap *map, int band)
{
    RasterBandStats s = map->GetRasterBandStats(true);
    s.band = band;
    return s;
}

cTMapProps PropsOf(const cTMap *map, int bands, int band)
{
    cTMapProps p = map->GetRasterProps();
    p.bands = bands;
    p.band = band;
    return p;
}

// Puts an entry at the front of a most-recent-first cache.
template <typename T>
void Remember(QList<T> &cache, const T &entry)
{
    cache.prepend(entry);
    if (cache.size() > CacheSize) {
        cache.removeLast();
    }
}

} // namespace

RasterDataProvider::RasterDataProvider(QList<QString> file_paths, bool duo)
{
    RasterDataProviderInitFromFileList(file_paths, duo);
}

RasterDataProvider::RasterDataProvider(QList<QList<cTMap *>> Maps, QList<QList<OpenGLCLTexture *>> Textures,
                                       bool duo, bool own)
{
    RasterDataProviderInitFromMemList(Maps, duo, own);
    m_IsNative = true;
    m_Textures = Textures;
}

void RasterDataProvider::RasterDataProviderInitFromFileList(QList<QString> file_paths, bool duo)
{
    m_IsNative = false;
    m_IsOwned = true;
    m_IsFile = true;
    if (file_paths.isEmpty()) {
        return;
    }
    const cTMapProps first = readRasterProps(file_paths.first(), 0);
    if (!first.can_be_read) {
        return;
    }
    m_HasData = true;
    m_Props = first;
    m_Props.can_be_read = true;
    m_Stats = readRasterStats(file_paths.first(), 0);
    m_BandProps = {m_Props};
    m_BandStats = {m_Stats};

    for (int i = 0; i < file_paths.size();) {
        if (readRasterProps(file_paths.at(i), 0).equals(first)) {
            i++;
        } else {
            file_paths.removeAt(i);
        }
    }
    m_IsSaveAble = true;
    // m_FilesOrg keeps the full list for Save, as SetAsDuo splits m_Files in two.
    m_FilesOrg = file_paths;
    m_Files = file_paths;

    if (duo) {
        SetAsDuo();
    }
    if (m_FilesOrg.size() <= 1) {
        return;
    }
    m_HasTime = true;
    for (int j = 0; j < m_Files.size(); j++) {
        m_Times.append(TimeOfFile(m_Files.at(j), j));
    }
    m_MinTime = *std::min_element(m_Times.begin(), m_Times.end());
    m_MaxTime = *std::max_element(m_Times.begin(), m_Times.end());

    // The whole-time statistics read every file here, once per band, so the cost of opening a
    // series grows with files times bands. A duo gets two entries, one for each half of the list.
    if (m_IsDuo) {
        for (const QList<QString> *files : {&m_Files, &m_Files2}) {
            QList<RasterBandStats> steps;
            for (const QString &f : *files) {
                steps.append(readRasterStats(f, 0));
            }
            m_TBandStats.append(WholeTime(steps));
        }
    } else {
        for (int b = 0; b < m_Props.bands; b++) {
            QList<RasterBandStats> steps;
            for (const QString &f : m_Files) {
                steps.append(readRasterStats(f, b));
            }
            m_TBandStats.append(WholeTime(steps));
        }
    }
}

// The first half of the list becomes band 0 and the second half band 1: six files give the steps
// (0, 3), (1, 4) and (2, 5). Files with several bands, or an odd number of files, leave the
// provider an ordinary series. m_Files2 must be taken first, since the line after it shortens
// m_Files.
void RasterDataProvider::SetAsDuo()
{
    const int n = m_Files.size();
    if (m_Props.bands != 1 || n < 2 || n % 2 != 0) {
        return;
    }
    m_Files2 = m_Files.mid(n / 2);
    m_Files = m_Files.mid(0, n / 2);
    m_IsDuo = true;
}

void RasterDataProvider::RasterDataProviderInitFromMemList(QList<QList<cTMap *>> Maps, bool duo, bool own)
{
    m_IsFile = false;
    m_IsOwned = own;
    m_IsNative = false;
    m_IsMemoryMap = true;
    m_HasData = true;

    // A failed check only clears m_HasData; the return further down then leaves m_MMaps unset, so
    // a rejected request has no maps to serve.
    const auto fail = [this](const char *why) {
        AddMessage(QString("error in adding maps: ") + why, 0);
        m_HasData = false;
    };
    const auto hasNull = [&Maps]() {
        for (const QList<cTMap *> &step : Maps) {
            if (step.contains(nullptr)) {
                return true;
            }
        }
        return false;
    };
    if (Maps.isEmpty() || Maps.first().isEmpty()) {
        fail("Zero bands in map add request!");
    } else if (hasNull()) {
        // A model that has not made its display maps yet: a layer without data, not a crash.
        fail("A map of the map add request does not exist!");
    } else if (duo && Maps.first().size() != 2) {
        fail("Duo map does not have 2 bands!");
    } else {
        const QList<cTMap *> &step0 = Maps.first();
        m_Props = PropsOf(step0.first(), step0.size(), 0);
        for (int j = 1; j < step0.size(); j++) {
            if (!step0.at(j)->GetRasterProps().equals(m_Props)) {
                fail("Timeseries are not all of equal raster size!");
                break;
            }
        }
        // ComputeMemoryStats indexes every step by the first step's band count, so a shorter step
        // must not get through.
        for (int i = 1; i < Maps.size(); i++) {
            if (Maps.at(i).size() != step0.size()) {
                fail("Timeseries are not all of equal band count!");
                break;
            }
        }
    }
    if (Maps.size() >= 2) {
        m_HasTime = true;
        for (int i = 0; i < Maps.size(); i++) {
            m_Times.append(i);
        }
        m_MinTime = 0;
        m_MaxTime = Maps.size() - 1;
    }
    if (!m_HasData) {
        return;
    }
    m_IsDuo = duo;
    m_HasTime = true;
    m_MMaps = Maps;
    for (const QList<cTMap *> &step : m_MMaps) {
        QList<cTMapProps> props;
        for (int j = 0; j < step.size(); j++) {
            props.append(PropsOf(step.at(j), step.size(), j));
        }
        m_MBandProps.append(props);
    }
    ComputeMemoryStats();
}

// Per-step statistics of the maps and their whole-time aggregate. The cells
// are read without the lock; only the swap of the lists holds it.
void RasterDataProvider::ComputeMemoryStats()
{
    QList<QList<RasterBandStats>> perStep;
    for (const QList<cTMap *> &step : m_MMaps) {
        QList<RasterBandStats> stats;
        for (int j = 0; j < step.size(); j++) {
            stats.append(StatsOf(step.at(j), j));
        }
        perStep.append(stats);
    }
    QList<RasterBandStats> whole;
    const int bands = perStep.isEmpty() ? 0 : perStep.first().size();
    for (int b = 0; b < bands; b++) {
        QList<RasterBandStats> steps;
        for (const QList<RasterBandStats> &s : perStep) {
            steps.append(s.at(b));
        }
        whole.append(WholeTime(steps));
    }
    QMutexLocker lock(&m_Mutex);
    m_MBandStats = perStep;
    m_TBandStats = whole;
}

cTMapProps RasterDataProvider::GetBandProps(int band)
{
    if (band == 0) {
        QMutexLocker lock(&m_Mutex);
        return m_Props;
    }
    if (!HasBand(band)) {
        return cTMapProps();
    }
    {
        QMutexLocker lock(&m_Mutex);
        if (m_IsMemoryMap) {
            return m_MBandProps.isEmpty() || band >= m_MBandProps.first().size() ? cTMapProps()
                                                                                : m_MBandProps.first().at(band);
        }
        for (const cTMapProps &p : m_BandProps) {
            if (p.band == band) {
                return p;
            }
        }
    }
    // The lock is released during the file read so that other callers do not wait for it. Two
    // threads that miss the same band at once both read it and both store it.
    cTMapProps p;
    if (m_IsDuo) {
        p = readRasterProps(m_Files2.first(), 0);
        // These properties were read as band 0 of the second file; without the new number the
        // cache lookup for band 1 would not find them.
        p.band = 1;
    } else {
        p = readRasterProps(m_Files.first(), band);
    }
    QMutexLocker lock(&m_Mutex);
    Remember(m_BandProps, p);
    return p;
}

RasterBandStats RasterDataProvider::GetBandStats(int band, bool all_time)
{
    if (!HasBand(band)) {
        return RasterBandStats();
    }
    {
        QMutexLocker lock(&m_Mutex);
        // Whole-time figures are returned only from here; everything below describes the first
        // step alone.
        if (m_HasTime && all_time) {
            return band < m_TBandStats.size() ? m_TBandStats.at(band) : RasterBandStats();
        }
        if (band == 0) {
            return m_Stats;
        }
        if (m_IsMemoryMap) {
            return m_MBandStats.isEmpty() || band >= m_MBandStats.first().size() ? RasterBandStats()
                                                                                : m_MBandStats.first().at(band);
        }
        for (const RasterBandStats &s : m_BandStats) {
            if (s.band == band) {
                return s;
            }
        }
    }
    RasterBandStats s;
    if (m_IsDuo) {
        s = readRasterStats(m_Files2.first(), 0);
        s.band = 1;
    } else {
        s = readRasterStats(m_Files.first(), band);
        s.band = band;
    }
    QMutexLocker lock(&m_Mutex);
    Remember(m_BandStats, s);
    return s;
}

void RasterDataProvider::UpdateBandStats()
{
    if (m_IsNative) {
        // ComputeMemoryStats takes m_Mutex itself, so it has to finish before the lock below. Only
        // a native provider's cells are scanned again; otherwise the stored per-step figures are
        // used as they are.
        ComputeMemoryStats();
    }
    QMutexLocker lock(&m_Mutex);
    if (!m_MBandStats.isEmpty() && !m_MBandStats.first().isEmpty()) {
        m_Stats = m_MBandStats.first().first();
    }
}

bool RasterDataProvider::SetInMemory()
{
    if (m_IsMemoryMap) {
        return true;
    }
    if (m_Files.isEmpty()) {
        return false;
    }
    // Every map read is in maps at once, so that a later failure frees it.
    QList<QList<cTMap *>> maps;
    QList<QList<cTMapProps>> props;
    QList<QList<RasterBandStats>> stats;
    const auto discard = [&maps]() {
        for (const QList<cTMap *> &step : maps) {
            qDeleteAll(step);
        }
    };
    try {
        for (int i = 0; i < m_Files.size(); i++) {
            QList<QString> files = {m_Files.at(i)};
            // The second file's maps follow the first's in the same step, so index 1 in memory is
            // band 1, as it is when streaming.
            if (m_IsDuo) {
                files.append(m_Files2.at(i));
            }
            maps.append(QList<cTMap *>());
            props.append(QList<cTMapProps>());
            stats.append(QList<RasterBandStats>());
            for (const QString &f : files) {
                maps.last().append(readRasterList(f));
                props.last().append(readRasterListProps(f));
                stats.last().append(readRasterListStats(f));
            }
            if (maps.last().isEmpty() || maps.last().first() == nullptr) {
                discard();
                return false;
            }
        }
    } catch (...) {
        discard();
        throw;
    }
    // The members change only here, after every step has been read, so a failure leaves the
    // provider streaming from its files.
    QMutexLocker lock(&m_Mutex);
    m_MMaps = maps;
    m_MBandProps = props;
    m_MBandStats = stats;
    m_IsMemoryMap = true;
    return true;
}

// The window counts cells of band 0's grid, while the extent comes from the band asked for. Sizes
// are signed: with uly 100 and ten rows of -10, a box from y 55 to 75 gives the positions 4.5 and
// 2.5, and CoverCells sorts them into r0 = 2 and nr = 3.
RasterCellWindow RasterDataProvider::GetCellWindow(BoundingBox b, int band)
{
    const cTMapProps p = GetBandProps(band);
    const int W = m_Props.sizex;
    const int H = m_Props.sizey;
    const double wb = double(p.sizex) * p.cellsizex;
    const double hb = double(p.sizey) * p.cellsizey;
    RasterCellWindow w;
    CoverCells((b.GetMinX() - m_Props.ulx) / wb * W, (b.GetMaxX() - m_Props.ulx) / wb * W, W, &w.c0, &w.nc);
    CoverCells((b.GetMinY() - m_Props.uly) / hb * H, (b.GetMaxY() - m_Props.uly) / hb * H, H, &w.r0, &w.nr);
    return w;
}

QString RasterDataProvider::FileOf(int band, int timeindex, int *fileband) const
{
    // In a duo the second band is band 0 of the other file. The caller must have checked
    // timeindex, as at() requires a valid index.
    if (m_IsDuo && band >= 1) {
        *fileband = 0;
        return m_Files2.at(timeindex);
    }
    *fileband = band;
    return m_Files.at(timeindex);
}

void RasterDataProvider::FillValuesToRaster(BoundingBox b, cTMap *raster, QMutex *, bool *donesign, QMutex *m2,
                                            int band, int timeindex)
{
    // A step or band out of range returns without setting donesign, so a waiting caller gets no
    // signal. A provider built from maps has no files and ends here too.
    if (timeindex < 0 || timeindex >= m_Files.size() || !HasBand(band)) {
        return;
    }
    const RasterCellWindow w = GetCellWindow(b, band);
    int fileband = 0;
    const QString file = FileOf(band, timeindex, &fileband);
    readRasterPixels(file, raster, w.c0, w.r0, w.nc, w.nr, fileband);
    if (m2 != nullptr) {
        // The flag is raised only once the pixels are in raster, and under m2 when it is given, so
        // whoever sees it true under that mutex can read the cells.
        QMutexLocker lock(m2);
        *donesign = true;
    } else {
        *donesign = true;
    }
}

double RasterDataProvider::GetValueAtLocation(KRZVector2 pos, int, int band, int timeindex)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (!m_HasData || !HasBand(band) || timeindex < 0) {
        return nan;
    }
    // The cell under the point: the one-cell window of a zero-sized box.
    const RasterCellWindow w = GetCellWindow(BoundingBox(pos.x, pos.x, pos.y, pos.y), band);
    float v = 0.0f;
    if (m_IsMemoryMap) {
        const cTMap *map = GetMemoryMap(band, timeindex);
        // The window counts cells of band 0's grid, so it is checked against this map's own size
        // before data is indexed, row first.
        if (map == nullptr || w.r0 >= map->nrRows() || w.c0 >= map->nrCols()) {
            return nan;
        }
        v = map->data[w.r0][w.c0];
    } else {
        if (timeindex >= m_Files.size()) {
            return nan;
        }
        int fileband = 0;
        const QString file = FileOf(band, timeindex, &fileband);
        cTMap cell(MaskedRaster<float>(1, 1, 0.0, 0.0, 1.0), QString(), QString(), false);
        readRasterPixels(file, &cell, w.c0, w.r0, 1, 1, fileband);
        v = cell.data[0][0];
    }
    return KRZIsMissingValue(v) ? nan : double(v);
}

QList<double> RasterDataProvider::GetTimeSeries(KRZVector2 loc, int band)
{
    QList<double> values;
    if (m_HasTime) {
        // Each time step adds one value, NaN where there is none, so the list stays aligned with
        // m_Times. When streaming, each value is a separate file read.
        for (int t = 0; t < m_Times.size(); t++) {
            values.append(GetValueAtLocation(loc, 0, band, t));
        }
    }
    return values;
}

int RasterDataProvider::GetClosestTimeIndex(float time) const
{
    if (!m_HasTime) {
        return 0;
    }
    int best = 0;
    float distance = 1e31f;
    for (int i = 0; i < m_Times.size(); i++) {
        const float d = std::abs(time - float(m_Times.at(i)));
        // The strict comparison keeps the earlier index on a tie: times 0 and 10 asked for 5 give
        // index 0. The result is a position in m_Times, not a time.
        if (d < distance) {
            distance = d;
            best = i;
        }
    }
    return best;
}

cTMap *RasterDataProvider::GetMemoryMap(int band, int timeindex) const
{
    if (!m_IsMemoryMap || timeindex < 0 || timeindex >= m_MMaps.size() || band < 0 ||
        band >= m_MMaps.at(timeindex).size()) {
        return nullptr;
    }
    return m_MMaps.at(timeindex).at(band);
}

OpenGLCLTexture *RasterDataProvider::GetTexture(int band, int timeindex) const
{
    if (timeindex < 0 || timeindex >= m_Textures.size() || band < 0 || band >= m_Textures.at(timeindex).size()) {
        return nullptr;
    }
    return m_Textures.at(timeindex).at(band);
}

BoundingBox RasterDataProvider::GetBoundingBox() const
{
    return BoundingBox(m_Props.ulx, m_Props.ulx + m_Props.sizex * m_Props.cellsizex, m_Props.uly,
                       m_Props.uly + m_Props.sizey * m_Props.cellsizey);
}

GeoProjection RasterDataProvider::GetProjection() const
{
    return GeoProjection::FromString(m_Props.projection);
}

void RasterDataProvider::Destroy()
{
    // Borrowed maps are only forgotten, owned ones deleted. Clearing the list makes a second call
    // delete nothing and GetMemoryMap return null from then on.
    if (m_IsOwned && m_IsMemoryMap) {
        for (const QList<cTMap *> &step : m_MMaps) {
            qDeleteAll(step);
        }
    }
    m_MMaps.clear();
}

bool RasterDataProvider::Save(QJsonObject *obj)
{
    if (m_IsSaveAble) {
        // The full list is written because load runs the file initialisation again and SetAsDuo
        // halves it there; writing m_Files would lose a duo's second band.
        KRZSerialize::FromQListString(obj, "rasterfiles", m_FilesOrg);
        KRZSerialize::FromBool(obj, "is_duo", m_IsDuo);
        KRZSerialize::FromBool(obj, "is_memory", m_IsMemoryMap);
    }
    return true;
}

bool RasterDataProvider::load(QJsonObject *obj)
{
    QList<QString> files;
    KRZSerialize::ToQListString(obj, "rasterfiles", files);
    std::cout << "raster files load: " << files.size() << (files.isEmpty() ? QString() : files.first()).toStdString()
              << std::endl;
    bool duo = false;
    KRZSerialize::ToBool(obj, "is_duo", duo, false);
    RasterDataProviderInitFromFileList(files, duo);
    bool memory = false;
    KRZSerialize::ToBool(obj, "is_memory", memory, false);
    if (memory && m_HasData) {
        // A file that cannot be read keeps the provider streaming; the reader
        // has logged why.
        try {
            // This needs the file lists set up by the initialisation above. Only an int exception
            // is absorbed; others pass on to the caller.
            SetInMemory();
        } catch (int) {
        }
    }
    return true;
}
