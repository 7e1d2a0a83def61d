/*
 * Holds the table of model options and carries it between memory, run files and name=value option
 * lists. InitParameters has to fill the table first; after that an entry is reached by its
 * position or by its name, and its value is kept as text that the typed getters parse on each
 * call. Both loading a run file and listing one go through ReadRunFile, which matches lines to the
 * table by name without changing it. Loading then writes the matches into the table, while listing
 * formats them and leaves the table alone.
 */
#include "model/parameters/parametermanager.h"

#include "common/error/krzerror.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

namespace {

// Numbers are stored and written as %g text with 6 significant digits; QString::number
// keeps the point whatever the locale.
QString NumberText(double value) { return QString::number(value, 'g', 6); }

// First line of a saved run file. It starts with "[", so ReadRunFile skips it like a section
// heading and does not check its version.
const QString RUNFILE_HEADER = "[KELVAROZ RUNFILE VERSION 0.1a]";
// Appended to a parameter's name to form a separate list entry for its multiplier, such as
// "Rainfall_cal_mult=0.5". Run files do not use it; there the multiplier is a third field on the
// parameter's own line.
const QString MULT_SUFFIX = "_cal_mult";

QString MultEntry(const KRZParameter &p, double mult) { return p.m_Name + MULT_SUFFIX + "=" + NumberText(mult); }

// The reader splits at every "=", trims the fields and ends a line at a line end or a NUL.
bool ReadsBackUnchanged(const QString &text)
{
    // An "=" would cut the value short: "a=b" comes back as "a", and for an entry with a
    // multiplier "b" would be taken as the multiplier.
    for (const QChar c : {QChar('='), QChar('\n'), QChar('\r'), QChar(0)}) {
        if (text.contains(c)) {
            return false;
        }
    }
    // Blanks inside the text survive, so "a b" passes while " a" does not.
    return text == text.trimmed();
}

} // namespace

