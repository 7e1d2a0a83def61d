/*
 * Builds the input widget for a script type through the same factory function for every type id,
 * then works it and reads back the text it puts into generated code. The first two tests walk
 * through object types and primitive types, including ids that give no widget. The MapFileChoice
 * tests press the file button and answer the modal dialogs, whose answers must be prepared before
 * the click because the click blocks until the dialog closes. One of them runs the produced load
 * call as a script to show that the quoted path still names the chosen file.
 */
#include "interface/tools/toolparameterwidget.h"
#include "interface/widgets/switchbutton.h"
#include "scripting/scriptengine.h"
#include "support/modaldialog.h"
#include "support/scripttools.h"

#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QListView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using krztest::ScriptToolTest;

namespace {

class ParameterWidgetTest : public ScriptToolTest
{
protected:
    // Takes ownership of the widget made by the factory; the result is null for a type without an
    // input. The text "default" is passed along so that the tests can see that the fields checked
    // below start empty and the numbers at 0.
    std::unique_ptr<ParameterSelectionWidget> Make(int typeId)
    {
        return std::unique_ptr<ParameterSelectionWidget>(
            GetSelectionWidgetFromType(Manager()->m_Engine, typeId, "default"));
    }
    // Negative when the engine does not know the declaration, as for "map" in lower case.
    int TypeId(const char *decl) { return Manager()->m_Engine->GetTypeIdByDecl(decl); }
};

} // namespace

TEST_F(ParameterWidgetTest, ObjectTypesByName)
{
    // A null widget means that the type must give no input at all. The last two members are the
    // text typed and the text that must come out.
    struct Case
    {
        const char *decl;
        const char *widget;
        const char *typed;
        const char *value;
    };
    // Table and PointCloud give their type's name whatever is typed, while the other fields return
    // the typed text.
    const std::vector<Case> cases = {
        {"Map", "MapSelectWidget", "m", "m"},
        {"Shapes", "ShapeFileSelectWidget", "v", "v"},
        {"Table", "TableSelectWidget", "anything", "Table"},
        {"PointCloud", "PointCloudSelectWidget", "anything", "PointCloud"},
        {"string", "StringSelectWidget", "abc", "abc"},
        {"array<Map>", nullptr, "", ""},
        {"array<int>", nullptr, "", ""},
    };
    for (const Case &c : cases) {
        const int id = TypeId(c.decl);
        ASSERT_GE(id, 0) << c.decl;
        auto w = Make(id);
        if (c.widget == nullptr) {
            EXPECT_EQ(w, nullptr) << c.decl;
            continue;
        }
        ASSERT_NE(w, nullptr) << c.decl;
        // A meta-object reports the nearest class that declares Q_OBJECT. The table and point
        // cloud inputs therefore show the base class name, and the cast after the loop confirms
        // the real class of the table input.
        EXPECT_STREQ(w->metaObject()->className(), c.widget == std::string("TableSelectWidget") ||
                                                           c.widget == std::string("PointCloudSelectWidget")
                                                       ? "ParameterSelectionWidget"
                                                       : c.widget);
        QLineEdit *field = w->findChild<QLineEdit *>();
        ASSERT_NE(field, nullptr) << c.decl;
        EXPECT_TRUE(field->text().isEmpty()) << "default applied for " << c.decl;
        QSignalSpy changed(w.get(), &ParameterSelectionWidget::OnValueChanged);
        QTest::keyClicks(field, c.typed);
        EXPECT_EQ(w->GetValueAsString(), QString(c.value)) << c.decl;
        // Only the string input emits the signal while typing. The comparison goes through
        // std::string, because two const char pointers would be compared by address.
        EXPECT_EQ(changed.isEmpty(), c.decl != std::string("string")) << c.decl;
    }
    auto table = Make(TypeId("Table"));
    EXPECT_NE(dynamic_cast<TableSelectWidget *>(table.get()), nullptr);
}

