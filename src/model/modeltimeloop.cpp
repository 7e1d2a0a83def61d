/*
 * Carries a run from set-up through its time steps. Each step takes the rain depth, runs
 * infiltration or hydrology, splits the flow into sub-steps whose length follows what the cells
 * ask for, then runs slope stability and hands the results to the display and the report. Kernels
 * work on pairs of textures, so code that swaps a pair must also rebind the kernels that use it. A
 * stop request travels up as a false return value, while a failure travels as an exception to
 * run(). Work that needs the OpenGL context goes through ModelRunLocked.
 */
#include "model/model.h"

#include "common/error/krzerror.h"
#include "model/modeltimestep.h"
#include "openglcl/kernels/openclprogram.h"
#include "openglcl/openglclmanager.h"
#include "openglcl/textures/openglclbuffer.h"
#include "openglcl/textures/openglcltexture.h"
#include "spatial/geo/raster/ctmap.h"

#include <QMutexLocker>

#include <climits>
#include <cmath>
#include <utility>

namespace {

// Skipping a null program lets ModelRunSwapFlowPairs rebind each flow family without asking which
// one this run uses.
void Bind(OpenCLProgram *p, int index, OpenGLCLTexture *t)
{
    if (p != nullptr) {
        p->PlaceArgument(index, t);
    }
}

// A null program is skipped here, but callers that place arguments directly first need the program
// to exist.
void Run(OpenCLProgram *p, OpenGLCLManager *m)
{
    if (p != nullptr) {
        p->Run(m->context, m->q);
    }
}

} // namespace

// An option that is absent, not a number, infinite or NaN ends the run with a message instead of
// becoming 0. With positive set, "0" and "-5" are refused too; without it both pass, so a start
// time may be zero or negative.
double KRZModel::ModelRunTimeOption(const QString &name, bool positive)
{
    QString value;
    bool ok = false;
    const double v = FindOption(name, &value, nullptr) ? value.trimmed().toDouble(&ok) : 0.0;
    if (!ok || !std::isfinite(v) || (positive && !(v > 0.0))) {
        AddMessage(QString("Option \"%1\" has an invalid value: %2").arg(name, value), 0);
        throw 1;
    }
    return v;
}

