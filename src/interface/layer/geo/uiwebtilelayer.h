#pragma once

#include "interface/layer/geo/tileserverinfo.h"
#include "interface/layer/geo/uigeolayer.h"

#include <QList>
#include <QMutex>

#include <memory>
#include <vector>

class DownloadManager;
class DownloadTask;
class OpenGLCLTexture;

// One tile held by a web tile layer.
struct TileInfo
{
    // Wanted by the latest tile choice; cleared by each frame's trimming.
    bool is_in = false;
    // In the current view at the chosen level; cleared by each frame's trimming.
    bool is_in_current = false;
    int x = 0;
    int y = 0;
    // The level's index in the description.
    int z = 0;
    bool is_done = false;
    // The layer's: released with the tile, on the task's own thread.
    DownloadTask *download = nullptr;
    bool is_gl_created = false;
    bool is_used_cache = false;
    bool do_draw = false;
    int pixx = 0;
    int pixy = 0;
    float csx = 0.0f;
    float csy = 0.0f;
    float sx = 0.0f;
    float sy = 0.0f;
    float north = 0.0f;
    float west = 0.0f;
    // pixx * pixy values each, top row first; shared by the copies the
    // drawing order makes.
    std::shared_ptr<std::vector<float>> red;
    std::shared_ptr<std::vector<float>> green;
    std::shared_ptr<std::vector<float>> blue;
    OpenGLCLTexture *T_R = nullptr;
    OpenGLCLTexture *T_G = nullptr;
    OpenGLCLTexture *T_B = nullptr;
};

// Coarser levels first.
inline bool TileInfoCompare(const TileInfo &a, const TileInfo &b) { return a.z < b.z; }

// The extent a view wants covered, in the server's projection.
struct TileViewExtent
{
    double minx = 0.0;
    double maxx = 0.0;
    double miny = 0.0;
    double maxy = 0.0;
    float scr_pixwidth = 1.0f;
};

// The level and tiles a view wants; no GL or network.
struct TileChoice
{
    int level = 0;
    // New records in column order, rows ascending within a column.
    QList<TileInfo> wanted;
};

// A choice never wants more tiles than this; a larger range wants none.
constexpr int MaxTilesPerChoice = 4096;

TileChoice ChooseTiles(const TileServerInfo &info, const TileViewExtent &view);

// The per-frame trimming of the held tiles (newest first): undone tiles no
// longer wanted, and tiles not wanted beyond the cache size, move to
// `removed`; every flag of the tile choice is then cleared.
void TrimTiles(QList<TileInfo> &held, int cache_size, QList<TileInfo> &removed);

// Releases a task and its reply on the threads that own them: a running
// reply is aborted there, then both are deleted later. Safe from any thread.
void ReleaseDownloadLater(DownloadTask *task);

// Web map tiles ("WebTileLayer"): imagery in the colour pass, GeoTIFF
// elevation in the elevation pass. Tiles are chosen on the render thread each
// frame and fetched through the download manager, whose callbacks decode them
// on its own thread.
//
// Lock: m_TileMutex guards the tile lists, the records and the texture cache;
// it is taken before the manager's task lock and never held during a waiting
// request or a decode.
class UIWebTileLayer : public UIGeoLayer
{
public:
    TileServerInfo m_TileServerInfo;
    QList<TileInfo> m_RequiredTilesSortedCache;
    // Newest first.
    QList<TileInfo> m_RequiredTiles;
    QMutex m_TileMutex;
    DownloadManager *m_DownloadManager = nullptr;
    // Textures of evicted tiles, reused by size; owned.
    QList<OpenGLCLTexture *> m_TextureCache;

    // For the scene registry: no description and no download manager until RestoreLayer.
    UIWebTileLayer();
    explicit UIWebTileLayer(TileServerInfo info);
    ~UIWebTileLayer() override;

    void Initialize(TileServerInfo info);

    QString layertypeName() override { return "WebTileLayer"; }
    void OnPrepare(OpenGLCLManager *, GeoWindowState) override { m_IsPrepared = true; }
    void OnCRSChanged(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) override
    {
        m_IsCRSChanged = false;
    }
    // The trimming.
    void OnDraw(OpenGLCLManager *m, GeoWindowState s) override;
    void OnDestroy(OpenGLCLManager *m) override;
    void OnDrawGeo(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
    void OnDrawGeoElevation(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
    void UpdatePositionInfo(OpenGLCLManager *) override {}
    void SaveLayer(QJsonObject *obj) override;
    void RestoreLayer(QJsonObject *obj) override;
    LayerInfo GetInfo() override;

    // Chooses the level and the tiles for the view, requests the missing
    // ones (waiting for them with no_async) and returns the level's index.
    int GetRequiredTiles(GeoWindowState state, WorldGLTransformManager *tm);
    void OnDownloadStart(DownloadTask *) {}
    void OnDownloadProgress(DownloadTask *) {}
    void OnDownloadFinished(DownloadTask *task);
    void UpdateMap(OpenGLCLManager *m, GeoWindowState state, WorldGLTransformManager *tm, int z, bool raw_values);

    // Whether the template may be requested: http:// or https:// only.
    static bool IsWebTemplate(const QString &url);

private:
    // Frees a removed record's channel data, keeps its textures for reuse
    // and releases its request. Under m_TileMutex.
    void ReleaseTile(TileInfo &t, bool keep_textures);
    // A texture of pixx x pixy from the cache, or a new one; filled with data.
    OpenGLCLTexture *TakeTexture(OpenGLCLManager *m, int pixx, int pixy, float *data);
    DownloadTask *NewTask(const TileInfo &t);
    void DrawTile(OpenGLCLManager *m, const GeoWindowState &state, WorldGLTransformManager *tm,
                  const TileInfo &t, const KRZStyle &style, bool raw_values);

    // Lets callbacks that arrive after the layer is gone do nothing.
    struct CallbackLink
    {
        QMutex mutex;
        UIWebTileLayer *layer = nullptr;
    };
    std::shared_ptr<CallbackLink> m_Link;
    bool m_UrlUsable = false;
};
