/*
 * Turns WKT text, EPSG codes and GDAL references into projection values, and pairs of those into
 * coordinate transformers. Non-generic projections come out of the pointer overload of
 * FromGDALRef, which stores the WKT text and a GDAL copy side by side. A generic projection
 * answers queries with fixed values instead of asking GDAL. A transformer either holds a GDAL
 * transformation or is marked generic, and its point and array overloads test for pass-through
 * before they touch the transformation.
 */
#include "spatial/geo/geoprojection.h"

#include "common/error/krzerror.h"
#include "math/numbertext.h"

#include <cpl_conv.h>

#include <new>
#include <vector>

namespace
{

const char *const GenericMarker = "KRZ_GENERIC";

QString ExportWkt(const OGRSpatialReference &ref)
{
    // GDAL allocates this buffer, so it has to go back through CPLFree, after the text has been
    // copied; CPLFree accepts null.
    char *wkt = nullptr;
    ref.exportToWkt(&wkt);
    QString text = wkt != nullptr ? QString::fromUtf8(wkt) : QString();
    CPLFree(wkt);
    return text;
}

} // namespace

GeoProjection GeoProjection::GetGeneric()
{
    GeoProjection p;
    p.m_IsGeneric = true;
    return p;
}

GeoProjection GeoProjection::FromString(QString wkt)
{
    // The generic projection is written out under its marker (GetWKT), so the
    // marker must read back as generic.
    if (wkt.isEmpty() || wkt == QLatin1String(GenericMarker)) {
        return GetGeneric();
    }
    OGRSpatialReference ref;
    const QByteArray utf8 = wkt.toUtf8();
    ref.importFromWkt(utf8.constData());
    return FromGDALRef(&ref);
}

GeoProjection GeoProjection::FromGDALRef(const OGRSpatialReference *ref)
{
    if (ref == nullptr) {
        return GetGeneric();
    }
    GeoProjection p;
    p.m_ProjectionString = ExportWkt(*ref);
    p.m_GDALSpatialReference = *ref;
    // Keeps x as longitude or easting and y as latitude or northing. Without it GDAL 3 follows the
    // authority's order, which for EPSG:4326 puts latitude first.
    p.m_GDALSpatialReference.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    // This is the code of the underlying geographic system: UTM zone 33N (EPSG:32633) yields 4326.
    p.m_EPSG = ref->GetEPSGGeogCS();
    p.m_IsProjected = ref->IsProjected() != 0;
    p.m_IsValid = true;
    p.m_IsGeneric = false;
    return p;
}

GeoProjection GeoProjection::FromGDALRef(OGRSpatialReference ref)
{
    return FromGDALRef(&ref);
}

GeoProjection GeoProjection::GetFromEPSG(int code)
{
    OGRSpatialReference ref;
    if (ref.importFromEPSG(code) != OGRERR_NONE) {
        // A refused code gives a projection that is both invalid and generic, so validity must be
        // tested to notice the failure.
        GeoProjection p;
        p.m_IsValid = false;
        p.m_IsGeneric = true;
        return p;
    }
    return FromGDALRef(&ref);
}

// Builds a new reference from the stored text; the caller owns it.
OGRSpatialReference *GeoProjection::ToGDALRef() const
{
    auto *ref = new OGRSpatialReference();
    const QByteArray utf8 = m_ProjectionString.toUtf8();
    ref->importFromWkt(utf8.constData());
    // WKT does not carry the axis mapping, so it is set again after the import.
    ref->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return ref;
}

int GeoProjection::GetEPSG() const
{
    if (m_IsGeneric || m_GDALSpatialReference.IsEmpty()) {
        return -1;
    }
    return m_GDALSpatialReference.GetEPSGGeogCS();
}

QString GeoProjection::GetName() const
{
    if (m_IsGeneric) {
        return QString::fromLatin1(GenericMarker);
    }
    if (m_GDALSpatialReference.IsEmpty()) {
        return QString();
    }
    return QString::fromUtf8(m_GDALSpatialReference.GetName());
}

QString GeoProjection::GetWKT() const
{
    if (m_IsGeneric) {
        return QString::fromLatin1(GenericMarker);
    }
    if (m_GDALSpatialReference.IsEmpty()) {
        return QString();
    }
    return ExportWkt(m_GDALSpatialReference);
}

// Metres per unit for a projected system (international foot: 0.3048), radians per unit for a
// geographic one (degree: about 0.01745).
double GeoProjection::GetUnitMultiplier() const
{
    if (m_IsGeneric) {
        return 1.0;
    }
    if (m_GDALSpatialReference.IsProjected()) {
        return m_GDALSpatialReference.GetLinearUnits();
    }
    return m_GDALSpatialReference.GetAngularUnits();
}

