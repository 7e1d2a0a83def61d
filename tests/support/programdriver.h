#pragma once

// Shared by the driver programs, which run the program's own start-up and act on it from inside:
// what a driver sees goes to standard output as "DRIVER ..." lines, interleaved with the log's echo.

#include <cstdio>

#include <QByteArray>
#include <QString>

#include "kelvaroz.h"

// Last: its macros would clash with the toolkit's headers.
#include <X11/Xlib.h>

namespace krztest {

inline void DriverOut(const QString &line)
{
    const QByteArray text = "DRIVER " + line.toUtf8() + "\n";
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    std::fflush(stdout);
}

// Kelvaroz::execute as main runs it, with its result reported.
inline int RunProgram(int argc, char **argv)
{
    XInitThreads();
    Kelvaroz app;
    const int result = app.execute(argc, argv);
    DriverOut(QString("execute returned %1").arg(result));
    return result;
}

} // namespace krztest
