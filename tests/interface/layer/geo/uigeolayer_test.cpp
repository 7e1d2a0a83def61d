/*
 * Checks what a geographic layer does apart from drawing, through a fake layer: the information
 * rows of its projection, the pair of transformers between view and layer, and the flags for
 * saving and preparation. The transformers are null after default construction, generic after
 * Initialize, and rebuilt by OnCRSChanged from the view's projection. The test cases hold
 * functions that make projections, so each one is created while its test runs.
 */
#include <gtest/gtest.h>

#include "interface/layer/geo/uigeolayer.h"
#include "support/fakelayer.h"

#include <functional>

namespace {

using krztest::FakeGeoLayer;

// A CRS that OGR cannot relate to any earth-bound one.
GeoProjection LocalCRS() { return GeoProjection::FromString("LOCAL_CS[\"site grid\",UNIT[\"metre\",1]]"); }

struct InfoCase
{
    const char *what;
    std::function<GeoProjection()> projection;
    QString epsg;
    // Name and WKT are functions of the projection because the UTM texts are taken from the
    // projection object itself, while the other cases expect fixed texts.
    std::function<QString(const GeoProjection &)> name;
    std::function<QString(const GeoProjection &)> wkt;
};

struct CRSCase
{
    const char *what;
    std::function<GeoProjection()> view;
    std::function<GeoProjection()> layer;
    // Expected of both transformers. Generic covers two situations, no conversion needed and none
    // that can be built; the valid flag tells them apart, being false for the second.
    bool generic;
    bool valid;
};

} // namespace

TEST(UIGeoLayer, InfoRowsOfTheProjection)
{
    const auto text = [](const char *t) { return [t](const GeoProjection &) { return QString(t); }; };
    const InfoCase cases[] = {
        {"generic", [] { return GeoProjection::GetGeneric(); }, "-1", text("KRZ_GENERIC"), text("KRZ_GENERIC")},
        {"empty reference", [] { return GeoProjection(); }, "-1", text(""), text("")},
        {"UTM 31N gives its geographic code", [] { return GeoProjection::GetFromEPSG(32631); }, "4326",
         [](const GeoProjection &p) { return p.GetName(); }, [](const GeoProjection &p) { return p.GetWKT(); }},
    };
    for (const InfoCase &c : cases) {
        SCOPED_TRACE(c.what);
        const GeoProjection p = c.projection();
        FakeGeoLayer layer(p, BoundingBox(0, 1, 0, 1), "g", false, "", false);
        const LayerInfo info = layer.GetInfo();
        ASSERT_EQ(info.m_Names, QList<QString>({"CRS EPSG", "CRS Name", "CRS WKT"}));
        EXPECT_EQ(info.m_Value.at(0), c.epsg);
        EXPECT_EQ(info.m_Value.at(1), c.name(p));
        EXPECT_EQ(info.m_Value.at(2), c.wkt(p));
        EXPECT_EQ(info.m_CanEdit, QList<bool>({false, false, false}));
    }
    // The UTM case compares the row with GetName itself, which two empty texts would also satisfy,
    // so the name is checked to hold something.
    EXPECT_FALSE(GeoProjection::GetFromEPSG(32631).GetName().isEmpty());
}

TEST(UIGeoLayer, CRSChangeRebuildsBothTransformers)
{
    const auto utm = [] { return GeoProjection::GetFromEPSG(32631); };
    const CRSCase cases[] = {
        {"same CRS", utm, utm, true, true},
        {"generic view", [] { return GeoProjection::GetGeneric(); }, utm, true, true},
        {"another CRS", [] { return GeoProjection::GetFromEPSG(4326); }, utm, false, true},
        {"a pair OGR cannot build", [] { return GeoProjection::GetFromEPSG(4326); }, LocalCRS, true, false},
    };
    for (const CRSCase &c : cases) {
        SCOPED_TRACE(c.what);
        FakeGeoLayer layer(c.layer(), BoundingBox(0, 1, 0, 1), "g", false, "", false);
        layer.SetProjection(c.layer());
        EXPECT_TRUE(layer.IsCRSChanged());
        GeoWindowState s;
        s.projection = c.view();
        // Twice: the first pair is released (seen by the address sanitizer).
        layer.OnCRSChanged(nullptr, s, nullptr);
        layer.OnCRSChanged(nullptr, s, nullptr);
        EXPECT_FALSE(layer.IsCRSChanged());
        for (GeoCoordTransformer *t : {layer.m_Transformer, layer.m_Transformerinv}) {
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->IsGeneric(), c.generic);
            EXPECT_EQ(t->m_IsValid, c.valid);
        }
        // m_Transformer leads from the view to the layer and m_Transformerinv back to the view.
        // Code that mixes them up would convert in the wrong direction.
        if (!c.generic) {
            EXPECT_TRUE(layer.m_Transformer->m_From.IsEqualTo(s.projection));
            EXPECT_TRUE(layer.m_Transformer->m_To.IsEqualTo(layer.GetProjection()));
            EXPECT_TRUE(layer.m_Transformerinv->m_To.IsEqualTo(s.projection));
        }
    }
}

TEST(UIGeoLayer, ConstructionInitializeAndPreparation)
{
    // A layer made without arguments has no transformers and cannot be saved; Initialize has to
    // run before either is expected.
    FakeGeoLayer registryMade;
    EXPECT_TRUE(registryMade.IsGeo());
    EXPECT_FALSE(registryMade.IsLayerSaveAble());
    EXPECT_EQ(registryMade.m_Transformer, nullptr);

    const GeoProjection utm = GeoProjection::GetFromEPSG(32631);
    registryMade.Initialize(utm, BoundingBox(1, 2, 3, 4), "restored", true, "a.tif", false);
    EXPECT_TRUE(registryMade.IsLayerSaveAble());
    EXPECT_EQ(registryMade.GetName(), "restored");
    EXPECT_TRUE(registryMade.IsFile());
    EXPECT_FALSE(registryMade.IsDynamic());
    EXPECT_TRUE(registryMade.GetProjection().IsEqualTo(utm));
    EXPECT_EQ(registryMade.GetBoundingBox().GetMaxY(), 4.0);
    ASSERT_NE(registryMade.m_Transformer, nullptr);
    // Although the layer is in UTM, Initialize knows no view projection, so both transformers
    // start as valid placeholders until OnCRSChanged builds the real pair.
    EXPECT_TRUE(registryMade.m_Transformer->IsGeneric());
    EXPECT_TRUE(registryMade.m_Transformerinv->m_IsValid);

    registryMade.OnPrepare(nullptr, GeoWindowState());
    EXPECT_TRUE(registryMade.IsPrepared());
    registryMade.OnDestroy(nullptr);
    EXPECT_FALSE(registryMade.IsPrepared()) << "a layer drawn again is prepared again";
}
