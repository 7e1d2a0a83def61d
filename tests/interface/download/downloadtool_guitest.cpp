/*
 * Drives the download panel and its dialog as real widgets against a local HTTP server, and checks
 * the entries, their status labels and the files on disk. The dialog is modal, so the code that
 * answers it is registered with WhenModal before OnAddDownload opens it. What follows is
 * asynchronous, so the tests poll an entry's label with WaitUntil and only then look at the disk.
 * The last tests need neither server nor panel and feed a single entry widget by hand.
 */
#include "support/wait.h"
#include "interface/download/downloadtool.h"

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include "interface/download/downloaddialog.h"
#include "support/httptestserver.h"
#include "support/modaldialog.h"

using krztest::HttpTestServer;

using krztest::WaitUntil;
using krztest::WhenModal;

namespace {

// Clicks the button instead of calling accept(), so that whatever the dialog does on OK runs as
// well, including its complaint about an unusable file.
void FillAndAccept(DownloadDialog *d, const QString &url, const QString &file)
{
    d->m_UrlEdit->setText(url);
    d->m_FileEdit->setText(file);
    d->okb->click();
}

// A file that can't be opened gives the same empty array as an empty file, so comparing the result
// detects a missing file only when the expected content isn't empty.
QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file and folder below root, relative to it.
QStringList Tree(const QString &root)
{
    QStringList out;
    // Hidden entries are included so that a leftover temporary file with a leading dot would show
    // up too.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        out << QDir(root).relativeFilePath(it.next());
    }
    // The iterator promises no order; sorting lets callers compare with a fixed list.
    out.sort();
    return out;
}

class DownloadPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        server = std::make_unique<HttpTestServer>();
        // The download manager has to exist before the panel is built on top of it, and TearDown
        // takes the two down in the opposite order.
        InitDownloadManager();
        panel = std::make_unique<DownloadManagerWidget>();
    }
    void TearDown() override
    {
        // The server goes last, so that it is still there while the panel and the manager are
        // being destroyed.
        panel.reset();
        DestroyDownloadManager();
        server.reset();
    }

    // The index must be in range, as at() doesn't check it in release builds; callers assert the
    // list size first. Entries stay in the list after they end, so an index keeps meaning the same
    // download.
    DownloadWidget *Entry(int i)
    {
        return qobject_cast<DownloadWidget *>(panel->m_DownloadList->itemWidget(panel->m_ListItems.at(i)));
    }

    // Adds one download through the dialog, as the user would.
    void AddThroughDialog(const QString &url, const QString &file)
    {
        // The strings are captured by value because the callback runs later, from inside the
        // dialog's own event loop.
        WhenModal<DownloadDialog>([url, file](DownloadDialog *d) { FillAndAccept(d, url, file); });
        panel->OnAddDownload(false);
    }

    QTemporaryDir tmp;
    std::unique_ptr<HttpTestServer> server;
    std::unique_ptr<DownloadManagerWidget> panel;
};

TEST_F(DownloadPanelTest, CancelledDialogAddsNothing)
{
    const std::function<void(DownloadDialog *)> ways[] = {
        [](DownloadDialog *d) { d->cancelb->click(); },
        // Escape or the window's close button reject without the Cancel button.
        [](DownloadDialog *d) {
            // With the URL taken from the search text, this completes the form, so the rejection
            // alone has to keep the download from being added.
            d->m_FileEdit->setText("/tmp/never.bin");
            d->reject();
        },
    };
    for (const auto &way : ways) {
        // A URL the server would answer: a download started by mistake would appear among its
        // requests.
        panel->m_SearchEdit->setText(server->Url("/ok"));
        auto seen = std::make_shared<bool>(false);
        WhenModal<DownloadDialog>(way, seen);
        panel->OnAddDownload(false);
        // Without this check the empty lists below would prove nothing if the dialog had never
        // opened.
        EXPECT_TRUE(*seen);
        EXPECT_TRUE(panel->m_ListItems.isEmpty());
        EXPECT_TRUE(CDownloadManager->m_TaskList.isEmpty());
    }
    // Gives work that was queued by mistake a chance to run before the requests are counted.
    QApplication::processEvents();
    EXPECT_TRUE(server->Requests().isEmpty());
}

TEST_F(DownloadPanelTest, DialogStartsWithTheSearchTextAsUrl)
{
    panel->m_SearchEdit->setText("http://127.0.0.1:1/some.tif");
    QString shown;
    WhenModal<DownloadDialog>([&shown](DownloadDialog *d) {
        shown = d->m_UrlEdit->text();
        d->cancelb->click();
    });
    panel->OnAddDownload(false);
    EXPECT_EQ(shown, "http://127.0.0.1:1/some.tif");
}

