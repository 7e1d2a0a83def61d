#pragma once

// The program as a user starts it: a copy of the staged program folder (the
// program reads everything beside its executable), run as a child process,
// watched through its standard output.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

#include "support/testpaths.h"

namespace krztest {

// Copies a folder tree; links stay links (gdal-data points at GDAL's data).
inline bool CopyTree(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to)) {
        return false;
    }
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QFileInfo &info : entries) {
        const QString target = to + "/" + info.fileName();
        bool ok = false;
        if (info.isSymLink()) {
            ok = QFile::link(info.symLinkTarget(), target);
        } else if (info.isDir()) {
            ok = CopyTree(info.filePath(), target);
        } else {
            ok = QFile::copy(info.filePath(), target);
        }
        if (!ok) {
            return false;
        }
    }
    return true;
}

// A private copy of build/bin; `program` is the executable that runs from it.
struct StagedFolder
{
    QTemporaryDir dir;
    QString program;

    explicit StagedFolder(const QString &executable = QString())
    {
        if (!dir.isValid() || !CopyTree(BinDir(), dir.path())) {
            return;
        }
        if (executable.isEmpty()) {
            program = dir.path() + "/kelvaroz";
        } else {
            program = dir.path() + "/" + QFileInfo(executable).fileName();
            if (!QFile::copy(executable, program)) {
                program.clear();
            }
        }
    }
    bool Ok() const { return !program.isEmpty() && QFileInfo(program).isExecutable(); }
    QString Path(const QString &relative) const { return dir.path() + "/" + relative; }
};

inline QProcessEnvironment ProgramEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The projection-database check then always takes the same road.
    env.remove("PROJ_LIB");
    env.remove("PROJ_DATA");
    return env;
}

// A running program; killed when the test leaves it running.
class Program
{
public:
    Program(const QString &exe, const QProcessEnvironment &env)
    {
        m_Process.setProcessEnvironment(env);
        m_Process.setWorkingDirectory(QFileInfo(exe).path());
        m_Process.start(exe, QStringList());
        m_Process.waitForStarted(10000);
    }
    ~Program()
    {
        if (m_Process.state() != QProcess::NotRunning) {
            m_Process.kill();
            m_Process.waitForFinished(10000);
        }
    }

    // False on a hang: the program is then killed.
    bool Finish(int ms)
    {
        const bool finished = m_Process.waitForFinished(ms);
        if (!finished) {
            m_Process.kill();
            m_Process.waitForFinished(10000);
        }
        Read();
        return finished;
    }
    bool Exited(int code) const
    {
        return m_Process.exitStatus() == QProcess::NormalExit && m_Process.exitCode() == code;
    }
    int ExitCode() const { return m_Process.exitStatus() == QProcess::NormalExit ? m_Process.exitCode() : -1; }
    qint64 Pid() const { return m_Process.processId(); }
    const QStringList &Lines()
    {
        Read();
        return m_Lines;
    }
    bool HasLine(const QString &line) { return Lines().contains(line); }
    std::string Dump()
    {
        Read();
        return (m_Lines.join('\n') + "\n--- stderr ---\n" + m_Err).toStdString();
    }

private:
    void Read()
    {
        // Without an event loop, only the waiting calls move the child's output in.
        if (m_Process.state() == QProcess::Running) {
            m_Process.waitForReadyRead(50);
        }
        m_Out += QString::fromUtf8(m_Process.readAllStandardOutput());
        m_Err += QString::fromUtf8(m_Process.readAllStandardError());
        m_Lines = m_Out.split('\n');
    }

    QProcess m_Process;
    QString m_Out;
    QString m_Err;
    QStringList m_Lines;
};

} // namespace krztest