// Rebuilds the table with default values and multipliers, dropping earlier edits. The number after
// each row is its index, which the index accessors use, so a row inserted or removed in the middle
// shifts the later ones and callers that hold fixed indices must follow. Run files are matched by
// name and do not depend on the order.
void ParameterManager::InitParameters()
{
    m_Parameters.clear();
    // The path comes without a trailing slash. Qt needs the application object to exist before it
    // can give it, so the table must be built after that object.
    const QString dir = QCoreApplication::applicationDirPath() + "/";

    // A nameless label separates top-level groups. It still takes up an index, and it is left out
    // of run files and option lists because its name is empty.
    AddLabel(-1, "", "");  // 0
    AddLabel(0, "Settings", "Global, non-spatial settings for the simulation");  // 1
    AddLabel(1, "Time", "Temporal domain of simulation");  // 2
    // Start and end are in minutes but the timesteps below are in seconds: the default span of 100
    // minutes is 6000 s, or 600 default timesteps.
    AddParameter(2, KRZ_PARAMETER_FLOAT, "Start Time", {}, "Starting time for the simulation (minutes)", 0.0, 0, 0, 0, false);  // 3
    AddParameter(2, KRZ_PARAMETER_FLOAT, "End Time", {}, "Ending time for the simulation (minutes)", 100.0, 0, 0, 0, false);  // 4
    AddParameter(2, KRZ_PARAMETER_FLOAT, "Timestep", {}, "Timestep for the simulation (seconds)", 10.0, 0, 0, 0, false);  // 5
    AddParameter(2, KRZ_PARAMETER_FLOAT, "Timestep Flow", {}, "Timestep for the flow simulation (seconds)", 1.0, 0, 0, 0, false);  // 6
    AddParameter(2, KRZ_PARAMETER_FLOAT, "Timestep Particle Flow", {}, "Timestep for the flow simulation (seconds)", 0.001, 0, 0, 0, false);  // 7
    AddLabel(1, "Processes", "Select the active processes during the simulation");  // 8
    // Switches pass their default as the text "0", which selects the text overload of
    // AddParameter. GetParameterValueBool reads it as false.
    AddParameter(2, KRZ_PARAMETER_BOOL, "Include Infiltration", {}, "Include Infiltration", "0", 0, 0, 0, false);  // 9
    AddParameter(2, KRZ_PARAMETER_BOOL, "Include Hydrology", {}, "Include Infiltration and surface storages", "0", 0, 0, 0, false);  // 10
    AddParameter(2, KRZ_PARAMETER_BOOL, "Include Evapotranspiration", {}, "Include Evapotranspiration", "0", 0, 0, 0, false);  // 11
    AddParameter(2, KRZ_PARAMETER_BOOL, "Include GroundWater Flow", {}, "Include Ground water flow", "0", 0, 0, 0, false);  // 12
    AddParameter(2, KRZ_PARAMETER_BOOL, "Include Channel", {}, "Include 1-d Channel Network water flow", "0", 0, 0, 0, false);  // 13
    AddParameter(2, KRZ_PARAMETER_BOOL, "Include Erosion", {}, "Include surface sediment erosion", "0", 0, 0, 0, false);  // 14
    AddParameter(2, KRZ_PARAMETER_BOOL, "Include Loose Material Layer", {}, "Describe a saturated layer of loose material on top of soil", "0", 0, 0, 0, false);  // 15
    AddParameter(2, KRZ_PARAMETER_BOOL, "Include Slope Stability", {}, "Include Slope Stability", "0", 0, 0, 0, false);  // 16
    AddParameter(2, KRZ_PARAMETER_BOOL, "Include Slope Failure", {}, "Include Slope Failure", "0", 0, 0, 0, false);  // 17
    AddParameter(2, KRZ_PARAMETER_BOOL, "Include Initial Stability", {}, "Include Initial Stability", "0", 0, 0, 0, false);  // 18
    AddParameter(2, KRZ_PARAMETER_BOOL, "Include Initial Water", {}, "Include Initial water", "0", 0, 0, 0, false);  // 19
    AddParameter(2, KRZ_PARAMETER_BOOL, "Include Initial Solids", {}, "Include Initial solids", "0", 0, 0, 0, false);  // 20
    AddParameter(2, KRZ_PARAMETER_BOOL, "Include Seismic Trigger", {}, "Include Seismic Trigger", "0", 0, 0, 0, false);  // 21
    AddLabel(1, "Flow Settings", "Numerical Settings for Flow Simulation");  // 22
    AddParameter(2, KRZ_PARAMETER_BOOL, "Use Material Point Method", {}, "Simulate Solids using Material Point Method", "0", 0, 0, 0, false);  // 23
    AddLabel(1, "Memory Settings", "Memory Settings");  // 24
    AddParameter(2, KRZ_PARAMETER_BOOL, "Limit Memory Usage", {}, "Limits memory usage by showing less output during the simulation (can aid simulation of larger areas", "0", 0, 0, 0, false);  // 25
    AddParameter(2, KRZ_PARAMETER_BOOL, "Simulate Subsection", {}, "simulate only a subset of the input data (requires a mask input map)", "0", 0, 0, 0, false);  // 26
    // An integer default passes through the double overload, where 1.0 becomes "1", which toInt
    // can read. Six significant digits keep whole numbers plain up to 999999; 1000000 would become
    // "1e+06", which toInt rejects.
    AddParameter(2, KRZ_PARAMETER_INT, "SubSection Value", {}, "The value within the mask input map for which to perform the simulation", 1.0, 0, 0, 0, false);  // 27
    AddLabel(-1, "", "");  // 28
    AddLabel(0, "Parameters", "Global, physical parameters for the simulation");  // 29
    AddLabel(1, "Water Flow", "Physical parameters for water flow");  // 30
    AddParameter(2, KRZ_PARAMETER_FLOAT, "Drag coefficient multiplier", {}, "Multiplier for the drag coefficient", 1.0, 0, 0, 0, false);  // 31
    AddParameter(2, KRZ_PARAMETER_FLOAT, "Reynolds Number Multiplier", {}, "Reynollds number multiplier", 1.0, 0, 0, 0, false);  // 32
    AddLabel(1, "Solid Flow", "Physical parameters for solid flow");  // 33
    AddParameter(2, KRZ_PARAMETER_FLOAT, "Initial Stability Margin", {}, "Initial Stability Margin (-)", 0.005, 0, 0, 0, false);  // 34
    // Stored as "1e+09". The double getter reads this form, the integer getter does not.
    AddParameter(2, KRZ_PARAMETER_FLOAT, "Elastic Modulus", {}, "Elastic Modulus (mPa)", 1e+09, 0, 0, 0, false);  // 35
    AddParameter(2, KRZ_PARAMETER_FLOAT, "Shear Modulus", {}, "Shear Modulus (mPa)", 1e+09, 0, 0, 0, false);  // 36
    AddParameter(2, KRZ_PARAMETER_FLOAT, "particle fractional dimension", {}, "fraction of cell size to use for particle volume (-)", 0.1, 0, 0, 0, false);  // 37
    AddLabel(1, "Numerical", "Numerical settings for ");  // 38
    AddLabel(-1, "", "");  // 39
    AddLabel(0, "Time Input", "Temporal input describing climate and other boundary conditions");  // 40
    AddLabel(1, "TimeInput Directory", "Folder containing temporal input");  // 41
    // The label above has the same name. Lookups by name skip labels, so a run-file line
    // "TimeInput Directory=..." reaches this entry.
    AddParameter(2, KRZ_PARAMETER_DIR, "TimeInput Directory", {}, "", dir + "time/", 0, 0, 0, false);  // 42
    AddLabel(1, "Climate Input", "Files containing timeseries describing weather");  // 43
    // The first row with a multiplier: 1 to begin with, bounds 0.001 and 999. With its defaults it
    // is saved as "Rainfall=rain=1". The bounds are only stored with the entry; no method here
    // compares a value or multiplier with them.
    AddParameter(2, KRZ_PARAMETER_FILE, "Rainfall", {}, "", "rain", 0.001, 999, 1, true);  // 44
    AddParameter(2, KRZ_PARAMETER_FILE, "Temperature", {}, "", "temp", 0.001, 999, 1, true);  // 45
    AddParameter(2, KRZ_PARAMETER_FILE, "Radiation", {}, "", "rad", 0.001, 999, 1, true);  // 46
    AddParameter(2, KRZ_PARAMETER_FILE, "Wind", {}, "", "wind", 0.001, 999, 1, true);  // 47
    AddParameter(2, KRZ_PARAMETER_FILE, "Vapor Pressure", {}, "", "vap", 0.001, 999, 1, true);  // 48
    AddParameter(2, KRZ_PARAMETER_FILE, "ndvi", {}, "", "ndvi", 0.001, 999, 1, true);  // 49
    AddLabel(-1, "", "");  // 50
    AddLabel(0, "Input Maps", "Spatial input data that describes terrain, surface properties and boundary conditions");  // 51
    AddLabel(1, "Map Directory", "Folder containing input maps");  // 52
    AddParameter(2, KRZ_PARAMETER_DIR, "Map Directory", {}, "", dir + "maps/", 0, 0, 1, false);  // 53
    AddLabel(1, "Topography", "Topography maps");  // 54
    // The elevation, mask and channel direction rows have no multiplier, so a third field on their
    // run-file lines is ignored.
    AddParameter(2, KRZ_PARAMETER_MAP, "DEM", {"Elevation Model"}, "Elevation model (meters)", "dem.map", 0, 0, 1, false);  // 55
    AddParameter(2, KRZ_PARAMETER_MAP, "MASK", {"MASK"}, "indicates the subsection to be simulated. Only required when this option is selected. Otherwise missing values within the DEM are used for masking.", "mask.map", 0, 0, 1, false);  // 56
    AddLabel(1, "Channels", "Channels");  // 57
    // These cells hold direction codes, not quantities. Scaling them would turn one direction into
    // another, unlike the widths and depths below, which do take a multiplier.
    AddParameter(2, KRZ_PARAMETER_MAP, "Channel", {"Channel Mask"}, "Channel network as a local drain direction map; outlet cells have the value 5", "channelldd.map", 0, 0, 1, false);  // 58
    AddParameter(2, KRZ_PARAMETER_MAP, "Channel Width", {"Channel Width"}, "Channel Width (meters)", "channelwidth.map", 0.001, 999, 1, true);  // 59
    AddParameter(2, KRZ_PARAMETER_MAP, "Channel Depth", {"Channel Depth"}, "Channel Depth (meters)", "channeldepth.map", 0.001, 999, 1, true);  // 60
    AddLabel(1, "Surface", "Surface (Land use/Land Cover) description");  // 61
    AddParameter(2, KRZ_PARAMETER_MAP, "Manning", {"Mannings N"}, "Mannings N", "n.map", 0.001, 999, 1, true);  // 62
    AddParameter(2, KRZ_PARAMETER_MAP, "Building Cover", {"Building Cover"}, "Building Cover", "buildingcover.map", 0.001, 999, 1, true);  // 63
    AddParameter(2, KRZ_PARAMETER_MAP, "Road Width", {"Road Width"}, "Road Width", "roadwidth.map", 0.001, 999, 1, true);  // 64
    AddParameter(2, KRZ_PARAMETER_MAP, "Vegetation Height", {"Vegetation Canopy Height"}, "Vegetation Canopy Height", "vegheight.map", 0.001, 999, 1, true);  // 65
    AddParameter(2, KRZ_PARAMETER_MAP, "Vegetation Cover", {"Vegetation Cover"}, "Vegetation Cover", "vegcover.map", 0.001, 999, 1, true);  // 66
    AddParameter(2, KRZ_PARAMETER_MAP, "SMAX Surface", {"Maximum Surfa. Storage"}, "Maximum Surfa. Storage", "smaxsurface.map", 0.001, 999, 1, true);  // 67
    AddParameter(2, KRZ_PARAMETER_MAP, "SMAX Canopy", {"Maximum Canopy Storage"}, "Maximum Canopy Storage", "smaxcanopy.map", 0.001, 999, 1, true);  // 68
    AddLabel(1, "SubSurface", "SubSurface description");  // 69
    AddParameter(2, KRZ_PARAMETER_MAP, "KSatSimple", {"Simple Ksat Substraction Value"}, "Simple Ksat Substraction Value (mm/h)", "ksatsimple.map", 0.001, 999, 1, true);  // 70
    AddParameter(2, KRZ_PARAMETER_MAP, "Clay", {"Clay content"}, "Clay content (fraction)", "clay.map", 0.001, 999, 1, true);  // 71
    AddParameter(2, KRZ_PARAMETER_MAP, "Sand", {"Sand content"}, "Sand content (fraction)", "sand.map", 0.001, 999, 1, true);  // 72
    AddParameter(2, KRZ_PARAMETER_MAP, "Gravel", {"Gravel content"}, "Gravel content", "gravel.map", 0.001, 999, 1, true);  // 73
    AddParameter(2, KRZ_PARAMETER_MAP, "Organic", {"Organic Matter"}, "Organic Matter", "om.map", 0.001, 999, 1, true);  // 74
    AddParameter(2, KRZ_PARAMETER_MAP, "Density", {"Density"}, "Density", "density.map", 0.001, 999, 1, true);  // 75
    AddParameter(2, KRZ_PARAMETER_MAP, "Soil Depth", {"Soil Depth"}, "Soil Depth (m)", "soildepth.map", 0.001, 999, 1, true);  // 76
    AddParameter(2, KRZ_PARAMETER_MAP, "Ground Water Height", {"Ground Water Height"}, "Ground Water Height", "gwh.map", 0.001, 999, 1, true);  // 77
    AddParameter(2, KRZ_PARAMETER_MAP, "Theta Initial", {"Theta Initial"}, "Theta Initial", "thetaieff.map", 0.001, 999, 1, true);  // 78
    AddParameter(2, KRZ_PARAMETER_MAP, "Cohesion Top", {"Cohesion Top Soil"}, "Cohesion Top soil Layer", "cohtop.map", 0.001, 999, 1, true);  // 79
    AddParameter(2, KRZ_PARAMETER_MAP, "Cohesion Channel", {"Cohesion Channel"}, "Cohesion Top soil Layer within Channel", "cohch.map", 0.001, 999, 1, true);  // 80
    AddParameter(2, KRZ_PARAMETER_MAP, "Aggregate Stability", {"Aggregate Stability"}, "Aggregate Stability", "aggrst.map", 0.001, 999, 1, true);  // 81
    AddParameter(2, KRZ_PARAMETER_MAP, "Internal Friction Angle", {"Internal Friction Angle"}, "Internal Friction Angle", "ifa.map", 0.001, 999, 1, true);  // 82
    AddParameter(2, KRZ_PARAMETER_MAP, "Cohesion Bottom", {"Cohesion Bottom"}, "Cohesion Bottom", "coh.map", 0.001, 999, 1, true);  // 83
    AddParameter(2, KRZ_PARAMETER_MAP, "Density Bottom", {"Density Bottom"}, "Density Bottom", "densityb.map", 0.001, 999, 1, true);  // 84
    AddParameter(2, KRZ_PARAMETER_MAP, "Rocksize", {"Rocksize"}, "Rocksize", "rocksize.map", 0.001, 999, 1, true);  // 85
    AddParameter(2, KRZ_PARAMETER_MAP, "Material Depth", {"Material Depth"}, "Depth of saturated material on top of soil", "materialdepth.map", 0.001, 999, 1, true);  // 86
    AddParameter(2, KRZ_PARAMETER_MAP, "Material Internal Friction Angle", {"Material Internal Friction Angle"}, "Material Internal Friction Angle", "materialifa.map", 0.001, 999, 1, true);  // 87
    AddParameter(2, KRZ_PARAMETER_MAP, "Material Density Bottom", {"Material Density Bottom"}, "Material Density Bottom", "materialdensity.map", 0.001, 999, 1, true);  // 88
    AddParameter(2, KRZ_PARAMETER_MAP, "Material Rocksize", {"Material Rocksize"}, "Material Rocksize", "materialrocksize.map", 0.001, 999, 1, true);  // 89
    // The six second-layer rows name the same default files as the first layer, so both layers
    // point to the same maps until these values are changed.
    AddParameter(2, KRZ_PARAMETER_MAP, "Clay2", {"Clay content 2nd Layer"}, "Clay content (fraction) for second layer", "clay.map", 0.001, 999, 1, true);  // 90
    AddParameter(2, KRZ_PARAMETER_MAP, "Sand2", {"Sand content 2nd Layer"}, "Sand content (fraction) for second layer", "sand.map", 0.001, 999, 1, true);  // 91
    AddParameter(2, KRZ_PARAMETER_MAP, "Gravel2", {"Gravel content 2nd Layer"}, "Gravel content for second layer", "gravel.map", 0.001, 999, 1, true);  // 92
    AddParameter(2, KRZ_PARAMETER_MAP, "Organic2", {"Organic Matter 2nd Layer"}, "Organic Matter for second layer", "om.map", 0.001, 999, 1, true);  // 93
    AddParameter(2, KRZ_PARAMETER_MAP, "Density2", {"Density 2nd Layer"}, "Density for second layer", "density.map", 0.001, 999, 1, true);  // 94
    AddParameter(2, KRZ_PARAMETER_MAP, "Soil Depth2", {"Soil Depth 2nd Layer"}, "Soil Depth (m) for second layer", "soildepth.map", 0.001, 999, 1, true);  // 95
    AddLabel(1, "Boundary Conditions", "Boundary conditions for simulation");  // 96
    AddParameter(2, KRZ_PARAMETER_MAP, "Initial Fluid Height", {"Initial Fluid Heigh"}, "Initial Fluid Heigh", "initialfh.map", 0.001, 999, 1, true);  // 97
    AddParameter(2, KRZ_PARAMETER_MAP, "Initial Solid Height", {"Initial Solid Height"}, "Initial Solid Height", "initialsh.map", 0.001, 999, 1, true);  // 98
    AddParameter(2, KRZ_PARAMETER_MAP, "Initial Solid Density", {"Initial Solid Density"}, "Initial Solid Density", "initialsd.map", 0.001, 999, 1, true);  // 99
    AddParameter(2, KRZ_PARAMETER_MAP, "Initial Solid IFA", {"Initial Solid IFA"}, "Initial Solid IFA", "initialsifa.map", 0.001, 999, 1, true);  // 100
    AddParameter(2, KRZ_PARAMETER_MAP, "Initial Solid Rocksize", {"Initial Solid Rocksize"}, "Initial Solid Rocksize", "initialsrocksize.map", 0.001, 999, 1, true);  // 101
    AddParameter(2, KRZ_PARAMETER_MAP, "Initial Cohesion", {"Initial Solid Cohesion"}, "Initial Solid Cohesion", "initialscohesion.map", 0.001, 999, 1, true);  // 102
    AddLabel(1, "Seismic", "Boundary conditions for seismic activity");  // 103
    AddParameter(2, KRZ_PARAMETER_MAP, "Peak Ground Accaleration", {"Peak Ground Accaleration (m/s2)"}, "Peak Ground Accaleration (m/s2)", "pga.map", 0.001, 999, 1, true);  // 104
    AddLabel(-1, "", "");  // 105
    AddLabel(0, "Output", "Both temporal and non-temporal (min, max or average) output settings for the model");  // 106
    AddLabel(1, "Output Directory", "Folder containing output maps and files");  // 107
    AddParameter(2, KRZ_PARAMETER_DIR, "Output Directory", {}, "", dir + "res/", 0, 0, 0, false);  // 108
    // Shares its name with the group label above. That is harmless because labels are never looked
    // up by name.
    AddLabel(1, "Output", "General output settings");  // 109
    AddParameter(2, KRZ_PARAMETER_BOOL, "Output GeoTIFF format", {}, "Output maps as GeoTiff (.tif) format, instead of PCRaster (.map)", "0", 0, 0, 0, false);  // 110
    AddParameter(2, KRZ_PARAMETER_BOOL, "Calculate Max per sub-step", {}, "Calculate max flow height/vel per calculation sub-step on the gpu (requires more memory)", "0", 0, 0, 0, false);  // 111
    AddParameter(2, KRZ_PARAMETER_BOOL, "Output Max Height/Vel only", {}, "Only output maps for maximum flow height/velocity", "0", 0, 0, 0, false);  // 112
    AddParameter(2, KRZ_PARAMETER_BOOL, "Output totals", {}, "Output totals to map and text file", "0", 0, 0, 0, false);  // 113
    AddParameter(2, KRZ_PARAMETER_BOOL, "Output hydrographs", {}, "Output hydrographs for indicated locations", "0", 0, 0, 0, false);  // 114
    AddLabel(1, "Timeseries", "output consisting of lists of maps");  // 115
    AddParameter(2, KRZ_PARAMETER_BOOL, "Output timeseries", {}, "Output timeseries", "0", 0, 0, 0, false);  // 116
    AddParameter(2, KRZ_PARAMETER_INT, "Report every", {}, "How ofter to report dynamic variables", 1.0, 0, 0, 0, false);  // 117
    AddParameter(2, KRZ_PARAMETER_INT, "Report particles every", {}, "How ofter to report particle variables", 1000.0, 0, 0, 0, false);  // 118
    AddParameter(2, KRZ_PARAMETER_BOOL, "Output timeseries of H", {}, "Output timeseries of H", "0", 0, 0, 0, false);  // 119
    AddParameter(2, KRZ_PARAMETER_BOOL, "Output timeseries of HS", {}, "Output timeseries of HS", "0", 0, 0, 0, false);  // 120
    // The part in parentheses belongs to the name and tells this entry from the averaged velocity
    // entry further down. Run files and options must spell it in full, since names are compared
    // whole.
    AddParameter(2, KRZ_PARAMETER_BOOL, "Output timeseries of HT (total height)", {}, "Output timeseries of Total Height", "0", 0, 0, 0, false);  // 121
    AddParameter(2, KRZ_PARAMETER_BOOL, "Output timeseries of SFRAC", {}, "Output timeseries of the solid fraction", "0", 0, 0, 0, false);  // 122
    AddParameter(2, KRZ_PARAMETER_BOOL, "Output timeseries of V", {}, "Output timeseries of V", "0", 0, 0, 0, false);  // 123
    AddParameter(2, KRZ_PARAMETER_BOOL, "Output timeseries of VS", {}, "Output timeseries of VS", "0", 0, 0, 0, false);  // 124
    AddParameter(2, KRZ_PARAMETER_BOOL, "Output timeseries of HT (total averaged velocity)", {}, "Output timeseries of Total Averaged Velocity", "0", 0, 0, 0, false);  // 125
    AddParameter(2, KRZ_PARAMETER_BOOL, "Output timeseries of Infil", {}, "Output timeseries of Infiltration", "0", 0, 0, 0, false);  // 126
    AddParameter(2, KRZ_PARAMETER_BOOL, "Output timeseries of GWH", {}, "Output timeseries of Ground Water Height", "0", 0, 0, 0, false);  // 127
}

