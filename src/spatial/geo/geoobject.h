/*
 * Keeps a projection next to an extent for derived classes to fill; setting the projection only
 * relabels the data, as the stored extent is neither converted nor cleared.
 */
#pragma once

#include "spatial/geo/geoprojection.h"
#include "spatial/geometry/boundingbox.h"

// Base of the georeferenced data: a projection and an extent.
class GeoObject
{
protected:
    GeoProjection m_Projection;
    BoundingBox m_BoundingBox;

public:
    GeoObject() = default;
    GeoObject(const GeoObject &) = default;
    GeoObject(GeoObject &&) = default;
    GeoObject &operator=(const GeoObject &) = default;
    GeoObject &operator=(GeoObject &&) = default;
    virtual ~GeoObject() = default;

    GeoProjection GetProjection() const { return m_Projection; }
    void SetProjection(GeoProjection p) { m_Projection = p; }
    // A null ref gives the generic projection.
    void SetProjection(const OGRSpatialReference *ref) { m_Projection = GeoProjection::FromGDALRef(ref); }
    BoundingBox GetBoundingBox() const { return m_BoundingBox; }
};
