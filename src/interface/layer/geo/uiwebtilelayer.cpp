/*
 * Shows a tiled web map by picking the zoom level and tiles that cover the view, downloading and
 * decoding what is not yet held, and drawing each tile as a textured quad. In a frame OnDraw first
 * drops tiles the last frame did not need; then the draw pass marks and requests tiles, uploads
 * decoded ones and draws them. Downloads report back through callbacks that fill in the matching
 * tile. The tile list is shared between these threads under the tile mutex. A second, shared link
 * object lets callbacks outlive the layer without touching it.
 */
#include "interface/layer/geo/uiwebtilelayer.h"

#include "common/error/krzerror.h"
#include "interface/glplot/worldgltransforms.h"
#include "interface/layer/geo/geodrawuniforms.h"
#include "interface/layer/geo/rasterdrawing.h"
#include "io/gdal/iogdal.h"
#include "io/network/downloadmanager.h"
#include "io/serialization/krzserialize.h"
#include "openglcl/models/openglgeometry.h"
#include "openglcl/openglclmanager.h"
#include "openglcl/openglclmsaarendertarget.h"
#include "openglcl/openglprogram.h"
#include "openglcl/textures/openglcltexture.h"
#include "spatial/geo/raster/ctmap.h"

#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QMutexLocker>
#include <QNetworkReply>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace
{

// Textures given to newly decoded tiles in one frame, outside captures.
constexpr int TexturesPerFrame = 10;

// floor of a quotient taken in single precision, as the tile grid is
// addressed; kept within float range so that the cast is defined.
double FloorQuotient(double num, double den)
{
    const double q = num / den;
    // A zero tile size gives infinity or NaN here. Both are passed on, and the range test in
    // ChooseTiles turns them into an empty choice or a clamped bound.
    if (!std::isfinite(q)) {
        return q;
    }
    // Rounding to float first lets a quotient just under a whole number count as that number:
    // 2.99999999 becomes 3, not 2, so an edge lying on a tile border does not slip into the
    // neighbouring tile.
    return std::floor(double(float(std::clamp(q, -1e30, 1e30))));
}

quint64 TileKey(int x, int y, int z)
{
    // Packs 8 bits of level, 28 of column and 28 of row. Column 3, row 5 at level 2 gives (2 <<
    // 56) | (3 << 28) | 5. Keys are unique while columns and rows stay below 2^28 and levels below
    // 256.
    return (quint64(quint32(z) & 0xffu) << 56) | (quint64(quint32(x) & 0xfffffffu) << 28) |
           quint64(quint32(y) & 0xfffffffu);
}

} // namespace

