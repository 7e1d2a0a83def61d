/*
 * Checks which tiles a view wants, how held tiles are trimmed, and how a UIWebTileLayer requests,
 * stores, drops, saves and restores them, with no OpenGL manager involved. ChooseTiles and
 * TrimTiles are called directly on made-up data. The layer tests talk to a local HTTP server whose
 * route decides the kind of answer. Downloads normally finish on another thread, so a test waits
 * with WaitUntil or Sync before reading results. Removal takes two frames: the first clears a
 * tile's choice flags, and the next may drop it if it was not chosen again.
 */
#include <gtest/gtest.h>

#include "interface/layer/geo/rasterdrawing.h"
#include "interface/layer/geo/uiwebtilelayer.h"
#include "io/network/downloadmanager.h"
#include "support/downloadthread.h"
#include "support/httptestserver.h"
#include "support/messagelog.h"
#include "support/tilelayerfixture.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QSet>
#include <QThread>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

using krztest::GridServer;
using krztest::HttpTestServer;
using krztest::TileView;
using krztest::WaitUntil;

namespace {

// Width of the square Web Mercator world in metres. Edge is half of it, so x and y run from -Edge
// to Edge.
constexpr double World = 40075016.685578;
constexpr double Edge = 20037508.342789;

TileServerInfo Imagery() { return GetDefaultTileServer(1); }

TileViewExtent Extent(double minx, double maxx, double miny, double maxy, float px)
{
    TileViewExtent v;
    v.minx = minx;
    v.maxx = maxx;
    v.miny = miny;
    v.maxy = maxy;
    v.scr_pixwidth = px;
    return v;
}

// Gives the chosen tiles as (x, y) in their order of choice. On the way it checks that each
// carries the chosen level and is untouched: no flags set and no download attached, since choosing
// must not start anything.
QList<QPoint> Tiles(const TileChoice &c)
{
    QList<QPoint> out;
    for (const TileInfo &t : c.wanted) {
        EXPECT_EQ(t.z, c.level);
        EXPECT_FALSE(t.is_in || t.is_in_current || t.is_done || t.download != nullptr);
        out.append(QPoint(t.x, t.y));
    }
    return out;
}

struct ChoiceCase
{
    const char *what;
    TileServerInfo info;
    TileViewExtent view;
    int level;
    // -1 leaves the number of tiles unchecked.
    int count;
    QList<QPoint> first; // the first wanted tiles, in order
};

// Takes the description by value, so the caller's copy keeps its own backup level.
TileServerInfo WithBackup(TileServerInfo info, int level)
{
    info.SetOutOfBoundBackupLevel(level);
    return info;
}

} // namespace

