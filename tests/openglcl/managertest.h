#pragma once

#include "common/error/krzerror.h"
#include "openglcl/openglclmanager.h"

#include "support/messagelog.h"
#include "support/testpaths.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPixmap>

#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace krztest {

// The manager reads kernels, fonts and assets beside the executable, the map
// view tab the coordinate-system list; the test executables share one
// folder, linked to the staged program folder.
inline void LinkProgramFolder()
{
    const QString here = QCoreApplication::applicationDirPath();
    for (const char *name : {"kernels", "fonts", "assets", "pcs.csv"}) {
        const QString link = here + "/" + name;
        if (!QFileInfo::exists(link)) {
            QFile::link(krztest::BinDir() + "/" + name, link);
        }
    }
}

// A manager with its window and its GL and OpenCL set up, the log and the
// program folder ready; null, the manager freed, where a step fails.
inline OpenGLCLManager *StartManager()
{
    EnsureLog();
    LinkProgramFolder();
    auto *m = new OpenGLCLManager();
    if (m->CreateGLWindow(QPixmap()) != 0) {
        delete m;
        return nullptr;
    }
    try {
        if (m->InitGLCL() == 0) {
            return m;
        }
    } catch (...) {
    }
    delete m;
    return nullptr;
}

// True once a table-dialog request waits for its answer (its requester blocks
// in DoTableDialog); false when none came within ms.
inline bool DialogRequested(OpenGLCLManager *m, int ms)
{
    return WaitUntil(
        [m]() {
            QMutexLocker lock(&m->m_DialogMutex);
            return m->m_DoDialog;
        },
        ms, 5);
}

// A test suite over one started manager: its context is made current before
// each test, stale GL errors are dropped, and each test must leave none.
// `Base` is the fixture it extends (one that writes data files, say).
template <class Base>
class ManagerSuiteOn : public Base
{
protected:
    static inline OpenGLCLManager *manager = nullptr;

    static void SetUpTestSuite()
    {
        Base::SetUpTestSuite();
        manager = StartManager();
    }
    static void TearDownTestSuite()
    {
        if (manager != nullptr) {
            manager->Destroy();
        }
        delete manager;
        manager = nullptr;
        Base::TearDownTestSuite();
    }
    void SetUp() override
    {
        Base::SetUp();
        if (this->HasFatalFailure()) {
            return;
        }
        ASSERT_NE(manager, nullptr) << "no manager (tests run under xvfb-run)";
        glfwMakeContextCurrent(manager->window);
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override
    {
        if (manager != nullptr) {
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        }
        Base::TearDown();
    }
};

class ManagerSuite : public ManagerSuiteOn<::testing::Test>
{
};

} // namespace krztest
