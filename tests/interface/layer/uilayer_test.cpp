/*
 * Pins down what a UI layer and its LayerInfo report: flags after each way of building, empty base
 * results, style replacement, the elevation switches and parameter detection. The tests build
 * their own objects and share no state, so they can run in any order. The flag test walks one
 * table of member pointers over three differently built layers. The last test alone starts a
 * second thread, and it checks that style copies taken during writes are whole.
 */
#include <gtest/gtest.h>

#include "interface/layer/layerparameters.h"
#include "interface/layer/uilayer.h"
#include "io/table/matrixtable.h"
#include "support/fakelayer.h"

#include <QMutexLocker>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using krztest::FakeLayer;

// One row of the flag table. The pointer to member lets a single loop read the same flag from
// several layers, so covering a new flag takes just one more row.
struct FlagCase
{
    const char *name;
    // Bound to a layer with .* in the loop, which works on a FakeLayer because it derives from
    // UILayer; the flag has to be an accessible bool member.
    bool UILayer::*flag;
    bool byDefault;
    // After Initialize("n", true, "p", false).
    bool afterInitialize;
};

} // namespace

TEST(UILayer, FlagsByDefaultAndAfterInitialize)
{
    // Only m_IsFile, m_IsDynamic and m_IsLayerSaveAble differ between the two columns. Initialize
    // must leave the other flags at their defaults, so changing such a default in the class means
    // changing both columns here.
    const FlagCase cases[] = {
        {"m_IsFile", &UILayer::m_IsFile, false, true},
        {"m_Exists", &UILayer::m_Exists, true, true},
        {"m_Draw", &UILayer::m_Draw, true, true},
        {"m_IsDynamic", &UILayer::m_IsDynamic, true, false},
        {"m_IsGeo", &UILayer::m_IsGeo, false, false},
        {"m_IsNative", &UILayer::m_IsNative, false, false},
        {"m_IsModel", &UILayer::m_IsModel, false, false},
        {"m_IsPrepared", &UILayer::m_IsPrepared, false, false},
        {"m_DoRemove", &UILayer::m_DoRemove, false, false},
        {"m_DoReplace", &UILayer::m_DoReplace, false, false},
        {"m_IsUser", &UILayer::m_IsUser, true, true},
        {"m_RequiresCRSGLTransform", &UILayer::m_RequiresCRSGLTransform, false, false},
        {"m_IsCRSChanged", &UILayer::m_IsCRSChanged, false, false},
        {"m_HasLegend", &UILayer::m_HasLegend, false, false},
        {"m_Editable", &UILayer::m_Editable, false, false},
        {"m_Editing", &UILayer::m_Editing, false, false},
        {"m_NonRemovable", &UILayer::m_NonRemovable, false, false},
        {"m_DrawLegend", &UILayer::m_DrawLegend, true, true},
        {"m_CouldBeDEM", &UILayer::m_CouldBeDEM, false, false},
        {"m_DrawAsDEM", &UILayer::m_DrawAsDEM, false, false},
        {"m_DrawAsHillShade", &UILayer::m_DrawAsHillShade, false, false},
        {"m_IsSaveAble", &UILayer::m_IsSaveAble, false, false},
        {"m_IsLayerSaveAble", &UILayer::m_IsLayerSaveAble, false, true},
        {"m_HasStyle", &UILayer::m_HasStyle, false, false},
        {"m_HasParameters", &UILayer::m_HasParameters, false, false},
        {"m_IsTimeSeriesAble", &UILayer::m_IsTimeSeriesAble, false, false},
        {"m_IsSpectralAble", &UILayer::m_IsSpectralAble, false, false},
        {"m_IsProfileAble", &UILayer::m_IsProfileAble, false, false},
    };
    // Default construction, default construction followed by Initialize, and the four-argument
    // constructor. The last two must end in the same state, so both are compared with
    // afterInitialize.
    FakeLayer plain;
    FakeLayer initialized;
    initialized.Initialize("n", true, "p", false);
    FakeLayer constructed("n", true, "p", false);
    for (const FlagCase &c : cases) {
        // Puts the flag's name into a failure message, since a member pointer doesn't show which
        // flag it stands for.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plain.*c.flag, c.byDefault);
        EXPECT_EQ(initialized.*c.flag, c.afterInitialize);
        EXPECT_EQ(constructed.*c.flag, c.afterInitialize);
    }
    EXPECT_FALSE(plain.IsLayerSaveAble());
    EXPECT_TRUE(plain.GetName().isEmpty());
    EXPECT_TRUE(plain.GetFilePath().isEmpty());
    EXPECT_EQ(plain.GetReplaceLayer(), nullptr);
    EXPECT_EQ(plain.GetX() + plain.GetY() + plain.GetSizeX() + plain.GetSizeY(), 0.0f);
    ASSERT_NE(plain.GetParameters(), nullptr);
    ASSERT_NE(plain.GetStyleMutex(), nullptr);
    for (FakeLayer *l : {&initialized, &constructed}) {
        EXPECT_TRUE(l->IsLayerSaveAble());
        EXPECT_EQ(l->GetName(), "n");
        EXPECT_EQ(l->GetFilePath(), "p");
    }
}

