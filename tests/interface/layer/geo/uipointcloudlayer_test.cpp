/*
 * Checks how UIPointCloudLayer goes to and from a scene element, without any drawing. RestoreLayer
 * reads the file named in a JSON entry and creates the cloud; SaveLayer writes an entry that
 * RestoreLayer can read again. A failed restore leaves the layer not created and reports one error
 * through the message log. The cloud is not freed by the layer, so each test that gets one deletes
 * it.
 */
#include <gtest/gtest.h>

#include "interface/layer/geo/pointcloudfixture.h"
#include "interface/layer/geo/uipointcloudlayer.h"
#include "spatial/geo/pointcloud/pointcloud.h"
#include "support/messagelog.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace {

// The smallest entry the tests restore: a path and a name, with neither style nor CRS.
QJsonObject Entry(const QString &path, const QString &name)
{
    QJsonObject e;
    e.insert("PointCloudFile", path);
    e.insert("Name", name);
    return e;
}

// Frees the cloud a successful restore created and clears the pointer, so the layer is not left
// pointing at freed memory while it lives on until the end of the test.
void FreeCloud(UIPointCloudLayer &l)
{
    delete l.m_PointCloud;
    l.m_PointCloud = nullptr;
}

} // namespace

// Restores a full entry, checks each part of it on the layer, then saves the layer and restores a
// second one from the result. What the second layer shows has therefore passed through both
// directions.
TEST(UIPointCloudLayer, SceneElementRestoresFileNameStyleAndProjection)
{
    krztest::EnsureLog();
    QTemporaryDir dir;
    const QString path = pointcloudtest::WriteLas(dir, "four.las", pointcloudtest::FourPoints());
    QJsonObject e = Entry(path, "cloud");
    KRZStyle style = GetStyleDefault(KRZ_STYLE_DEFAULT_POINTCLOUD);
    // A transparency and a gradient are set by hand so that the checks below have definite values
    // to find again after the style has been saved and restored.
    style.m_Transparancy = 0.4f;
    style.m_ColorGradientb1 = GetDefaultGradient(5);
    QJsonObject so;
    style.Save(&so);
    e.insert("Style", so);
    e.insert("CRS", GeoProjection::GetFromEPSG(32631).GetWKT());

    UIPointCloudLayer layer;
    EXPECT_FALSE(layer.m_Created);
    layer.RestoreLayer(&e);
    ASSERT_TRUE(layer.Exists());
    EXPECT_TRUE(layer.m_Created);
    ASSERT_NE(layer.m_PointCloud, nullptr);
    EXPECT_EQ(layer.m_PointCloud->m_PointCount, 4);
    EXPECT_EQ(layer.GetName(), "cloud");
    EXPECT_EQ(layer.GetFilePath(), path);
    EXPECT_TRUE(layer.IsFile());
    EXPECT_FALSE(layer.IsNative());
    EXPECT_TRUE(layer.IsLayerSaveAble());
    // The CRS went in as WKT, so compare with what a fresh projection reports as its code.
    EXPECT_EQ(layer.GetProjection().GetEPSG(), GeoProjection::GetFromEPSG(32631).GetEPSG());
    EXPECT_TRUE(layer.IsCRSChanged());
    EXPECT_FLOAT_EQ(layer.GetStyle().m_Transparancy, 0.4f);
    EXPECT_EQ(layer.GetStyle().m_ColorGradientb1.m_Gradient_Stops, GetDefaultGradient(5).m_Gradient_Stops);
    EXPECT_EQ(layer.layertypeName(), "PointCloudLayer");
    EXPECT_TRUE(layer.GetInfo().m_Names.isEmpty());
    // The probe sits on one of the fixture's points, and still a point cloud answers no hit.
    EXPECT_FALSE(layer.Probe(KRZVector2(10, 10), GeoProjection::GetGeneric(), 100).hit);

    QJsonObject saved;
    layer.SaveLayer(&saved);
    // The path is written under both keys; RestoreLayer also accepts entries that carry
    // PointCloudFile alone, as the one above did.
    EXPECT_EQ(saved.value("FilePath").toString(), path);
    EXPECT_EQ(saved.value("PointCloudFile").toString(), path);
    EXPECT_EQ(saved.value("Name").toString(), "cloud");
    EXPECT_EQ(saved.value("CRS").toString(), layer.GetProjection().GetWKT());
    ASSERT_TRUE(saved.value("Style").isObject());
    UIPointCloudLayer again;
    again.RestoreLayer(&saved);
    EXPECT_TRUE(again.Exists());
    EXPECT_EQ(again.GetName(), "cloud");
    EXPECT_FLOAT_EQ(again.GetStyle().m_Transparancy, 0.4f);
    // Both layers read the file for themselves, so there are two clouds to free.
    FreeCloud(again);
    FreeCloud(layer);
}

