// The run's GPU set-up on a real manager (copy mode on PoCL): textures, particle buffers and the
// binding of every kernel argument, the kernels run once as bound, and the deletion of it all.

#include "model/gpumodel.h"
#include "model/kernelsignatures.h"
#include "model/modelkernels.h"
#include "model/modeltest.h"
#include "model/parameters/parametermanager.h"
#include "openglcl/managertest.h"

#include "support/cltest.h"
#include "support/datamodel.h"
#include "support/messagelog.h"
#include "support/wait.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using krztest::Catchment;
using krztest::GPUModel;

// Fixture that sets up a whole run from a small catchment. A test calls SetUpRun with a switch
// string, inspects the textures and kernels of m_model, and calls ModelRunDeleteData before
// setting up the next run.
class ModelGPU : public krztest::GPUModelTest
{
protected:
    void SetUp() override
    {
        GPUModelTest::SetUp();
        // The initial water is missing wherever the DEM is.
        m_catchment.WriteMap(m_catchment.m_Table.GetParameterValueString("Initial Fluid Height"), [](int r, int c) {
            // Gives the water map the same gaps as the DEM, with a uniform 0.25 elsewhere.
            return Missing(r, c) ? krztest::MissingCell() : 0.25f;
        });
    }

    // The first and the last cell of the 25 x 15 grid, so a shift or a transposed index shows up
    // at either end. They leave 375 - 2 = 373 valid cells.
    static bool Missing(int r, int c) { return (r == 0 && c == 0) || (r == 24 && c == 14); }

    // False when set-up refuses the run (throws 1).
    bool SetUpRun(const std::string &switches)
    {
        // Catches an int alone; an exception of another type still fails the test instead of
        // passing for a refusal.
        try {
            GPUModelTest::SetUpRun(m_catchment, switches);
        } catch (int) {
            return false;
        }
        return true;
    }

    // Lives as long as the test, so successive SetUpRun calls read the same maps.
    Catchment m_catchment;
};

// A switch string and the kernels that must hold arguments after set-up with it. The order of the
// names is free, as the test sorts both sides.
struct BindingRow
{
    const char *switches;
    std::vector<std::string> bound;
};