TEST(WebTileChoice, LevelAndTilesForAView)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A default-constructed description has no zoom levels, which the "no level" case relies on.
    TileServerInfo none;
    // A cell exactly as large as a view pixel counts as too coarse. In the west edge case 500
    // units on 8 pixels are 62.5 units per pixel; level 2 has cells of 250 / 4 = 62.5, yet level 3
    // is expected. Tiles come column by column and from south to north within a column, so y
    // falls: 3, 2, 1, 0. A backup level outside the range is moved to the nearest existing one,
    // and a level with too many tiles yields none.
    const ChoiceCase cases[] = {
        {"1024 px showing the world's width", Imagery(), Extent(-Edge, Edge, -1000, 1000, 1024), 3, -1, {}},
        {"finer than 1.194 units per pixel", Imagery(), Extent(0, 1000, 0, 1000, 1024), 18, -1, {}},
        {"non-finite extent: the backup level", Imagery(), Extent(nan, 1, 0, 1, 1024), 2, 16,
         {QPoint(0, 3), QPoint(0, 2), QPoint(0, 1), QPoint(0, 0), QPoint(1, 3)}},
        {"backup 99: the last level, too many tiles", WithBackup(Imagery(), 99), Extent(nan, 1, 0, 1, 1024), 18, 0,
         {}},
        {"backup -1: the first level", WithBackup(Imagery(), -1), Extent(nan, 1, 0, 1, 1024), 0, 1, {QPoint(0, 0)}},
        {"backup level of 2^14 x 2^14 tiles", WithBackup(Imagery(), 14), Extent(0, nan, 0, 1, 1024), 14, 0, {}},
        {"one level", GridServer("", 1), Extent(0, 1, 0, 1, 1024), 0, 1, {QPoint(0, 0)}},
        {"no level", none, Extent(0, 1, 0, 1, 1024), 0, 0, {}},
        {"over the west edge: no negative column, rows from one before the view", GridServer("", 5),
         Extent(-250, 250, 300, 450, 8), 3, 3 * 3,
         // Level 3: 125-unit tiles; columns -2 .. 2 cut to 0 .. 2; the view's rows 2 .. 3
         // from row 1 (y = 7 - 1 = 6) on.
         {QPoint(0, 6), QPoint(0, 5), QPoint(0, 4), QPoint(1, 6)}},
        {"1e12 units on 1024 px", Imagery(), Extent(-5e11, 5e11, -5e11, 5e11, 1024), 0, 1, {QPoint(0, 0)}},
    };
    for (const ChoiceCase &c : cases) {
        SCOPED_TRACE(c.what);
        const TileChoice choice = ChooseTiles(c.info, c.view);
        EXPECT_EQ(choice.level, c.level);
        const QList<QPoint> tiles = Tiles(choice);
        if (c.count >= 0) {
            EXPECT_EQ(tiles.size(), c.count);
        }
        // The loop below indexes as far as `first` reaches, so a shorter result has to stop the
        // test here.
        ASSERT_GE(tiles.size(), c.first.size());
        for (int i = 0; i < c.first.size(); i++) {
            EXPECT_EQ(tiles.at(i), c.first.at(i)) << "tile " << i;
        }
        for (const QPoint &p : tiles) {
            // Without levels m_Data has no entry to read, but then there are no tiles either and
            // this line isn't reached.
            const TileServerZoomLevel &l = c.info.m_Data.at(choice.level);
            EXPECT_TRUE(p.x() >= 0 && p.x() < l.matrixwidth && p.y() >= 0 && p.y() < l.matrixheight);
        }
    }
}

TEST(WebTileChoice, TheWorldOn1024PixelsWantsLevelThreesRowsFromOneBelow)
{
    // Level 3: 8 x 8 tiles of World / 8; the view spans all columns, rows
    // around the equator, starting one row south of it.
    const TileChoice c = ChooseTiles(Imagery(), Extent(-Edge, Edge, 10, World / 16, 1024));
    ASSERT_EQ(c.level, 3);
    QList<int> columns;
    QList<int> rows;
    for (const TileInfo &t : c.wanted) {
        if (!columns.contains(t.x)) {
            columns.append(t.x);
        }
        if (!rows.contains(t.y)) {
            rows.append(t.y);
        }
    }
    // The east edge gives column (Edge + Edge) / (World / 8) = 8, one past the last column, so it
    // has to be cut off.
    EXPECT_EQ(columns, QList<int>({0, 1, 2, 3, 4, 5, 6, 7})) << "the east edge lies on column 8, outside";
    EXPECT_EQ(rows, QList<int>({4, 3})) << "rows from m = 3 (y = 4) to m = 4 (y = 3)";
}

