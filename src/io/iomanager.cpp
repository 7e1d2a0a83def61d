/*
 * Gives scripts their file functions for tables, vectors, maps, band lists and point clouds.
 * Relative names pass through ASPath, which puts a process-wide default directory in front, kept
 * under one mutex; the vector, map and point cloud loaders for absolute paths skip that step.
 * Vector and map savers pick the format from the file name's ending. The SaveThis functions touch
 * no file: they return an empty object that carries its name and the functions to write and read
 * it later. IOScriptFunctions pairs each C++ function with its script declaration, and
 * SetScriptFunctions registers the pairs.
 */
#include "io/iomanager.h"

#include "common/error/krzerror.h"
#include "io/gdal/iogdal.h"
#include "io/gdal/iogdalshape.h"
#include "io/pdal/iopdal.h"
#include "io/table/matrixtable.h"
#include "scripting/scriptengine.h"
#include "scripting/scriptmanager.h"
#include "spatial/geo/pointcloud/pointcloud.h"
#include "spatial/geo/raster/ctmap.h"
#include "spatial/geo/shapes/shapefile.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <angelscript/scriptarray.h>

#include <iostream>

namespace
{

// Guards both strings below, since one QString must not be assigned in one thread while another
// copies it. The mutex is not recursive: calling GetASDir or ASPath while holding it would block
// for good.
QMutex ASDirMutex;
QString AS_DIR;
QString AS_DIR_Org;

// Failures that scripts report softly: to script output and to the log.
void ScriptFailure(const QString &message)
{
    AddMessageS(message, 0);
    AddMessage(message, 0);
}

// The caller owns the result. When readRaster throws, the language frees the memory of the
// unfinished object, so nothing leaks and the exception passes on.
cTMap *NewMap(const QString &path)
{
    return new cTMap(readRaster(path));
}

PointCloud *LoadPointCloud(const QString &path)
{
    PointCloud *cloud = ReadPointCloud(path);
    if (cloud == nullptr) {
        ScriptFailure(QStringLiteral("Could not read Point Cloud from file: ") + path);
        // The thrown value is a plain int, so a handler for std::exception does not catch it.
        throw 1;
    }
    return cloud;
}

// The array type of the running script, or null after a level-0 message.
asITypeInfo *ScriptArrayType(const char *declaration, const char *function)
{
    // AngelScript keeps the active context per thread and gives null when that thread is not
    // executing a script.
    asIScriptContext *context = asGetActiveContext();
    if (context == nullptr) {
        AddMessage(QString::fromLatin1(function) + QStringLiteral(" can only be called from a running script"), 0);
        return nullptr;
    }
    asITypeInfo *type = context->GetEngine()->GetTypeInfoByDecl(declaration);
    if (type == nullptr) {
        AddMessage(QString::fromLatin1(function) + QStringLiteral(": the script engine does not know the type ") +
                       QString::fromLatin1(declaration),
                   0);
    }
    // Still null after the message above, so callers need one test for both failures. The engine
    // keeps the reference to the type; callers must not release it.
    return type;
}

// The maps are copied into the array's elements and freed here.
CScriptArray *ToMapArray(asITypeInfo *type, QList<cTMap *> maps)
{
    CScriptArray *array = CScriptArray::Create(type, static_cast<asUINT>(maps.size()));
    // Create can give null. The loop is then skipped, but the maps are still freed below and the
    // caller gets null.
    for (int i = 0; array != nullptr && i < maps.size(); i++) {
        array->SetValue(static_cast<asUINT>(i), maps[i]);
    }
    qDeleteAll(maps);
    return array;
}

} // namespace

// ---------------------------------------------------------------------------
// Default directory

QString GetASDir()
{
    // The returned copy is made before the locker's destructor releases the mutex.
    QMutexLocker lock(&ASDirMutex);
    return AS_DIR;
}

QString GetASDirOrg()
{
    QMutexLocker lock(&ASDirMutex);
    return AS_DIR_Org;
}

void SetASDirs(const QString &dir)
{
    // One lock covers both assignments, so RestoreASDir cannot run between them and bring back the
    // previous directory.
    QMutexLocker lock(&ASDirMutex);
    AS_DIR = dir;
    AS_DIR_Org = dir;
}

void RestoreASDir()
{
    QMutexLocker lock(&ASDirMutex);
    AS_DIR = AS_DIR_Org;
}

