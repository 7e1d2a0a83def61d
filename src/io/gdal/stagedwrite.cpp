#include "io/gdal/stagedwrite.h"

#include <QDir>
#include <QFile>

#include <cstdio>

StagedWrite::StagedWrite(const QString &target)
    : m_Target(QFileInfo(target)), m_Folder(m_Target.absolutePath() + "/.krz-write-XXXXXX")
{
}

bool StagedWrite::IsReady() const
{
    return m_Target.absoluteDir().exists() && m_Folder.isValid();
}

QString StagedWrite::Path() const
{
    return m_Folder.path() + "/" + m_Target.fileName();
}

bool StagedWrite::Commit(const QStringList &stale)
{
    const QDir staged(m_Folder.path());
    const QDir targetDir = m_Target.absoluteDir();
    QStringList files = staged.entryList(QDir::Files | QDir::Hidden | QDir::System);
    if (files.removeAll(m_Target.fileName()) > 0) {
        files.append(m_Target.fileName());
    }
    for (const QString &name : files) {
        // rename(2) replaces an existing file in one step.
        const QString from = staged.filePath(name);
        const QString to = targetDir.filePath(name);
        if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
            m_FailedFrom = from;
            m_FailedTo = to;
            return false;
        }
    }
    for (const QString &name : stale) {
        if (!files.contains(name) && targetDir.exists(name) && !QFile::remove(targetDir.filePath(name))) {
            m_FailedFrom = targetDir.filePath(name);
            m_FailedTo.clear();
            return false;
        }
    }
    return true;
}
