#include "io/gdal/iogdalshape.h"

#include "common/error/krzerror.h"
#include "io/gdal/iogdal.h"
#include "io/gdal/stagedwrite.h"
#include "spatial/geo/shapes/shapefile.h"
#include "spatial/geo/shapes/shapelayer.h"

#include <QFileInfo>
#include <QStringList>

#include <cpl_error.h>
#include <cpl_string.h>
#include <ogr_spatialref.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <iostream>
#include <memory>

namespace
{

// Counts the failures GDAL raises on this thread while it lives and passes
// every message on to the program's handler. GDAL keeps its handler stack per
// thread, so a save on the report thread does not count the Qt thread's.
class GDALFailureCounter
{
public:
    GDALFailureCounter() { CPLPushErrorHandlerEx(Handle, this); }
    ~GDALFailureCounter() { CPLPopErrorHandler(); }
    GDALFailureCounter(const GDALFailureCounter &) = delete;
    GDALFailureCounter &operator=(const GDALFailureCounter &) = delete;

    int Failures() const { return m_Failures; }

private:
    static void CPL_STDCALL Handle(CPLErr eErrClass, CPLErrorNum err_no, const char *msg)
    {
        auto *self = static_cast<GDALFailureCounter *>(CPLGetErrorHandlerUserData());
        if (self != nullptr && eErrClass >= CE_Failure) {
            self->m_Failures++;
        }
        GDALERROR(eErrClass, err_no, msg);
    }

