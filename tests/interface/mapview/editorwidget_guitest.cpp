/*
 * Drives the editor panel as a real widget with a recording editor behind it: inputs built from
 * the parameter list, saving, stopping and the attribute action. Fixture supplies the layer and
 * the editor, and the tests read back what the panel sent from the changes and saves lists. A
 * modal dialog holds up the call that opens it, so its answer has to be queued before save, saveas
 * or stop is called.
 */
#include <gtest/gtest.h>

#include "interface/mapview/editorwidget.h"
#include "support/fakelayer.h"
#include "support/modaldialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>

using krztest::FakeEditor;
using krztest::FakeLayer;

namespace {

// An editor that records changes and saves, with a given save result.
class RecordingEditor : public FakeEditor
{
public:
    explicit RecordingEditor(UILayer *l) : FakeEditor(l) {}
    void OnParameterChanged(QString name, QString value) override { changes << name + "=" + value; }
    bool OnSave() override
    {
        saves << "save";
        return Result();
    }
    bool OnSaveAs(QString path) override
    {
        saves << "saveas " + path;
        return Result();
    }
    // Clears the changed flag only when the save works, so that after a failed one the editor
    // still counts as having unsaved changes.
    bool Result()
    {
        if (saveWorks) {
            m_IsChanged = false;
        }
        return saveWorks;
    }
    QStringList changes;
    QStringList saves;
    bool saveWorks = true;
};

struct Fixture
{
    Fixture()
    {
        // The first argument picks the kind of input: here -1 gives the group its title, 7 makes
        // radio buttons from the names between the bars, 1 a number box and 3 a switch.
        editor.AddParameter(-1, "Draw Tool", "", "", 0, 0);
        editor.AddParameter(7, "Tool", "Paint|Add|Subtract|Multiply|Converge|Blur", "Paint", 0, 0);
        editor.AddParameter(1, "Size", "", "10", 0, 1000000);
        // Minimum and maximum both 0 mean no limit of its own; the box then keeps the maximum that
        // Qt gives a fresh spin box.
        editor.AddParameter(1, "Free", "", "3", 0, 0);
        editor.AddParameter(3, "On", "", "1", 0, 0);
        // A switch reads "1" as on, while the word "true" leaves it off.
        editor.AddParameter(3, "Off", "", "true", 0, 0);
    }
    // Must stay declared before the editor, which receives its address; members are built in this
    // order and destroyed in reverse.
    FakeLayer layer{"l", false, "", false};
    RecordingEditor editor{&layer};
};

} // namespace

TEST(EditorWidget, BuildsOneInputPerParameterAndSendsChanges)
{
    Fixture f;
    EditorWidget w(&f.editor, nullptr);
    auto *group = w.findChild<QGroupBox *>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), "Draw Tool");
    const QList<QRadioButton *> radios = group->findChildren<QRadioButton *>();
    ASSERT_EQ(radios.size(), 6);
    EXPECT_TRUE(radios.at(0)->isChecked());
    const QList<QDoubleSpinBox *> boxes = group->findChildren<QDoubleSpinBox *>();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_DOUBLE_EQ(boxes.at(0)->maximum(), 1000000.0);
    // Qt's default is two decimals, which would round off smaller steps.
    EXPECT_EQ(boxes.at(0)->decimals(), 6);
    EXPECT_DOUBLE_EQ(boxes.at(1)->maximum(), QDoubleSpinBox().maximum());
    const QList<QCheckBox *> switches = group->findChildren<QCheckBox *>();
    ASSERT_EQ(switches.size(), 2);
    EXPECT_TRUE(switches.at(0)->isChecked());
    EXPECT_FALSE(switches.at(1)->isChecked());
    // Filling the inputs with their starting values must not be reported as a change by the user.
    EXPECT_TRUE(f.editor.changes.isEmpty());

    // The click also unchecks "Paint", but only the newly chosen name may be sent, and only once.
    radios.at(2)->click();
    EXPECT_EQ(f.editor.changes, QStringList({"Tool=Subtract"}));
    f.editor.changes.clear();
    switches.at(0)->click();
    boxes.at(0)->setValue(12.5);
    // A switch sends 0 or 1, and a number goes out without padding: 12.5, not 12.500000.
    EXPECT_EQ(f.editor.changes, QStringList({"On=0", "Size=12.5"}));
}

