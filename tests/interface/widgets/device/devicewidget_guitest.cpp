/*
 * Compares the OpenCL device dialog with what the tests read from OpenCL themselves, so the
 * expected texts need no fixed device names. A test that builds the dialog first checks its
 * environment, then installs a settings store with UseSettings, and only then constructs the
 * widget, which picks its entry from the stored preference. Apply passes the chosen key to the
 * store and its file, and sets the restart flag on the manager that the fixture owns.
 */
#include "interface/widgets/device/devicewidget.h"

#include <memory>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>

#include "common/glclutil/openclutil.h"
#include "interface/settings/generalsettingsmanager.h"
#include "openglcl/openglclmanager.h"
#include "support/messagelog.h"

// Each suite needs the OpenCL set-up that tests/CMakeLists.txt gives its own entry
// (PoCL reads POCL_DEVICES once per process); in any other it is skipped.
namespace {

const char *const PLATFORM = "Portable Computing Language";

// The variables must match exactly. OCL_ICD_VENDORS has to be unset unless noVendors is given, and
// a variable that is set but empty counts as set.
bool InEnvironment(const char *pocl, bool noVendors = false)
{
    return qgetenv("POCL_DEVICES") == QByteArray(pocl) && qEnvironmentVariableIsSet("OCL_ICD_VENDORS") == noVendors;
}

// This is a macro because GTEST_SKIP returns from the function it stands in; inside a helper it
// would leave the test body running. The variable arguments let the second parameter of
// InEnvironment keep its default.
#define REQUIRE_ENVIRONMENT(...)                                                                             \
    if (!InEnvironment(__VA_ARGS__)) {                                                                       \
        GTEST_SKIP() << "runs in its own test entry";                                                        \
    }

// The devices as OpenCL lists them, for the expected texts.
std::vector<cl::Device> Devices()
{
    std::vector<cl::Platform> platforms;
    cl::Platform::get(&platforms);
    std::vector<cl::Device> all;
    for (const cl::Platform &p : platforms) {
        for (const cl::Device &d : CLDevicesOfType(p, CL_DEVICE_TYPE_ALL)) {
            all.push_back(d);
        }
    }
    return all;
}

// Platform and device name with two spaces between them. The same text is the combo box entry and
// the value stored as PreferredGPUDevice.
QString Key(const cl::Device &d) { return QString(PLATFORM) + "  " + CLInfoText(d.getInfo<CL_DEVICE_NAME>()); }

QStringList Entries(const DeviceWidget &w)
{
    QStringList out;
    for (int i = 0; i < w.m_DeviceCB->count(); ++i) {
        out << w.m_DeviceCB->itemText(i);
    }
    return out;
}

// A settings store over a file in a temporary folder, installed as the process's store.
class DeviceDialogBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        krztest::EnsureLog();
        ASSERT_TRUE(dir.isValid());
        path = dir.path() + "/settings.ini";
    }
    // Can be called repeatedly within one test: opening for writing truncates the file, and a new
    // store replaces the previous one. The file is closed before SetFile, so that its content is
    // on disk when the store gets the path.
    void UseSettings(const QByteArray &content)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        store = std::make_unique<GeneralSettingsManager>();
        store->SetFile(path);
        // The global only borrows the store; the fixture keeps ownership.
        CGSManager = store.get();
    }
    // The fixture's members are destroyed after this, so the global is cleared before its store
    // goes away.
    void TearDown() override { CGSManager = nullptr; }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<GeneralSettingsManager> store;
    OpenGLCLManager manager;
};

// TEST_F takes the suite's name from the fixture class. These subclasses add nothing but a name by
// which each set-up can select its tests.
class DeviceDialog : public DeviceDialogBase
{
};
class DeviceDialogTwoDevices : public DeviceDialogBase
{
};
class DeviceDialogTwinDevices : public DeviceDialogBase
{
};
class DeviceDialogNoPlatform : public DeviceDialogBase
{
};

