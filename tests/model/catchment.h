#pragma once

#include "io/gdal/gdaltestsupport.h"
#include "model/model.h"
#include "model/parameters/parametermanager.h"
#include "openglcl/openglclmanager.h"

#include <QDir>
#include <QFile>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace krztest {

using CellValue = std::function<float(int row, int col)>;

inline float MissingCell() { return FromBits(0xFFFFFFFFu); }

// A north-up grid with cell size `dx`, north-west corner (500, 1000).
inline cTMap Grid(int rows, int cols, const CellValue &value, double dx = 10.0, double north = 1000.0,
                  double west = 500.0)
{
    MaskedRaster<float> grid(rows, cols, north, west, dx, -dx);
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < cols; c++) {
            grid.cell(r, c) = value(r, c);
        }
    }
    return cTMap(std::move(grid), QString(), QString(), false);
}

// The tilted catchment: 25 rows by 15 columns, falling 2 m per row to the south and rising 0.5 m
// per column to the east, two missing corner cells.
inline cTMap TiltedDem()
{
    return Grid(25, 15, [](int r, int c) {
        return (r == 0 && c == 0) || (r == 24 && c == 14) ? MissingCell() : float(200.0 - 2.0 * r + 0.5 * c);
    });
}

// A run's input folders: maps/ (every map the options name, on the DEM's grid), time/ (the
// rainfall file "rain") and res/, with options from the built-in parameter table.
class Catchment
{
public:
    explicit Catchment(const cTMap &dem = TiltedDem()) : m_Dem(dem.GetCopy())
    {
        gdaltest::SetUpGDALOnce();
        QDir(m_Tmp.path()).mkpath("maps");
        QDir(m_Tmp.path()).mkpath("time");
        QDir(m_Tmp.path()).mkpath("res");
        m_Table.InitParameters();
        WriteGrid("dem.map", *m_Dem);
        for (const auto &entry : DefaultValues()) {
            WriteMap(m_Table.GetParameterValueString(entry.first), [v = entry.second](int, int) { return v; });
        }
        // Two channels draining south, with pits (5) at row 10, column 3 and row 24, column 7.
        WriteMap(
            "channelldd.map",
            [](int r, int c) {
                if (c == 3 && r <= 10) {
                    return r == 10 ? 5.0f : 2.0f;
                }
                if (c == 7) {
                    return r == 24 ? 5.0f : 2.0f;
                }
                return MissingCell();
            },
            true);
        // Subsection 3: rows 10 to 19, columns 5 to 9.
        WriteMap("mask.map", [](int r, int c) { return r >= 10 && r <= 19 && c >= 5 && c <= 9 ? 3.0f : 1.0f; });
        WriteText(Time() + "rain", "rain\n2\ntime\nrain\n0 10\n30 20\n");
    }

    QString Root() const { return m_Tmp.path() + "/"; }
    QString Maps() const { return Root() + "maps/"; }
    QString Time() const { return Root() + "time/"; }
    QString Res() const { return Root() + "res/"; }
    const cTMap &Dem() const { return *m_Dem; }

    // A map on the DEM's grid (or the given grid) in maps/.
    void WriteMap(const QString &file, const CellValue &value, bool ldd = false)
    {
        cTMap map = Grid(m_Dem->nrRows(), m_Dem->nrCols(), value, m_Dem->cellSize(), m_Dem->north(), m_Dem->west());
        map.AS_IsLDD = ldd;
        WriteGrid(file, map);
    }
    void WriteGrid(const QString &file, const cTMap &map)
    {
        writeRaster(map, Maps() + file, file.endsWith(".tif") ? "GTiff" : "PCRaster");
    }

    static void WriteText(const QString &path, const QByteArray &text) { gdaltest::WriteAll(path, text); }

    // The table's options with the folders of this catchment, then `set` (name, value): an entry
    // of that name is replaced, others are appended.
    QList<QString> Options(const QList<QPair<QString, QString>> &set = {}) const
    {
        QList<QString> options = m_Table.GetParameterList();
        QList<QPair<QString, QString>> all = {
            {"Map Directory", Maps()}, {"TimeInput Directory", Time()}, {"Output Directory", Res()}};
        all += set;
        for (const auto &s : all) {
            const QString entry = s.first + "=" + s.second;
            bool replaced = false;
            for (QString &o : options) {
                if (o.startsWith(s.first + "=")) {
                    o = entry;
                    replaced = true;
                }
            }
            if (!replaced) {
                options.append(entry);
            }
        }
        return options;
    }