TileChoice ChooseTiles(const TileServerInfo &info, const TileViewExtent &view)
{
    TileChoice c;
    const int count = info.m_Data.size();
    if (count == 0) {
        return c;
    }
    // An extent with a NaN or infinite side cannot select a level, so the whole matrix of the
    // backup level is taken instead.
    const bool finite = std::isfinite(view.minx) && std::isfinite(view.maxx) && std::isfinite(view.miny) &&
                        std::isfinite(view.maxy);
    double c0 = 0.0;
    double c1 = 0.0;
    double r0 = 0.0;
    double r1 = 0.0;
    if (finite) {
        // The last level is the answer when no earlier one matches, which is why the loop below
        // stops before it.
        c.level = count - 1;
        if (count < 2) {
            c.level = 0;
        }
        for (int i = 0; i + 1 < count; i++) {
            const TileServerZoomLevel &l = info.m_Data.at(i);
            const float ratio = float(l.pixwidth) / view.scr_pixwidth;
            // Takes the first level whose tiles need not be enlarged on the screen. With 256-pixel
            // tiles and a view 1024 pixels and 1000 units wide, a tile at its own pixel size
            // covers 250 units: a level with tiles of 400 units is passed over, one with 200 is
            // taken. This expects the levels to run from coarse to fine.
            if (double(ratio) * (view.maxx - view.minx) > l.tilesizex) {
                c.level = i;
                break;
            }
        }
        const TileServerZoomLevel &l = info.m_Data.at(c.level);
        c0 = FloorQuotient(view.minx - l.extenttlx, l.tilesizex);
        c1 = FloorQuotient(view.maxx - l.extenttlx, l.tilesizex);
        // Rows are counted upwards from the southern edge here, and one extra row below the view
        // is included. With tiles of 100 units from 0, a view from 250 to 420 gives rows 1 to 4.
        r0 = FloorQuotient(view.miny - l.extenttly, l.tilesizey) - 1.0;
        r1 = FloorQuotient(view.maxy - l.extenttly, l.tilesizey);
    } else {
        c.level = std::clamp(info.m_BackupLevel, 0, count - 1);
        const TileServerZoomLevel &l = info.m_Data.at(c.level);
        c1 = l.matrixwidth - 1.0;
        r1 = l.matrixheight - 1.0;
    }
    const TileServerZoomLevel &l = info.m_Data.at(c.level);
    // Clamped to the matrix before any conversion to int.
    c0 = std::max(c0, 0.0);
    r0 = std::max(r0, 0.0);
    c1 = std::min(c1, l.matrixwidth - 1.0);
    r1 = std::min(r1, l.matrixheight - 1.0);
    // The comparisons are negated so that a NaN bound ends here too. A choice over the limit is
    // given up as a whole, not cut short: the level is returned with no tiles.
    if (!(c0 <= c1) || !(r0 <= r1) || (c1 - c0 + 1.0) * (r1 - r0 + 1.0) > MaxTilesPerChoice) {
        return c;
    }
    for (int k = int(c0); k <= int(c1); k++) {
        for (int m = int(r0); m <= int(r1); m++) {
            TileInfo t;
            t.x = k;
            // The server numbers rows from the north, so the row is flipped: in a matrix 8 tiles
            // high, row 1 from the south is y = 6 and row 4 is y = 3.
            t.y = l.matrixheight - 1 - m;
            t.z = c.level;
            c.wanted.append(t);
        }
    }
    return c;
}

// Works on the marks left since the last trim: is_in says that some pass wanted the tile. Unwanted
// tiles that have not finished go first, then unwanted ones beyond the cache size. New tiles are
// put at the front, so the tail holds the oldest requests.
void TrimTiles(QList<TileInfo> &held, int cache_size, QList<TileInfo> &removed)
{
    // Running backwards keeps the indices still to be visited valid when an entry is taken out.
    for (int i = held.size() - 1; i >= 0; i--) {
        if (!held.at(i).is_in && !held.at(i).is_done) {
            removed.append(held.takeAt(i));
        }
    }
    // Wanted tiles beyond the limit raise it by their number. With a cache size of 2 and six tiles
    // of which just index 4 is wanted, the limit becomes 3: index 5 is removed, 4 is kept as
    // wanted, and 0 to 3 stay.
    int n_in = 0;
    for (int i = cache_size + 1; i < held.size(); i++) {
        n_in += held.at(i).is_in ? 1 : 0;
    }
    for (int i = held.size() - 1; i > cache_size + n_in; i--) {
        if (!held.at(i).is_in) {
            removed.append(held.takeAt(i));
        }
    }
    // The marks start afresh, and the passes of the coming frame set them again.
    for (TileInfo &t : held) {
        t.is_in = false;
        t.is_in_current = false;
    }
}

void ReleaseDownloadLater(DownloadTask *task)
{
    // A tile whose download was already released carries a null pointer.
    if (task == nullptr) {
        return;
    }
    // Queued behind the manager's start of the task, so Download is set by then.
    QMetaObject::invokeMethod(
        task,
        [task]() {
            QNetworkReply *reply = task->Download;
            if (reply != nullptr) {
                const auto end = [reply]() {
                    if (reply->isRunning()) {
                        reply->abort();
                    }
                    reply->deleteLater();
                };
                // The reply can live in another thread than the task, and a QObject should be
                // aborted and deleted in its own thread.
                if (reply->thread() == QThread::currentThread()) {
                    end();
                } else {
                    QMetaObject::invokeMethod(reply, end, Qt::QueuedConnection);
                }
            }
            task->deleteLater();
        },
        Qt::QueuedConnection);
}

