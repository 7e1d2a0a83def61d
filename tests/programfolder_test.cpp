#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

#include "support/testpaths.h"

namespace {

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
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    ASSERT_GT(lines.size(), 2);

    // Rows 0 and 1 are no coordinate systems: the chooser starts at row 2.
    EXPECT_EQ(lines.at(0), "EPSG,Name");
    EXPECT_FALSE(lines.at(1).isEmpty());
    bool firstIsCode = false;
    lines.at(1).split(',').at(0).toInt(&firstIsCode);
    EXPECT_FALSE(firstIsCode) << "row 1 should name the source: " << lines.at(1).toStdString();

    long long previous = -1;
    QString s3857, s32631, s3067;
    for (int i = 2; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const QList<QByteArray> fields = line.split(',');
        ASSERT_EQ(fields.size(), 2) << "line " << i << ": " << line.toStdString();
        bool ok = false;
        const long long code = fields.at(0).toLongLong(&ok);
        ASSERT_TRUE(ok) << "line " << i << ": " << line.toStdString();
        ASSERT_GT(code, previous) << "line " << i << ": " << line.toStdString();
        EXPECT_FALSE(fields.at(1).isEmpty()) << "line " << i;
        EXPECT_FALSE(line.contains('\r')) << "line " << i;
        previous = code;
        const QString name = QString::fromUtf8(fields.at(1));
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
