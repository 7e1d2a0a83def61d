#pragma once

#include "io/table/timeseries.h"
#include "model/modeltexture.h"
#include "model/modelswitches.h"
#include "spatial/geo/raster/ctmap.h"

#include <QList>
#include <QPair>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <functional>
#include <string>
#include <thread>

class OpenGLCLManager;
struct KRZKernelEntry;
struct KRZStepTimes;
class ParameterManager;
class OpenCLProgram;
class OpenGLCLTexture;
class cTMap;
template <typename T> class OpenGLCLDataBuffer;


// A step's state for the interface, exchanged in both directions under m_ModelDataMutex.
// The inner series of Q, H and V belong to whoever allocated them.
struct MODELTOINTERFACE
{
    float t = 0.0f;
    float h_avg = 0.0f;
    int timesteps = 0;
    int step = 0;
    float dt = 0.0f;
    float area = 0.0f;
    float rain_total = 0.0f;
    float infil_total = 0.0f;
    float wh_total = 0.0f;
    float surfstor_total = 0.0f;
    float canstor_total = 0.0f;
    float chwh_total = 0.0f;
    float outflow_total = 0.0f;
    float failure_total = 0.0f;
    float failures_total = 0.0f;
    float sh_total = 0.0f;
    float outflows_total = 0.0f;
    QList<float> rain;
    QList<int> outlets;
    QList<QList<float> *> Q;
    QList<QList<float> *> H;
    QList<QList<float> *> V;
    QList<QString> m_UIMapNames;
    int m_CurrentUIMap = 0;
    bool m_mapnameschanged = false;
    double val_min = 0.0;
    double val_max = 0.0;
};

// The result of a run for a caller that waits for it.
struct AS_MODELRESULT
{
    QString Dir_Output, Dir_Maps, Dir_Time;
    QString Name_HFFINAL, Name_VELFFINAL, Name_HFMAX, Name_VFMAX, Name_INFIL, Name_SURFACESTORAGE,
        Name_CANOPYSTORAGE, Name_CHHFFINAL, Name_CHVELFFINAL, Name_HSFINAL, Name_VELSFINAL, Name_HSMAX,
        Name_VSMAX, Name_CHHSFINAL, Name_CHVELSFINAL, Name_FAILURE, Name_SF, Name_SFC, Name_SFracMax;
    float SimulationStartTime = 0.0f, SimulationDurationTime = 0.0f, SimulationRealTime = 0.0f,
          SimulationArea = 0.0f, RainTotal = 0.0f, InterceptionTotal = 0.0f, InfiltrationTotal = 0.0f,
          SlopeFailureFluidTotal = 0.0f, OutflowFluidTotal = 0.0f, InitialFluidTotal = 0.0f,
          InitialSolidTotal = 0.0f, SlopeFailureSolidTotal = 0.0f, OutflowSolidTotal = 0.0f;
};

// The hazard model of a pass. A run executes on this thread; the GUI thread (requests, exit), the
// render thread (OnStep, OnDraw every frame, GL locks held) and the model thread meet only through
// the flags, locks and conditions below. Requests are flags read at step boundaries.
// Lock order: FinishMutex, m_ModelStateMutex; output-UI lock, GL lock, UILayerRemoveMutex. The model
// thread never holds m_ModelStateMutex or m_ModelDataMutex while it takes the GL locks.
class KRZModel : public QThread
{
    Q_OBJECT
public:
    KRZModel(OpenGLCLManager *manager, ParameterManager *parameters);
    // Destroy must have run: no report thread may be left.
    ~KRZModel() override;

    void InitModel();

    // Requests (any thread; they only set flags). A start while no run is active first drops the
    // pause and stop requests left from before; a start while paused resumes.
    void RequestStart(QList<QString> options);
    void RequestPause();
    void RequestStop();

    // Blocking starts: the result of the run this request started. Never on the render or model thread.
    AS_MODELRESULT RequestStartAndWait(QList<QString> options);
    AS_MODELRESULT RequestStartAndWait(QString file, QString add_options);
    // For scripts: the run file is found through the scripts' default directory.
    AS_MODELRESULT AS_StartModelFromRunFile(QString file, QString add_options);
    AS_MODELRESULT AS_StartModelFromRunFile(std::string file, std::string add_options);
    AS_MODELRESULT AS_StartModelFromRunFile(std::string file);