UIWebTileLayer::UIWebTileLayer() : m_Link(std::make_shared<CallbackLink>())
{
    m_IsGeo = true;
    // The callbacks share ownership of the link, so it stays valid for a download that finishes
    // after the layer is gone.
    m_Link->layer = this;
}

UIWebTileLayer::UIWebTileLayer(TileServerInfo info) : UIWebTileLayer() { Initialize(info); }

UIWebTileLayer::~UIWebTileLayer()
{
    {
        // Waits for a callback that is running, then cuts the connection, so later callbacks find
        // no layer and return. This has to come before any member is torn down.
        QMutexLocker lock(&m_Link->mutex);
        m_Link->layer = nullptr;
    }
    // Textures went in OnDestroy on the render thread; requests may still be out.
    for (TileInfo &t : m_RequiredTiles) {
        ReleaseDownloadLater(t.download);
    }
}

bool UIWebTileLayer::IsWebTemplate(const QString &url)
{
    return url.startsWith("http://", Qt::CaseInsensitive) || url.startsWith("https://", Qt::CaseInsensitive);
}

void UIWebTileLayer::Initialize(TileServerInfo info)
{
    UIGeoLayer::Initialize(info.m_Projection, info.m_Box, info.m_Name, false, QString(), false);
    m_TileServerInfo = info;
    m_IsNative = false;
    m_RequiresCRSGLTransform = true;
    m_HasLegend = true;
    m_DownloadManager = CDownloadManager;
    // A scene file could name a local file or an inline body instead of a server.
    m_UrlUsable = IsWebTemplate(info.m_Url);
    // An address that cannot be used stops the requests but not the setup. An empty address is
    // passed over without a message.
    if (!m_UrlUsable && !info.m_Url.isEmpty()) {
        AddMessage(QString("Web tile layer \"%1\": tile addresses must start with http:// or https://; not used: %2")
                       .arg(info.m_Name, info.m_Url),
                   0);
    }
    // TIFF tiles hold one band of values, so they can serve as elevation and need a colour
    // gradient. The default style set here replaces the current one, so a saved style must be
    // restored afterwards.
    if (info.m_IsTiff) {
        m_CouldBeDEM = true;
        SetStyle(GetStyleDefault(KRZ_STYLE_DEFAULT_RASTER_UI), true);
    }
}

DownloadTask *UIWebTileLayer::NewTask(const TileInfo &t)
{
    QString url = m_TileServerInfo.m_Url;
    url.replace("{x}", QString::number(t.x));
    url.replace("{y}", QString::number(t.y));
    url.replace("{z}", QString::number(t.z));
    auto *task = new DownloadTask(url);
    const std::shared_ptr<CallbackLink> link = m_Link;
    // Wraps a member function so that it runs just while the layer exists. The lambda captures the
    // link, not the layer.
    const auto bind = [link](void (UIWebTileLayer::*f)(DownloadTask *)) {
        return [link, f](DownloadTask *d) {
            // Held for the whole member call, so the destructor cannot finish in the middle of it.
            // The tile mutex is taken inside this one, so code holding the tile mutex must not
            // wait for the link.
            QMutexLocker lock(&link->mutex);
            if (link->layer != nullptr) {
                (link->layer->*f)(d);
            }
        };
    };
    task->m_CallBackStartSet = true;
    task->m_CallBackStart = bind(&UIWebTileLayer::OnDownloadStart);
    task->m_CallBackProgressSet = true;
    task->m_CallBackProgress = bind(&UIWebTileLayer::OnDownloadProgress);
    task->m_CallBackFinishedSet = true;
    task->m_CallBackFinish = bind(&UIWebTileLayer::OnDownloadFinished);
    return task;
}

