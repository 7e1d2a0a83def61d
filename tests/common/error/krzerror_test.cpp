/*
 * Checks the message log from two sides: what reaches standard output, and what the pending and
 * history lists hold. Tests of flushing and of logging before InitMessages start this executable
 * again as a child and judge its output and exit code. The others run in this process, where the
 * lists are shared by all tests, so they drain the pending lists first and measure the history
 * against its size at the start.
 */
#include "support/messagelog.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include "common/error/krzerror.h"

namespace {

// Child mode: this executable re-runs itself with KRZ_LOG_CHILD set, logs
// before the test framework starts and leaves with _exit, which flushes no
// stdio buffer. So the parent sees only what AddMessage itself flushed.
struct ChildMode
{
    // Runs while the global childMode is constructed, before main. Without the variable it returns
    // and the tests run as usual; with it, each path must end in _exit, or the child would run the
    // whole test suite and start children of its own.
    ChildMode()
    {
        const char *mode = std::getenv("KRZ_LOG_CHILD");
        if (mode == nullptr) {
            return;
        }
        const QString kind = QString::fromUtf8(mode);
        if (kind == "one") {
            // Hex, so the text passes the environment whatever the locale.
            const QString text = QString::fromUtf8(QByteArray::fromHex(std::getenv("KRZ_LOG_TEXT")));
            const int level = QString::fromUtf8(std::getenv("KRZ_LOG_LEVEL")).toInt();
            AddMessage(text, level);
            _exit(0);
        }
        if (kind == "before") {
            // Logged while the lists do not exist yet: it must be printed but appear neither in
            // the pending list nor in the history, which is why both are expected to hold just
            // "late".
            AddMessage("early", 3);
            InitMessages();
            AddMessage("late", 2);
            const QList<LeveledMessage> pending = GetMessages();
            const bool kept = pending.size() == 1 && pending.at(0).Message == "late" &&
                              pending.at(0).Level == 2 && Messages_ALL->size() == 1;
            // The verdict travels as the exit code because standard output is itself compared by
            // the parent.
            _exit(kept ? 0 : 1);
        }
        // An unknown mode gets its own code, distinct from the 1 of a failed check.
        _exit(2);
    }
} childMode;

struct ChildResult
{
    QByteArray out;
    // Stays -1 for a child that crashed, a value none of the child modes exits with.
    int exitCode = -1;
};

ChildResult RunChild(const QProcessEnvironment &extra)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Laid over the inherited environment, so the child keeps the settings this process needs to
    // start and gains the mode variables.
    env.insert(extra);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), QStringList());
    EXPECT_TRUE(p.waitForFinished(30000));
    ChildResult r;
    r.out = p.readAllStandardOutput();
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

using krztest::EnsureLog;