    // Map option, value of every cell of its default file.
    static std::map<QString, float> DefaultValues()
    {
        return {{"Manning", 0.05f},
                {"KSatSimple", 10.0f},
                {"Clay", 0.2f},
                {"Sand", 0.5f},
                {"Gravel", 10.0f},
                {"Organic", 2.0f},
                {"Density", 1500.0f},
                {"Building Cover", 0.0f},
                {"Soil Depth", 1.5f},
                {"Theta Initial", 0.2f},
                {"SMAX Canopy", 0.002f},
                {"SMAX Surface", 0.003f},
                {"Ground Water Height", 0.4f},
                {"Vegetation Cover", 0.3f},
                {"Vegetation Height", 0.5f},
                {"Cohesion Top", 2.0f},
                {"Cohesion Channel", 1.0f},
                {"Material Internal Friction Angle", 0.5f},
                {"Material Rocksize", 0.05f},
                {"Material Density Bottom", 2000.0f},
                {"Material Depth", 0.3f},
                {"Channel Width", 2.0f},
                {"Channel Depth", 1.0f},
                {"Cohesion Bottom", 5.0f},
                {"Internal Friction Angle", 0.6f},
                {"Density Bottom", 1800.0f},
                {"Rocksize", 0.1f},
                {"Initial Fluid Height", 0.5f},
                {"Initial Solid Height", 2.0f},
                {"Initial Solid IFA", 0.7f},
                {"Initial Solid Rocksize", 0.2f},
                {"Initial Solid Density", 2500.0f},
                {"Initial Cohesion", 3.0f},
                {"Peak Ground Accaleration", 1.0f}};
    }

    ParameterManager m_Table;

private:
    QTemporaryDir m_Tmp;
    std::unique_ptr<cTMap> m_Dem;
};

// A GeoTIFF copy of the catchment's DEM in maps/ with NaN no-data and a CRS (EPSG 32631), the
// cell at row 12, column 12 missing too.
inline void WriteGeoTiffDem(const Catchment &catchment, const QString &file)
{
    const cTMap &dem = catchment.Dem();
    gdaltest::Fixture tif;
    tif.rows = dem.nrRows();
    tif.cols = dem.nrCols();
    tif.gt[0] = dem.west();
    tif.gt[1] = dem.cellSizeX();
    tif.gt[3] = dem.north();
    tif.gt[5] = dem.cellSizeY();
    tif.wkt = gdaltest::WKT(32631);
    gdaltest::Band band;
    for (int r = 0; r < tif.rows; r++) {
        for (int c = 0; c < tif.cols; c++) {
            const float z = dem.data.cell(r, c);
            band.cells.push_back(Bits(z) == 0xFFFFFFFFu || (r == 12 && c == 12) ? gdaltest::NaN() : z);
        }
    }
    band.hasNoData = true;
    band.noData = std::nan("");
    tif.bands.push_back(band);
    gdaltest::WriteFixture(catchment.Maps() + file, "GTiff", tif);
}

// Options to set (name, value) and sets of member names, as the model tests' tables hold them.
using OptionSet = QList<QPair<QString, QString>>;
using Names = QSet<QString>;

// The names in order, one text, for comparisons that show what differs.
inline std::string SortedNames(const Names &names)
{
    QStringList list = names.values();
    list.sort();
    return list.join(" ").toStdString();
}

// The names of the map members that are set.
inline QSet<QString> LoadedMaps(KRZModel &model)
{
    QSet<QString> names;
    for (const auto &m : model.MapMembers()) {
        if (*m.second != nullptr) {
            names.insert(m.first);
        }
    }
    return names;
}

// A model of its own for tests that call its parts directly, never started.
class ModelUnderTest
{
public:
    ModelUnderTest() : model(&manager, &parameters) {}
    ~ModelUnderTest() { model.DestroyMaps(); }

    // Loads the run's maps from the options; the integer thrown, or -1.
    int Load(const QList<QString> &options)
    {
        model.m_Options = options;
        return ThrownCode([&]() { model.ModelRunLoadData(); });
    }

    OpenGLCLManager manager;
    ParameterManager parameters;
    KRZModel model;
};

} // namespace krztest
