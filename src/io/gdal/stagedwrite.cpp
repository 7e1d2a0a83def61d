/*
 * Builds a new data set in a temporary folder beside its destination and swaps it in by renaming,
 * so a failed write leaves the old one alone. A caller checks IsReady, writes to Path, closes the
 * data set and then calls Commit. Commit lists the old files, moves the new ones in and deletes
 * old files that were not replaced. A failed move or removal ends it at once, with the paths
 * concerned in m_FailedFrom and m_FailedTo.
 */
#include "io/gdal/stagedwrite.h"

#include <QDir>
#include <QFile>

#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal_priv.h>

#include <cstdio>

// Staging in the target's own directory keeps source and destination on one file system, which
// std::rename needs.
StagedWrite::StagedWrite(const QString &target)
    : m_Target(QFileInfo(target)), m_Folder(m_Target.absolutePath() + "/.krz-write-XXXXXX")
{
}

bool StagedWrite::IsReady() const
{
    return m_Target.absoluteDir().exists() && m_Folder.isValid();
}

// Keeps the target's file name, so side files that a driver names after it are already right when
// moved.
QString StagedWrite::Path() const
{
    return m_Folder.path() + "/" + m_Target.fileName();
}

namespace
{

const QDir::Filters AllEntries = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

} // namespace

// The old data set is still whole here: nothing has been moved yet.
QStringList StagedWrite::OldDatasetFiles() const
{
    const QString target = m_Target.absoluteFilePath();
    if (!QFileInfo::exists(target)) {
        return {};
    }
    // Probing the old target may fail; the quiet handler and the reset below keep that out of the
    // log and the caller's error state.
    CPLPushErrorHandler(CPLQuietErrorHandler);
    GDALDataset *ds = static_cast<GDALDataset *>(GDALOpenEx(target.toUtf8().constData(),
                                                            GDAL_OF_RASTER | GDAL_OF_VECTOR | GDAL_OF_READONLY,
                                                            nullptr, nullptr, nullptr));
    QStringList files;
    if (ds != nullptr) {
        char **list = ds->GetFileList();
        for (int i = 0; list != nullptr && list[i] != nullptr; i++) {
            files << QFileInfo(QString::fromUtf8(list[i])).absoluteFilePath();
        }
        CSLDestroy(list);
        GDALClose(ds);
    }
    CPLPopErrorHandler();
    CPLErrorReset();
    // Only the data set's own files: a list may name files it merely refers to.
    const QString dir = m_Target.absolutePath() + "/";
    // The closing dot matters: for /d/a.shp the prefix /d/a. takes a.dbf but not ab.dbf.
    const QString prefix = dir + m_Target.completeBaseName() + ".";
    const QString inside = target + "/";
    QStringList own;
    for (const QString &file : files) {
        if (file == target || file.startsWith(prefix) || file.startsWith(inside)) {
            own << file;
        }
    }
    return own;
}

// Stops at the first failure without undoing earlier moves. A folder with no folder at its
// destination is renamed whole and recorded as one entry.
bool StagedWrite::Move(const QString &from, const QString &to, QStringList &produced)
{
    const QFileInfo source(from);
    if (source.isDir() && !source.isSymLink() && QFileInfo(to).isDir()) {
        // rename(2) cannot replace a folder that holds files: merge into it.
        const QDir folder(from);
        for (const QString &name : folder.entryList(AllEntries, QDir::Name)) {
            if (!Move(folder.filePath(name), to + "/" + name, produced)) {
                return false;
            }
        }
        return true;
    }
    // rename(2) replaces an existing file in one step.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        m_FailedFrom = from;
        m_FailedTo = to;
        return false;
    }
    produced << to;
    return true;
}

// Some drivers list a folder data set as the folder alone. Its files of the
// kinds the new write produced are then taken for its own.
QStringList StagedWrite::OldFilesOfFolder(const QStringList &produced) const
{
    const QString folder = m_Target.absoluteFilePath();
    if (!QFileInfo(folder).isDir()) {
        return {};
    }
    // If the write produced roads.shp in the folder, an old rivers.shp there is listed and
    // notes.txt is not. New files are listed too; Commit skips them through produced.
    QStringList suffixes;
    for (const QString &file : produced) {
        const QFileInfo info(file);
        if (info.absolutePath() == folder && !info.suffix().isEmpty()) {
            suffixes << info.suffix().toLower();
        }
    }
    QStringList old;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (suffixes.contains(QFileInfo(name).suffix().toLower())) {
            old << dir.filePath(name);
        }
    }
    return old;
}

bool StagedWrite::Commit(const QStringList &sidecars)
{
    m_FailedFrom.clear();
    m_FailedTo.clear();
    const QDir staged(m_Folder.path());
    const QDir targetDir = m_Target.absoluteDir();
    QStringList names = staged.entryList(AllEntries, QDir::Name);
    // Nothing was staged; both failure paths stay empty, which SaveVector reports as a failed
    // write.
    if (names.isEmpty()) {
        return false;
    }
    // The target's own name moves last, after its side files: a.dbf, a.shp, a.shx becomes a.dbf,
    // a.shx, a.shp.
    if (names.removeAll(m_Target.fileName()) > 0) {
        names.append(m_Target.fileName());
    }
    // Must precede the moves, since afterwards the target path would open as the new data set.
    QStringList stale = OldDatasetFiles();
    for (const QString &name : sidecars) {
        stale << targetDir.filePath(name);
    }
    QStringList produced;
    for (const QString &name : names) {
        if (!Move(staged.filePath(name), targetDir.filePath(name), produced)) {
            return false;
        }
    }
    stale << OldFilesOfFolder(produced);
    for (const QString &file : stale) {
        const QFileInfo info(file);
        if (produced.contains(file) || !info.isFile()) {
            continue;
        }
        if (!QFile::remove(file)) {
            // m_FailedTo stays empty, which tells a failed removal from a failed move; the new
            // files are all in place by now.
            m_FailedFrom = file;
            return false;
        }
    }
    return true;
}
