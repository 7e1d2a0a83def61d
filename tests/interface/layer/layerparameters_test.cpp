/*
 * Checks how LayerParameters turns text requests into values of variables that were bound by
 * reference. AddParameter registers a name with its variable and default, SetParameter queues a
 * text for that name, and UpdateParameters applies the queue and reports changes through
 * callbacks. A table covers the conversion of single requests by type. The later tests cover the
 * order of the queue, names registered twice, the moment a callback runs, and requests or callback
 * changes made by a second thread during updates.
 */
#include <gtest/gtest.h>

#include "interface/layer/layerparameters.h"

#include <QImage>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

// The members a layer would bind, each with a value that no request gives.
struct Bound
{
    bool b = false;
    int i = 50;
    double d = 7.0;
    ColorF c = ColorF(0.9f, 0.9f, 0.9f, 0.9f);
    KRZVector3 v = KRZVector3(5, 5, 5);
    QString s = "old";
    QImage img;
};

// One row of the table. The add function registers a parameter "p" on an empty set, request is the
// text sent to it, valueText is the text the set must report afterwards, and check looks at the
// bound member itself.
struct RequestCase
{
    const char *what;
    std::function<void(LayerParameters &, Bound &)> add;
    QString request;
    QString valueText;
    std::function<void(const Bound &)> check;
};

// Writes a square red picture and returns its path. The size is what tells two files apart after
// loading, and the suffix of the name selects the file format.
QString WriteImage(const QDir &dir, const QString &name, int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = dir.filePath(name);
    image.save(path);
    return path;
}

} // namespace

TEST(LayerParameters, RequestsAppliedByType)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The widths 3 and 5 show which of the two files a texture parameter has loaded. The third
    // path is never written, so it stands for a file that does not exist.
    const QString existing = WriteImage(QDir(dir.path()), "given.png", 3);
    const QString fallback = WriteImage(QDir(dir.path()), "default.png", 5);
    const QString missing = QDir(dir.path()).filePath("missing.png");

    const RequestCase cases[] = {
        {"number that is no number: the default text, 6 digits, read back",
         [](LayerParameters &p, Bound &m) { p.AddParameter("p", m.d, 1.23456789, true, 0.0, 10.0, true); },
         "abc", "1.23457", [](const Bound &m) { EXPECT_DOUBLE_EQ(m.d, 1.23457); }},
        {"number", [](LayerParameters &p, Bound &m) { p.AddParameter("p", m.d, 1.0, false, 0.0, 0.0, false); },
         "0.25", "0.25", [](const Bound &m) { EXPECT_DOUBLE_EQ(m.d, 0.25); }},
        {"count beyond its limits is not clamped",
         [](LayerParameters &p, Bound &m) { p.AddParameter("p", m.i, 10, true, 6, 100, true); }, "200", "200",
         [](const Bound &m) { EXPECT_EQ(m.i, 200); }},
        {"count that is no number: the default",
         [](LayerParameters &p, Bound &m) { p.AddParameter("p", m.i, 10, true, 6, 100, true); }, "7.5", "10",
         [](const Bound &m) { EXPECT_EQ(m.i, 10); }},
        {"bool 0", [](LayerParameters &p, Bound &m) { p.AddParameter("p", m.b, true); }, "0", "0",
         [](const Bound &m) { EXPECT_FALSE(m.b); }},
        {"bool 7 is true", [](LayerParameters &p, Bound &m) { p.AddParameter("p", m.b, false); }, "7", "1",
         [](const Bound &m) { EXPECT_TRUE(m.b); }},
        {"bool x: the default", [](LayerParameters &p, Bound &m) { p.AddParameter("p", m.b, true); }, "x", "1",
         [](const Bound &m) { EXPECT_TRUE(m.b); }},
        {"colour", [](LayerParameters &p, Bound &m) { p.AddParameter("p", m.c, ColorF()); }, "0.1;0.2;0.3;1",
         "0.1;0.2;0.3;1",
         [](const Bound &m) {
             EXPECT_FLOAT_EQ(m.c.r, 0.1f);
             EXPECT_FLOAT_EQ(m.c.g, 0.2f);
             EXPECT_FLOAT_EQ(m.c.b, 0.3f);
             EXPECT_FLOAT_EQ(m.c.a, 1.0f);
         }},
        {"vector of two parts: zero, not the default",
         [](LayerParameters &p, Bound &m) { p.AddParameter("p", m.v, KRZVector3(1, 1, 1)); }, "1;2", "0;0;0",
         [](const Bound &m) {
             // The member starts at (5, 5, 5) and the default is (1, 1, 1), so zeros show that the
             // incomplete text "1;2" neither left the old value nor chose the default.
             EXPECT_EQ(m.v.x, 0.0f);
             EXPECT_EQ(m.v.y, 0.0f);
             EXPECT_EQ(m.v.z, 0.0f);
         }},
        {"string", [](LayerParameters &p, Bound &m) { p.AddParameter("p", m.s, QString("def")); }, "new text",
         "new text", [](const Bound &m) { EXPECT_EQ(m.s, "new text"); }},
        {"texture from an existing file",
         [fallback](LayerParameters &p, Bound &m) { p.AddParameter("p", m.img, fallback); }, existing, existing,
         [](const Bound &m) { EXPECT_EQ(m.img.width(), 3); }},
        {"texture from a missing file: the default path",
         [fallback](LayerParameters &p, Bound &m) { p.AddParameter("p", m.img, fallback); }, missing, fallback,
         [](const Bound &m) { EXPECT_EQ(m.img.width(), 5); }},
    };
    for (const RequestCase &c : cases) {
        SCOPED_TRACE(c.what);
        // The set writes into m during the update, so m is declared first and outlives it.
        Bound m;
        LayerParameters set;
        c.add(set, m);
        QList<QString> changedNames;
        QList<void *> changedMemory;
        set.SetGeneralCallBacks([] {}, [&](QString name, void *memory) {
            changedNames << name;
            changedMemory << memory;
        });
        // The result says that the name is known, not that the text can be converted: "abc" for a
        // number is accepted here too and only becomes the default in the update.
        EXPECT_TRUE(set.SetParameter("p", c.request));
        set.UpdateParameters();
        // The reported text is made from the applied value and not copied from the request, so "7"
        // for a bool reads back as "1".
        EXPECT_EQ(set.GetParameterValues(), QList<QString>({c.valueText}));
        c.check(m);
        EXPECT_EQ(changedNames, QList<QString>({"p"}));
        EXPECT_EQ(changedMemory.size(), 1);
        // The callback gets the same address that the set has stored for the name, so a receiver
        // can identify the parameter by either.
        EXPECT_EQ(changedMemory.value(0), set.ParameterMemory.value("p"));
    }
}

