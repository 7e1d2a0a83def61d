/*
 * Exercises the editor base class through a small recording subclass: parameter lookup and change
 * notices, saving, the projection transformers, destruction and reads beside a writing thread.
 * Each test declares the layer before the editor that points at it, so the editor goes first and
 * never outlives its layer.
 */
#include <gtest/gtest.h>

#include "interface/layer/geo/uigeolayer.h"
#include "interface/layer/uilayereditor.h"
#include "support/fakelayer.h"

#include <atomic>
#include <memory>
#include <thread>

namespace {

using krztest::FakeGeoLayer;
using krztest::FakeLayer;

// Records the changes it is told of and its own destruction.
class FakeEditor : public UILayerEditor
{
public:
    QList<QPair<QString, QString>> changes;
    // Owned by the test and written by the destructor, so the bool has to outlive the editor. Null
    // means that nobody is watching.
    bool *destroyed = nullptr;

    using UILayerEditor::UILayerEditor;
    ~FakeEditor() override
    {
        if (destroyed != nullptr) {
            *destroyed = true;
        }
    }
    void OnParameterChanged(QString name, QString value) override { changes.append({name, value}); }
    void OnDraw(OpenGLCLManager *, GeoWindowState) override {}
    void OnDestroy(OpenGLCLManager *) override {}
    void OnDrawGeo(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) override {}
};

} // namespace

TEST(UILayerEditor, ParameterLookupsAndChanges)
{
    FakeLayer layer;
    FakeEditor editor(&layer);
    // Two entries are called "Size" on purpose. Lookups and changes must take the first, at index
    // 1, and leave the one at index 3 at "99".
    editor.AddParameter(-1, "Brush", "", "", 0, 0);
    editor.AddParameter(1, "Size", "brush size", "12.5", 0, 100);
    editor.AddParameter(7, "Shape", "Square|Circle", "Circle", 0, 0);
    editor.AddParameter(5, "Size", "second of the name", "99", 0, 0);
    editor.AddParameter(5, "Label", "", "not a number", 0, 0);

    EXPECT_EQ(editor.GetParameterValue("Missing"), "");
    EXPECT_EQ(editor.GetParameterValueDouble("Missing"), 0.0);
    // A text that isn't a number reads as 0.0, just like a missing name, so a caller can't tell
    // either from a real zero.
    EXPECT_EQ(editor.GetParameterValueDouble("Label"), 0.0);
    EXPECT_EQ(editor.GetParameterValue("size"), "") << "names are case-sensitive";
    EXPECT_EQ(editor.GetParameterValueDouble("Size"), 12.5) << "the first entry of a name";

    editor.ChangeParameter("Size", "3");
    // An unknown name changes no entry and adds none, yet OnParameterChanged still runs; a
    // subclass has to expect names it doesn't have.
    editor.ChangeParameter("Missing", "x");
    const QList<UIParameter> list = editor.GetParameters();
    ASSERT_EQ(list.size(), 5);
    EXPECT_EQ(list.at(1).Value, "3");
    EXPECT_EQ(list.at(1).DefaultValue, "12.5");
    EXPECT_EQ(list.at(3).Value, "99");
    EXPECT_EQ(list.at(2).Description, "Square|Circle");
    EXPECT_EQ(list.at(1).max, 100.0);
    const QList<QPair<QString, QString>> expected = {{"Size", "3"}, {"Missing", "x"}};
    EXPECT_EQ(editor.changes, expected) << "a missing name is still announced";
}

TEST(UILayerEditor, BaseSavesWriteNothingAndReportSuccess)
{
    FakeLayer layer;
    FakeEditor editor(&layer);
    editor.m_FilePath = "kept.tif";
    editor.m_IsChanged = true;
    EXPECT_TRUE(editor.OnSave());
    EXPECT_FALSE(editor.IsChanged());
    editor.m_IsChanged = true;
    // The base clears the changed flag and returns true but doesn't adopt the new path, so the
    // current path stays "kept.tif". A subclass that moves on to the new file has to set
    // m_FilePath itself.
    EXPECT_TRUE(editor.OnSaveAs("elsewhere.tif"));
    EXPECT_FALSE(editor.IsChanged());
    EXPECT_EQ(editor.GetCurrentFilePath(), "kept.tif");
}