    // Option lookups on the current run's option list (model thread).
    QString GetOptionString(QString name);
    double GetOptionDouble(QString name);
    int GetOptionInt(QString name);

    // Input maps (modeldata.cpp), model thread. Failures log at level 0 and throw 1.
    // Reads the options and loads or makes every map of the run on the DEM's grid.
    void ModelRunLoadData();
    // The file's band 1, on the DEM file's grid and cut to the subsection; no multiplier.
    cTMap *GetMap(QString path);
    // The base grid with `value` wherever the base map has a cell.
    cTMap *GetMap(float value);
    cTMap *GetMapWithMultByName(QString folder, QString optionName, double unitFactor);
    // The option's "_cal_mult" entry, 1 when there is none or it is no number.
    double GetMapMult(QString optionName);
    cTMap *GetBaseMap(QString path);
    void SetMaskMap(QString path, int index);
    // The map cut to the mask's box; the argument is deleted when a cut copy is returned.
    cTMap *GetMapSubSection(cTMap *map);
    // Frees every map of the run and clears the subsection; every map member becomes null.
    void DestroyMaps();

    // GPU data, host side (modelinitial.cpp, modeltextures.cpp), model thread.
    // Cell list, hillshade, soil hydraulics, grain sizes and m_NCells from the loaded maps.
    // Cell n (from 1) of the list sits at position p = n mod (rows x cols), row p mod rows,
    // column p div rows, of LOC_R and LOC_C; positions without a cell hold -1.
    void InitialCalculations();
    // The shade of a valid cell before the rescale: on the grid's border, and for a missing
    // neighbour, the cell itself stands in for its neighbours.
    static double HillShade(const MaskedRaster<float> &dem, int r, int c, double dx);
    // The run's rainfall series; a file whose records name maps is refused.
    void ModelRunLoadRain();
    // The textures this run creates, in creation order; members not listed stay null. Refuses
    // (level 0, throw 1) a run that would make a texture from a map it has not loaded.
    QList<ModelTexture> ModelRunTextureList();

    // Reporting (modelreport.cpp). Model thread, after the output read-back: totals, outlet
    // series, "hydro.csv" and "tot.txt". t is the step's start time in seconds.
    void ReportOutputToInterface(float t);
    // The report thread's body: final maps, map series and the particle shapefile of the step
    // recorded by ModelRunStartReport. It never throws; its failures are kept for the join.
    void ReportOutputToDisk();
    // Joins the previous report thread (as ModelRunJoinReport), records m_Step and starts
    // m_ThreadReport on ReportOutputToDisk.
    void ModelRunStartReport();
    // Joins the step's report thread; when it failed, logs at level 0 and throws 1 (model thread).
    void ModelRunJoinReport();
    // Joins the report thread and logs a failure; false when it failed. Never throws.
    bool JoinReportThread();

    // Run set-up on the GPU (model thread, GL lock held, context current). Failures throw: the
    // OpenCL error of a build or transfer, or 1 after a level-0 message.
    // Builds the 26 kernels of the kernel table from m_KernelDir.
    void ModelRunCompileCode();
    // Cell list, rain, textures, particle buffers and kernel arguments of a run whose maps are loaded.
    void ModelRunInitialize();
    void CreateMapBuffers();
    // Work sizes and arguments of every kernel the switches select; refuses a null object.
    void SetKernelInput();
    // Work size and arguments of one kernel, from its table row, on a grid of cols x rows cells of
    // size dx; refuses a null object. The kernel tests bind single entry points through it.
    void BindKernel(const KRZKernelEntry &k, int cols, int rows, float dx);
    // Particle buffers: T_P_Index, the buffers and the particles of the initial solids.
    void CreateDataBuffers();
    // Room for `count` particles (a power of two); the active count becomes 0 with `init`, else `count`.
    void CreateParticleBuffers(int count, bool init);
    // Particles for the failed cells in SLOPEFAILURE, which is then cleared.
    void CreateParticleFromFailures();
    // The buffer capacity for `count` particles: a power of two, at least one work group of 16.
    static int ParticleCapacity(int count);
    KRZModelSwitches Switches() const;

