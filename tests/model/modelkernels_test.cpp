// The kernel table against the texture list, without a GPU: no switch combination that set-up
// accepts binds a texture its run does not create.

#include <gtest/gtest.h>

#include "model/modelkernels.h"
#include "model/parameters/parametermanager.h"
#include "openglcl/openglclmanager.h"
#include "spatial/geo/raster/ctmap.h"
#include "support/messagelog.h"

#include <algorithm>
#include <vector>

namespace {

TEST(KernelBinding, NoAcceptedSwitchCombinationBindsATextureItsRunDoesNotCreate)
{
    krztest::EnsureLog();
    OpenGLCLManager manager;
    ParameterManager parameters;
    KRZModel model(&manager, &parameters);
    MaskedRaster<float> grid(2, 3, 0.0, 0.0, 1.0);
    cTMap map(std::move(grid), QString(), "cells", false);

    bool KRZModel::*const flags[] = {&KRZModel::m_DoInfiltration, &KRZModel::m_DoHydrology,
                                     &KRZModel::m_DoGroundWater,  &KRZModel::m_DoErosion,
                                     &KRZModel::m_DoEntrainment,  &KRZModel::m_DoSlopeStability,
                                     &KRZModel::m_DoSlopeFailure, &KRZModel::m_DoInitialSolids,
                                     &KRZModel::m_DoParticleSolids, &KRZModel::m_DoSeismic,
                                     &KRZModel::m_DoInitialWater, &KRZModel::m_MemorySave};
    const int n = sizeof(flags) / sizeof(flags[0]);
    int accepted = 0;
    for (int bits = 0; bits < (1 << n); ++bits) {
        for (int i = 0; i < n; ++i) {
            model.*(flags[i]) = ((bits >> i) & 1) != 0;
        }
        // Every map present, but the soil depth only where infiltration or hydrology loads it.
        for (const auto &m : model.MapMembers()) {
            *m.second = &map;
        }
        if (!model.m_DoInfiltration && !model.m_DoHydrology) {
            model.SD = nullptr;
        }
        QList<ModelTexture> list;
        try {
            list = model.ModelRunTextureList();
        } catch (int) {
            continue;
        }
        ++accepted;
        std::vector<OpenGLCLTexture **> created = {&model.T_P_Index};
        for (const ModelTexture &t : list) {
            created.push_back(t.member);
        }
        for (const KRZKernelEntry *k : KRZBoundKernels(model.Switches())) {
            for (size_t i = 0; i < k->arguments.size(); ++i) {
                const KRZKernelArgument &a = k->arguments[i];
                if (a.kind == KRZKernelArgument::Kind::Texture &&
                    std::find(created.begin(), created.end(), &(model.*(a.texture))) == created.end()) {
                    ADD_FAILURE() << "switch bits " << bits << ": " << k->entry << " argument " << i;
                    break;
                }
            }
        }
    }
    for (const auto &m : model.MapMembers()) {
        *m.second = nullptr;
    }
    // Only loose material with initial solids and neither infiltration nor hydrology is refused.
    EXPECT_EQ(accepted, (1 << n) - (1 << n) / 16);
}

} // namespace
