/*
 * Drives GeneralSettingsManager with real files in temporary folders and compares the bytes it
 * leaves behind. The usual path is a circle: WriteAll puts raw bytes on disk, SetFile points a
 * store at them, GetSetting looks names up, SetSetting changes one, and ReadAll fetches the
 * rewritten file. Nothing is saved explicitly, because the file has to be up to date when
 * SetSetting returns. The log, the locale codec and CGSManager are shared by the whole process, so
 * tests that touch them depend on call order.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>

#include "common/error/krzerror.h"
#include "interface/settings/generalsettingsmanager.h"
#include "support/messagelog.h"

namespace {

using krztest::EnsureLog;

// Gives an empty array when the file can't be opened, so a missing file and an empty one look
// alike to the caller.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    return f.readAll();
}

// A failed ASSERT_TRUE leaves this function but not the calling test. The bytes are flushed when f
// closes at the end of the scope, so a store may open the path right after the call.
void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

struct Lookup
{
    QString name;
    QString value;
    bool found;
};

struct FileCase
{
    const char *what;
    QByteArray content;
    QList<Lookup> lookups;
    QString setName;
    QString setValue;
    QByteArray fileAfter;
};

const QString gpu = "PreferredGPUDevice";
// The check mark (E2 9C 93) has no counterpart in ISO-8859-1, which the locale test below relies
// on.
const QString nonAscii = QString::fromUtf8("Plattform \xC3\x9C  Ger\xC3\xA4t \xE2\x9C\x93");

} // namespace

TEST(GeneralSettings, FileContentsLookupsAndRewrite)
{
    EnsureLog();
    // Lines are trimmed, then split at the first equals sign: "a=b==" stays whole as a value,
    // while "  PreferredGPUDevice = dev  " gives a name ending in a blank and the value " dev".
    // Setting the name without that blank therefore appends a second entry instead of changing the
    // first. A rewrite puts the header first and keeps the order of entries. The NUL case passes
    // an explicit length, since QByteArray would otherwise stop at the NUL.
    const FileCase cases[] = {
        {"equals sign inside a value",
         "[Trevalune Settings]\nPreferredGPUDevice=a=b==\n",
         {{gpu, "a=b==", true}},
         "X", "1",
         "[Trevalune Settings]\nPreferredGPUDevice=a=b==\nX=1\n"},
        {"blanks around the equals sign belong to name and value",
         "  PreferredGPUDevice = dev  \n",
         {{gpu, "", false}, {gpu + " ", " dev", true}},
         gpu, "d2",
         "[Trevalune Settings]\nPreferredGPUDevice = dev\nPreferredGPUDevice=d2\n"},
        {"a bracket line holding an equals sign is no entry",
         "[Trevalune Settings]\n[a=b]\n [c=d\nk=v\n",
         {{"[a", "", false}, {"[c", "", false}, {"k", "v", true}},
         "k", "w",
         "[Trevalune Settings]\nk=w\n"},
        {"a duplicate name: the first wins and both are written",
         "[Trevalune Settings]\nk=1\nk=2\n",
         {{"k", "1", true}},
         "k", "3",
         "[Trevalune Settings]\nk=3\nk=2\n"},
        {"an empty value is kept in memory but not written",
         "[Trevalune Settings]\nk=\nm=v\n",
         {{"k", "", true}, {"m", "v", true}},
         "m", "w",
         "[Trevalune Settings]\nm=w\n"},
        {"setting an empty value writes no line for it",
         "[Trevalune Settings]\nm=v\n",
         {{"m", "v", true}},
         "n", "",
         "[Trevalune Settings]\nm=v\n"},
        {"no header: the rewrite adds it",
         "k=v\nnoequals\n\n",
         {{"k", "v", true}, {"noequals", "", false}},
         "k", "v",
         "[Trevalune Settings]\nk=v\n"},
        {"CRLF line ends",
         "[Trevalune Settings]\r\nk=v\r\nm=w\r\n",
         {{"k", "v", true}, {"m", "w", true}},
         "k", "x",
         "[Trevalune Settings]\nk=x\nm=w\n"},
        {"names are case-sensitive",
         "preferredgpudevice=low\n",
         {{gpu, "", false}, {"preferredgpudevice", "low", true}},
         gpu, "up",
         "[Trevalune Settings]\npreferredgpudevice=low\nPreferredGPUDevice=up\n"},
        {"a line ends at a NUL byte",
         QByteArray("[Trevalune Settings]\nk=v\0tail\nm=w\n", sizeof("[Trevalune Settings]\nk=v\0tail\nm=w\n") - 1),
         {{"k", "v", true}, {"m", "w", true}},
         "m", "w",
         "[Trevalune Settings]\nk=v\nm=w\n"},
        {"a non-ASCII value",
         "[Trevalune Settings]\nPreferredGPUDevice=" + nonAscii.toUtf8() + "\n",
         {{gpu, nonAscii, true}},
         "X", nonAscii,
         "[Trevalune Settings]\nPreferredGPUDevice=" + nonAscii.toUtf8() + "\nX=" +
             nonAscii.toUtf8() + "\n"},
    };

    for (const FileCase &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.path() + "/settings.ini";
        WriteAll(path, c.content);

        GeneralSettingsManager store;
        store.SetFile(path);
        for (const Lookup &l : c.lookups) {
            // Starts as the opposite of the expected answer, so the check fails if GetSetting
            // leaves the flag untouched.
            bool ok = !l.found;
            EXPECT_EQ(store.GetSetting(l.name, &ok), l.value) << l.name.toStdString();
            EXPECT_EQ(ok, l.found) << l.name.toStdString();
        }

        store.SetSetting(c.setName, c.setValue);
        EXPECT_EQ(store.GetSetting(c.setName), c.setValue);
        EXPECT_EQ(ReadAll(path).toStdString(), c.fileAfter.toStdString());

        // What was written reads back into the same values.
        GeneralSettingsManager reread;
        reread.SetFile(path);
        // An empty value gets no line in the file, so there is nothing to read back for it.
        if (!c.setValue.isEmpty()) {
            EXPECT_EQ(reread.GetSetting(c.setName), store.GetSetting(c.setName));
        }
    }
}

// The file is UTF-8 whatever the locale's encoding.
TEST(GeneralSettings, NonAsciiRoundTripsUnderANonUtf8Locale)
{
    EnsureLog();
    QTextCodec *previous = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));

    QTemporaryDir dir;
    const QString path = dir.path() + "/settings.ini";
    {
        GeneralSettingsManager store;
        store.SetFile(path);
        store.SetSetting(gpu, nonAscii);
    }
    GeneralSettingsManager reread;
    reread.SetFile(path);
    const QString value = reread.GetSetting(gpu);

    // Put back before the checks, so later tests find the codec they expect. The value was read
    // with ISO-8859-1 still set, which covers reading as well as writing.
    QTextCodec::setCodecForLocale(previous);
    EXPECT_EQ(value, nonAscii);
    EXPECT_EQ(ReadAll(path), "[Trevalune Settings]\nPreferredGPUDevice=" + nonAscii.toUtf8() + "\n");
}

TEST(GeneralSettings, MissingOrUnwritableFiles)
{
    EnsureLog();
    struct Case
    {
        const char *what;
        QString relative;
        bool makeFolder;
        bool writable;
    };
    const Case cases[] = {
        {"a missing file in an existing folder", "settings.ini", false, true},
        {"a path under a missing folder", "missing/settings.ini", false, false},
        {"a path that is a folder", "settings.ini", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.path() + "/" + c.relative;
        if (c.makeFolder) {
            ASSERT_TRUE(QDir(dir.path()).mkdir(c.relative));
        }
        // Takes out messages that are already waiting, so the check after SetFile isn't met by one
        // from the case before.
        GetMessages();

        GeneralSettingsManager store;
        store.SetFile(path);
        EXPECT_TRUE(krztest::HasMessage(GetMessages(), "No settings file exists", 3));
        bool ok = true;
        EXPECT_EQ(store.GetSetting(gpu, &ok), QString());
        EXPECT_FALSE(ok);

        store.SetSetting(gpu, "dev");
        const QList<LeveledMessage> log = GetMessages();
        EXPECT_EQ(krztest::HasMessage(log, "Could not write settings file", 0), !c.writable);
        // Memory keeps the new value even when the file could not take it.
        EXPECT_EQ(store.GetSetting(gpu), "dev");
        if (c.writable) {
            EXPECT_EQ(ReadAll(path), "[Trevalune Settings]\nPreferredGPUDevice=dev\n");
        } else {
            // isFile is false for a missing path and for a folder alike, so one check fits both
            // unwritable cases.
            EXPECT_FALSE(QFileInfo(path).isFile());
        }
    }
}

TEST(GeneralSettings, ProcessWideStore)
{
    EnsureLog();
    QTemporaryDir dir;
    const QString path = dir.path() + "/settings.ini";
    WriteAll(path, "[Trevalune Settings]\nPreferredGPUDevice=plat  dev\n");

    // Holds only while nothing earlier in the process has left a manager behind; the ASSERT ends
    // the test before another is set up.
    ASSERT_EQ(GetSettingsManager(), nullptr);
    InitializeGeneralSettingsManager(path);
    ASSERT_NE(CGSManager, nullptr);
    EXPECT_EQ(GetSettingsManager(), CGSManager);
    EXPECT_EQ(CGSManager->GetSetting(gpu), "plat  dev");

    DestroyGeneralSettingsManager();
    EXPECT_EQ(CGSManager, nullptr);
    // Destroying again with the pointer already null has to be accepted.
    DestroyGeneralSettingsManager();
    EXPECT_EQ(GetSettingsManager(), nullptr);
}