// Leaves no valid index, so the getters give "", 0 or false and the setters return 1 until the
// table is built again.
void ParameterManager::Destroy() { m_Parameters.clear(); }

// Appends a heading row. Its value and default stay empty, and its position counts as an index
// like that of any other row.
void ParameterManager::AddLabel(int level, QString name, QString Description)
{
    KRZParameter p;
    p.m_Type = KRZ_PARAMETER_LABEL;
    p.m_level = level;
    p.m_Name = name;
    p.m_Description = Description;
    p.m_mult = 1.0;
    p.m_hasmult = false;
    m_Parameters.append(p);
}

// Takes a numeric default, turns it into text and hands over to the text overload, so both kinds
// of row are filled in one place. The text keeps 6 significant digits: 0.005 is stored as "0.005".
void ParameterManager::AddParameter(int level, ParamterType type, QString name, QList<QString> Labels,
                                    QString Description, double ValueDefault, double minrange, double maxrange,
                                    double mult, bool has_mult)
{
    AddParameter(level, type, name, Labels, Description, NumberText(ValueDefault), minrange, maxrange, mult,
                 has_mult);
}

// Appends at the end without checking for an existing name. Names must be unique among non-label
// rows, since a lookup by name stops at the first match.
void ParameterManager::AddParameter(int level, ParamterType type, QString name, QList<QString> Labels,
                                    QString Description, QString ValueDefault, double minrange, double maxrange,
                                    double mult, bool has_mult)
{
    KRZParameter p;
    p.m_Type = type;
    p.m_level = level;
    p.m_Name = name;
    p.m_Labels = Labels;
    p.m_Description = Description;
    p.m_ValueDefault = ValueDefault;
    // The value starts as the default. The default is kept separately so that SetAllDefault can
    // restore it after edits or a loaded run file.
    p.m_Value = ValueDefault;
    p.m_minrange = minrange;
    p.m_maxrange = maxrange;
    p.m_mult = mult;
    p.m_hasmult = has_mult;
    m_Parameters.append(p);
}

