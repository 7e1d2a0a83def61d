/*
 * Draws a provider's raster from whole-map textures when it is held in memory, or else from
 * screen-sized buffers filled with just the part in view. OnDraw has to come before the draw
 * passes: it uploads edits, follows the style's time and ages the buffers. Draw_Raster then picks
 * the textures and one of three programs, calling Fill_RasterStreamBuffers for streamed data. For
 * a surface layer, OnDraw3D renders colours and elevations offscreen through the same Draw_Raster
 * and lays them on a terrain mesh. A finished read is reported through a buffer's write_done,
 * guarded by its m_SignMutex.
 */
#include "interface/layer/geo/uistreamrasterlayer.h"

#include "common/error/krzerror.h"
#include "interface/glplot/worldgltransforms.h"
#include "interface/layer/editors/uirasterlayereditor.h"
#include "interface/layer/geo/rasterdrawing.h"
#include "io/serialization/krzserialize.h"
#include "io/table/matrixtable.h"
#include "interface/glplot/gl3dcamera.h"
#include "openglcl/models/gl3dgeometry.h"
#include "openglcl/models/openglgeometry.h"
#include "openglcl/openglclmanager.h"
#include "openglcl/openglclmsaarendertarget.h"
#include "openglcl/openglprogram.h"
#include "openglcl/painters/openglshapepainter.h"
#include "openglcl/painters/opengltextpainter.h"
#include "openglcl/painters/opengltexturepainter.h"
#include "openglcl/textures/openglcltexture.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <vector>

namespace {

// Cuts off the fraction and returns at least 10, so 950.7 gives 950 and 3 gives 10. Sizes and
// divisors taken from it are never 0, even for a window with no pixels.
int AtLeast10(double v) { return std::max(10, int(v)); }

// The displayed range of a band: its whole-time statistics, or the style
// interval when that is set and ascending.
void Range(RasterDataProvider *rdp, int band, const KRZInterval &interval, float *lo, float *hi)
{
    // Using all times keeps a value in the same colour as the time step changes.
    const RasterBandStats s = rdp->GetBandStats(band, true);
    *lo = float(s.min);
    *hi = float(s.max);
    ApplyRasterInterval(interval, lo, hi);
}

RasterPlacement PlaceBuffer(const RasterStreamBuffer *b)
{
    // tly is the lowest y and bry the highest. When row 0 lies in the north, the origin is the
    // highest y and the rows step down: a box from 0 to 100 with 50 rows starts at 100 and steps
    // by -2.
    if (b->north_first) {
        return {b->sizex, b->sizey, b->cellsize_x, -b->cellsize_y, b->tlx, b->bry};
    }
    return {b->sizex, b->sizey, b->cellsize_x, b->cellsize_y, b->tlx, b->tly};
}

} // namespace

UIStreamRasterLayer::UIStreamRasterLayer()
{
    SetKindFlags();
}

UIStreamRasterLayer::UIStreamRasterLayer(RasterDataProvider *map, QString name, bool file, QString filepath,
                                         bool native)
{
    SetKindFlags();
    m_RDP = map;
    ApplyProvider(name, file, filepath, native);
}

UIStreamRasterLayer::~UIStreamRasterLayer() = default;

void UIStreamRasterLayer::SetKindFlags()
{
    m_IsGeo = true;
    m_RequiresCRSGLTransform = true;
    m_IsInMemory = true;
    m_Style.m_HasSingleBand = true;
    m_Style.m_HasDuoBand = false;
    m_Style.m_HasTripleBand = false;
    m_Style.m_StyleSimpleGradient = true;
    m_Style.m_StyleSimpleRange = true;
}

// Needs m_RDP to be set, and is shared by the constructor and RestoreLayer. It takes extent,
// editing, time range and band kind from the provider, so it must run again whenever the provider
// is replaced.
void UIStreamRasterLayer::ApplyProvider(QString name, bool file, QString filepath, bool native)
{
    Initialize(m_RDP->GetProjection(), m_RDP->GetBoundingBox(), name, file, filepath, false);
    m_IsInMemory = m_RDP->IsMemoryMap();
    m_Editable = m_RDP->IsEditable();
    m_IsNative = native;
    m_CouldBeDEM = true;
    m_IsTimeSeriesAble = m_RDP->HasTime();
    KRZStyle &s = m_Style;
    // Duo maps are sorted out before the band count is looked at. A raster with 2 bands that is
    // not a duo map lands in the last branch, like one with 3 or more.
    if (m_RDP->IsDuoMap()) {
        s.m_HasSingleBand = false;
        s.m_HasDuoBand = true;
        s.m_HasTripleBand = false;
        s.m_StyleSimpleGradient = false;
        s.m_StyleSimpleRange = false;
    } else if (m_RDP->GetBandCount() == 1) {
        s.m_HasSingleBand = true;
        s.m_HasDuoBand = false;
        s.m_HasTripleBand = false;
        s.m_StyleSimpleGradient = true;
        s.m_StyleSimpleRange = true;
        m_HasLegend = true;
        m_DrawLegend = true;
    } else {
        s.m_HasSingleBand = false;
        s.m_HasDuoBand = false;
        s.m_HasTripleBand = true;
        s.m_StyleSimpleGradient = false;
        s.m_StyleSimpleRange = false;
        s.m_Bands = m_RDP->GetBandCount();
    }
    if (m_RDP->HasTime()) {
        s.m_HasTime = true;
        s.m_TimeMax = m_RDP->GetMaxTime();
        s.m_TimeMin = m_RDP->GetMinTime();
    }
}

// A full overwrite keeps the band count and the time range, because these describe the provider's
// data and a style from another layer could carry different ones.
void UIStreamRasterLayer::SetStyle(KRZStyle s, bool OverWriteAll)
{
    QMutexLocker lock(GetStyleMutex());
    if (OverWriteAll) {
        s.m_Bands = m_Style.m_Bands;
        s.m_HasTime = m_Style.m_HasTime;
        s.m_TimeMin = m_Style.m_TimeMin;
        s.m_TimeMax = m_Style.m_TimeMax;
        m_Style = s;
    } else {
        m_Style.CopyFrom(s);
    }
}

