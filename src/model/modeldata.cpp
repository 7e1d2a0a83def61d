/*
 * Turns the options of a run into its settings and raster maps, all on one grid. ModelRunLoadData
 * drives the work: settings first, then the optional mask, then the elevation map, then the maps
 * the switches ask for. That order matters, because the mask fixes the box that later maps are cut
 * to, and the elevation map fixes both the grid that file maps are checked against and the shape
 * of constant maps. Maps made after the elevation map are registered in m_MapList, which owns
 * them, while the base and mask maps have members of their own. DestroyMaps frees all three groups
 * and resets the grid state for the next load.
 */
#include "model/model.h"

#include "common/error/krzerror.h"
#include "io/gdal/iogdal.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStringList>

#include <cmath>
#include <memory>

namespace {

// Twelve significant digits keep small offsets in large coordinates visible, so two grids that
// SameGrid tells apart seldom read the same in the message.
QString GridText(const cTMapProps &g)
{
    return QString("%1 rows x %2 columns, north %3, west %4, cell size %5 x %6")
        .arg(g.sizey)
        .arg(g.sizex)
        .arg(g.uly, 0, 'g', 12)
        .arg(g.ulx, 0, 'g', 12)
        .arg(g.cellsizex, 0, 'g', 12)
        .arg(g.cellsizey, 0, 'g', 12);
}

// Rows, columns, origin and cell sizes of a map as read from `file`.
cTMapProps GridOf(const cTMap &map, const QString &file)
{
    // The path is stored with the grid because later messages name the file, and because a
    // non-empty file_path is what marks m_BaseFileGrid as known.
    cTMapProps g = map.GetRasterProps();
    g.file_path = file;
    return g;
}

// Same cells in the same places: equal counts, origin and cell sizes within a thousandth of a cell.
bool SameGrid(const cTMapProps &a, const cTMapProps &base)
{
    // The tolerance absorbs rounding in file headers: with cells of 10, origins may differ by up
    // to 0.01. The absolute value keeps it positive when a cell size is stored as negative.
    const double tx = 0.001 * std::fabs(base.cellsizex);
    const double ty = 0.001 * std::fabs(base.cellsizey);
    return a.sizey == base.sizey && a.sizex == base.sizex && std::fabs(a.uly - base.uly) <= ty &&
           std::fabs(a.ulx - base.ulx) <= tx && std::fabs(a.cellsizex - base.cellsizex) <= tx &&
           std::fabs(a.cellsizey - base.cellsizey) <= ty;
}

} // namespace