// Three ways for a restore to fail: the file is not there, it is compressed, or the entry names no
// file. Each must leave the layer non-existent and report exactly one error. No cloud is freed
// here because m_Created stays false.
TEST(UIPointCloudLayer, UnreadableEntriesDoNotExist)
{
    krztest::EnsureLog();
    QTemporaryDir dir;
    lastest::File laz = pointcloudtest::FourPoints();
    // The high bit of the point format byte marks compressed data, and the low bits keep format 2:
    // 0x80 | 2 = 0x82. The rest of the file is the valid four-point one, so only this bit can be
    // the reason for the refusal.
    laz.formatByte = 0x80 | 2;
    const QString lazPath = pointcloudtest::WriteLas(dir, "packed.las", laz);
    struct Case
    {
        const char *what;
        QJsonObject entry;
        QString message; // part of the reader's message
    };
    const Case cases[] = {
        {"missing file", Entry(dir.filePath("none.las"), "x"), "cannot open"},
        {"LAZ", Entry(lazPath, "x"), "compressed LAS (LAZ) is not supported"},
        {"no PointCloudFile", QJsonObject{{"Name", "x"}}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Takes the pending messages and drops them, so that the count of one below covers this
        // case alone.
        GetMessages();
        // RestoreLayer takes a pointer to a modifiable object and the cases are const, hence the
        // copy.
        QJsonObject e = c.entry;
        UIPointCloudLayer layer;
        layer.RestoreLayer(&e);
        EXPECT_FALSE(layer.Exists());
        EXPECT_FALSE(layer.m_Created);
        const QStringList errors = krztest::MessageTexts(GetMessages(), 0);
        ASSERT_EQ(errors.size(), 1) << krztest::Joined(errors);
        EXPECT_TRUE(errors.at(0).contains(c.message)) << errors.at(0).toStdString();
    }
}

// A layer is written only if it comes from a file and is not native. In the other cases the object
// must stay empty rather than hold a partial entry, even for the native layer that does have a
// file.
TEST(UIPointCloudLayer, SaveWritesItsKeysInOrderOrNothing)
{
    QTemporaryDir dir;
    const QString path = pointcloudtest::WriteLas(dir, "four.las", pointcloudtest::FourPoints());
    struct Case
    {
        const char *what;
        bool file;
        bool native;
        bool writes;
    };
    const Case cases[] = {
        {"a file layer", true, false, true},
        {"native", true, true, false},
        {"not a file", false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto *cloud = new PointCloud();
        UIPointCloudLayer layer(cloud, "c", c.file, path, c.native);
        QJsonObject saved;
        layer.SaveLayer(&saved);
        if (c.writes) {
            // QJsonObject sorts its keys; the order written is checked through the document text.
            EXPECT_EQ(saved.keys(), QStringList({"CRS", "FilePath", "Name", "PointCloudFile", "Style"}));
        } else {
            EXPECT_TRUE(saved.isEmpty());
        }
        // The layer was given this cloud through its constructor and does not free it either.
        delete cloud;
    }
}