    // Display maps (modeldisplay.cpp). The choice list of the user display map, built at set-up.
    void SetUIMaps();
    // Model thread, end of a step, output-UI and GL locks held, context current: compute textures
    // into the display textures, then into the output maps and the maps derived from them.
    void CopyToUI();
    void GetOutput();
    // Nothing draws plots into buffers.
    void DrawPlotDataToBuffer(unsigned int target);
    void DrawPlotInterfaceToBuffer(unsigned int target);

    // Frame hooks: render thread, GL context current, both GL locks held.
    void OnStep();
    // The display range, and from the first step on the display maps from their textures.
    void OnDraw();
    // End of a pass, GUI thread, render thread joined: stops the run and frees what is left.
    void Destroy();

    // Links.
    OpenGLCLManager *m_OpenGLCLManager = nullptr;
    ParameterManager *m_ParameterManager = nullptr;
    QString m_KernelDir;

    // Run status.
    bool m_UIMapsSet = false;
    bool m_Loaded = false;
    bool m_RequiresUIReset = false;

    int m_NCells = 0;
    int m_NParticle = 0;
    int m_NParticlePadded = 0;

    QList<QString> m_Options;

    // Requests and status, under m_ModelStateMutex (m_Initializing: model thread only).
    bool m_StartRequested = false;
    bool m_PauseRequested = false;
    bool m_StopRequested = false;
    // A start seen by OnStep while paused; the pause ends on it, so no wake can be missed.
    bool m_ResumeRequested = false;
    bool m_Started = false;
    bool m_Paused = false;
    bool m_Initializing = false;

    // Only the model thread takes PauseMutex.
    QMutex PauseMutex;
    QWaitCondition PauseCondition;
    QMutex m_ModelStateMutex;
    QMutex UILayerRemoveMutex;
    QWaitCondition UILayerRemoveCondition;
    // Held by the model thread for a whole run.
    QMutex FinishMutex;
    AS_MODELRESULT FinishResult;
    QWaitCondition FinishCondition;

    QString m_Dir_App, m_Dir_Assets, m_Dir_Maps, m_Dir_Time, m_Dir_Res;

    bool m_MemorySave = false;
    bool m_SimulateSubSection = false;
    int m_SimulateSubSectionIndex = 1;
    bool m_DoInfiltration = false, m_DoDoubleLayer = false, m_DoHydrology = false, m_DoEvapoTranspiration = false,
         m_DoChannel = false, m_DoGroundWater = false, m_DoErosion = false, m_DoEntrainment = false,
         m_DoSlopeStability = false, m_DoSlopeFailure = false, m_DoInitialWater = false,
         m_DoInitialSolids = false, m_DoParticleSolids = false, m_DoInitialStability = false,
         m_DoSeismic = false, m_DoImprovedIterative = false;
    bool m_DoOutputTiff = false, m_DoOutputOnlyHV = false, m_DoOutputTotals = false,
         m_DoOutputHydrographs = false, m_DoOutputTimeseries = false;
    int m_DoOutputTimeseriesEvery = 1;
    int m_DoOutputParticleTimeseriesEvery = 1;
    bool m_DoOutputTimeseriesH = false, m_DoOutputTimeseriesHS = false, m_DoOutputTimeseriesHT = false,
         m_DoOutputTimeseriesSFRAC = false, m_DoOutputTimeseriesV = false, m_DoOutputTimeseriesVS = false,
         m_DoOutputTimeseriesVT = false, m_DoOutputTimeseriesInfil = false, m_DoOutputTimeseriesGWH = false;
    double m_ElasticModulus = 1e9;
    double m_ShearModulus = 1e9;
    double m_DragMult = 1.0;
    double m_InitialStabMargin = 0.005;
    double m_ReynolldsMult = 1.0;

    // The step's report thread; joined before the next step reads results back.
    std::thread m_ThreadReport;
    // Written by the report thread, read after its join: the files it could not write.
    QList<QString> m_ReportFailures;
    int m_ReportStep = 0;
    // The text files of the reports that could not be opened in this run (logged once).
    bool m_HydroFileFailed = false;
    bool m_TotalsFileFailed = false;

    // Grid.
    bool m_BaseMapSet = false;
    cTMap *m_BaseMap = nullptr;
    bool m_MaskMapSet = false;
    cTMap *m_MaskMap = nullptr;
    int m_MaskRMin = -1, m_MaskRMax = -1, m_MaskCMin = -1, m_MaskCMax = -1;
    int m_BaseWidth = 0;
    int m_BaseHeight = 0;
    float _dx = 0.0f;
    float factor_particle = 5.0f;
    // The DEM file's grid, which every other file map and the mask must share.
    cTMapProps m_BaseFileGrid;
    QList<cTMap *> m_MapList;

