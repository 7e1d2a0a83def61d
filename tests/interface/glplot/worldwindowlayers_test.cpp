/*
 * Checks the window's layer list, its projection state and how it aims its cameras, by calling the
 * window directly and reading its members. No frame is run, so the cases also pin down what is
 * only requested until a frame applies it: a new projection, and the removal or replacement of a
 * layer. The two built-in layers are in the list from the start, which is why user layers begin at
 * index 2 and id 3. Each case gets a new manager and window, as it may leave both in a changed
 * state.
 */
#include <gtest/gtest.h>

#include "interface/glplot/gl2dcamera.h"
#include "interface/glplot/gl3dcamera.h"
#include "interface/glplot/worldwindow.h"
#include "support/fakelayer.h"

#include <QMutexLocker>

#include <functional>
#include <limits>
#include <memory>

namespace {

using krztest::FakeGeoLayer;
using krztest::FakeLayer;

// Puts a plain user layer into the window and returns it for later comparison. The false passed to
// AddUILayer keeps OnMapsChanged quiet, so cases can count their own announcements.
UILayer *Add(WorldWindow &w, const QString &name)
{
    auto *l = new FakeLayer(name, false, "", false);
    w.AddUILayer(l, false);
    return l;
}

// Like Add, but with a projection and an extent, which is what lets the layer aim the view.
UIGeoLayer *AddGeo(WorldWindow &w, GeoProjection p, BoundingBox b)
{
    auto *l = new FakeGeoLayer(p, b, "geo", false, "", false);
    w.AddUILayer(l, false);
    return l;
}

QStringList Names(const QList<UILayer *> &layers)
{
    QStringList names;
    for (UILayer *l : layers) {
        names << l->GetName();
    }
    return names;
}

QList<int> Ids(const QList<UILayer *> &layers)
{
    QList<int> ids;
    for (UILayer *l : layers) {
        ids << l->GetID();
    }
    return ids;
}

// Compares the x range and only the centre in y, so the height of the view does not matter.
// BoundingBox(-0.5, 0.5, -0.5, 0.5) thus matches a view 1 wide and centred on 0, whatever its
// height.
void ExpectLook(WorldWindow &w, BoundingBox b)
{
    const BoundingBox look = w.GetLook();
    EXPECT_NEAR(look.m_MinX, b.m_MinX, 1e-3);
    EXPECT_NEAR(look.m_MaxX, b.m_MaxX, 1e-3);
    EXPECT_NEAR(w.m_Camera2D->cy, b.GetCenterY(), 1e-3);
}

// One scenario with its own checks inside run; what names it in a failure message.
struct StackCase
{
    const char *what;
    std::function<void(OpenGLCLManager &, WorldWindow &)> run;
};

} // namespace

