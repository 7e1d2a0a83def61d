/*
 * Loads a LAS file into a new PointCloud. ReadPointCloud opens the LASReader, settles how many
 * points can be read, sizes the cloud once and then copies record after record into its parallel
 * arrays. The projection is worked out after the points, from what the reader collected while
 * opening. Every failure handled here ends in a message and a null result.
 */
#include "io/pdal/iopdal.h"

#include "common/error/krzerror.h"
#include "io/pdal/lasreader.h"

#include <ogr_spatialref.h>

#include <climits>
#include <iostream>
#include <new>

namespace
{

// A WKT record first, then the GeoKeyDirectory's EPSG code.
GeoProjection ProjectionOf(const LASReader &reader)
{
    // Text that GDAL cannot import does not end the search: the EPSG code is still tried, then the
    // generic projection.
    if (!reader.CRSWkt().isEmpty()) {
        OGRSpatialReference ref;
        const QByteArray wkt = reader.CRSWkt().toUtf8();
        if (ref.importFromWkt(wkt.constData()) == OGRERR_NONE) {
            return GeoProjection::FromGDALRef(&ref);
        }
    }
    if (reader.CRSEpsg() > 0) {
        GeoProjection p = GeoProjection::GetFromEPSG(reader.CRSEpsg());
        if (p.IsValid()) {
            return p;
        }
    }
    return GeoProjection::GetGeneric();
}

} // namespace

PointCloud *ReadPointCloud(QString path)
{
    LASReader reader;
    if (!reader.Open(path)) {
        AddMessage(reader.ErrorText(), 0);
        return nullptr;
    }
    // A header may declare more points than the file holds; only whole records are read.
    const uint64_t declared = reader.HeaderPointCount();
    // The smaller count wins either way: 1000 declared with 800 held gives 800, and 800 declared
    // with 1000 held also gives 800, leaving the surplus unread.
    const uint64_t count = qMin(declared, reader.RecordCount());
    if (count < declared) {
        AddMessage(QStringLiteral("Point cloud file %1 declares %2 points but holds %3; reading %3")
                       .arg(path)
                       .arg(declared)
                       .arg(count),
                   0);
    }
    // Tested after the clamp, so an inflated header over a small file still loads, and before the
    // cast to int below.
    if (count > static_cast<uint64_t>(INT_MAX)) {
        AddMessage(QStringLiteral("Could not read point cloud file ") + path + QStringLiteral(": its point count ") +
                       QString::number(count) + QStringLiteral(" is above the largest supported count ") +
                       QString::number(INT_MAX),
                   0);
        return nullptr;
    }

    // Declared outside the try block so that the handler can free a cloud whose Resize failed; it
    // is still null if the constructor threw, and deleting null does nothing.
    PointCloud *cloud = nullptr;
    try {
        cloud = new PointCloud();
        cloud->Resize(static_cast<int>(count));
        cloud->SetHasColor(reader.HasColor());
        cloud->SetHasTime(reader.HasTime());
    } catch (const std::bad_alloc &) {
        delete cloud;
        AddMessage(QStringLiteral("Could not read point cloud file ") + path +
                       QStringLiteral(": not enough memory for ") + QString::number(count) + QStringLiteral(" points"),
                   0);
        return nullptr;
    }
    std::cout << "num_points " << count << std::endl;

    for (uint64_t i = 0; i < count; i++) {
        // ReadPoint checks no bounds; i stays below count, which never exceeds RecordCount.
        const LASPoint p = reader.ReadPoint(i);
        const auto k = static_cast<size_t>(i);
        cloud->m_PosX[k] = p.x;
        cloud->m_PosY[k] = p.y;
        cloud->m_PosZ[k] = p.z;
        if (cloud->m_HasTime) {
            cloud->m_PosT[k] = p.gpsTime;
        }
        if (cloud->m_HasColor) {
            cloud->m_ColorR[k] = static_cast<float>(p.red) / 255.0f / 255.0f;
            cloud->m_ColorG[k] = static_cast<float>(p.green) / 255.0f / 255.0f;
            cloud->m_ColorB[k] = static_cast<float>(p.blue) / 255.0f / 255.0f;
        }
        cloud->m_Class[k] = p.classification;
        cloud->m_ReturnNo[k] = p.returnNumber;
        cloud->m_NReturns[k] = p.numberOfReturns;
    }
    cloud->SetProjection(ProjectionOf(reader));
    cloud->CalculateBoundingBox();
    return cloud;
}