// Set-up runs with the OpenGL lock held; if it throws, m_Initializing is still true and run()
// gives the lock back. The lock is released before the loop so that others can take it between
// steps.
void KRZModel::DoModelRun()
{
    AddMessage("Do Model Run on thread", 3);
    ModelRunLockForSetUp();
    ModelRunCompileCode();
    ModelRunLoadData();
    ModelRunInitialize();
    ModelRunUnlockAfterSetUp();
    m_Loaded = true;

    // A failure leaves no report thread writing the maps that run frees; the failure itself is
    // reported first, the join only logs.
    try {
        const double start = ModelRunTimeOption("Start Time", false);
        const double end = ModelRunTimeOption("End Time", false);
        const float dt = float(ModelRunTimeOption("Timestep", true));
        float dtflow = float(ModelRunTimeOption("Timestep Flow", true));
        // Checked strictly just when particles are on, so a run without them is not refused for an
        // unusable particle step.
        float dtpart = m_DoParticleSolids ? float(ModelRunTimeOption("Timestep Particle Flow", true))
                                          : float(GetOptionDouble("Timestep Particle Flow"));
        // Neither sub-step limit may exceed the main step: a dt of 5 with a flow step of 8 gives a
        // dtflow of 5.
        dtflow = std::min(dtflow, dt);
        dtpart = std::min(dtpart, dt);
        AddMessage(QString("Do Model Run on thread %1   %2   %3   %4")
                       .arg(start)
                       .arg(end)
                       .arg(GetOptionDouble("Timestep"))
                       .arg(double(dtflow)),
                   3);
        // Model time in double: a float sum of steps drifts and at last stops advancing.
        const double ts = start * 60.0;
        const double te = end * 60.0;
        const double steps = KRZStepCount(ts, te, dt);
        // Written as a negated comparison so that NaN is refused as well, and placed before the
        // cast because converting a double beyond the range of int is undefined.
        if (te > ts && !(steps <= double(INT_MAX))) {
            AddMessage(QString("Option \"Timestep\" has an invalid value: %1").arg(double(dt)), 0);
            throw 1;
        }
        // An end at or before the start gives zero steps; the loop is then skipped and the run
        // finishes normally.
        const int nsteps = te > ts ? int(steps) : 0;

        m_Step = 0;
        AddMessage("Start main program loop", 2);
        if (te > ts) {
            double t = ts;
            m_Time = float(t);
            AddMessage("start running kernels", 3);
            float h = dtflow;
            bool firstStep = true;
            bool firstSort = true;
            // Code of the map on display, handed to the kernels. It is refreshed near the end of
            // each step, so a new choice reaches the kernels one step later.
            int uimap = 0;
            for (;;) {
                AddMessage("Timestep " + QString::number(m_Step), 3);
                // Pauses are served here too, before the step has changed anything. A stop leaves
                // the loop and still joins the report below.
                if (ModelRunCheckRequests()) {
                    break;
                }
                const float R = KRZStepRainDepth(m_Rain, t, dt);
                // One rain depth covers the whole grid. Cells missing in the DEM are left as they
                // are, and the shared index requires RAIN to have the DEM's layout.
                for (size_t i = 0; i < DEM->data.nr_cells(); i++) {
                    if (!DEM->data.is_mv(i)) {
                        RAIN->data.cell(i) = R;
                    }
                }
                if (m_DoInfiltration && !m_DoHydrology) {
                    m_CLProgram_Infiltration->PlaceArgument(3, dt);
                    m_CLProgram_Infiltration->PlaceArgument(16, uimap);
                    m_CLProgram_Infiltration->PlaceArgument(17, R);
                    Run(m_CLProgram_Infiltration, m_OpenGLCLManager);
                    Run(m_CLProgram_Infiltration2, m_OpenGLCLManager);
                }
                // The hydrology kernels receive the rain themselves, so the flow kernels later get
                // none. Groundwater flow follows them within the same step and uses the full dt.
                if (m_DoHydrology) {
                    m_CLProgram_Hydrology->PlaceArgument(3, dt);
                    m_CLProgram_Hydrology->PlaceArgument(37, uimap);
                    m_CLProgram_Hydrology->PlaceArgument(38, R);
                    Run(m_CLProgram_Hydrology, m_OpenGLCLManager);
                    Run(m_CLProgram_Hydrology2, m_OpenGLCLManager);
                    if (m_DoGroundWater) {
                        m_CLProgram_GroundWaterFlow->PlaceArgument(3, dt);
                        m_CLProgram_GroundWaterFlow2->PlaceArgument(3, dt);
                        Run(m_CLProgram_GroundWaterFlow, m_OpenGLCLManager);
                        Run(m_CLProgram_GroundWaterFlow2, m_OpenGLCLManager);
                    }
                }
                if (firstStep) {
                    h = dtflow;
                }
                // False means a stop arrived among the particle sub-steps; the step is abandoned
                // without display or report.
                if (!ModelRunFlowSubSteps({dt, dtflow, dtpart}, R, uimap, firstStep, &h, &firstSort)) {
                    break;
                }
                if (m_DoHydrology && m_DoSlopeStability) {
                    ModelRunSlopeStability(firstStep, uimap);
                }

                float uimin = 0.0f, uimax = 0.0f;
                {
                    // The display range is copied out here so that this mutex is free again before
                    // ModelRunLocked takes the OpenGL locks; the two are not held together.
                    QMutexLocker lock(&m_ModelDataMutex);
                    // An index the new run does not offer keeps the code shown before.
                    const int index = m_InterfaceData.m_CurrentUIMap;
                    if (index >= 0 && index < m_UIMapNums.size()) {
                        uimap = m_UIMapNums.at(index);
                    }
                    m_InterfaceData.t = float(t);
                    m_InterfaceData.dt = dt;
                    m_InterfaceData.timesteps = nsteps;
                    m_InterfaceData.step = m_Step;
                    if (firstStep) {
                        m_InterfaceData.m_mapnameschanged = true;
                    }
                    uimin = float(m_InterfaceData.val_min);
                    uimax = float(m_InterfaceData.val_max);
                }
                // The earlier report is joined before GetOutput gathers new results, so the two do
                // not work on the outputs at once. The new report starts after the locks are
                // released.
                ModelRunLocked([&]() {
                    m_uimin = uimin;
                    m_uimap = uimap;
                    m_uimax = uimax;
                    CopyToUI();
                    ModelRunJoinReport();
                    GetOutput();
                    ReportOutputToInterface(float(t));
                });
                ModelRunStartReport();
                {
                    QMutexLocker lock(&UILayerRemoveMutex);
                    m_UIMapsSet = true;
                    if (m_Step == 0) {
                        m_RequiresUIReset = true;
                    }
                }
                // Called with none of the locks taken above still held, so the interface may take
                // them itself.
                if (m_CallBack_ModelToInterface_Set) {
                    m_CallBack_ModelToInterface();
                }
                m_Step += 1;
                // Computed from the step count instead of adding dt each time, so rounding does
                // not build up.
                t = ts + double(m_Step) * double(dt);
                // The end time is exclusive: start 10, end 20 and dt 30 give ts = 600 and te =
                // 1200, and the steps at 600, 630 up to 1170 run, 20 in all.
                if (!(te > t)) {
                    break;
                }
                firstStep = false;
                m_Time = float(t);
            }
        }
        ModelRunJoinReport();
    } catch (...) {
        JoinReportThread();
        throw;
    }
    AddMessage("Model Finished", 2);
}