    // Interface exchange.
    QMutex m_ModelDataMutex;
    MODELTOINTERFACE m_InterfaceData;
    bool m_SetOutputArrays = false;
    QList<int> Outlets, OutletsR, OutletsC;
    int m_Step = 0;
    float m_Time = 0.0f;
    int m_uimap = 0;
    float m_uimin = 0.0f;
    float m_uimax = 0.0f;

    // Assigned by the owner before the first start; called on the model thread with no lock held.
    std::function<void()> m_CallBack_ModelToInterface;
    bool m_CallBack_ModelToInterface_Set = false;
    std::function<void(bool)> m_CallBack_ModelStopped;
    bool m_CallBack_ModelStopped_Set = false;
    std::function<void()> m_CallBack_ModelPaused;
    bool m_CallBack_ModelPaused_Set = false;

    // Particle buffers.
    OpenGLCLDataBuffer<int> *m_DataIndex = nullptr, *m_DataIndexC = nullptr;
    OpenGLCLDataBuffer<float> *m_DataPos = nullptr,
        *m_DataVel = nullptr, *m_DataStressTensor = nullptr, *m_DataDispTensor = nullptr,
        *m_DataFluidProps = nullptr, *m_DataProps = nullptr, *m_DataPosN = nullptr, *m_DataVelN = nullptr,
        *m_DataStressTensorN = nullptr, *m_DataPropsPhysical = nullptr, *m_DataUI = nullptr;

    // Kernel programs, owned by the manager's model list.
    OpenCLProgram *m_CLProgram_Particles = nullptr, *m_CLProgram_Particles2 = nullptr,
        *m_CLProgram_ParticlesToMaps = nullptr, *m_CLProgram_ParticlesFromMaps = nullptr,
        *m_CLProgram_Flow = nullptr, *m_CLProgram_Flow2 = nullptr, *m_CLProgram_Infiltration = nullptr,
        *m_CLProgram_Infiltration2 = nullptr, *m_CLProgram_Hydrology = nullptr,
        *m_CLProgram_Hydrology2 = nullptr, *m_CLProgram_Erosion = nullptr, *m_CLProgram_Erosion2 = nullptr,
        *m_CLProgram_GroundWaterFlow = nullptr, *m_CLProgram_GroundWaterFlow2 = nullptr,
        *m_CLProgram_SlopeStability = nullptr, *m_CLProgram_SlopeStabilityE = nullptr,
        *m_CLProgram_SlopeFailure = nullptr, *m_CLProgram_SlopeFailureE = nullptr,
        *m_CLProgram_SlopeFailure2 = nullptr, *m_CLProgram_SlopeFailureP2 = nullptr,
        *m_CLProgram_SubSurfaceForce1 = nullptr, *m_CLProgram_SubSurfaceForce2 = nullptr,
        *m_CLProgram_FlowSolids = nullptr, *m_CLProgram_FlowSolids2 = nullptr,
        *m_CLProgram_FlowSolidsParticle = nullptr, *m_CLProgram_FlowSolidsParticle2 = nullptr,
        *m_CLProgram_Sort = nullptr, *m_CLProgram_StoreIndices = nullptr;

    QList<QString> m_UIMapNames;
    QList<int> m_UIMapNums;