TEST(WebTileTrimming, KeepsTheNewestBeyondTheCache)
{
    struct Case
    {
        const char *what;
        int tiles;
        QList<int> wanted; // positions with is_in
        QList<int> undone; // positions not done
        int kept;
    };
    // With a limit of 400, positions 0 to 400 stay, which makes 401. Ten wanted tiles past the
    // limit raise it to 410, so 0 to 410 stay (411 tiles) along with the ten themselves: 421. A
    // tile that is neither done nor wanted goes even when there is room for it.
    const Case cases[] = {
        {"500 done, none wanted, cache 400", 500, {}, {}, 401},
        {"ten wanted beyond the cache widen it by ten", 500, {450, 451, 452, 453, 454, 455, 456, 457, 458, 459}, {}, 421},
        {"an undone tile no longer wanted goes", 10, {}, {3}, 9},
        {"an undone tile still wanted stays", 10, {3}, {3}, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QList<TileInfo> held;
        for (int i = 0; i < c.tiles; i++) {
            TileInfo t;
            // x equals the starting position, so a tile can still be recognised after others have
            // been removed.
            t.x = i;
            t.is_done = !c.undone.contains(i);
            t.is_in = c.wanted.contains(i);
            t.is_in_current = t.is_in;
            held.append(t);
        }
        QList<TileInfo> removed;
        TrimTiles(held, 400, removed);
        EXPECT_EQ(held.size(), c.kept);
        // Each tile ends up in one of the two lists. The caller needs the removed ones to release
        // what they own.
        EXPECT_EQ(held.size() + removed.size(), c.tiles);
        for (int i = 0; i < held.size(); i++) {
            // Cleared flags mean that a tile has to be chosen again before the next trim to count
            // as wanted.
            EXPECT_FALSE(held.at(i).is_in || held.at(i).is_in_current) << "flags cleared";
        }
        if (c.tiles == 500 && c.wanted.isEmpty()) {
            for (int i = 0; i < held.size(); i++) {
                ASSERT_EQ(held.at(i).x, i) << "the newest, positions 0 to 400";
            }
        }
        // Wanted tiles stay wherever they stood, even far behind the limit.
        for (int w : c.wanted) {
            EXPECT_TRUE(std::any_of(held.begin(), held.end(), [w](const TileInfo &t) { return t.x == w; }));
        }
    }
}

namespace {

class WebTileLayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        krztest::EnsureLog();
        server = std::make_unique<HttpTestServer>();
        krztest::ServeTiles(*server);
        downloads = std::make_unique<krztest::DownloadThread>(300);
    }
    void TearDown() override
    {
        // The download thread goes first, so that no transfer is running when its server is
        // destroyed.
        downloads.reset();
        server.reset();
    }

    std::unique_ptr<UIWebTileLayer> Layer(const QString &route, int levels = 2)
    {
        return std::make_unique<UIWebTileLayer>(GridServer(server->Url("/" + route + "/{z}/{x}/{y}"), levels));
    }
    // Counts each request that arrived, repeats included. Tests use it where a second request for
    // the same path matters, or with a route that keeps connections open.
    int Requests(const QString &prefix) const
    {
        int n = 0;
        for (const QByteArray &head : server->Requests()) {
            n += HttpTestServer::PathOf(head).startsWith(prefix.toUtf8()) ? 1 : 0;
        }
        return n;
    }
    // Paths asked for, each once: the network stack itself may send a request
    // again on a connection the server closed.
    int DistinctRequests(const QString &prefix) const
    {
        QSet<QByteArray> paths;
        for (const QByteArray &head : server->Requests()) {
            if (HttpTestServer::PathOf(head).startsWith(prefix.toUtf8())) {
                paths.insert(HttpTestServer::PathOf(head));
            }
        }
        return paths.size();
    }

    std::unique_ptr<HttpTestServer> server;
    std::unique_ptr<krztest::DownloadThread> downloads;
};

// The whole grid at level 1: four tiles.
GeoWindowState WholeGrid() { return TileView(0, 1000, 0, 1000, 8, 8); }

} // namespace

TEST_F(WebTileLayerTest, TilesAreRequestedBySubstitutedPathsAndDecodedInPlace)
{
    for (const char *route : {"png", "jpg"}) {
        SCOPED_TRACE(route);
        auto layer = Layer(route);
        EXPECT_EQ(krztest::TileFrame(*layer, WholeGrid()), 1);
        ASSERT_TRUE(WaitUntil([&] { return krztest::DoneTiles(*layer) == 4; }));
        // JPEG is lossy, so colours may be off by up to 6 of 255; PNG has to match but for float
        // rounding.
        const int tolerance = QByteArray(route) == "jpg" ? 6 : 0;
        for (const TileInfo &t : krztest::HeldTiles(*layer)) {
            const QString path = QString("/%1/%2/%3/%4").arg(route).arg(t.z).arg(t.x).arg(t.y);
            EXPECT_EQ(server->Count(path.toUtf8()), 1) << path.toStdString();
            ASSERT_EQ(t.pixx, 4);
            ASSERT_EQ(t.pixy, 4);
            const QColor c = krztest::TileColor(t.x, t.y, t.z);
            for (size_t k = 0; k < 16; k++) {
                EXPECT_NEAR(t.red->at(k) * 255.0f, c.red(), tolerance + 0.01);
                EXPECT_NEAR(t.green->at(k) * 255.0f, c.green(), tolerance + 0.01);
                EXPECT_NEAR(t.blue->at(k) * 255.0f, c.blue(), tolerance + 0.01);
            }
            // Level 1 splits the 1000-unit grid into tiles of 500 units, and 4 cells a side make
            // 125 each. North falls as y grows: 1000 for y = 0 and 500 for y = 1.
            EXPECT_FLOAT_EQ(t.sx, 500.0f);
            EXPECT_FLOAT_EQ(t.csx, 125.0f);
            EXPECT_FLOAT_EQ(t.west, 500.0f * t.x);
            EXPECT_FLOAT_EQ(t.north, 1000.0f - 500.0f * t.y);
        }
        layer->OnDestroy(nullptr);
    }
}

