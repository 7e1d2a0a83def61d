#pragma once

#include "math/krzvector.h"
#include "spatial/geo/geoprojection.h"
#include "spatial/geo/raster/ctmap.h"
#include "spatial/geometry/boundingbox.h"

#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>

class OpenGLCLTexture;

// The cells of a raster band that a box covers: first column and row, and
// their counts (never 0 for a provider with data).
struct RasterCellWindow
{
    int c0 = 0;
    int r0 = 0;
    int nc = 0;
    int nr = 0;
};

// The source of raster values behind a streamed raster layer: a list of
// files read on demand (one per time step, or two paired lists giving two
// bands), or maps held in memory per time step and band. Members are public:
// the layer, the world window and the paint editor read them.
//
// Threads: the render thread draws while the GUI thread asks for ranges and
// time series, and a native provider rebuilds its statistics every frame, so
// the caches and statistics are guarded by m_Mutex. It is never held during a
// file read. Band indexes outside the provider's bands are absent bands: no
// texture, map or cells, zero statistics.
class RasterDataProvider
{
public:
    QList<QString> m_FilesOrg;
    QList<QString> m_Files;
    QList<QString> m_Files2;
    cTMapProps m_Props;
    RasterBandStats m_Stats;
    bool m_HasTime = false;
    int m_MinTime = 0;
    int m_MaxTime = 0;
    QList<int> m_Times;
    bool m_IsNative = false;
    bool m_IsOwned = false;
    bool m_IsFile = false;
    bool m_HasFile = false;
    bool m_HasData = false;
    bool m_IsDuo = false;
    bool m_IsMemoryMap = false;
    bool m_IsSaveAble = false;
    QList<QList<cTMap *>> m_MMaps;
    QList<QList<RasterBandStats>> m_MBandStats;
    QList<QList<cTMapProps>> m_MBandProps;
    QList<RasterBandStats> m_BandStats;
    QList<cTMapProps> m_BandProps;
    QList<RasterBandStats> m_TBandStats;
    QList<QList<OpenGLCLTexture *>> m_Textures;

    RasterDataProvider() = default;
    RasterDataProvider(QList<QString> file_paths, bool duo);
    // Maps and textures indexed [time step][band]; textures are never freed here.
    RasterDataProvider(QList<QList<cTMap *>> Maps, QList<QList<OpenGLCLTexture *>> Textures, bool duo, bool own);
    RasterDataProvider(const RasterDataProvider &) = delete;
    RasterDataProvider &operator=(const RasterDataProvider &) = delete;

    cTMapProps GetBandProps(int band);
    RasterBandStats GetBandStats(int band, bool all_time);
    void UpdateBandStats();

    // Throws the reader's integer when a file cannot be read; nothing read is kept then.
    bool SetInMemory();

    // The whole cells covering b (within 1e-6 of a cell edge counts as on it),
    // clamped to the raster: one edge cell when b lies outside it.
    RasterCellWindow GetCellWindow(BoundingBox b, int band);
    // Reads the cells of GetCellWindow(b) into raster, resampled to its size,
    // and sets *donesign under m2. A time index outside the files or an absent
    // band reads nothing and leaves the flag. Throws the reader's integer.
    void FillValuesToRaster(BoundingBox b, cTMap *raster, QMutex *m, bool *donesign, QMutex *m2, int band,
                            int timeindex);
    // Outside the raster: the nearest edge cell. Missing or absent: NaN.
    // Throws the reader's integer in file mode.
    double GetValueAtLocation(KRZVector2 pos, int mode, int band, int timeindex);
    QList<double> GetTimeSeries(KRZVector2 loc, int band);

    int GetBandCount() const { return m_IsDuo ? 2 : m_Props.bands; }
    bool HasTime() const { return m_HasTime; }
    QList<int> GetTimes() const { return m_Times; }
    int GetMinTime() const { return m_MinTime; }
    int GetMaxTime() const { return m_MaxTime; }
    int GetClosestTimeIndex(float time) const;

    cTMap *GetMemoryMap(int band, int timeindex) const;
    OpenGLCLTexture *GetTexture(int band, int timeindex) const;

    double GetCellSizeX(int band) { return GetBandProps(band).cellsizex; }
    double GetCellSizeY(int band) { return GetBandProps(band).cellsizey; }
    int GetTotalSizeX(int band) { return GetBandProps(band).sizex; }
    int GetTotalSizeY(int band) { return GetBandProps(band).sizey; }
    BoundingBox GetBoundingBox() const;
    GeoProjection GetProjection() const;

    bool IsLDD() const { return m_Props.is_ldd; }
    bool IsDuoMap() const { return m_IsDuo; }
    bool IsMemoryMap() const { return m_IsMemoryMap; }
    bool IsNative() const { return m_IsNative; }
    bool IsSaveAble() const { return m_IsSaveAble; }
    bool IsEditable() const { return m_IsMemoryMap && !m_IsDuo && !m_HasTime; }
    QString GetFilePathAtTime(int) const { return QString(); }

    void Destroy();

    bool Save(QJsonObject *obj);
    bool load(QJsonObject *obj);

    void RasterDataProviderInitFromFileList(QList<QString> file_paths, bool duo);
    void RasterDataProviderInitFromMemList(QList<QList<cTMap *>> Maps, bool duo, bool own);
    void SetAsDuo();

private:
    mutable QMutex m_Mutex;

    bool HasBand(int band) const { return band >= 0 && band < GetBandCount(); }
    // The file and its band that hold band `band` at a time step.
    QString FileOf(int band, int timeindex, int *fileband) const;
    void ComputeMemoryStats();
};