TEST_F(ParameterWidgetTest, PrimitiveTypesById)
{
    auto b = Make(asTYPEID_BOOL);
    ASSERT_NE(b, nullptr);
    auto *sw = b->findChild<SwitchButton *>();
    ASSERT_NE(sw, nullptr);
    // The click lands in the middle of the switch, so the widget needs a size and must be shown.
    b->resize(80, 30);
    b->show();
    EXPECT_EQ(b->GetValueAsString(), QString("false"));
    for (const char *expected : {"true", "false"}) {
        QTest::mouseClick(sw, Qt::LeftButton);
        EXPECT_EQ(b->GetValueAsString(), QString(expected));
    }

    // Relies on AngelScript numbering its integer types in one unbroken run from int8 to uint64.
    // Signed and unsigned types share the range 0 to 99.
    for (int id = asTYPEID_INT8; id <= asTYPEID_UINT64; id++) {
        auto w = Make(id);
        ASSERT_NE(w, nullptr) << id;
        auto *spin = w->findChild<QSpinBox *>();
        ASSERT_NE(spin, nullptr) << id;
        EXPECT_EQ(spin->minimum(), 0) << id;
        EXPECT_EQ(spin->maximum(), 99) << id;
        EXPECT_EQ(w->GetValueAsString(), QString("0")) << id;
        QSignalSpy changed(w.get(), &ParameterSelectionWidget::OnValueChanged);
        spin->setValue(42);
        EXPECT_EQ(w->GetValueAsString(), QString("42")) << id;
        // One change of the value gives exactly one signal.
        EXPECT_EQ(changed.size(), 1) << id;
    }

    for (int id : {asTYPEID_FLOAT, asTYPEID_DOUBLE}) {
        auto w = Make(id);
        ASSERT_NE(w, nullptr) << id;
        auto *spin = w->findChild<QDoubleSpinBox *>();
        ASSERT_NE(spin, nullptr) << id;
        struct Case
        {
            double value;
            const char *text;
        };
        // The text has no padding zeros: 0 gives "0", not "0.00". 1000 is above the maximum and is
        // clamped to 99.99; it comes after 0, so the box really has to change to reach that text.
        for (const Case &c : {Case{0.5, "0.5"}, Case{99.99, "99.99"}, Case{0, "0"}, Case{1000, "99.99"}}) {
            spin->setValue(c.value);
            EXPECT_EQ(w->GetValueAsString(), QString(c.text)) << id << " " << c.value;
        }
    }

    // In AngelScript 0 is void, and 12 and 13 lie just past double, the last primitive id. None of
    // them gets a widget.
    for (int id : {0, 12, 13}) {
        EXPECT_EQ(Make(id), nullptr) << id;
    }
    // Object type names are compared as they stand.
    EXPECT_LT(TypeId("map"), 0);
}

// Adds a folder with a raster, a text file and a shapefile, and a shown map input whose file
// button the tests press.
class MapFileChoice : public ParameterWidgetTest
{
protected:
    MapFileChoice()
    {
        // The chosen path is compared as text with the widget's value, so the folder is resolved
        // to its canonical form first.
        root = QDir(dir.path()).canonicalPath();
        EXPECT_TRUE(krztest::WriteGeoTiff(root + "/dem.tif"));
        EXPECT_TRUE(krztest::WriteFile(root + "/notes.txt", "not a raster"));
        EXPECT_TRUE(krztest::WriteShapefile(root + "/points.shp"));
        // The cast is unchecked and relies on "Map" giving a MapSelectWidget, which
        // ObjectTypesByName tests. Ownership passes from the base pointer to the typed one.
        widget.reset(static_cast<MapSelectWidget *>(Make(TypeId("Map")).release()));
        widget->show();
    }

    // Declared before the widget and so destroyed after it: the folder outlives the input that may
    // refer to it.
    QTemporaryDir dir;
    QString root;
    std::unique_ptr<MapSelectWidget> widget;
};

TEST_F(MapFileChoice, RefusesFilesThatAreNoRaster)
{
    // Text set beforehand shows whether a refused choice touches the field.
    widget->LineEdit()->setText("kept");
    auto text = std::make_shared<QString>();
    // Two modal windows follow one click, first the file dialog and then the warning, so both
    // answers are prepared now.
    auto box = krztest::AnswerMessageBox(QMessageBox::Ok, text);
    auto file = krztest::AnswerFileDialog(root + "/notes.txt");
    QSignalSpy changed(widget.get(), &ParameterSelectionWidget::OnValueChanged);
    widget->FileButton()->click();
    EXPECT_TRUE(*file);
    EXPECT_TRUE(*box);
    EXPECT_EQ(*text, "File \"" + root + "/notes.txt\" is not a supported raster map.");
    EXPECT_EQ(widget->LineEdit()->text(), QString("kept"));
    // A refused file does not become the starting folder for the next choice either.
    EXPECT_TRUE(widget->Dir().isEmpty());
    EXPECT_TRUE(changed.isEmpty());

    // Cancelled: nothing changes.
    file = krztest::AnswerFileDialog(QString());
    widget->FileButton()->click();
    EXPECT_TRUE(*file);
    EXPECT_EQ(widget->LineEdit()->text(), QString("kept"));
}