KRZStyle UIStreamRasterLayer::DrawCopy(bool *draw) const
{
    QMutexLocker lock(GetStyleMutex());
    *draw = m_Draw;
    return m_Style;
}

UILayerEditor *UIStreamRasterLayer::GetEditor() { return new UIRasterLayerEditor(this); }

bool UIStreamRasterLayer::IsLayerSaveAble()
{
    return !m_IsNative && m_RDP != nullptr && m_RDP->IsSaveAble();
}

void UIStreamRasterLayer::SaveLayer(QJsonObject *obj)
{
    if (m_RDP == nullptr || !m_RDP->IsSaveAble()) {
        return;
    }
    QJsonObject provider;
    m_RDP->Save(&provider);
    obj->insert("RasterDataProvider", provider);
    KRZSerialize::FromBool(obj, "File", m_IsNative);
    KRZSerialize::FromString(obj, "FilePath", m_File);
    KRZSerialize::FromString(obj, "Name", m_Name);
    QJsonObject style;
    GetStyle().Save(&style);
    obj->insert("Style", style);
    KRZSerialize::FromString(obj, "CRS", m_Projection.GetWKT());
}

// Rebuilds the provider first, then what is derived from it, then puts the saved style and CRS on
// top. The order matters because ApplyProvider passes on the provider's own projection and sets
// the band and time fields of the style.
void UIStreamRasterLayer::RestoreLayer(QJsonObject *obj)
{
    // An earlier provider is released as OnDestroy releases it.
    if (m_RDP != nullptr) {
        m_RDP->Destroy();
        delete m_RDP;
    }
    m_RDP = new RasterDataProvider();
    if (obj->value("RasterDataProvider").isObject()) {
        QJsonObject provider = obj->value("RasterDataProvider").toObject();
        m_RDP->load(&provider);
    }
    if (obj->contains("File")) {
        KRZSerialize::ToBool(obj, "File", m_IsNative, false);
    }
    KRZSerialize::ToString(obj, "FilePath", m_File, QString());
    KRZSerialize::ToString(obj, "Name", m_Name, QString());
    if (!m_RDP->m_HasData) {
        m_Exists = false;
        return;
    }
    SetKindFlags();
    ApplyProvider(m_Name, true, m_File, false);
    if (obj->value("Style").isObject()) {
        std::cout << "layer restore 2" << std::endl;
        QJsonObject saved = obj->value("Style").toObject();
        KRZStyle restored;
        restored.Restore(&saved);
        // The style is parsed into a local first, so the lock covers only the merge.
        QMutexLocker lock(GetStyleMutex());
        m_Style.CopyFrom(restored);
    }
    QString crs;
    KRZSerialize::ToString(obj, "CRS", crs, QString());
    SetProjection(GeoProjection::FromString(crs));
}

double UIStreamRasterLayer::GetMinimumValue(int band)
{
    return m_RDP == nullptr ? 0.0 : m_RDP->GetBandStats(band, true).min;
}

double UIStreamRasterLayer::GetAverageValue(int band)
{
    return m_RDP == nullptr ? 0.0 : m_RDP->GetBandStats(band, true).mean;
}

double UIStreamRasterLayer::GetMaximumValue(int band)
{
    return m_RDP == nullptr ? 0.0 : m_RDP->GetBandStats(band, true).max;
}

// Converts a view position into the layer's CRS. Without a valid, non-generic transform the
// position is returned as it came.
KRZVector2 UIStreamRasterLayer::ToLayer(KRZVector2 p, const GeoProjection &proj) const
{
    std::unique_ptr<GeoCoordTransformer> t(GeoCoordTransformer::GetCoordTransformer(proj, m_Projection));
    if (t != nullptr && t->m_IsValid && !t->IsGeneric()) {
        return t->Transform(p);
    }
    return p;
}

LayerProbeResult UIStreamRasterLayer::Probe(KRZVector2 Pos, GeoProjection proj, double)
{
    LayerProbeResult result;
    if (m_RDP == nullptr || !m_RDP->m_HasData) {
        return result;
    }
    const KRZVector2 p = ToLayer(Pos, proj);
    const BoundingBox &b = m_BoundingBox;
    // Written as a negated inside test so that a NaN coordinate is rejected too, since comparisons
    // with NaN are false. The edges count as inside.
    if (!(p.x >= b.GetMinX() && p.x <= b.GetMaxX() && p.y >= b.GetMinY() && p.y <= b.GetMaxY())) {
        return result;
    }
    double v = 0.0;
    try {
        v = m_RDP->GetValueAtLocation(p, 0, 0, m_CurrentTimeIndex);
    } catch (int) {
        return result;
    }
    result.hit = true;
    result.AttrNames.append("Raster Value");
    result.AttrValues.append(std::isnan(v) ? QString("Missing Value") : QString::number(float(v), 'g', 6));
    return result;
}

// Builds one row per time step: column 0 holds the time and column j + 1 the value at position j.
// With 3 times and 2 positions the table is 3 by 3, and the second position at the third time goes
// to row 2, column 2. Without a provider or times the caller gets a new table with nothing set,
// never null.
MatrixTable *UIStreamRasterLayer::GetTimeSeries(QList<KRZVector2> Pos, GeoProjection proj)
{
    auto *table = new MatrixTable();
    if (m_RDP == nullptr || !m_RDP->HasTime()) {
        return table;
    }
    const QList<int> times = m_RDP->GetTimes();
    table->SetSize(times.size(), Pos.size() + 1);
    for (int i = 0; i < times.size(); i++) {
        table->SetValue(i, 0, times.at(i));
    }
    for (int j = 0; j < Pos.size(); j++) {
        const KRZVector2 p = ToLayer(Pos.at(j), proj);
        for (int t = 0; t < times.size(); t++) {
            // An unreadable step leaves its cell empty.
            try {
                table->SetValue(t, j + 1, QString::number(m_RDP->GetValueAtLocation(p, 0, 0, t), 'g', 6));
            } catch (int) {
            }
        }
    }
    return table;
}