// Gives the address of each member, not its current map, so a caller can reset the pointers
// themselves, as DestroyMaps does. A new raster map member has to be added here, or it keeps
// pointing at a freed map after DestroyMaps. The addresses hold as long as the model object lives.
QList<QPair<QString, cTMap **>> KRZModel::MapMembers()
{
// Makes the name and the address from one token, so the two can't drift apart.
#define KRZ_MAP(m) {#m, &m}
    return {KRZ_MAP(DEM), KRZ_MAP(DEMM), KRZ_MAP(LOC_R), KRZ_MAP(LOC_C), KRZ_MAP(SLOPE), KRZ_MAP(HILLSHADE),
            KRZ_MAP(N), KRZ_MAP(KSATTOPSIMPLE), KRZ_MAP(CLAY), KRZ_MAP(SAND), KRZ_MAP(GRAVEL), KRZ_MAP(ORGANIC),
            KRZ_MAP(DENSITY), KRZ_MAP(ROAD), KRZ_MAP(BUILDING), KRZ_MAP(THETAS), KRZ_MAP(THETAR), KRZ_MAP(SD),
            KRZ_MAP(KSAT_T), KRZ_MAP(KSAT_B), KRZ_MAP(SWR_A), KRZ_MAP(SWR_B), KRZ_MAP(SMAX_CANOPY),
            KRZ_MAP(SMAX_SURFACE), KRZ_MAP(GW_S), KRZ_MAP(GW_US), KRZ_MAP(CH_M), KRZ_MAP(CH_WIDTH),
            KRZ_MAP(CH_HEIGHT), KRZ_MAP(COHESION), KRZ_MAP(IFA), KRZ_MAP(DENSITY_BOTTOM), KRZ_MAP(ROCKSIZE),
            KRZ_MAP(COHESION_TOP), KRZ_MAP(INITIALHF), KRZ_MAP(INITIALHFPART), KRZ_MAP(INITIALHS),
            KRZ_MAP(INITIALIFA), KRZ_MAP(INITIALRS), KRZ_MAP(INITIALD), KRZ_MAP(INITIALCOH), KRZ_MAP(DTREQ),
            KRZ_MAP(VEGCOVER), KRZ_MAP(VEGH), KRZ_MAP(HARDCOVER), KRZ_MAP(D50), KRZ_MAP(D90), KRZ_MAP(COH),
            KRZ_MAP(CHCOH), KRZ_MAP(Y), KRZ_MAP(MD), KRZ_MAP(MDN), KRZ_MAP(MIFA), KRZ_MAP(MROCKSIZE),
            KRZ_MAP(MDENSITY), KRZ_MAP(RAIN), KRZ_MAP(OUTLETS), KRZ_MAP(SLOPEFAILURETEMP), KRZ_MAP(SF),
            KRZ_MAP(SFMIN), KRZ_MAP(SFC), KRZ_MAP(SLOPEFAILURE), KRZ_MAP(SLOPEFAILURETOTAL), KRZ_MAP(HF),
            KRZ_MAP(HS), KRZ_MAP(HT), KRZ_MAP(VT), KRZ_MAP(Q), KRZ_MAP(QCH), KRZ_MAP(INFIL), KRZ_MAP(INFILTOTAL),
            KRZ_MAP(SURFACESTORAGE), KRZ_MAP(CANOPYSTORAGE), KRZ_MAP(EVAPOTRANSPIRATION), KRZ_MAP(VFX),
            KRZ_MAP(VFY), KRZ_MAP(VSX), KRZ_MAP(VSY), KRZ_MAP(CHHF), KRZ_MAP(CHVFX), KRZ_MAP(CHHS),
            KRZ_MAP(CHVSX), KRZ_MAP(PGA), KRZ_MAP(VELF), KRZ_MAP(VELS), KRZ_MAP(SFrac), KRZ_MAP(HFMax),
            KRZ_MAP(HSMax), KRZ_MAP(HTMax), KRZ_MAP(VFMax), KRZ_MAP(VSMax), KRZ_MAP(VTMax), KRZ_MAP(SFracMax),
            KRZ_MAP(FLOWTIMING), KRZ_MAP(FLOWDURATION), KRZ_MAP(GWOUT), KRZ_MAP(QFOUT), KRZ_MAP(QSOUT),
            KRZ_MAP(MUI), KRZ_MAP(MUIH), KRZ_MAP(MUIUX), KRZ_MAP(MUIUY), KRZ_MAP(MUIHALL), KRZ_MAP(MUIHS)};
#undef KRZ_MAP
}

// Finds the first entry that starts with the prefix and takes the text between its first and
// second "=". For the option "DEM", the entry "DEM_cal_mult=1.5" gives 1.5. An entry without "="
// or with text that is no number is logged and counts as 1, whereas a readable 0 is used as it
// stands.
double KRZModel::GetMapMult(QString optionName)
{
    const QString prefix = optionName + "_cal_mult";
    QString entry;
    {
        // The lock covers only the search. The entry is copied out, so that parsing and logging
        // run without the state mutex.
        QMutexLocker lock(&m_ModelStateMutex);
        for (const QString &option : m_Options) {
            if (option.startsWith(prefix)) {
                entry = option;
                break;
            }
        }
    }
    // A null string means that no entry matched; this is the normal case and is not logged.
    if (entry.isNull()) {
        return 1.0;
    }
    const QStringList parts = entry.split('=');
    bool ok = false;
    const double mult = parts.size() >= 2 ? parts.at(1).toDouble(&ok) : 0.0;
    if (ok) {
        return mult;
    }
    AddMessage("Could not read value for parameter " + optionName + " : " + entry, 0);
    return 1.0;
}

