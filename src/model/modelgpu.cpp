/*
 * Sets up the GPU side of a model run and tears it down again. ModelRunInitialize prepares maps
 * and rainfall, then creates the textures and, for particle solids, the particle buffers, and sets
 * the kernel input once these exist. CreateMapBuffers works through the list returned by
 * ModelRunTextureList and stores each texture through a pointer to its member. ModelRunDeleteData
 * has the manager delete its model objects and then clears the texture and kernel members.
 */
#include "model/model.h"

#include "common/error/krzerror.h"
#include "model/modelkernels.h"
#include "openglcl/openglclmanager.h"
#include "openglcl/textures/openglclbuffer.h"
#include "openglcl/textures/openglcltexture.h"
#include "spatial/geo/raster/ctmap.h"

#include <initializer_list>
#include <iostream>
#include <utility>

namespace {

using M = KRZModel;

// Every texture member, so that none refers to a freed texture after a run.
const std::initializer_list<OpenGLCLTexture *KRZModel::*> kTextureMembers = {
    &M::T_LOCR, &M::T_LOCC, &M::T_DEM, &M::TUI_DEM, &M::T_N, &M::TUI_HILLSHADE, &M::TUI_HS, &M::T_H, &M::TUI_H,
    &M::TUI_UX, &M::TUI_UY, &M::T_HALL, &M::TUI_HALL, &M::T_VX, &M::T_VY, &M::TUI_VX, &M::TUI_VY, &M::T_HN,
    &M::T_VXN, &M::T_VYN, &M::T_CHWIDTH, &M::T_CHHEIGHT, &M::T_CHMASK, &M::T_CHH, &M::T_CHVX, &M::T_CHHN,
    &M::T_CHVXN, &M::T_DTREQ, &M::T_QFX1, &M::T_QFX2, &M::T_QFY1, &M::T_QFY2, &M::T_QFCHX1, &M::T_QFCHX2,
    &M::T_QFCHIN, &M::T_QFOUT, &M::T_QSOUT, &M::T_QGWOUT, &M::T_QFOUTN, &M::T_QSOUTN, &M::T_QGWOUTN,
    &M::T_HFMax, &M::T_HSMax, &M::T_VFMax, &M::T_VSMax, &M::T_HFMaxN, &M::T_HSMaxN, &M::T_VFMaxN, &M::T_VSMaxN,
    &M::T_HS, &M::T_VSX, &M::T_VSY, &M::T_HSN, &M::T_VSXN, &M::T_VSYN, &M::T_SDensity, &M::T_SIfa,
    &M::T_SCohesion, &M::T_SCohesionFrac, &M::T_SFLUIDH, &M::T_SFLUIDHADD, &M::T_SCohesionFracOld,
    &M::T_SCohesionFFrac, &M::T_SCohesionFFracN, &M::T_SRockSize, &M::T_SDensityN, &M::T_SIfaN,
    &M::T_SRockSizeN, &M::T_CHHS, &M::T_CHVS, &M::T_CHHSN, &M::T_CHVSN, &M::T_CHSDensity, &M::T_CHSIfa,
    &M::T_CHSRockSize, &M::T_CHSDensityN, &M::T_CHSIfaN, &M::T_CHSRockSizeN, &M::T_UI, &M::TUI_UI,
    &M::T_SCANOPY, &M::T_SSURFACE, &M::T_INFIL, &M::T_F_INFILACT, &M::T_KSATTOPSIMPLE, &M::T_F_INFILFLOWCUM,
    &M::T_BUILDING, &M::T_ROAD, &M::T_GW_US, &M::T_GW_S, &M::T_THETAS, &M::T_THETAR, &M::T_SD, &M::T_DEMN,
    &M::T_SDN, &M::T_KSAT_T, &M::T_KSAT_B, &M::T_SWR_A, &M::T_SWR_B, &M::T_SMAX_CANOPY, &M::T_SMAX_SURFACE,
    &M::T_SCANOPYN, &M::T_SSURFACEN, &M::T_F_INFILPOT, &M::T_GW_WFN, &M::T_GW_USN, &M::T_GW_SN, &M::T_COHESION,
    &M::T_IFA, &M::T_DENSITY_BOTTOM, &M::T_ROCKSIZE, &M::T_SF, &M::T_SFH, &M::T_SFHCUM, &M::T_SFHCUMN,
    &M::T_SFC, &M::T_PGA, &M::T_SFFX, &M::T_SFFY, &M::T_SFFXN, &M::T_SFFYN, &M::T_HARDCOVER, &M::T_VEGCOVER,
    &M::T_VEGH, &M::T_D50, &M::T_D90, &M::T_COH, &M::T_AGGRSTAB, &M::T_CHCOH, &M::T_Y, &M::T_MD, &M::T_MDN,
    &M::T_MIFA, &M::T_MROCKSIZE, &M::T_MDENSITY, &M::T_SED, &M::T_CHSED, &M::T_DETTOT, &M::T_DEPTOT,
    &M::T_ENTRAINMENTTOT, &M::T_SEDN, &M::T_CHSEDN, &M::T_DETTOTN, &M::T_DEPTOTN, &M::T_ENTRAINMENTTOTN,
    &M::T_ENTRAINMENT, &M::T_ENTRAINMENTN, &M::T_ENTRAINMENTCH, &M::T_ENTRAINMENTCHN, &M::T_QSEDOUT,
    &M::T_QSEDOUTN, &M::T_P_Index};

} // namespace