LayerInfo UIStreamRasterLayer::GetInfo()
{
    LayerInfo info;
    info.Add("Type", "Raster Layer", false);
    info.Add("FileName", QString(), false);
    info.Add("Name", m_Name, false);
    info.Add(UIGeoLayer::GetInfo());
    if (m_RDP != nullptr) {
        const cTMapProps p = m_RDP->GetBandProps(0);
        info.Add("Nr of Bands", QString::number(m_RDP->GetBandCount()), false);
        info.Add("Nr of Rows", QString::number(p.sizey), false);
        info.Add("Nr of Cols", QString::number(p.sizex), false);
        info.Add("CellSize x", QString::number(p.cellsizex, 'g', 6), false);
        info.Add("CellSize y", QString::number(p.cellsizey, 'g', 6), false);
    }
    return info;
}

void UIStreamRasterLayer::OnCRSChanged(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *)
{
    m_IsCRSChanged = false;
}

// Only queues the box; UpdateGLData uploads it at the next draw. The x range of the box holds rows
// and the y range columns.
void UIStreamRasterLayer::NotifyDataChange(BoundingBox b)
{
    m_DataEdits.append(b);
}

// Copies the queued boxes from the map into the first texture without uploading the whole raster.
// When there is no map or texture to write to, the queue is emptied so that old boxes do not pile
// up.
void UIStreamRasterLayer::UpdateGLData()
{
    cTMap *map = m_RDP == nullptr ? nullptr : m_RDP->GetMemoryMap(0, 0);
    if (map == nullptr || m_Textures.isEmpty() || m_Textures.first() == nullptr) {
        m_DataEdits.clear();
        return;
    }
    const int rows = map->nrRows();
    const int cols = map->nrCols();
    for (const BoundingBox &b : m_DataEdits) {
        // The editor's boxes are inclusive: a one-cell stroke has min == max.
        const int r0 = std::clamp(int(b.GetMinX()), 0, std::max(rows - 1, 0));
        // With 100 rows, a box from 98 to 105 starts at 98 and asks for 8 rows, of which 2 are
        // left. A map with no rows gives 0 and the box is skipped.
        const int nr = std::clamp(int(std::abs(b.GetMaxX() - b.GetMinX())) + 1, 0, rows - r0);
        const int c0 = std::clamp(int(b.GetMinY()), 0, std::max(cols - 1, 0));
        const int nc = std::clamp(int(std::abs(b.GetMaxY() - b.GetMinY())) + 1, 0, cols - c0);
        if (nr <= 0 || nc <= 0) {
            continue;
        }
        std::vector<float> packed(size_t(nr) * size_t(nc));
        for (int r = 0; r < nr; r++) {
            std::copy_n(map->data[size_t(r0 + r)] + c0, nc, packed.data() + size_t(r) * size_t(nc));
        }
        glBindTexture(GL_TEXTURE_2D, m_Textures.first()->m_texgl);
        // Rows of 4-byte floats always end on a multiple of 4, so this alignment adds no padding,
        // whatever an earlier upload had set.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, c0, r0, nc, nr, GL_RED, GL_FLOAT, packed.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    m_DataEdits.clear();
}

// Fills m_Textures for memory maps in one of three ways. Native textures are fetched again from
// the provider, existing ones get the current time step written in place, and otherwise new ones
// are made. OnDraw calls it again after a time change, so it must cope with textures that are
// already there.
void UIStreamRasterLayer::CreateGLTextures(OpenGLCLManager *m, GeoWindowState)
{
    if (m_RDP == nullptr || !m_RDP->IsMemoryMap()) {
        return;
    }
    const int n = m_RDP->GetBandCount();
    if (m_RDP->IsNative()) {
        std::cout << "create native textures " << std::endl;
        // The provider keeps ownership of these, so the list can be cleared without destroying
        // them; OnDestroy makes the same distinction.
        m_Textures.clear();
        for (int b = 0; b < n; b++) {
            m_Textures.append(m_RDP->GetTexture(b, m_CurrentTimeIndex));
        }
    } else if (m_CreatedTextures) {
        for (int b = 0; b < n && b < m_Textures.size(); b++) {
            cTMap *map = m_RDP->GetMemoryMap(b, m_CurrentTimeIndex);
            if (map != nullptr && m_Textures.at(b) != nullptr) {
                glBindTexture(GL_TEXTURE_2D, m_Textures.at(b)->m_texgl);
                // Writes into the existing storage, so the map must have the size the texture was
                // made with.
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, map->nrCols(), map->nrRows(), GL_RED, GL_FLOAT,
                                map->data.data());
                glBindTexture(GL_TEXTURE_2D, 0);
            }
        }
    } else {
        GLint largest = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
        for (int b = 0; b < n; b++) {
            cTMap *map = m_RDP->GetMemoryMap(b, m_CurrentTimeIndex);
            if (map == nullptr) {
                continue;
            }
            // A side longer than the driver's limit cannot be stored, so the user gets a message
            // and no further band is tried.
            if (map->nrCols() > largest || map->nrRows() > largest) {
                AddMessage("Raster too large for a texture: " + m_File + " (" + QString::number(map->nrCols()) +
                               " x " + QString::number(map->nrRows()) + ")",
                           0);
                break;
            }
            auto *t = new OpenGLCLTexture();
            t->Create2DFromMap(m->context, map, false, false);
            m_Textures.append(t);
        }
    }
    // Set even when a raster was too large, or Draw_Raster would try again and repeat the message
    // at each draw.
    m_CreatedTextures = true;
}

