/*
 * Drives the scene buttons of the map view tool and checks the files, layer rows and message boxes
 * that come out. The dialogs are modal, so a test queues its answer first (Type, AnswerFileDialog
 * or MessageOf) and only then calls the button's handler, which would otherwise wait for a user.
 * Work that the window queues is served before the rows are compared.
 */
#include <gtest/gtest.h>

#include "io/gdal/gdaltestsupport.h"
#include "support/mapviewhost.h"
#include "support/modaldialog.h"
#include "support/scripttools.h"

#include <QDir>
#include <QFileDialog>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTemporaryDir>

using krztest::MapViewHost;
using krztest::ServeQueued;

namespace {

class Scenes : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { gdaltest::SetUpGDALOnce(); }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        GetMessages();
    }

    // Types `text` into the scene dialog's name field (a path relative to the folder, or absolute).
    static void Type(const QString &folder, const QString &text)
    {
        // The callback runs after this function has returned, once the dialog is up, so it
        // captures both strings by value.
        krztest::WhenModal<QFileDialog>([folder, text](QFileDialog *d) {
            d->setDirectory(folder);
            d->findChild<QLineEdit *>("fileNameEdit")->setText(text);
            // QFileDialog declares accept() protected while QDialog has it public, hence the cast;
            // the call is virtual, so the file dialog's own accept() still runs.
            static_cast<QDialog *>(d)->accept();
        });
    }
    // Two raster layers from files, in the world window.
    void AddRasters(MapViewHost &h)
    {
        for (const char *name : {"a.tif", "b.tif"}) {
            const QString path = dir.path() + "/" + name;
            ASSERT_TRUE(krztest::WriteGeoTiff(path));
            h.window->AddUILayer(h.window->GetUILayerFromFile(path), true);
        }
        ServeQueued();
    }
    // The message box's text, answered with Ok, while run() runs.
    static QString MessageOf(const std::function<void()> &run)
    {
        // Stays empty when no box appears, so a caller's check for certain words then fails.
        auto text = std::make_shared<QString>();
        krztest::AnswerMessageBox(QMessageBox::Ok, text);
        run();
        return *text;
    }

    // Google Test builds a new fixture for each test, so files of one test cannot meet those of
    // another.
    QTemporaryDir dir;
};

} // namespace

TEST_F(Scenes, NamesGetTheSceneExtensionUnlessTheyEndInIt)
{
    struct Case
    {
        const char *typed;
        const char *written;
    };
    // The ending is compared without regard to case and without the dot: "x.GSC" and "mygsc" stay
    // as typed, while "scene" becomes "scene.gsc".
    for (const Case &c : {Case{"scene", "scene.gsc"}, Case{"x.GSC", "x.GSC"}, Case{"mygsc", "mygsc"}}) {
        SCOPED_TRACE(c.typed);
        MapViewHost h;
        Type(dir.path(), c.typed);
        h.tool->SavePressed();
        EXPECT_TRUE(QFile::exists(dir.path() + "/" + c.written));
        EXPECT_TRUE(QJsonDocument::fromJson(gdaltest::ReadAll(dir.path() + "/" + c.written)).isObject());
    }
}

TEST_F(Scenes, SaveRemoveAndLoadRestoresTheLayers)
{
    MapViewHost h;
    AddRasters(h);
    ASSERT_EQ(h.RowNames(), QStringList({"a.tif", "b.tif"}));
    Type(dir.path(), "round");
    h.tool->SaveAsPressed();

    // A second host starts without rows, so the two names can only come from the scene file.
    MapViewHost fresh;
    krztest::AnswerFileDialog(dir.path() + "/round.gsc");
    fresh.tool->LoadPressed();
    ServeQueued();
    EXPECT_EQ(fresh.RowNames(), QStringList({"a.tif", "b.tif"}));
}

TEST_F(Scenes, FailedSavesAreReportedAndLeaveFilesAsTheyWere)
{
    const QString existing = dir.path() + "/keep.gsc";
    gdaltest::WriteAll(existing, "{\"layers\": []}");
    // A folder holding the name that "folder" gets once the extension is added, so the write has
    // no file to open.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.gsc"));
    MapViewHost h;
    AddRasters(h);
    struct Case
    {
        const char *what;
        QString typed;
        QString named;
    };
    const Case cases[] = {
        {"a missing folder", dir.path() + "/missing/keep", dir.path() + "/missing/keep.gsc"},
        {"a folder as target", "folder", dir.path() + "/folder.gsc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Type(dir.path(), c.typed);
        const QString text = MessageOf([&h]() { h.tool->SavePressed(); });
        EXPECT_TRUE(text.startsWith("Could not save the scene to " + c.named)) << text.toStdString();
        EXPECT_TRUE(krztest::HasMessage(GetMessages(), text, 0));
        EXPECT_EQ(gdaltest::ReadAll(existing), QByteArray("{\"layers\": []}"));
    }
}

TEST_F(Scenes, InvalidScenesChangeNothing)
{
    MapViewHost h;
    AddRasters(h);
    struct Case
    {
        const char *file;
        QByteArray content;
        const char *cause;
    };
    // The first content is cut off and fails to parse; the second is valid JSON, but its top level
    // is an array.
    for (const Case &c : {Case{"bad.gsc", "{\"layers\": [", "Could not read the scene "},
                          Case{"array.gsc", "[1, 2]", "the file holds no scene object"}}) {
        SCOPED_TRACE(c.file);
        const QString path = dir.path() + "/" + c.file;
        gdaltest::WriteAll(path, c.content);
        krztest::AnswerFileDialog(path);
        const QString text = MessageOf([&h]() { h.tool->LoadPressed(); });
        ServeQueued();
        EXPECT_TRUE(text.contains(path)) << text.toStdString();
        EXPECT_TRUE(text.contains(c.cause)) << text.toStdString();
        EXPECT_EQ(h.RowNames(), QStringList({"a.tif", "b.tif"}));
    }
}