QString ASPath(const QString &path)
{
    // The two parts are joined without a separator, so the directory has to end in one: "/data/"
    // and "dem.map" give "/data/dem.map", while "/data" would give "/datadem.map". With no
    // directory set, a relative path stays as it is.
    return QDir::isRelativePath(path) ? GetASDir() + path : path;
}

void AS_SetASDefaultPath(const QString &dir)
{
    // This replaces the saved copy too, so a later restore returns to this directory and not to an
    // earlier one.
    SetASDirs(dir);
}

void AS_RestoreASDefaultPath()
{
    RestoreASDir();
}

QString AS_GetASDefaultPath()
{
    return GetASDir();
}

QString AS_GetASDefaultPathOrg()
{
    return GetASDirOrg();
}

// ---------------------------------------------------------------------------
// Tables

MatrixTable *AS_LoadTableFromFileSep(const QString &s, const QString &s2)
{
    // Created before the read and returned whatever its outcome, so a script gets a table and not
    // null. The failure shows only in the messages.
    auto *table = new MatrixTable();
    const QString path = ASPath(s);
    if (!table->LoadAs(path, s2, false)) {
        ScriptFailure(QStringLiteral("Could not read table from file: ") + path);
    }
    return table;
}

MatrixTable *AS_LoadTableFromFile(const QString &s)
{
    return AS_LoadTableFromFileSep(s, QStringLiteral(","));
}

void AS_SaveTableToFileSep(MatrixTable *sh, const QString &s, const QString &s2)
{
    const QString path = ASPath(s);
    if (!sh->SaveAs(path, s2, true)) {
        ScriptFailure(QStringLiteral("Could not write table to file: ") + path);
    }
}

void AS_SaveTableToFile(MatrixTable *sh, const QString &s)
{
    std::cout << "write table " << s.toStdString() << std::endl;
    AS_SaveTableToFileSep(sh, s, QStringLiteral(","));
}

MatrixTable *AS_SaveThisTableToFile(const QString &s)
{
    std::cout << "savethistabletofile " << std::endl;
    auto *table = new MatrixTable();
    // The name is stored as given. The two functions below resolve it when they are called, so a
    // change of the default directory in between changes which file is meant.
    table->AS_FileName = s;
    table->AS_writeonassign = true;
    table->AS_writefunc = [](MatrixTable *t, QString name) { AS_SaveTableToFile(t, name); };
    table->AS_readfunc = [](QString name) { return AS_LoadTableFromFile(name); };
    std::cout << "savethistabletofile 2" << std::endl;
    return table;
}

// ---------------------------------------------------------------------------
// Vectors

ShapeFile *AS_LoadVectorFromFileAbsPath(const QString &s)
{
    // No default directory here: a relative path goes to LoadVector unchanged.
    return LoadVector(s);
}

ShapeFile *AS_LoadVectorFromFile(const QString &s)
{
    return LoadVector(ASPath(s));
}

QString VectorDriverFor(const QString &s)
{
    // "ESRI ShapeFile" names the same driver: GDAL ignores the case.
    QString driver = QStringLiteral("ESRI Shapefile");
    // The comparison is case-sensitive: "roads.kml" gives LIBKML, but "roads.KML" keeps the
    // Shapefile driver, as does a name of three characters or fewer.
    if (s.length() > 3) {
        const QString ending = s.right(4);
        if (ending == QLatin1String(".shp")) {
            driver = QStringLiteral("ESRI ShapeFile");
        } else if (ending == QLatin1String(".kml")) {
            driver = QStringLiteral("LIBKML");
        }
    }
    return driver;
}

void AS_SaveVectorToFileAbsolute(ShapeFile *sh, const QString &s)
{
    SaveVector(sh, s, VectorDriverFor(s));
}

void AS_SaveVectorToFile(ShapeFile *sh, const QString &s)
{
    // The path is resolved here because the function called uses it as given.
    AS_SaveVectorToFileAbsolute(sh, ASPath(s));
}

ShapeFile *AS_SaveThisVectorToFile(const QString &s)
{
    auto *shapes = new ShapeFile();
    // As with tables, the name stays unresolved until one of the functions below runs, and no file
    // is opened here.
    shapes->AS_FileName = s;
    shapes->AS_writeonassign = true;
    shapes->AS_writefunc = [](ShapeFile *f, QString name) { AS_SaveVectorToFile(f, name); };
    shapes->AS_readfunc = [](QString name) { return AS_LoadVectorFromFile(name); };
    return shapes;
}