// To reset the multipliers as well, call InitParameters, which builds the rows anew.
void ParameterManager::SetAllDefault()
{
    for (KRZParameter &p : m_Parameters) {
        p.m_Value = p.m_ValueDefault;
    }
}

// Linear search from the front. The result can be 0 or more for a match, and -1 otherwise, which
// IsIndexValid also refuses.
int ParameterManager::FindParameter(const QString &name) const
{
    for (int i = 0; i < m_Parameters.size(); ++i) {
        const KRZParameter &p = m_Parameters.at(i);
        // Labels are passed over because several share their name with a parameter, for example
        // "Map Directory".
        if (p.m_Type != KRZ_PARAMETER_LABEL && p.m_Name == name) {
            return i;
        }
    }
    return -1;
}

// Index 0 is refused along with negative ones, as that row is the opening separator and holds no
// value. Other label rows pass the test and read as empty text.
bool ParameterManager::IsIndexValid(int index) const { return index >= 1 && index < m_Parameters.size(); }

// An unknown name and an entry with an empty value both give empty text, so the result alone does
// not tell them apart.
QString ParameterManager::GetParameterValueString(QString name) const
{
    const int i = FindParameter(name);
    return i < 0 ? QString() : m_Parameters.at(i).m_Value;
}

QString ParameterManager::GetParameterValueString(int index) const
{
    return IsIndexValid(index) ? m_Parameters.at(index).m_Value : QString();
}