// Marks the held tiles that the view needs, requests the others and returns the chosen level for
// UpdateMap. Tiles still loading are in the list as well, so they are not requested twice.
int UIWebTileLayer::GetRequiredTiles(GeoWindowState state, WorldGLTransformManager *tm)
{
    TileViewExtent view;
    view.scr_pixwidth = state.scr_pixwidth;
    WorldGLTransform *tr = tm != nullptr ? tm->Get(state.projection, m_Projection) : nullptr;
    // Without a usable transform the view's corners are taken as coordinates of the layer's own
    // CRS. They are put in order because either corner can hold the larger value.
    if (tr == nullptr || tr->m_IsGeneric) {
        view.minx = std::min(state.tlx, state.brx);
        view.maxx = std::max(state.tlx, state.brx);
        view.miny = std::min(state.tly, state.bry);
        view.maxy = std::max(state.tly, state.bry);
    } else {
        view.minx = tr->m_BoundingBox.GetMinX();
        view.maxx = tr->m_BoundingBox.GetMaxX();
        view.miny = tr->m_BoundingBox.GetMinY();
        view.maxy = tr->m_BoundingBox.GetMaxY();
    }

    // Locked by hand and not with a locker because the loop below gives the mutex up while it
    // waits for a download.
    m_TileMutex.lock();
    TileChoice choice = ChooseTiles(m_TileServerInfo, view);
    // Maps each wanted tile to its index, so that held tiles are matched in one pass and not by
    // comparing every pair.
    QHash<quint64, int> wantedAt;
    for (int i = 0; i < choice.wanted.size(); i++) {
        const TileInfo &w = choice.wanted.at(i);
        wantedAt.insert(TileKey(w.x, w.y, w.z), i);
    }
    std::vector<bool> held(size_t(choice.wanted.size()), false);
    for (TileInfo &t : m_RequiredTiles) {
        const auto it = wantedAt.constFind(TileKey(t.x, t.y, t.z));
        if (it != wantedAt.constEnd()) {
            held[size_t(it.value())] = true;
            t.is_in = true;
            t.is_in_current = true;
        } else {
            // Just the mark of the current choice is taken back. is_in stays set until the next
            // trim, so a tile wanted by one pass of a frame is not lost when another pass chooses
            // differently.
            t.is_in_current = false;
        }
    }

    int requests = 0;
    // Captures wait for each tile, until a wait runs into the manager's limit:
    // the rest are then queued, so a dead server costs one limit, not one per tile.
    bool queue = !state.no_async;
    // When nothing can be requested, the marks above still hold, so tiles that are already there
    // go on being drawn.
    const bool can_request = m_UrlUsable && m_DownloadManager != nullptr;
    for (int i = 0; i < choice.wanted.size() && can_request; i++) {
        if (held[size_t(i)]) {
            continue;
        }
        TileInfo t = choice.wanted.at(i);
        t.is_in = true;
        // Lies in this view at this level: a capture draws it in the same call.
        t.is_in_current = true;
        t.download = NewTask(t);
        DownloadTask *task = t.download;
        // The tile enters the list with its task set before the manager gets the task, because the
        // finish callback finds the tile by that pointer.
        m_RequiredTiles.prepend(t);
        requests++;
        if (queue) {
            m_DownloadManager->AddDownload(task);
            continue;
        }
        // The finish callback takes this mutex, so waiting with it locked would block both sides
        // for good.
        m_TileMutex.unlock();
        m_DownloadManager->AddDownloadAndWait(task);
        m_TileMutex.lock();
        // A missing or cancelled reply is taken as a wait that ran out. Other errors, such as a
        // tile the server does not have, leave the capture waiting for the next tile as before.
        if (task->Download == nullptr || task->Download->error() == QNetworkReply::OperationCanceledError) {
            queue = true;
        }
    }
    std::cout << " downloaded " << requests << std::endl;
    m_TileMutex.unlock();
    return choice.level;
}

