/*
 * Checks GeoProjection and GeoCoordTransformer against real EPSG systems, through both their
 * methods and their fields. The first half makes projections from text, EPSG codes, a null GDAL
 * reference and by default, then checks flags, equality, units, copies and the trip through WKT.
 * The second half hands pairs of projections to GetCoordTransformer and expects one of two
 * outcomes: a generic transformer that passes input through unchanged, or one that holds a GDAL
 * transform and moves points, arrays and boxes. Real systems are looked up in PROJ's database, so
 * these tests need a proj.db that PROJ can find.
 */
#include <gtest/gtest.h>

#include "common/error/krzerror.h"
#include "spatial/geo/geoprojection.h"
#include "support/datamodel.h"

#include <cpl_error.h>
#include <cpl_string.h>
#include <ogr_srs_api.h>

#include <QDir>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// GDAL reports a failed look-up through its error handler; the program
// installs one at start-up, the library none. Keep the test output quiet.
class QuietGdal
{
public:
    // CPL keeps its error handlers on a stack, so this push must be matched by the pop in the
    // destructor. Tying both to a local object keeps them paired even when an ASSERT leaves the
    // test early.
    QuietGdal() { CPLPushErrorHandler(CPLQuietErrorHandler); }
    ~QuietGdal() { CPLPopErrorHandler(); }
};

// An unknown code yields the text KRZ_GENERIC here, not an empty string.
QString WktOf(int epsg)
{
    return GeoProjection::GetFromEPSG(epsg).GetWKT();
}

using krztest::Bits;

// In the run with PROJ_LIB at the program folder, the look-ups below come
// from the staged proj.db (PROJ_DATA would take precedence, so it is unset).
TEST(GeoProjectionTest, ProjLibNamesTheDatabaseFolder)
{
    if (!qEnvironmentVariableIsSet("PROJ_LIB") || qEnvironmentVariableIsSet("PROJ_DATA")) {
        GTEST_SKIP() << "runs with PROJ_LIB set and PROJ_DATA unset";
    }
    // Both sides of the later comparison go through absolutePath, so a relative folder or a
    // trailing slash in the variable causes no mismatch.
    const QString lib = QDir(qEnvironmentVariable("PROJ_LIB")).absolutePath();
    ASSERT_TRUE(QDir(lib).exists(QStringLiteral("proj.db")));
    QStringList paths;
    char **list = OSRGetPROJSearchPaths();
    // The list ends with a null pointer and belongs to the caller, hence the CSLDestroy once its
    // entries have been copied into QStrings.
    for (int i = 0; list != nullptr && list[i] != nullptr; i++) {
        paths << QDir(QString::fromUtf8(list[i])).absolutePath();
    }
    CSLDestroy(list);
    EXPECT_TRUE(paths.contains(lib)) << paths.join(' ').toStdString();
    EXPECT_TRUE(GeoProjection::GetFromEPSG(32631).IsValid());
}

// A row holds a function instead of a finished projection, so the projection is made inside the
// loop, under the trace that names the row. The lambdas convert to a plain pointer because they
// capture nothing.
struct ProjectionCase
{
    const char *name;
    GeoProjection (*make)();
    bool generic;
    bool valid;
    int epsg;
    const char *nameText; // nullptr: not checked here
    const char *wkt;      // nullptr: not checked; "*": a non-empty WKT
};

