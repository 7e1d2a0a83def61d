/*
 * Moves simulation results from GPU textures into CPU maps and builds the list of display layers.
 * CopyToUI copies model textures into their TUI counterparts, and OnDraw reads those counterparts
 * back, so drawing reads none of the textures the simulation works on. GetOutput reads the model
 * textures themselves and then derives speeds, totals, extremes and solid fractions cell by cell.
 * Model options decide which textures take part, and with m_MemorySave set the display path is
 * left with the water height alone.
 */
#include "model/model.h"

#include "openglcl/openglclmanager.h"
#include "openglcl/textures/openglclbuffer.h"
#include "openglcl/textures/openglcltexture.h"
#include "spatial/geo/raster/ctmap.h"

#include <QMutexLocker>

#include <cmath>

void KRZModel::SetUIMaps()
{
    // Appends to both lists in one step, so a name and its code share an index. A code is not a
    // list position: with hydrology on and channels off, "WFH" sits at index 3 but has code 2.
    auto add = [this](const char *name, int code) {
        m_UIMapNames.append(QString(name));
        m_UIMapNums.append(code);
    };
    const bool H = m_DoHydrology, solids = m_DoSlopeFailure || m_DoInitialSolids;
    add("default", 0);
    add("H", 1);
    add("V", 14);
    if (m_DoChannel) {
        add("channel h", 5);
        add("channel v", 15);
    }
    if (H) {
        add("WFH", 2);
        add("GWH", 3);
        add("infil", 4);
    }
    // The hydrology branch has already added these two entries, so the test on H keeps them from
    // being listed twice.
    if (m_DoInfiltration && !H) {
        add("WFH", 2);
        add("infil", 4);
    }
    if (H && m_DoErosion) {
        add("Net Soil Loss (kg/m2)", 25);
        add("Sediment Concentration (kg/m3)", 26);
        add("Sediment Load (kg/m2)", 27);
    }
    if (H && m_DoSlopeStability) {
        add("FoS", 6);
        if (m_DoSlopeFailure) {
            add("Failure Height", 7);
        }
    }
    if (solids) {
        add("Solid Height", 8);
        add("Solid Velocity", 10);
        if (m_DoEntrainment) {
            add("Entrainment", 28);
        }
        if (m_DoChannel) {
            add("Channel Solid Height", 12);
            add("Channel Solid Velocity", 13);
        }
        add("IFA", 17);
        add("Rocksize", 18);
        add("Density", 19);
    }
    if (m_DoParticleSolids) {
        add("Coh. Fraction", 20);
    }
}

void KRZModel::CopyToUI()
{
    if (!m_MemorySave) {
        CopyDisplay(T_DEM, TUI_DEM);
        CopyDisplay(T_HALL, TUI_HALL);
    }
    // Copied even with m_MemorySave set, because OnDraw reads TUI_H back in that mode too.
    CopyDisplay(T_H, TUI_H);
    if (!m_MemorySave) {
        CopyDisplay(T_VX, TUI_VX);
        CopyDisplay(T_VY, TUI_VY);
        CopyDisplay(T_VX, TUI_UX);
        CopyDisplay(T_VY, TUI_UY);
        CopyDisplay(T_UI, TUI_UI);
        if (m_DoSlopeFailure || m_DoInitialSolids) {
            CopyDisplay(T_HS, TUI_HS);
        }
    }
}