TEST_F(WebTileLayerTest, GeoTiffTilesHoldTheirCellsTopRowFirst)
{
    TileServerInfo info = GridServer(server->Url("/tif/{z}/{x}/{y}"), 2);
    info.SetIsTiff(true);
    UIWebTileLayer layer(info);
    EXPECT_TRUE(layer.CouldBeDEM());
    // A GeoTIFF layer starts with an elevation gradient of its own, without a style being set.
    EXPECT_EQ(layer.GetStyle().m_ColorGradientb1.m_Gradient_Stops, GetDefaultGradient(2).m_Gradient_Stops);
    krztest::TileFrame(layer, WholeGrid());
    ASSERT_TRUE(WaitUntil([&] { return krztest::DoneTiles(layer) == 4; }));
    for (const TileInfo &t : krztest::HeldTiles(layer)) {
        ASSERT_EQ(t.pixx, 4);
        for (size_t k = 0; k < 16; k++) {
            // Cell k counts along the rows from the top left. Tile x = 1, y = 0 on level 1 holds
            // 1100.05 in its cell 5. The values are kept as they are, not brought into 0 to 1 as
            // colours are, and only red is used.
            EXPECT_FLOAT_EQ(t.red->at(k), float(1000 * t.z + 100 * t.x + t.y) + float(k) / 100.0f);
            EXPECT_EQ(t.green->at(k), 0.0f);
            EXPECT_EQ(t.blue->at(k), 0.0f);
        }
    }
    layer.OnDestroy(nullptr);
}

TEST_F(WebTileLayerTest, FailedAndOddAnswers)
{
    struct Case
    {
        const char *route;
        bool done;
        int pixels;
    };
    // Done and decoded are separate states. The "html" answer leaves a tile done but without
    // pixels, while "short" and "404" leave it not done. In both situations there are no colour
    // arrays and csx is 0, so code that draws has to look at the pixels and not only at is_done.
    const Case cases[] = {
        {"redirect", true, 4}, {"short", false, 0}, {"html", true, 0}, {"404", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.route);
        auto layer = Layer(c.route);
        krztest::TileFrame(*layer, WholeGrid());
        const QString prefix = QString("/%1/").arg(c.route);
        ASSERT_TRUE(WaitUntil([&] { return DistinctRequests(prefix) == 4; }));
        // The finish callbacks run after the request arrived; give them the time to.
        downloads->Sync();
        if (c.done) {
            ASSERT_TRUE(WaitUntil([&] { return krztest::DoneTiles(*layer) == 4; }));
        } else {
            // A failed tile shows no change to wait for, so a fixed pause gives a wrongly set
            // is_done the time to appear.
            QThread::msleep(100);
            downloads->Sync();
        }
        for (const TileInfo &t : krztest::HeldTiles(*layer)) {
            EXPECT_EQ(t.is_done, c.done);
            EXPECT_EQ(t.pixx, c.pixels);
            EXPECT_EQ(t.red == nullptr, c.pixels == 0);
            if (c.pixels == 0) {
                EXPECT_EQ(t.csx, 0.0f);
            }
        }
        // Still wanted: held and not requested again, whatever happened.
        krztest::TileFrame(*layer, WholeGrid());
        krztest::TileFrame(*layer, WholeGrid());
        downloads->Sync();
        EXPECT_EQ(DistinctRequests(prefix), 4);
        const QList<TileInfo> held = krztest::HeldTiles(*layer);
        EXPECT_EQ(held.size(), 4);
        // Collects task pointers: four distinct ones mean that no two tiles share a request.
        QSet<DownloadTask *> tasks;
        for (const TileInfo &t : held) {
            tasks.insert(t.download);
        }
        EXPECT_EQ(tasks.size(), 4) << "one request per tile";
        layer->OnDestroy(nullptr);
    }
}