TEST_F(DownloadPanelTest, UnusableDestinationIsReportedAndNotQueued)
{
    // Two folder levels are missing here. With a single missing level, as in
    // FinishedDownloadIsOnDiskWhole, the folder is created and the download goes ahead.
    const QString destination = tmp.path() + "/missing/deeper/file.bin";
    QString message;
    WhenModal<DownloadDialog>([&](DownloadDialog *d) {
        // The message box opens while the OK click is still being handled, so its answer must be
        // registered before FillAndAccept; otherwise nothing would close the box.
        WhenModal<QMessageBox>([&message](QMessageBox *box) {
            message = box->text();
            box->accept();
        });
        FillAndAccept(d, server->Url("/ok"), destination);
    });
    panel->OnAddDownload(false);

    EXPECT_EQ(message, "This location can not be used to save a file: " + destination);
    EXPECT_TRUE(panel->m_ListItems.isEmpty());
    EXPECT_TRUE(CDownloadManager->m_TaskList.isEmpty());
    // Not even the first missing folder may be left behind by the attempt.
    EXPECT_TRUE(Tree(tmp.path()).isEmpty());
}

TEST_F(DownloadPanelTest, SearchFiltersByTextIgnoringCase)
{
    auto *a = new DownloadTask("http://127.0.0.1:1/a", tmp.path() + "/abc.tif", "", "", -1);
    auto *b = new DownloadTask("http://127.0.0.1:1/b", tmp.path() + "/other.tif", "", "", -1);
    panel->AddDownloadTaskToList(a);
    panel->AddDownloadTaskToList(b);

    // Only "abc.tif" matches, and only if case is ignored. Filtering hides items without removing
    // them, so the indices stay valid.
    panel->m_SearchEdit->setText("ABC");
    EXPECT_FALSE(panel->m_ListItems.at(0)->isHidden());
    EXPECT_TRUE(panel->m_ListItems.at(1)->isHidden());

    panel->m_SearchEdit->setText("");
    EXPECT_FALSE(panel->m_ListItems.at(0)->isHidden());
    EXPECT_FALSE(panel->m_ListItems.at(1)->isHidden());
    // The entries point at the tasks, so the panel is destroyed before them. The reset in TearDown
    // then finds an empty pointer and does nothing.
    panel.reset();
    delete a;
    delete b;
}

TEST_F(DownloadPanelTest, FinishedDownloadIsOnDiskWhole)
{
    const QString destination = tmp.path() + "/new/ok.bin";
    AddThroughDialog(server->Url("/ok"), destination);
    ASSERT_EQ(panel->m_ListItems.size(), 1);
    DownloadWidget *entry = Entry(0);
    // A QPointer becomes null when its object is destroyed, so the deletion can be observed
    // without touching freed memory.
    const QPointer<DownloadTask> task = entry->m_Task;
    // Waits for the label to leave both running states instead of waiting for "Finished", so a
    // failure ends the wait at once and is reported by the next check.
    ASSERT_TRUE(WaitUntil([&] { return entry->m_StatusLabel->text() != "Waiting to start.. " &&
                                       entry->m_StatusLabel->text() != "Downloading..."; }));
    EXPECT_EQ(entry->m_StatusLabel->text(), "Finished");
    EXPECT_EQ(Read(destination), HttpTestServer::OkBody());
    EXPECT_EQ(Tree(tmp.path()), QStringList({"new", "new/ok.bin"}));
    // The finished task and its body are released; the entry no longer points at it.
    EXPECT_EQ(entry->m_Task, nullptr);
    // The deletion may come after the label has changed, so it is waited for.
    EXPECT_TRUE(WaitUntil([&] { return task.isNull(); }));
}

TEST_F(DownloadPanelTest, FailedDownloadWritesNothing)
{
    enum class Fail { Http404, Cancel, Short };
    struct Case
    {
        const char *name;
        Fail fail;
        bool existing;
    };
    const Case cases[] = {
        {"404", Fail::Http404, false},      {"404 over a file", Fail::Http404, true},
        {"cancel", Fail::Cancel, false},    {"cancel over a file", Fail::Cancel, true},
        {"short body", Fail::Short, false}, {"short body over a file", Fail::Short, true},
    };
    const QByteArray earlier("what was there before");
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one panel and one folder, so n is both the file number and the entry
        // index: the third case writes to f2.bin and expects a list of three.
        const QString destination = tmp.path() + "/f" + QString::number(n) + ".bin";
        if (c.existing) {
            QFile f(destination);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(earlier);
        }
        const char *path = c.fail == Fail::Http404 ? "/404" : c.fail == Fail::Cancel ? "/slow" : "/short";
        AddThroughDialog(server->Url(path), destination);
        ASSERT_EQ(panel->m_ListItems.size(), n + 1);
        DownloadWidget *entry = Entry(n);
        if (c.fail == Fail::Cancel) {
            // There is nothing to abort until the download has started and its reply exists.
            ASSERT_TRUE(WaitUntil([&] { return entry->m_Task->Download != nullptr; }));
            entry->m_Task->Download->abort();
        }
        ASSERT_TRUE(WaitUntil([&] { return entry->m_StatusLabel->text() == "Error" ||
                                           entry->m_StatusLabel->text() == "Finished"; }));
        EXPECT_EQ(entry->m_StatusLabel->text(), "Error");
        EXPECT_EQ(entry->m_Task, nullptr);
        if (c.existing) {
            // An existing file must survive byte for byte, which rules out opening it for writing
            // before the whole body has arrived.
            EXPECT_EQ(Read(destination), earlier);
        } else {
            EXPECT_FALSE(QFileInfo::exists(destination));
        }
        ++n;
    }
    // No temporary file is left behind either.
    QStringList expected;
    // The cases with an existing file are 1, 3 and 5, so f1.bin, f3.bin and f5.bin are all that
    // may remain.
    for (int i = 0; i < n; ++i) {
        if (cases[i].existing) {
            expected << "f" + QString::number(i) + ".bin";
        }
    }
    expected.sort();
    EXPECT_EQ(Tree(tmp.path()), expected);
}