// Covers one main step of length dt. On entry h holds the size carried from the previous step and
// on a normal return the size for the next one. Returns false when a stop was requested, and h
// then has no carried size in it.
bool KRZModel::ModelRunFlowSubSteps(const KRZStepTimes &times, float R, int uimap, bool firstStep, float *h,
                                    bool *firstSort)
{
    const float dt = times.dt, dtflow = times.dtflow, dtpart = times.dtpart;
    // The size carried from the last step may exceed this step (a dry grid asks for 1e30 s).
    *h = std::min(*h, dt + KRZ_SUBSTEP_OVERSHOOT);
    // Flow time covered so far in this step; KRZSubStepsEnd compares it with dt.
    float tf = 0.0f;
    float hn = *h;
    // The outflow pairs then hold this step's volume alone.
    for (OpenGLCLTexture *q : {T_QFOUT, T_QSOUT}) {
        // T_QSOUT is listed just for runs with solids, so it can be null here.
        if (q != nullptr) {
            q->FillCL(m_OpenGLCLManager->q, 0.0f);
        }
    }
    // Must come before the loop, whose body would otherwise run once even for an empty step.
    if (!(dt > 0.0f)) {
        return true;
    }
    do {
        if (m_DoParticleSolids) {
            *h = dtpart;
            // With particles the sub-step is dtpart each time, whatever length KRZNextSubStep
            // proposed at the end of the last pass.
            tf += *h;
            // Particles are left alone during the whole first main step and while there are none.
            // The order of the tests matters: the call on the right does the work.
            if (!firstStep && m_NParticle > 0 && !ModelRunParticleSolids(*h, dtpart, firstSort)) {
                return false;
            }
        } else {
            tf += *h;
        }
        ModelRunFlowFamily(*h, dt, R, uimap);

        // The flow kernels leave a wanted time step per cell; it has to be read back before the
        // next length can be chosen.
        ReadBackLocked(T_DTREQ, DTREQ);
        // The most demanding valid cell sets the pace for the whole grid. Without the map, 1e30
        // stands for "no limit", and dtflow and dt remain as bounds handed to KRZNextSubStep.
        const float m = DTREQ != nullptr ? KRZMinimumOverValidCells(*DTREQ, *DEM) : 1e30f;

        // Done after each sub-step, including the last, so the next one starts from the values
        // just written.
        ModelRunSwapFlowPairs();
        *h = KRZNextSubStep(m, dtflow, dt, tf, &hn);
    } while (!KRZSubStepsEnd(dt, tf));
    *h = hn;
    return true;
}