// Besides real systems, three states come out of the factories. Empty text, the marker and a null
// reference give a generic, valid projection; an unknown code gives a generic, invalid one;
// unreadable text gives one that is valid but not generic and looks like a default-made object.
// IsValid alone therefore does not tell whether a real system is held.
TEST(GeoProjectionTest, Making)
{
    QuietGdal quiet;
    // The code expected for UTM zone 31N is 4326, that of WGS 84, the geographic system it is
    // based on. GetEPSG thus returns the same number for 32631 and 4326, and only the name and WKT
    // separate them here.
    const ProjectionCase cases[] = {
        {"FromString empty", [] { return GeoProjection::FromString(QString()); }, true, true, -1, "KRZ_GENERIC",
         "KRZ_GENERIC"},
        {"FromString marker", [] { return GeoProjection::FromString("KRZ_GENERIC"); }, true, true, -1,
         "KRZ_GENERIC", "KRZ_GENERIC"},
        {"FromString other text", [] { return GeoProjection::FromString("not a coordinate system"); }, false, true,
         -1, "", ""},
        {"FromString WKT of 32631", [] { return GeoProjection::FromString(WktOf(32631)); }, false, true, 4326,
         "WGS 84 / UTM zone 31N", "*"},
        {"FromGDALRef null", [] { return GeoProjection::FromGDALRef(static_cast<const OGRSpatialReference *>(nullptr)); },
         true, true, -1, "KRZ_GENERIC", "KRZ_GENERIC"},
        {"GetFromEPSG 4326", [] { return GeoProjection::GetFromEPSG(4326); }, false, true, 4326, "WGS 84", "*"},
        {"GetFromEPSG unknown", [] { return GeoProjection::GetFromEPSG(999999); }, true, false, -1, "KRZ_GENERIC",
         "KRZ_GENERIC"},
        {"default", [] { return GeoProjection(); }, false, true, -1, "", ""},
    };
    for (const ProjectionCase &c : cases) {
        SCOPED_TRACE(c.name);
        const GeoProjection p = c.make();
        EXPECT_EQ(p.IsGeneric(), c.generic);
        EXPECT_EQ(p.IsValid(), c.valid);
        EXPECT_EQ(p.GetEPSG(), c.epsg);
        if (c.nameText != nullptr) {
            EXPECT_EQ(p.GetName(), QString::fromUtf8(c.nameText));
        }
        // The full WKT can differ between GDAL and PROJ releases, so only the root keyword is
        // checked. PROJCS and GEOGCS are WKT1 roots; WKT2 text would start with PROJCRS or GEOGCRS
        // and fail.
        if (c.wkt != nullptr && std::strcmp(c.wkt, "*") == 0) {
            EXPECT_TRUE(p.GetWKT().startsWith("PROJCS") || p.GetWKT().startsWith("GEOGCS")) << p.GetWKT().toStdString();
        } else if (c.wkt != nullptr) {
            EXPECT_EQ(p.GetWKT(), QString::fromUtf8(c.wkt));
        }
    }
}

TEST(GeoProjectionTest, RecordedFields)
{
    QuietGdal quiet;
    const GeoProjection utm = GeoProjection::GetFromEPSG(32631);
    EXPECT_TRUE(utm.m_IsProjected);
    EXPECT_TRUE(utm.IsProjected());
    EXPECT_EQ(utm.m_EPSG, 4326);
    EXPECT_FALSE(utm.m_ProjectionString.isEmpty());
    // EPSG defines 4326 with latitude first, and GDAL 3 follows that unless told otherwise.
    // Traditional order makes x the longitude, which the transformer tests rely on when they pass
    // (10, 50) for 10 east, 50 north.
    EXPECT_EQ(utm.m_GDALSpatialReference.GetAxisMappingStrategy(), OAMS_TRADITIONAL_GIS_ORDER);

    const GeoProjection geo = GeoProjection::GetFromEPSG(4326);
    EXPECT_FALSE(geo.m_IsProjected);
    EXPECT_EQ(geo.m_GDALSpatialReference.GetAxisMappingStrategy(), OAMS_TRADITIONAL_GIS_ORDER);

    // Fields and getters differ for a generic projection: the stored code is 0 while GetEPSG
    // returns -1, and the stored string is empty while GetWKT returns KRZ_GENERIC.
    const GeoProjection generic = GeoProjection::GetGeneric();
    EXPECT_EQ(generic.m_EPSG, 0);
    EXPECT_FALSE(generic.m_IsProjected);
    EXPECT_TRUE(generic.m_ProjectionString.isEmpty());

    // A failed look-up leaves the same code and string as a generic projection, so these two
    // fields cannot tell them apart; IsValid can.
    const GeoProjection unknown = GeoProjection::GetFromEPSG(999999);
    EXPECT_EQ(unknown.m_EPSG, 0);
    EXPECT_TRUE(unknown.m_ProjectionString.isEmpty());
    EXPECT_TRUE(unknown.m_GDALSpatialReference.IsEmpty());
}