TEST(UILayerEditor, GeoLayerAndTransformersFromTheViewProjection)
{
    FakeLayer plain;
    FakeEditor onPlain(&plain);
    // Null for a layer that isn't geographic, so code has to check m_IsGeo or the pointer before
    // using it.
    EXPECT_EQ(onPlain.m_GLayer, nullptr);
    EXPECT_FALSE(onPlain.m_IsGeo);
    EXPECT_TRUE(onPlain.Exists());
    EXPECT_TRUE(onPlain.IsDraw());
    // A transformer exists right after construction, before any view projection is known; it is
    // generic until then.
    ASSERT_NE(onPlain.m_Transformer, nullptr);
    EXPECT_TRUE(onPlain.m_Transformer->IsGeneric());

    FakeGeoLayer geo(GeoProjection::GetFromEPSG(32631), BoundingBox(), "g", false, "", false);
    FakeEditor onGeo(&geo);
    EXPECT_EQ(onGeo.m_GLayer, &geo);
    EXPECT_TRUE(onGeo.m_IsGeo);

    GeoWindowState s;
    s.projection = GeoProjection::GetFromEPSG(4326);
    // The two transformers run in opposite directions: m_Transformer leads into the layer's
    // projection (32631 here), m_Transformerinv into the view's (4326).
    onGeo.OnCRSChanged(nullptr, s, nullptr);
    ASSERT_NE(onGeo.m_Transformer, nullptr);
    EXPECT_FALSE(onGeo.m_Transformer->IsGeneric());
    EXPECT_TRUE(onGeo.m_Transformer->m_To.IsEqualTo(geo.GetProjection()));
    EXPECT_TRUE(onGeo.m_Transformerinv->m_To.IsEqualTo(s.projection));

    // Without a projection on the layer's side there is nothing to convert to, so the transformer
    // stays generic although the view has one.
    onPlain.OnCRSChanged(nullptr, s, nullptr);
    EXPECT_TRUE(onPlain.m_Transformer->IsGeneric());
}

TEST(UILayerEditor, DeletingThroughTheBaseRunsTheDerivedDestructor)
{
    FakeLayer layer;
    bool destroyed = false;
    auto *editor = new FakeEditor(&layer);
    editor->destroyed = &destroyed;
    UILayerEditor *base = editor;
    // Reaches ~FakeEditor only through a virtual base destructor; without one, deleting by the
    // base type would be undefined behaviour.
    delete base;
    EXPECT_TRUE(destroyed);
}

// The panel changes a parameter while the render thread reads it: every read
// gives a value that was written.
TEST(UILayerEditor, ReadsDuringChangesGiveWrittenValues)
{
    FakeLayer layer;
    FakeEditor editor(&layer);
    editor.AddParameter(1, "Size", "", "1000", 0, 0);
    std::atomic<bool> done{false};
    std::thread gui([&] {
        // Together with the starting text "1000", the whole numbers 1000 to 4000 are the only
        // values a read may give. An empty or broken text would read as 0.0 and fall outside.
        for (int k = 1001; k <= 4000; k++) {
            editor.ChangeParameter("Size", QString::number(k));
        }
        done = true;
    });
    int wrong = 0;
    while (!done) {
        const double v = editor.GetParameterValueDouble("Size");
        // The range is tested first, which keeps the cast to int within bounds; the cast then
        // catches fractions, as 1500.5 would become 1500.
        if (v < 1000.0 || v > 4000.0 || v != double(int(v))) {
            wrong++;
        }
    }
    gui.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(editor.GetParameterValue("Size"), "4000");
}