TEST(EditorWidget, SavingAndStopping)
{
    QTemporaryDir dir;
    const QString target = dir.path() + "/new.tif";
    {
        SCOPED_TRACE("save with a path saves without a dialog");
        Fixture f;
        f.editor.m_FilePath = dir.path() + "/old.tif";
        EditorWidget w(&f.editor, nullptr);
        w.save();
        EXPECT_EQ(f.editor.saves, QStringList({"save"}));
    }
    {
        SCOPED_TRACE("the save dialogs accept a new name");
        Fixture f;
        EditorWidget w(&f.editor, nullptr);
        krztest::AnswerFileDialog(target);
        // With no file path set, save has to ask for a name and then goes through OnSaveAs, as the
        // expected list shows.
        w.save();
        krztest::AnswerFileDialog(target);
        w.saveas();
        EXPECT_EQ(f.editor.saves, QStringList({"saveas " + target, "saveas " + target}));
    }
    {
        SCOPED_TRACE("stop without changes ends at once");
        Fixture f;
        EditorWidget w(&f.editor, nullptr);
        QSignalSpy stopped(&w, &EditorWidget::stopped);
        // No message box answer is queued: an unchanged editor must stop without a question, or
        // the test would hang in the dialog.
        w.stop();
        EXPECT_EQ(stopped.count(), 1);
    }
    struct StopCase
    {
        const char *what;
        QMessageBox::StandardButton answer;
        QString file;
        bool saveWorks;
        int stops;
        QStringList saves;
    };
    // Each row is one way through stop with unsaved changes. In the failing row the question is
    // answered with Save, the dialog gives the target, OnSaveAs records it and returns false, and
    // the panel stays open: one save, no stop.
    const StopCase cases[] = {
        {"Close ends without saving", QMessageBox::Close, "", true, 1, {}},
        {"Cancel keeps editing", QMessageBox::Cancel, "", true, 0, {}},
        {"Save with a cancelled dialog keeps editing", QMessageBox::Save, "", true, 0, {}},
        {"Save that fails keeps editing, with the message", QMessageBox::Save, target, false, 0, {"saveas " + target}},
        {"Save that works ends", QMessageBox::Save, target, true, 1, {"saveas " + target}},
    };
    for (const StopCase &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.editor.m_IsChanged = true;
        f.editor.saveWorks = c.saveWorks;
        EditorWidget w(&f.editor, nullptr);
        QSignalSpy stopped(&w, &EditorWidget::stopped);
        // Shared because the queued answer fills it in later, while the dialog runs inside stop.
        std::shared_ptr<QString> question = std::make_shared<QString>();
        krztest::AnswerMessageBox(c.answer, question);
        std::shared_ptr<QString> failure = std::make_shared<QString>();
        if (c.answer == QMessageBox::Save) {
            // Polls until the file dialog follows the question; the failure's
            // message box is answered only after it.
            const bool fails = !c.saveWorks;
            const QString file = c.file;
            // Runs later, from within stop, so it holds copies of what it needs instead of
            // references into the loop.
            krztest::WhenModal<QFileDialog>([fails, failure, file](QFileDialog *d) {
                if (fails) {
                    krztest::AnswerMessageBox(QMessageBox::Ok, failure);
                }
                krztest::ChooseInFileDialog(d, file);
            });
        }
        w.stop();
        EXPECT_EQ(*question, "Close?");
        EXPECT_EQ(stopped.count(), c.stops);
        EXPECT_EQ(f.editor.saves, c.saves);
        if (!c.saveWorks) {
            EXPECT_EQ(*failure, "Could not save " + target);
        }
    }
}

TEST(EditorWidget, AttributesWithoutATableDoNothing)
{
    Fixture f;
    EditorWidget w(&f.editor, nullptr);
    // Taken after the panel is built, so the panel itself is counted in both numbers; an equal
    // count afterwards means that no window was opened.
    const int before = QApplication::topLevelWidgets().size();
    w.attr();
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
}
