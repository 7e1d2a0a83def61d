#pragma once

// Single model kernels run as a run binds them: a GPU model set up from a synthetic map folder with
// the chosen switches, its fields set and read by texture name, its kernels found by entry point.

#include "model/catchment.h"
#include "model/gpumodel.h"
#include "model/modelkernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace krztest {

class KernelRunTest : public GPUModelTest
{
protected:
    // Builds, loads and binds a run on `dem` with the switches of SwitchOptions and `extra`.
    // `maps` may write input maps into the folder before loading.
    void SetUpKernels(const cTMap &dem, const std::string &switches, const OptionSet &extra = {},
                      const std::function<void(Catchment &)> &maps = {})
    {
        if (m_model->T_DEM != nullptr) {
            m_model->ModelRunDeleteData();
        }
        m_catchment = std::make_unique<Catchment>(dem);
        if (maps) {
            maps(*m_catchment);
        }
        m_model->m_Options = m_catchment->Options(SwitchOptions(switches) + extra);
        m_model->ModelRunCompileCode();
        m_model->ModelRunLoadData();
        m_model->ModelRunInitialize();
        m_rows = dem.nrRows();
        m_cols = dem.nrCols();
    }

    bool Has(const std::string &name)
    {
        for (const ModelTexture &t : m_model->ModelRunTextureList()) {
            if (t.name.toStdString() == name) {
                return true;
            }
        }
        return false;
    }

    OpenGLCLTexture *Texture(const std::string &name)
    {
        for (const ModelTexture &t : m_model->ModelRunTextureList()) {
            if (t.name.toStdString() == name) {
                return *t.member;
            }
        }
        ADD_FAILURE() << "no texture " << name << " in this run";
        return nullptr;
    }

    void Set(const std::string &name, const CellValue &value)
    {
        OpenGLCLTexture *t = Texture(name);
        if (t == nullptr) {
            return;
        }
        std::vector<float> v(static_cast<size_t>(m_rows * m_cols));
        for (int r = 0; r < m_rows; r++) {
            for (int c = 0; c < m_cols; c++) {
                v[static_cast<size_t>(r * m_cols + c)] = value(r, c);
            }
        }
        t->FillData2DRF32(v.data());
    }
    void Set(const std::string &name, float value)
    {
        Set(name, [value](int, int) { return value; });
    }

    std::vector<float> Get(const std::string &name)
    {
        std::vector<float> v(static_cast<size_t>(m_rows * m_cols), NAN);
        if (OpenGLCLTexture *t = Texture(name)) {
            t->ReadCL(s_m->q, v.data());
        }
        return v;
    }
    float At(const std::string &name, int r, int c) { return Get(name)[static_cast<size_t>(r * m_cols + c)]; }

    OpenCLProgram *Program(const char *entry) { return m_model.get()->*(KRZKernel(entry).member); }

    void Run(const char *entry) { Program(entry)->Run(s_m->context, s_m->q); }

    // Sub-steps of `dt` of a flow family's pair as the time loop places them (step length 1 s,
    // rain 0, display code `ui`); `each` runs between the pair's kernels.
    void Steps(const char *first, const char *second, int n, float dt, int ui = 0,
               const std::function<void()> &each = {})
    {
        OpenCLProgram *p = Program(first);
        const bool water = std::string(first) == "flow";
        p->PlaceArgument(3, dt);
        p->PlaceArgument(water ? 25 : 47, 1.0f);
        p->PlaceArgument(water ? 24 : 46, ui);
        p->PlaceArgument(water ? 36 : 53, 0.0f);
        for (int i = 0; i < n; i++) {
            Run(first);
            if (each) {
                each();
            }
            Run(second);
        }
    }