double ParameterManager::GetParameterValueDouble(int index) const
{
    // QString::toDouble reads with a point whatever the locale, and gives 0 for no number.
    return IsIndexValid(index) ? m_Parameters.at(index).m_Value.toDouble() : 0.0;
}

// Parses strictly as a decimal integer. Text such as "1.5", "1e+06" or "" is no integer and gives
// 0.
int ParameterManager::GetParameterValueInt(int index) const
{
    return IsIndexValid(index) ? m_Parameters.at(index).m_Value.toInt(nullptr, 10) : 0;
}

// True only when the text parses as exactly 1. "true", "yes" and "2" all read as false, so
// switches must be written as "1" or "0".
bool ParameterManager::GetParameterValueBool(int index) const { return GetParameterValueInt(index) == 1; }

// Returns the stored number even where m_hasmult is false. The time settings, for example, give 0,
// which must not be applied as a factor, so check m_hasmult first.
double ParameterManager::GetParameterMultValueDouble(int index) const
{
    return IsIndexValid(index) ? m_Parameters.at(index).m_mult : 0.0;
}

// The other value setters end here after turning their argument into text. Returns 0 on success
// and 1 for an invalid index, in which case the table is unchanged. The text is stored as given,
// without a check against the entry's type.
int ParameterManager::SetParameterValue(int index, QString value)
{
    if (!IsIndexValid(index)) {
        return 1;
    }
    m_Parameters[index].m_Value = value;
    return 0;
}

