/*
 * Starts, pauses, resumes and stops scripts from the script tool and checks that buttons, line
 * marker, run state and log agree at each stage. The script runs alongside the test, so the
 * helpers poll for a state instead of expecting it at once. An endless loop keeps a script running
 * until a test stops it or destroys the tool. The last test covers tabs and the list of open
 * files, which is read back from disk.
 */
#include "interface/scripting/codeeditor.h"
#include "interface/scripting/scripttool.h"
#include "support/modaldialog.h"
#include "support/scripttools.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using krztest::ScriptToolTest;
using krztest::WaitUntil;

namespace {

// Lines 3 and 4 run for ever.
const char *kLoop = "void main()\n{\n  while (true) {\n    int i = 0;\n  }\n}\n";

class ScriptToolRun : public ScriptToolTest
{
protected:
    ScriptToolRun()
    {
        tool = std::make_unique<ScriptTool>(Manager(), nullptr);
        tool->SetOpenFilesPath(dir.path() + "/open.ini");
        tool->show();
        ClearOutput();
    }
    ~ScriptToolRun() override { tool.reset(); }

    CodeEditor *Editor() { return tool->CurrentEditor(); }
    // Start, Pause, Stop enabled.
    bool Buttons(bool start, bool pause, bool stop)
    {
        // All three buttons must match in the same poll; a mix of old and new states during a
        // change does not count.
        return WaitUntil([&] {
            return tool->StartButtonWidget()->isEnabled() == start && tool->PauseButtonWidget()->isEnabled() == pause &&
                   tool->StopButtonWidget()->isEnabled() == stop;
        });
    }
    // A failed assertion here ends just this helper, not the test that called it.
    void StartLoop()
    {
        Editor()->setPlainText(kLoop);
        tool->OnRequestRunCode();
        ASSERT_TRUE(Buttons(false, true, true));
        ASSERT_TRUE(WaitUntil([&] { return Editor()->GetHighlightCurrentRunLine() >= 3; }));
    }

    QTemporaryDir dir;
    std::unique_ptr<ScriptTool> tool;
};

} // namespace

TEST_F(ScriptToolRun, StartPauseResumeAndStop)
{
    EXPECT_TRUE(Buttons(true, false, false));
    StartLoop();

    tool->OnRequestPauseCode();
    ASSERT_TRUE(WaitForOutput("Paused script execution", 2));
    // While paused, Start is enabled again and serves as resume, which is why the same request is
    // used for both.
    EXPECT_TRUE(Buttons(true, false, true));
    const int line = Editor()->GetHighlightCurrentRunLine();
    EXPECT_TRUE(line == 3 || line == 4) << line;
    EXPECT_TRUE(tool->RunControl().IsPaused());

    tool->OnRequestRunCode();
    EXPECT_TRUE(Buttons(false, true, true));
    EXPECT_TRUE(WaitUntil([&] { return !tool->RunControl().IsPaused(); }));

    tool->OnRequestPauseCode();
    ASSERT_TRUE(WaitUntil([&] { return tool->RunControl().IsPaused(); }));
    // Messages before this point are left out of the search, so the order of "Stopped" and "Done"
    // is judged on this stop alone.
    const int from = Output().size();
    tool->OnRequestStopCode();
    ASSERT_TRUE(WaitForOutput("Done", 3));
    const int stopped = IndexOf("Stopped script execution", 2, from);
    ASSERT_GE(stopped, 0);
    EXPECT_GT(IndexOf("Done", 3, from), stopped);
    EXPECT_TRUE(Buttons(true, false, false));
    // A finished run must also remove its line marker, and -1 means none.
    EXPECT_EQ(Editor()->GetHighlightCurrentRunLine(), -1);
    EXPECT_FALSE(tool->RunControl().IsRunning());
}

TEST_F(ScriptToolRun, RandomRequestsNeverStick)
{
    // The fixed seed repeats the same requests on each run, though their timing against the script
    // still varies.
    QRandomGenerator random(36);
    for (int round = 0; round < 3; round++) {
        StartLoop();
        for (int step = 0; step < 40; step++) {
            switch (random.bounded(3)) {
            case 0:
                tool->OnRequestPauseCode();
                break;
            case 1:
                tool->OnRequestRunCode();
                break;
            default:
                // A stop has a chance of 1 in 3 times 1 in 8, so 40 steps bring fewer than two on
                // average and most requests meet a live script.
                if (random.bounded(8) == 0) {
                    tool->OnRequestStopCode();
                }
                break;
            }
            // Waits 0 to 2 milliseconds with events being handled, so requests arrive both back to
            // back and after the script has moved on.
            QTest::qWait(random.bounded(3));
        }
        // The script may have been stopped already, so a stop without a running script must do no
        // harm.
        tool->OnRequestStopCode();
        ASSERT_TRUE(WaitUntil([&] { return !tool->RunControl().IsRunning(); })) << "round " << round;
        EXPECT_TRUE(Buttons(true, false, false));
    }
}

