/*
 * Drives a ConsoleTool through its child widgets, the text view that shows the message log and the
 * line edit that takes commands. Messages enter through AddMessage, the console's poll moves them
 * from the log to the view, and the tests read the view's document back line by line. The poll
 * runs from the event loop, so a test has to let events run, with Poll or a timed wait, before it
 * can expect logged text in the view. Build is separate from SetUp so that a test can log messages
 * before the console exists.
 */
#include "support/messagelog.h"
#include "support/wait.h"
#include <gtest/gtest.h>

#include <thread>

#include <QApplication>
#include <QColor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include "common/error/krzerror.h"
#include "interface/console/consoletool.h"
#include "scripting/scriptmanager.h"

namespace {

using krztest::EnsureLog;

// Lets the poll that a message of the GUI thread queues run.
void Poll()
{
    // Handling one event can post another, which a single pass need not deliver, so the loop makes
    // several.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

struct ViewLine
{
    QString text;
    QColor color;
    bool bold = false;
};

// Gives one entry per text block, so an empty document still counts as one line. Colour and weight
// come from the first fragment with text; a line of mixed formats is described by its start, and
// an empty line keeps an invalid colour and bold false.
QList<ViewLine> Lines(QPlainTextEdit *view)
{
    QList<ViewLine> lines;
    for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next()) {
        ViewLine line;
        line.text = b.text();
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && !fragment.text().isEmpty()) {
                line.color = fragment.charFormat().foreground().color();
                line.bold = fragment.charFormat().fontWeight() >= QFont::Bold;
                break;
            }
        }
        lines.append(line);
    }
    return lines;
}

// sendEvent delivers the key at once and does not depend on keyboard focus, so what the console
// does directly on Return is done when this function returns.
void PressEnter(QLineEdit *edit)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &release);
}

class ConsoleFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureLog();
        // The result is dropped on purpose: the call takes out messages left by earlier tests,
        // which would otherwise turn up in the view and upset the line counts.
        GetMessages();
    }

    void Build()
    {
        m_Console = new ConsoleTool(&m_Parent, &m_ScriptManager);
        // The widgets are found by type alone, which relies on the console having one view and one
        // line edit; findChild gives null if there is none.
        m_View = m_Console->findChild<QPlainTextEdit *>();
        m_Edit = m_Console->findChild<QLineEdit *>();
        ASSERT_NE(m_View, nullptr);
        ASSERT_NE(m_Edit, nullptr);
    }

    QWidget m_Parent;
    ScriptManager m_ScriptManager;
    ConsoleTool *m_Console = nullptr;
    QPlainTextEdit *m_View = nullptr;
    QLineEdit *m_Edit = nullptr;
};

} // namespace

TEST_F(ConsoleFixture, ShowsLogInLevelColoursAndRunsCommands)
{
    // Logged before the console exists: shown at its first poll, in order.
    struct Row
    {
        QString message;
        int level;
        QString shown;
        QColor color;
        bool bold;
    };
    const QColor red("#ff0000"), pink("#ff1493"), grey("#404040"), blue("#003399");
    // Levels 0 to 4 have set colours, with 3 and 4 sharing blue, while 7 and -1 fall back to the
    // grey of level 2. The last row shows that a logged message is read as rich text: its tags
    // disappear and turn into bold type.
    const Row rows[] = {
        {"error", 0, "error", red, false},
        {"pink", 1, "pink", pink, false},
        {"status", 2, "status", grey, false},
        {"detail", 3, "detail", blue, false},
        {"script", 4, "script", blue, false},
        {"seven", 7, "seven", grey, false},
        {"negative", -1, "negative", grey, false},
        {"<b>bold</b> text", 2, "bold text", grey, true},
    };
    for (const Row &r : rows) {
        AddMessage(r.message, r.level);
    }

    Build();
    EXPECT_EQ(m_View->document()->toPlainText(), QString());
    Poll();

    QList<ViewLine> lines = Lines(m_View);
    ASSERT_EQ(lines.size(), int(sizeof(rows) / sizeof(rows[0])));
    for (int i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(rows[i].message.toStdString());
        EXPECT_EQ(lines[i].text, rows[i].shown);
        EXPECT_EQ(lines[i].color.name(), rows[i].color.name());
        EXPECT_EQ(lines[i].bold, rows[i].bold);
    }
    // Showing a message takes it out of the log, so a later poll cannot show it a second time.
    EXPECT_TRUE(GetMessages().isEmpty());

    // Later messages arrive at a later poll: the poll re-arms itself.
    AddMessage("later", 3);
    Poll();
    lines = Lines(m_View);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last().text, "later");

    // A command is echoed as plain text, the line is cleared, and what the
    // interpreter logs arrives with the next poll.
    struct Command
    {
        QString typed;
    };
    // None of these is a known command, so each must end in the same red line. The empty input is
    // run like the others and not ignored, and " help" is echoed with its leading space.
    const Command commands[] = {{"foo"}, {"<b>x</b>"}, {""}, {" help"}, {"Exec 1"}};
    for (const Command &c : commands) {
        SCOPED_TRACE(c.typed.toStdString());
        const int before = Lines(m_View).size();
        m_Edit->setText(c.typed);
        PressEnter(m_Edit);

        lines = Lines(m_View);
        // The key press alone adds the echo, without a poll. The reply goes through the log, so
        // the second new line may be counted after Poll has run.
        ASSERT_EQ(lines.size(), before + 1);
        EXPECT_EQ(lines.last().text, c.typed);
        EXPECT_TRUE(m_Edit->text().isEmpty());

        Poll();
        lines = Lines(m_View);
        ASSERT_EQ(lines.size(), before + 2);
        EXPECT_EQ(lines.last().text, "Unknown command.");
        EXPECT_EQ(lines.last().color.name(), red.name());
    }
}

// Messages of other threads arrive with the timed poll, those of the GUI thread
// with the poll they queue; either way in order and without a loss.
TEST_F(ConsoleFixture, BurstsFromAnyThreadArriveWholeAndInOrder)
{
    struct Row
    {
        const char *name;
        int count;
        bool otherThread;
    };
    const Row rows[] = {
        {"a few from another thread", 20, true},
        {"a burst from another thread", 10000, true},
        {"a burst from the GUI thread", 10000, false},
    };
    Build();
    // The view's first line replaces its empty block; the counts start after it.
    AddMessage("start", 3);
    Poll();
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const int before = Lines(m_View).size();
        const auto log = [&r]() {
            for (int i = 0; i < r.count; ++i) {
                AddMessage(QString("%1 #%2").arg(r.name).arg(i), 3);
            }
        };
        if (r.otherThread) {
            // join blocks the GUI thread until the last message is logged, so no poll can run in
            // between and the whole burst is waiting when the event loop resumes.
            std::thread(log).join();
        } else {
            log();
        }
        // The wait accepts more lines than expected, so duplicates end it as well; the exact count
        // is checked afterwards.
        ASSERT_TRUE(krztest::WaitUntil([&]() { return Lines(m_View).size() >= before + r.count; }, 20000));
        const QList<ViewLine> lines = Lines(m_View);
        ASSERT_EQ(lines.size(), before + r.count);
        for (int i = 0; i < r.count; ++i) {
            // Stops at the first mismatch, because one lost line would shift those after it and
            // report up to 10000 failures.
            ASSERT_EQ(lines[before + i].text, QString("%1 #%2").arg(r.name).arg(i));
        }
    }
}