int ParameterManager::SetParameterValue(int index, int value) { return SetParameterValue(index, QString::number(value)); }

// Rounds to 6 significant digits: 1234.5678 is stored as "1234.57", and that is what the getters
// and run files see from then on.
int ParameterManager::SetParameterValue(int index, double value) { return SetParameterValue(index, NumberText(value)); }

int ParameterManager::SetParameterValue(int index, bool value)
{
    // The explicit QString is needed. A plain string literal converts to bool in preference to
    // QString, so without it this overload would call itself without end.
    return SetParameterValue(index, QString(value ? "1" : "0"));
}

// Stores the multiplier for a valid index even if the entry has m_hasmult false; saving and
// listing then leave it out.
int ParameterManager::SetParameterMultValue(int index, double mult)
{
    if (!IsIndexValid(index)) {
        return 1;
    }
    m_Parameters[index].m_mult = mult;
    return 0;
}

// Parses a run file into (index, value, multiplier) records, appended in file order, and leaves
// the table untouched so that callers decide what to do with them. A name that occurs twice yields
// two records. For example, "Rainfall=rain=0.5" gives the index of Rainfall, the value "rain" and
// the multiplier 0.5.
bool ParameterManager::ReadRunFile(const QString &path, QList<RunFileEntry> *entries) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return false;
    }
    while (!file.atEnd()) {
        QByteArray bytes = file.readLine().trimmed();
        // Cut at the first NUL while the line is still raw bytes, so that nothing behind it
        // reaches the decoded text. Trimming alone does not remove NULs.
        const int nul = bytes.indexOf('\0');
        if (nul >= 0) {
            bytes.truncate(nul);
        }
        const QString line = QString::fromUtf8(bytes);
        // Skips blank lines, the header and section headings. The "[" test also drops a heading
        // that happens to contain "=".
        if (!line.contains('=') || line.startsWith('[')) {
            continue;
        }
        const QStringList fields = line.split('=');
        if (fields.size() < 2) {
            AddMessage("Could not read parameter in runfile : " + line, 0);
            continue;
        }
        // Names are compared with exact case after trimming. Lines for names the table lacks are
        // passed over silently, so such a file still loads.
        const int index = FindParameter(fields.at(0).trimmed());
        if (index < 0) {
            continue;
        }
        // A missing multiplier field means 1, not the multiplier now in the table. The value may
        // be empty: "DEM=" gives "".
        RunFileEntry entry{index, fields.at(1).trimmed(), 1.0};
        // Fields after the third are ignored, as is the third field of an entry without a
        // multiplier.
        if (m_Parameters.at(index).m_hasmult && fields.size() > 2) {
            bool ok = false;
            entry.mult = fields.at(2).trimmed().toDouble(&ok);
            if (!ok) {
                // Unreadable multiplier text counts as 0 and is reported, unlike a missing field,
                // which counts as 1. The value on the same line is still used.
                entry.mult = 0.0;
                AddMessage("Could not read multiplier value in runfile for parameter : " + line, 0);
            }
        }
        entries->append(entry);
    }
    return true;
}