void UIStreamRasterLayer::OnPrepare(OpenGLCLManager *m, GeoWindowState s)
{
    CreateGLTextures(m, s);
    m_IsPrepared = true;
}

// Sets up the state for the passes that follow. m_DataHasChanged stays true until the next OnDraw,
// so that every pass in between reads the new time step rather than reusing a buffer with the old
// one.
void UIStreamRasterLayer::OnDraw(OpenGLCLManager *m, GeoWindowState s)
{
    UpdateGLData();
    m_DataHasChanged = false;
    const int time = GetStyle().m_CurrentTime;
    if (time != m_CurrentTime) {
        m_CurrentTime = time;
        // Native layers show the model's single step whatever the style time.
        m_CurrentTimeIndex = m_RDP == nullptr || m_RDP->IsNative() ? 0 : m_RDP->GetClosestTimeIndex(float(time));
        CreateGLTextures(m, s);
        m_DataHasChanged = true;
    }
    CheckDeleteFromBuffers(m, m_Buffersr);
    CheckDeleteFromBuffers(m, m_Buffersg);
    CheckDeleteFromBuffers(m, m_Buffersb);
    if (m_RDP != nullptr && m_RDP->IsNative()) {
        m_RDP->UpdateBandStats();
    }
}

// Frees in order of dependence: the buffers first, since their readers may still use the provider;
// then the textures, while IsNative can still be asked; the provider last. Native textures belong
// to the provider and are only dropped from the list.
void UIStreamRasterLayer::OnDestroy(OpenGLCLManager *m)
{
    DestroyBuffers(m, m_Buffersr);
    DestroyBuffers(m, m_Buffersg);
    DestroyBuffers(m, m_Buffersb);
    if (m_RDP == nullptr || !m_RDP->IsNative()) {
        for (OpenGLCLTexture *t : m_Textures) {
            if (t != nullptr) {
                t->Destroy();
                delete t;
            }
        }
    }
    m_Textures.clear();
    m_CreatedTextures = false;
    if (m_RDP != nullptr) {
        m_RDP->Destroy();
        delete m_RDP;
        m_RDP = nullptr;
    }
    m_IsPrepared = false;
}

BoundingBox UIStreamRasterLayer::ViewExtent(const GeoWindowState &s, WorldGLTransform *t) const
{
    if (t != nullptr && !t->IsGeneric()) {
        return t->GetBoundingBox();
    }
    return BoundingBox(s.tlx, s.brx, s.tly, s.bry);
}

// The caller takes the buffer off its list, and must not hold either mutex, because both are
// deleted here.
void UIStreamRasterLayer::DeleteBuffer(RasterStreamBuffer *b)
{
    // A reader finishes before the map goes.
    b->m_MapMutex->lock();
    b->m_MapMutex->unlock();
    delete b->m_MapMutex;
    delete b->m_SignMutex;
    delete b->Map;
    b->GLTexture->Destroy();
    delete b->GLTexture;
    delete b;
}

// Drops buffers that no draw has used since the last call. A buffer drawn in one round has
// bufferused set, which this call clears and lets it live; if the next round does not use it, the
// following call deletes it. One with an unfinished write is kept until write_done is set.
void UIStreamRasterLayer::CheckDeleteFromBuffers(OpenGLCLManager *, QList<RasterStreamBuffer *> &Buffers)
{
    // Counts down so that removeAt does not shift the entries still to be visited.
    for (int i = Buffers.size() - 1; i >= 0; i--) {
        RasterStreamBuffer *b = Buffers.at(i);
        bool done = false;
        {
            QMutexLocker lock(b->m_SignMutex);
            if (b->bufferused) {
                b->bufferused = false;
                continue;
            }
            done = b->write_done;
        }
        // Outside the scope of the lock, because DeleteBuffer deletes that mutex.
        if (done) {
            Buffers.removeAt(i);
            DeleteBuffer(b);
        }
    }
}

void UIStreamRasterLayer::DestroyBuffers(OpenGLCLManager *, QList<RasterStreamBuffer *> &Buffers)
{
    for (int i = Buffers.size() - 1; i >= 0; i--) {
        DeleteBuffer(Buffers.at(i));
    }
    Buffers.clear();
}