// Runs one sub-step of a single flow family: particles with solids, solids alone, or water. The
// argument numbers differ between the families, so they cannot be exchanged. Particles without
// slope failure or initial solids fall to the water family.
void KRZModel::ModelRunFlowFamily(float h, float dt, float R, int uimap)
{
    // The sub-step's share of the step's rain: R = 2, h = 2.5 and dt = 10 give 0.5. It is 0 when
    // infiltration or hydrology runs, because those kernels already received R and the rain would
    // count twice.
    const float r = m_DoInfiltration || m_DoHydrology ? 0.0f : float(double(R) * h / dt);
    const bool solids = m_DoSlopeFailure || m_DoInitialSolids;
    // Must agree with the sediment condition in ModelRunTextureList, which creates the textures
    // that erosion binds.
    const bool erosion = (m_DoHydrology && m_DoErosion) ||
                         (((m_DoHydrology && m_DoSlopeFailure) || m_DoInitialSolids) && m_DoEntrainment);
    if (m_DoParticleSolids && solids) {
        OpenCLProgram *p = m_CLProgram_FlowSolidsParticle;
        p->PlaceArgument(47, dt);
        p->PlaceArgument(3, h);
        p->PlaceArgument(53, r);
        p->PlaceArgument(46, uimap);
        Run(p, m_OpenGLCLManager);
        Run(m_CLProgram_FlowSolidsParticle2, m_OpenGLCLManager);
        m_CLProgram_ParticlesFromMaps->SetRunDims(m_NParticle, 0, 0);
        // With no particles the kernel is not started at all.
        if (m_NParticle > 0) {
            m_CLProgram_ParticlesFromMaps->PlaceArgument(3, 0.5f);
            m_CLProgram_ParticlesFromMaps->PlaceArgument(10, m_NParticle);
            Run(m_CLProgram_ParticlesFromMaps, m_OpenGLCLManager);
        }
    } else if (solids && !m_DoParticleSolids) {
        OpenCLProgram *p = m_CLProgram_FlowSolids;
        p->PlaceArgument(47, dt);
        p->PlaceArgument(3, h);
        p->PlaceArgument(53, r);
        p->PlaceArgument(46, uimap);
        Run(p, m_OpenGLCLManager);
        // Erosion has to sit between the two flow kernels: it works on what the first one wrote,
        // and the second one then picks up the outcome.
        if (erosion) {
            ModelRunErosion(h, dt, R, uimap, true);
        }
        Run(m_CLProgram_FlowSolids2, m_OpenGLCLManager);
    } else {
        OpenCLProgram *p = m_CLProgram_Flow;
        p->PlaceArgument(25, dt);
        p->PlaceArgument(3, h);
        p->PlaceArgument(24, uimap);
        p->PlaceArgument(36, r);
        Run(p, m_OpenGLCLManager);
        if (erosion) {
            ModelRunErosion(h, dt, R, uimap, false);
        }
        Run(m_CLProgram_Flow2, m_OpenGLCLManager);
    }
}