TEST_F(WebTileLayerTest, AFailedTileIsRequestedAgainOnlyAfterLeavingTheView)
{
    auto layer = Layer("404");
    // The task pointers identify the requests: an unchanged set means that no tile got a new one.
    const auto tasks = [&] {
        QSet<DownloadTask *> out;
        for (const TileInfo &t : krztest::HeldTiles(*layer)) {
            out.insert(t.download);
        }
        return out;
    };
    krztest::TileFrame(*layer, WholeGrid());
    ASSERT_TRUE(WaitUntil([&] { return DistinctRequests("/404/") == 4; }));
    const QSet<DownloadTask *> first = tasks();
    // Read from the server instead of assumed to be 4, since the network stack may have repeated a
    // request.
    const int served = Requests("/404/");
    krztest::TileFrame(*layer, WholeGrid());
    krztest::TileFrame(*layer, WholeGrid());
    EXPECT_EQ(tasks(), first) << "once while wanted";
    EXPECT_EQ(Requests("/404/"), served);
    // Two frames that want nothing of it (a view off the grid), then back.
    const GeoWindowState away = TileView(5000, 6000, 5000, 6000, 8, 8);
    krztest::TileFrame(*layer, away);
    krztest::TileFrame(*layer, away);
    EXPECT_TRUE(krztest::HeldTiles(*layer).isEmpty());
    krztest::TileFrame(*layer, WholeGrid());
    EXPECT_TRUE(tasks().intersect(first).isEmpty());
    // Counts all requests and not distinct paths, because the second round asks for the same four
    // paths.
    ASSERT_TRUE(WaitUntil([&] { return Requests("/404/") >= served + 4; })) << "again after re-entering";
    layer->OnDestroy(nullptr);
}

TEST_F(WebTileLayerTest, AnUndoneTileLeavingTheViewIsAbortedAndDeletedOnTheManagersThread)
{
    // One level means a single tile, and so one reply and one task to follow.
    auto layer = Layer("hang", 1);
    krztest::TileFrame(*layer, WholeGrid());
    ASSERT_TRUE(WaitUntil([&] { return Requests("/hang/") == 1; }));
    // The request has arrived, but task->Download is set on the manager's thread; this lets that
    // thread catch up before the pointer is read here.
    downloads->Sync();
    const QList<TileInfo> held = krztest::HeldTiles(*layer);
    ASSERT_EQ(held.size(), 1);
    DownloadTask *task = held.at(0).download;
    ASSERT_NE(task, nullptr);
    QNetworkReply *reply = task->Download;
    ASSERT_NE(reply, nullptr);
    ASSERT_TRUE(reply->isRunning());
    // Written on the manager's thread and read on this one, hence atomic.
    std::atomic<QThread *> replyGoneOn{nullptr};
    std::atomic<QThread *> taskGoneOn{nullptr};
    std::atomic<int> abortedFinish{0};
    // A lambda connected without a context object runs in the thread that emits the signal, so
    // currentThread() names the thread that destroys the object.
    QObject::connect(reply, &QObject::destroyed, [&] { replyGoneOn = QThread::currentThread(); });
    QObject::connect(task, &QObject::destroyed, [&] { taskGoneOn = QThread::currentThread(); });
    // Aborting a reply makes it emit finished with OperationCanceledError, which tells an abort
    // from a normal end or a silent deletion.
    QObject::connect(reply, &QNetworkReply::finished, [&, reply] {
        abortedFinish += reply->error() == QNetworkReply::OperationCanceledError ? 1 : 0;
    });

    layer->OnDraw(nullptr, WholeGrid()); // clears the choice flags
    layer->OnDraw(nullptr, WholeGrid()); // not wanted, not done: removed
    EXPECT_TRUE(krztest::HeldTiles(*layer).isEmpty());
    // Also keeps the test from returning while the lambdas, which refer to its local variables,
    // could still be called.
    ASSERT_TRUE(WaitUntil([&] { return replyGoneOn != nullptr && taskGoneOn != nullptr; }));
    EXPECT_EQ(abortedFinish, 1);
    EXPECT_EQ(replyGoneOn.load(), downloads->Thread());
    EXPECT_EQ(taskGoneOn.load(), downloads->Thread());
    layer->OnDestroy(nullptr);
}

