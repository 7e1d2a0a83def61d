#pragma once

#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A data set is written into a fresh folder beside its target and replaces the
// target's files only once the write has succeeded: GDAL deletes an existing
// data set before it writes, and some failures show only when it is closed.
class StagedWrite
{
public:
    explicit StagedWrite(const QString &target);

    // The target's folder exists and the staging folder could be made.
    bool IsReady() const;
    // Where the driver writes: the staging folder, under the target's file name.
    QString Path() const;

    // Moves everything written over its namesake beside the target (folders are
    // merged file by file), the target's own file last. Then it removes what the
    // write did not produce of the old data set: every file GDAL lists for it that
    // shares the target's base name or lies inside the target's folder, the files
    // of a target folder with the suffixes the write produced there, and the
    // named sidecars, so none of the old data set survives beside the new one.
    bool Commit(const QStringList &sidecars);
    // After a failed Commit: the file that could not be moved (to FailedTo()) or,
    // with FailedTo() empty, the stale file that could not be removed. With both
    // empty, the write left nothing to move.
    QString FailedFrom() const { return m_FailedFrom; }
    QString FailedTo() const { return m_FailedTo; }

    // Leaves the staging folder and what is in it, for the user to recover.
    void Keep() { m_Folder.setAutoRemove(false); }

private:
    bool Move(const QString &from, const QString &to, QStringList &produced);
    QStringList OldDatasetFiles() const;
    QStringList OldFilesOfFolder(const QStringList &produced) const;

    QFileInfo m_Target;
    QTemporaryDir m_Folder;
    QString m_FailedFrom;
    QString m_FailedTo;
};