// The flow kernel's fresh values lie in the N halves. Swapping the members for the length of this
// call makes the plain names mean those values, and both erosion kernels are bound under that
// view. Both programs must exist, as their arguments are placed without a null test.
void KRZModel::ModelRunErosion(float h, float dt, float R, int uimap, bool solids)
{
    using Pair = std::pair<OpenGLCLTexture **, OpenGLCLTexture **>;
    // Addresses of the members, so the swaps exchange the members themselves and not copies of
    // their pointers.
    const Pair pairs[] = {{&T_H, &T_HN},       {&T_VX, &T_VXN},         {&T_VY, &T_VYN},
                          {&T_HS, &T_HSN},     {&T_VSX, &T_VSXN},       {&T_VSY, &T_VSYN},
                          {&T_SIfa, &T_SIfaN}, {&T_SRockSize, &T_SRockSizeN}, {&T_SDensity, &T_SDensityN}};
    for (const Pair &p : pairs) {
        std::swap(*p.first, *p.second);
    }
    for (OpenCLProgram *p : {m_CLProgram_Erosion, m_CLProgram_Erosion2}) {
        // Built after the swap because it copies the pointers as they are now; built earlier, it
        // would bind the old halves.
        const std::pair<int, OpenGLCLTexture *> binding[] = {
            {7, T_H},          {8, T_VX},           {9, T_VY},      {10, T_HS},         {11, T_VSX},
            {12, T_VSY},       {13, T_SIfa},        {14, T_SRockSize}, {15, T_SDensity}, {62, T_HSN},
            {63, T_VSXN},      {64, T_VSYN},        {65, T_SIfaN},  {66, T_SRockSizeN}, {67, T_SDensityN}};
        for (const auto &b : binding) {
            Bind(p, b.first, b.second);
        }
        p->PlaceArgument(3, h);
    }
    // These three textures sit at different argument numbers in the two kernels, so they cannot
    // join the shared table.
    Bind(m_CLProgram_Erosion2, 73, T_HN);
    Bind(m_CLProgram_Erosion2, 74, T_VXN);
    Bind(m_CLProgram_Erosion2, 75, T_VYN);
    Bind(m_CLProgram_Erosion, 86, T_HN);
    Bind(m_CLProgram_Erosion, 87, T_VXN);
    Bind(m_CLProgram_Erosion, 88, T_VYN);
    m_CLProgram_Erosion->PlaceArgument(60, uimap);
    if (solids) {
        m_CLProgram_Erosion->PlaceArgument(81, float(double(R) * h / dt));
    }
    Run(m_CLProgram_Erosion, m_OpenGLCLManager);
    Run(m_CLProgram_Erosion2, m_OpenGLCLManager);
    // The family's second kernel stays bound to the halves its first kernel wrote: swapped back,
    // the pairs are where it reads them.
    for (const Pair &p : pairs) {
        std::swap(*p.first, *p.second);
    }
}

// Exchanges the halves of the running maxima and the outflow after a sub-step. Swapping the
// members does not touch arguments already placed, so the kernels would go on using the old halves
// without the rebinding that follows. Families this run does not use have null programs, which
// Bind ignores.
void KRZModel::ModelRunSwapFlowPairs()
{
    std::swap(T_HFMax, T_HFMaxN);
    std::swap(T_HSMax, T_HSMaxN);
    std::swap(T_VFMax, T_VFMaxN);
    std::swap(T_VSMax, T_VSMaxN);
    std::swap(T_QFOUT, T_QFOUTN);
    std::swap(T_QSOUT, T_QSOUTN);
    Bind(m_CLProgram_Flow2, 19, T_HFMax);
    Bind(m_CLProgram_Flow2, 20, T_VFMax);
    Bind(m_CLProgram_Flow2, 21, T_HFMaxN);
    Bind(m_CLProgram_Flow2, 22, T_VFMaxN);
    for (OpenCLProgram *p : {m_CLProgram_FlowSolids2, m_CLProgram_FlowSolidsParticle2}) {
        const std::pair<int, OpenGLCLTexture *> binding[] = {{41, T_HFMax}, {42, T_VFMax}, {43, T_HFMaxN},
                                                             {44, T_VFMaxN}, {45, T_HSMax}, {46, T_VSMax},
                                                             {47, T_HSMaxN}, {48, T_VSMaxN}};
        for (const auto &b : binding) {
            Bind(p, b.first, b.second);
        }
    }
    // The outflow pairs belong to the first kernel of each family, the maxima above to the second.
    Bind(m_CLProgram_Flow, 26, T_QFOUT);
    Bind(m_CLProgram_Flow, 27, T_QFOUTN);
    for (OpenCLProgram *p : {m_CLProgram_FlowSolids, m_CLProgram_FlowSolidsParticle}) {
        Bind(p, 48, T_QFOUT);
        Bind(p, 49, T_QFOUTN);
        Bind(p, 50, T_QSOUT);
        Bind(p, 51, T_QSOUTN);
    }
}