TEST_F(WebTileLayerTest, DestroyAbortsRunningRepliesAndLaterCallbacksChangeNothing)
{
    auto layer = Layer("slow");
    krztest::TileFrame(*layer, WholeGrid());
    ASSERT_TRUE(WaitUntil([&] { return Requests("/slow/") == 4; }));
    downloads->Sync();
    std::atomic<int> gone{0};
    for (const TileInfo &t : krztest::HeldTiles(*layer)) {
        QObject::connect(t.download, &QObject::destroyed, [&] { ++gone; });
    }
    // Marks the layer as prepared first, so that the IsPrepared check after OnDestroy has a change
    // to see.
    layer->OnPrepare(nullptr, GeoWindowState());
    layer->OnDestroy(nullptr);
    EXPECT_FALSE(layer->IsPrepared());
    EXPECT_TRUE(krztest::HeldTiles(*layer).isEmpty());
    // The tasks outlive OnDestroy for a while: they are deleted on the manager's thread, so the
    // count reaches 4 only later.
    ASSERT_TRUE(WaitUntil([&] { return gone == 4; }));
    // The layer can go at once; callbacks still queued find no layer.
    layer.reset();
    downloads->Sync();
}

TEST_F(WebTileLayerTest, OnlyWebTemplatesAreRequested)
{
    struct Case
    {
        const char *what;
        QString url;
        bool message;
    };
    // Addresses that aren't web addresses are refused with a message. An empty one just means that
    // no server is set, so it is skipped silently.
    const Case cases[] = {
        {"a local file", "file:///dev/zero/{z}", true},
        {"an inline body", "data:text/plain,hello{z}", true},
        {"no template", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GetMessages();
        TileServerInfo info = GridServer(c.url, 2);
        info.SetName("scene tiles");
        // Hides the fixture's HTTP server inside this loop, which is not needed here, as nothing
        // may be requested.
        QJsonObject server;
        info.Save(&server);
        QJsonObject entry{{"TileServer", server}, {"Name", "scene tiles"}};
        UIWebTileLayer layer;
        // The description goes through Save and RestoreLayer, so the address is checked on the way
        // a scene file takes.
        layer.RestoreLayer(&entry);
        EXPECT_TRUE(layer.Exists());
        const QString text = "Web tile layer \"scene tiles\": tile addresses must start with http:// or https://; "
                             "not used: " +
                             c.url;
        const auto log = GetMessages();
        EXPECT_EQ(krztest::HasMessage(log, text, 0), c.message) << krztest::Joined(krztest::LogLines(log));
        krztest::TileFrame(layer, WholeGrid());
        EXPECT_TRUE(krztest::HeldTiles(layer).isEmpty()) << "nothing requested";
    }
    // URL schemes are not case-sensitive, so upper and mixed case have to pass as well.
    EXPECT_TRUE(UIWebTileLayer::IsWebTemplate("HTTPS://x/{z}"));
    EXPECT_TRUE(UIWebTileLayer::IsWebTemplate("Http://x/{z}"));
}

TEST_F(WebTileLayerTest, WaitingRequestsGiveUpAfterOneLimitAndQueueTheRest)
{
    // Twenty missing tiles of a server that never answers, fetched as a
    // capture fetches them: from another thread, and on the manager's own.
    for (bool ownThread : {false, true}) {
        SCOPED_TRACE(ownThread ? "on the manager's thread" : "from another thread");
        std::unique_ptr<DownloadManager> own;
        DownloadManager *dm = downloads->Manager();
        // Created here, this manager belongs to the test's thread. A waiting request then has to
        // keep that thread's events running itself, or the download could never advance.
        if (ownThread) {
            own = std::make_unique<DownloadManager>();
            own->m_WaitLimitMs = 300;
            dm = own.get();
        }
        HttpTestServer hanging;
        krztest::ServeTiles(hanging);
        auto layer = std::make_unique<UIWebTileLayer>(GridServer(hanging.Url("/hang/{z}/{x}/{y}"), 4));
        layer->m_DownloadManager = dm;
        // Level 3 of 125-unit tiles: columns 0 .. 3, rows 0 .. 4.
        GeoWindowState s = TileView(0, 499, 0, 600, 20, 20);
        // Makes the layer wait for its tiles within the call, as a capture must.
        s.no_async = true;
        QElapsedTimer clock;
        clock.start();
        krztest::TileFrame(*layer, s);
        const qint64 ms = clock.elapsed();
        // Waiting 300 ms for each of the 20 tiles would take 6 s. Sharing one limit ends after
        // about 300 ms, and the bound of 900 leaves room for slow machines.
        EXPECT_LT(ms, 3 * 300) << "one limit, not one per tile";
        const QList<TileInfo> held = krztest::HeldTiles(*layer);
        EXPECT_EQ(held.size(), 20);
        // Queued to the manager, which starts them (six connections to a host at a time).
        const auto started = [&] {
            // An empty call that blocks until the manager's thread has reached it, and so has
            // worked through what was queued before. Used on the manager's own thread it would
            // deadlock, which is why the other branch polls with WaitUntil.
            QMetaObject::invokeMethod(dm, [] {}, Qt::BlockingQueuedConnection);
            return std::all_of(held.begin(), held.end(), [](const TileInfo &t) { return t.download->Download != nullptr; });
        };
        if (ownThread) {
            EXPECT_TRUE(WaitUntil([&] { return std::all_of(held.begin(), held.end(), [](const TileInfo &t) {
                return t.download->Download != nullptr;
            }); }));
        } else {
            EXPECT_TRUE(started());
        }
        EXPECT_TRUE(WaitUntil([&] { return hanging.Requests().size() >= 6; }));
        layer->OnDestroy(nullptr);
        layer.reset();
        // The condition is never true, so this just lets 50 ms pass, in which deletions queued on
        // this thread can run before the manager goes.
        WaitUntil([] { return false; }, 50);
    }
}

TEST_F(WebTileLayerTest, WaitingRequestsStoreTheTileBeforeReturning)
{
    for (bool ownThread : {false, true}) {
        SCOPED_TRACE(ownThread ? "on the manager's thread" : "from another thread");
        std::unique_ptr<DownloadManager> own;
        auto layer = Layer("png");
        if (ownThread) {
            own = std::make_unique<DownloadManager>();
            layer->m_DownloadManager = own.get();
        }
        GeoWindowState s = WholeGrid();
        s.no_async = true;
        krztest::TileFrame(*layer, s);
        // No WaitUntil before this check: with no_async set, the tiles have to be done when the
        // frame returns, whichever thread the manager lives on.
        EXPECT_EQ(krztest::DoneTiles(*layer), 4) << "decoded and stored during the call";
        layer->OnDestroy(nullptr);
        layer.reset();
        WaitUntil([] { return false; }, 50);
    }
}

TEST_F(WebTileLayerTest, SceneRoundTrip)
{
    TileServerInfo info = GridServer(server->Url("/png/{z}/{x}/{y}"), 3);
    info.SetProjection(GeoProjection::GetFromEPSG(3857));
    UIWebTileLayer layer(info);
    KRZStyle style = layer.GetStyle();
    style.m_Transparancy = 0.25f;
    layer.SetStyle(style, true);
    QJsonObject entry;
    layer.SaveLayer(&entry);
    // QJsonObject keeps its keys sorted, so this order does not depend on the order of saving.
    EXPECT_EQ(entry.keys(), QStringList({"CRS", "Name", "Style", "TileServer"}));

    UIWebTileLayer back;
    back.RestoreLayer(&entry);
    EXPECT_TRUE(back.Exists());
    EXPECT_EQ(back.GetName(), "grid");
    EXPECT_FLOAT_EQ(back.GetStyle().m_Transparancy, 0.25f);
    EXPECT_EQ(back.m_TileServerInfo.GetZoomLevels(), info.GetZoomLevels());
    EXPECT_EQ(back.m_TileServerInfo.m_Url, info.m_Url);
    EXPECT_EQ(back.GetProjection().GetEPSG(), GeoProjection::GetFromEPSG(3857).GetEPSG());
    EXPECT_TRUE(back.IsCRSChanged());
    EXPECT_EQ(back.layertypeName(), "WebTileLayer");
    const LayerInfo rows = back.GetInfo();
    EXPECT_EQ(rows.m_Names, QList<QString>({"Type", "FileName", "Name", "CRS EPSG", "CRS Name", "CRS WKT"}));
    EXPECT_EQ(rows.m_Value.at(0), "Web Tile Layer");
    EXPECT_FALSE(rows.m_CanEdit.contains(true));

    // The same tiles for the same view.
    const TileViewExtent view = Extent(100, 900, 100, 900, 16);
    // Beyond comparing single fields, this shows that the restored levels lead to the same choice,
    // in the same order.
    const QList<QPoint> a = Tiles(ChooseTiles(info, view));
    EXPECT_EQ(Tiles(ChooseTiles(back.m_TileServerInfo, view)), a);
}

TEST_F(WebTileLayerTest, RestoringBadOrEmptyEntries)
{
    struct Case
    {
        const char *what;
        QJsonObject entry;
        bool exists;
        bool initialised;
    };
    TileServerInfo empty;
    QJsonObject emptyServer;
    empty.Save(&emptyServer);
    // Exists tells whether the entry held a TileServer object at all. A description without levels
    // passes that test but isn't initialised, so m_DownloadManager stays null, and a frame still
    // has to run without requesting anything.
    const Case cases[] = {
        {"no TileServer", QJsonObject{{"Name", "x"}}, false, false},
        {"a TileServer that is no object", QJsonObject{{"TileServer", "grid"}}, false, false},
        {"a description without levels", QJsonObject{{"TileServer", emptyServer}, {"CRS", ""}}, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // RestoreLayer takes a pointer to a non-const object, and the cases are const, hence the
        // copy.
        QJsonObject entry = c.entry;
        UIWebTileLayer layer;
        layer.RestoreLayer(&entry);
        EXPECT_EQ(layer.Exists(), c.exists);
        EXPECT_EQ(layer.m_DownloadManager != nullptr, c.initialised);
        krztest::TileFrame(layer, WholeGrid());
        EXPECT_TRUE(krztest::HeldTiles(layer).isEmpty());
    }
    // A missing "Style" keeps the one Initialize chose.
    TileServerInfo tiff = GridServer(server->Url("/tif/{z}/{x}/{y}"), 1);
    tiff.SetIsTiff(true);
    QJsonObject so;
    tiff.Save(&so);
    QJsonObject entry{{"TileServer", so}};
    UIWebTileLayer layer;
    layer.RestoreLayer(&entry);
    EXPECT_EQ(layer.GetStyle().m_ColorGradientb1.m_Gradient_Stops, GetDefaultGradient(2).m_Gradient_Stops);
    EXPECT_TRUE(layer.GetProjection().IsGeneric()) << "a restore without CRS gives the generic projection";
}

TEST(WebTileElevation, ScaleFromMetresToTheViewsUnits)
{
    EXPECT_EQ(RasterElevationUnitScale(GeoProjection::GetGeneric()), 1.0f);
    EXPECT_FLOAT_EQ(RasterElevationUnitScale(GeoProjection::GetFromEPSG(32631)), 1.0f);
    // One metre is 1 / (pi / 180 x 6371000), about 8.99e-6 degrees. A projection in metres and the
    // generic one leave heights unchanged.
    EXPECT_NEAR(RasterElevationUnitScale(GeoProjection::GetFromEPSG(4326)), 8.99e-6, 0.01e-6);
}