void UIWebTileLayer::OnDownloadFinished(DownloadTask *task)
{
    // A failed tile stays in the list unfinished, so it is not requested again while it is wanted.
    // The trim drops it once no pass has wanted it, and a later view can then ask anew.
    if (task->Download == nullptr || task->Download->error() != QNetworkReply::NoError) {
        return;
    }
    TileInfo tile;
    TileServerZoomLevel level;
    {
        QMutexLocker lock(&m_TileMutex);
        // The tile may have been trimmed while its data was on the way, and then the result is
        // dropped. The level is checked too, since it is used as an index just below.
        const auto it = std::find_if(m_RequiredTiles.cbegin(), m_RequiredTiles.cend(),
                                     [task](const TileInfo &t) { return t.download == task; });
        if (it == m_RequiredTiles.cend() || it->z < 0 || it->z >= m_TileServerInfo.m_Data.size()) {
            return;
        }
        tile = *it;
        level = m_TileServerInfo.m_Data.at(tile.z);
    }

    // Decoded without the lock, so that drawing is not held up.
    int cols = 0;
    int rows = 0;
    std::vector<float> red;
    if (m_TileServerInfo.m_IsTiff) {
        cTMap map = GetRasterFromQByteArrayGTIFF(&task->m_Data);
        cols = map.nrCols();
        rows = map.nrRows();
        // Assumes the map's cells lie in one block, row after row.
        red.assign(map.data.data(), map.data.data() + size_t(cols) * size_t(rows));
    } else {
        // QPixmap belongs to the GUI thread, and captures decode on the network thread.
        QImage image;
        // Data that cannot be decoded leaves both sizes at 0, which makes all three arrays empty.
        if (image.loadFromData(task->m_Data)) {
            image = image.convertToFormat(QImage::Format_ARGB32);
            cols = image.width();
            rows = image.height();
        }
        tile.green = std::make_shared<std::vector<float>>(size_t(cols) * size_t(rows));
        tile.blue = std::make_shared<std::vector<float>>(size_t(cols) * size_t(rows));
        red.resize(size_t(cols) * size_t(rows));
        for (int i = 0; i < rows; i++) {
            const uchar *line = image.constScanLine(i);
            for (int j = 0; j < cols; j++) {
                const size_t k = size_t(i) * size_t(cols) + size_t(j);
                // On a little-endian machine an ARGB32 pixel lies in memory as blue, green, red,
                // alpha, hence offset 2 for red. A byte of 255 becomes 1.0 and 51 becomes 0.2.
                // Alpha is not read.
                red[k] = line[4 * j + 2] / 255.0f;
                (*tile.green)[k] = line[4 * j + 1] / 255.0f;
                (*tile.blue)[k] = line[4 * j] / 255.0f;
            }
        }
    }
    const size_t cells = size_t(cols) * size_t(rows);
    tile.red = std::make_shared<std::vector<float>>(std::move(red));
    // Zero-filled channels let UpdateMap create three textures for any tile without asking for its
    // kind.
    if (m_TileServerInfo.m_IsTiff) {
        tile.green = std::make_shared<std::vector<float>>(cells, 0.0f);
        tile.blue = std::make_shared<std::vector<float>>(cells, 0.0f);
    }
    // An empty tile still counts as done, which keeps it from being requested again while held.
    // Its size of 0 keeps UpdateMap from making textures for it.
    if (cells == 0) {
        tile.red.reset();
        tile.green.reset();
        tile.blue.reset();
        cols = 0;
        rows = 0;
    }
    tile.pixx = cols;
    tile.pixy = rows;
    // The tile's extent is fixed by its level, so the cell size follows from the pixels received:
    // 1000 units over 256 columns give 3.90625 per cell.
    tile.csx = cols > 0 ? float(level.tilesizex / cols) : 0.0f;
    tile.csy = rows > 0 ? float(level.tilesizey / rows) : 0.0f;
    tile.sx = float(level.tilesizex);
    tile.sy = float(level.tilesizey);
    // Row 0 touches the northern edge and rows count downwards. With the edge at 800 and tiles of
    // 100 units, y = 3 has its north side at 500.
    tile.north = float(level.extentbry - level.tilesizey * tile.y);
    tile.west = float(level.extenttlx + tile.x * level.tilesizex);
    tile.is_done = true;

    // The tile is looked up a second time because the list may have changed during decoding and
    // the first iterator would no longer be valid. If the tile is gone, the decoded arrays go with
    // the local copy.
    QMutexLocker lock(&m_TileMutex);
    for (TileInfo &t : m_RequiredTiles) {
        if (t.download == task) {
            // The render thread may have changed the choice flags meanwhile.
            tile.is_in = t.is_in;
            tile.is_in_current = t.is_in_current;
            t = tile;
            return;
        }
    }
}

