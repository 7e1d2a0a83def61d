/*
 * Runs scenes through WorldWindow::LoadFrom and SaveTo and checks what the window then holds, logs
 * and writes. Fake layer types are registered by name, so a load can create them from JSON and
 * their destructors can report when they are released. Each table case builds a stack of layers,
 * loads its scenes in turn, and then compares messages, released layers, saved JSON and the layer
 * list. The list of released layers and the message log outlive a case, so both are emptied just
 * before the loads. The last tests cover ids, the types registered by the window itself and the
 * scenery layers.
 */
#include <gtest/gtest.h>

#include "interface/glplot/worldwindow.h"
#include "interface/layer/uilayertyperegistry.h"
#include "support/fakelayer.h"
#include "support/messagelog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <memory>

namespace {

// Filled by the destructor of SceneLayer with entries such as "FakeA:gone". Layers of an earlier
// case can still add to it while that case is torn down.
QStringList destroyed;

// Saves its name (and a "TypeName" of its own, which the scene must
// overwrite); restores the name and exists unless its element says "broken".
class SceneLayer : public krztest::FakeLayer
{
public:
    QString m_TypeName;

    explicit SceneLayer(QString type) : m_TypeName(type) { m_IsLayerSaveAble = true; }
    ~SceneLayer() override { destroyed << m_TypeName + ":" + m_Name; }
    QString layertypeName() override { return m_TypeName; }
    void SaveLayer(QJsonObject *obj) override
    {
        obj->insert("name", m_Name);
        obj->insert("TypeName", "own");
    }
    void RestoreLayer(QJsonObject *obj) override
    {
        m_Name = obj->value("name").toString();
        // The load looks at this after restoring: an element with "broken" gives a layer that does
        // not exist, which is logged and released.
        m_Exists = !obj->contains("broken");
    }
};

// The registry creates a layer from its type name alone, so a registered type needs a constructor
// without arguments.
class FakeA : public SceneLayer
{
public:
    FakeA() : SceneLayer("FakeA") {}
};

class FakeB : public SceneLayer
{
public:
    FakeB() : SceneLayer("FakeB") {}
};

// The cases fill this by position, so the order of the fields matters. The defaults describe an
// ordinary user layer that can be saved.
struct StackLayer
{
    const char *type;
    const char *name;
    bool user = true;
    bool native = false;
    bool saveable = true;
    bool removed = false;
};


struct SceneCase
{
    const char *what;
    QList<StackLayer> stack;
    // Scene files loaded in turn.
    QList<QByteArray> loads;
    // The "layers" that a save writes afterwards.
    QByteArray saved;
    // Names of the layers in the list, flagged and not, in list order; the
    // window's own map border and terrain come first in every list.
    QStringList flagged;
    QStringList kept;
    QStringList messages;
    // Layers released while loading. Replaced layers do not appear here, because a load flags them
    // for removal and leaves them in the list.
    QStringList destroyedByLoad;
};

// The nested style has to come back unchanged from a save, although no registered type can read
// it.
const QByteArray unknownVector = R"({"TypeName":"HologramLayer","file":"roads.shp","style":{"a":1}})";

// Comparing parsed arrays ignores spacing and the order of keys but not the order of elements.
// Text that is not valid JSON gives an empty array.
QJsonArray Parse(const QByteArray &array) { return QJsonDocument::fromJson(array).array(); }

} // namespace

