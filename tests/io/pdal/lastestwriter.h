#pragma once

// A small LAS writer for the reader's fixtures. Its layout constants are the
// published LAS 1.4 tables, written out here on their own so that a mistake
// in the reader cannot hide behind a shared one.

#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace lastest {

struct Point
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    int returnNumber = 1;
    int numberOfReturns = 1;
    // Written as the whole byte (formats 0-5: byte 15, 6-10: byte 16).
    uint8_t classByte = 0;
    double gpsTime = 0.0;
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;
};

struct Record
{
    std::string userId;
    uint16_t recordId = 0;
    QByteArray data;
};

struct File
{
    int major = 1;
    int minor = 2;
    int format = 0;
    double scale[3] = {0.01, 0.01, 0.01};
    double offset[3] = {0.0, 0.0, 0.0};
    std::vector<Point> points;
    std::vector<Record> vlrs;
    // LAS 1.4 only; placed after the points.
    std::vector<Record> evlrs;
    // -1: the number of points.
    int64_t headerCount = -1;
    // Bytes after each record's base fields (filled with a pattern).
    int extraBytes = 0;
    // Overrides; 0 or -1 keep what the writer computes.
    int headerSize = 0;
    int recordLength = 0;
    int64_t pointOffset = -1;
    int formatByte = -1;
    // Bytes dropped from the end of the file.
    int truncate = 0;
};

inline int BaseLength(int format)
{
    static const int lengths[] = {20, 28, 26, 34, 57, 63, 30, 36, 38, 59, 67};
    return format >= 0 && format <= 10 ? lengths[format] : 20;
}

inline int MinHeaderSize(int minor)
{
    return minor >= 4 ? 375 : (minor == 3 ? 235 : 227);
}

template <typename T>
void Put(QByteArray &b, int at, T v)
{
    qToLittleEndian<T>(v, reinterpret_cast<uchar *>(b.data()) + at);
}

inline void PutDouble(QByteArray &b, int at, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof(bits));
    Put<quint64>(b, at, bits);
}

inline void PutText(QByteArray &b, int at, const std::string &text, int width)
{
    std::memcpy(b.data() + at, text.data(), std::min<size_t>(text.size(), static_cast<size_t>(width)));
}

inline QByteArray EncodePoint(const File &f, const Point &p, int length)
{
    // Full base fields first; a record length below the base cuts them.
    QByteArray r(std::max(length, BaseLength(f.format)), '\0');
    for (int i = BaseLength(f.format); i < length; i++) {
        r[i] = static_cast<char>(0xA5 ^ i);
    }
    Put<qint32>(r, 0, p.x);
    Put<qint32>(r, 4, p.y);
    Put<qint32>(r, 8, p.z);
    Put<quint16>(r, 12, 1234);
    const bool legacy = f.format < 6;
    if (legacy) {
        r[14] = static_cast<char>((p.returnNumber & 7) | ((p.numberOfReturns & 7) << 3));
        r[15] = static_cast<char>(p.classByte);
        r[16] = static_cast<char>(-12); // scan angle
    } else {
        r[14] = static_cast<char>((p.returnNumber & 15) | ((p.numberOfReturns & 15) << 4));
        r[15] = static_cast<char>(0xFF); // flags, channel, direction, edge
        r[16] = static_cast<char>(p.classByte);
    }
    const bool time = legacy ? (f.format == 1 || f.format >= 3) : true;
    if (time) {
        PutDouble(r, legacy ? 20 : 22, p.gpsTime);
    }
    int colour = -1;
    if (f.format == 2) {
        colour = 20;
    } else if (f.format == 3 || f.format == 5) {
        colour = 28;
    } else if (f.format == 7 || f.format == 8 || f.format == 10) {
        colour = 30;
    }
    if (colour >= 0) {
        Put<quint16>(r, colour, p.red);
        Put<quint16>(r, colour + 2, p.green);
        Put<quint16>(r, colour + 4, p.blue);
    }
    // Waveform packet fields (formats 4, 5, 9, 10) are left as the pattern
    // above would leave them: non-zero noise.
    const int waveAt = f.format == 4 ? 28 : f.format == 5 ? 34 : f.format == 9 ? 30 : f.format == 10 ? 38 : -1;
    if (waveAt >= 0) {
        for (int i = waveAt; i < waveAt + 29; i++) {
            r[i] = static_cast<char>(0x5A ^ i);
        }
    }
    r.resize(length);
    return r;
}

