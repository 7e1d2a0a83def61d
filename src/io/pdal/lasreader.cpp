/*
 * Maps a LAS file into memory and decodes its header, projection records and points in place. Open
 * runs ReadHeader, ReadVLRs and ReadEVLRs in that order and stops at the first failure, whose
 * reason Fail stores. ReadHeader checks the offsets and lengths on which the later steps do their
 * arithmetic, so ReadPoint may be called only after Open has succeeded. Both record walks hand
 * their payloads to TakeRecord, which keeps the WKT text itself and leaves the EPSG code to
 * ReadGeoKeys.
 */
#include "io/pdal/lasreader.h"

#include <QtEndian>

#include <climits>
#include <cmath>
#include <cstring>

namespace
{

const int FormatCount = 11;
// Indexed by point format, 0 to 10: format 3 needs at least 34 bytes. These are lower bounds,
// since a file may use longer records; the stride between points is m_RecordLength.
const uint16_t BaseRecordLength[FormatCount] = {20, 28, 26, 34, 57, 63, 30, 36, 38, 59, 67};
const uint16_t VLRHeaderSize = 54;
// Six bytes more than a VLR header, because the payload length at byte 20 is 64 bits wide here
// instead of 16.
const uint64_t EVLRHeaderSize = 60;
const uint16_t WktRecordId = 2112;
const uint16_t GeoKeyRecordId = 34735;
const uint16_t ProjectedCSTypeGeoKey = 3072;
const uint16_t GeographicTypeGeoKey = 2048;
const uint16_t UserDefinedCode = 32767;

// Minor versions 0 to 2 share 227 bytes. The 375 bytes of minor version 4 cover the fields that
// ReadHeader takes from as far as byte 254.
uint16_t MinimumHeaderSize(int minor)
{
    if (minor >= 4) {
        return 375;
    }
    return minor == 3 ? 235 : 227;
}

// Works at any address, which matters because record lengths such as 57 leave fields unaligned.
template <typename T>
T Read(const uchar *at)
{
    return qFromLittleEndian<T>(at);
}

double ReadDouble(const uchar *at)
{
    // The byte order is settled on the integer; memcpy then moves the bits into the double without
    // breaking the aliasing rules.
    const quint64 bits = qFromLittleEndian<quint64>(at);
    double v;
    static_assert(sizeof(v) == sizeof(bits), "64-bit doubles");
    std::memcpy(&v, &bits, sizeof(v));
    return v;
}

// A fixed-width, NUL-padded text field.
QByteArray FixedText(const uchar *at, int width)
{
    QByteArray text(reinterpret_cast<const char *>(at), width);
    const int end = text.indexOf('\0');
    return end < 0 ? text : text.left(end);
}

const char *const LazMessage = "compressed LAS (LAZ) is not supported";

} // namespace

// Always returns false, so a caller can store the reason and leave in one statement. m_Path must
// already be set, as Open does first.
bool LASReader::Fail(const QString &reason)
{
    m_Error = QStringLiteral("Could not read point cloud file ") + m_Path + QStringLiteral(": ") + reason;
    return false;
}

bool LASReader::Open(const QString &path)
{
    m_Path = path;
    m_File.setFileName(path);
    if (!m_File.open(QIODevice::ReadOnly)) {
        return Fail(QStringLiteral("cannot open the file (") + m_File.errorString() + QStringLiteral(")"));
    }
    m_Size = static_cast<uint64_t>(m_File.size());
    // A range of zero bytes cannot be mapped, so an empty file gets its own message here.
    if (m_Size == 0) {
        return Fail(QStringLiteral("the file is empty"));
    }
    // The mapping belongs to m_File, so m_Data must not be used once that member is gone.
    m_Data = m_File.map(0, m_File.size());
    if (m_Data == nullptr) {
        return Fail(QStringLiteral("cannot map the file (") + m_File.errorString() + QStringLiteral(")"));
    }
    // Regular records are walked before extended ones, so on a duplicate the regular one wins in
    // TakeRecord.
    return ReadHeader() && ReadVLRs() && ReadEVLRs();
}