// Joins folder and file name as plain text, so the folder must already end in a separator;
// FolderOption sees to that. An empty file name ends the load, with the option named in the log.
QString KRZModel::InputPath(const QString &folder, const QString &optionName)
{
    const QString file = GetOptionString(optionName);
    // The folder alone is no map; a reader would only report the folder as unreadable.
    if (file.trimmed().isEmpty()) {
        AddMessage("No file is given for the map option " + optionName, 0);
        throw 1;
    }
    return folder + file;
}

// Adds the separator only when the text names an existing folder. Any other text is kept as it is,
// so "out/run1_" can serve as a prefix and lead to "out/run1_hydro.csv".
QString KRZModel::FolderOption(const QString &optionName)
{
    QString folder = GetOptionString(optionName);
    // Paths are the folder text followed by the file name.
    if (!folder.isEmpty() && !folder.endsWith('/') && !folder.endsWith('\\') && QFileInfo(folder).isDir()) {
        folder += '/';
    }
    return folder;
}

// The common path of file maps other than the mask and the elevation map. The check comes before
// the cut, since m_BaseFileGrid describes the whole elevation file and not the subsection. The
// caller owns the returned map and has to register it.
cTMap *KRZModel::ReadOnBaseGrid(const QString &path)
{
    // Held by a unique_ptr so that the map is freed when the grid check throws; release then hands
    // it to GetMapSubSection, which may delete it.
    auto map = std::make_unique<cTMap>(readRaster(path));
    if (!m_BaseFileGrid.file_path.isEmpty()) {
        const cTMapProps grid = GridOf(*map, path);
        if (!SameGrid(grid, m_BaseFileGrid)) {
            AddMessage("Map " + path + " (" + GridText(grid) + ") does not lie on the grid of the elevation map " +
                           m_BaseFileGrid.file_path + " (" + GridText(m_BaseFileGrid) + ")",
                       0);
            throw 1;
        }
    }
    return GetMapSubSection(map.release());
}

cTMap *KRZModel::GetMap(QString path)
{
    cTMap *map = ReadOnBaseGrid(path);
    m_MapList.append(map);
    return map;
}

// Needs the base map for its shape: without one, the result is a default-constructed map, still
// registered in m_MapList.
cTMap *KRZModel::GetMap(float value)
{
    auto *map = new cTMap();
    if (m_BaseMap != nullptr) {
        map->MakeMap(m_BaseMap, value);
        map->_projection = m_BaseMap->_projection;
    }
    m_MapList.append(map);
    return map;
}

// Scales the map in place after the cut, by the option's multiplier times unitFactor. A cell of
// 2.5 with a multiplier of 2 and a unitFactor of 1000 becomes 5000.
cTMap *KRZModel::GetMapWithMultByName(QString folder, QString optionName, double unitFactor)
{
    const double mult = GetMapMult(optionName);
    cTMap *map = ReadOnBaseGrid(InputPath(folder, optionName));
    m_MapList.append(map);
    for (float &v : map->data._cells) {
        // Missing cells are skipped, because scaling would turn their marker into an ordinary
        // value.
        if (!KRZIsMissingValue(v)) {
            v = float(double(v) * mult * unitFactor);
        }
    }
    return map;
}