// Returns a buffer for the visible part of one band, or null when nothing of the layer is in view.
// It first looks for a buffer with the right contents, then for one to overwrite, and only then
// makes a new one. The draw does not wait for an unfinished read: the texture is updated by the
// first call that takes the buffer and finds write_done set.
RasterStreamBuffer *UIStreamRasterLayer::Fill_RasterStreamBuffers(OpenGLCLManager *m, GeoWindowState state,
                                                                   WorldGLTransformManager *tm,
                                                                   QList<RasterStreamBuffer *> &Buffers, int band)
{
    if (m_RDP == nullptr || !m_RDP->m_HasData || band < 0 || band >= m_RDP->GetBandCount()) {
        return nullptr;
    }
    WorldGLTransform *t = tm == nullptr ? nullptr : tm->Get(state.projection, m_Projection);
    BoundingBox V = ViewExtent(state, t);
    const BoundingBox L = m_BoundingBox;
    if (!V.AllFinite() || !V.Overlaps(L)) {
        return nullptr;
    }
    const float pw = state.scr_pixwidth;
    const float ph = state.scr_pixheight;
    const cTMapProps props = m_RDP->GetBandProps(band);
    // Cells per buffer pixel in each direction. Below 1 the buffer would be finer than the data,
    // so the box is scaled by 1 / r: 6000 units seen at 1000 pixels give 5 per buffer pixel, which
    // is 0.5 of a cell of 10, and a factor of 2. The floor of 0.00001 keeps the factor at 100000
    // or less.
    const float rx = float(std::abs(V.GetSizeX()) / AtLeast10(pw * 1.2)) / float(std::abs(props.cellsizex));
    const float ry = float(std::abs(V.GetSizeY()) / AtLeast10(ph * 1.2)) / float(std::abs(props.cellsizey));
    if (rx < 1.0f || ry < 1.0f) {
        const float r = std::max(rx < ry ? rx : ry, 0.00001f);
        V.Scale(1.0 / r);
    }
    BoundingBox W = V;
    W.And(L);
    const double Ww = std::abs(W.GetSizeX());
    const double Wh = std::abs(W.GetSizeY());
    const int minx = AtLeast10(pw * 0.95), miny = AtLeast10(ph * 0.95);
    const int maxx = AtLeast10(pw * 1.35), maxy = AtLeast10(ph * 1.35);
    // A buffer already handed out is refused until the next OnDraw clears its flag, so passes and
    // levels with different windows each keep their own. At 1000 pixels, widths from 950 to 1350
    // fit, and a new buffer has 1200.
    const auto usable = [&](const RasterStreamBuffer *b) {
        return !b->bufferused && b->sizex >= minx && b->sizex <= maxx && b->sizey >= miny && b->sizey <= maxy;
    };

    RasterStreamBuffer *chosen = nullptr;
    bool read = false;
    BoundingBox N;
    if (!m_DataHasChanged) {
        for (RasterStreamBuffer *b : Buffers) {
            // The buffer must hold the whole visible part, yet not be much larger, or the picture
            // would get coarse on zooming in. One that is 1200 wide serves a part of 1000 but no
            // longer one of 900, since 900 is not above 0.75 times 1200.
            if (usable(b) && b->band == band && b->tlx <= W.GetMinX() && b->tly <= W.GetMinY() &&
                b->brx >= W.GetMaxX() && b->bry >= W.GetMaxY() && Ww > 0.75 * b->width && Wh > 0.75 * b->height) {
                chosen = b;
                break;
            }
        }
    }
    if (chosen == nullptr) {
        // The window: 1.2 times W about its centre inside the layer, widened
        // to the whole cells read, so that it is exactly what the buffer holds.
        N = BoundingBox(W.GetCenterX() - 0.6 * Ww, W.GetCenterX() + 0.6 * Ww, W.GetCenterY() - 0.6 * Wh,
                        W.GetCenterY() + 0.6 * Wh);
        N.And(L);
        const RasterCellWindow cells = m_RDP->GetCellWindow(N, band);
        // Turns cell indices back into coordinates: with the corner at 100 and cells of 10, column
        // 3 and a count of 5 give 130 to 180.
        N = BoundingBox(props.ulx + cells.c0 * props.cellsizex, props.ulx + (cells.c0 + cells.nc) * props.cellsizex,
                        props.uly + cells.r0 * props.cellsizey, props.uly + (cells.r0 + cells.nr) * props.cellsizey);
        for (RasterStreamBuffer *b : Buffers) {
            if (usable(b)) {
                chosen = b;
                break;
            }
        }
        if (chosen == nullptr) {
            chosen = new RasterStreamBuffer();
            chosen->sizex = AtLeast10(float(int(pw)) * 1.2f);
            chosen->sizey = AtLeast10(float(int(ph)) * 1.2f);
            chosen->Map = new cTMap(MaskedRaster<float>(chosen->sizey, chosen->sizex, 0.0, 0.0, 1.0), QString(),
                                    QString(), false);
            std::fill(chosen->Map->data.data(), chosen->Map->data.data() + chosen->Map->data.nr_cells(), 0.0f);
            // Only the GL side: no kernel reads a stream buffer.
            chosen->GLTexture = new OpenGLCLTexture();
            chosen->GLTexture->Create2DRF32(m->context, chosen->sizex, chosen->sizey, 0.0f, false, false);
            chosen->box = N;
            chosen->box_old = N;
            chosen->m_MapMutex = new QMutex();
            chosen->m_SignMutex = new QMutex();
            Buffers.prepend(chosen);
        }
        RasterStreamBuffer *b = chosen;
        b->projection_old = b->projection;
        b->tlx_old = b->tlx;
        b->tly_old = b->tly;
        b->brx_old = b->brx;
        b->bry_old = b->bry;
        b->width_old = b->width;
        b->height_old = b->height;
        b->cellsize_x_old = b->cellsize_x;
        b->cellsize_y_old = b->cellsize_y;
        b->band = band;
        b->projection = m_Projection;
        b->tlx = float(N.GetMinX());
        b->tly = float(N.GetMinY());
        b->brx = float(N.GetMaxX());
        b->bry = float(N.GetMaxY());
        b->width = b->brx - b->tlx;
        b->height = b->bry - b->tly;
        b->cellsize_x = float(std::abs(N.GetSizeX()) / b->sizex);
        b->cellsize_y = float(std::abs(N.GetSizeY()) / b->sizey);
        b->north_first = props.cellsizey < 0.0;
        read = true;
    }
    if (read) {
        bool start = false;
        {
            // A new read starts only when the last one has finished, so two reads never write the
            // same map. Clearing write_done also keeps the upload below from running until the
            // read has ended.
            QMutexLocker lock(chosen->m_SignMutex);
            if (chosen->write_done) {
                chosen->write_done = false;
                chosen->update_gpu = true;
                start = true;
            }
        }
        if (start) {
            try {
                m_RDP->FillValuesToRaster(N, chosen->Map, chosen->m_MapMutex, &chosen->write_done, chosen->m_SignMutex,
                                          band, m_CurrentTimeIndex);
            } catch (int) {
                // The buffer keeps what it showed and is read again when recycled.
                QMutexLocker lock(chosen->m_SignMutex);
                chosen->write_done = true;
                chosen->update_gpu = false;
            }
        }
    }
    // Locked again because the read reports its end through write_done. update_gpu is cleared with
    // the upload, so a fill goes to the texture once.
    QMutexLocker lock(chosen->m_SignMutex);
    chosen->bufferused = true;
    if (chosen->write_done && chosen->update_gpu) {
        chosen->update_gpu = false;
        glBindTexture(GL_TEXTURE_2D, chosen->GLTexture->m_texgl);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, chosen->sizex, chosen->sizey, GL_RED, GL_FLOAT,
                        chosen->Map->data.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    return chosen;
}

void UIStreamRasterLayer::OnDrawGeo(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm)
{
    bool draw = false;
    const KRZStyle style = DrawCopy(&draw);
    if (!(style.m_IsSurface && m_CouldBeDEM)) {
        Draw_Raster(m, s, tm, false, 1.0f);
    }
}

void UIStreamRasterLayer::OnDrawGeoElevation(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm)
{
    bool draw = false;
    const KRZStyle style = DrawCopy(&draw);
    if (!(style.m_IsSurface && m_CouldBeDEM)) {
        Draw_Raster(m, s, tm, true, style.DemScale * RasterElevationUnitScale(s.projection));
    }
}

void UIStreamRasterLayer::OnDraw3D(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm)
{
    std::cout << "draw 3d" << std::endl;
    bool draw = false;
    const KRZStyle style = DrawCopy(&draw);
    // A hidden layer gets no OnDraw, so its buffers would never age.
    if (!draw || !(style.m_IsSurface && m_CouldBeDEM) || s.GL_FrameBuffer3DLayerColor == nullptr ||
        s.GL_FrameBuffer3DLayerElevation == nullptr || s.Camera3D == nullptr) {
        return;
    }
    const int levels = std::min({s.GL_FrameBuffer3DWindow.size(), s.GL_FrameBuffer3DElevation.size(),
                                 s.m_2D3DRenderTargetBoundingBox.size()});
    // Runs from the highest level down to 0. The two layer targets are shared by all levels, so
    // each level is put into the scene before the next one overwrites them.
    for (int l = levels - 1; l >= 0; l--) {
        DrawSurfaceLevel(m, s, tm, l, style.DemScale * RasterElevationUnitScale(s.projection));
    }
}

// Works in three steps: the colours into one offscreen target, the elevations into another, and
// then a mesh drawn into the scene's target that samples both.
void UIStreamRasterLayer::DrawSurfaceLevel(OpenGLCLManager *m, const GeoWindowState &s, WorldGLTransformManager *tm,
                                           int level, float zscale)
{
    const BoundingBox &bb = s.m_2D3DRenderTargetBoundingBox.at(level);
    std::cout << "draw lod level " << level << std::endl;
    std::cout << "bounding box " << bb.GetMinX() << " " << bb.GetMaxX() << " " << bb.GetMinY() << " "
              << bb.GetMaxY() << std::endl;
    OpenGLCLMSAARenderTarget *colour = s.GL_FrameBuffer3DLayerColor;
    OpenGLCLMSAARenderTarget *elevation = s.GL_FrameBuffer3DLayerElevation;

    // A window state of its own makes Draw_Raster see this level's box as the view: 100 to 300 in
    // x gives width 200, centre 200 and edges 100 and 300. The pixel size is that of the offscreen
    // target, so stream buffers are sized for it and not for the screen.
    GeoWindowState L = s;
    L.scale = L.width = float(std::abs(bb.GetSizeX()));
    L.height = float(std::abs(bb.GetSizeY()));
    L.translation_x = float(bb.GetCenterX());
    L.translation_y = float(bb.GetCenterY());
    L.tlx = L.translation_x - L.width / 2.0f;
    L.brx = L.translation_x + L.width / 2.0f;
    L.tly = L.translation_y - L.height / 2.0f;
    L.bry = L.translation_y + L.height / 2.0f;
    L.scr_pixwidth = L.scr_width = float(colour->m_FrameBufferWidth);
    L.scr_pixheight = L.scr_height = float(colour->m_FrameBufferHeight);
    L.ui_scale2d3d = s.m_2D3DRenderTargetScales.isEmpty()
                         ? 1.0f
                         : s.m_2D3DRenderTargetScales.first() / s.m_2D3DRenderTargetScales.at(level);
    L.draw_ui = false;
    L.draw_legends = false;
    L.GL_FrameBuffer = colour;

    // The shape, text and texture painters keep their own target and size, so they are pointed at
    // the offscreen target here and back at the primary one afterwards.
    const auto aim = [m](const OpenGLCLMSAARenderTarget *t, int w, int h) {
        const GLuint fb = t != nullptr ? t->fb_MSAAId : 0;
        m->m_ShapePainter->UpdateRenderTargetProperties(fb, w, h);
        m->m_TextPainter->UpdateRenderTargetProperties(fb, w, h);
        m->m_TexturePainter->UpdateRenderTargetProperties(fb, w, h);
    };
    aim(colour, colour->m_FrameBufferWidth, colour->m_FrameBufferHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, colour->fb_MSAAId);
    glViewport(0, 0, colour->m_FrameBufferWidth, colour->m_FrameBufferHeight);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
    Draw_Raster(m, L, tm, false, 1.0f);
    colour->BlitToTexture();
    aim(s.GL_PrimaryFrameBuffer, std::max(m->GL_GLOBAL.Width, 1), std::max(m->GL_GLOBAL.Height, 1));

    L.GL_FrameBuffer = elevation;
    L.scr_pixwidth = L.scr_width = float(elevation->m_FrameBufferWidth);
    L.scr_pixheight = L.scr_height = float(elevation->m_FrameBufferHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, elevation->fb_MSAAId);
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, elevation->m_FrameBufferWidth, elevation->m_FrameBufferHeight);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Pixels that the layer does not cover keep this value. glClearBufferfv takes its own value,
    // whatever glClearColor is set to.
    const GLfloat none[4] = {-1e30f, 0.0f, 0.0f, 1.0f};
    glClearBufferfv(GL_COLOR, 0, none);
    Draw_Raster(m, L, tm, true, zscale);
    elevation->BlitToTexture();

    OpenGLCLMSAARenderTarget *target = s.GL_FrameBuffer;
    // The colour attachment plus the further ones: 2 and 4 layers give 7, so the loops run over 1
    // to 6.
    const GLuint attachments = GLuint(1 + target->m_nlayersrgba8 + target->m_nlayersr32);
    target->SetAsTarget();
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    // Blending would mix positions and normals with the clear value -1e30.
    for (GLuint a = 1; a < attachments; a++) {
        glDisablei(GL_BLEND, a);
    }
    glViewport(0, 0, int(s.scr_pixwidth), int(s.scr_pixheight));

    const GLuint p = m->m_GLProgram_uiterrainlayer->m_program;
    glUseProgram(p);
    glUniformMatrix4fv(glGetUniformLocation(p, "CMatrix"), 1, GL_FALSE,
                       s.Camera3D->m_CLookAtNoTranslationXZ.GetMatrixDataPtr());
    glUniform2f(glGetUniformLocation(p, "viewportSize"), s.scr_pixwidth, s.scr_pixheight);
    const BoundingBox &W = s.GL_FrameBuffer3DWindow.at(level);
    glUniform3f(glGetUniformLocation(p, "CameraPosition"), float(W.GetCenterX()), 0.0f, float(W.GetCenterY()));
    glUniform2f(glGetUniformLocation(p, "TerrainSize"), float(std::abs(W.GetSizeX())), float(std::abs(W.GetSizeY())));
    // Level 0 has no lower level and passes a size of 0 by 0.
    const BoundingBox inner = level > 0 ? s.GL_FrameBuffer3DWindow.at(level - 1) : BoundingBox(0, 0, 0, 0);
    glUniform2f(glGetUniformLocation(p, "TerrainSizeL"), float(std::abs(inner.GetSizeX())),
                float(std::abs(inner.GetSizeY())));
    // Stays 1 because the elevation pass has already been given zscale; another factor here would
    // scale the heights twice.
    glUniform1f(glGetUniformLocation(p, "ZScale"), 1.0f);
    const GLuint textures[3] = {colour->GetTexture(), s.GL_FrameBuffer3DElevation.at(level)->GetTexture(),
                                elevation->GetTexture()};
    const char *names[3] = {"TextureC", "TextureD", "TextureDL"};
    for (int k = 0; k < 3; k++) {
        glUniform1i(glGetUniformLocation(p, names[k]), k);
        glActiveTexture(GLenum(GL_TEXTURE0 + k));
        glBindTexture(GL_TEXTURE_2D, textures[k]);
    }
    glBindVertexArray(m->m_GeometryPlane->m_vao);
    glPatchParameteri(GL_PATCH_VERTICES, 3);
    glDrawElements(GL_PATCHES, m->m_GeometryPlane->m_IndexLength, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    // Unbound so that the next level does not render into a texture that is still bound for
    // sampling.
    for (int k = 2; k >= 0; k--) {
        glActiveTexture(GLenum(GL_TEXTURE0 + k));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glUseProgram(0);
    for (GLuint a = 1; a < attachments; a++) {
        glEnablei(GL_BLEND, a);
    }
}

void UIStreamRasterLayer::OnDrawLegend(OpenGLCLManager *m, GeoWindowState s)
{
    if (m_RDP == nullptr || !m_RDP->m_HasData || m_RDP->IsDuoMap()) {
        return;
    }
    bool draw = false;
    const KRZStyle style = DrawCopy(&draw);
    float lo = 0.0f;
    float hi = 0.0f;
    Range(m_RDP, 0, style.m_Intervalb1, &lo, &hi);
    DrawRasterLegend(m, s, m_Name, style.m_ColorGradientb1, lo, hi);
}

// Collects textures, bands and placement first, from memory or from stream buffers, then sets the
// uniforms of the chosen program, draws one quad and puts the GL state back. The early returns all
// come before the program is bound. For a single band, raw_value asks for elevations times zscale
// instead of colours.
void UIStreamRasterLayer::Draw_Raster(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm,
                                      bool raw_value, float zscale)
{
    if (m_RDP == nullptr || !m_RDP->m_HasData) {
        return;
    }
    bool draw = false;
    const KRZStyle S = DrawCopy(&draw);
    WorldGLTransform *T = tm == nullptr ? nullptr : tm->Get(s.projection, m_Projection);
    const bool transformed = T != nullptr && !T->IsGeneric();
    const bool is_hs = raw_value ? false : S.m_IsHS;
    const bool duo = m_RDP->IsDuoMap();
    const int nbands = m_RDP->GetBandCount();

    // What to draw: up to three textures, their bands and the placement.
    enum Kind { Single, Duo, Multi } kind = Single;
    GLuint tex[3] = {0, 0, 0};
    int bands[3] = {0, 0, 0};
    RasterPlacement place;
    bool ldd = m_RDP->IsLDD();
    // Gives 0, the GL name for no texture, for a band outside the list or one without a texture,
    // so a band index from the style never reads past the list.
    const auto textureOf = [this](int band) -> GLuint {
        return band >= 0 && band < m_Textures.size() && m_Textures.at(band) != nullptr ? m_Textures.at(band)->m_texgl
                                                                                        : 0;
    };
    if (m_RDP->IsMemoryMap()) {
        // Made at first use when the layer was drawn before OnPrepare.
        if (!m_CreatedTextures) {
            CreateGLTextures(m, s);
        }
        if (duo) {
            const cTMap *map = m_RDP->GetMemoryMap(S.m_IndexB1, 0);
            if (map == nullptr || textureOf(S.m_IndexB1) == 0) {
                return;
            }
            kind = Duo;
            bands[0] = S.m_IndexB1;
            bands[1] = S.m_IndexB2;
            place = PlaceRasterMap(map);
        } else if (nbands == 1) {
            if (!draw || textureOf(0) == 0) {
                return;
            }
            UpdateGLData();
            const cTMap *map = m_RDP->GetMemoryMap(0, 0);
            ldd = map->AS_IsLDD;
            place = PlaceRasterMap(map);
        } else {
            const cTMap *map = m_RDP->GetMemoryMap(S.m_IndexB1, 0);
            if (!draw || map == nullptr) {
                return;
            }
            kind = Multi;
            bands[0] = S.m_IndexB1;
            bands[1] = S.m_IndexB2;
            bands[2] = S.m_IndexB3;
            place = PlaceRasterMap(map);
        }
        for (int k = 0; k < 3; k++) {
            tex[k] = textureOf(bands[k]);
        }
    } else {
        if (!draw) {
            return;
        }
        // Each of the three slots has its own list, so a buffer is recycled only within its slot.
        QList<RasterStreamBuffer *> *lists[3] = {&m_Buffersr, &m_Buffersg, &m_Buffersb};
        RasterStreamBuffer *buffers[3] = {nullptr, nullptr, nullptr};
        if (duo) {
            kind = Duo;
            bands[0] = 0;
            bands[1] = 1;
        } else if (nbands >= 2) {
            kind = Multi;
            bands[0] = S.m_IndexB1;
            bands[1] = S.m_IndexB2;
            bands[2] = S.m_IndexB3;
        }
        const int used = kind == Single ? 1 : kind == Duo ? 2 : 3;
        for (int k = 0; k < used; k++) {
            buffers[k] = Fill_RasterStreamBuffers(m, s, tm, *lists[k], bands[k]);
            tex[k] = buffers[k] != nullptr ? buffers[k]->GLTexture->m_texgl : 0;
        }
        const BoundingBox V = ViewExtent(s, T);
        if (buffers[0] == nullptr || !V.AllFinite() || !V.Overlaps(m_BoundingBox)) {
            return;
        }
        place = PlaceBuffer(buffers[0]);
    }

    OpenGLProgram *program = kind == Single ? m->m_GLProgram_uimap
                             : kind == Duo  ? m->m_GLProgram_uiduomap
                                            : m->m_GLProgram_uimultimap;
    const GLuint p = program->m_program;
    glUseProgram(p);
    const auto f = [p](const char *name, float v) { glUniform1f(glGetUniformLocation(p, name), v); };
    const auto i = [p](const char *name, int v) { glUniform1i(glGetUniformLocation(p, name), v); };
    BindRasterPlacement(p, place, s, 1.0f - S.m_Transparancy, transformed);
    BindRasterColorStops(p, S.m_ColorGradientb1, "colorstop_");

    const KRZInterval *intervals[3] = {&S.m_Intervalb1, &S.m_Intervalb2, &S.m_Intervalb3};
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    // Runs over all three even for one band: the unused slots still hold band 0, so the lookup
    // stays valid.
    for (int k = 0; k < 3; k++) {
        Range(m_RDP, bands[k], *intervals[k], &lo[k], &hi[k]);
    }
    int units = 1;
    // Uniforms stay in a program between draws, so a branch also sets the switches that are 0, or
    // it would take over another layer's.
    if (kind == Single) {
        f("h_max", hi[0]);
        f("h_min", lo[0]);
        i("tex", 0);
        i("is_raw", raw_value ? 1 : 0);
        i("is_hs", is_hs ? 1 : 0);
        f("hs_angle1", S.angle_hor);
        f("hs_angle2", S.angle_vert);
        i("is_ldd", ldd ? 1 : 0);
        f("zscale", raw_value ? zscale : S.DemScale);
    } else if (kind == Duo) {
        f("h_max", hi[0]);
        f("h_min", lo[0]);
        f("h_max2", hi[1]);
        f("h_min2", lo[1]);
        i("tex1", 0);
        i("tex2", 1);
        i("is_raw", 0);
        i("is_hs", is_hs ? 1 : 0);
        f("hs_angle1", S.angle_hor);
        f("hs_angle2", S.angle_vert);
        i("is_vel", S.m_IsVelocity ? 1 : 0);
        f("vel_spacing", float(S.m_VelSpacing));
        i("is_fractional", S.m_IsFractional ? 1 : 0);
        i("is_ldd", ldd ? 1 : 0);
        BindRasterColorStops(p, S.m_ColorGradientb2, "colorstop2_");
        units = 2;
    } else {
        const char *names[3][3] = {{"h1max", "h1min", "tex1"}, {"h2max", "h2min", "tex2"}, {"h3max", "h3min", "tex3"}};
        for (int k = 0; k < 3; k++) {
            f(names[k][0], hi[k]);
            f(names[k][1], lo[k]);
            i(names[k][2], k);
        }
        i("is_ldd", 0);
        units = 3;
    }
    for (int k = 0; k < units; k++) {
        glActiveTexture(GLenum(GL_TEXTURE0 + k));
        glBindTexture(GL_TEXTURE_2D, tex[k]);
    }
    // Blending an elevation over the clear value -1e30 gives 0 on llvmpipe
    // (it interpolates from the old value), so raw values are written as they are.
    const bool blended = glIsEnabledi(GL_BLEND, 0) == GL_TRUE;
    if (raw_value) {
        glDisablei(GL_BLEND, 0);
    }
    // Heights are interpolated between cells. The filter is part of the texture and is set back to
    // nearest below, so that colours keep sharp cell edges.
    if (raw_value && kind == Single) {
        glActiveTexture(GL_TEXTURE0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    if (transformed) {
        // The transform's textures follow those of the bands: units 1 and 2 for one band, 3 and 4
        // for three.
        BindRasterTransform(p, T, units);
    }

    glBindVertexArray(m->m_Quad->m_vao);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);

    if (raw_value && kind == Single) {
        glActiveTexture(GL_TEXTURE0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    if (raw_value && blended) {
        glEnablei(GL_BLEND, 0);
    }
    // Clears the units used: three bands with a transform count from 4 down to 0, one band without
    // it clears only 0. Unit 0 is left active.
    for (int k = units + (transformed ? 2 : 0) - 1; k >= 0; k--) {
        glActiveTexture(GLenum(GL_TEXTURE0 + k));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glUseProgram(0);
}