    // From a dam break beside a channel along row 4 that drains west to the grid's edge (on a grid
    // of 6 x 30 cells of 1 m whose run has the channel), 100 sub-steps of the water kernels and of
    // the pair `first`/`second`: every fluid and channel field agrees to 1e-6 relative.
    void ExpectTheWaterKernelsFluid(const char *first, const char *second)
    {
        const CellValue dam = [](int r, int c) { return c < 12 && r > 0 ? 1.0f : 0.0f; };
        const std::vector<std::string> fields = {"T_H",    "T_VX",     "T_VY",     "T_DTREQ",  "T_QFX1",   "T_QFX2",
                                                 "T_QFY1", "T_QFY2",   "T_QFOUTN", "T_HFMaxN", "T_VFMaxN", "T_CHH",
                                                 "T_CHVX", "T_QFCHX1", "T_QFCHX2", "T_QFCHIN"};
        Set("T_CHMASK", [](int r, int) { return r == 4 ? 4.0f : MissingCell(); });
        Set("T_CHWIDTH", 0.4f);
        Set("T_CHHEIGHT", 0.5f);
        auto run = [&](const char *a, const char *b) {
            Set("T_H", dam);
            Set("T_CHH", [](int r, int c) { return r == 4 && c > 20 ? 0.3f : 0.0f; });
            Set("T_CHVX", 0.0f);
            Set("T_VX", 0.0f);
            Set("T_VY", 0.0f);
            Set("T_N", 0.03f);
            Steps(a, b, 100, 0.05f);
            std::vector<std::vector<float>> out;
            for (const std::string &f : fields) {
                out.push_back(Get(f));
            }
            return out;
        };
        const auto water = run("flow", "flow2");
        const auto twoPhase = run(first, second);
        for (size_t f = 0; f < fields.size(); f++) {
            SCOPED_TRACE(fields[f]);
            for (size_t i = 0; i < water[f].size(); i++) {
                const float a = water[f][i], b = twoPhase[f][i];
                ASSERT_NEAR(b, a, 1e-6 * std::max(1.0f, std::fabs(a))) << "cell " << i;
            }
        }
        EXPECT_LT(Sum(water[0]), 59.0) << "water leaves through the open edge";
        EXPECT_GT(std::fabs(Sum(water[1])), 0.1) << "and moves";
        EXPECT_GT(Sum(water[13]), 0.0) << "the channel carries water";
    }

    // The state of the display tests: both phases moving, the solid properties set.
    void SetMovingMixture()
    {
        Set("T_HS", 0.4f);
        Set("T_H", 0.2f);
        Set("T_VSX", 0.5f);
        Set("T_VSY", -0.2f);
        Set("T_VX", 0.3f);
        Set("T_SIfa", 0.6f);
        Set("T_SRockSize", 0.3f);
        Set("T_SDensity", 2200.0f);
    }

    // The speed of each cell from two velocity fields.
    std::vector<float> Speed(const char *x, const char *y)
    {
        std::vector<float> u = Get(x);
        const std::vector<float> v = Get(y);
        for (size_t i = 0; i < u.size(); i++) {
            u[i] = std::sqrt(u[i] * u[i] + v[i] * v[i]);
        }
        return u;
    }

    // A display code and what the kernel shows for it; empty: the display is left alone.
    struct DisplayCode
    {
        int code;
        std::function<std::vector<float>()> shown;
    };

    // One sub-step of the first kernel `entry` of a two-phase pair for each display code, over a
    // display holding -7: it shows what the code gives.
    void ExpectDisplayCodes(const char *entry, const std::vector<DisplayCode> &codes)
    {
        for (const DisplayCode &k : codes) {
            SCOPED_TRACE(k.code);
            Set("T_UI", -7.0f);
            OpenCLProgram *p = Program(entry);
            p->PlaceArgument(3, 0.01f);
            p->PlaceArgument(47, 1.0f);
            p->PlaceArgument(46, k.code);
            Run(entry);
            const std::vector<float> ui = Get("T_UI");
            const std::vector<float> want = k.shown ? k.shown() : std::vector<float>(ui.size(), -7.0f);
            for (size_t i = 0; i < ui.size(); i++) {
                ASSERT_FLOAT_EQ(ui[i], want[i]) << "cell " << i;
            }
        }
    }

    // The sum of a field over the valid cells of the DEM.
    double Sum(const std::vector<float> &v)
    {
        const cTMap &dem = m_catchment->Dem();
        double s = 0.0;
        for (size_t i = 0; i < v.size(); i++) {
            if (!dem.data.is_mv(i)) {
                s += v[i];
            }
        }
        return s;
    }

    std::unique_ptr<Catchment> m_catchment;
    int m_rows = 0;
    int m_cols = 0;
};

} // namespace krztest