// ---------------------------------------------------------------------------
// Maps

cTMap *AS_LoadMapFromFileAbsPath(const QString &s)
{
    return NewMap(s);
}

cTMap *AS_LoadMapFromFile(const QString &s)
{
    return NewMap(ASPath(s));
}

void AS_SaveMapToFileAbsolute(cTMap *m, const QString &s)
{
    // An absolute path comes back unchanged, while a relative one gets the default directory here
    // as well.
    const QString path = ASPath(s);
    QString format = QStringLiteral("GTIFF");
    // The path ends with s, so from four characters on the ending comes from the given name and
    // not from the directory. "dem.asc" gives AAIGRID; "dem.tiff" has the ending "tiff" and stays
    // GTIFF.
    if (s.length() > 3) {
        const QString ending = path.right(4);
        if (ending == QLatin1String(".map")) {
            format = QStringLiteral("PCRaster");
        } else if (ending == QLatin1String(".asc")) {
            format = QStringLiteral("AAIGRID");
        }
    }
    // The map is dereferenced, so m must not be null.
    writeRaster(*m, path, format);
}

void AS_SaveMapToFile(cTMap *m, const QString &s)
{
    // Trimming matters for the format as well: "out.map " would otherwise end in "map " and be
    // written as GeoTIFF under a name with a trailing space.
    AS_SaveMapToFileAbsolute(m, s.trimmed());
}

cTMap *AS_SaveThisMapToFile(const QString &s)
{
    auto *map = new cTMap();
    map->AS_FileName = s;
    map->AS_writeonassign = true;
    map->AS_writefunc = [](cTMap *m, QString name) { AS_SaveMapToFile(m, name); };
    map->AS_readfunc = [](QString name) { return AS_LoadMapFromFile(name); };
    // Scripts receive this object as a reference (Map &), where the other SaveThis functions
    // return a handle. A returned handle brings one counted reference with it, a returned
    // reference brings none.
    map->AS_refcount = 0;
    return map;
}

// ---------------------------------------------------------------------------
// File names

QString AS_GetFileDir(QString s)
{
    // The result has no trailing slash: "/data/run/dem.map" gives "/data/run". ASPath adds none
    // either, so a script has to append "/" before using the result as default directory.
    return QFileInfo(s).absolutePath();
}

QString AS_GetFileName(QString s)
{
    // For "/data/dem.v2.map" this gives "dem" and AS_GetFileExt gives ".v2.map", so the two
    // together make up the full file name again.
    return QFileInfo(s).baseName();
}

QString AS_GetFileExt(QString s)
{
    return QStringLiteral(".") + QFileInfo(s).completeSuffix();
}

// ---------------------------------------------------------------------------
// Band lists

QList<cTMap *> ReadMapBandList(const QString &s)
{
    return readRasterList(ASPath(s));
}

QList<cTMap *> ReadMapsByName(const QStringList &names)
{
    QList<cTMap *> maps;
    // The list holds plain pointers and would not free the maps by itself. The handler takes every
    // type because read failures throw an int.
    try {
        for (const QString &name : names) {
            std::cout << "get map " << name.toStdString() << std::endl;
            maps.append(NewMap(ASPath(name)));
        }
    } catch (...) {
        qDeleteAll(maps);
        throw;
    }
    return maps;
}

QStringList MapListNames(const QString &name, int count, int start, const QString &between)
{
    // The number goes before the last dot: "flow.map" with count 3, start 0 and "_" gives
    // "flow_0.map", "flow_1.map" and "flow_2.map". Without a dot, rest is empty and "flow" becomes
    // "flow_0".
    int split = name.lastIndexOf(QLatin1Char('.'));
    if (split < 0) {
        split = name.length();
    }
    const QString first = name.left(split);
    const QString rest = name.mid(split);
    QStringList names;
    // A count of zero or less gives an empty list.
    for (int i = 0; i < count; i++) {
        names << first + between + QString::number(start + i) + rest;
    }
    return names;
}

CScriptArray *LoadMapBandList(QString s)
{
    // Looked up before anything is read, so a call that cannot return an array does not load
    // rasters first.
    asITypeInfo *type = ScriptArrayType("array<Map>", "LoadMapBandList");
    if (type == nullptr) {
        return nullptr;
    }
    return ToMapArray(type, ReadMapBandList(s));
}

