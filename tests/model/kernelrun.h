#pragma once

// Single model kernels run as a run binds them: a GPU model set up from a synthetic map folder with
// the chosen switches, its fields set and read by texture name, its kernels found by entry point.

#include "model/catchment.h"
#include "model/gpumodel.h"
#include "model/modelkernels.h"

#include <gtest/gtest.h>

#include <cmath>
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
