#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <angelscript.h>

#include <vector>

BEGIN_AS_NAMESPACE
class CScriptArray;
END_AS_NAMESPACE
class MatrixTable;
class PointCloud;
class ScriptManager;
class ShapeFile;
class cTMap;

// The file functions for scripts and their default folder.
class IOManager
{
public:
    IOManager() = default;

    // Declares every file function to the engine wrapper of sm.
    void SetScriptFunctions(ScriptManager *sm);

    QString ASDir;
};

// One declaration for scripts and the function behind it (native C calling
// convention).
struct IOScriptFunction
{
    const char *declaration;
    asSFuncPtr function;
};

// In the order in which SetScriptFunctions declares them.
const std::vector<IOScriptFunction> &IOScriptFunctions();

// The scripts' default directory and its saved copy, shared by every script
// job of the process. Safe from any thread; reads return copies.
QString GetASDir();
QString GetASDirOrg();
// Sets both.
void SetASDirs(const QString &dir);
// The default directory becomes the saved copy again.
void RestoreASDir();
// A relative path with the default directory in front; an absolute one as given.
QString ASPath(const QString &path);

// Tables. A table that cannot be read is returned empty; failures are logged
// at level 0 as script output and to the log, never thrown.
MatrixTable *AS_LoadTableFromFile(const QString &s);
void AS_SaveTableToFile(MatrixTable *sh, const QString &s);
MatrixTable *AS_LoadTableFromFileSep(const QString &s, const QString &s2);
void AS_SaveTableToFileSep(MatrixTable *sh, const QString &s, const QString &s2);
MatrixTable *AS_SaveThisTableToFile(const QString &s);

// Vectors; the loaders never return null and nothing is thrown.
ShapeFile *AS_LoadVectorFromFileAbsPath(const QString &s);
ShapeFile *AS_LoadVectorFromFile(const QString &s);
void AS_SaveVectorToFile(ShapeFile *sh, const QString &s);
// The OGR driver for a vector file: ".kml" LIBKML, anything else ESRI Shapefile.
QString VectorDriverFor(const QString &s);
// Writes with the driver that the extension chooses (VectorDriverFor).
void AS_SaveVectorToFileAbsolute(ShapeFile *sh, const QString &s);
ShapeFile *AS_SaveThisVectorToFile(const QString &s);

// Maps; read and write failures throw the integer 1 after a level-0 message.
cTMap *AS_LoadMapFromFileAbsPath(const QString &s);
cTMap *AS_LoadMapFromFile(const QString &s);
// s without its surrounding white space, then as AS_SaveMapToFileAbsolute.
void AS_SaveMapToFile(cTMap *m, const QString &s);
// Writes to ASPath(s); the last four characters choose the format,
// case-sensitively: ".map" PCRaster, ".asc" ASCII grid, anything else GeoTIFF.
void AS_SaveMapToFileAbsolute(cTMap *m, const QString &s);
// An empty map bound to the file s, with reference count 0.
cTMap *AS_SaveThisMapToFile(const QString &s);

// The default directory.
void AS_SetASDefaultPath(const QString &dir);
void AS_RestoreASDefaultPath();
QString AS_GetASDefaultPath();
QString AS_GetASDefaultPathOrg();

// File names. A relative s is taken from the working directory.
QString AS_GetFileDir(QString s);
// Without folder, up to the first ".".
QString AS_GetFileName(QString s);
// "." and everything after the file name's first "."; "." alone without one.
QString AS_GetFileExt(QString s);

// Band lists. The cores own nothing on failure: maps read before a failing
// read are freed and the exception passes on.
QList<cTMap *> ReadMapBandList(const QString &s);
QList<cTMap *> ReadMapsByName(const QStringList &names);
// name with between and start + i put before its last "." (or at its end).
QStringList MapListNames(const QString &name, int count, int start, const QString &between);
// Script arrays need the active script context; without one, or when the
// engine does not know the array type, they log at level 0 and give null.
CScriptArray *LoadMapBandList(QString s);
CScriptArray *LoadMapBandListFromStrings(CScriptArray *s);
CScriptArray *GetMapBandListStrings(const QString &name, int count, int start, QString between);

// Point clouds. A cloud that cannot be read is logged at level 0 (script
// output and log) and throws the integer 1. Point clouds are not written:
// the savers log that and create no file.
PointCloud *AS_LoadPointCloudFromFileAbsPath(const QString &s);
PointCloud *AS_LoadPointCloudFromFile(const QString &s);
void AS_SavePointCloudToFile(PointCloud *sh, const QString &s);
void AS_SavePointCloudToFileAbsPath(PointCloud *sh, const QString &s);
PointCloud *AS_SaveThisPointCloudToFile(const QString &s);