CScriptArray *LoadMapBandListFromStrings(CScriptArray *s)
{
    // The message names LoadMapBandList because scripts know both overloads by that name.
    asITypeInfo *type = ScriptArrayType("array<Map>", "LoadMapBandList");
    if (type == nullptr) {
        return nullptr;
    }
    QStringList names;
    for (asUINT i = 0; i < s->GetSize(); i++) {
        // At gives the address of the element itself. The cast holds only while the script type
        // string is registered as QString and s is an array of strings.
        names << *static_cast<const QString *>(s->At(i));
    }
    return ToMapArray(type, ReadMapsByName(names));
}

CScriptArray *GetMapBandListStrings(const QString &name, int count, int start, QString between)
{
    asITypeInfo *type = ScriptArrayType("array<string>", "GetMapListNames");
    if (type == nullptr) {
        return nullptr;
    }
    const QStringList names = MapListNames(name, count, start, between);
    CScriptArray *array = CScriptArray::Create(type, static_cast<asUINT>(names.size()));
    for (int i = 0; array != nullptr && i < names.size(); i++) {
        // SetValue takes a non-const pointer and names is const, hence the local copy. The array
        // assigns the string to its own element, so the copy may end with each turn.
        QString text = names[i];
        array->SetValue(static_cast<asUINT>(i), &text);
    }
    return array;
}

// ---------------------------------------------------------------------------
// Point clouds

PointCloud *AS_LoadPointCloudFromFileAbsPath(const QString &s)
{
    return LoadPointCloud(s);
}

PointCloud *AS_LoadPointCloudFromFile(const QString &s)
{
    return LoadPointCloud(ASPath(s));
}

void AS_SavePointCloudToFile(PointCloud *sh, const QString &s)
{
    // Goes through the function below, so both savers report the resolved path in the same
    // message.
    AS_SavePointCloudToFileAbsPath(sh, ASPath(s));
}

void AS_SavePointCloudToFileAbsPath(PointCloud *, const QString &s)
{
    ScriptFailure(QStringLiteral("Saving point clouds is not supported: ") + s);
}

PointCloud *AS_SaveThisPointCloudToFile(const QString &s)
{
    auto *cloud = new PointCloud();
    cloud->AS_FileName = s;
    cloud->AS_writeonassign = true;
    // Writing through this function ends in the message that saving is not supported, while the
    // read function loads the file normally.
    cloud->AS_writefunc = [](PointCloud *c, QString name) { AS_SavePointCloudToFile(c, name); };
    cloud->AS_readfunc = [](QString name) { return AS_LoadPointCloudFromFile(name); };
    return cloud;
}

// ---------------------------------------------------------------------------
// Declarations

