/*
 * Builds the layers that the world window shows. One group wraps the model's own maps and
 * textures: AddNativeUILayers adds them to the window and RemoveNativeUILayers takes them out
 * again, with m_NativeModelLayers as the record the two share under m_UILayerMutex. The other
 * group opens rasters, shapes and point clouds from disk, or wraps objects already in memory, and
 * returns null when the source is null, empty or cannot be read. Those functions only return the
 * layer, so adding it to the window is up to the caller.
 */
#include "interface/glplot/worldwindow.h"

#include "interface/layer/3d/uicloudlayer.h"
#include "interface/layer/3d/uioceanlayer.h"
#include "interface/layer/3d/uiskyboxlayer.h"
#include "interface/layer/geo/uigeolayer.h"
#include "interface/layer/geo/uimodelpointlayer.h"
#include "interface/layer/geo/uipointcloudlayer.h"
#include "interface/layer/geo/uirasterlayer.h"
#include "interface/layer/geo/uistreamrasterlayer.h"
#include "interface/layer/geo/uivectorlayer.h"
#include "interface/layer/geo/uiwebtilelayer.h"
#include "interface/styles/krzstyle.h"
#include "io/gdal/iogdalshape.h"
#include "io/pdal/iopdal.h"
#include "model/model.h"
#include "openglcl/openglclmanager.h"
#include "openglcl/textures/openglcltexture.h"
#include "spatial/geo/raster/ctmap.h"

#include <QFileInfo>
#include <QMutexLocker>

namespace
{

// Style of the Flow layer, which pairs MUIH with MUIHS: the duo raster default, marked fractional,
// with the second interval ending at 0.25. The changes stay in the local copy.
KRZStyle FlowStyle()
{
    KRZStyle s = GetStyleDefault(KRZ_STYLE_DEFAULT_DUORASTER);
    s.m_IsFractional = true;
    s.m_Intervalb2.SetMax(0.25f);
    return s;
}

} // namespace

UIGeoLayer *WorldWindow::GetUIModelRasterLayer(cTMap *map, OpenGLCLTexture *texture, QString name, QString file,
                                               bool)
{
    // Always native: the model keeps the map and texture.
    return new UIStreamRasterLayer(new RasterDataProvider({{map}}, {{texture}}, false, false), name, false, file,
                                   true);
}

// Both maps go into one inner list, so the provider gets a single entry made of two maps. The
// textures follow the same order: texture1 belongs to map1, texture2 to map2.
UIGeoLayer *WorldWindow::GetUIModelDuoRasterLayer(cTMap *map1, OpenGLCLTexture *texture1, cTMap *map2,
                                                  OpenGLCLTexture *texture2, QString name, QString file, bool)
{
    return new UIStreamRasterLayer(new RasterDataProvider({{map1, map2}}, {{texture1, texture2}}, true, false),
                                   name, false, file, true);
}

namespace
{

// A file layer over a provider, with its first style; null, the provider
// released, when it holds no data.
UIStreamRasterLayer *FileLayer(RasterDataProvider *rdp, const QString &path, bool duoStyle, bool overwrite)
{
    // The provider belongs to this function from the call on: either the new layer receives it or
    // it is destroyed and deleted here, so callers must not touch it afterwards.
    if (!rdp->m_HasData) {
        rdp->Destroy();
        delete rdp;
        return nullptr;
    }
    // The title is the bare file name while the layer keeps the full path: /data/dem.tif shows as
    // dem.tif.
    auto *layer = new UIStreamRasterLayer(rdp, QFileInfo(path).fileName(), true, path, false);
    // The order of the tests matters. A duo request wins whatever the band count; then a
    // three-band image or a duo map gets the multi raster style, and a plain one-band file falls
    // through to the raster UI style.
    const int kind = duoStyle                                             ? KRZ_STYLE_DEFAULT_DUORASTER
                     : rdp->GetBandCount() > 1 || rdp->IsDuoMap()         ? KRZ_STYLE_DEFAULT_MULTIRASTER
                                                                          : KRZ_STYLE_DEFAULT_RASTER_UI;
    layer->SetStyle(GetStyleDefault(kind), overwrite);
    return layer;
}

} // namespace

// Leaves the provider as it was opened, without the SetInMemory call that GetUILayerFromFile
// makes.
UIGeoLayer *WorldWindow::GetUIStreamLayerFromFile(QString path)
{
    return FileLayer(new RasterDataProvider({path}, false), path, false, true);
}