void KRZModel::ModelRunInitialize()
{
    AddMessage("Initial Calculations", 2);
    // Has to precede CreateMapBuffers: it converts units and fills derived maps in place, and
    // textures are then created from maps.
    InitialCalculations();
    // Throws when a record lacks an intensity, which ends the run before any texture of this run
    // is created.
    ModelRunLoadRain();

    AddMessage("Create OpenGLCL Textures", 2);
    CreateMapBuffers();

    if (m_DoParticleSolids) {
        CreateDataBuffers();
    }

    AddMessage("Setting kernel input", 2);
    // Dereferences T_DEM, so this message must stay after CreateMapBuffers and the texture list
    // must contain T_DEM.
    AddMessage("map width and height " + QString::number(T_DEM->m_dims[0]) + " " + QString::number(T_DEM->m_dims[1]),
               2);
    SetUIMaps();
    SetKernelInput();
}

void KRZModel::CreateMapBuffers()
{
    std::cout << "m_MemorySave?  " << m_MemorySave << std::endl;
    const QList<ModelTexture> list = ModelRunTextureList();
    // Progress lines: each is printed once the textures before the group's first one exist.
    const std::pair<const char *, const char *> progress[] = {
        {"T_HS", "created basic maps"}, {"T_HARDCOVER", "solid maps "}, {"TUI_H", "erosion maps "}};
    size_t next = 0;
    // An entry with a map gets its texture from that map; one without a map is described by its
    // own width, height, fill value and frame buffer flag.
    for (const ModelTexture &t : list) {
        // TUI_H matches whatever line is next, so it flushes the lines still waiting. If T_HS is
        // not in the list, T_HARDCOVER does not match the first line, and all three are printed in
        // order at TUI_H. The test on next comes first to keep the index inside the array.
        while (next < 3 && (t.name == progress[next].first || t.name == "TUI_H")) {
            std::cout << progress[next].second << std::endl;
            ++next;
        }
        *t.member = t.map != nullptr ? m_OpenGLCLManager->ModelGetMCLGLTexture(t.map, false, false, true)
                                     : m_OpenGLCLManager->ModelGetMCLGLTexture(t.width, t.height, t.fill,
                                                                               t.frameBuffer, true);
    }
    std::cout << "ui maps " << std::endl;
}

void KRZModel::ModelRunDeleteData()
{
    AddMessage("Deleting all model related memory objects", 2);
    // Cleared before anything is deleted, because OnDraw skips its readbacks while this flag is
    // false.
    m_UIMapsSet = false;
    // With a count of zero, GetOutput also skips the particle buffers, which it reads only for
    // more than one particle.
    m_NParticle = 0;
    m_NParticlePadded = 0;
    DestroyMaps();

    m_OpenGLCLManager->DeleteMGLCLModelObjects();
    // The table is kept by hand: a texture member missing from it would keep its old pointer after
    // the deletion above.
    for (OpenGLCLTexture *KRZModel::*t : kTextureMembers) {
        this->*t = nullptr;
    }
    // Kernel members are reset through the kernel table, so a kernel added there is covered
    // without a change here.
    for (const KRZKernelEntry &k : KRZKernelTable()) {
        this->*(k.member) = nullptr;
    }

    DestroyParticleBuffers();
}