void KRZModel::GetOutput()
{
    const bool H = m_DoHydrology, SS = m_DoSlopeStability, FAIL = m_DoSlopeFailure, IS = m_DoInitialSolids,
               PS = m_DoParticleSolids;
    // Slope failure counts as a source of solids only together with hydrology and slope stability,
    // the same condition under which its result is read back below.
    const bool solids = IS || (FAIL && H && SS);
    if (SS && H && FAIL) {
        // After the pass's swap the freshly accumulated half is T_SFHCUM.
        ReadBack(T_SFHCUM, SLOPEFAILURE);
        if (PS) {
            CreateParticleFromFailures();
        }
    }
    ReadBack(T_H, HF);
    ReadBack(T_VX, VFX);
    ReadBack(T_VY, VFY);
    ReadBack(T_HFMax, HFMax);
    ReadBack(T_VFMax, VFMax);
    ReadBack(T_QFOUT, QFOUT);
    if (m_DoInfiltration || H) {
        ReadBack(T_F_INFILACT, INFIL);
    }
    if (H) {
        ReadBack(T_SSURFACE, SURFACESTORAGE);
        ReadBack(T_SCANOPY, CANOPYSTORAGE);
        if (m_DoGroundWater) {
            ReadBack(T_QGWOUT, GWOUT);
        }
    }
    if (m_DoChannel) {
        ReadBack(T_CHH, CHHF);
        ReadBack(T_CHVX, CHVFX);
    }
    if (solids) {
        ReadBack(T_QSOUT, QSOUT);
        ReadBack(T_HS, HS);
        ReadBack(T_VSX, VSX);
        ReadBack(T_VSY, VSY);
        ReadBack(T_HSMax, HSMax);
        ReadBack(T_VSMax, VSMax);
        if (m_DoChannel) {
            ReadBack(T_CHHS, CHHS);
            ReadBack(T_CHVS, CHVSX);
        }
    }
    if (SS && H) {
        ReadBack(T_SF, this->SF);
        ReadBack(T_SFC, SFC);
    }
    if (PS && (IS || (H && SS)) && m_NParticle > 1) {
        for (OpenGLCLDataBuffer<float> *b : {m_DataVel, m_DataUI, m_DataPos, m_DataStressTensor, m_DataDispTensor,
                                             m_DataFluidProps, m_DataProps, m_DataFluidProps, m_DataStressTensorN,
                                             m_DataPropsPhysical}) {
            if (b != nullptr) {
                b->UpdateDataFromBuffer(m_OpenGLCLManager->q);
            }
        }
    }
    // Works on the maps filled by the readbacks above, so it has to stay after them. Cells without
    // elevation keep their old values.
    for (size_t i = 0; i < DEM->data.nr_cells(); i++) {
        if (DEM->data.is_mv(i)) {
            continue;
        }
        const float vx = VFX->data.cell(i), vy = VFY->data.cell(i);
        VELF->data.cell(i) = std::sqrt(vx * vx + vy * vy);
        if (solids) {
            const float sx = VSX->data.cell(i), sy = VSY->data.cell(i);
            VELS->data.cell(i) = std::sqrt(sx * sx + sy * sy);
        }
        if (FAIL && SS && H) {
            // Adds the failure height just read back, so a second call on the same data would
            // count it twice.
            SLOPEFAILURETOTAL->data.cell(i) += SLOPEFAILURE->data.cell(i);
        }
        if (SS && H && this->SF->data.cell(i) < SFMIN->data.cell(i)) {
            SFMIN->data.cell(i) = this->SF->data.cell(i);
        }
        if (solids) {
            float total = HF->data.cell(i) + HS->data.cell(i);
            // Written as a negated test so that NaN is raised to the floor as well. The floor
            // avoids dividing by zero in a dry cell; with HF 0.3 and HS 0.1 the fraction is 0.1 /
            // 0.4 = 0.25.
            if (!(total > 1e-4f)) {
                total = 1e-4f;
            }
            SFrac->data.cell(i) = HS->data.cell(i) / total;
            // The negated test also replaces a NaN already stored in the maximum, which a plain
            // "less than" would leave there for good.
            if (!(SFracMax->data.cell(i) > SFrac->data.cell(i))) {
                SFracMax->data.cell(i) = SFrac->data.cell(i);
            }
        }
    }
}

void KRZModel::OnDraw()
{
    {
        // The lock covers just the two range values; the block ends before the readbacks, so they
        // do not hold the mutex.
        QMutexLocker lock(&m_ModelDataMutex);
        m_uimin = float(m_InterfaceData.val_min);
        m_uimax = float(m_InterfaceData.val_max);
    }
    if (!m_UIMapsSet) {
        return;
    }
    ReadBack(TUI_H, MUIH);
    if (!m_MemorySave) {
        ReadBack(TUI_UI, MUI);
        ReadBack(TUI_UX, MUIUX);
        ReadBack(TUI_UY, MUIUY);
        ReadBack(TUI_HALL, MUIHALL);
        ReadBack(TUI_HS, MUIHS);
    }
}

void KRZModel::DrawPlotDataToBuffer(unsigned int) {}

void KRZModel::DrawPlotInterfaceToBuffer(unsigned int) {}