bool LASReader::ReadHeader()
{
    if (m_Size < 4 || std::memcmp(m_Data, "LASF", 4) != 0) {
        return Fail(QStringLiteral("not a LAS file (no \"LASF\" signature)"));
    }
    // The version is not known yet, so the smallest header is required first; the size the file
    // declares is checked against the file further down.
    if (m_Size < MinimumHeaderSize(0)) {
        return Fail(QStringLiteral("the file ends inside its header"));
    }
    const int major = m_Data[24];
    m_VersionMinor = m_Data[25];
    if (major != 1 || m_VersionMinor > 4) {
        return Fail(QStringLiteral("LAS version %1.%2 is not supported").arg(major).arg(m_VersionMinor));
    }
    m_HeaderSize = Read<quint16>(m_Data + 94);
    const uint16_t minimum = MinimumHeaderSize(m_VersionMinor);
    if (m_HeaderSize < minimum) {
        return Fail(QStringLiteral("header size %1 is below the %2 bytes of LAS 1.%3")
                        .arg(m_HeaderSize)
                        .arg(minimum)
                        .arg(m_VersionMinor));
    }
    if (m_HeaderSize > m_Size) {
        return Fail(QStringLiteral("the file ends inside its header"));
    }
    m_PointOffset = Read<quint32>(m_Data + 96);
    m_VLRCount = Read<quint32>(m_Data + 100);
    const uint8_t formatByte = m_Data[104];
    // LAZ marks compression in the top bits of this byte: format 3 stored as 0x83 stops here
    // instead of being reported as unknown format 131.
    if ((formatByte & 0xC0) != 0) {
        return Fail(QString::fromLatin1(LazMessage));
    }
    if (formatByte >= FormatCount) {
        return Fail(QStringLiteral("point format %1 is not supported").arg(formatByte));
    }
    m_PointFormat = formatByte;
    m_RecordLength = Read<quint16>(m_Data + 105);
    // ReadPoint reads at fixed offsets inside a record without checks, and the record count below
    // divides by this length; a minimum of 20 or more secures both.
    if (m_RecordLength < BaseRecordLength[m_PointFormat]) {
        return Fail(QStringLiteral("record length %1 is below the %2 bytes of point format %3")
                        .arg(m_RecordLength)
                        .arg(BaseRecordLength[m_PointFormat])
                        .arg(m_PointFormat));
    }
    for (int k = 0; k < 3; k++) {
        m_Scale[k] = ReadDouble(m_Data + 131 + 8 * k);
        m_Offset[k] = ReadDouble(m_Data + 155 + 8 * k);
        // Every coordinate would collapse onto the offset.
        if (m_Scale[k] == 0.0 || !std::isfinite(m_Scale[k])) {
            return Fail(QStringLiteral("the %1 scale factor %2 is not usable")
                            .arg(QLatin1Char("XYZ"[k]))
                            .arg(m_Scale[k]));
        }
    }
    m_HeaderPointCount = m_VersionMinor >= 4 ? Read<quint64>(m_Data + 247) : Read<quint32>(m_Data + 107);
    if (m_PointOffset > m_Size) {
        return Fail(QStringLiteral("the point data offset %1 lies beyond the end of the file (%2 bytes)")
                        .arg(m_PointOffset)
                        .arg(m_Size));
    }
    // ReadVLRs starts at m_HeaderSize and subtracts its position from this offset; a smaller
    // offset would wrap to a huge unsigned remainder.
    if (m_PointOffset < m_HeaderSize) {
        return Fail(QStringLiteral("the point data offset %1 lies inside the header (%2 bytes)")
                        .arg(m_PointOffset)
                        .arg(m_HeaderSize));
    }

    // Points end where the extended records begin, when those follow them.
    uint64_t end = m_Size;
    if (m_VersionMinor >= 4) {
        const uint64_t evlrOffset = Read<quint64>(m_Data + 235);
        // An offset before the point data or past the end of the file is not taken as a limit, and
        // the points may then run to the end of the file.
        if (Read<quint32>(m_Data + 243) > 0 && evlrOffset >= m_PointOffset && evlrOffset < end) {
            end = evlrOffset;
        }
    }
    // Rounds down, so a partial last record is dropped: 1000 - 375 = 625 bytes at 30 bytes each
    // give 20 records and leave 25 bytes unread.
    m_RecordCount = (end - m_PointOffset) / m_RecordLength;
    return true;
}