TEST(LayerInfo, AddKeepsRowsParallelAndTableHasNameAndValueColumns)
{
    // A row is spread over m_Names, m_Value and m_CanEdit at the same index. Every way of adding
    // has to extend all three lists, or later rows would pair a name with another row's value.
    LayerInfo info;
    info.Add("a", "1", true);
    // Merging an empty LayerInfo must not create a blank row, so the size stays 1.
    info.Add(LayerInfo());
    EXPECT_EQ(info.m_Names.size(), 1);
    LayerInfo more;
    more.Add("b", "2", false);
    more.Add("c", "3", true);
    // Merged rows go behind the existing ones in their own order: a, then b and c. The later d has
    // no value text but still takes a place in each list.
    info.Add(more);
    info.Add("d", "", false);
    EXPECT_EQ(info.m_Names, QList<QString>({"a", "b", "c", "d"}));
    EXPECT_EQ(info.m_Value, QList<QString>({"1", "2", "3", ""}));
    EXPECT_EQ(info.m_CanEdit, QList<bool>({true, false, true, false}));

    // The caller owns the returned table; unique_ptr also frees it when an ASSERT leaves the test
    // early.
    std::unique_ptr<MatrixTable> table(info.GetMatrixTable());
    ASSERT_EQ(table->GetNumberOfRows(), 4);
    ASSERT_EQ(table->GetNumberOfCols(), 2);
    // Names land in column 0 and values in column 1, so row 2 reads "c" and "3". The edit flags
    // have no column in the table.
    for (int r = 0; r < 4; r++) {
        EXPECT_EQ(table->GetValueStringQ(r, 0), info.m_Names.at(r));
        EXPECT_EQ(table->GetValueStringQ(r, 1), info.m_Value.at(r));
    }
    EXPECT_TRUE(table->GetColumnTitleQ(0).isEmpty());
    EXPECT_TRUE(table->GetRowTitleQ(0).isEmpty());

    std::unique_ptr<MatrixTable> empty(LayerInfo().GetMatrixTable());
    EXPECT_EQ(empty->GetNumberOfRows(), 0);
}

TEST(UILayer, BaseOperationsGiveEmptyResults)
{
    FakeLayer layer("n", false, "", true);
    const LayerProbeResult hit = layer.Probe(KRZVector2(1, 2), GeoProjection(), 5.0);
    EXPECT_FALSE(hit.hit);
    EXPECT_TRUE(hit.AttrNames.isEmpty());
    EXPECT_TRUE(hit.AttrValues.isEmpty());

    // Once with a point and once with none: both calls must return a table, and a separate one
    // each time, because the caller deletes both below.
    MatrixTable *first = layer.GetTimeSeries({KRZVector2(1, 2)}, GeoProjection());
    MatrixTable *second = layer.GetTimeSeries({}, GeoProjection());
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second) << "each call gives the caller a table of its own";
    EXPECT_EQ(first->GetNumberOfRows(), 0);
    delete first;
    delete second;

    EXPECT_TRUE(layer.GetInfo().m_Names.isEmpty());
    EXPECT_EQ(layer.GetEditor(), nullptr);
}

TEST(UILayer, SetStyleReplacesAllOrTakesTheLookOnly)
{
    // Stands for a layer's own style: m_HasSingleBand and m_Bands describe its data, not its look.
    // The given style leaves m_HasSingleBand at its default, which the last block expects to be
    // false.
    KRZStyle own;
    own.m_HasSingleBand = true;
    own.m_Bands = 3;
    KRZStyle given;
    given.m_Transparancy = 0.5f;
    given.m_PointSize = 9.0f;
    given.m_Bands = 1;

    FakeLayer look;
    look.SetStyle(own, true);
    // With false as second argument just the look is taken over: transparency becomes 0.5 and
    // point size 9, while m_Bands stays 3 although the given style says 1.
    look.SetStyle(given, false);
    EXPECT_EQ(look.GetStyle().m_Transparancy, 0.5f);
    EXPECT_EQ(look.GetStyle().m_PointSize, 9.0f);
    EXPECT_TRUE(look.GetStyle().m_HasSingleBand) << "capability flags stay";
    EXPECT_EQ(look.GetStyle().m_Bands, 3);

    FakeLayer whole;
    whole.SetStyle(own, true);
    // With true nothing of the earlier style survives, so m_Bands drops from 3 to 1 and the single
    // band flag goes back to false.
    whole.SetStyle(given, true);
    EXPECT_FALSE(whole.GetStyle().m_HasSingleBand);
    EXPECT_EQ(whole.GetStyle().m_Bands, 1);
    EXPECT_EQ(whole.GetStyle().m_PointSize, 9.0f);
}