// Returns an empty array for an unreadable file as well as for an empty one.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(DeviceDialog, ListsTheDeviceAndDescribesIt)
{
    REQUIRE_ENVIRONMENT("");
    UseSettings("[Trevalune Settings]\n");
    const std::vector<cl::Device> devices = Devices();
    ASSERT_EQ(devices.size(), 1u);
    const cl::Device &d = devices[0];

    testing::internal::CaptureStdout();
    DeviceWidget w(&manager);
    const std::string printed = testing::internal::GetCapturedStdout();
    // The constructor selects an entry and fills in the description, but the slot that prints the
    // selected device must not run for that.
    EXPECT_EQ(printed.find("selected device"), std::string::npos) << "construction calls no slot";

    EXPECT_EQ(Entries(w), QStringList({Key(d)}));
    EXPECT_EQ(w.m_DeviceCB->currentIndex(), 0);
    EXPECT_TRUE(w.windowTitle().isEmpty());
    EXPECT_EQ(w.m_ApplyButton->text(), QString("Apply and Restart Application!"));
    const QString info = w.m_DeviceInfoText->text();
    const QStringList rows = info.split('\n');
    // Ten rows that each end in a line break split into eleven parts, the last of them empty.
    ASSERT_EQ(rows.size(), 11) << info.toStdString();
    EXPECT_TRUE(rows.last().isEmpty()) << "every row ends with a line break";
    EXPECT_EQ(rows[0], "Platform Name : " + QString(PLATFORM));
    EXPECT_EQ(rows[1], "Device Name : " + CLInfoText(d.getInfo<CL_DEVICE_NAME>()));
    EXPECT_EQ(rows[2], QString("Device Type : CPU"));
    EXPECT_EQ(rows[3], "Compute Units : " + QString::number(d.getInfo<CL_DEVICE_MAX_COMPUTE_UNITS>()));
    // Shifting by 20 divides bytes by 1,048,576, so 8,589,934,592 bytes are shown as 8192 MB.
    EXPECT_EQ(rows[5], "Compute Mem : " + QString::number(d.getInfo<CL_DEVICE_GLOBAL_MEM_SIZE>() >> 20) + " MB");
    EXPECT_EQ(rows[6], "OpenCL Version : " + CLInfoText(d.getInfo<CL_DEVICE_VERSION>()));
    EXPECT_EQ(rows[8], "Map Max Width : " + QString::number(d.getInfo<CL_DEVICE_IMAGE2D_MAX_WIDTH>()));
    EXPECT_TRUE(rows[9].startsWith("Map Max Height : "));
}

// Needs no environment check, because the function only turns a number into a word.
TEST_F(DeviceDialog, TypeValuesGiveTheirWords)
{
    const struct
    {
        // Device types are single bits: 2 is CPU, 4 GPU, 8 accelerator and 1 the default device.
        // The function compares whole values, so 6, which is CPU and GPU together, has no word.
        cl_device_type type;
        const char *text;
    } cases[] = {{4, "GPU"}, {8, "accelerator"}, {2, "CPU"}, {6, "<unknown>"}, {1, "<unknown>"}};
    for (const auto &c : cases) {
        EXPECT_EQ(CLDeviceTypeText(c.type), QString(c.text)) << c.type;
    }
}