TEST_F(DownloadPanelTest, OnlyTheChosenDestinationIsWritten)
{
    struct Case
    {
        const char *name;
        QString path;
        QByteArray body;
    };
    const Case cases[] = {
        {"file name ../../evil in the URL", "/a/..%2F..%2Fevil", HttpTestServer::PathBody()},
        {"attachment name ../x", "/disposition", HttpTestServer::DispositionBody()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The destination lies two folders deep so that an escape would still land inside the tree
        // being listed: from one/two, "../../evil" is evil in the root and "../x" is one/x.
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath("one/two"));
        const QString destination = root.path() + "/one/two/chosen.bin";
        const int index = panel->m_ListItems.size();
        AddThroughDialog(server->Url(c.path), destination);
        ASSERT_EQ(panel->m_ListItems.size(), index + 1);
        DownloadWidget *entry = Entry(index);
        ASSERT_TRUE(WaitUntil([&] { return entry->m_StatusLabel->text() == "Error" ||
                                           entry->m_StatusLabel->text() == "Finished"; }));
        EXPECT_EQ(entry->m_StatusLabel->text(), "Finished");
        EXPECT_EQ(Read(destination), c.body);
        EXPECT_EQ(Tree(root.path()), QStringList({"one", "one/two", "one/two/chosen.bin"}));
    }
}

TEST(DownloadEntryTest, ProgressOfLargeAndUnknownSizes)
{
    struct Case
    {
        const char *name;
        qint64 total;
        qint64 received;
        const char *label;
        double fraction;
    };
    // The LL suffix keeps the product in 64 bits; 3 GiB is 3221225472, more than a signed 32-bit
    // integer holds.
    const qint64 GiB = 1024LL * 1024 * 1024;
    // The label counts whole units of 1048576 bytes, so 2097162 bytes show as 2. A fraction of -1
    // marks the case where no fraction can be known.
    const Case cases[] = {
        {"3 GiB, half received", 3 * GiB, 3 * GiB / 2, " Total Size: 3072 mb", 0.5},
        {"unknown size", -1, 5000, " Total Size: 0 mb", -1.0},
        {"small file", 2 * 1048576 + 10, 1048576, " Total Size: 2 mb", 0.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DownloadTask task("http://127.0.0.1:1/big.bin");
        // Declared after the task it points at, so it is destroyed first.
        DownloadWidget entry(&task);
        task.bytes_total = c.total;
        task.bytes_received = c.received;
        entry.OnDownloadProgress(&task);
        EXPECT_EQ(entry.m_StatusLabel->text(), "Downloading...");
        EXPECT_EQ(entry.m_SizeLabel->text(), c.label);
        const QProgressBar *bar = entry.m_ProgressBar;
        if (c.fraction >= 0) {
            // Also guards the division below against an empty range.
            ASSERT_GT(bar->maximum(), bar->minimum());
            EXPECT_NEAR(static_cast<double>(bar->value() - bar->minimum()) / (bar->maximum() - bar->minimum()),
                        c.fraction, 0.001);
        } else {
            // A busy bar rather than a made-up fraction.
            EXPECT_EQ(bar->maximum(), bar->minimum());
        }
    }
}

TEST(DownloadEntryTest, ShowsTheDecodedFileNameAsPlainText)
{
    // %3C and %3E decode to angle brackets, so a label that detects rich text would show a bold
    // word instead of the real name.
    DownloadTask task("http://127.0.0.1:1/dir/%3Cb%3Ebold.tif", "/tmp/x.tif", "", "", -1);
    DownloadWidget entry(&task);
    const QList<QLabel *> labels = entry.findChildren<QLabel *>();
    bool found = false;
    for (const QLabel *l : labels) {
        if (l->text() == "<b>bold.tif") {
            found = true;
            EXPECT_EQ(l->textFormat(), Qt::PlainText);
        }
    }
    // Without this the loop would pass when no label carries the name at all.
    EXPECT_TRUE(found);
}

} // namespace