// Moves the particles, then writes them to the grid maps so that the flow kernels that follow see
// their new state. After a stop the maps are not updated.
bool KRZModel::ModelRunParticleSolids(float h, float dtpart, bool *firstSort)
{
    if (!ModelRunParticleSubSteps(h, dtpart, firstSort)) {
        return false;
    }
    m_CLProgram_ParticlesToMaps->PlaceArgument(3, dtpart);
    m_CLProgram_ParticlesToMaps->PlaceArgument(12, m_NParticle);
    Run(m_CLProgram_ParticlesToMaps, m_OpenGLCLManager);
    return true;
}

// Covers h in pieces of at most dtpart. The flow loop passes h equal to dtpart, so one pass
// suffices: hp = dtpart, tp reaches h and the loop ends.
bool KRZModel::ModelRunParticleSubSteps(float h, float dtpart, bool *firstSort)
{
    float tp = 0.0f;
    do {
        // Checked in each piece, so a pause or stop need not wait for the main step to finish.
        if (ModelRunCheckRequests()) {
            return false;
        }
        float hp = std::min(dtpart, h - tp);
        // Keeps the kernel from getting a zero, negative or NaN length; a remainder of 1e-9
        // becomes 1e-8.
        if (!(hp > 1e-8f)) {
            hp = 1e-8f;
        }
        AddMessage("timesteps " + QString::number(double(tp), 'g', 6), 3);
        AddMessage(QString("nr of particles %1 %2").arg(m_NParticlePadded).arg(m_NParticle), 3);
        ModelRunSortParticles();
        // Only the first piece of the whole run sorts a second time; the caller's flag is cleared
        // below and stays cleared across steps.
        if (*firstSort) {
            ModelRunSortParticles();
        }
        m_CLProgram_Particles->PlaceArgument(3, hp);
        Run(m_CLProgram_Particles, m_OpenGLCLManager);
        // Sorted again between the two kernels, so the second one finds an index that matches what
        // the first one left behind.
        ModelRunSortParticles();
        m_CLProgram_Particles2->PlaceArgument(13, float(m_NParticle));
        Run(m_CLProgram_Particles2, m_OpenGLCLManager);
        tp += hp;
        *firstSort = false;
    } while (h > tp);
    return true;
}

// Bitonic sort on the device. Each pass compares separate pairs, hence n / 2 work items: 4 for a
// padded count of 8. The passes must run in the order given, since each builds on the one before.
// StoreIndices then runs over the padded range with the real particle count, once the order is
// final.
void KRZModel::ModelRunSortParticles()
{
    const int n = m_NParticlePadded;
    OpenCLProgram *sort = m_CLProgram_Sort;
    sort->SetRunDims(n / 2, 0, 0);
    for (const auto &sp : KRZBitonicPasses(n)) {
        sort->PlaceArgument(0, static_cast<OpenGLCLBuffer *>(m_DataIndex));
        sort->PlaceArgument(1, static_cast<OpenGLCLBuffer *>(m_DataIndexC));
        sort->PlaceArgument(2, sp.first);
        sort->PlaceArgument(3, sp.second);
        sort->PlaceArgument(4, n);
        sort->PlaceArgument(5, m_NParticle);
        Run(sort, m_OpenGLCLManager);
    }
    m_CLProgram_StoreIndices->SetRunDims(m_NParticlePadded, 0, 0);
    m_CLProgram_StoreIndices->PlaceArgument(3, m_NParticle);
    Run(m_CLProgram_StoreIndices, m_OpenGLCLManager);
}