TEST(GeoProjectionTest, IsEqualTo)
{
    QuietGdal quiet;
    const GeoProjection g1 = GeoProjection::GetGeneric();
    const GeoProjection g2 = GeoProjection::FromString(QString());
    const GeoProjection a = GeoProjection::GetFromEPSG(32631);
    const GeoProjection b = GeoProjection::FromString(a.GetWKT());
    const GeoProjection c = GeoProjection::GetFromEPSG(4326);
    const GeoProjection bad = GeoProjection::GetFromEPSG(999999);
    // The rows hold references, so the projections above must outlive the table.
    struct Case
    {
        const char *name;
        const GeoProjection &x;
        const GeoProjection &y;
        bool equal;
    };
    // The bad and g1 objects are both generic and report the same name and WKT, so that row passes
    // only if equality also compares validity.
    const Case cases[] = {
        {"two generic", g1, g2, true},
        {"same system, two ways", a, b, true},
        {"different systems", a, c, false},
        {"generic and real", g1, a, false},
        {"validity differs", bad, g1, false},
        {"two failed look-ups", bad, bad, true},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(k.x.IsEqualTo(k.y), k.equal) << k.name;
        EXPECT_EQ(k.y.IsEqualTo(k.x), k.equal) << k.name << " (reversed)";
    }
}

// Unit multipliers are metres per unit for projected systems and radians per degree (pi / 180) for
// geographic ones. The z multiplier turns a height in metres into degrees along a sphere of radius
// 6371000 m: one degree is about 111195 m, so one metre is about 8.99322e-6 degrees.
TEST(GeoProjectionTest, Units)
{
    struct Case
    {
        const char *name;
        GeoProjection p;
        double unit;
        double zunit;
        const char *unitName;
    };
    const Case cases[] = {
        {"generic", GeoProjection::GetGeneric(), 1.0, 1.0, "(-)"},
        {"32631", GeoProjection::GetFromEPSG(32631), 1.0, 1.0, "metre"},
        {"4326", GeoProjection::GetFromEPSG(4326), 0.0174532925199433, 1.0 / (0.0174532925199433 * 6371000.0),
         "degree"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.p.GetUnitMultiplier(), c.unit, 1e-15);
        // The tolerance scales with the expected value, because a fixed one suited to 1.0 would be
        // loose for a value near 9e-6.
        EXPECT_NEAR(c.p.GetUnitZMultiplier(), c.zunit, c.zunit * 1e-12);
        EXPECT_EQ(c.p.GetUnitName(), QString::fromUtf8(c.unitName));
    }
    // A literal number guards against a mistake in the table, whose expected value is itself
    // computed.
    EXPECT_NEAR(GeoProjection::GetFromEPSG(4326).GetUnitZMultiplier(), 8.99322e-6, 1e-10);
}

// WKT is the form that survives a save and reload: the generic marker comes back as generic, and
// the UTM text comes back as an equal, projected system. The code 4326 could not rebuild it.
TEST(GeoProjectionTest, RoundTripThroughText)
{
    const GeoProjection generic = GeoProjection::GetGeneric();
    const GeoProjection g = GeoProjection::FromString(generic.GetWKT());
    EXPECT_TRUE(g.IsGeneric());
    EXPECT_TRUE(g.IsValid());
    EXPECT_TRUE(g.IsEqualTo(generic));

    const GeoProjection utm = GeoProjection::GetFromEPSG(32631);
    const GeoProjection u = GeoProjection::FromString(utm.GetWKT());
    EXPECT_FALSE(u.IsGeneric());
    EXPECT_TRUE(u.IsEqualTo(utm));
    EXPECT_EQ(u.GetEPSG(), 4326);
    EXPECT_TRUE(u.IsProjected());

    // ToGDALRef hands over an object that the caller must delete, hence the unique_ptr.
    std::unique_ptr<OGRSpatialReference> ref(utm.ToGDALRef());
    EXPECT_TRUE(ref->IsSame(&utm.m_GDALSpatialReference));
}

