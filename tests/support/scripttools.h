#pragma once

#include "openglcl/managertest.h"
#include "support/messagelog.h"
#include "support/scriptruntime.h"
#include "support/wait.h"

#include <QFile>
#include <QList>
#include <QString>

#include <gdal.h>
#include <ogr_api.h>

#include <gtest/gtest.h>

namespace krztest {

// The script tools' tests: the program folder beside the executable, a real
// script manager with the file functions, and the script output gathered
// from the list pair that no tool of the test drains.
class ScriptToolTest : public ::testing::Test
{
protected:
    ScriptToolTest()
    {
        LinkProgramFolder();
        GDALAllRegister();
        runtime = std::make_unique<ScriptRuntime>();
    }

    ScriptManager *Manager() { return &runtime->manager; }

    // The script output so far, from the first (S) or the second (STD) pair.
    const QList<LeveledMessage> &Output(bool firstPair = true)
    {
        output.append(firstPair ? GetMessagesS() : GetMessagesSTD());
        return output;
    }
    bool WaitForOutput(const QString &text, int level, bool firstPair = true, int ms = 20000)
    {
        return WaitUntil([&] { return HasMessage(Output(firstPair), text, level); }, ms);
    }
    // The index of the first message with text and level at or after from; -1 when none.
    int IndexOf(const QString &text, int level, int from = 0)
    {
        for (int i = from; i < output.size(); i++) {
            if (output.at(i).Message == text && output.at(i).Level == level) {
                return i;
            }
        }
        return -1;
    }
    void ClearOutput()
    {
        GetMessagesS();
        GetMessagesSTD();
        output.clear();
    }

    std::unique_ptr<ScriptRuntime> runtime;
    QList<LeveledMessage> output;
};

// Small files written by the tests.
inline bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A 3 x 3 GeoTIFF of the values 1 to 9.
inline bool WriteGeoTiff(const QString &path)
{
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    GDALDatasetH data = GDALCreate(driver, path.toUtf8().constData(), 3, 3, 1, GDT_Float32, nullptr);
    if (data == nullptr) {
        return false;
    }
    double transform[6] = {0, 10, 0, 30, 0, -10};
    GDALSetGeoTransform(data, transform);
    float values[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const CPLErr err = GDALRasterIO(GDALGetRasterBand(data, 1), GF_Write, 0, 0, 3, 3, values, 3, 3, GDT_Float32, 0, 0);
    GDALClose(data);
    return err == CE_None;
}

// An ESRI shapefile with one point.
inline bool WriteShapefile(const QString &path)
{
    GDALDriverH driver = GDALGetDriverByName("ESRI Shapefile");
    GDALDatasetH data = GDALCreate(driver, path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
    if (data == nullptr) {
        return false;
    }
    OGRLayerH layer = GDALDatasetCreateLayer(data, "points", nullptr, wkbPoint, nullptr);
    OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
    OGRGeometryH point = OGR_G_CreateGeometry(wkbPoint);
    OGR_G_SetPoint_2D(point, 0, 5, 5);
    OGR_F_SetGeometryDirectly(feature, point);
    const bool ok = OGR_L_CreateFeature(layer, feature) == OGRERR_NONE;
    OGR_F_Destroy(feature);
    GDALClose(data);
    return ok;
}

} // namespace krztest
