#pragma once

// LAS files of a few points for the point-cloud layer's tests, written with
// the reader tests' writer.

#include "io/pdal/lastestwriter.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace pointcloudtest {

// Four points at (10, 10), (30, 10), (10, 30), (30, 30) and heights 1 .. 4;
// format 2 stores the colours red, green, blue and white (16-bit, as 255 * 257).
inline lastest::File FourPoints(int format = 2)
{
    lastest::File f;
    f.format = format;
    f.scale[0] = f.scale[1] = f.scale[2] = 1.0;
    const int xy[4][2] = {{10, 10}, {30, 10}, {10, 30}, {30, 30}};
    const uint16_t rgb[4][3] = {{65535, 0, 0}, {0, 65535, 0}, {0, 0, 65535}, {65535, 65535, 65535}};
    for (int i = 0; i < 4; i++) {
        lastest::Point p;
        p.x = xy[i][0];
        p.y = xy[i][1];
        p.z = i + 1;
        p.red = rgb[i][0];
        p.green = rgb[i][1];
        p.blue = rgb[i][2];
        f.points.push_back(p);
    }
    return f;
}

inline QString WriteLas(const QTemporaryDir &dir, const QString &name, const lastest::File &f)
{
    const QString path = dir.filePath(name);
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(lastest::Build(f));
    return path;
}

// The WKT record of a coordinate system.
inline lastest::Record WktRecord(const QByteArray &wkt) { return lastest::Record{"LASF_Projection", 2112, wkt + '\0'}; }

} // namespace pointcloudtest
