/*
 * Turns the process switches of a run into a list of the textures it needs, without creating one.
 * Each entry holds the address of a KRZModel member, so the list can be built before a texture
 * exists and whoever creates it knows where to store it. TextureList supplies the shared size and
 * the two kinds of entry, map-made and filled. ModelRunTextureList goes through the processes in
 * turn and adds entries under the conditions their kernels need, then rejects the whole list if a
 * source map is null.
 */
#include "model/model.h"

#include "common/error/krzerror.h"
#include "spatial/geo/raster/ctmap.h"

#include <initializer_list>

namespace {

// Collects the textures of a run, each of the DEM's size.
class TextureList
{
public:
    TextureList(int width, int height) : m_Width(width), m_Height(height) {}

    // Accepts a null map without complaint; the name kept beside it lets the check at the end of
    // ModelRunTextureList report which map was absent.
    void FromMap(OpenGLCLTexture **member, const char *name, cTMap *map, const char *mapName)
    {
        ModelTexture t = Base(member, name);
        t.map = map;
        t.mapName = mapName;
        m_List.append(t);
    }

    // Leaves mapName empty, and that is how the final check tells a filled texture, whose map is
    // rightly null, from one whose source map was not loaded.
    void Filled(OpenGLCLTexture **member, const char *name, float fill, bool frameBuffer = false)
    {
        ModelTexture t = Base(member, name);
        t.fill = fill;
        t.frameBuffer = frameBuffer;
        m_List.append(t);
    }

    QList<ModelTexture> m_List;

private:
    // Stores the address of the member, not its present value, so a later change of the member is
    // seen through the entry.
    ModelTexture Base(OpenGLCLTexture **member, const char *name) const
    {
        ModelTexture t;
        t.member = member;
        t.name = name;
        t.width = m_Width;
        t.height = m_Height;
        return t;
    }

    int m_Width;
    int m_Height;
};

} // namespace