// Rewrites the mask to 1 in cells of the wanted index and 0 elsewhere, missing cells included, and
// records the smallest box around the matches. The map is kept in m_MaskMap even when the index
// isn't found, and DestroyMaps frees it then too.
void KRZModel::SetMaskMap(QString path, int index)
{
    m_MaskMap = new cTMap(readRaster(path));
    MaskedRaster<float> &mask = m_MaskMap->data;
    const int rows = m_MaskMap->nrRows();
    const int cols = m_MaskMap->nrCols();
    // The minima start beyond the last row and column and the maxima at -1, so the first matching
    // cell sets all four.
    m_MaskRMin = rows + 1;
    m_MaskCMin = cols + 1;
    m_MaskRMax = -1;
    m_MaskCMax = -1;
    bool found = false;
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < cols; c++) {
            float &v = mask.cell(r, c);
            // Adding 0.5 and truncating rounds the cell to the nearest whole number: 2.6 gives 3
            // and matches index 3, while 2.4 gives 2 and doesn't.
            if (KRZIsMissingValue(v) || std::trunc(double(v) + 0.5) != double(index)) {
                v = 0.0f;
                continue;
            }
            v = 1.0f;
            found = true;
            m_MaskRMin = std::min(m_MaskRMin, r);
            m_MaskRMax = std::max(m_MaskRMax, r);
            m_MaskCMin = std::min(m_MaskCMin, c);
            m_MaskCMax = std::max(m_MaskCMax, c);
        }
    }
    if (!found) {
        AddMessage("ERROR: Subsection for simulation can not be found (index = " + QString::number(index) + ")", 0);
        throw 1;
    }
    m_MaskMapSet = true;
}

// Copies the whole box, so cells inside it that carry another index stay in the run. Without a
// subsection or a found box the same map comes back. Callers must go on with the returned pointer,
// as the argument may be gone.
cTMap *KRZModel::GetMapSubSection(cTMap *map)
{
    if (m_MaskRMin < 0 || m_MaskRMax < 0 || m_MaskCMin < 0 || m_MaskCMax < 0 || !m_SimulateSubSection) {
        return map;
    }
    // Both ends of the box belong to it: rows 10 to 19 give 10 rows, and new row 0 is old row 10.
    const int rows = m_MaskRMax - m_MaskRMin + 1;
    const int cols = m_MaskCMax - m_MaskCMin + 1;
    // The origin moves by whole cells along with the cut, so the copy keeps its place on the
    // ground. With a first column of 5 and cells of 10, west grows by 50.
    MaskedRaster<float> grid(rows, cols, map->north() + m_MaskRMin * map->cellSizeY(),
                             map->west() + m_MaskCMin * map->cellSizeX(), map->cellSize(), map->cellSizeY());
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < cols; c++) {
            grid.cell(r, c) = map->data.cell(r + m_MaskRMin, c + m_MaskCMin);
        }
    }
    auto *cut = new cTMap(std::move(grid), map->_projection, QString(), false);
    delete map;
    return cut;
}

// Must run after SetMaskMap, whose box it applies, and before any other map is read or made. The
// result belongs to m_BaseMap and is not put in m_MapList, so DestroyMaps deletes it separately.
cTMap *KRZModel::GetBaseMap(QString path)
{
    auto map = std::make_unique<cTMap>(readRaster(path));
    // Taken before the cut: other files are compared as read, at their full size.
    m_BaseFileGrid = GridOf(*map, path);
    // The mask is read first, so it is checked against the elevation map here.
    if (m_MaskMap != nullptr) {
        const cTMapProps mask = GridOf(*m_MaskMap, m_MaskMap->_mapName);
        if (!SameGrid(mask, m_BaseFileGrid)) {
            AddMessage("Mask map " + mask.file_path + " (" + GridText(mask) +
                           ") does not lie on the grid of the elevation map " + path + " (" +
                           GridText(m_BaseFileGrid) + ")",
                       0);
            throw 1;
        }
    }
    m_BaseMap = GetMapSubSection(map.release());
    // Width, height and cell size describe the cut grid, the one that the run works on.
    m_BaseWidth = m_BaseMap->nrCols();
    m_BaseHeight = m_BaseMap->nrRows();
    _dx = float(m_BaseMap->cellSize());
    bool anyValid = false;
    for (size_t i = 0; i < m_BaseMap->data.nr_cells() && !anyValid; i++) {
        anyValid = !m_BaseMap->data.is_mv(i);
    }
    // Every total is divided by the number of valid cells.
    if (!anyValid) {
        AddMessage("Elevation map " + path + " has no valid cell" +
                       (m_SimulateSubSection ? QString(" inside the subsection") : QString()),
                   0);
        throw 1;
    }
    return m_BaseMap;
}