    // Raster maps of a run; DEM is the base grid.
    cTMap *DEM = nullptr, *DEMM = nullptr, *LOC_R = nullptr, *LOC_C = nullptr, *SLOPE = nullptr,
        *HILLSHADE = nullptr, *N = nullptr, *KSATTOPSIMPLE = nullptr, *CLAY = nullptr, *SAND = nullptr,
        *GRAVEL = nullptr, *ORGANIC = nullptr, *DENSITY = nullptr, *ROAD = nullptr, *BUILDING = nullptr,
        *THETAS = nullptr, *THETAR = nullptr, *SD = nullptr, *KSAT_T = nullptr, *KSAT_B = nullptr,
        *SWR_A = nullptr, *SWR_B = nullptr, *SMAX_CANOPY = nullptr, *SMAX_SURFACE = nullptr, *GW_S = nullptr,
        *GW_US = nullptr, *CH_M = nullptr, *CH_WIDTH = nullptr, *CH_HEIGHT = nullptr, *COHESION = nullptr,
        *IFA = nullptr, *DENSITY_BOTTOM = nullptr, *ROCKSIZE = nullptr, *COHESION_TOP = nullptr,
        *INITIALHF = nullptr, *INITIALHFPART = nullptr, *INITIALHS = nullptr, *INITIALIFA = nullptr,
        *INITIALRS = nullptr, *INITIALD = nullptr, *INITIALCOH = nullptr, *DTREQ = nullptr,
        *VEGCOVER = nullptr, *VEGH = nullptr, *HARDCOVER = nullptr, *D50 = nullptr, *D90 = nullptr,
        *COH = nullptr, *CHCOH = nullptr, *Y = nullptr, *MD = nullptr, *MDN = nullptr, *MIFA = nullptr,
        *MROCKSIZE = nullptr, *MDENSITY = nullptr, *RAIN = nullptr, *OUTLETS = nullptr,
        *SLOPEFAILURETEMP = nullptr, *SF = nullptr, *SFMIN = nullptr, *SFC = nullptr,
        *SLOPEFAILURE = nullptr, *SLOPEFAILURETOTAL = nullptr, *HF = nullptr, *HS = nullptr, *HT = nullptr,
        *VT = nullptr, *Q = nullptr, *QCH = nullptr, *INFIL = nullptr, *INFILTOTAL = nullptr,
        *SURFACESTORAGE = nullptr, *CANOPYSTORAGE = nullptr, *EVAPOTRANSPIRATION = nullptr, *VFX = nullptr,
        *VFY = nullptr, *VSX = nullptr, *VSY = nullptr, *CHHF = nullptr, *CHVFX = nullptr, *CHHS = nullptr,
        *CHVSX = nullptr, *PGA = nullptr, *VELF = nullptr, *VELS = nullptr, *SFrac = nullptr,
        *HFMax = nullptr, *HSMax = nullptr, *HTMax = nullptr, *VFMax = nullptr, *VSMax = nullptr,
        *VTMax = nullptr, *SFracMax = nullptr, *FLOWTIMING = nullptr, *FLOWDURATION = nullptr,
        *GWOUT = nullptr, *QFOUT = nullptr, *QSOUT = nullptr;

