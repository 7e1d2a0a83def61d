/*
 * Checks that the model tool keeps its drop-down of run files, the list file on disk and the
 * parameter panel in step. The fixture saves run files that differ in the value of R, so the text
 * shown in that row tells which file was loaded last. Most tests write the list file first, then
 * call host.Build(), which reads it, and then drive the tool. Answers to dialogs are set up before
 * the call that opens them.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <QTemporaryDir>

#include "interface/modeltoolhost.h"
#include "support/modaldialog.h"

namespace {

using krztest::AnswerFileDialog;
using krztest::AnswerMessageBox;
using krztest::ReadText;
using krztest::RunfileList;
using krztest::WriteText;

// A table with a label, a map with a multiplier, a real with the flag, a boolean and an entry
// without a name; run files A, B and C that differ in the map's value.
class RunFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The list's path does not depend on dir, so a list left by an earlier test would be read
        // by Build(). TearDown removes it again for the same reason.
        QFile::remove(RunfileList());
        ParameterManager &pm = host.parameters;
        pm.AddLabel(0, "Tab", "");
        pm.AddParameter(2, KRZ_PARAMETER_MAP, "R", {}, "", QString("default.map"), 0.0, 0.0, 1.5, true);
        pm.AddParameter(2, KRZ_PARAMETER_FLOAT, "F", {}, "", QString("2"), 0.0, 0.0, 3.0, true);
        pm.AddParameter(2, KRZ_PARAMETER_BOOL, "B", {}, "", QString("1"), 0.0, 1.0, 1.0, false);
        pm.AddParameter(2, KRZ_PARAMETER_FLOAT, "", {}, "", QString("9"), 0.0, 0.0, 1.0, false);
        // The same parameter is changed and saved three times, so A.run holds A.map, B.run holds
        // B.map and C.run holds C.map, with the other values equal.
        for (const char *name : {"A", "B", "C"}) {
            host.Parameter("R").m_Value = QString(name) + ".map";
            ASSERT_EQ(pm.SaveToRunFile(Run(name)), 0);
        }
        // Without this, R would still hold C.map from the last pass of the loop.
        host.Parameter("R").m_Value = "default.map";
    }
    void TearDown() override { QFile::remove(RunfileList()); }

    QString Run(const QString &name) const { return dir.filePath(name + ".run"); }
    // Writes what the tool will read at Build(). An empty list would still give a blank line after
    // the header, unlike ListFile, so the test of a missing list does not use it.
    void List(const QStringList &entries) { WriteText(RunfileList(), "[Runfile List]\n" + entries.join("\n") + "\n"); }
    // The text expected on disk: the header, then one line per entry. An empty entry becomes a
    // blank line, so {"", A} gives the header, a blank line and A's path.
    QString ListFile(const QStringList &entries) const
    {
        QString text = "[Runfile List]\n";
        for (const QString &e : entries) {
            text += e + "\n";
        }
        return text;
    }
    QStringList Entries() const
    {
        QStringList e;
        for (int i = 0; i < host.tool->m_DropDown->count(); ++i) {
            e << host.tool->m_DropDown->itemText(i);
        }
        return e;
    }
    QString Shown() const { return host.Row("R").m_LineEdit->text(); }

    QTemporaryDir dir;
    krztest::ModelToolHost host;
};

TEST_F(RunFiles, AMissingListIsCreatedWithItsHeaderAlone)
{
    host.Build();
    EXPECT_EQ(host.tool->m_DropDown->count(), 0);
    EXPECT_EQ(ReadText(RunfileList()), "[Runfile List]\n");
}

TEST_F(RunFiles, TheListIsReadInOrderAndTheFirstFileLoaded)
{
    List({Run("A"), Run("B"), Run("C")});
    host.Build();
    EXPECT_EQ(Entries(), QStringList({Run("A"), Run("B"), Run("C")}));
    EXPECT_EQ(host.tool->m_DropDown->currentIndex(), 0);
    EXPECT_EQ(Shown(), "A.map");
    EXPECT_EQ(ReadText(RunfileList()), ListFile({Run("A"), Run("B"), Run("C")}));
}

TEST_F(RunFiles, AListedFileThatIsGoneIsDropped)
{
    // gone.run is not among the files that SetUp wrote, so both the drop-down and the rewritten
    // list must lose it.
    List({Run("A"), dir.filePath("gone.run"), Run("B")});
    host.Build();
    EXPECT_EQ(Entries(), QStringList({Run("A"), Run("B")}));
    EXPECT_EQ(ReadText(RunfileList()), ListFile({Run("A"), Run("B")}));
}

TEST_F(RunFiles, NewThenACancelledSavePutsAnEmptyEntryOnTop)
{
    List({Run("A")});
    host.Build();
    host.tool->newFile();
    EXPECT_EQ(Shown(), "default.map");
    // The empty answer stands for a cancelled dialog. save() has to ask because the entry on top
    // has no path yet.
    auto asked = AnswerFileDialog(QString());
    host.tool->save();
    EXPECT_TRUE(*asked);
    EXPECT_EQ(Entries(), QStringList({"", Run("A")}));
    EXPECT_EQ(ReadText(RunfileList()), ListFile({"", Run("A")}));
}

TEST_F(RunFiles, SavingToALowerEntryMovesItToTheTopOnce)
{
    List({Run("A"), Run("B"), Run("C")});
    host.Build();
    AnswerFileDialog(Run("C"));
    // C.run exists since SetUp, so after the file dialog a second one asks about replacing it.
    auto replaced = AnswerMessageBox(QMessageBox::Yes);
    host.tool->saveas();
    EXPECT_TRUE(*replaced);
    // C moves up rather than being added: three entries remain, not four.
    EXPECT_EQ(Entries(), QStringList({Run("C"), Run("A"), Run("B")}));
    EXPECT_EQ(ReadText(RunfileList()), ListFile({Run("C"), Run("A"), Run("B")}));
    // C now holds what the panel showed: A's values.
    host.tool->ImportRunfile(Run("C"));
    // SetUp had saved C.map in this file, so A.map here proves that saveas() overwrote it.
    EXPECT_EQ(Shown(), "A.map");
}

TEST_F(RunFiles, DeletingTheOnlyEntryRewritesTheList)
{
    List({Run("A")});
    host.Build();
    host.tool->OnRunFileDeleteFromList();
    EXPECT_EQ(host.tool->m_DropDown->count(), 0);
    EXPECT_EQ(ReadText(RunfileList()), "[Runfile List]\n");
}

TEST_F(RunFiles, DeletingTheTopEntryLoadsTheNext)
{
    List({Run("A"), Run("B")});
    host.Build();
    host.tool->OnRunFileDeleteFromList();
    EXPECT_EQ(Entries(), QStringList({Run("B")}));
    EXPECT_EQ(Shown(), "B.map");
    EXPECT_EQ(ReadText(RunfileList()), ListFile({Run("B")}));
}

TEST_F(RunFiles, TheDropDownLoadsTheChosenEntry)
{
    List({Run("A"), Run("B"), Run("C")});
    host.Build();
    // Choosing an entry loads it and also moves it to the top, so A, B, C becomes C, A, B.
    host.tool->m_DropDown->setCurrentIndex(2);
    EXPECT_EQ(Shown(), "C.map");
    EXPECT_EQ(Entries(), QStringList({Run("C"), Run("A"), Run("B")}));
}

TEST_F(RunFiles, AnUnwritableTargetIsLoggedAndShown)
{
    host.Build();
    // The result is dropped on purpose: it takes out earlier messages, so the later check sees
    // those of the save.
    GetMessages();
    const QString target = dir.filePath("missing/folder/x.run");
    // The current entry is the target, so no dialog asks for one.
    host.tool->m_DropDown->blockSignals(true);
    // Adding the first item to an empty combo box makes it current and emits a change signal. With
    // signals blocked, the tool does not react by trying to load a file that does not exist.
    host.tool->m_DropDown->addItem(target);
    host.tool->m_DropDown->blockSignals(false);
    auto text = std::make_shared<QString>();
    auto told = AnswerMessageBox(QMessageBox::Ok, text);
    host.tool->save();
    EXPECT_TRUE(*told);
    EXPECT_TRUE(text->contains(target)) << text->toStdString();
    EXPECT_TRUE(krztest::HasMessage(GetMessages(), "could not write to file: " + target, 0));
    EXPECT_EQ(Entries(), QStringList({target}));
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(RunFiles, AnUnreadableRunFileChangesNothingAndIsShown)
{
    List({Run("A")});
    host.Build();
    auto text = std::make_shared<QString>();
    auto told = AnswerMessageBox(QMessageBox::Ok, text);
    host.tool->ImportRunfile(dir.filePath("nothing.run"));
    EXPECT_TRUE(*told);
    EXPECT_TRUE(text->contains(dir.filePath("nothing.run"))) << text->toStdString();
    EXPECT_EQ(Entries(), QStringList({Run("A")}));
    EXPECT_EQ(Shown(), "A.map");
}

TEST_F(RunFiles, ASavedFileHoldsTheTableAsTheWriterWritesIt)
{
    host.Build();
    host.Row("R").m_LineEdit->setText("v");
    host.Row("R").m_DSpinBox->setValue(0.001);
    // The text must reach the file as typed, as 1e+06 and not as 1000000; the 3 after it is the
    // multiplier from SetUp.
    host.Row("F").m_LineEdit->setText("1e+06");
    AnswerFileDialog(Run("saved"));
    host.tool->saveas();

    const QString written = ReadText(Run("saved"));
    ASSERT_EQ(host.parameters.SaveToRunFile(Run("reference")), 0);
    EXPECT_EQ(written, ReadText(Run("reference")));
    const QStringList lines = written.split("\n");
    EXPECT_TRUE(lines.contains("R=v=0.001")) << written.toStdString();
    EXPECT_TRUE(lines.contains("F=1e+06=3")) << written.toStdString();
    const int label = lines.indexOf("[Tab]");
    // A missing label gives -1 and fails here too, which keeps at(label - 1) in range.
    ASSERT_GT(label, 0);
    EXPECT_EQ(lines.at(label - 1), "");
    // The entry without a name, whose value is 9, must leave no line.
    EXPECT_FALSE(lines.contains("=9")) << written.toStdString();
}

TEST_F(RunFiles, StartHandsTheTablesOptionListToTheModel)
{
    host.Build();
    host.Row("R").m_LineEdit->setText("v");
    host.Row("B").m_CheckBox->setChecked(true);
    host.tool->start();
    QList<QString> options;
    {
        // The options are copied under the model's state mutex, and the block ends the lock before
        // the checks.
        QMutexLocker lock(&host.model->m_ModelStateMutex);
        options = host.model->m_Options;
    }
    EXPECT_EQ(options, host.parameters.GetParameterList());
    EXPECT_TRUE(options.contains("R=v"));
    EXPECT_TRUE(options.contains("R_cal_mult=1.5"));
    EXPECT_TRUE(options.contains("B=1"));
    // F has the flag and a multiplier of 3, as R has 1.5, yet the multiplier option is expected
    // for the map alone.
    for (const QString &o : options) {
        EXPECT_FALSE(o.startsWith("F_cal_mult")) << o.toStdString();
    }
}

} // namespace