// Works after a complete load, after one that threw halfway, and when nothing is loaded, since
// deleting a null pointer does nothing. DEM is a second pointer to m_BaseMap, so it is only set to
// null here and not deleted again.
void KRZModel::DestroyMaps()
{
    delete m_BaseMap;
    m_BaseMap = nullptr;
    delete m_MaskMap;
    m_MaskMap = nullptr;
    m_MaskMapSet = false;
    // With the box back at -1, GetMapSubSection returns maps uncut until a new mask is read.
    m_MaskRMin = m_MaskRMax = m_MaskCMin = m_MaskCMax = -1;
    for (int i = m_MapList.size() - 1; i >= 0; i--) {
        delete m_MapList.at(i);
    }
    m_MapList.clear();
    for (const auto &member : MapMembers()) {
        *member.second = nullptr;
    }
    // An empty file_path turns the grid check in ReadOnBaseGrid off until the next elevation map
    // sets it.
    m_BaseFileGrid = cTMapProps();
}

// Derives the folder from the full path of an output file, so a file name prefix works too: for
// "out/run1_" the folder tested is "out". An empty setting tests the current working directory.
void KRZModel::RequireOutputFolder()
{
    // The report thread's writers would otherwise fail at every step.
    const QDir folder = QFileInfo(m_Dir_Res + "hydro.csv").absoluteDir();
    if (!folder.exists()) {
        AddMessage("Output folder " + folder.absolutePath() + " does not exist (Output Directory: " + m_Dir_Res + ")",
                   0);
        throw 1;
    }
}