TEST_F(MapFileChoice, ARasterGivesItsLoadCallAndTheFolderForTheNextChoice)
{
    auto file = krztest::AnswerFileDialog(root + "/dem.tif");
    QSignalSpy changed(widget.get(), &ParameterSelectionWidget::OnValueChanged);
    widget->FileButton()->click();
    EXPECT_TRUE(*file);
    EXPECT_EQ(widget->GetValueAsString(), "LoadMapAbsPath(\"" + root + "/dem.tif\")");
    EXPECT_EQ(changed.size(), 1);

    auto startedIn = std::make_shared<QString>();
    // The second dialog is only asked where it starts and is then rejected.
    auto seen = krztest::WhenModal<QFileDialog>([startedIn](QFileDialog *d) {
        *startedIn = d->directory().absolutePath();
        d->reject();
    });
    widget->FileButton()->click();
    EXPECT_TRUE(*seen);
    EXPECT_EQ(*startedIn, root);
}

TEST_F(MapFileChoice, ANameWithQuotesBackslashAndAccentLoadsThatFile)
{
    // The last two bytes before the extension are an e with acute accent in UTF-8. Quotes and a
    // backslash in a file name need a file system that allows them, as those on Linux do.
    const QString name = root + QString::fromUtf8("/a \"q\" \\ \xc3\xa9.tif");
    ASSERT_TRUE(krztest::WriteGeoTiff(name));
    // The dialog's name field reads quotes as a list of names: pick the file in its list.
    auto file = krztest::WhenModal<QFileDialog>([name](QFileDialog *d) {
        d->setDirectory(QFileInfo(name).absolutePath());
        auto *view = d->findChild<QListView *>("listView");
        auto *model = d->findChild<QFileSystemModel *>();
        // The file system model is filled in the background, so the new file's index becomes valid
        // only after some time. If it does not, the dialog is rejected so that the click returns.
        if (view == nullptr || model == nullptr || !QTest::qWaitFor([&] { return model->index(name).isValid(); })) {
            d->reject();
            return;
        }
        view->selectionModel()->select(model->index(name), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // done is protected in QFileDialog but public in QDialog. The call through the base class
        // still reaches the file dialog's own version, because done is virtual.
        static_cast<QDialog *>(d)->done(QDialog::Accepted);
    });
    widget->FileButton()->click();
    ASSERT_TRUE(*file);
    const QString value = widget->GetValueAsString();
    // For the script's string literal a quote becomes backslash-quote and a backslash is doubled,
    // while the accented letter stays as it is.
    EXPECT_EQ(value, QString::fromUtf8("LoadMapAbsPath(\"") + root + QString::fromUtf8("/a \\\"q\\\" \\\\ \xc3\xa9.tif\")"));

    KRZScript script;
    // Loading and saving a copy proves that the script parser turns the escaped text back into the
    // real file name.
    script.SetCode("void main() { SaveMapAbsPath(" + value + ", \"" + root + "/copy.tif\"); }");
    krztest::DoneRecorder done;
    // Armed before the run starts, since a short script could end before the wait begins.
    done.Arm(&script);
    Manager()->CompileScript_Generic(&script);
    ASSERT_TRUE(script.IsCompiled()) << script.code.toStdString();
    Manager()->RunScript(&script);
    ASSERT_TRUE(done.Wait());
    EXPECT_TRUE(done.result.load());
    EXPECT_TRUE(QFileInfo::exists(root + "/copy.tif"));
}

TEST_F(MapFileChoice, ShapesGiveTheirLoadCall)
{
    // As with the map input, the cast relies on the factory giving the matching class for
    // "Shapes".
    std::unique_ptr<ShapeFileSelectWidget> shapes(
        static_cast<ShapeFileSelectWidget *>(Make(TypeId("Shapes")).release()));
    shapes->show();
    auto file = krztest::AnswerFileDialog(root + "/points.shp");
    QSignalSpy changed(shapes.get(), &ParameterSelectionWidget::OnValueChanged);
    shapes->FileButton()->click();
    EXPECT_TRUE(*file);
    EXPECT_EQ(shapes->GetValueAsString(), "LoadVectorAbsPath(\"" + root + "/points.shp\")");
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(shapes->Dir(), root);
}