// Writes the rows in table order, labels as "[name]" headings and the others as "name=value" or
// "name=value=multiplier". Returns 0 only once the finished file is in place, and 1 if opening,
// writing or the final commit fails.
int ParameterManager::SaveToRunFile(QString name) const
{
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed save
    // leaves an existing run file as it was.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        return 1;
    }
    QString text = RUNFILE_HEADER + "\n";
    for (const KRZParameter &p : m_Parameters) {
        if (p.m_Name.isEmpty()) {
            continue;
        }
        if (p.m_Type == KRZ_PARAMETER_LABEL) {
            // The bracket is what makes ReadRunFile skip this line, so a heading is never mistaken
            // for the parameter of the same name.
            text += "\n[" + p.m_Name + "]\n";
            continue;
        }
        // Kept in the format all run files share; the user is told what will not come back.
        if (!ReadsBackUnchanged(p.m_Name) || !ReadsBackUnchanged(p.m_Value)) {
            AddMessage("The value of parameter " + p.m_Name + " will not read back unchanged from runfile " + name +
                           " (it holds \"=\", a line end or blanks at either end): " + p.m_Value,
                       0);
        }
        text += p.m_Name + "=" + p.m_Value;
        // Written even when it is 1. It is rounded like other numbers, so a third is saved as
        // 0.333333 and loads back as that.
        if (p.m_hasmult) {
            text += "=" + NumberText(p.m_mult);
        }
        text += "\n";
    }
    file.write(text.toUtf8());
    // Errors from the write above are remembered by the file and make the commit fail, so its
    // result covers both steps.
    return file.commit() ? 0 : 1;
}