TEST(LayerParameters, QueueOrderRepeatsAndUnknownNames)
{
    double d = 0.0;
    int n = 0;
    LayerParameters set;
    int added = 0;
    QList<QString> changed;
    // Installed before the parameters are added, because the first callback counts registrations
    // and would miss earlier ones.
    set.SetGeneralCallBacks([&] { added++; }, [&](QString name, void *) { changed << name; });
    set.AddParameter("d", d, 0.0, false, 0.0, 0.0, false);
    set.AddParameter("n", n, 0, false, 0, 0, false);
    EXPECT_EQ(added, 2);

    // An unknown name is refused at once and leaves nothing in the queue.
    EXPECT_FALSE(set.SetParameter("unknown", "1"));
    EXPECT_TRUE(set.m_ParameterSetRequestNames.isEmpty());

    // Two requests for "d" surround one for "n". They are not merged: the update reports d, n, d
    // in that order, and the later text "2" remains in d.
    set.SetParameter("d", "1");
    set.SetParameter("n", "3");
    set.SetParameter("d", "2");
    set.UpdateParameters();
    EXPECT_DOUBLE_EQ(d, 2.0);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(changed, QList<QString>({"d", "n", "d"}));

    changed.clear();
    set.UpdateParameters();
    EXPECT_TRUE(changed.isEmpty()) << "a second update in the same frame applies nothing";

    // Without general callbacks a request is still applied, only no longer reported: d becomes 4
    // while the list stays empty.
    set.RemoveGeneralCallBacks();
    set.SetParameter("d", "4");
    set.UpdateParameters();
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_DOUBLE_EQ(d, 4.0);
}