TEST(GeoProjectionTest, CopyKeepsEverything)
{
    GeoProjection utm = GeoProjection::GetFromEPSG(32631);
    // A value other than a fresh object's count shows that the copy takes the counter along
    // instead of starting anew.
    utm.AS_refcount = 3;
    const GeoProjection copy = utm;
    EXPECT_TRUE(copy.IsEqualTo(utm));
    EXPECT_EQ(copy.m_ProjectionString, utm.m_ProjectionString);
    EXPECT_EQ(copy.m_EPSG, 4326);
    EXPECT_TRUE(copy.m_IsProjected);
    EXPECT_EQ(copy.AS_refcount, 3);
    EXPECT_EQ(copy.m_GDALSpatialReference.GetAxisMappingStrategy(), OAMS_TRADITIONAL_GIS_ORDER);
}

// --- Transformers ---

struct GenericCase
{
    const char *name;
    GeoProjection from;
    GeoProjection to;
};

// No transform is built when either side is generic, when both sides are equal, or when a look-up
// failed, since a failed projection counts as generic too. Input must then come back bit for bit.
TEST(GeoCoordTransformerTest, GenericTransformersPassInputThrough)
{
    QuietGdal quiet;
    const GeoProjection utm = GeoProjection::GetFromEPSG(32631);
    const GenericCase cases[] = {
        {"generic to real", GeoProjection::GetGeneric(), utm},
        {"real to generic", utm, GeoProjection::GetGeneric()},
        {"equal", utm, GeoProjection::FromString(utm.GetWKT())},
        {"failed look-up", GeoProjection::GetFromEPSG(999999), utm},
    };
    // A quiet NaN with its own payload. NaN never equals itself and -0 equals 0, so the
    // comparisons below use bits to notice a changed payload or a lost sign.
    const float nanBits = [] {
        const uint32_t b = 0x7FC12345u;
        float f;
        std::memcpy(&f, &b, sizeof(f));
        return f;
    }();
    for (const GenericCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<GeoCoordTransformer> t(GeoCoordTransformer::GetCoordTransformer(c.from, c.to));
        EXPECT_TRUE(t->IsGeneric());
        EXPECT_EQ(t->m_Transform, nullptr);
        const KRZVector2 p = t->Transform(KRZVector2(-0.0f, nanBits));
        EXPECT_EQ(Bits(p.x), Bits(-0.0f));
        EXPECT_EQ(Bits(p.y), Bits(nanBits));
        double xd[2] = {1.5, -2.25};
        double yd[2] = {3.0, 4e10};
        t->Transform(2, xd, yd);
        EXPECT_EQ(xd[0], 1.5);
        EXPECT_EQ(yd[1], 4e10);
        float xf[1] = {123.456f};
        float yf[1] = {-7.0f};
        t->Transform(1, xf, yf);
        EXPECT_EQ(Bits(xf[0]), Bits(123.456f));
        const BoundingBox b = t->Transform(BoundingBox(1, 2, 3, 4));
        EXPECT_EQ(b.toString(), BoundingBox(1, 2, 3, 4).toString());
    }
    std::unique_ptr<GeoCoordTransformer> g(GeoCoordTransformer::GetCoordTransformerGeneric());
    EXPECT_TRUE(g->IsGeneric());
    EXPECT_TRUE(g->m_IsValid);
}

struct PointCase
{
    int from, to;
    double x, y;
    double ex, ey;
    double tolerance;
};

TEST(GeoCoordTransformerTest, MeasuredPoints)
{
    // The second row can be worked out by hand: 3 east is the central meridian of zone 31, which
    // has a false easting of 500000, and the equator has northing 0.
    const PointCase cases[] = {
        {4326, 3857, 10, 50, 1113194.908, 6446275.841, 1e-3},
        {4326, 32631, 3, 0, 500000, 0, 1e-6},
    };
    for (const PointCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        std::unique_ptr<GeoCoordTransformer> t(GeoCoordTransformer::GetCoordTransformer(
            GeoProjection::GetFromEPSG(c.from), GeoProjection::GetFromEPSG(c.to)));
        // Asserted before use, because a generic transformer would return the input and make the
        // later failures misleading.
        ASSERT_FALSE(t->IsGeneric());
        ASSERT_TRUE(t->m_IsValid);
        ASSERT_NE(t->m_Transform, nullptr);

        double xd = c.x, yd = c.y;
        t->Transform(1, &xd, &yd);
        EXPECT_NEAR(xd, c.ex, c.tolerance);
        EXPECT_NEAR(yd, c.ey, c.tolerance);

        // Two equal points are passed, and x is checked on the first and y on the second, so a
        // loop that stops after one point is caught.
        float xf[2] = {static_cast<float>(c.x), static_cast<float>(c.x)};
        float yf[2] = {static_cast<float>(c.y), static_cast<float>(c.y)};
        t->Transform(2, xf, yf);
        // Exact equality works because the result is rounded once to float. Near 1113194.908
        // floats lie 0.125 apart, so this value becomes 1113194.875, and an error of 1e-3 does not
        // change that.
        EXPECT_EQ(xf[0], static_cast<float>(c.ex));
        EXPECT_EQ(yf[1], static_cast<float>(c.ey));

        const KRZVector2 p = t->Transform(KRZVector2(static_cast<float>(c.x), static_cast<float>(c.y)));
        EXPECT_EQ(p.x, static_cast<float>(c.ex));
        EXPECT_EQ(p.y, static_cast<float>(c.ey));
    }
}

