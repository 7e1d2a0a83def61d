#pragma once

#include "math/krzvector.h"
#include "spatial/geometry/boundingbox.h"

#include <QString>

#include <ogr_spatialref.h>

// A coordinate reference system, or the generic projection: plain map units
// without a real coordinate system. Every filled reference uses the
// traditional GIS axis order (longitude or easting first).
class GeoProjection
{
public:
    OGRSpatialReference m_GDALSpatialReference;
    QString m_ProjectionString;
    bool m_IsValid = true;
    bool m_IsGeneric = false;
    bool m_IsProjected = false;
    // EPSG code of the geographic coordinate system, recorded when made.
    int m_EPSG = 0;
    int AS_refcount = 1;

    GeoProjection() = default;

    // "" and the generic marker give the generic projection; other text is
    // imported as WKT, whatever the import reports.
    static GeoProjection FromString(QString wkt);
    // A null reference gives the generic projection.
    static GeoProjection FromGDALRef(const OGRSpatialReference *ref);
    static GeoProjection FromGDALRef(OGRSpatialReference ref);
    // An unknown code gives an invalid, generic projection.
    static GeoProjection GetFromEPSG(int code);
    static GeoProjection GetGeneric();

    void SetGeneric() { m_IsGeneric = true; }
    void SetInValid() { m_IsValid = false; }

    bool IsGeneric() const { return m_IsGeneric; }
    bool IsValid() const { return m_IsValid; }
    bool IsProjected() const { return m_GDALSpatialReference.IsProjected() != 0; }

    OGRSpatialReference GetOGRRef() const { return m_GDALSpatialReference; }
    OGRSpatialReference *GetOGRRefP() { return &m_GDALSpatialReference; }
    // A new reference read from the stored WKT; the caller deletes it.
    OGRSpatialReference *ToGDALRef() const;

    // -1 when generic or empty; a projected system gives its geographic code.
    int GetEPSG() const;
    QString GetName() const;
    QString GetWKT() const;
    // Metres per unit (projected) or radians per unit (geographic); 1 when generic.
    double GetUnitMultiplier() const;
    // Factor from metres of elevation to the system's units; 1 when generic.
    double GetUnitZMultiplier() const;
    QString GetUnitName() const;

    bool IsEqualTo(GeoProjection other) const;
};

// Converts coordinates between two projections. It is the identity when
// either side is generic, both are equal or OGR could not build the
// transformation. Not to be shared between threads.
class GeoCoordTransformer
{
public:
    // Owned.
    OGRCoordinateTransformation *m_Transform = nullptr;
    bool m_IsValid = true;
    bool m_IsGeneric = true;
    GeoProjection m_From;
    GeoProjection m_To;

    GeoCoordTransformer() = default;
    ~GeoCoordTransformer();
    GeoCoordTransformer(const GeoCoordTransformer &) = delete;
    GeoCoordTransformer &operator=(const GeoCoordTransformer &) = delete;

    // New transformers owned by the caller.
    static GeoCoordTransformer *GetCoordTransformer(GeoProjection from, GeoProjection to);
    static GeoCoordTransformer *GetCoordTransformerGeneric();

    bool IsGeneric() const { return m_IsGeneric; }
    // True when Transform gives every point back as it is.
    bool PassesThrough() const { return m_Transform == nullptr || !m_IsValid || m_IsGeneric; }

    // Points that OGR cannot transform come back as OGR leaves them (infinite).
    KRZVector2 Transform(KRZVector2 p);
    void Transform(int n, double *x, double *y);
    // Through double precision; the arrays stay unchanged when that fails.
    void Transform(int n, float *x, float *y);
    // The box spanned by the transformed minimum and maximum corners.
    BoundingBox Transform(BoundingBox b);
};