// A second registration of a name adds an entry to the lists but takes over the lookup by name.
// Both entries therefore report "2", the value of the second variable, and the request "5" reaches
// only that variable while the first keeps 1.0.
TEST(LayerParameters, DuplicateRegistrationIsListedTwiceAndTheSecondHolds)
{
    double first = 1.0;
    double second = 2.0;
    LayerParameters set;
    set.AddParameter("x", first, 1.0, false, 0.0, 1.0, false);
    set.AddParameter("x", second, 2.0, true, 0.0, 9.0, true);
    EXPECT_EQ(set.GetParameterNames(), QList<QString>({"x", "x"}));
    EXPECT_EQ(set.GetParameterCount(), 2);
    EXPECT_EQ(set.GetParameterValues(), QList<QString>({"2", "2"}));
    EXPECT_EQ(set.GetParameterTypes(),
              QList<int>({LayerParameters::KRZ_LAYERPARAMETER_TYPE_NUMBER, LayerParameters::KRZ_LAYERPARAMETER_TYPE_NUMBER}));
    set.SetParameter("x", "5");
    set.UpdateParameters();
    EXPECT_DOUBLE_EQ(first, 1.0);
    EXPECT_DOUBLE_EQ(second, 5.0);
}

// The callback of a single parameter runs before the variable is written: it finds 3 in memory
// while its text is already "8". Code that compares old and new values depends on this order.
TEST(LayerParameters, ParameterCallbackSeesTheOldValueAndTheNewText)
{
    double d = 3.0;
    LayerParameters set;
    set.AddParameter("d", d, 0.0, false, 0.0, 0.0, false);
    double seenValue = -1.0;
    QString seenText;
    set.SetParameterCallBack("d", [&](QString text, void *memory) {
        seenText = text;
        // The pointer has no type, so the cast must match the type the parameter was registered
        // with, here double.
        seenValue = *static_cast<double *>(memory);
    });
    set.SetParameter("d", "8");
    set.UpdateParameters();
    EXPECT_EQ(seenText, "8");
    EXPECT_DOUBLE_EQ(seenValue, 3.0);
    EXPECT_DOUBLE_EQ(d, 8.0);
}

// The panel queues numbered requests while the render thread applies them:
// every request is applied once, in order.
TEST(LayerParameters, RequestsQueuedDuringUpdatesAreEachAppliedOnceInOrder)
{
    const int total = 4000;
    int value = -1;
    LayerParameters set;
    set.AddParameter("n", value, 0, false, 0, 0, false);
    QList<int> applied;
    set.SetParameterCallBack("n", [&](QString text, void *) { applied << text.toInt(); });
    // Atomic because one thread sets it while the other polls it.
    std::atomic<bool> queued{false};
    std::thread gui([&] {
        for (int k = 0; k < total; k++) {
            set.SetParameter("n", QString::number(k));
        }
        queued = true;
    });
    while (!queued) {
        set.UpdateParameters();
    }
    gui.join();
    // The flag may be set after the last update in the loop has run, which leaves requests in the
    // queue. This update applies them, and the join before it ensures that no more can arrive.
    set.UpdateParameters();
    // Stops the test on a wrong count, so that the loop below cannot read past the end of the
    // list.
    ASSERT_EQ(applied.size(), total);
    for (int k = 0; k < total; k++) {
        ASSERT_EQ(applied.at(k), k);
    }
    EXPECT_EQ(value, total - 1);
}

// A panel switching layers swaps the general callbacks during frames.
TEST(LayerParameters, SwappingCallbacksDuringUpdatesIsSafe)
{
    int value = 0;
    LayerParameters set;
    set.AddParameter("n", value, 0, false, 0, 0, false);
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    std::thread gui([&] {
        for (int k = 0; k < 3000; k++) {
            set.SetParameter("n", QString::number(k));
            if (k % 2 == 0) {
                // A capture that a torn copy would use after it was freed.
                auto counter = std::make_shared<int>(0);
                // Both callbacks share one counter, which lives as long as a copy of either of
                // them exists.
                set.SetGeneralCallBacks([counter] { (*counter)++; }, [counter, &calls](QString, void *) {
                    (*counter)++;
                    calls++;
                });
            } else {
                set.RemoveGeneralCallBacks();
            }
        }
        stop = true;
    });
    while (!stop) {
        set.UpdateParameters();
    }
    gui.join();
    set.UpdateParameters();
    // The last pass has k = 2999, which is odd, so the set ends without callbacks, yet the request
    // queued in that pass must still be applied.
    EXPECT_EQ(value, 2999);
}
