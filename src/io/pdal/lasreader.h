#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>

// One decoded point record.
struct LASPoint
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double gpsTime = 0.0;
    int returnNumber = 0;
    int numberOfReturns = 0;
    int classification = 0;
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;
};

// Uncompressed LAS 1.0 to 1.4, point formats 0 to 10. Open checks the header
// and the (extended) variable length records against the file's size, so that
// no later read leaves the file; compressed files are refused.
class LASReader
{
public:
    LASReader() = default;
    LASReader(const LASReader &) = delete;
    LASReader &operator=(const LASReader &) = delete;

    // False with ErrorText() set when the file cannot be read as LAS.
    bool Open(const QString &path);
    QString ErrorText() const { return m_Error; }

    int PointFormat() const { return m_PointFormat; }
    // As the header states it; may differ from RecordCount().
    uint64_t HeaderPointCount() const { return m_HeaderPointCount; }
    // Whole point records that the file holds.
    uint64_t RecordCount() const { return m_RecordCount; }
    bool HasColor() const;
    bool HasTime() const;

    // index < RecordCount().
    LASPoint ReadPoint(uint64_t index) const;

    // The coordinate system records: WKT text (empty when none) and the EPSG
    // code of the GeoKeyDirectory (0 when none or user-defined).
    QString CRSWkt() const { return m_Wkt; }
    int CRSEpsg() const { return m_Epsg; }

private:
    bool Fail(const QString &reason);
    bool ReadHeader();
    bool ReadVLRs();
    bool ReadEVLRs();
    void TakeRecord(const QByteArray &userId, uint16_t recordId, uint64_t dataOffset, uint64_t length);
    void ReadGeoKeys(uint64_t dataOffset, uint64_t length);

    QFile m_File;
    QString m_Path;
    QString m_Error;
    const uchar *m_Data = nullptr;
    uint64_t m_Size = 0;

    int m_VersionMinor = 0;
    uint16_t m_HeaderSize = 0;
    uint32_t m_PointOffset = 0;
    uint32_t m_VLRCount = 0;
    int m_PointFormat = 0;
    uint16_t m_RecordLength = 0;
    uint64_t m_HeaderPointCount = 0;
    uint64_t m_RecordCount = 0;
    double m_Scale[3] = {1.0, 1.0, 1.0};
    double m_Offset[3] = {0.0, 0.0, 0.0};

    QString m_Wkt;
    int m_Epsg = 0;
};