// The caller holds the tile mutex. Textures are either kept for reuse by TakeTexture or destroyed,
// which needs the GL context.
void UIWebTileLayer::ReleaseTile(TileInfo &t, bool keep_textures)
{
    t.red.reset();
    t.green.reset();
    t.blue.reset();
    for (OpenGLCLTexture *tex : {t.T_R, t.T_G, t.T_B}) {
        if (tex == nullptr) {
            continue;
        }
        if (keep_textures) {
            m_TextureCache.append(tex);
        } else {
            tex->Destroy();
            delete tex;
        }
    }
    t.T_R = t.T_G = t.T_B = nullptr;
    t.is_gl_created = false;
    ReleaseDownloadLater(t.download);
    // Cleared so that no second release can reach the same task.
    t.download = nullptr;
}

void UIWebTileLayer::OnDraw(OpenGLCLManager *, GeoWindowState)
{
    QMutexLocker lock(&m_TileMutex);
    QList<TileInfo> removed;
    // Runs ahead of this frame's tile choice and so judges by the marks of the previous frame.
    TrimTiles(m_RequiredTiles, m_TileServerInfo.m_cache_size, removed);
    for (TileInfo &t : removed) {
        ReleaseTile(t, true);
    }
}

void UIWebTileLayer::OnDestroy(OpenGLCLManager *)
{
    {
        QMutexLocker lock(&m_TileMutex);
        for (TileInfo &t : m_RequiredTiles) {
            ReleaseTile(t, false);
        }
        m_RequiredTiles.clear();
        // The sorted copies carry the same texture pointers as the tiles just released, so they
        // must go as well.
        m_RequiredTilesSortedCache.clear();
        for (OpenGLCLTexture *tex : m_TextureCache) {
            tex->Destroy();
            delete tex;
        }
        m_TextureCache.clear();
    }
    m_IsPrepared = false;
}

void UIWebTileLayer::OnDrawGeo(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm)
{
    const UILayerDrawLook look = GetDrawLook();
    // A layer used as elevation is left to the elevation pass and is not also painted as colours.
    if (!look.draw || look.isDEM) {
        return;
    }
    const int z = GetRequiredTiles(s, tm);
    UpdateMap(m, s, tm, z, false);
}

void UIWebTileLayer::OnDrawGeoElevation(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm)
{
    if (!GetDrawLook().draw) {
        return;
    }
    const int z = GetRequiredTiles(s, tm);
    // Raw values are asked for, so TIFF tiles write heights and not gradient colours.
    UpdateMap(m, s, tm, z, true);
}

OpenGLCLTexture *UIWebTileLayer::TakeTexture(OpenGLCLManager *m, int pixx, int pixy, float *data)
{
    // Only a texture of the tile's own size: the fill copies the texture's size.
    for (int i = 0; i < m_TextureCache.size(); i++) {
        OpenGLCLTexture *t = m_TextureCache.at(i);
        if (t->m_dims[0] == size_t(pixx) && t->m_dims[1] == size_t(pixy)) {
            // Taken out of the cache before it is filled, so that one texture belongs to one tile
            // at a time.
            m_TextureCache.removeAt(i);
            t->FillData2DRF32(data);
            return t;
        }
    }
    // Not listed in the manager: the layer owns and deletes its tile textures.
    return m->GetMGLTexture(pixx, pixy, data, false, false);
}