const std::vector<std::string> kParticleKernels = {"flowsolidparticle", "flowsolidparticle2", "_storeindices",
                                                   "_particletomaps",   "_particledynamics",  "_particledynamics2",
                                                   "_particlefrommaps"};

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string> &b)
{
    // The first list is taken by value, so extending it leaves the shared constants unchanged.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// These lists must stay above the table: objects in one source file are initialised from top to
// bottom, and the table copies them while it is built.
const std::vector<std::string> kFlow = {"flow", "flow2"};
const std::vector<std::string> kHydro = {"flow", "flow2", "hydrology", "hydrology2"};

// Some rows show what a switch does not do: GW adds its kernels with H but not with I, and CH or
// MS alone bind nothing beyond the water kernels. Seismic replaces the first two stability kernels
// by the extended ones but keeps SlopeFailure2, while PS replaces that one by SlopeFailureP2 and
// brings the particle flow pair instead of flowsolid.
const BindingRow kBindingRows[] = {
    {"", kFlow},
    {"I", Join(kFlow, {"InfilOnly", "InfilOnly2"})},
    {"H+W", kHydro},
    {"H+GW", Join(kHydro, {"GroundWaterFlow", "GroundWaterFlow2"})},
    {"I+GW", Join(kFlow, {"InfilOnly", "InfilOnly2"})},
    {"H+E", Join(kHydro, {"sediment", "sediment2"})},
    {"H+E+L", Join(kHydro, {"sediment", "sediment2"})},
    {"H+SS", Join(kHydro, {"SlopeStability"})},
    {"H+SS+SF", Join(kHydro, {"SlopeStability", "SlopeFailure", "SlopeFailure2", "flowsolid", "flowsolid2"})},
    {"H+SS+SF+Seismic",
     Join(kHydro, {"SlopeStabilityExtended", "SlopeFailureExtended", "SlopeFailure2", "flowsolid", "flowsolid2"})},
    {"H+SS+SF+PS", Join(Join(kHydro, {"SlopeStability", "SlopeFailure", "SlopeFailureP2"}), kParticleKernels)},
    {"IS+W", Join(kFlow, {"flowsolid", "flowsolid2"})},
    {"IS+PS+W", Join(kFlow, kParticleKernels)},
    {"IS+L+I", Join(kFlow, {"InfilOnly", "InfilOnly2", "sediment", "sediment2", "flowsolid", "flowsolid2"})},
    {"SF", Join(kFlow, {"flowsolid", "flowsolid2"})},
    {"CH", kFlow},
    {"MS", kFlow},
};

// The value the time loop places at an index that only it binds.
void PlaceStepOnly(OpenCLProgram *p, const std::string &entry)
{
    // The indices here are positions in the kernels' parameter lists, so adding a parameter before
    // one of them means updating it.
    if (entry == "hydrology") {
        p->PlaceArgument(38, 0.0f);
    } else if (entry == "InfilOnly") {
        p->PlaceArgument(17, 0.0f);
    } else if (entry == "SlopeFailure2" || entry == "SlopeFailureP2") {
        // An int, unlike the floats above; the literal's type matters, because 1 and 1.0f have
        // different bits.
        p->PlaceArgument(27, 1);
    }
}

// The first kernels write the partners of what they read; every other texture is state, which
// the pass-through bodies leave as it was. The flow pairs move the water and the solids, the
// water-balance kernels the soil water and the storages, and the stability kernels write the
// factor of safety and the seismic load; with particle solids, the particles write the grid's
// solid fields and the particle flow the total height. What they write is checked by their own
// tests.
bool IsState(const std::string &name, bool particles)
{
    static const std::set<std::string> fromParticles = {
        "T_HS",        "T_VSX",     "T_VSY",          "T_SRockSize", "T_SDensity",
        "T_SIfa",      "T_SCohesion", "T_SCohesionFrac", "T_SFLUIDH",   "T_SFLUIDHADD", "T_HALL"};
    // Applies to particle runs alone. T_HALL, for example, must stay unchanged under IS+W but may
    // change under IS+PS+W.
    if (particles && fromParticles.count(name) > 0) {
        return false;
    }
    static const std::set<std::string> moved = {
        "T_H",      "T_VX",     "T_VY",     "T_F_INFILFLOWCUM", "T_CHH",       "T_CHVX",     "T_DTREQ",
        "T_QFX1",   "T_QFX2",   "T_QFY1",   "T_QFY2",           "T_QFCHX1",    "T_QFCHX2",   "T_QFCHIN",
        "T_UI",     "T_INFIL",  "T_GW_US",  "T_GW_S",           "T_SCANOPY",   "T_SSURFACE", "T_F_INFILPOT",
        "T_HS",     "T_VSX",    "T_VSY",    "T_SIfa",           "T_SRockSize", "T_SDensity",  "T_SF",
        "T_SFFX",   "T_SFFY"};
    // A trailing N marks the written partner of a field, so T_HN is not state, while T_DEM is and
    // must keep its bits.
    return name.back() != 'N' && name != "T_F_INFILACT" && moved.count(name) == 0;
}

TEST_F(ModelGPU, EverySwitchRowBindsItsKernelsAndRunsThemAndOnlyTheWaterKernelsChangeTheState)
{
    // Each row is a full cycle: set up, compare the bound kernels, copy the textures, run the
    // kernels, compare the textures, delete.
    for (const BindingRow &row : kBindingRows) {
        SCOPED_TRACE(std::string("switches ") + row.switches);
        ASSERT_TRUE(SetUpRun(row.switches)) << krztest::TakeLog().join("\n").toStdString();
        EXPECT_EQ(m_model->m_NCells, 373);
        const KRZModelSwitches s = m_model->Switches();

        std::vector<std::string> bound;
        for (const KRZKernelEntry &k : KRZKernelTable()) {
            OpenCLProgram *p = m_model.get()->*(k.member);
            ASSERT_NE(p, nullptr) << k.entry;
            // A kernel counts as bound once it holds an argument. Its program must exist in any
            // case, even when the switches leave it unused.
            if (krztest::ArgumentCount(p) > 0) {
                bound.push_back(k.entry);
            }
        }
        std::vector<std::string> expected = row.bound;
        // Sorted copies, because the kernel table and the rows list their entries in different
        // orders.
        std::vector<std::string> sortedBound = bound;
        std::sort(expected.begin(), expected.end());
        std::sort(sortedBound.begin(), sortedBound.end());
        EXPECT_EQ(sortedBound, expected);

        // Every texture before the run, by name.
        std::map<std::string, std::vector<uint32_t>> before;
        const QList<ModelTexture> textures = m_model->ModelRunTextureList();
        for (const ModelTexture &t : textures) {
            // Bits are compared, not floats: a NaN then equals itself, and a change from 0 to -0
            // is noticed.
            before[t.name.toStdString()] = krztest::FieldBits(s_m, *t.member);
        }

        for (const KRZKernelEntry *k : KRZBoundKernels(s)) {
            SCOPED_TRACE(k->entry);
            OpenCLProgram *p = m_model.get()->*(k->member);
            // Must come before the count and the run, since set-up leaves these indices to the
            // time loop.
            PlaceStepOnly(p, k->entry);
            EXPECT_EQ(krztest::ArgumentCount(p), krztest::Signature(k->entry).count);
            // A kernel without run dimensions is checked for its arguments but not run.
            if (p->m_RunDimCount > 0) {
                EXPECT_NO_THROW(p->Run(s_m->context, s_m->q));
            }
        }

        for (const ModelTexture &t : textures) {
            const std::string name = t.name.toStdString();
            SCOPED_TRACE(name);
            const std::vector<uint32_t> after = krztest::FieldBits(s_m, *t.member);
            const std::vector<uint32_t> &was = before[name];
            if (IsState(name, s.particlesolids)) {
                EXPECT_EQ(after, was);
            }
            for (int r = 0; r < 25; ++r) {
                for (int c = 0; c < 15; ++c) {
                    const size_t i = static_cast<size_t>(r * 15 + c);
                    // Holds for the written textures too: no kernel may touch a cell without
                    // terrain. The index is row by row, so cell (24, 14) is 24 * 15 + 14 = 374.
                    if (Missing(r, c)) {
                        EXPECT_EQ(after[i], was[i]) << "missing cell " << r << " " << c;
                    }
                }
            }
        }
        // Releases this row's textures and buffers before the next row sets up its own.
        m_model->ModelRunDeleteData();
    }
}

TEST_F(ModelGPU, LooseMaterialWithoutInfiltrationOrHydrologyIsRefusedBeforeBinding)
{
    EXPECT_FALSE(SetUpRun("IS+L"));
    const QStringList log = krztest::TakeLog();
    EXPECT_TRUE(log.contains("0|The texture T_SDN of this run would be made from the map SD, which the chosen "
                             "processes do not load"))
        << log.join("\n").toStdString();
    // Set-up must refuse before it starts on any kernel. The flow kernel is bound in each row of
    // the table, so its zero argument count confirms it.
    EXPECT_TRUE(log.filter("Setting kernel input").isEmpty());
    EXPECT_EQ(krztest::ArgumentCount(m_model->m_CLProgram_Flow), 0);
}

TEST_F(ModelGPU, TexturesHaveTheGridSizeAndHoldTheirMapsAndFillValues)
{
    // Chosen to cover particle solids, the memory-saving mode and the seismic kernels.
    for (const char *switches : {"IS+PS+W", "MS+PS+IS", "H+SS+SF+Seismic"}) {
        SCOPED_TRACE(switches);
        ASSERT_TRUE(SetUpRun(switches)) << krztest::TakeLog().join("\n").toStdString();
        const KRZModelSwitches s = m_model->Switches();
        for (const ModelTexture &t : m_model->ModelRunTextureList()) {
            SCOPED_TRACE(t.name.toStdString());
            OpenGLCLTexture *tex = *t.member;
            // ASSERT, because the pointer is dereferenced in the next lines.
            ASSERT_NE(tex, nullptr);
            // The first dimension is the columns, the second the rows.
            EXPECT_EQ(tex->m_dims[0], 15u);
            EXPECT_EQ(tex->m_dims[1], 25u);
            const std::vector<uint32_t> bits = krztest::FieldBits(s_m, tex);
            if (t.map != nullptr) {
                // A texture made from a map must hold it bit for bit, missing cells included; one
                // without a map holds its fill value in each cell.
                EXPECT_EQ(bits, krztest::MapBits(t.map));
            } else {
                EXPECT_EQ(bits, std::vector<uint32_t>(bits.size(), krztest::Bits(t.fill)));
            }
            // Every empty display texture has a frame buffer; the map-made ones have none.
            EXPECT_EQ(tex->m_IsFrambuffer, t.name.startsWith("TUI_") && t.map == nullptr);
        }
        EXPECT_EQ(krztest::FieldBits(s_m, m_model->T_DEM)[0], krztest::Bits(-9999.0f)) << "top-left is missing";
        if (s.particlesolids) {
            // The cohesion fraction and its old copy both start at 1 in each cell.
            const std::vector<uint32_t> ones(25 * 15, krztest::Bits(1.0f));
            EXPECT_EQ(krztest::FieldBits(s_m, m_model->T_SCohesionFrac), ones);
            EXPECT_EQ(krztest::FieldBits(s_m, m_model->T_SCohesionFracOld), ones);
        }
        // Memory saving leaves out the hillshade and UX display textures but keeps the one for the
        // water height.
        EXPECT_EQ(m_model->TUI_HILLSHADE == nullptr, s.memorysave);
        EXPECT_NE(m_model->TUI_H, nullptr);
        EXPECT_EQ(m_model->TUI_UX == nullptr, s.memorysave);
        m_model->ModelRunDeleteData();
    }
}

} // namespace