const std::vector<IOScriptFunction> &IOScriptFunctions()
{
    // Built once, on the first call, and kept until the process ends, so the returned reference
    // stays valid. The engine cannot check a declaration against its function: parameters, their
    // order and the return type must be changed on both sides together. asFUNCTIONPR names the
    // full signature, so a mismatch with the C++ function itself fails to compile.
    static const std::vector<IOScriptFunction> table = {
        {"Table @LoadTable(const string &in s)",
         asFUNCTIONPR(AS_LoadTableFromFile, (const QString &), MatrixTable *)},
        {"void SaveTable(Table &in sh, const string &in s)",
         asFUNCTIONPR(AS_SaveTableToFile, (MatrixTable *, const QString &), void)},
        {"Table @LoadTable(const string &in s,const string &in s2)",
         asFUNCTIONPR(AS_LoadTableFromFileSep, (const QString &, const QString &), MatrixTable *)},
        {"void SaveTables(Table &in sh, const string &in s,const string &in s2)",
         asFUNCTIONPR(AS_SaveTableToFileSep, (MatrixTable *, const QString &, const QString &), void)},
        {"Table @SaveThisTable(const string &in s)",
         asFUNCTIONPR(AS_SaveThisTableToFile, (const QString &), MatrixTable *)},
        {"Shapes @LoadVectorAbsPath(const string &in s)",
         asFUNCTIONPR(AS_LoadVectorFromFileAbsPath, (const QString &), ShapeFile *)},
        {"Shapes @LoadVector(const string &in s)",
         asFUNCTIONPR(AS_LoadVectorFromFile, (const QString &), ShapeFile *)},
        {"void SaveVector(Shapes &in sh, const string &in s)",
         asFUNCTIONPR(AS_SaveVectorToFile, (ShapeFile *, const QString &), void)},
        {"void SaveVectorAbsPath(Shapes &in sh, const string &in s)",
         asFUNCTIONPR(AS_SaveVectorToFileAbsolute, (ShapeFile *, const QString &), void)},
        {"Shapes @SaveThisVector(const string &in s)",
         asFUNCTIONPR(AS_SaveThisVectorToFile, (const QString &), ShapeFile *)},
        {"Map @LoadMapAbsPath(const string &in s)",
         asFUNCTIONPR(AS_LoadMapFromFileAbsPath, (const QString &), cTMap *)},
        {"Map @LoadMap(const string &in s)", asFUNCTIONPR(AS_LoadMapFromFile, (const QString &), cTMap *)},
        {"void SaveMap(Map &in m, const string &in s)",
         asFUNCTIONPR(AS_SaveMapToFile, (cTMap *, const QString &), void)},
        {"void SaveMapAbsPath(Map &in m, const string &in s)",
         asFUNCTIONPR(AS_SaveMapToFileAbsolute, (cTMap *, const QString &), void)},
        {"Map &SaveThisMap(const string &in s)", asFUNCTIONPR(AS_SaveThisMapToFile, (const QString &), cTMap *)},
        {"void SetWorkDir(const string &in dir)", asFUNCTIONPR(AS_SetASDefaultPath, (const QString &), void)},
        {"void RestoreWorkDir()", asFUNCTIONPR(AS_RestoreASDefaultPath, (), void)},
        {"void CopyFile(string dir1, string file1, string dir2, string file2)",
         asFUNCTIONPR(CopyMap, (const QString &, const QString &, const QString &, const QString &), void)},
        {"void CopyFile(string path1, string path2)",
         asFUNCTIONPR(CopyMapByPath, (const QString &, const QString &), void)},
        {"string GetDir()", asFUNCTIONPR(AS_GetASDefaultPath, (), QString)},
        {"string GetDirOrg()", asFUNCTIONPR(AS_GetASDefaultPathOrg, (), QString)},
        {"string GetFileDir(string s)", asFUNCTIONPR(AS_GetFileDir, (QString), QString)},
        {"string GetFileName(string s)", asFUNCTIONPR(AS_GetFileName, (QString), QString)},
        {"string GetFileExt(string s)", asFUNCTIONPR(AS_GetFileExt, (QString), QString)},
        {"array<Map>@ LoadMapBandList(string s)", asFUNCTIONPR(LoadMapBandList, (QString), CScriptArray *)},
        {"array<Map>@ LoadMapBandList(array<string> &in s)",
         asFUNCTIONPR(LoadMapBandListFromStrings, (CScriptArray *), CScriptArray *)},
        {"array<string>@ GetMapListNames(string & in name, int count, int start = 0, string between = \"_\")",
         asFUNCTIONPR(GetMapBandListStrings, (const QString &, int, int, QString), CScriptArray *)},
        {"PointCloud @LoadPointCloudAbsPath(const string &in s)",
         asFUNCTIONPR(AS_LoadPointCloudFromFileAbsPath, (const QString &), PointCloud *)},
        {"PointCloud @LoadPointCloud(const string &in s)",
         asFUNCTIONPR(AS_LoadPointCloudFromFile, (const QString &), PointCloud *)},
        {"void SavePointCloud(PointCloud &in sh, const string &in s)",
         asFUNCTIONPR(AS_SavePointCloudToFile, (PointCloud *, const QString &), void)},
        {"void SavePointCloudAbsPath(PointCloud &in sh, const string &in s)",
         asFUNCTIONPR(AS_SavePointCloudToFileAbsPath, (PointCloud *, const QString &), void)},
        {"PointCloud @SaveThisPointCloud(const string &in s)",
         asFUNCTIONPR(AS_SaveThisPointCloudToFile, (const QString &), PointCloud *)},
    };
    return table;
}

void IOManager::SetScriptFunctions(ScriptManager *sm)
{
    for (const IOScriptFunction &row : IOScriptFunctions()) {
        // AngelScript resolves type names while registering, so Table, Shapes, Map, PointCloud,
        // string and array have to be known to the engine before this runs. The calling convention
        // fits free functions only; a member function would need another one.
        sm->m_Engine->RegisterGlobalFunction(row.declaration, row.function, asCALL_CDECL);
    }
}