TEST(WorldWindowLayers, Stack)
{
    const StackCase cases[] = {
        {"a new window holds the map border and the terrain, views the generic system and listens",
         [](OpenGLCLManager &m, WorldWindow &w) {
             // An assertion, because the lines below dereference entries 0 and 1.
             ASSERT_EQ(w.GetUILayerCount(), 2);
             EXPECT_EQ(Names(w.m_UILayerList), QStringList({"map edge", "Terrain"}));
             EXPECT_EQ(Ids(w.m_UILayerList), QList<int>({1, 2}));
             EXPECT_EQ(w.GetUILayer(0)->layertypeName(), "MapBorderLayer");
             EXPECT_EQ(w.GetUILayer(1)->layertypeName(), "TerrainLayer");
             for (UILayer *l : w.m_UILayerList) {
                 EXPECT_FALSE(l->IsUser()) << l->GetName().toStdString();
                 EXPECT_TRUE(l->IsNative()) << l->GetName().toStdString();
             }
             // GetUILayers lists user layers only, so it is empty although the window holds two
             // layers.
             EXPECT_TRUE(w.GetUILayers().isEmpty());
             // The projection and its changed flag are read under their mutex, which stays held to
             // the end of the case.
             QMutexLocker crs(&w.m_CRSMutex);
             EXPECT_TRUE(w.m_CurrentProjection.IsGeneric());
             EXPECT_TRUE(w.m_CRSChanged);
             // Constructing the window is enough to register it with the manager, as the sole
             // listener.
             EXPECT_EQ(m.m_ListenerList, QList<GLListener *>({&w}));
         }},
        {"ids are the smallest free ones",
         [](OpenGLCLManager &, WorldWindow &w) {
             UILayer *a = Add(w, "a");
             UILayer *b = Add(w, "b");
             UILayer *c = Add(w, "c");
             // Ids 1 and 2 belong to the map border and the terrain, so the first user layer gets
             // 3.
             EXPECT_EQ(Ids({a, b, c}), QList<int>({3, 4, 5}));
             // The new order leaves out a, which takes it off the list. Only then can it be
             // deleted without leaving a dangling pointer behind, and its id 3 becomes the
             // smallest free one.
             w.SetLayerOrder({b, c}, false);
             delete a;
             EXPECT_EQ(Add(w, "d")->GetID(), 3);
         }},
        {"the first geo layer aims the view, a later one does not",
         [](OpenGLCLManager &, WorldWindow &w) {
             // The view takes the box's x range 100..300 and its centre in y, (50 + 150) / 2 =
             // 100.
             AddGeo(w, GeoProjection::GetGeneric(), BoundingBox(100, 300, 50, 150));
             ExpectLook(w, BoundingBox(100, 300, 50, 150));
             AddGeo(w, GeoProjection::GetGeneric(), BoundingBox(0, 10, 0, 10));
             ExpectLook(w, BoundingBox(100, 300, 50, 150));
         }},
        {"a geo layer after a user layer leaves the view",
         [](OpenGLCLManager &, WorldWindow &w) {
             // A user layer of any kind counts as the first one, so the geo layer added next finds
             // the view already in use and leaves it at its default.
             Add(w, "user");
             AddGeo(w, GeoProjection::GetGeneric(), BoundingBox(100, 300, 50, 150));
             ExpectLook(w, BoundingBox(-0.5, 0.5, -0.5, 0.5));
         }},
        {"lookups by name and id search from the last entry",
         [](OpenGLCLManager &, WorldWindow &w) {
             // Names need not be unique. The search runs from the end, so the layer added last
             // wins.
             Add(w, "twin");
             UILayer *later = Add(w, "twin");
             EXPECT_EQ(w.GetUILayerFromName("twin"), later);
             EXPECT_EQ(w.GetUILayerFromName("Twin"), nullptr) << "case-sensitive";
             EXPECT_EQ(w.GetUILayerFromName("none"), nullptr);
             EXPECT_EQ(w.GetUILayerFromID(later->GetID()), later);
             EXPECT_EQ(w.GetUILayerFromID(99), nullptr);
             EXPECT_EQ(w.GetUILayer(-1), nullptr);
             // Two built-in layers and two twins make indices 0 to 3 valid; 4 and -1 give null
             // instead of reading outside the list.
             EXPECT_EQ(w.GetUILayer(4), nullptr);
             EXPECT_EQ(w.GetUILayer(3), later);
         }},
        {"reordering keeps the non-user layers first",
         [](OpenGLCLManager &, WorldWindow &w) {
             UILayer *a = Add(w, "a");
             UILayer *b = Add(w, "b");
             UILayer *c = Add(w, "c");
             EXPECT_EQ(Names(w.GetUILayers()), QStringList({"c", "b", "a"})) << "last to first";
             // The order names user layers only. The built-in ones are not in it, yet they must
             // stay in the list and in front.
             w.SetLayerOrder({c, b, a}, false);
             EXPECT_EQ(Names(w.m_UILayerList), QStringList({"map edge", "Terrain", "c", "b", "a"}));
             EXPECT_EQ(Names(w.GetUILayers()), QStringList({"a", "b", "c"}));
         }},
        {"the shown system, not forced: nothing changes",
         [](OpenGLCLManager &, WorldWindow &w) {
             // The shown system lives in the window state and the requested one in
             // m_CurrentProjection. The early exit is decided against the shown one, so that is
             // what the case sets.
             w.m_CurrentWindowState.projection = GeoProjection::GetFromEPSG(4326);
             w.m_CRSChanged = false;
             // Marks to see whether the call clears them: they survive the unforced call and are
             // gone after the forced one.
             w.m_FocusLocations = {KRZVector2(1, 2)};
             w.m_FocusSquare = {BoundingBox(0, 1, 0, 1)};
             w.SetCurrentProjection(GeoProjection::GetFromEPSG(4326), false);
             EXPECT_FALSE(w.m_CRSChanged);
             EXPECT_EQ(w.GetFocusLocations().size(), 1);
             w.SetCurrentProjection(GeoProjection::GetFromEPSG(4326), true);
             EXPECT_TRUE(w.m_CRSChanged) << "forced";
             EXPECT_TRUE(w.GetFocusLocations().isEmpty());
             EXPECT_TRUE(w.m_FocusSquare.isEmpty());
         }},
        {"a change shows after the next frame only",
         [](OpenGLCLManager &, WorldWindow &w) {
             w.m_CurrentWindowState.projection = GeoProjection::GetFromEPSG(4326);
             w.SetCurrentProjection(GeoProjection::GetFromEPSG(32631), false);
             // GetCurrentProjection keeps answering with the shown system, while the request waits
             // in m_CurrentProjection with m_CRSChanged set for the frame to pick up.
             EXPECT_TRUE(w.GetCurrentProjection().IsEqualTo(GeoProjection::GetFromEPSG(4326)));
             EXPECT_TRUE(w.m_CurrentProjection.IsEqualTo(GeoProjection::GetFromEPSG(32631)));
             EXPECT_TRUE(w.m_CRSChanged);
         }},
        {"LookAt of 100 x 50 in 800 x 400 pixels",
         [](OpenGLCLManager &m, WorldWindow &w) {
             // A 2:1 window fits the 100 x 50 box exactly, so neither side has to be widened and
             // both sizes can be checked directly. The x centre is (10 + 110) / 2 = 60, and tly
             // takes the box's lower y, 20.
             m.GL_GLOBAL.Width = 800;
             m.GL_GLOBAL.Height = 400;
             w.LookAt(BoundingBox(10, 110, 20, 70));
             EXPECT_FLOAT_EQ(w.m_CurrentWindowState.width, 100.0f);
             EXPECT_FLOAT_EQ(w.m_CurrentWindowState.height, 50.0f);
             EXPECT_FLOAT_EQ(w.m_CurrentWindowState.tly, 20.0f);
             EXPECT_FLOAT_EQ(w.m_Camera3D->m_Position.x, 60.0f) << "the 3D camera over the box";
             EXPECT_FLOAT_EQ(w.m_Camera3D->m_Position.y, 100.0f);
         }},
        {"LookAt of a UTM layer in a geographic view: the transformed corners",
         [](OpenGLCLManager &, WorldWindow &w) {
             w.m_CurrentWindowState.projection = GeoProjection::GetFromEPSG(4326);
             const BoundingBox utm(400000, 600000, 5500000, 5600000);
             // The layer is never added to the window, so the case owns and frees it; LookAt only
             // reads it.
             auto layer = std::make_unique<FakeGeoLayer>(GeoProjection::GetFromEPSG(32631), utm, "utm", false, "",
                                                         false);
             std::unique_ptr<GeoCoordTransformer> t(GeoCoordTransformer::GetCoordTransformer(
                 GeoProjection::GetFromEPSG(32631), GeoProjection::GetFromEPSG(4326)));
             // The expected box comes from the lower and the upper corner, each transformed on its
             // own.
             const KRZVector2 lo = t->Transform(KRZVector2(400000, 5500000));
             const KRZVector2 hi = t->Transform(KRZVector2(600000, 5600000));
             // Zone 31N has its central meridian at 3 degrees east, at easting 500000. Easting
             // 400000 lies west of it, so the result must be below 3, while an untransformed value
             // would still be 400000.
             ASSERT_LT(lo.x, 3.0f) << "a real transformation";
             w.LookAt(layer.get());
             ExpectLook(w, BoundingBox(lo.x, hi.x, lo.y, hi.y));
         }},
        {"LookAt of a layer without a transformation: its own extent",
         [](OpenGLCLManager &, WorldWindow &w) {
             // A generic view has no relation to UTM, so there is nothing to transform with and
             // the coordinates are used as they are.
             auto layer = std::make_unique<FakeGeoLayer>(GeoProjection::GetFromEPSG(32631),
                                                         BoundingBox(400000, 600000, 0, 10), "utm", false, "", false);
             w.LookAt(layer.get()); // the view is still generic
             ExpectLook(w, BoundingBox(400000, 600000, 0, 10));
         }},
        {"LookAt of a point, a NaN box or an infinite one changes nothing",
         [](OpenGLCLManager &, WorldWindow &w) {
             // A NaN makes each ordered comparison false, so a plain min < max test does not treat
             // it like an ordinary bad range. It is tried in x and in y, next to a point without
             // size and an infinite width.
             const double nan = std::numeric_limits<double>::quiet_NaN();
             const double inf = std::numeric_limits<double>::infinity();
             const KRZVector3 position = w.m_Camera3D->m_Position;
             for (const BoundingBox &b : {BoundingBox(5, 5, 3, 3), BoundingBox(nan, 1, 0, 1),
                                          BoundingBox(0, 1, nan, 1), BoundingBox(0, inf, 0, 1)}) {
                 w.LookAt(b);
                 ExpectLook(w, BoundingBox(-0.5, 0.5, -0.5, 0.5));
                 // A camera size of 0, NaN or infinity would spoil later coordinate calculations,
                 // so the default width of 1 must still be there.
                 EXPECT_EQ(w.m_Camera2D->sizex, 1.0f);
                 EXPECT_EQ(w.m_Camera3D->m_Position.x, position.x);
             }
             // A first geo layer of one point (an empty file) does not aim the view either.
             AddGeo(w, GeoProjection::GetGeneric(), BoundingBox(7, 7, 7, 7));
             EXPECT_EQ(w.m_Camera2D->sizex, 1.0f);
         }},
        {"probing finds nothing; an unknown id changes nothing but still announced",
         [](OpenGLCLManager &, WorldWindow &w) {
             EXPECT_TRUE(w.ProbeAll().Layers.isEmpty());
             EXPECT_TRUE(w.ProbeAll().Values.isEmpty());
             EXPECT_TRUE(w.ProbeLayer(w.GetUILayer(0)).Layers.isEmpty());
             UILayer *a = Add(w, "a");
             auto stranger = std::make_unique<FakeLayer>("stranger", false, "", false);
             // No layer in the window has id 42: the built-in ones hold 1 and 2, and a holds 3.
             stranger->SetID(42);
             int announced = 0;
             QObject::connect(&w, &WorldWindow::OnMapsChanged, [&] { announced++; });
             // Connected after Add, the counter starts at 0. The list stays as it was, yet the
             // signal is sent once.
             w.SetUILayerAs(stranger.get(), true);
             EXPECT_EQ(w.m_UILayerList.last(), a);
             EXPECT_EQ(announced, 1);
             w.SetUILayerAs(a, false);
             // With false as the second argument there is neither a change to the list nor a
             // further signal.
             EXPECT_EQ(w.m_UILayerList.last(), a) << "the map view's restyle leaves the list";
             EXPECT_EQ(announced, 1);
         }},
        {"AddUILayer announced once, after the lock",
         [](OpenGLCLManager &, WorldWindow &w) {
             QList<int> counts;
             // The slot calls back into the window, so the signal must come after the layer is in
             // the list and the lock is released. The count seen is 2 + 1 = 3, and the second,
             // silent add leaves no entry.
             QObject::connect(&w, &WorldWindow::OnMapsChanged, [&] { counts << w.GetUILayerCount(); });
             w.AddUILayer(new FakeLayer("a", false, "", false), true);
             w.AddUILayer(new FakeLayer("b", false, "", false), false);
             EXPECT_EQ(counts, QList<int>({3}));
         }},
        {"removal and replacement only flag",
         [](OpenGLCLManager &, WorldWindow &w) {
             UILayer *a = Add(w, "a");
             UILayer *b = Add(w, "b");
             int announced = 0;
             QObject::connect(&w, &WorldWindow::OnMapsChanged, [&] { announced++; });
             w.RemoveUILayer(a, true);
             w.ReplaceUILayer(b, a);
             // Both layers can still be read here, because the calls only set flags and the list
             // keeps its 2 + 2 = 4 entries.
             EXPECT_TRUE(a->ShouldBeRemoved());
             EXPECT_TRUE(b->ShouldBeReplaced());
             EXPECT_EQ(b->GetReplaceLayer(), a);
             EXPECT_EQ(w.GetUILayerCount(), 4);
             EXPECT_EQ(announced, 0) << "the frame that removes announces it";
         }},
    };
    for (const StackCase &c : cases) {
        SCOPED_TRACE(c.what);
        OpenGLCLManager manager;
        // Declared after the manager, the window is destroyed before it and never outlives the
        // pointer it was given.
        WorldWindow w(&manager);
        c.run(manager, w);
    }
}