TEST(UILayer, ElevationAndHillShadeSwitchesReachTheStyle)
{
    FakeLayer layer;
    // Each switch can be read from the layer and from its style, and both have to agree. Switching
    // off again shows that the setters write the given value instead of just raising the flag.
    layer.SetDrawAsDEM(true);
    layer.SetDrawAsHillShade(true);
    EXPECT_TRUE(layer.IsDrawAsDEM());
    EXPECT_TRUE(layer.GetStyle().m_IsDEM);
    EXPECT_TRUE(layer.IsDrawAsHillShade());
    EXPECT_TRUE(layer.GetStyle().m_IsHS);
    layer.SetDrawAsDEM(false);
    layer.SetDrawAsHillShade(false);
    EXPECT_FALSE(layer.GetStyle().m_IsDEM);
    EXPECT_FALSE(layer.GetStyle().m_IsHS);
}

TEST(UILayer, HasParametersWhenFlaggedOrWhenTheSetHoldsOne)
{
    // Either source is enough: the m_HasParameters flag with an empty set, or a registered
    // parameter with the flag left alone.
    FakeLayer none;
    EXPECT_FALSE(none.HasParameters());
    FakeLayer flagged;
    flagged.m_HasParameters = true;
    EXPECT_TRUE(flagged.HasParameters());
    FakeLayer registered;
    double density = 1.0;
    registered.GetParameters()->AddParameter("density", density, 1.0, false, 0.0, 1.0, false);
    EXPECT_TRUE(registered.HasParameters());
}

// A GUI-like thread writes whole styles (three ways) and flags; a render-like
// thread copies. Each write sets four fields to one number, so a copy whose
// fields differ mixes two writes. Run under the thread sanitizer to see races.
TEST(UILayer, StyleCopiesNeverMixTwoWrites)
{
    FakeLayer layer;
    KRZStyle start;
    // The four fields start out equal, so a copy taken before the first write doesn't count as
    // mixed.
    start.m_Transparancy = start.m_PointSize = start.angle_vert = start.DemScale = 0.0f;
    layer.SetStyle(start, true);
    std::atomic<bool> done{false};
    std::thread gui([&] {
        for (int k = 1; k <= 3000; k++) {
            // A float holds whole numbers of this size exactly, so the reader can compare the
            // fields with != and no tolerance.
            const float v = float(k);
            // Takes turns between the ways to write: k = 3 replaces the whole style, k = 4 writes
            // the look, k = 5 writes in place.
            switch (k % 3) {
            case 0: {
                KRZStyle s;
                s.m_Transparancy = s.m_PointSize = s.angle_vert = s.DemScale = v;
                layer.SetStyle(s, true);
                break;
            }
            case 1: {
                KRZStyle s;
                s.m_Transparancy = s.m_PointSize = s.angle_vert = s.DemScale = v;
                // The four fields must all belong to the look. One that this mode kept back would
                // hold an older number and show up as a mix.
                layer.SetStyle(s, false);
                break;
            }
            default: {
                // GetStyleRef hands out the live style, so the mutex has to be held across all
                // four assignments; otherwise a copy could fall between two of them. The lock ends
                // with this block, before the flag setters below.
                QMutexLocker lock(layer.GetStyleMutex());
                KRZStyle *s = layer.GetStyleRef();
                s->m_Transparancy = s->m_PointSize = s->angle_vert = s->DemScale = v;
                break;
            }
            }
            layer.SetDrawAsDEM(k % 2 == 0);
            layer.SetDraw(k % 2 == 1);
        }
        done = true;
    });
    int mixed = 0;
    int copies = 0;
    // The second condition forces at least one copy even if the writer finishes first, so a count
    // of zero mixes can't come from a loop that never ran.
    while (!done || copies == 0) {
        const KRZStyle c = layer.GetStyle();
        copies++;
        if (c.m_PointSize != c.m_Transparancy || c.angle_vert != c.m_Transparancy ||
            c.DemScale != c.m_Transparancy) {
            mixed++;
        }
    }
    // The writer must have ended before the final read. Its last step, k = 3000, replaces the
    // whole style, hence the 3000 expected below.
    gui.join();
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(layer.GetStyle().m_Transparancy, 3000.0f);
}
