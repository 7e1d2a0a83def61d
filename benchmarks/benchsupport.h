#pragma once

// Set-up shared by the benchmarks: the Qt application, GDAL as the program
// sets it up, and a manager with its window and context.

#include "common/error/krzerror.h"
#include "io/gdal/iogdal.h"
#include "openglcl/openglclmanager.h"

#include <benchmark/benchmark.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>

#include <memory>

namespace krzbench {

inline QApplication &App()
{
    static int argc = 1;
    static char name[] = "krz_benchmark";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

inline void SetUpGDALOnce()
{
    static bool done = false;
    if (!done) {
        PreInitializeGDAL(KRZ_BENCH_BIN_DIR);
        InitializeGDAL();
        done = true;
    }
}

// A manager as the shell sets it up, with the program folder linked beside
// this executable, no context current; null, the benchmark skipped, when
// there is no display.
inline std::unique_ptr<OpenGLCLManager> StartManager(benchmark::State &state)
{
    App();
    if (Messages == nullptr) {
        InitMessages();
        InitMessagesS();
    }
    const QString here = QCoreApplication::applicationDirPath();
    for (const char *name : {"kernels", "fonts", "assets"}) {
        if (!QFileInfo::exists(here + "/" + name)) {
            QFile::link(QString(KRZ_BENCH_BIN_DIR) + "/" + name, here + "/" + name);
        }
    }
    std::unique_ptr<OpenGLCLManager> m(new OpenGLCLManager());
    if (m->CreateGLWindow(QPixmap()) != 0 || m->InitGLCL() != 0) {
        state.SkipWithError("no display (run under xvfb-run)");
        return nullptr;
    }
    glfwMakeContextCurrent(nullptr);
    GetMessages();
    return m;
}

} // namespace krzbench