double GeoProjection::GetUnitZMultiplier() const
{
    if (m_IsGeneric) {
        return 1.0;
    }
    if (m_GDALSpatialReference.IsProjected()) {
        return m_GDALSpatialReference.GetLinearUnits();
    }
    // Degrees (or whatever the angular unit is) per metre on the mean sphere.
    return 1.0 / (m_GDALSpatialReference.GetAngularUnits() * 6371000.0);
}

QString GeoProjection::GetUnitName() const
{
    if (m_IsGeneric) {
        return QStringLiteral("(-)");
    }
    // GDAL points this at a string owned by the reference, so it is copied and not freed.
    const char *name = nullptr;
    if (m_GDALSpatialReference.IsProjected()) {
        m_GDALSpatialReference.GetLinearUnits(&name);
    } else {
        m_GDALSpatialReference.GetAngularUnits(&name);
    }
    return name != nullptr ? QString::fromUtf8(name) : QString();
}

bool GeoProjection::IsEqualTo(GeoProjection other) const
{
    if (m_IsValid != other.m_IsValid) {
        return false;
    }
    // Two generic projections match without consulting GDAL, once their validity agrees.
    if (m_IsGeneric && other.m_IsGeneric) {
        return true;
    }
    return m_GDALSpatialReference.IsSame(&other.m_GDALSpatialReference) != 0;
}

GeoCoordTransformer::~GeoCoordTransformer()
{
    if (m_Transform != nullptr) {
        OGRCoordinateTransformation::DestroyCT(m_Transform);
        m_Transform = nullptr;
    }
}

// Returns a new object that the caller owns, never null. Generic or equal projections give a valid
// pass-through; a transformation GDAL cannot create gives one marked invalid as well as generic,
// so only the validity flag tells the two apart.
GeoCoordTransformer *GeoCoordTransformer::GetCoordTransformer(GeoProjection from, GeoProjection to)
{
    auto *t = new GeoCoordTransformer();
    t->m_IsValid = true;
    t->m_IsGeneric = false;
    if (from.IsGeneric() || to.IsGeneric()) {
        t->m_IsGeneric = true;
        return t;
    }
    if (from.IsEqualTo(to)) {
        t->m_IsGeneric = true;
        return t;
    }
    // Copies, since GDAL takes non-const references here; the transformation keeps its own clones,
    // so these may go out of scope.
    OGRSpatialReference src = from.m_GDALSpatialReference;
    OGRSpatialReference dst = to.m_GDALSpatialReference;
    src.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    dst.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    t->m_Transform = OGRCreateCoordinateTransformation(&src, &dst);
    t->m_From = from;
    t->m_To = to;
    if (t->m_Transform == nullptr) {
        t->m_IsValid = false;
        t->m_IsGeneric = true;
    }
    return t;
}

GeoCoordTransformer *GeoCoordTransformer::GetCoordTransformerGeneric()
{
    return new GeoCoordTransformer();
}

KRZVector2 GeoCoordTransformer::Transform(KRZVector2 p)
{
    if (PassesThrough()) {
        return p;
    }
    double x = p.x;
    double y = p.y;
    m_Transform->Transform(1, &x, &y);
    return KRZVector2(KRZNumberText::ToFloat(x), KRZNumberText::ToFloat(y));
}

void GeoCoordTransformer::Transform(int n, double *x, double *y)
{
    if (PassesThrough() || n <= 0) {
        return;
    }
    m_Transform->Transform(n, x, y);
}

void GeoCoordTransformer::Transform(int n, float *x, float *y)
{
    if (PassesThrough() || n <= 0) {
        return;
    }
    try {
        // GDAL transforms doubles in place, so the floats are widened first and written back only
        // afterwards; a failed allocation therefore leaves both arrays untouched.
        std::vector<double> xd(x, x + n);
        std::vector<double> yd(y, y + n);
        m_Transform->Transform(n, xd.data(), yd.data());
        for (int i = 0; i < n; i++) {
            x[i] = KRZNumberText::ToFloat(xd[static_cast<size_t>(i)]);
            y[i] = KRZNumberText::ToFloat(yd[static_cast<size_t>(i)]);
        }
    } catch (const std::bad_alloc &) {
        // Too many points for a double copy: the coordinates stay as they are.
    } catch (OGRErr) {
        AddMessage(QStringLiteral("Error when transforming raster coordinates"), 0);
    }
}

BoundingBox GeoCoordTransformer::Transform(BoundingBox b)
{
    using KRZNumberText::ToFloat;
    const KRZVector2 lo = Transform(KRZVector2(ToFloat(b.m_MinX), ToFloat(b.m_MinY)));
    const KRZVector2 hi = Transform(KRZVector2(ToFloat(b.m_MaxX), ToFloat(b.m_MaxY)));
    // Both x bounds come before the y bounds: a box of 0..10 by 20..30 travels as corners (0, 20)
    // and (10, 30) and, when passed through, returns as 0, 10, 20, 30.
    return BoundingBox(lo.x, hi.x, lo.y, hi.y);
}
