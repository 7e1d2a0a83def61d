// The add-layer slots of the map view tab: each chooses files and the kind
// of layer; the world window builds it.
#include "interface/mapview/mapviewtool.h"

#include "common/error/krzerror.h"
#include "interface/glplot/worldwindow.h"
#include "interface/layer/geo/uigeolayer.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <iostream>

namespace
{

// The toolkit's file dialog reads ";" as part of a pattern: blank-separated.
const char *const RasterFilter = "*.tif *.map *.*";
// Files ending in .las or .laz are not named here but can be picked through the last pattern;
// OnAddVPressed handles them.
const char *const VectorFilter = "*.shp *.kml *.*";
// In bytes: 100 * 1024 * 1024.
constexpr qint64 InMemoryLimit = 104857600;

} // namespace

// Takes a builder's result as it comes, so the slots need no null test of their own; a null layer
// ends here without a message.
void MapViewTool::AddBuilt(UILayer *l)
{
    if (l != nullptr) {
        m_WorldWindow->AddUILayer(l, true);
    }
}

// All or nothing: for a.tif, gone.tif, c.tif the user gets one message and the result is empty. An
// empty input, as after a cancelled dialog, comes back empty without a message, so callers need
// one isEmpty test for both cases.
QStringList MapViewTool::ExistingRasterFiles(const QStringList &files)
{
    for (const QString &f : files) {
        if (!QFileInfo::exists(f)) {
            QMessageBox::critical(this, "Kelvaroz", QString("File \"%1\" can not be openend.").arg(f), QMessageBox::Ok);
            return {};
        }
    }
    return files;
}

void MapViewTool::OnAddPressed()
{
    const QStringList files =
        ExistingRasterFiles(QFileDialog::getOpenFileNames(this, "Select map", m_Dir, RasterFilter));
    if (files.isEmpty()) {
        return;
    }
    if (files.size() == 1) {
        const QString &path = files.first();
        // The limit itself still counts as small: a file of exactly 104857600 bytes is loaded
        // whole, one byte more and it is streamed.
        AddBuilt(QFileInfo(path).size() <= InMemoryLimit ? m_WorldWindow->GetUILayerFromFile(path)
                                                         : m_WorldWindow->GetUIStreamLayerFromFile(path));
        return;
    }
    AddBuilt(m_WorldWindow->GetUITimeSeriesLayerFromFile(files));
}

void MapViewTool::OnAddRasterMemoryPressed()
{
    const QString path = QFileDialog::getOpenFileName(this, "Select map", m_Dir, RasterFilter);
    // The empty path of a cancelled dialog is tested first; the file check would report it as a
    // missing file.
    if (!path.isEmpty() && !ExistingRasterFiles({path}).isEmpty()) {
        AddBuilt(m_WorldWindow->GetUILayerFromFile(path));
    }
}

void MapViewTool::OnAddRasterStreamPressed()
{
    const QString path = QFileDialog::getOpenFileName(this, "Select map", m_Dir, RasterFilter);
    // Streams whatever the size, so a small file can be streamed on request.
    if (!path.isEmpty() && !ExistingRasterFiles({path}).isEmpty()) {
        AddBuilt(m_WorldWindow->GetUIStreamLayerFromFile(path));
    }
}

void MapViewTool::OnAddRasterTimeSeriesPressed()
{
    const QStringList files =
        ExistingRasterFiles(QFileDialog::getOpenFileNames(this, "Select map", m_Dir, RasterFilter));
    // A single file is built as a time series here too, unlike in OnAddPressed.
    if (!files.isEmpty()) {
        AddBuilt(m_WorldWindow->GetUITimeSeriesLayerFromFile(files));
    }
}

void MapViewTool::OnAddRasterDuoPressed()
{
    const QStringList chosen = QFileDialog::getOpenFileNames(this, "Select map", m_Dir, RasterFilter);
    if (chosen.isEmpty()) {
        return;
    }
    std::cout << "selected " << chosen.size() << std::endl;
    const QStringList files = ExistingRasterFiles(chosen);
    if (!files.isEmpty()) {
        AddBuilt(m_WorldWindow->GetUIDuoLayerFromFile(files));
    }
}

void MapViewTool::OnAddRasterNewPressed() {}
void MapViewTool::OnAddVNewPressed() {}
void MapViewTool::OnAddEVObjectPressed() {}

void MapViewTool::OnAddVPressed()
{
    const QString path = QFileDialog::getOpenFileName(this, "Select vector", m_Dir, VectorFilter);
    if (path.isEmpty()) {
        return;
    }
    if (!QFileInfo::exists(path)) {
        AddMessage("File does not exist", 3);
        return;
    }
    // Only the part after the last dot, in lower case: "scan.v2.LAZ" gives "laz".
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Point clouds come through the vector button as well.
    if (suffix == "las" || suffix == "laz") {
        AddBuilt(m_WorldWindow->GetUIPointCloudLayerFromFile(path));
        return;
    }
    AddBuilt(m_WorldWindow->GetUIVectorLayerFromFile(path));
}

// No file is chosen for the web layers; the result still passes the null test in AddBuilt.
void MapViewTool::OnAddWebPressed() { AddBuilt(m_WorldWindow->GetGoogleLayer()); }
void MapViewTool::OnAddWebDEMPressed() { AddBuilt(m_WorldWindow->GetGoogleDEMLayer()); }

// These add their layer themselves, with the announcement.
void MapViewTool::OnAddEVOceanPressed() { m_WorldWindow->AddOceanLayer(); }
void MapViewTool::OnAddEVSkyPressed() { m_WorldWindow->AddSkyBoxLayer(); }
void MapViewTool::OnAddEVCloudPressed() { m_WorldWindow->AddCloudLayer(); }