// Uploads decoded tiles, decides which to draw and draws them, all under the tile mutex, so a
// finished download waits to store its result until the drawing is through.
void UIWebTileLayer::UpdateMap(OpenGLCLManager *m, GeoWindowState state, WorldGLTransformManager *tm, int z,
                               bool raw_values)
{
    QMutexLocker lock(&m_TileMutex);
    int textured = 0;
    for (TileInfo &t : m_RequiredTiles) {
        t.is_used_cache = false;
        t.do_draw = false;
        // A capture has no later frame, so it textures every tile it fetched.
        const bool room = state.no_async || textured < TexturesPerFrame;
        // The budget counts tiles, so ten tiles mean up to thirty textures. Tiles left over are
        // still done and wanted, and get their turn in a later frame.
        if (t.is_done && t.is_in && !t.is_gl_created && t.pixx > 0 && t.pixy > 0 && room) {
            t.T_R = TakeTexture(m, t.pixx, t.pixy, t.red->data());
            t.T_G = TakeTexture(m, t.pixx, t.pixy, t.green->data());
            t.T_B = TakeTexture(m, t.pixx, t.pixy, t.blue->data());
            t.is_gl_created = true;
            textured++;
        }
    }
    // Copied after the uploads, since the copies would otherwise lack the new textures. The
    // drawing marks below are set on the copies.
    m_RequiredTilesSortedCache = m_RequiredTiles;
    std::sort(m_RequiredTilesSortedCache.begin(), m_RequiredTilesSortedCache.end(), TileInfoCompare);
    QList<TileInfo> &sorted = m_RequiredTilesSortedCache;
    for (int j = 0; j < sorted.size(); j++) {
        TileInfo &t = sorted[j];
        if (!t.is_in_current || t.z != z) {
            continue;
        }
        if (t.is_done && t.is_gl_created) {
            t.do_draw = true;
            continue;
        }
        for (int i = j; i >= 0; i--) {
            TileInfo &c = sorted[i];
            if (c.is_done && c.is_gl_created && !c.is_used_cache) {
                c.is_used_cache = true;
                c.do_draw = true;
            }
        }
    }

    if (state.GL_FrameBuffer != nullptr) {
        glBindFramebuffer(GL_FRAMEBUFFER, state.GL_FrameBuffer->fb_MSAAId);
        // Output is limited to the first colour attachment, so other attachments of the render
        // target stay as they are.
        const GLenum first = GL_COLOR_ATTACHMENT0;
        glDrawBuffers(1, &first);
    }
    const KRZStyle style = GetStyle();
    for (const TileInfo &t : sorted) {
        if (t.do_draw) {
            DrawTile(m, state, tm, t, style, raw_values);
        }
    }
}