// The branches must not list a member twice in one run, so conditions that share a member exclude
// each other. Throws an int after a message when a map is absent; run() catches it and ends the
// run.
QList<ModelTexture> KRZModel::ModelRunTextureList()
{
    const bool I = m_DoInfiltration, H = m_DoHydrology, E = m_DoErosion, L = m_DoEntrainment,
               SS = m_DoSlopeStability, SF = m_DoSlopeFailure, IS = m_DoInitialSolids, PS = m_DoParticleSolids;
    // The solids kernels, flow family and display copy run whenever slope failure or initial
    // solids is on, so their textures exist under that wider condition.
    const bool solids = SF || IS;
    // The condition under which the sediment kernels are bound.
    const bool sediment = (H && E) || (((H && SF) || IS) && L);
    // Narrower than sediment: with hydrology and erosion on but entrainment off, sediment is true
    // and this is false.
    const bool entrainment = L && ((H && (SF || E)) || IS);

    TextureList list(DEM->nrCols(), DEM->nrRows());
// One use expands to two arguments, the member's address and its name as text, so the name in
// messages cannot drift from the member.
#define KRZ_TEX(member) &member, #member
#define KRZ_SRC(map) map, #map
    auto empty = [&](std::initializer_list<std::pair<OpenGLCLTexture **, const char *>> textures) {
        for (const auto &t : textures) {
            list.Filled(t.first, t.second, 0.0f);
        }
    };
// The braced form of KRZ_TEX, giving one pair for the initializer list that empty takes.
#define KRZ_E(member) {&member, #member}

    // Basic.
    list.FromMap(KRZ_TEX(T_LOCR), KRZ_SRC(LOC_R));
    list.FromMap(KRZ_TEX(T_LOCC), KRZ_SRC(LOC_C));
    list.FromMap(KRZ_TEX(T_DEM), KRZ_SRC(DEMM));
    list.FromMap(KRZ_TEX(T_N), KRZ_SRC(N));
    // T_H is listed once either way; its partner T_HN starts at zero even when the run begins with
    // water.
    if (m_DoInitialWater) {
        list.FromMap(KRZ_TEX(T_H), KRZ_SRC(INITIALHF));
    } else {
        list.Filled(KRZ_TEX(T_H), 0.0f);
    }
    // Particle runs need this one even when memory is saved.
    if (PS || !m_MemorySave) {
        list.Filled(KRZ_TEX(T_HALL), 0.0f);
    }
    empty({KRZ_E(T_VX), KRZ_E(T_VY), KRZ_E(T_HN), KRZ_E(T_VXN), KRZ_E(T_VYN), KRZ_E(T_UI), KRZ_E(T_F_INFILACT),
           KRZ_E(T_F_INFILFLOWCUM), KRZ_E(T_F_INFILPOT), KRZ_E(T_HFMax), KRZ_E(T_HSMax), KRZ_E(T_VFMax),
           KRZ_E(T_VSMax), KRZ_E(T_HFMaxN), KRZ_E(T_HSMaxN), KRZ_E(T_VFMaxN), KRZ_E(T_VSMaxN), KRZ_E(T_DTREQ),
           KRZ_E(T_QFX1), KRZ_E(T_QFX2), KRZ_E(T_QFY1), KRZ_E(T_QFY2), KRZ_E(T_QFCHX1), KRZ_E(T_QFCHX2),
           KRZ_E(T_QFCHIN), KRZ_E(T_QFOUT), KRZ_E(T_QFOUTN)});

    // Same condition as the time loop uses to run the infiltration kernels; with hydrology on, the
    // hydrology kernels run instead.
    if (I && !H) {
        list.FromMap(KRZ_TEX(T_KSATTOPSIMPLE), KRZ_SRC(KSATTOPSIMPLE));
    }
    if (I || H) {
        empty({KRZ_E(T_INFIL), KRZ_E(T_GW_WFN)});
        list.FromMap(KRZ_TEX(T_THETAS), KRZ_SRC(THETAS));
    }
    if (H) {
        empty({KRZ_E(T_SCANOPY), KRZ_E(T_SSURFACE)});
        list.FromMap(KRZ_TEX(T_GW_US), KRZ_SRC(GW_US));
        list.FromMap(KRZ_TEX(T_GW_S), KRZ_SRC(GW_S));
        list.FromMap(KRZ_TEX(T_THETAR), KRZ_SRC(THETAR));
        list.FromMap(KRZ_TEX(T_SD), KRZ_SRC(SD));
        list.FromMap(KRZ_TEX(T_KSAT_T), KRZ_SRC(KSAT_T));
        list.FromMap(KRZ_TEX(T_KSAT_B), KRZ_SRC(KSAT_B));
        list.FromMap(KRZ_TEX(T_SWR_A), KRZ_SRC(SWR_A));
        list.FromMap(KRZ_TEX(T_SWR_B), KRZ_SRC(SWR_B));
        list.FromMap(KRZ_TEX(T_SMAX_CANOPY), KRZ_SRC(SMAX_CANOPY));
        list.FromMap(KRZ_TEX(T_SMAX_SURFACE), KRZ_SRC(SMAX_SURFACE));
        empty({KRZ_E(T_SCANOPYN), KRZ_E(T_SSURFACEN)});
        // Both halves of each pair start from the same map, so the first step finds equal values
        // whichever half it reads.
        list.FromMap(KRZ_TEX(T_GW_USN), KRZ_SRC(GW_US));
        list.FromMap(KRZ_TEX(T_GW_SN), KRZ_SRC(GW_S));
    }

    // Channel.
    empty({KRZ_E(T_CHH), KRZ_E(T_CHHN)});
    list.FromMap(KRZ_TEX(T_CHWIDTH), KRZ_SRC(CH_WIDTH));
    list.FromMap(KRZ_TEX(T_CHHEIGHT), KRZ_SRC(CH_HEIGHT));
    empty({KRZ_E(T_CHVX), KRZ_E(T_CHVXN)});
    list.FromMap(KRZ_TEX(T_CHMASK), KRZ_SRC(CH_M));

    if (m_DoGroundWater) {
        empty({KRZ_E(T_QGWOUT), KRZ_E(T_QGWOUTN)});
    }
    // Matches the condition under which the time loop calls ModelRunSlopeStability.
    if (H && SS) {
        list.FromMap(KRZ_TEX(T_COHESION), KRZ_SRC(COHESION));
        list.FromMap(KRZ_TEX(T_IFA), KRZ_SRC(IFA));
        list.FromMap(KRZ_TEX(T_DENSITY_BOTTOM), KRZ_SRC(DENSITY_BOTTOM));
        empty({KRZ_E(T_SF)});
        if (m_DoSeismic) {
            list.FromMap(KRZ_TEX(T_PGA), KRZ_SRC(PGA));
            empty({KRZ_E(T_SFFX), KRZ_E(T_SFFY), KRZ_E(T_SFFXN), KRZ_E(T_SFFYN)});
        }
    }
    // Amounts to "slope stability with hydrology, or sediment": the sediment case is written out
    // again here in full.
    if ((H && (SS || E)) || (((H && SF) || IS) && L)) {
        empty({KRZ_E(T_SFH), KRZ_E(T_SFC)});
        list.FromMap(KRZ_TEX(T_SDN), KRZ_SRC(SD));
        list.FromMap(KRZ_TEX(T_DEMN), KRZ_SRC(DEMM));
    }
    // The pair that ModelRunSlopeStability swaps after each failure pass, needed just when those
    // passes run.
    if (H && SS && SF) {
        empty({KRZ_E(T_SFHCUM), KRZ_E(T_SFHCUMN)});
    }
    if (solids) {
        // Initial solids bring their own depth and material maps; with slope failure alone the
        // same four members start empty.
        if (IS) {
            list.FromMap(KRZ_TEX(T_HS), KRZ_SRC(INITIALHS));
            list.FromMap(KRZ_TEX(T_SDensity), KRZ_SRC(INITIALD));
            list.FromMap(KRZ_TEX(T_SIfa), KRZ_SRC(INITIALIFA));
            list.FromMap(KRZ_TEX(T_SRockSize), KRZ_SRC(INITIALRS));
        } else {
            empty({KRZ_E(T_HS), KRZ_E(T_SDensity), KRZ_E(T_SIfa), KRZ_E(T_SRockSize)});
        }
        if (PS) {
            empty({KRZ_E(T_SCohesion), KRZ_E(T_SFLUIDH), KRZ_E(T_SFLUIDHADD)});
            // The two fraction textures start at 1, unlike the other filled textures of the run,
            // which start at 0.
            list.Filled(KRZ_TEX(T_SCohesionFrac), 1.0f);
            list.Filled(KRZ_TEX(T_SCohesionFracOld), 1.0f);
        }
        empty({KRZ_E(T_VSX), KRZ_E(T_VSY), KRZ_E(T_HSN), KRZ_E(T_VSXN), KRZ_E(T_VSYN), KRZ_E(T_SDensityN),
               KRZ_E(T_SIfaN), KRZ_E(T_SRockSizeN), KRZ_E(T_CHHS), KRZ_E(T_CHVS), KRZ_E(T_CHHSN), KRZ_E(T_CHVSN),
               KRZ_E(T_CHSDensity), KRZ_E(T_CHSIfa), KRZ_E(T_CHSRockSize), KRZ_E(T_CHSDensityN),
               KRZ_E(T_CHSIfaN), KRZ_E(T_CHSRockSizeN), KRZ_E(T_QSOUT), KRZ_E(T_QSOUTN)});
    } else if (H && E) {
        // No solids flow in this case, but ModelRunErosion still binds these depth, velocity and
        // material textures, so they exist filled with zero. T_QSOUT is not among them, hence the
        // null test where the outflow textures are cleared.
        empty({KRZ_E(T_HS), KRZ_E(T_SDensity), KRZ_E(T_SIfa), KRZ_E(T_SRockSize), KRZ_E(T_SDensityN),
               KRZ_E(T_SIfaN), KRZ_E(T_SRockSizeN), KRZ_E(T_VSX), KRZ_E(T_VSY), KRZ_E(T_HSN), KRZ_E(T_VSXN),
               KRZ_E(T_VSYN), KRZ_E(T_CHHS), KRZ_E(T_CHVS), KRZ_E(T_CHHSN), KRZ_E(T_CHVSN), KRZ_E(T_CHSDensity),
               KRZ_E(T_CHSIfa), KRZ_E(T_CHSRockSize), KRZ_E(T_CHSDensityN), KRZ_E(T_CHSIfaN),
               KRZ_E(T_CHSRockSizeN)});
    }
    if (sediment) {
        list.FromMap(KRZ_TEX(T_HARDCOVER), KRZ_SRC(HARDCOVER));
        list.FromMap(KRZ_TEX(T_VEGCOVER), KRZ_SRC(VEGCOVER));
        list.FromMap(KRZ_TEX(T_VEGH), KRZ_SRC(VEGH));
        list.FromMap(KRZ_TEX(T_D50), KRZ_SRC(D50));
        list.FromMap(KRZ_TEX(T_D90), KRZ_SRC(D90));
        list.FromMap(KRZ_TEX(T_COH), KRZ_SRC(COH));
        list.FromMap(KRZ_TEX(T_CHCOH), KRZ_SRC(CHCOH));
        list.FromMap(KRZ_TEX(T_Y), KRZ_SRC(Y));
        list.FromMap(KRZ_TEX(T_MD), KRZ_SRC(MD));
        // Made from MD like T_MD, so the two halves agree before the first swap or write.
        list.FromMap(KRZ_TEX(T_MDN), KRZ_SRC(MD));
        list.FromMap(KRZ_TEX(T_MIFA), KRZ_SRC(MIFA));
        list.FromMap(KRZ_TEX(T_MROCKSIZE), KRZ_SRC(MROCKSIZE));
        list.FromMap(KRZ_TEX(T_MDENSITY), KRZ_SRC(MDENSITY));
        empty({KRZ_E(T_SED), KRZ_E(T_CHSED), KRZ_E(T_DETTOT), KRZ_E(T_DEPTOT), KRZ_E(T_ENTRAINMENTTOT),
               KRZ_E(T_SEDN), KRZ_E(T_CHSEDN), KRZ_E(T_DETTOTN), KRZ_E(T_DEPTOTN), KRZ_E(T_ENTRAINMENTTOTN),
               KRZ_E(T_QSEDOUT), KRZ_E(T_QSEDOUTN)});
    }
    // The else branch is reached just with hydrology and erosion on and entrainment off, since the
    // other sediment cases already require entrainment.
    if (entrainment) {
        empty({KRZ_E(T_ENTRAINMENT), KRZ_E(T_ENTRAINMENTN), KRZ_E(T_ENTRAINMENTCH), KRZ_E(T_ENTRAINMENTCHN)});
    } else if (sediment) {
        // The sediment kernels bind these two in every run.
        empty({KRZ_E(T_ENTRAINMENT), KRZ_E(T_ENTRAINMENTCH)});
    }
    // With hydrology on these members were listed above, so testing !H keeps them from getting a
    // second entry.
    if (sediment && !H) {
        // Hydrology textures the sediment kernels bind.
        empty({KRZ_E(T_SD), KRZ_E(T_GW_US), KRZ_E(T_GW_S), KRZ_E(T_GW_USN), KRZ_E(T_GW_SN)});
    }

    // Display; the map-made ones get no frame buffer (the factory's map form makes none).
    list.Filled(KRZ_TEX(TUI_H), 0.0f, true);
    // A memory-saving run keeps TUI_H as its one display texture; CopyDisplay skips a copy whose
    // source or target is null.
    if (!m_MemorySave) {
        for (const auto &t : std::initializer_list<std::pair<OpenGLCLTexture **, const char *>>{
                 KRZ_E(TUI_UX), KRZ_E(TUI_UY), KRZ_E(TUI_HALL), KRZ_E(TUI_VX), KRZ_E(TUI_VY), KRZ_E(TUI_UI)}) {
            list.Filled(t.first, t.second, 0.0f, true);
        }
        list.FromMap(KRZ_TEX(TUI_HILLSHADE), KRZ_SRC(HILLSHADE));
        list.FromMap(KRZ_TEX(TUI_DEM), KRZ_SRC(DEMM));
        list.Filled(KRZ_TEX(TUI_HS), 0.0f, true);
    }
#undef KRZ_E
#undef KRZ_SRC
#undef KRZ_TEX

    // A run must not bind a texture made from a map it has not loaded.
    for (const ModelTexture &t : list.m_List) {
        // Checked over the finished list, so one test covers each branch above, and the first
        // offending entry stops the run before the list is returned.
        if (!t.mapName.isEmpty() && t.map == nullptr) {
            AddMessage("The texture " + t.name + " of this run would be made from the map " + t.mapName +
                           ", which the chosen processes do not load",
                       0);
            throw 1;
        }
    }
    return list.m_List;
}