bool LASReader::ReadVLRs()
{
    uint64_t pos = m_HeaderSize;
    for (uint32_t i = 0; i < m_VLRCount; i++) {
        // pos never passes m_PointOffset, so the subtraction cannot wrap. With a 227-byte header
        // and points at 300, 73 bytes remain: 54 for the record header and at most 19 for its
        // payload.
        if (m_PointOffset - pos < VLRHeaderSize) {
            return Fail(QStringLiteral("variable length record %1 runs past the point data offset %2")
                            .arg(i)
                            .arg(m_PointOffset));
        }
        const uchar *at = m_Data + pos;
        const uint16_t length = Read<quint16>(at + 20);
        if (m_PointOffset - pos - VLRHeaderSize < length) {
            return Fail(QStringLiteral("variable length record %1 runs past the point data offset %2")
                            .arg(i)
                            .arg(m_PointOffset));
        }
        const QByteArray userId = FixedText(at + 2, 16);
        // The record that LASzip adds also identifies compressed data when the format byte carries
        // no mark.
        if (userId == "laszip encoded") {
            return Fail(QString::fromLatin1(LazMessage));
        }
        TakeRecord(userId, Read<quint16>(at + 18), pos + VLRHeaderSize, length);
        pos += VLRHeaderSize + length;
    }
    return true;
}

bool LASReader::ReadEVLRs()
{
    if (m_VersionMinor < 4) {
        return true;
    }
    uint64_t pos = Read<quint64>(m_Data + 235);
    const uint32_t count = Read<quint32>(m_Data + 243);
    // An offset of zero counts as having no extended records, even when the count is not zero.
    if (count == 0 || pos == 0) {
        return true;
    }
    for (uint32_t i = 0; i < count; i++) {
        if (pos > m_Size || m_Size - pos < EVLRHeaderSize) {
            return Fail(QStringLiteral("extended variable length record %1 runs past the end of the file").arg(i));
        }
        const uchar *at = m_Data + pos;
        const uint64_t length = Read<quint64>(at + 20);
        // The length is a 64-bit value from the file, so it is compared with the bytes that
        // remain; adding it to pos first could overflow.
        if (m_Size - pos - EVLRHeaderSize < length) {
            return Fail(QStringLiteral("extended variable length record %1 runs past the end of the file").arg(i));
        }
        TakeRecord(FixedText(at + 2, 16), Read<quint16>(at + 18), pos + EVLRHeaderSize, length);
        pos += EVLRHeaderSize + length;
    }
    return true;
}

// The first non-empty WKT and the first non-zero EPSG code are kept. A GeoKey record that yields 0
// leaves the way open for a later one. The caller must have checked that the payload lies inside
// the file.
void LASReader::TakeRecord(const QByteArray &userId, uint16_t recordId, uint64_t dataOffset, uint64_t length)
{
    if (userId != "LASF_Projection") {
        return;
    }
    if (recordId == WktRecordId && m_Wkt.isEmpty()) {
        // FixedText takes an int width, hence the cap on a 64-bit length.
        m_Wkt = QString::fromUtf8(FixedText(m_Data + dataOffset, static_cast<int>(qMin<uint64_t>(length, INT_MAX))))
                    .trimmed();
    } else if (recordId == GeoKeyRecordId && m_Epsg == 0) {
        ReadGeoKeys(dataOffset, length);
    }
}