// Expects the maps of an earlier run to be gone, as it assigns the map members without freeing
// what they held. When it throws partway, the maps read so far stay owned by m_MapList, m_BaseMap
// and m_MaskMap until DestroyMaps.
void KRZModel::ModelRunLoadData()
{
    m_UIMapNames.clear();
    m_UIMapNums.clear();

    AddMessage("Get Directories and settings", 2);
    m_Dir_Maps = FolderOption("Map Directory");
    m_Dir_Time = FolderOption("TimeInput Directory");
    m_Dir_Res = FolderOption("Output Directory");
    FinishResult.Dir_Maps = m_Dir_Maps;
    FinishResult.Dir_Time = m_Dir_Time;
    FinishResult.Dir_Output = m_Dir_Res;

    // A switch is on only for the value 1; any other number leaves it off.
    auto flag = [this](const char *name) { return GetOptionInt(name) == 1; };
    m_MemorySave = flag("Limit Memory Usage");
    m_SimulateSubSection = flag("Simulate Subsection");
    m_SimulateSubSectionIndex = GetOptionInt("SubSection Value");
    m_DoInfiltration = flag("Include Infiltration");
    m_DoHydrology = flag("Include Hydrology");
    m_DoEvapoTranspiration = flag("Include Evapotranspiration");
    m_DoGroundWater = flag("Include GroundWater Flow");
    m_DoChannel = flag("Include Channel");
    m_DoErosion = flag("Include Erosion");
    m_DoEntrainment = flag("Include Loose Material Layer");
    m_DoSlopeStability = flag("Include Slope Stability");
    m_DoSlopeFailure = flag("Include Slope Failure");
    m_DoInitialWater = flag("Include Initial Water");
    m_DoInitialSolids = flag("Include Initial Solids");
    m_DoParticleSolids = flag("Use Material Point Method");
    m_DoInitialStability = flag("Include Initial Stability");
    m_DoSeismic = flag("Include Seismic Trigger");
    m_ElasticModulus = GetOptionDouble("Elastic Modulus");
    m_ShearModulus = GetOptionDouble("Shear Modulus");
    m_DragMult = GetOptionDouble("Drag coefficient multiplier");
    m_ReynolldsMult = GetOptionDouble("Reynolds Number Multiplier");
    m_InitialStabMargin = GetOptionDouble("Initial Stability Margin");
    m_DoOutputTiff = flag("Output GeoTIFF format");
    m_DoOutputOnlyHV = flag("Output Max Height/Vel only");
    m_DoOutputTotals = flag("Output totals");
    m_DoOutputHydrographs = flag("Output hydrographs");
    m_DoOutputTimeseries = flag("Output timeseries");
    // An interval of 0 or below becomes 1, which means a report at every step.
    m_DoOutputTimeseriesEvery = std::max(1, GetOptionInt("Report every"));
    m_DoOutputParticleTimeseriesEvery = std::max(1, GetOptionInt("Report particles every"));
    m_DoOutputTimeseriesH = flag("Output timeseries of H");
    m_DoOutputTimeseriesHS = flag("Output timeseries of HS");
    m_DoOutputTimeseriesHT = flag("Output timeseries of HT (total height)");
    m_DoOutputTimeseriesSFRAC = flag("Output timeseries of SFRAC");
    m_DoOutputTimeseriesV = flag("Output timeseries of V");
    m_DoOutputTimeseriesVS = flag("Output timeseries of VS");
    m_DoOutputTimeseriesVT = flag("Output timeseries of HT (total averaged velocity)");
    m_DoOutputTimeseriesInfil = flag("Output timeseries of Infil");
    m_DoOutputTimeseriesGWH = flag("Output timeseries of GWH");
    // These three outlive a run, so they are reset here for the new one.
    m_SetOutputArrays = false;
    m_HydroFileFailed = false;
    m_TotalsFileFailed = false;
    // Checked before the maps are read, so a wrong folder ends the run early.
    RequireOutputFolder();

    AddMessage("Reading maps", 2);
    const QString &dir = m_Dir_Maps;
    if (m_SimulateSubSection) {
        AddMessage("Selection of SubSection", 2);
        SetMaskMap(InputPath(dir, "MASK"), m_SimulateSubSectionIndex);
    }

    // Switch names as in the map table; the maps SF and Y are members.
    const bool inf = m_DoInfiltration, hyd = m_DoHydrology, ero = m_DoErosion, ent = m_DoEntrainment,
               ss = m_DoSlopeStability, sf = m_DoSlopeFailure, iw = m_DoInitialWater, is = m_DoInitialSolids;
    auto file = [&](const char *option) { return GetMapWithMultByName(dir, option, 1.0); };
    auto zero = [&]() { return GetMap(0.0f); };
    // Each member gets a map of its own, so writing to one never changes another.
    auto zeros = [&](std::initializer_list<cTMap **> members) {
        for (cTMap **m : members) {
            *m = zero();
        }
    };

    DEM = GetBaseMap(InputPath(dir, "DEM"));
    // A separate map from the same file, scaled by the option's multiplier, while DEM keeps the
    // values as read.
    DEMM = file("DEM");
    zeros({&MUI, &MUIH, &MUIUX, &MUIUY, &MUIHALL, &MUIHS});
    N = file("Manning");
    zeros({&SLOPE, &HILLSHADE, &RAIN, &OUTLETS, &LOC_R, &LOC_C, &HF, &Q, &VFX, &VFY, &HS, &VSX, &VSY});
    if (m_DoOutputTimeseriesHT) {
        HT = zero();
    }
    if (m_DoOutputTimeseriesVT) {
        VT = zero();
    }
    zeros({&VELF, &VELS, &SFrac, &HFMax, &HSMax, &HTMax, &VTMax, &VFMax, &VSMax, &SFracMax, &FLOWTIMING,
           &FLOWDURATION, &DTREQ, &QFOUT});
    // From here on the switches decide which maps exist. A map whose block is skipped stays null,
    // so code that uses it must test the same switches.
    if (inf && !hyd) {
        KSATTOPSIMPLE = file("KSatSimple");
    }
    if (inf || hyd) {
        CLAY = file("Clay");
        SAND = file("Sand");
        GRAVEL = file("Gravel");
        ORGANIC = file("Organic");
        DENSITY = file("Density");
        BUILDING = file("Building Cover");
        SD = file("Soil Depth");
        GW_US = file("Theta Initial");
        zeros({&THETAS, &KSAT_T, &INFIL, &INFILTOTAL, &SURFACESTORAGE, &CANOPYSTORAGE, &EVAPOTRANSPIRATION});
    }
    if (hyd) {
        SMAX_CANOPY = file("SMAX Canopy");
        SMAX_SURFACE = file("SMAX Surface");
        GW_S = file("Ground Water Height");
        zeros({&THETAR, &KSAT_B, &SWR_A, &SWR_B});
    }
    // Erosion counts here only with hydrology; the loose material layer needs initial solids, or
    // hydrology with slope failure. Inputs of whichever of the two is off become zero maps, so the
    // whole group is non-null once the block runs.
    if ((hyd && ero) || (ent && (is || (hyd && sf)))) {
        zeros({&D50, &D90, &Y, &HARDCOVER});
        if (ero) {
            VEGCOVER = file("Vegetation Cover");
            VEGH = file("Vegetation Height");
            COH = file("Cohesion Top");
            CHCOH = m_DoChannel ? file("Cohesion Channel") : zero();
        } else {
            zeros({&VEGCOVER, &VEGH, &COH, &CHCOH});
        }
        if (ent) {
            MIFA = file("Material Internal Friction Angle");
            MROCKSIZE = file("Material Rocksize");
            MDENSITY = file("Material Density Bottom");
            MD = file("Material Depth");
            MDN = file("Material Depth");
        } else {
            zeros({&MIFA, &MROCKSIZE, &MDENSITY, &MD, &MDN});
        }
    }
    if (m_DoGroundWater) {
        GWOUT = zero();
    }
    // Without channels these three are still made, as zeros, but QCH and the channel flow maps
    // stay null.
    if (m_DoChannel) {
        // Cut like every other map, so that channels and outlets keep their cells.
        CH_M = GetMap(InputPath(dir, "Channel"));
        CH_WIDTH = file("Channel Width");
        CH_HEIGHT = file("Channel Depth");
        zeros({&QCH, &CHHF, &CHVFX, &CHHS, &CHVSX});
    } else {
        zeros({&CH_M, &CH_WIDTH, &CH_HEIGHT});
    }
    if (ss) {
        COHESION = GetMapWithMultByName(dir, "Cohesion Bottom", 1000.0);
        IFA = file("Internal Friction Angle");
        DENSITY_BOTTOM = file("Density Bottom");
        ROCKSIZE = file("Rocksize");
    }
    if (iw) {
        INITIALHF = file("Initial Fluid Height");
        INITIALHFPART = zero();
    }
    if (is) {
        INITIALHS = file("Initial Solid Height");
        INITIALIFA = file("Initial Solid IFA");
        INITIALRS = file("Initial Solid Rocksize");
        INITIALD = file("Initial Solid Density");
        // Has to follow the reading of INITIALHF and INITIALHS, as the split reads both.
        if (m_DoParticleSolids && iw) {
            SplitInitialWater();
        }
        INITIALCOH = file("Initial Cohesion");
    }
    if (ss || is) {
        QSOUT = zero();
    }
    // The stability maps need hydrology as well as slope stability; the switch for slope failure
    // alone creates none of them.
    if (ss && hyd) {
        SF = zero();
        SFMIN = GetMap(1000.0f);
        SFC = zero();
        if (m_DoSeismic) {
            PGA = file("Peak Ground Accaleration");
        }
        if (sf) {
            zeros({&SLOPEFAILURETEMP, &SLOPEFAILURE, &SLOPEFAILURETOTAL});
        }
    }
}

// Moves the water of a cell rather than copying it, so the sum of the two maps is unchanged. With
// 0.4 of water, a cell with 1.2 of solids ends with 0 in INITIALHF and 0.4 in INITIALHFPART; a
// cell without solids keeps its 0.4 and gets 0.
void KRZModel::SplitInitialWater()
{
    for (size_t i = 0; i < DEM->data.nr_cells(); i++) {
        if (DEM->data.is_mv(i)) {
            continue;
        }
        float &hf = INITIALHF->data.cell(i);
        float &part = INITIALHFPART->data.cell(i);
        if (INITIALHS->data.cell(i) > 1e-7f) {
            part = hf;
            hf = 0.0f;
        } else {
            part = 0.0f;
        }
    }
}
