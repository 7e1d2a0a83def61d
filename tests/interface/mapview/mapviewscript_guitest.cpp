/*
 * Calls the functions behind the script interface directly on the map view tool, then registers
 * them with a script engine and checks their declarations and descriptions. Layers are known by
 * the id that adding returns, and names lead back to ids. Replacing and removing only mark a
 * layer, so the first test finishes those steps by hand, including the deletes.
 */
#include <gtest/gtest.h>

#include "interface/layer/geo/uivectorlayer.h"
#include "scripting/scriptcatalogue.h"
#include "scripting/scriptengine.h"
#include "spatial/geo/raster/ctmap.h"
#include "spatial/geo/shapes/shapefile.h"
#include "support/mapviewhost.h"
#include "support/scriptruntime.h"
#include "support/testpaths.h"

using krztest::MapViewHost;

namespace {

// A 2 x 3 map of the values 0 to 5.
cTMap *SmallMap()
{
    MaskedRaster<float> raster(2, 3, 0.0, 0.0, 1.0, 1.0);
    for (int r = 0; r < 2; r++) {
        for (int c = 0; c < 3; c++) {
            // Counts on row by row, so row 1, column 2 holds 3 * 1 + 2 = 5, the value looked up in
            // the layer's copy below.
            raster[r][c] = static_cast<float>(3 * r + c);
        }
    }
    return new cTMap(std::move(raster), "", "", false);
}

} // namespace

TEST(MapViewScript, BodiesCalledDirectly)
{
    MapViewHost h;
    std::unique_ptr<cTMap> map(SmallMap());
    map->AS_FileName = "dem.map";

    // The last argument decides the kind of layer: false gives a native one, true one that is not.
    const int native = h.tool->AddLayerFromScript(map.get(), "dem", false);
    UILayer *l = h.window->GetUILayerFromID(native);
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->IsNative()) << "a map adds a native layer by default";
    EXPECT_TRUE(l->IsFile());
    EXPECT_EQ(l->GetFilePath(), "dem.map");
    ASSERT_EQ(l->GetMaps().size(), 1);
    EXPECT_NE(l->GetMaps().first(), map.get()) << "the layer holds a copy";
    EXPECT_FLOAT_EQ(l->GetMaps().first()->data[1][2], 5.0f);

    const int later = h.tool->AddLayerFromScript(map.get(), "dem", true);
    // Two layers are now called "dem"; the lookup by name returns the one added last.
    EXPECT_EQ(h.tool->GetLayerMapId("dem"), later);
    EXPECT_FALSE(h.window->GetUILayerFromID(later)->IsNative());
    EXPECT_EQ(h.tool->GetLayerMapId(""), -1);
    EXPECT_EQ(h.tool->GetLayerShapesId("dem"), -1);
    EXPECT_EQ(h.tool->GetLayerMapId("none"), -1);
    // The cast picks the map overload, as a bare nullptr would fit the shapes overload too.
    EXPECT_EQ(h.tool->AddLayerFromScript(static_cast<cTMap *>(nullptr), "x", true), -1);

    // An id without a layer yields a new empty map that the caller must delete, whereas a valid id
    // yields the layer's own map, which stays with the layer.
    std::unique_ptr<cTMap> empty(h.tool->ScriptGetLayerMap(-1));
    EXPECT_EQ(empty->nrRows(), 0);
    EXPECT_EQ(h.tool->ScriptGetLayerMap(native), h.window->GetUILayerFromID(native)->GetMaps().first());

    ShapeFile shapes;
    const int sid = h.tool->AddLayerFromScript(&shapes, "shapes", true);
    EXPECT_NE(dynamic_cast<UIVectorLayer *>(h.window->GetUILayerFromID(sid)), nullptr);
    EXPECT_EQ(h.tool->GetLayerShapesId("shapes"), sid);
    EXPECT_EQ(h.tool->ScriptGetLayerShapeFile(sid), h.window->GetUILayerFromID(sid)->GetShapeFiles().first());

    // Replace keeps name and style.
    {
        KRZStyle s = l->GetStyle();
        s.m_Transparancy = 0.4f;
        l->SetStyle(s, true);
    }
    h.tool->ReplaceLayerFromScript(native, map.get());
    ASSERT_TRUE(l->ShouldBeReplaced());
    UILayer *replacement = l->GetReplaceLayer();
    EXPECT_EQ(replacement->GetName(), "dem");
    EXPECT_TRUE(replacement->IsNative());
    EXPECT_FLOAT_EQ(replacement->GetStyle().m_Transparancy, 0.4f);
    // The map goes first because it is reached through the layer.
    delete replacement->GetMaps().first();
    delete replacement;

    // Ids are reused.
    UILayer *gone = h.window->GetUILayerFromID(later);
    h.tool->RemoveLayerFromScript(later);
    EXPECT_TRUE(gone->ShouldBeRemoved());
    // Leaves the removed layer out of the window's list before it is deleted; its id is then free,
    // and the next layer added receives it.
    h.window->SetLayerOrder({h.window->GetUILayerFromID(native), h.window->GetUILayerFromID(sid)}, false);
    delete gone;
    EXPECT_EQ(h.tool->AddLayerFromScript(map.get(), "again", true), later);
}

TEST(MapViewScript, AnEngineWithTheTypesAcceptsAllNineDeclarations)
{
    krztest::ScriptRuntime runtime;
    MapViewHost h;
    // Counted beforehand so that functions the runtime registered itself do not matter; a rejected
    // declaration would make the difference smaller than nine.
    const int before = runtime.manager.m_Engine->GetGlobalFunctionCount();
    h.tool->SetScriptFunctions(&runtime.manager);
    EXPECT_EQ(static_cast<int>(runtime.manager.m_Engine->GetGlobalFunctionCount()) - before, 9);

    const QStringList lines = ReadFunctionDescriptionLines(krztest::BinDir() + "/assets/functions.txt");
    runtime.manager.m_Engine->RegisterFunctionDescriptions(lines);
    QStringList described;
    for (const ScriptFunctionInfo &info : runtime.manager.m_Engine->GetGlobalFunctionList()) {
        const QString name = QString::fromUtf8(info.Function->GetName());
        if (!name.contains("ViewLayer")) {
            continue;
        }
        SCOPED_TRACE(info.Function->GetDeclaration(true, false, true));
        described << name;
        EXPECT_FALSE(info.Description.trimmed().isEmpty());
        EXPECT_FALSE(info.ReturnName.trimmed().isEmpty());
        ASSERT_EQ(info.Parameters.size(), static_cast<int>(info.Function->GetParamCount()));
        for (int p = 0; p < info.Parameters.size(); p++) {
            // value() returns an empty string for a missing entry, so a parameter without a
            // description fails here.
            EXPECT_FALSE(info.ParameterDescription.value(p).trimmed().isEmpty());
        }
    }
    // Without this count the loop would also pass if no name matched.
    EXPECT_EQ(described.size(), 9);
}
