#pragma once

// Runs the X11 helper (support/x11window.cpp) of the tests that act on a
// window as a window manager or a user would. The test defines KRZ_X11WINDOW,
// the helper's path.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace krztest {

// Runs the helper with args; returns its exit status (-1 on a hang), its
// output in `out`.
inline int X11Window(const QStringList &args, QString *out = nullptr)
{
    QProcess p;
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

} // namespace krztest
