#pragma once

// Runs set up on the GPU from a synthetic map folder (the tilted catchment: missing cells, the
// top-left one among them, and 373 valid cells), for the tests of kernel binding, textures and
// particle buffers, and helpers that read the kernels' fields back.

#include "model/catchment.h"
#include "model/model.h"
#include "model/parameters/parametermanager.h"
#include "openglcl/managertest.h"
#include "support/cltest.h"
#include "openglcl/kernels/openclprogram.h"
#include "openglcl/openglclmanager.h"
#include "openglcl/textures/openglclbuffer.h"
#include "openglcl/textures/openglcltexture.h"
#include "spatial/geo/raster/ctmap.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <gtest/gtest.h>

#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace krztest {

// The model with its protected clean-up open to the tests.
class GPUModel : public KRZModel
{
public:
    using KRZModel::KRZModel;
    using KRZModel::ModelRunDeleteData;
    using KRZModel::ModelRunFlowFamily;
    using KRZModel::ModelRunParticleSolids;
    using KRZModel::ModelRunSlopeStability;
    using KRZModel::ModelRunSwapFlowPairs;
};

// The shared manager suite with the kernels cached in the build tree; `s_m` is the suite's
// manager under the name the model tests use.
class ManagerSuiteTest : public ManagerSuite
{
protected:
    static void SetUpTestSuite()
    {
        UseBuildTreeKernelCache();
        ManagerSuite::SetUpTestSuite();
    }

    static inline OpenGLCLManager *&s_m = manager;
};

// A manager for the whole suite (its context current on the test thread), and a model for each
// test whose run data are freed afterwards.
class GPUModelTest : public ManagerSuiteTest
{
protected:
    void SetUp() override
    {
        ManagerSuiteTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        m_model = std::make_unique<GPUModel>(s_m, &m_parameters);
        m_model->m_KernelDir = BinDir() + "/kernels/";
        TakeLog();
    }
    void TearDown() override
    {
        if (m_model) {
            m_model->ModelRunDeleteData();
        }
        m_model.reset();
        ManagerSuiteTest::TearDown();
    }

    // Kernels built, maps loaded from the catchment with these switches, GPU data set up.
    void SetUpRun(const Catchment &catchment, const std::string &switches);

    ParameterManager m_parameters;
    std::unique_ptr<GPUModel> m_model;
};

// Every process switch of the options, on for the short names in `text` ("H+SS+SF"), off
// otherwise: I infiltration, H hydrology, GW groundwater, E erosion, L loose material, SS slope
// stability, SF slope failure, IS initial solids, PS material points, Seismic, W initial water,
// MS "Limit Memory Usage", CH channel.
inline QList<QPair<QString, QString>> SwitchOptions(const std::string &text)
{
    const std::map<QString, QString> names = {
        {"I", "Include Infiltration"},          {"H", "Include Hydrology"},
        {"GW", "Include GroundWater Flow"},     {"E", "Include Erosion"},
        {"L", "Include Loose Material Layer"},  {"SS", "Include Slope Stability"},
        {"SF", "Include Slope Failure"},        {"IS", "Include Initial Solids"},
        {"PS", "Use Material Point Method"},    {"Seismic", "Include Seismic Trigger"},
        {"W", "Include Initial Water"},         {"MS", "Limit Memory Usage"},
        {"CH", "Include Channel"}};
    const QStringList on = QString::fromStdString(text).split('+', Qt::SkipEmptyParts);
    QList<QPair<QString, QString>> options;
    for (const auto &n : names) {
        options.append(qMakePair(n.second, QString(on.contains(n.first) ? "1" : "0")));
    }
    options.append(qMakePair(QString("End Time"), QString("0")));
    return options;
}

inline void GPUModelTest::SetUpRun(const Catchment &catchment, const std::string &switches)
{
    m_model->m_Options = catchment.Options(SwitchOptions(switches));
    m_model->ModelRunCompileCode();
    m_model->ModelRunLoadData();
    m_model->ModelRunInitialize();
}

// The OpenCL side of a texture (its buffer in copy mode) as bit patterns.
inline std::vector<uint32_t> FieldBits(OpenGLCLManager *m, OpenGLCLTexture *t)
{
    std::vector<float> host(t->m_dims[0] * t->m_dims[1]);
    t->ReadCL(m->q, host.data());
    std::vector<uint32_t> bits(host.size());
    std::memcpy(bits.data(), host.data(), host.size() * sizeof(float));
    return bits;
}

// The bit patterns of a map's cells.
inline std::vector<uint32_t> MapBits(const cTMap *map)
{
    std::vector<uint32_t> bits(static_cast<size_t>(map->nrRows()) * static_cast<size_t>(map->nrCols()));
    std::memcpy(bits.data(), map->data.data(), bits.size() * sizeof(float));
    return bits;
}

// The number of arguments a kernel object holds.
inline int ArgumentCount(const OpenCLProgram *p)
{
    return p->argumentlist_buffer.size() + p->argumentlist_texture.size() + p->argumentlist_float.size() +
           p->argumentlist_int.size() + p->argumentlist_double.size();
}

} // namespace krztest