    // Textures, owned by the manager's model list: T_ compute, TUI_ display, a trailing N the
    // second half of a ping-pong pair.
    OpenGLCLTexture *T_LOCR = nullptr, *T_LOCC = nullptr, *T_DEM = nullptr, *TUI_DEM = nullptr,
        *T_N = nullptr, *TUI_HILLSHADE = nullptr, *TUI_HS = nullptr, *T_H = nullptr, *TUI_H = nullptr,
        *TUI_UX = nullptr, *TUI_UY = nullptr, *T_HALL = nullptr, *TUI_HALL = nullptr, *T_VX = nullptr,
        *T_VY = nullptr, *TUI_VX = nullptr, *TUI_VY = nullptr, *T_HN = nullptr, *T_VXN = nullptr,
        *T_VYN = nullptr, *T_CHWIDTH = nullptr, *T_CHHEIGHT = nullptr, *T_CHMASK = nullptr, *T_CHH = nullptr,
        *T_CHVX = nullptr, *T_CHHN = nullptr, *T_CHVXN = nullptr, *T_DTREQ = nullptr, *T_QFX1 = nullptr,
        *T_QFX2 = nullptr, *T_QFY1 = nullptr, *T_QFY2 = nullptr, *T_QFCHX1 = nullptr, *T_QFCHX2 = nullptr,
        *T_QFCHIN = nullptr, *T_QFOUT = nullptr, *T_QSOUT = nullptr, *T_QGWOUT = nullptr,
        *T_QFOUTN = nullptr, *T_QSOUTN = nullptr, *T_QGWOUTN = nullptr, *T_HFMax = nullptr,
        *T_HSMax = nullptr, *T_VFMax = nullptr, *T_VSMax = nullptr, *T_HFMaxN = nullptr, *T_HSMaxN = nullptr,
        *T_VFMaxN = nullptr, *T_VSMaxN = nullptr, *T_HS = nullptr, *T_VSX = nullptr, *T_VSY = nullptr,
        *T_HSN = nullptr, *T_VSXN = nullptr, *T_VSYN = nullptr, *T_SDensity = nullptr, *T_SIfa = nullptr,
        *T_SCohesion = nullptr, *T_SCohesionFrac = nullptr, *T_SFLUIDH = nullptr, *T_SFLUIDHADD = nullptr,
        *T_SCohesionFracOld = nullptr, *T_SCohesionFFrac = nullptr, *T_SCohesionFFracN = nullptr,
        *T_SRockSize = nullptr, *T_SDensityN = nullptr, *T_SIfaN = nullptr, *T_SRockSizeN = nullptr,
        *T_CHHS = nullptr, *T_CHVS = nullptr, *T_CHHSN = nullptr, *T_CHVSN = nullptr,
        *T_CHSDensity = nullptr, *T_CHSIfa = nullptr, *T_CHSRockSize = nullptr, *T_CHSDensityN = nullptr,
        *T_CHSIfaN = nullptr, *T_CHSRockSizeN = nullptr;
    // Display maps.
    cTMap *MUI = nullptr, *MUIH = nullptr, *MUIUX = nullptr, *MUIUY = nullptr, *MUIHALL = nullptr,
        *MUIHS = nullptr;
    // Textures, continued.
    OpenGLCLTexture *T_UI = nullptr, *TUI_UI = nullptr, *T_SCANOPY = nullptr, *T_SSURFACE = nullptr,
        *T_INFIL = nullptr, *T_F_INFILACT = nullptr, *T_KSATTOPSIMPLE = nullptr, *T_F_INFILFLOWCUM = nullptr,
        *T_BUILDING = nullptr, *T_ROAD = nullptr, *T_GW_US = nullptr, *T_GW_S = nullptr, *T_THETAS = nullptr,
        *T_THETAR = nullptr, *T_SD = nullptr, *T_DEMN = nullptr, *T_SDN = nullptr, *T_KSAT_T = nullptr,
        *T_KSAT_B = nullptr, *T_SWR_A = nullptr, *T_SWR_B = nullptr, *T_SMAX_CANOPY = nullptr,
        *T_SMAX_SURFACE = nullptr, *T_SCANOPYN = nullptr, *T_SSURFACEN = nullptr, *T_F_INFILPOT = nullptr,
        *T_GW_WFN = nullptr, *T_GW_USN = nullptr, *T_GW_SN = nullptr, *T_COHESION = nullptr,
        *T_IFA = nullptr, *T_DENSITY_BOTTOM = nullptr, *T_ROCKSIZE = nullptr, *T_SF = nullptr,
        *T_SFH = nullptr, *T_SFHCUM = nullptr, *T_SFHCUMN = nullptr, *T_SFC = nullptr, *T_PGA = nullptr,
        *T_SFFX = nullptr, *T_SFFY = nullptr, *T_SFFXN = nullptr, *T_SFFYN = nullptr, *T_HARDCOVER = nullptr,
        *T_VEGCOVER = nullptr, *T_VEGH = nullptr, *T_D50 = nullptr, *T_D90 = nullptr, *T_COH = nullptr,
        *T_AGGRSTAB = nullptr, *T_CHCOH = nullptr, *T_Y = nullptr, *T_MD = nullptr, *T_MDN = nullptr,
        *T_MIFA = nullptr, *T_MROCKSIZE = nullptr, *T_MDENSITY = nullptr, *T_SED = nullptr,
        *T_CHSED = nullptr, *T_DETTOT = nullptr, *T_DEPTOT = nullptr, *T_ENTRAINMENTTOT = nullptr,
        *T_SEDN = nullptr, *T_CHSEDN = nullptr, *T_DETTOTN = nullptr, *T_DEPTOTN = nullptr,
        *T_ENTRAINMENTTOTN = nullptr, *T_ENTRAINMENT = nullptr, *T_ENTRAINMENTN = nullptr,
        *T_ENTRAINMENTCH = nullptr, *T_ENTRAINMENTCHN = nullptr, *T_QSEDOUT = nullptr, *T_QSEDOUTN = nullptr,
        *T_P_Index = nullptr;

    // Forcing series; only the rain drives the time loop.
    TimeSeries m_Rain, m_Temp, m_Rad, m_Wind, m_Vapr, m_NDVI;

protected:
    // The thread body: the run, its error report and the clean-up every run ends with.
    void run() override;
    // Set-up and time loop; throws on failure. Tests replace it with a stub body.
    virtual void DoModelRun();
    // Frees the run data: output-UI and GL locks held, context current, m_UIMapsSet cleared.
    // Every texture, kernel and buffer member is null afterwards.
    virtual void ModelRunDeleteData();