// Redirects file descriptor 1 into a file while it lives.
class StdoutCapture
{
public:
    StdoutCapture()
    {
        m_Path = m_Dir.path() + "/stdout.txt";
        // Text still buffered by stdio belongs to the old destination; unflushed, it would end up
        // in the capture file.
        std::fflush(stdout);
        // Keeps a second descriptor for the real output, the only way back once descriptor 1 is
        // replaced.
        m_Saved = dup(1);
        const int fd = open(QFile::encodeName(m_Path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        // Descriptor 1 still refers to the file after this, so only the spare number is given up.
        close(fd);
    }
    ~StdoutCapture() { Stop(); }

    // Ends the redirection and returns what was written. A second call, such as the one from the
    // destructor, finds m_Saved at -1 and only reads the file again.
    QByteArray Stop()
    {
        if (m_Saved >= 0) {
            // Must come before descriptor 1 is restored, or buffered text would go to the real
            // output and be absent from the result.
            std::fflush(stdout);
            dup2(m_Saved, 1);
            close(m_Saved);
            m_Saved = -1;
        }
        QFile f(m_Path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private:
    QTemporaryDir m_Dir;
    QString m_Path;
    int m_Saved = -1;
};

} // namespace

TEST(Log, EchoIsFlushedInItsFormat)
{
    struct Case
    {
        QString text;
        int level;
        QByteArray expected;
    };
    // The line is the level, three blanks, the text and a newline. An empty text still gives a
    // full line, a negative or long level is printed without padding, and non-ASCII text comes out
    // as UTF-8.
    const Case cases[] = {
        {"abc", 2, "2   abc\n"},
        {"", 0, "0   \n"},
        {"Error: x", 0, "0   Error: x\n"},
        {"neg", -1, "-1   neg\n"},
        {"big", 12345, "12345   big\n"},
        {QString::fromUtf8("Ger\xC3\xA4t \xE2\x9C\x93"), 3, "3   Ger\xC3\xA4t \xE2\x9C\x93\n"},
    };
    for (const Case &c : cases) {
        QProcessEnvironment env;
        env.insert("KRZ_LOG_CHILD", "one");
        // The UTF-8 bytes as hex digits: "abc" travels as 616263 and the child decodes it again.
        env.insert("KRZ_LOG_TEXT", QString::fromLatin1(c.text.toUtf8().toHex()));
        env.insert("KRZ_LOG_LEVEL", QString::number(c.level));
        const ChildResult r = RunChild(env);
        EXPECT_EQ(r.exitCode, 0) << c.text.toStdString();
        EXPECT_EQ(r.out.toStdString(), c.expected.toStdString());
    }
}

TEST(Log, MessageBeforeInitReachesStdoutOnly)
{
    QProcessEnvironment env;
    env.insert("KRZ_LOG_CHILD", "before");
    const ChildResult r = RunChild(env);
    EXPECT_EQ(r.exitCode, 0) << "the early message was kept in a list";
    EXPECT_EQ(r.out.toStdString(), "3   early\n2   late\n");
}

TEST(Log, GetMessagesDrainsWhileHistoryKeepsAll)
{
    EnsureLog();
    // Throws away what earlier tests left pending. The history cannot be drained this way, so its
    // size is noted instead.
    GetMessages();
    const int historyBefore = Messages_ALL->size();

    AddMessage("one", 0);
    AddMessage("two", 2);
    AddMessage("three", 3);

    const QList<LeveledMessage> first = GetMessages();
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first.at(0).Message, "one");
    EXPECT_EQ(first.at(0).Level, 0);
    EXPECT_EQ(first.at(1).Message, "two");
    EXPECT_EQ(first.at(1).Level, 2);
    EXPECT_EQ(first.at(2).Message, "three");
    EXPECT_EQ(first.at(2).Level, 3);

    // The first call emptied the list, and the texts and levels must shrink together because they
    // are paired by position.
    EXPECT_TRUE(GetMessages().isEmpty());
    EXPECT_TRUE(Messages->isEmpty());
    EXPECT_EQ(Messages->size(), Levels->size());

    ASSERT_EQ(Messages_ALL->size(), historyBefore + 3);
    ASSERT_EQ(Levels_ALL->size(), Messages_ALL->size());
    EXPECT_EQ(Messages_ALL->mid(historyBefore), (QList<QString>{"one", "two", "three"}));
    EXPECT_EQ(Levels_ALL->mid(historyBefore), (QList<int>{0, 2, 3}));
}

TEST(Log, ScriptChannelFillsBothListsAndPrintsNothing)
{
    EnsureLog();
    GetMessages();
    GetMessagesS();
    GetMessagesSTD();
    const int historyBefore = Messages_ALL->size();

    StdoutCapture capture;
    AddMessageS("from script", 4);
    AddMessageS("second", 0);
    // Stopped before the checks below, so that their failure messages reach the real output.
    EXPECT_TRUE(capture.Stop().isEmpty());

    // Both lists are fetched before the loop starts. Each must hold both messages, so draining one
    // must not empty the other.
    for (const QList<LeveledMessage> &list : {GetMessagesS(), GetMessagesSTD()}) {
        ASSERT_EQ(list.size(), 2);
        EXPECT_EQ(list.at(0).Message, "from script");
        EXPECT_EQ(list.at(0).Level, 4);
        EXPECT_EQ(list.at(1).Message, "second");
        EXPECT_EQ(list.at(1).Level, 0);
    }
    EXPECT_TRUE(GetMessagesS().isEmpty());
    EXPECT_TRUE(GetMessagesSTD().isEmpty());
    EXPECT_TRUE(GetMessages().isEmpty());
    EXPECT_EQ(Messages_ALL->size(), historyBefore);
}

TEST(Log, ThreadsLoseNothingAndKeepTheirOrder)
{
    EnsureLog();
    GetMessages();
    GetMessagesS();
    GetMessagesSTD();

    const int threads = 8;
    const int perThread = 2000;
    // Catches the 16000 lines that AddMessage prints, which are checked after the lists.
    StdoutCapture capture;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t]() {
            for (int i = 0; i < perThread; ++i) {
                // The text names its thread and its position there, such as "t3 17", so order and
                // loss can be judged from the message alone.
                const QString text = QString("t%1 %2").arg(t).arg(i);
                AddMessage(text, t);
                AddMessageS(text, t);
            }
        });
    }
    for (std::thread &w : workers) {
        w.join();
    }
    const QByteArray out = capture.Stop();

    // Each list: every message once, each thread's in its order, level paired with text.
    const QList<QList<LeveledMessage>> lists = {GetMessages(), GetMessagesS(), GetMessagesSTD()};
    for (const QList<LeveledMessage> &list : lists) {
        ASSERT_EQ(list.size(), threads * perThread);
        // The number expected next from each thread. With 8 * 2000 entries in the list and every
        // thread counting up from 0 without a gap, each message must be there exactly once.
        std::vector<int> next(threads, 0);
        for (const LeveledMessage &m : list) {
            // Drops the leading "t", so "t3 17" splits into "3" and "17".
            const QStringList parts = m.Message.mid(1).split(' ');
            ASSERT_EQ(parts.size(), 2) << m.Message.toStdString();
            const int t = parts.at(0).toInt();
            ASSERT_EQ(m.Level, t);
            ASSERT_EQ(parts.at(1).toInt(), next[t]) << m.Message.toStdString();
            ++next[t];
        }
    }

    // Standard output: whole lines, each thread's in its order.
    const QList<QByteArray> lines = out.split('\n');
    // Each line ends in a newline, so the split leaves one empty piece after the last: 16000 + 1.
    ASSERT_EQ(lines.size(), threads * perThread + 1);
    EXPECT_TRUE(lines.last().isEmpty());
    std::vector<int> next(threads, 0);
    for (int k = 0; k < lines.size() - 1; ++k) {
        const QByteArray &line = lines.at(k);
        const int t = line.left(line.indexOf(' ')).toInt();
        ASSERT_GE(t, 0);
        ASSERT_LT(t, threads);
        // The first arg fills both places marked %1: thread 3 at its message 17 must give "3   t3
        // 17". Two lines mixed together would not match.
        ASSERT_EQ(line, QString("%1   t%1 %2").arg(t).arg(next[t]).toUtf8());
        ++next[t];
    }
}
