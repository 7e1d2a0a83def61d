#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include "support/testpaths.h"

namespace {

bool CopyFolder(const QString &from, const QString &to)
{
    QDir src(from);
    if (!src.exists() || !QDir().mkpath(to)) {
        return false;
    }
    for (const QFileInfo &info : src.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + "/" + info.fileName();
        const bool ok = info.isDir() ? CopyFolder(info.filePath(), target)
                                     : QFile::copy(info.filePath(), target);
        if (!ok) {
            return false;
        }
    }
    return true;
}

} // namespace

// The program, run from a folder of its own, performs its first start-up
// steps, logs them in order and ends with 0 without writing a settings file.
TEST(Program, StartsLogsAndExitsCleanly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString exe = dir.path() + "/kelvaroz";
    ASSERT_TRUE(QFile::copy(krztest::BinDir() + "/kelvaroz", exe)) << "no staged program in " << krztest::BinDir().toStdString();
    ASSERT_TRUE(CopyFolder(krztest::BinDir() + "/assets", dir.path() + "/assets"));

    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(exe, QStringList());
    ASSERT_TRUE(p.waitForFinished(120000)) << "the program did not end";
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();

    const QStringList expected = {
        "2   ============================",
        "2   =      Kelvaroz Model       ",
        "2   = Opening main structure    ",
        "2   =                           ",
        "2   ============================",
        "2   ",
        "3   Initiated Messages",
        "3   Updating console",
        "3   No settings file exists",
    };
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
    ASSERT_GE(lines.size(), expected.size()) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.mid(0, expected.size()), expected) << lines.join('\n').toStdString();

    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/settings.ini"));
}