    // The request check of a step boundary and of every particle sub-step (model thread): takes a
    // requested pause and waits in it until a resume or a stop; true when the run must stop now,
    // both requests then cleared.
    bool ModelRunCheckRequests();

    // The set-up's GL hold: the GL lock alone with the context current, m_Initializing set. A failure
    // that leaves it held is released by run.
    void ModelRunLockForSetUp();
    void ModelRunUnlockAfterSetUp();

    // Parts of a time step, open to the kernel tests.
    // One flow sub-step's family of kernels.
    void ModelRunFlowFamily(float h, float dt, float R, int uimap);
    // Swaps the outflow and maximum pairs and binds their new halves in every flow family.
    void ModelRunSwapFlowPairs();
    // The step's slope stability and failure passes.
    void ModelRunSlopeStability(bool firstStep, int uimap);
    // With particles, the start of a flow sub-step of h: the particle sub-steps, then the
    // particles to the grid; false on a stop request.
    bool ModelRunParticleSolids(float h, float dtpart, bool *firstSort);

public:
    // Every raster map member (display maps included) with its name.
    QList<QPair<QString, cTMap **>> MapMembers();

private:
    // Time loop (modeltimeloop.cpp), model thread.
    // A time option's value; a text that is no finite number, or not above 0 with `positive`, is
    // refused (level 0, throw 1).
    double ModelRunTimeOption(const QString &name, bool positive);
    // One step's flow sub-steps (with particle sub-steps); false when a stop request ends the run.
    bool ModelRunFlowSubSteps(const KRZStepTimes &times, float R, int uimap, bool firstStep, float *h,
                              bool *firstSort);
    // The erosion block between a family's two kernels.
    void ModelRunErosion(float h, float dt, float R, int uimap, bool solids);
    // Particle sub-steps within one flow sub-step of h; false on a stop request.
    bool ModelRunParticleSubSteps(float h, float dtpart, bool *firstSort);
    void ModelRunSortParticles();
    // `work` under the output-UI and GL locks (taken with the hand-off), the context current.
    void ModelRunLocked(const std::function<void()> &work);
    // Under the output-UI and GL locks with the context current: the texture's level 0 into the map.
    void ReadBackLocked(OpenGLCLTexture *texture, cTMap *map);
    // Both skip a null texture or map.
    void ReadBack(OpenGLCLTexture *texture, cTMap *map);
    void CopyDisplay(OpenGLCLTexture *source, OpenGLCLTexture *target);

    // The folder followed by the option's file name; an option without a file name is refused.
    QString InputPath(const QString &folder, const QString &optionName);
    // A folder option; an existing folder named without a trailing separator gets one.
    QString FolderOption(const QString &optionName);
    // A file map checked against the DEM file's grid (once that is known), cut to the subsection.
    cTMap *ReadOnBaseGrid(const QString &path);
    void RequireOutputFolder();
    // With material points, initial water on cells with initial solids becomes particle water.
    void SplitInitialWater();
    // Reporting helpers.
    bool SolidsReported() const;
    // Outlet 0 without a cell, then the channel pits in row-major order.
    void FindOutlets();
    void WriteHydrographs(const MODELTOINTERFACE &record, float t, float rain, bool first);
    void WriteTotals(const MODELTOINTERFACE &record, float t);
    // False, after a level-0 message, when the shapefile was not written.
    bool SaveParticles(const QString &path);
    // The context on the calling thread, when the manager has a window.
    void MakeContextCurrent(bool current);
    // Output-UI lock, GL lock, context current: raises the layer reset, clears m_UIMapsSet and frees the run data.
    void DeleteRunDataLocked();
    void CreateParticleGPUObjects();
    void DestroyParticleBuffers();
    // Particles for the initial solids (`failures` false) or the failed cells, from slot `first`;
    // uploads the seeded host copies and gives the number seeded.
    int SeedParticles(int first, bool failures);
    int ParticleCountOfCell(int r, int c, bool failures) const;
    int RequiredParticles(bool failures) const;
    // The text between the first and second "=" of the first entry named `name`; false when none.
    bool FindOption(const QString &name, QString *value, QString *entry);
};