// Runs the stability kernel once or, with slope failure on, alternates stability and failure until
// the failed volume lets the passes end or KRZ_FAILURE_PASSES is reached.
void KRZModel::ModelRunSlopeStability(bool firstStep, int uimap)
{
    const bool extended = m_DoSeismic || m_DoImprovedIterative;
    OpenCLProgram *S = extended ? m_CLProgram_SlopeStabilityE : m_CLProgram_SlopeStability;
    auto runStability = [&]() {
        // In the extended kernels these arguments sit three places later: 18 becomes 21 and 20
        // becomes 23. The failure kernels shift alike, from 34 and 35 to 37 and 38.
        S->PlaceArgument(extended ? 21 : 18, firstStep ? 1 : 0);
        S->PlaceArgument(extended ? 23 : 20, uimap);
        Run(S, m_OpenGLCLManager);
    };
    if (!m_DoSlopeFailure) {
        runStability();
        return;
    }
    OpenCLProgram *F = extended ? m_CLProgram_SlopeFailureE : m_CLProgram_SlopeFailure;
    OpenCLProgram *A = m_DoParticleSolids ? m_CLProgram_SlopeFailureP2 : m_CLProgram_SlopeFailure2;
    double prev = 0.0;
    for (int pass = 0; pass < KRZ_FAILURE_PASSES; ++pass) {
        runStability();
        F->PlaceArgument(extended ? 37 : 34, uimap);
        F->PlaceArgument(extended ? 38 : 35, m_DoInitialStability ? 1 : 0);
        Run(F, m_OpenGLCLManager);
        // Flags the first pass of this step; later passes get 0.
        A->PlaceArgument(27, pass == 0 ? 1 : 0);
        Run(A, m_OpenGLCLManager);
        // After the swap T_SFHCUM names the half that was bound as argument 26 in this pass. The
        // volume is read from it, and the rebinding gives it to the next pass as argument 25.
        std::swap(T_SFHCUM, T_SFHCUMN);
        Bind(A, 25, T_SFHCUM);
        Bind(A, 26, T_SFHCUMN);
        ReadBackLocked(T_SFHCUM, SLOPEFAILURETEMP);
        double vol = 0.0;
        if (SLOPEFAILURETEMP != nullptr) {
            for (size_t i = 0; i < SLOPEFAILURETEMP->data.nr_cells(); i++) {
                if (!SLOPEFAILURETEMP->data.is_mv(i)) {
                    vol += SLOPEFAILURETEMP->data.cell(i);
                }
            }
        }
        // Summed depths times the area of a cell: depths adding up to 3 with a _dx of 10 give 300.
        // Without the map the volume stays 0.
        vol *= double(_dx * _dx);
        if (KRZFailurePassesEnd(pass, vol, prev, _dx)) {
            break;
        }
        prev = vol;
    }
}

// Runs work with the OpenGL locks held and the context current. An OpenGL context can be current
// in one thread at a time, so it is let go before the locks are, on the failing path too; the
// exception then goes on to the caller.
void KRZModel::ModelRunLocked(const std::function<void()> &work)
{
    m_OpenGLCLManager->TakeGLLocks();
    MakeContextCurrent(true);
    try {
        work();
    } catch (...) {
        MakeContextCurrent(false);
        m_OpenGLCLManager->ReleaseGLLocks();
        throw;
    }
    MakeContextCurrent(false);
    m_OpenGLCLManager->ReleaseGLLocks();
}

// For callers outside ModelRunLocked; work already running inside it can use ReadBack, which takes
// no lock.
void KRZModel::ReadBackLocked(OpenGLCLTexture *texture, cTMap *map)
{
    ModelRunLocked([&]() { ReadBack(texture, map); });
}

// If either side is null nothing is copied and the map keeps its earlier values.
void KRZModel::ReadBack(OpenGLCLTexture *texture, cTMap *map)
{
    if (texture != nullptr && map != nullptr) {
        m_OpenGLCLManager->CopyTextureToMap(texture, map);
    }
}

// Draws with shaders, so the calling thread needs the context current. A null source or target
// means this run has no such display layer.
void KRZModel::CopyDisplay(OpenGLCLTexture *source, OpenGLCLTexture *target)
{
    if (source != nullptr && target != nullptr) {
        m_OpenGLCLManager->CopyTextureUsingShaders(source, target);
    }
}