// Reads the whole file before changing anything, so a file that cannot be opened leaves the table
// as it was. Entries the file does not mention keep their present values rather than their
// defaults; call SetAllDefault or InitParameters first if leftovers are unwanted. If a name is
// repeated, its last line wins.
int ParameterManager::LoadFromRunFile(QString path)
{
    QList<RunFileEntry> entries;
    if (!ReadRunFile(path, &entries)) {
        return 1;
    }
    for (const RunFileEntry &e : entries) {
        // The index stays valid because nothing between the parsing and this loop adds or removes
        // rows.
        KRZParameter &p = m_Parameters[e.index];
        p.m_Value = e.value;
        // A line without a third field resets the multiplier to 1 here, even if the table held
        // another one.
        if (p.m_hasmult) {
            p.m_mult = e.mult;
        }
    }
    return 0;
}

// Lists the table's current state in table order as "name=value" texts. An entry with a multiplier
// is followed by a second text, as in "Rainfall=rain", "Rainfall_cal_mult=1".
QList<QString> ParameterManager::GetParameterList() const
{
    QList<QString> list;
    for (const KRZParameter &p : m_Parameters) {
        if (p.m_Name.isEmpty() || p.m_Type == KRZ_PARAMETER_LABEL) {
            continue;
        }
        list.append(p.m_Name + "=" + p.m_Value);
        if (p.m_hasmult && (p.m_Type == KRZ_PARAMETER_FILE || p.m_Type == KRZ_PARAMETER_MAP)) {
            list.append(MultEntry(p, p.m_mult));
        }
    }
    return list;
}

// Lists what a run file says, in the file's order, without loading it into the table. Parameters
// absent from the file are absent from the list too; no default or current value is filled in. A
// file that cannot be opened is reported and gives an empty list.
QList<QString> ParameterManager::GetParameterListFromFile(QString Path) const
{
    QList<QString> list;
    QList<RunFileEntry> entries;
    if (!ReadRunFile(Path, &entries)) {
        AddMessageS("Could not open runfile: " + Path, 0);
        return list;
    }
    for (const RunFileEntry &e : entries) {
        const KRZParameter &p = m_Parameters.at(e.index);
        // Here the multiplier text comes before its value, the reverse of GetParameterList, so
        // readers of both lists should go by name and not by position.
        if (p.m_hasmult) {
            list.append(MultEntry(p, e.mult));
        }
        list.append(p.m_Name + "=" + e.value);
    }
    return list;
}

// Options replace entries of the list and never add any. With the file line "Rainfall=rain=1", the
// options "Rainfall=storm|Rainfall_cal_mult=2" give "Rainfall_cal_mult=2" and "Rainfall=storm". If
// the file could not be opened the list is empty, and each well-formed option is reported as not
// found.
QList<QString> ParameterManager::GetParameterListFromFile(QString Path, QString ExtraOptions) const
{
    QList<QString> list = GetParameterListFromFile(Path);
    if (ExtraOptions.isEmpty()) {
        return list;
    }
    // A leading, trailing or doubled "|" yields an empty piece, which has no "=" and is reported
    // below, while the remaining options still apply.
    for (const QString &text : ExtraOptions.split('|')) {
        const QString option = text.trimmed();
        const QStringList parts = option.split('=');
        if (parts.size() < 2) {
            AddMessage("Could not read additional parameter :" + option, 0);
            continue;
        }
        bool found = false;
        for (QString &entry : list) {
            const QStringList entryFields = entry.split('=');
            // Names must match exactly. Only the option as a whole was trimmed, so "DEM = x.map"
            // has the name "DEM " with a blank and does not match "DEM".
            if (entryFields.size() >= 2 && entryFields.at(0) == parts.at(0)) {
                // The whole option text takes the entry's place, including anything after a second
                // "=". Only the first entry of that name is replaced.
                entry = option;
                found = true;
                break;
            }
        }
        if (!found) {
            AddMessage("Could not find additional parameter :" + option, 0);
        }
    }
    return list;
}