    int m_Failures = 0;
};

// Every file of a shapefile's base name that a new save must not leave behind.
const QStringList ShapefileSideExtensions = {"shp", "shx", "dbf", "prj", "cpg", "qix", "sbn", "sbx"};

bool IsShapefilePath(const QFileInfo &target)
{
    return target.suffix().compare("shp", Qt::CaseInsensitive) == 0;
}

// The files of the data set at the target that a new one replaces.
QStringList PreviousFiles(const QFileInfo &target)
{
    if (!IsShapefilePath(target)) {
        return {target.fileName()};
    }
    QStringList names;
    for (const QString &ext : ShapefileSideExtensions) {
        names << target.completeBaseName() + "." + ext << target.completeBaseName() + "." + ext.toUpper();
    }
    return names;
}

void LogWriteFailure(const QString &path, const QString &format)
{
    AddMessage("Could not write to file: " + path + " using driver: " + format, 0);
}

// Converts every shape layer into the created data set and closes it. True
// when it was closed without a failure and held a layer, or had none to hold.
bool WriteAndClose(GDALDataset *ds, ShapeFile *shapes)
{
    int written = 0;
    for (ShapeLayer *layer : shapes->m_Layers) {
        OGRLayer *ogr = ToGDALLayer(ds, layer, shapes->GetProjection());
        if (ogr != nullptr) {
            ogr->GetFeatureCount(TRUE);
            written++;
        }
    }
    if (ds->GetLayerCount() > 0) {
        std::cout << "shape count " << ds->GetLayer(0)->GetFeatureCount(TRUE) << std::endl;
    }
    // Some drivers write only when the data set is closed; what fails then is
    // seen only by its error messages.
    GDALFailureCounter counter;
    GDALClose(ds);
    return counter.Failures() == 0 && (written > 0 || shapes->GetLayerCount() == 0);
}

GDALDataset *CreateDataset(GDALDriver *driver, const QString &path)
{
    return driver->Create(path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
}

struct TransformDeleter
{
    void operator()(OGRCoordinateTransformation *t) const { OGRCoordinateTransformation::DestroyCT(t); }
};
using TransformPtr = std::unique_ptr<OGRCoordinateTransformation, TransformDeleter>;

// Null when the layer is already in the file's projection, or either has none.
TransformPtr TransformInto(OGRLayer *layer, const OGRSpatialReference *fileRef, const QString &path)
{
    const OGRSpatialReference *layerRef = layer->GetSpatialRef();
    if (layerRef == nullptr || fileRef == nullptr || layerRef->IsSame(fileRef)) {
        return nullptr;
    }
    // Shapes hold x as east, whatever the axis order of the references.
    OGRSpatialReference from(*layerRef);
    OGRSpatialReference to(*fileRef);
    from.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    to.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    TransformPtr transform(OGRCreateCoordinateTransformation(&from, &to));
    if (transform) {
        AddMessage(QString("Layer %1 of %2 transformed from %3 to %4")
                       .arg(QString::fromUtf8(layer->GetName()), path, QString::fromUtf8(from.GetName()),
                            QString::fromUtf8(to.GetName())),
                   2);
    }
    return transform;
}

// A shapefile whose .dbf is missing opens as shapes without attributes.
bool LacksAttributeTable(GDALDataset &ds)
{
    if (ds.GetDriver() == nullptr || !EQUAL(ds.GetDriver()->GetDescription(), "ESRI Shapefile")) {
        return false;
    }
    char **files = ds.GetFileList();
    bool lacks = false;
    for (int i = 0; files != nullptr && files[i] != nullptr; i++) {
        const QFileInfo file(QString::fromUtf8(files[i]));
        if (file.suffix().compare("shp", Qt::CaseInsensitive) != 0) {
            continue;
        }
        const QString base = file.absolutePath() + "/" + file.completeBaseName();
        if (!QFileInfo::exists(base + ".dbf") && !QFileInfo::exists(base + ".DBF")) {
            lacks = true;
        }
    }
    CSLDestroy(files);
    return lacks;
}

} // namespace

ShapeFile *LoadVector(const QString &path)
{
    GDALDataset *ds = static_cast<GDALDataset *>(
        GDALOpenEx(path.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
    if (GetGDALDriverManager()->GetDriverByName("ESRI Shapefile") == nullptr) {
        AddMessage("Could not find shapefile Driver", 0);
        AddMessageS("Could not find shapefile Driver", 0);
    }
    if (ds == nullptr) {
        AddMessage("Could not load vector file: " + path, 0);
        return new ShapeFile();
    }

    ShapeFile *shapes = new ShapeFile();
    const int count = ds->GetLayerCount();
    std::cout << "layer count " << count << std::endl;
    // The file's projection is its first layer's; later layers in another one
    // are brought into it, since the shape file carries one projection.
    const OGRSpatialReference *fileRef = count > 0 ? ds->GetLayer(0)->GetSpatialRef() : nullptr;
    bool complete = true;
    for (int i = 0; i < count; i++) {
        OGRLayer *ogr = ds->GetLayer(i);
        TransformPtr transform = TransformInto(ogr, fileRef, path);
        GDALFailureCounter counter;
        ShapeLayer *layer = FromGDALLayer(ogr, &complete, transform.get());
        if (counter.Failures() > 0) {
            complete = false;
        }
        shapes->AddLayer(layer);
    }
    std::cout << "shape count " << shapes->GetShapeCount() << std::endl;
    shapes->AS_FileName = path;
    if (fileRef != nullptr) {
        shapes->SetProjection(GeoProjection::FromGDALRef(fileRef));
    }
    if (LacksAttributeTable(*ds)) {
        AddMessage("Vector file " + path + " has no attribute table; only the shapes are loaded", 0);
    }
    GDALClose(ds);
    if (!complete) {
        AddMessage("Vector file could not be read completely: " + path, 0);
    }
    return shapes;
}

bool SaveVector(ShapeFile *shapes, const QString &path, const QString &format)
{
    GDALDriver *driver = GetGDALDriverManager()->GetDriverByName(format.toUtf8().constData());
    if (driver == nullptr) {
        AddMessage("Could not get vector file driver: " + format, 0);
        return false;
    }

    const QFileInfo target(path);
    // GDAL deletes the data set at the path as soon as it creates the new one,
    // so the new one, a single file or a folder, is written beside it and
    // replaces it only once complete.
    StagedWrite staged(path);
    if (!staged.IsReady()) {
        LogWriteFailure(path, format);
        return false;
    }
    GDALDataset *ds = CreateDataset(driver, staged.Path());
    if (ds == nullptr || !WriteAndClose(ds, shapes)) {
        LogWriteFailure(path, format);
        return false;
    }
    if (!staged.Commit(PreviousFiles(target))) {
        if (staged.FailedFrom().isEmpty()) {
            LogWriteFailure(path, format);
            return false;
        }
        if (staged.FailedTo().isEmpty()) {
            AddMessage("Could not remove previous vector file: " + staged.FailedFrom(), 0);
        } else {
            AddMessage("Could not move vector file: " + staged.FailedFrom() + " to: " + staged.FailedTo(), 0);
        }
        // What was written stays in the staging folder for the user to recover.
        staged.Keep();
        return false;
    }
    return true;
}