// The cases pin down when a load replaces the old layers: as soon as the scene has an element of a
// registered type, even one that cannot be restored. A scene with unknown types alone flags
// nothing. Native layers stay in either case.
TEST(WorldWindowScene, SaveAndLoad)
{
    krztest::EnsureLog();
    // Kept unknown elements are saved after the window's own layers, wherever they stood in the
    // file: a scene of HologramLayer, then FakeA is written back as FakeA, then HologramLayer.
    // Messages count elements from 1.
    const SceneCase cases[] = {
        {"save: only the window's map border and terrain", {}, {}, "[]", {}, {}, {}, {}},
        {"save: two layers in stack order, TypeName written last",
         {{"FakeA", "a"}, {"FakeB", "b"}},
         {},
         R"([{"TypeName":"FakeA","name":"a"},{"TypeName":"FakeB","name":"b"}])",
         {},
         {"a", "b"},
         {},
         {}},
        {"save: not saveable, not registered, flagged for removal",
         {{"FakeA", "unsaveable", true, false, false}, {"Other", "other"}, {"FakeB", "removed", true, false, true, true}},
         {},
         "[]",
         {"removed"},
         {"unsaveable", "other"},
         {},
         {}},
        {"load of an unknown type keeps it for saving",
         {{"FakeA", "a"}},
         {"{\"layers\":[" + unknownVector + "]}"},
         "[{\"TypeName\":\"FakeA\",\"name\":\"a\"}," + unknownVector + "]",
         {},
         {"a"},
         {"Scene layer 1: unknown layer type \"HologramLayer\"; not loaded, kept for saving"},
         {}},
        {"load of an unknown and a registered element",
         {{"FakeB", "b"}},
         {"{\"layers\":[" + unknownVector + R"(,{"TypeName":"FakeA","name":"n"}]})"},
         "[{\"TypeName\":\"FakeA\",\"name\":\"n\"}," + unknownVector + "]",
         {"b"},
         {"n"},
         {"Scene layer 1: unknown layer type \"HologramLayer\"; not loaded, kept for saving"},
         {}},
        {"a later load with a registered element drops the kept element",
         {{"FakeB", "b"}},
         {"{\"layers\":[" + unknownVector + "]}", R"({"layers":[{"TypeName":"FakeA","name":"n"}]})"},
         R"([{"TypeName":"FakeA","name":"n"}])",
         {"b"},
         {"n"},
         {"Scene layer 1: unknown layer type \"HologramLayer\"; not loaded, kept for saving"},
         {}},
        {"elements that are no layer description are skipped",
         {},
         {R"({"layers":[1,{"name":"x"},{"TypeName":5},{"TypeName":"FakeB","name":"n"}]})"},
         R"([{"TypeName":"FakeB","name":"n"}])",
         {},
         {"n"},
         {"Scene layer 1: not a layer description; skipped", "Scene layer 2: not a layer description; skipped",
          "Scene layer 3: not a layer description; skipped"},
         {}},
        {"a layer that cannot be restored is released",
         {{"FakeB", "b"}},
         {R"({"layers":[{"TypeName":"FakeA","name":"gone","broken":true}]})"},
         "[]",
         {"b"},
         {},
         {"Scene layer 1 (\"FakeA\") could not be restored; skipped"},
         {"FakeA:gone"}},
        {"a native user layer stays",
         {{"ModelLayer", "model", true, true}, {"FakeB", "b"}},
         {R"({"layers":[{"TypeName":"FakeA","name":"n"}]})"},
         R"([{"TypeName":"FakeA","name":"n"}])",
         {"b"},
         {"model", "n"},
         {},
         {}},
        {"the same scene loaded twice",
         {},
         {R"({"layers":[{"TypeName":"FakeA","name":"n"}]})", R"({"layers":[{"TypeName":"FakeA","name":"n"}]})"},
         R"([{"TypeName":"FakeA","name":"n"}])",
         {"n"},
         {"n"},
         {},
         {}},
        {"no layers array", {{"FakeB", "b"}}, {R"({"other":[]})", R"({"layers":{}})"}, R"([{"TypeName":"FakeB","name":"b"}])", {}, {"b"}, {}, {}},
    };
    for (const SceneCase &c : cases) {
        SCOPED_TRACE(c.what);
        // The manager is declared first and so outlives the window that points to it. Each case
        // gets a new pair, so no kept elements or ids carry over.
        OpenGLCLManager manager;
        WorldWindow window(&manager);
        window.m_LayerRegistry->registerModel<FakeA>();
        window.m_LayerRegistry->registerModel<FakeB>();
        for (const StackLayer &s : c.stack) {
            // Stack layers are plain SceneLayer objects that merely report a type name. Saving
            // goes by that name, which is why "Other" is left out.
            auto *layer = new SceneLayer(s.type);
            layer->Initialize(s.name, false, "", false);
            // Set after Initialize, so that nothing it assigns can replace the values of the case.
            layer->m_IsUser = s.user;
            layer->m_IsNative = s.native;
            layer->m_IsLayerSaveAble = s.saveable;
            window.AddUILayer(layer, false);
            if (s.removed) {
                layer->SetRemove();
            }
        }
        int announced = 0;
        QObject::connect(&window, &WorldWindow::OnMapsChanged, [&] { announced++; });
        // Building the stack and tearing down the previous case may have left entries in both
        // places. GetMessages is called here for its side effect of emptying the log.
        destroyed.clear();
        GetMessages();

        for (const QByteArray &scene : c.loads) {
            QJsonObject obj = QJsonDocument::fromJson(scene).object();
            window.LoadFrom(&obj);
        }
        // This holds for a scene without a usable "layers" array too: that case loads two of them
        // and expects two announcements.
        EXPECT_EQ(announced, c.loads.size()) << "one announcement per load";
        EXPECT_EQ(krztest::MessageTexts(GetMessages(), 0), c.messages);
        EXPECT_EQ(destroyed, c.destroyedByLoad);

        QJsonObject saved;
        window.SaveTo(&saved);
        EXPECT_EQ(saved.keys(), QStringList({"layers"}));
        EXPECT_EQ(saved.value("layers").toArray(), Parse(c.saved))
            << QJsonDocument(saved.value("layers").toArray()).toJson(QJsonDocument::Compact).toStdString();

        QStringList flagged;
        QStringList kept;
        QSet<int> ids;
        // Flagged layers are still in the list at this point, so they are sorted out by name and
        // their ids count as taken.
        for (UILayer *l : window.m_UILayerList) {
            (l->ShouldBeRemoved() ? flagged : kept) << l->GetName();
            EXPECT_GT(l->GetID(), 0);
            ids.insert(l->GetID());
        }
        EXPECT_EQ(flagged, c.flagged);
        EXPECT_EQ(kept, QStringList({"map edge", "Terrain"}) + c.kept);
        EXPECT_EQ(ids.size(), window.m_UILayerList.size()) << "ids are unique, the flagged layers' included";
    }
}

