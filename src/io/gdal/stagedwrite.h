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

    // Moves every written file over its namesake beside the target, the target's
    // own file last, then removes the files of stale that the write did not
    // produce, so none of the old data set survives beside the new one.
    bool Commit(const QStringList &stale);
    // After a failed Commit: the file that could not be moved (to FailedTo()) or,
    // with FailedTo() empty, the stale file that could not be removed.
    QString FailedFrom() const { return m_FailedFrom; }
    QString FailedTo() const { return m_FailedTo; }

    // Leaves the staging folder and what is in it, for the user to recover.
    void Keep() { m_Folder.setAutoRemove(false); }

private:
    QFileInfo m_Target;
    QTemporaryDir m_Folder;
    QString m_FailedFrom;
    QString m_FailedTo;
};