TEST_F(DeviceDialog, ApplyRewritesTheFileAndRequestsARestart)
{
    REQUIRE_ENVIRONMENT("");
    const QString key = Key(Devices().at(0));
    const struct
    {
        const char *name;
        // In the first case the key keeps its line while "Empty", which has no value, disappears
        // from the rewritten file. In the second the key is new and goes to the end.
        QByteArray before, after;
    } cases[] = {
        {"key in place", "[Trevalune Settings]\nA=1\nPreferredGPUDevice=old\nEmpty=\nB=2\n",
         "[Trevalune Settings]\nA=1\nPreferredGPUDevice=" + key.toUtf8() + "\nB=2\n"},
        {"new key last", "[Trevalune Settings]\nA=1\nB=2\n",
         "[Trevalune Settings]\nA=1\nB=2\nPreferredGPUDevice=" + key.toUtf8() + "\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        UseSettings(c.before);
        // The manager serves all cases, so the flag set by the previous one has to be cleared.
        manager.m_RequestGLRestart = false;
        DeviceWidget w(&manager);
        w.m_ApplyButton->click();
        EXPECT_EQ(ReadAll(path), c.after);
        EXPECT_EQ(store->GetSetting("PreferredGPUDevice"), key);
        EXPECT_TRUE(manager.m_RequestGLRestart);
    }
}

TEST_F(DeviceDialog, AnUnwritableFileIsLoggedAndTheRestartStillHappens)
{
    REQUIRE_ENVIRONMENT("");
    UseSettings("[Trevalune Settings]\n");
    // CI runs as root: only a folder in the file's place refuses the write.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir(dir.path()).mkdir("settings.ini"));
    DeviceWidget w(&manager);
    // Drops what construction logged, so that the check sees only messages from Apply.
    GetMessages();
    w.m_ApplyButton->click();
    const QList<LeveledMessage> log = GetMessages();
    EXPECT_TRUE(krztest::HasMessage(log, "Could not write settings file", 0)) << krztest::LogLines(log).join("\n").toStdString();
    // The store keeps the new preference in memory even though it could not be written.
    EXPECT_EQ(store->GetSetting("PreferredGPUDevice"), w.m_DeviceCB->currentText());
    EXPECT_TRUE(manager.m_RequestGLRestart);
}

TEST_F(DeviceDialogTwoDevices, ThePreferenceSelectsItsEntry)
{
    REQUIRE_ENVIRONMENT("basic pthread");
    const std::vector<cl::Device> devices = Devices();
    ASSERT_EQ(devices.size(), 2u);
    const QString first = Key(devices[0]);
    const QString second = Key(devices[1]);
    // With equal names the index could not show which device was picked.
    ASSERT_NE(first, second);
    const struct
    {
        const char *name;
        QString setting;
        // Only an exact match, case included, selects the second entry; the other cases fall back
        // to the first.
        int selected;
    } cases[] = {
        {"second key", second, 1},
        {"key in other case", second.toUpper(), 0},
        {"unknown key", "Other platform  device", 0},
        {"no setting", "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        UseSettings("[Trevalune Settings]\nPreferredGPUDevice=" + c.setting.toUtf8() + "\n");
        DeviceWidget w(&manager);
        EXPECT_EQ(Entries(w), QStringList({first, second}));
        EXPECT_EQ(w.m_DeviceCB->currentIndex(), c.selected);
        const cl::Device &shown = devices[size_t(c.selected)];
        EXPECT_TRUE(w.m_DeviceInfoText->text().contains("Device Name : " + CLInfoText(shown.getInfo<CL_DEVICE_NAME>()) + "\n"));
        // Ten line breaks make exactly one description.
        EXPECT_EQ(w.m_DeviceInfoText->text().count('\n'), 10);
    }
}

TEST_F(DeviceDialogTwoDevices, ChangingTheSelectionPrintsAndDescribesTheNewDevice)
{
    REQUIRE_ENVIRONMENT("basic pthread");
    UseSettings("[Trevalune Settings]\n");
    const std::vector<cl::Device> devices = Devices();
    DeviceWidget w(&manager);
    testing::internal::CaptureStdout();
    // The dialog starts at index 0, so this is a real change; QComboBox sends no change signal for
    // the index it already has.
    w.m_DeviceCB->setCurrentIndex(1);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "selected device " + Key(devices[1]).toStdString() + "\n");
    EXPECT_TRUE(w.m_DeviceInfoText->text().startsWith("Platform Name : " + QString(PLATFORM) + "\nDevice Name : " +
                                                     CLInfoText(devices[1].getInfo<CL_DEVICE_NAME>()) + "\n"));
    // The new text replaces the old one: appending would give 20 line breaks.
    EXPECT_EQ(w.m_DeviceInfoText->text().count('\n'), 10);
}

TEST_F(DeviceDialogTwinDevices, OfEqualEntriesTheLaterIsSelectedAndTheFirstDescribed)
{
    REQUIRE_ENVIRONMENT("pthread pthread");
    const std::vector<cl::Device> devices = Devices();
    ASSERT_EQ(devices.size(), 2u);
    const QString key = Key(devices[0]);
    // Both devices share one key, so the stored preference fits both entries and only the index
    // tells which was taken.
    ASSERT_EQ(Key(devices[1]), key);
    UseSettings("[Trevalune Settings]\nPreferredGPUDevice=" + key.toUtf8() + "\n");
    DeviceWidget w(&manager);
    EXPECT_EQ(Entries(w), QStringList({key, key}));
    EXPECT_EQ(w.m_DeviceCB->currentIndex(), 1);
    // One description: the search stops at the platform's first matching device.
    EXPECT_EQ(w.m_DeviceInfoText->text().count("Platform Name : "), 1);
    EXPECT_EQ(w.m_DeviceInfoText->text().count('\n'), 10);
}

TEST_F(DeviceDialogNoPlatform, NoDialogAndTwoMessages)
{
    REQUIRE_ENVIRONMENT("", true);
    UseSettings("[Trevalune Settings]\n");
    GetMessages();
    // The constructor throws an int. If nothing is thrown this stays 0 and the comparison below
    // fails.
    int thrown = 0;
    try {
        DeviceWidget w(&manager);
    } catch (int code) {
        thrown = code;
    }
    EXPECT_EQ(thrown, 1);
    // The whole list is compared, so the log was emptied beforehand. -1001 is the OpenCL loader's
    // code for finding no platform.
    EXPECT_EQ(krztest::MessageTexts(GetMessages(), 0),
              QStringList({"clGetPlatformIDs(-1001)", "Error during search for OpenCL platform"}));
}
