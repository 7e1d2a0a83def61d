#pragma once

// Runs the X11 helper (support/x11window.cpp) of the tests that act on a
// window as a window manager or a user would. The test defines KRZ_X11WINDOW,
// the helper's path.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace krztest {

// Runs the helper with args; returns its exit status (-1 on a hang), its
// output in `out`. A pid other than 0 limits it to that process's windows.
inline int X11Window(const QStringList &args, QString *out = nullptr, qint64 pid = 0)
{
    QProcess p;
    if (pid != 0) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KRZ_X11WINDOW_PID", QString::number(pid));
        p.setProcessEnvironment(env);
    }
    p.start(KRZ_X11WINDOW, args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (out != nullptr) {
        *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    return p.exitCode();
}

// The helper on this test process's own windows.
inline int X11OwnWindow(const QStringList &args, QString *out = nullptr)
{
    return X11Window(args, out, QCoreApplication::applicationPid());
}

} // namespace krztest