void LASReader::ReadGeoKeys(uint64_t dataOffset, uint64_t length)
{
    if (length < 8) {
        return;
    }
    const uchar *at = m_Data + dataOffset;
    // The declared key count is capped by the payload: 40 bytes hold (40 - 8) / 8 = 4 keys, even
    // if the directory claims 10.
    const uint64_t keys = qMin<uint64_t>(Read<quint16>(at + 6), (length - 8) / 8);
    int projected = -1;
    int geographic = -1;
    for (uint64_t k = 0; k < keys; k++) {
        const uchar *key = at + 8 + 8 * k;
        const uint16_t id = Read<quint16>(key);
        const uint16_t location = Read<quint16>(key + 2);
        const uint16_t value = Read<quint16>(key + 6);
        // Only a value stored in the key itself, at location 0, can be a code. The result 0 means
        // the key is present without a usable code, while -1 above means it is absent: a projected
        // 32767 gives 0, and m_Epsg then stays 0 even beside a geographic 4326.
        const int code = (location == 0 && value > 0 && value < UserDefinedCode) ? value : 0;
        if (id == ProjectedCSTypeGeoKey) {
            projected = code;
        } else if (id == GeographicTypeGeoKey) {
            geographic = code;
        }
    }
    // A user-defined projected system must not fall back to its geographic base.
    if (projected >= 0) {
        m_Epsg = projected;
    } else if (geographic > 0) {
        m_Epsg = geographic;
    }
}

bool LASReader::HasColor() const
{
    switch (m_PointFormat) {
    case 2:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
        return true;
    default:
        return false;
    }
}

bool LASReader::HasTime() const
{
    // Formats 0 and 2 are the only ones without a time.
    return m_PointFormat == 1 || m_PointFormat > 2;
}

// The index must be below m_RecordCount; nothing is checked here. Colour and time keep the
// defaults of LASPoint when the format lacks them.
LASPoint LASReader::ReadPoint(uint64_t index) const
{
    const uchar *at = m_Data + m_PointOffset + index * m_RecordLength;
    LASPoint p;
    // Coordinates are stored as scaled integers: 123456 with scale 0.01 and offset 1000 gives
    // 2234.56.
    p.x = Read<qint32>(at) * m_Scale[0] + m_Offset[0];
    p.y = Read<qint32>(at + 4) * m_Scale[1] + m_Offset[1];
    p.z = Read<qint32>(at + 8) * m_Scale[2] + m_Offset[2];
    const uint8_t returns = at[14];
    int colorAt = -1;
    if (m_PointFormat < 6) {
        // Three bits each: 0x11 is return 1 of 2. The class takes the low five bits of its byte,
        // so it is at most 31.
        p.returnNumber = returns & 0x07;
        p.numberOfReturns = (returns >> 3) & 0x07;
        p.classification = at[15] & 0x1F;
        if (HasTime()) {
            p.gpsTime = ReadDouble(at + 20);
        }
        if (m_PointFormat == 2) {
            // Format 2 has no time, so its colour starts at byte 20, where formats 3 and 5 hold
            // the 8-byte time that pushes theirs to 28.
            colorAt = 20;
        } else if (HasColor()) {
            colorAt = 28;
        }
    } else {
        // From format 6 on, each number has four bits, so 0x21 is return 1 of 2, and the class
        // fills a whole byte of its own.
        p.returnNumber = returns & 0x0F;
        p.numberOfReturns = returns >> 4;
        p.classification = at[16];
        p.gpsTime = ReadDouble(at + 22);
        if (HasColor()) {
            colorAt = 30;
        }
    }
    if (colorAt >= 0) {
        p.red = Read<quint16>(at + colorAt);
        p.green = Read<quint16>(at + colorAt + 2);
        p.blue = Read<quint16>(at + colorAt + 4);
    }
    return p;
}