// The transformer must be a real one here, since a generic one would leave the arrays alone for
// any count.
TEST(GeoCoordTransformerTest, CountsOfZeroOrLessChangeNothing)
{
    std::unique_ptr<GeoCoordTransformer> t(GeoCoordTransformer::GetCoordTransformer(
        GeoProjection::GetFromEPSG(4326), GeoProjection::GetFromEPSG(3857)));
    ASSERT_FALSE(t->IsGeneric());
    // Converted to an unsigned size, a negative count would become huge and run past these
    // one-element arrays.
    for (int n : {0, -1, -1000000}) {
        double xd[1] = {10}, yd[1] = {50};
        float xf[1] = {10}, yf[1] = {50};
        t->Transform(n, xd, yd);
        t->Transform(n, xf, yf);
        EXPECT_EQ(xd[0], 10);
        EXPECT_EQ(yd[0], 50);
        EXPECT_EQ(xf[0], 10);
        EXPECT_EQ(yf[0], 50);
    }
}

TEST(GeoCoordTransformerTest, UntransformablePointComesBackInfinite)
{
    QuietGdal quiet;
    std::unique_ptr<GeoCoordTransformer> t(GeoCoordTransformer::GetCoordTransformer(
        GeoProjection::GetFromEPSG(4326), GeoProjection::GetFromEPSG(3857)));
    // Latitude 95 lies beyond the pole. The failure shows only in the returned values, so callers
    // have to test for infinity.
    const KRZVector2 p = t->Transform(KRZVector2(10, 95));
    EXPECT_TRUE(std::isinf(p.x) || std::isinf(p.y));
}

TEST(GeoCoordTransformerTest, BoxWithCrossingCornersIsOrdered)
{
    // Around the south pole, longitudes 100..170 and latitudes -80..-70: the
    // polar stereographic system turns the box so that its minimum corner
    // lands above and to the right of its maximum corner.
    std::unique_ptr<GeoCoordTransformer> t(GeoCoordTransformer::GetCoordTransformer(
        GeoProjection::GetFromEPSG(4326), GeoProjection::GetFromEPSG(3031)));
    ASSERT_FALSE(t->IsGeneric());
    // In this system x grows with the sine of the longitude and y with its cosine, both times the
    // distance from the pole. At 100 east, 80 south that gives roughly (1.07e6, -0.19e6); at 170
    // east, 70 south roughly (0.38e6, -2.16e6).
    const KRZVector2 lo = t->Transform(KRZVector2(100, -80));
    const KRZVector2 hi = t->Transform(KRZVector2(170, -70));
    ASSERT_GT(lo.x, hi.x) << "the corners must cross for this case";
    ASSERT_GT(lo.y, hi.y) << "the corners must cross for this case";
    // BoundingBox takes the x range first, then the y range. Its edges must equal the two
    // transformed corners, sorted for each axis.
    const BoundingBox b = t->Transform(BoundingBox(100, 170, -80, -70));
    EXPECT_EQ(b.GetMinX(), hi.x);
    EXPECT_EQ(b.GetMaxX(), lo.x);
    EXPECT_EQ(b.GetMinY(), hi.y);
    EXPECT_EQ(b.GetMaxY(), lo.y);
}

} // namespace