TEST(WorldWindowScene, IdsAreTheSmallestFreeOnes)
{
    OpenGLCLManager manager;
    WorldWindow window(&manager);
    int announced = 0;
    QObject::connect(&window, &WorldWindow::OnMapsChanged, [&] { announced++; });
    auto *first = new SceneLayer("FakeA");
    auto *second = new SceneLayer("FakeA");
    window.AddUILayer(first, true);
    window.AddUILayer(second, false);
    // The window's map border and terrain hold ids 1 and 2.
    EXPECT_EQ(first->GetID(), 3);
    EXPECT_EQ(second->GetID(), 4);
    EXPECT_EQ(announced, 1);
    // Taken out of the list before it is deleted, so the window keeps no pointer to freed memory.
    // Ids 1, 2 and 4 are then in use, and 3 is the smallest free one.
    window.m_UILayerList.removeAll(first);
    delete first;
    auto *third = new SceneLayer("FakeA");
    window.AddUILayer(third, false);
    EXPECT_EQ(third->GetID(), 3) << "a freed id is used again";
}

TEST(WorldWindowScene, OnlyTheBuiltRestorableTypesAreRegistered)
{
    OpenGLCLManager manager;
    WorldWindow window(&manager);
    ASSERT_NE(window.m_LayerRegistry, nullptr);
    for (const char *name : {"RasterStreamLayer", "VectorLayer", "PointCloudLayer", "WebTileLayer", "OceanLayer",
                             "SkyLayer", "CloudLayer"}) {
        EXPECT_TRUE(window.m_LayerRegistry->isRegistered(name)) << name;
        // The created layer is not added to a window, so the test owns it and has to delete it.
        std::unique_ptr<UILayer> restored(window.m_LayerRegistry->create(name));
        ASSERT_NE(restored, nullptr) << name;
        // A save writes the reported type name and a load looks it up in the registry. If the two
        // differed, a saved layer would come back as an unknown type.
        EXPECT_EQ(restored->layertypeName(), name);
    }
    // Layers of types that are not registered are left out of a save.
    for (const char *name : {"RasterLayer", "MapBorderLayer", "TerrainLayer", "ModelPointLayer"}) {
        EXPECT_FALSE(window.m_LayerRegistry->isRegistered(name)) << name;
    }
}

// The scenery layers store nothing of their own, and one restored from a
// scene never exists: the load skips it with its message.
TEST(WorldWindowScene, SceneryIsSavedByTypeOnlyAndNotRestored)
{
    OpenGLCLManager manager;
    WorldWindow window(&manager);
    window.AddSkyBoxLayer();
    window.AddCloudLayer();
    window.AddOceanLayer();
    QJsonObject scene;
    window.SaveTo(&scene);
    const QJsonArray layers = scene.value("layers").toArray();
    // Three elements and not five: the window's map border and terrain are not saved. The elements
    // follow the order in which the layers were added.
    ASSERT_EQ(layers.size(), 3);
    const char *types[] = {"SkyLayer", "CloudLayer", "OceanLayer"};
    for (int i = 0; i < 3; i++) {
        const QJsonObject element = layers.at(i).toObject();
        EXPECT_EQ(element.keys(), QStringList({"TypeName"})) << types[i];
        EXPECT_EQ(element.value("TypeName").toString(), types[i]);
        std::unique_ptr<UILayer> restored(window.m_LayerRegistry->create(types[i]));
        // RestoreLayer takes a pointer to an object it may change, so it gets a copy of the
        // constant element.
        QJsonObject copy = element;
        restored->RestoreLayer(&copy);
        EXPECT_FALSE(restored->Exists()) << types[i];
    }

    krztest::EnsureLog();
    // Empties the log, so that the comparison sees the messages of this load alone.
    GetMessages();
    window.LoadFrom(&scene);
    EXPECT_EQ(krztest::MessageTexts(GetMessages(), 0),
              QStringList({"Scene layer 1 (\"SkyLayer\") could not be restored; skipped",
                           "Scene layer 2 (\"CloudLayer\") could not be restored; skipped",
                           "Scene layer 3 (\"OceanLayer\") could not be restored; skipped"}));
}