UIGeoLayer *WorldWindow::GetUILayerFromFile(QString path)
{
    // Created outside the try block so that the handler can still reach it. A failed load clears
    // m_HasData, and FileLayer then releases the provider and returns null, just as for a file
    // without data.
    auto *rdp = new RasterDataProvider({path}, false);
    try {
        rdp->SetInMemory();
    } catch (int) {
        // The reader has said why; the layer is not made.
        rdp->m_HasData = false;
    }
    return FileLayer(rdp, path, false, true);
}

UIGeoLayer *WorldWindow::GetUITimeSeriesLayerFromFile(QList<QString> paths)
{
    // The empty check has to come first, because first() must not be called on an empty list. A
    // series of a.tif, b.tif and c.tif becomes one layer, named after a.tif.
    return paths.isEmpty() ? nullptr : FileLayer(new RasterDataProvider(paths, false), paths.first(), false, false);
}

UIGeoLayer *WorldWindow::GetUIDuoLayerFromFile(QList<QString> paths)
{
    // The duo style is asked for explicitly; left to itself, FileLayer could only choose between
    // the multi raster and the raster UI style.
    return paths.isEmpty() ? nullptr : FileLayer(new RasterDataProvider(paths, true), paths.first(), true, false);
}

// Needs a non-null m_Model, which is dereferenced at once, and a caller that does not hold
// m_UILayerMutex, since it is locked near the end. ServeModelReset calls this once the model's
// maps are set.
void WorldWindow::AddNativeUILayers()
{
    const KRZModel &model = *m_Model;
    QList<UILayer *> added;
    // Each style is set before the layer is shared, so no other thread sees it half made.
    const auto add = [this, &added](UILayer *l, const KRZStyle &style) {
        l->SetStyle(style, true);
        AddUILayer(l, false);
        // Remembered so that RemoveNativeUILayers finds the layer even if its IsModel() answers
        // false.
        added.append(l);
    };
    const auto single = [](int kind) { return GetStyleDefault(kind); };

    // The view is aimed at this layer once the others are added: water height when memory is being
    // saved, the hillshade otherwise.
    UIGeoLayer *first = nullptr;
    if (model.m_MemorySave) {
        first = GetUIModelRasterLayer(model.MUIH, model.TUI_H, "Water Height (m)", "WH (Model)", true);
        add(first, single(KRZ_STYLE_DEFAULT_RASTER_WH));
    } else {
        first = GetUIModelRasterLayer(model.HILLSHADE, model.TUI_HILLSHADE, "Hillshade", "HS (model)", true);
        add(first, single(KRZ_STYLE_DEFAULT_RASTER_GRAYSCALE));
        // Either kind of solids swaps the plain water height layer for a duo layer, so MUIH is
        // shown by one layer and not by two.
        if (model.m_DoSlopeFailure || model.m_DoInitialSolids) {
            add(GetUIModelDuoRasterLayer(model.MUIH, model.TUI_H, model.MUIHS, model.TUI_HS, "Flow",
                                         "Flow height and content (Model)", true),
                FlowStyle());
        } else {
            add(GetUIModelRasterLayer(model.MUIH, model.TUI_H, "Water Height (m)", "WH (Model)", true),
                single(KRZ_STYLE_DEFAULT_RASTER_WH));
        }
        add(GetUIModelDuoRasterLayer(model.MUIUX, model.TUI_UX, model.MUIUY, model.TUI_UY, "Velocity",
                                     "Flow velocity (Model)", true),
            single(KRZ_STYLE_DEFAULT_DUORASTER_VEL));
        UILayer *user = GetUIModelRasterLayer(model.MUI, model.TUI_UI, "User Map", "UI (Model)", true);
        // Starts hidden. Like the style, the flag has to be set before add() shares the layer.
        user->m_Draw = false;
        add(user, single(KRZ_STYLE_DEFAULT_RASTER_UI));
    }
    LookAt(first);

    // Slope failure counts only together with hydrology and slope stability, while initial solids
    // suffice by themselves. With m_DoParticleSolids on, slope failure plus hydrology but no slope
    // stability gives no particle layer. Memory saving plays no part here.
    const bool particles = model.m_DoParticleSolids &&
                           (model.m_DoInitialSolids ||
                            (model.m_DoSlopeFailure && model.m_DoHydrology && model.m_DoSlopeStability));
    if (particles) {
        // x runs along the columns: the west edge, then the north edge.
        const float west = model.DEM != nullptr ? static_cast<float>(model.DEM->west()) : 0.0f;
        // A model without a DEM gives an offset of 0 on both axes instead of a null dereference.
        const float north = model.DEM != nullptr ? static_cast<float>(model.DEM->north()) : 0.0f;
        auto *points = new UIModelPointLayer(model.m_DataPos, west, north);
        // The model may replace the buffer in a failure pass; each draw reads the member.
        points->SetDataSource(&m_Model->m_DataPos);
        add(points, single(KRZ_STYLE_DEFAULT_RASTER_UI));
    }
    {
        // The lock covers the record alone and is released before the signal, so a directly
        // connected slot can take the mutex itself.
        QMutexLocker lock(&m_UILayerMutex);
        m_NativeModelLayers.append(added);
    }
    emit OnMapsChanged();
}