void UIWebTileLayer::DrawTile(OpenGLCLManager *m, const GeoWindowState &state, WorldGLTransformManager *tm,
                              const TileInfo &t, const KRZStyle &style, bool raw_values)
{
    const bool tiff = m_TileServerInfo.m_IsTiff;
    // Single-band tiles go through the colour gradient program, image tiles through the one that
    // reads three channel textures.
    const GLuint p = tiff ? m->m_GLProgram_uimap->m_program : m->m_GLProgram_uimultimap->m_program;
    glUseProgram(p);
    const auto f = [p](const char *name, float v) { glUniform1f(glGetUniformLocation(p, name), v); };
    const auto i = [p](const char *name, int v) { glUniform1i(glGetUniformLocation(p, name), v); };
    i("is_ldd", 0);
    WorldGLTransform *tr = tm != nullptr ? tm->Get(state.projection, m_Projection) : nullptr;
    // Both coordinate textures are needed. With one missing, the tile is placed as if its CRS were
    // the view's.
    const bool transformed = tr != nullptr && !tr->m_IsGeneric && tr->m_TextureX != nullptr &&
                             tr->m_TextureY != nullptr;
    // The arrays hold the top row first: under the one raster convention
    // (texture row 0 at ul_transy - ul_sizey / 2) the tile goes north up
    // with a negative cell height from its north-west corner.
    const RasterPlacement place{t.pixx, t.pixy, t.csx, -t.csy, t.west, t.north};
    BindRasterPlacement(p, place, state, 1.0f - style.m_Transparancy, transformed);
    BindRasterColorStops(p, style.m_ColorGradientb1, "colorstop_");
    if (transformed) {
        // The transform's textures start behind the tile's own: unit 0 is taken by a TIFF tile,
        // units 0 to 2 by the three channels.
        BindRasterTransform(p, tr, tiff ? 1 : 3);
    }

    if (tiff) {
        // The program is shared: a hill-shaded raster drawn before must not shade tiles.
        i("is_hs", 0);
        i("tex", 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, t.T_R->m_texgl);
        // The range comes from the server's description and not from the tile, so equal values get
        // equal colours across tile borders.
        f("h_max", m_TileServerInfo.m_max);
        f("h_min", m_TileServerInfo.m_min);
        if (raw_values) {
            // Heights are interpolated between cells, which avoids steps in the surface. The
            // filter belongs to the texture and not to the program, so it is set back after
            // drawing.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            i("is_raw", 1);
            f("zscale", RasterElevationUnitScale(state.projection));
        } else {
            i("is_raw", 0);
        }
    } else {
        // Decoded channels already lie between 0 and 1, so the range is fixed.
        f("h1max", 1.0f);
        f("h1min", 0.0f);
        f("h2max", 1.0f);
        f("h2min", 0.0f);
        f("h3max", 1.0f);
        f("h3min", 0.0f);
        const OpenGLCLTexture *channels[3] = {t.T_R, t.T_G, t.T_B};
        const char *names[3] = {"tex1", "tex2", "tex3"};
        for (int k = 0; k < 3; k++) {
            if (channels[k] != nullptr) {
                i(names[k], k);
                glActiveTexture(GL_TEXTURE0 + k);
                glBindTexture(GL_TEXTURE_2D, channels[k]->m_texgl);
            }
        }
    }

    glBindVertexArray(m->m_Quad->m_vao);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);

    if (tiff && raw_values) {
        // Has to happen while the tile's texture is still bound to unit 0. The texture may be used
        // in the colour pass or for another tile later, and nearest filtering is expected there.
        glActiveTexture(GL_TEXTURE0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    // Clears the five units that the channels and the transform can occupy. Counting down leaves
    // unit 0 active for whatever is drawn next.
    for (int k = 4; k >= 0; k--) {
        glActiveTexture(GL_TEXTURE0 + k);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glUseProgram(0);
}

LayerInfo UIWebTileLayer::GetInfo()
{
    LayerInfo info;
    info.Add("Type", "Web Tile Layer", false);
    info.Add("FileName", m_File, false);
    info.Add("Name", m_Name, false);
    info.Add(UIGeoLayer::GetInfo());
    return info;
}

void UIWebTileLayer::SaveLayer(QJsonObject *obj)
{
    KRZSerialize::FromString(obj, "Name", m_Name);
    QJsonObject style;
    GetStyle().Save(&style);
    obj->insert("Style", style);
    QJsonObject server;
    // The full server description goes into the scene, so restoring needs no outside list of
    // servers.
    m_TileServerInfo.Save(&server);
    obj->insert("TileServer", server);
    KRZSerialize::FromString(obj, "CRS", m_Projection.GetWKT());
}

void UIWebTileLayer::RestoreLayer(QJsonObject *obj)
{
    const QJsonValue server = obj->value("TileServer");
    // Without a server description there is nothing to show, and the layer is marked as not
    // existing.
    if (!server.isObject()) {
        m_Exists = false;
        return;
    }
    QJsonObject so = server.toObject();
    TileServerInfo info;
    info.Load(&so);
    if (!info.m_Data.isEmpty()) {
        Initialize(info);
        // Comes after Initialize, which sets a default style for TIFF servers and would replace
        // the saved one.
        RestoreStyleKey(obj);
    }
    // Comes last because Initialize takes the projection from the server description.
    RestoreCRSKey(obj);
}
