/*
 * Checks the files that stand beside the built program, found through krztest::BinDir(). The tests
 * go from presence and size to content: the projection database must match the system's copy byte
 * for byte, the list of coordinate systems must be well formed and sorted, and the scenery images
 * must tile. Nothing is written, and the tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>

#include "support/testpaths.h"

namespace {

// Gives the 32 byte digest of the file, or an empty array if it cannot be opened. Two unreadable
// files would therefore compare equal, which is why the caller first asserts that the system's
// digest is not empty.
QByteArray Sha256(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result();
}

} // namespace

TEST(ProgramFolder, HoldsEveryFile)
{
    const QString bin = krztest::BinDir();
    struct Entry
    {
        QString path;
        bool folder;
    };
    const Entry entries[] = {
        {"kelvaroz", false},
        {"kernels", true},
        {"assets", true},
        {"assets/splash.png", false},
        {"assets/logo.png", false},
        {"fonts/roboto/Roboto-Regular.ttf", false},
        {"gdal-data", true},
        {"gdal-data/gdalvrt.xsd", false},
        {"proj.db", false},
        {"pcs.csv", false},
        {"assets/abstract.png", false},
        {"assets/abstract.jpg", false},
        {"assets/cloudnoise.jpg", false},
        {"assets/ocean_waveheight.jpg", false},
        {"assets/ocean_normal.png", false},
    };
    for (const Entry &e : entries) {
        const QFileInfo info(bin + "/" + e.path);
        // Checked apart from the kind, because isDir() is also false for a path that does not
        // exist.
        EXPECT_TRUE(info.exists()) << e.path.toStdString();
        EXPECT_EQ(info.isDir(), e.folder) << e.path.toStdString();
        if (!e.folder) {
            EXPECT_GT(info.size(), 0) << e.path.toStdString();
        }
    }
    EXPECT_TRUE(QFileInfo(bin + "/kelvaroz").isExecutable());
}

TEST(ProgramFolder, ProjDbIsDebians)
{
    const QByteArray staged = Sha256(krztest::BinDir() + "/proj.db");
    const QByteArray system = Sha256("/usr/share/proj/proj.db");
    ASSERT_FALSE(system.isEmpty());
    EXPECT_EQ(staged, system);
    EXPECT_EQ(QFileInfo(krztest::BinDir() + "/proj.db").size(),
              QFileInfo("/usr/share/proj/proj.db").size());
}

TEST(ProgramFolder, PcsCsvListsProjectedSystemsInCodeOrder)
{
    QFile f(krztest::BinDir() + "/pcs.csv");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = f.readAll().split('\n');
    // A newline at the end of the file leaves an empty last item after the split, which is not a
    // row.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    ASSERT_GT(lines.size(), 2);

    // Rows 0 and 1 are no coordinate systems: the chooser starts at row 2.
    EXPECT_EQ(lines.at(0), "EPSG,Name");
    EXPECT_FALSE(lines.at(1).isEmpty());
    bool firstIsCode = false;
    // toInt sets the flag to false when the field is not a number, which is what row 1 must give.
    lines.at(1).split(',').at(0).toInt(&firstIsCode);
    EXPECT_FALSE(firstIsCode) << "row 1 should name the source: " << lines.at(1).toStdString();

    // Starting at -1 admits any code from 0 up. The strict comparison below rejects duplicates as
    // well as codes out of order.
    long long previous = -1;
    QString s3857, s32631, s3067;
    for (int i = 2; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const QList<QByteArray> fields = line.split(',');
        // Exactly two fields also means that no name may hold a comma, since the split knows no
        // quoting.
        ASSERT_EQ(fields.size(), 2) << "line " << i << ": " << line.toStdString();
        bool ok = false;
        const long long code = fields.at(0).toLongLong(&ok);
        ASSERT_TRUE(ok) << "line " << i << ": " << line.toStdString();
        ASSERT_GT(code, previous) << "line " << i << ": " << line.toStdString();
        EXPECT_FALSE(fields.at(1).isEmpty()) << "line " << i;
        // Splitting at the newline alone would leave the carriage return of a Windows line ending
        // at the end of the name.
        EXPECT_FALSE(line.contains('\r')) << "line " << i;
        previous = code;
        const QString name = QString::fromUtf8(fields.at(1));
        // The names stay empty if their code never turns up, so a missing row fails the
        // comparisons after the loop.
        if (code == 3857) {
            s3857 = name;
        } else if (code == 32631) {
            s32631 = name;
        } else if (code == 3067) {
            s3067 = name;
        }
    }
    EXPECT_EQ(s3857, "WGS 84 / Pseudo-Mercator");
    EXPECT_EQ(s32631, "WGS 84 / UTM zone 31N");
    EXPECT_EQ(s3067, "ETRS89 / TM35FIN(E;N)");
}

// The generated scenery images: each at its size and colour depth, each tiling
// (the step across the wrap seam no larger than the largest step inside), and
// the normal map a map of unit normals pointing up.
TEST(ProgramFolder, SceneryImagesTileAndHaveTheirSizes)
{
    struct Image
    {
        const char *name;
        int size;
        bool grey;
    };
    const Image images[] = {
        {"abstract.png", 256, false},      {"abstract.jpg", 256, false},
        {"cloudnoise.jpg", 256, true},     {"ocean_waveheight.jpg", 512, true},
        {"ocean_normal.png", 512, false},
    };
    for (const Image &e : images) {
        const QImage img(krztest::BinDir() + "/assets/" + e.name);
        ASSERT_FALSE(img.isNull()) << e.name;
        EXPECT_EQ(img.size(), QSize(e.size, e.size)) << e.name;
        EXPECT_EQ(img.isGrayscale(), e.grey) << e.name;
        // Largest neighbour step inside, and across the seams, per channel sum.
        const auto value = [&](int x, int y) {
            const QRgb c = img.pixel(x, y);
            return qRed(c) + qGreen(c) + qBlue(c);
        };
        int inside = 0;
        int seam = 0;
        for (int y = 0; y < e.size; y++) {
            for (int x = 0; x + 1 < e.size; x++) {
                // The second difference swaps the roles of x and y, so the same loops also walk
                // down the columns. This works because the images are square.
                inside = std::max({inside, std::abs(value(x + 1, y) - value(x, y)), std::abs(value(y, x + 1) - value(y, x))});
            }
            // Compares the left and right ends of row y, and the top and bottom ends of column y,
            // which touch when the image is repeated.
            seam = std::max({seam, std::abs(value(0, y) - value(e.size - 1, y)), std::abs(value(y, 0) - value(y, e.size - 1))});
        }
        EXPECT_LE(seam, inside) << e.name;
        // A flat image would pass the seam check with 0 <= 0, so some step inside is required.
        EXPECT_GT(inside, 0) << e.name << " is not flat";
    }

    const QImage normals(krztest::BinDir() + "/assets/ocean_normal.png");
    for (int y = 0; y < normals.height(); y += 7) {
        for (int x = 0; x < normals.width(); x += 5) {
            const QRgb c = normals.pixel(x, y);
            // Maps a byte from 0..255 to -1..1. The colour (128, 128, 255) gives about (0.004,
            // 0.004, 1), of length close to 1; the tolerance of 0.02 leaves room for rounding to
            // bytes.
            const double nx = qRed(c) / 255.0 * 2.0 - 1.0;
            const double ny = qGreen(c) / 255.0 * 2.0 - 1.0;
            const double nz = qBlue(c) / 255.0 * 2.0 - 1.0;
            ASSERT_NEAR(std::sqrt(nx * nx + ny * ny + nz * nz), 1.0, 0.02) << x << "," << y;
            // Above 0.3 means a blue byte of at least 166.
            ASSERT_GT(nz, 0.3) << x << "," << y;
        }
    }
}