void WorldWindow::RemoveNativeUILayers()
{
    {
        QMutexLocker lock(&m_UILayerMutex);
        // Walking from the back keeps the indices still to be visited valid after removeAt: taking
        // out 3 of 0 to 4 only moves 4, which has been handled already.
        for (int i = m_UILayerList.size() - 1; i >= 0; i--) {
            UILayer *l = m_UILayerList.at(i);
            if (l->IsModel() || m_NativeModelLayers.contains(l)) {
                // Frees only what the layer made: the maps and textures are the model's.
                l->OnDestroy(m_OpenGLCLManager);
                m_UILayerList.removeAt(i);
            }
        }
        // Old pointers must not stay behind, or a later layer at the same address would be taken
        // for a native one.
        m_NativeModelLayers.clear();
    }
    emit OnMapsChanged();
}

// Gives a map already in memory a layer with no source file. A null map gives null, so a caller
// can pass an optional map and test only the result.
UILayer *WorldWindow::GetUILayerFromMap(cTMap *map, QString name, bool native)
{
    if (map == nullptr) {
        return nullptr;
    }
    auto *layer = new UIRasterLayer(map, name, false, QString(), native);
    layer->SetStyle(GetStyleDefault(KRZ_STYLE_DEFAULT_RASTER_UI), true);
    return layer;
}

UILayer *WorldWindow::GetUIVectorLayerFromFile(QString path)
{
    ShapeFile *shapes = nullptr;
    // An int thrown by LoadVector becomes a null result; exceptions of other types pass on to the
    // caller.
    try {
        shapes = LoadVector(path);
    } catch (int) {
        return nullptr;
    }
    auto *layer = new UIVectorLayer(shapes, QFileInfo(path).fileName(), true, path, false);
    layer->SetStyle(GetStyleDefault(KRZ_STYLE_DEFAULT_VECTOR), true);
    return layer;
}

// Shape counterpart of GetUILayerFromMap, with the same null rule; the title comes from the caller
// because there is no file to name it after.
UILayer *WorldWindow::GetUILayerFromShapeFile(ShapeFile *map, QString name, bool native)
{
    if (map == nullptr) {
        return nullptr;
    }
    auto *layer = new UIVectorLayer(map, name, false, QString(), native);
    layer->SetStyle(GetStyleDefault(KRZ_STYLE_DEFAULT_VECTOR), true);
    return layer;
}

// Goes straight to AddUILayer, as do the sky box and cloud layers below, whereas the Get functions
// leave that step to the caller.
void WorldWindow::AddOceanLayer() { AddUILayer(new UIOceanLayer(), true); }

void WorldWindow::AddSkyBoxLayer() { AddUILayer(new UISkyBoxLayer(), true); }

void WorldWindow::AddCloudLayer() { AddUILayer(new UICloudLayer(), true); }

UILayer *WorldWindow::GetUIPointCloudLayerFromFile(QString path)
{
    PointCloud *cloud = nullptr;
    try {
        cloud = ReadPointCloud(path);
    } catch (int) {
        return nullptr;
    }
    // Reading can fail in two ways, by a thrown int or by a null cloud, and both end as a null
    // layer.
    if (cloud == nullptr) {
        return nullptr;
    }
    auto *layer = new UIPointCloudLayer(cloud, QFileInfo(path).fileName(), true, path, false);
    layer->SetStyle(GetStyleDefault(KRZ_STYLE_DEFAULT_RASTER_UI), true);
    return layer;
}

UILayer *WorldWindow::GetGoogleLayer() { return new UIWebTileLayer(GetDefaultTileServer(1)); }

UILayer *WorldWindow::GetGoogleDEMLayer() { return new UIWebTileLayer(GetDefaultTileServer(2)); }