inline QByteArray Build(const File &f)
{
    const int headerSize = f.headerSize > 0 ? f.headerSize : MinHeaderSize(f.minor);
    const int recordLength = f.recordLength > 0 ? f.recordLength : BaseLength(f.format) + f.extraBytes;
    // Room for every field the writer knows, then cut to the stated size.
    QByteArray out(std::max(headerSize, 375), '\0');
    std::memcpy(out.data(), "LASF", 4);
    out[24] = static_cast<char>(f.major);
    out[25] = static_cast<char>(f.minor);
    PutText(out, 26, "TEST", 32);
    Put<quint16>(out, 94, static_cast<quint16>(headerSize));

    QByteArray vlrs;
    for (const Record &v : f.vlrs) {
        QByteArray h(54, '\0');
        PutText(h, 2, v.userId, 16);
        Put<quint16>(h, 18, v.recordId);
        Put<quint16>(h, 20, static_cast<quint16>(v.data.size()));
        vlrs += h + v.data;
    }
    const int64_t pointOffset = f.pointOffset >= 0 ? f.pointOffset : headerSize + vlrs.size();
    Put<quint32>(out, 96, static_cast<quint32>(pointOffset));
    Put<quint32>(out, 100, static_cast<quint32>(f.vlrs.size()));
    out[104] = static_cast<char>(f.formatByte >= 0 ? f.formatByte : f.format);
    Put<quint16>(out, 105, static_cast<quint16>(recordLength));
    const uint64_t count = f.headerCount >= 0 ? static_cast<uint64_t>(f.headerCount) : f.points.size();
    const bool legacyCount = f.minor < 4 || f.format < 6;
    if (legacyCount && count <= 0xFFFFFFFFu) {
        Put<quint32>(out, 107, static_cast<quint32>(count));
    }
    for (int k = 0; k < 3; k++) {
        PutDouble(out, 131 + 8 * k, f.scale[k]);
        PutDouble(out, 155 + 8 * k, f.offset[k]);
    }

    QByteArray points;
    for (const Point &p : f.points) {
        points += EncodePoint(f, p, recordLength);
    }
    if (f.minor >= 4) {
        Put<quint64>(out, 235, f.evlrs.empty() ? 0 : static_cast<quint64>(pointOffset + points.size()));
        Put<quint32>(out, 243, static_cast<quint32>(f.evlrs.size()));
        Put<quint64>(out, 247, count);
    }

    QByteArray evlrs;
    for (const Record &v : f.evlrs) {
        QByteArray h(60, '\0');
        PutText(h, 2, v.userId, 16);
        Put<quint16>(h, 18, v.recordId);
        Put<quint64>(h, 20, static_cast<quint64>(v.data.size()));
        evlrs += h + v.data;
    }

    out.resize(headerSize);
    out += vlrs;
    out += points + evlrs;
    out.chop(f.truncate);
    return out;
}

// A GeoKeyDirectory with one key stored directly (location 0).
inline QByteArray GeoKeys(uint16_t keyId, uint16_t value)
{
    QByteArray b(16, '\0');
    Put<quint16>(b, 0, 1);
    Put<quint16>(b, 2, 1);
    Put<quint16>(b, 4, 0);
    Put<quint16>(b, 6, 2);
    Put<quint16>(b, 8, 1024); // GTModelTypeGeoKey
    Put<quint16>(b, 10, 0);
    Put<quint16>(b, 12, 1);
    Put<quint16>(b, 14, 1);
    QByteArray key(8, '\0');
    Put<quint16>(key, 0, keyId);
    Put<quint16>(key, 2, 0);
    Put<quint16>(key, 4, 1);
    Put<quint16>(key, 6, value);
    return b + key;
}

} // namespace lastest