TEST_F(ScriptToolRun, DestroyingTheToolStopsTheLoopedScript)
{
    StartLoop();
    tool.reset();
    EXPECT_TRUE(WaitForOutput("Stopped script execution", 2));
    EXPECT_TRUE(WaitForOutput("Done", 3));

    // Also while paused.
    tool = std::make_unique<ScriptTool>(Manager(), nullptr);
    // Removes the messages of the first half, whose "Done" would otherwise satisfy the last check.
    ClearOutput();
    StartLoop();
    tool->OnRequestPauseCode();
    ASSERT_TRUE(WaitForOutput("Paused script execution", 2));
    // A paused script is waiting, not looping, so destroying the tool has to wake it before it can
    // end.
    tool.reset();
    EXPECT_TRUE(WaitForOutput("Done", 3));
}

TEST_F(ScriptToolRun, CompilerErrorsLeaveTheToolIdle)
{
    Editor()->setPlainText("void main()\n{\n  int x = ;\n}\n");
    tool->OnRequestRunCode();
    ASSERT_TRUE(WaitForOutput("Compilation Error", 2, true, 2000));
    EXPECT_TRUE(krztest::HasMessage(output, "Error in script execution", 0));
    bool line = false;
    for (const LeveledMessage &m : output) {
        // The broken statement is on the third line of the text, and the message must name that
        // row for the user to find it.
        line = line || (m.Level == 0 && m.Message.startsWith("main (3, ") && m.Message.contains(") : ERR  : "));
    }
    EXPECT_TRUE(line) << krztest::Joined(krztest::LogLines(output));
    EXPECT_FALSE(tool->RunControl().IsRunning());
    EXPECT_TRUE(Buttons(true, false, false));
    EXPECT_EQ(Editor()->GetHighlightCurrentRunLine(), -1);

    // A script that ends by itself.
    ClearOutput();
    // The same tool is used again, which shows that the failed compilation left nothing behind
    // that blocks a run.
    Editor()->setPlainText("void main()\n{\n  int x = 1;\n}\n");
    tool->OnRequestRunCode();
    EXPECT_TRUE(WaitForOutput("Done", 3));
    EXPECT_TRUE(Buttons(true, false, false));
}

TEST_F(ScriptToolRun, NewTabsAndTheOpenFilesList)
{
    EXPECT_EQ(Editor()->toPlainText(), QString("void main() \n{ \n \n \n } \n"));
    EXPECT_EQ(tool->Tabs()->tabText(0), QString("<new>"));
    QTest::keyClicks(Editor(), "x");
    EXPECT_EQ(tool->Tabs()->tabText(0), QString("<new>*"));

    const QString saved = dir.path() + "/s.script";
    {
        QFile f(saved);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("void main() {}\n");
    }
    tool->OpenCode(saved);
    tool->NewCode();
    tool->Tabs()->setCurrentIndex(1);
    // Opens the file anew on each call, so it sees the latest contents; a file that was not
    // written shows as "(missing)".
    auto listText = [&] {
        QFile f(dir.path() + "/open.ini");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("(missing)");
    };
    // Each tab has one line in order, and an unsaved tab leaves it empty: tab 0 is blank, tab 1 is
    // the saved script, tab 2 is blank.
    EXPECT_EQ(listText(), "[Runfile List]\n[open index]=1\n\n" + saved + "\n\n");

    // Closing an edited tab with No keeps it; the list is written again.
    QFile::remove(dir.path() + "/open.ini");
    tool->Tabs()->setCurrentIndex(0);
    // Removed again after the tab switch, so the list read below must have been written by
    // CloseFile.
    QFile::remove(dir.path() + "/open.ini");
    auto seen = krztest::AnswerMessageBox(QMessageBox::No);
    tool->CloseFile(0);
    EXPECT_TRUE(*seen);
    EXPECT_EQ(tool->Tabs()->count(), 3);
    EXPECT_EQ(listText(), "[Runfile List]\n[open index]=0\n\n" + saved + "\n\n");
    // Yes closes it; an unedited tab closes without a question.
    seen = krztest::AnswerMessageBox(QMessageBox::Yes);
    tool->CloseFile(0);
    EXPECT_TRUE(*seen);
    // The edited tab has gone, so index 0 is now the saved script, which closes without a prepared
    // answer and leaves one of the three tabs.
    tool->CloseFile(0);
    EXPECT_EQ(tool->Tabs()->count(), 1);
}
