/*
 * Builds the model's OpenCL programs and hands them their arguments from one static table, so no
 * binding code is written per kernel. ModelRunCompileCode fills the program member of each table
 * row. SetKernelInput has to come after it: it turns the model's switches into an ordered list of
 * rows and binds them one by one. The rows hold pointers to members of KRZModel, not objects, and
 * BindKernel resolves them against the model at binding time. A null program, texture or buffer
 * met there ends the binding with an exception.
 */
#include "model/modelkernels.h"

#include "common/error/krzerror.h"
#include "openglcl/kernels/openclprogram.h"
#include "openglcl/openglclmanager.h"
#include "openglcl/textures/openglclbuffer.h"
#include "openglcl/textures/openglcltexture.h"

#include "spatial/geo/raster/ctmap.h"

#include <cstring>
#include <stdexcept>

namespace {

using M = KRZModel;
using S = KRZKernelScalar;
using Work = KRZKernelWork;
using Kind = KRZKernelArgument::Kind;

// Records which member of KRZModel holds the texture, not the texture itself. The table can
// therefore be built once, before any texture exists, and BindKernel reads the member through the
// model when it binds. The kind must agree with the field that is set: the other member pointers
// stay null, and reading through a null member pointer is undefined.
KRZKernelArgument Tex(OpenGLCLTexture *KRZModel::*member)
{
    KRZKernelArgument a;
    a.kind = Kind::Texture;
    a.texture = member;
    return a;
}

// Float and int buffers need a helper each, because pointers to their members are unrelated types
// and go into separate fields. The kind set here tells BindKernel which of the two fields to read.
KRZKernelArgument Buf(OpenGLCLDataBuffer<float> *KRZModel::*member)
{
    KRZKernelArgument a;
    a.kind = Kind::FloatBuffer;
    a.floatbuffer = member;
    return a;
}

// The parameter type keeps a float buffer member from compiling here, so a row written with these
// helpers cannot pair the int kind with the wrong field.
KRZKernelArgument IBuf(OpenGLCLDataBuffer<int> *KRZModel::*member)
{
    KRZKernelArgument a;
    a.kind = Kind::IntBuffer;
    a.intbuffer = member;
    return a;
}

// Stores the name of a scalar, not its value. PlaceScalar looks the value up at binding time, so a
// changed particle count or grid size needs no change to the table, only a new binding.
KRZKernelArgument Num(KRZKernelScalar scalar)
{
    KRZKernelArgument a;
    a.kind = Kind::Scalar;
    a.scalar = scalar;
    return a;
}

// Each row gives the source file, the entry point, the model member that receives the built
// program, the work size and the arguments. The entry string is also the key that KRZKernel
// searches for, so a renamed entry must be renamed in KRZBoundKernels too.
std::vector<KRZKernelEntry> MakeTable()
{
    // The place of an argument in its list is the index it is bound to, so the order must follow
    // the kernel's parameter list, and an insertion shifts all later indexes. In rows that begin
    // with Cols, Rows, CellSize and Half, the cell size is argument 2 and the time increment
    // argument 3. A StepOnly item keeps its place though nothing is bound for it: in SlopeFailure2
    // it is argument 27, and T_DEMN after it is still 28.
    return {
    {"model_flow.cl", "flow", &M::m_CLProgram_Flow, Work::Cells,
     {Num(S::Cols), Num(S::Rows), Num(S::CellSize), Num(S::Half),
             Tex(&M::T_LOCR), Tex(&M::T_LOCC), Tex(&M::T_DEM), Tex(&M::T_H),
             Tex(&M::T_VX), Tex(&M::T_VY), Tex(&M::T_F_INFILPOT), Tex(&M::T_F_INFILFLOWCUM),
             Tex(&M::T_CHMASK), Tex(&M::T_CHWIDTH), Tex(&M::T_CHHEIGHT), Tex(&M::T_CHH),
             Tex(&M::T_CHVX), Tex(&M::T_HN), Tex(&M::T_VXN), Tex(&M::T_VYN),
             Tex(&M::T_F_INFILACT), Tex(&M::T_CHHN), Tex(&M::T_CHVXN), Tex(&M::T_UI),
             Num(S::ZeroInt), Num(S::ZeroFloat), Tex(&M::T_QFOUT), Tex(&M::T_QFOUTN),
             Tex(&M::T_DTREQ), Tex(&M::T_QFX1), Tex(&M::T_QFX2), Tex(&M::T_QFY1),
             Tex(&M::T_QFY2), Tex(&M::T_QFCHX1), Tex(&M::T_QFCHX2), Tex(&M::T_QFCHIN),
             Num(S::ZeroFloat), Tex(&M::T_N)}},
    {"model_flow.cl", "flow2", &M::m_CLProgram_Flow2, Work::Cells,
     {Num(S::Cols), Num(S::Rows), Num(S::CellSize), Num(S::Half),
             Tex(&M::T_LOCR), Tex(&M::T_LOCC), Tex(&M::T_DEM), Tex(&M::T_H),
             Tex(&M::T_VX), Tex(&M::T_VY), Tex(&M::T_F_INFILFLOWCUM), Tex(&M::T_CHH),
             Tex(&M::T_CHVX), Tex(&M::T_HN), Tex(&M::T_VXN), Tex(&M::T_VYN),
             Tex(&M::T_F_INFILACT), Tex(&M::T_CHHN), Tex(&M::T_CHVXN), Tex(&M::T_HFMax),
             Tex(&M::T_VFMax), Tex(&M::T_HFMaxN), Tex(&M::T_VFMaxN)}},
    {"model_hydrology.cl", "InfilOnly", &M::m_CLProgram_Infiltration, Work::Cells,
     {Num(S::Cols), Num(S::Rows), Num(S::CellSize), Num(S::Half),
             Tex(&M::T_LOCR), Tex(&M::T_LOCC), Tex(&M::T_DEM), Tex(&M::T_H),
             Tex(&M::T_KSATTOPSIMPLE), Tex(&M::T_INFIL), Tex(&M::T_F_INFILACT), Tex(&M::T_HN),
             Tex(&M::T_GW_WFN), Tex(&M::T_F_INFILPOT), Tex(&M::T_F_INFILFLOWCUM), Tex(&M::T_UI),
             Num(S::ZeroInt), Num(S::StepOnly)}},
    {"model_hydrology.cl", "InfilOnly2", &M::m_CLProgram_Infiltration2, Work::Cells,
     {Num(S::Cols), Num(S::Rows), Num(S::CellSize), Num(S::Half),
             Tex(&M::T_LOCR), Tex(&M::T_LOCC), Tex(&M::T_H), Tex(&M::T_INFIL),
             Tex(&M::T_HN), Tex(&M::T_GW_WFN)}},
    {"model_hydrology.cl", "hydrology", &M::m_CLProgram_Hydrology, Work::Cells,
     {Num(S::Cols), Num(S::Rows), Num(S::CellSize), Num(S::Half),
             Tex(&M::T_LOCR), Tex(&M::T_LOCC), Tex(&M::T_DEM), Tex(&M::T_H),
             Tex(&M::T_SCANOPY), Tex(&M::T_SSURFACE), Tex(&M::T_INFIL), Tex(&M::T_F_INFILACT),
             Tex(&M::T_GW_US), Tex(&M::T_GW_S), Tex(&M::T_THETAS), Tex(&M::T_THETAR),
             Tex(&M::T_SD), Tex(&M::T_KSAT_T), Tex(&M::T_KSAT_B), Tex(&M::T_SWR_A),
             Tex(&M::T_SWR_B), Tex(&M::T_SMAX_CANOPY), Tex(&M::T_SMAX_SURFACE), Tex(&M::T_CHMASK),
             Tex(&M::T_CHWIDTH), Tex(&M::T_CHHEIGHT), Tex(&M::T_CHH), Tex(&M::T_HN),
             Tex(&M::T_SCANOPYN), Tex(&M::T_SSURFACEN), Tex(&M::T_F_INFILPOT), Tex(&M::T_GW_WFN),
             Tex(&M::T_GW_USN), Tex(&M::T_GW_SN), Tex(&M::T_F_INFILFLOWCUM), Tex(&M::T_CHHN),
             Tex(&M::T_UI), Num(S::ZeroInt), Num(S::StepOnly)}},
    {"model_hydrology.cl", "hydrology2", &M::m_CLProgram_Hydrology2, Work::Cells,
     {Num(S::Cols), Num(S::Rows), Num(S::CellSize), Num(S::Half),
             Tex(&M::T_LOCR), Tex(&M::T_LOCC), Tex(&M::T_H), Tex(&M::T_SCANOPY),
             Tex(&M::T_SSURFACE), Tex(&M::T_INFIL), Tex(&M::T_GW_US), Tex(&M::T_GW_S),
             Tex(&M::T_CHH), Tex(&M::T_HN), Tex(&M::T_SCANOPYN), Tex(&M::T_SSURFACEN),
             Tex(&M::T_GW_WFN), Tex(&M::T_GW_USN), Tex(&M::T_GW_SN), Tex(&M::T_CHHN)}},
    {"model_sediment.cl", "sediment", &M::m_CLProgram_Erosion, Work::Cells,
     {Num(S::Cols), Num(S::Rows), Num(S::CellSize), Num(S::Half),
             Tex(&M::T_LOCR), Tex(&M::T_LOCC), Tex(&M::T_DEM), Tex(&M::T_H),
             Tex(&M::T_VX), Tex(&M::T_VY), Tex(&M::T_HS), Tex(&M::T_VSX),
             Tex(&M::T_VSY), Tex(&M::T_SIfa), Tex(&M::T_SRockSize), Tex(&M::T_SDensity),
             Tex(&M::T_CHH), Tex(&M::T_CHVX), Tex(&M::T_CHHS), Tex(&M::T_CHVS),
             Tex(&M::T_CHSIfa), Tex(&M::T_CHSRockSize), Tex(&M::T_CHSDensity), Tex(&M::T_CHMASK),
             Tex(&M::T_CHWIDTH), Tex(&M::T_CHHEIGHT), Tex(&M::T_D50), Tex(&M::T_D90),
             Tex(&M::T_COH), Tex(&M::T_CHCOH), Tex(&M::T_Y), Tex(&M::T_SD),
             Tex(&M::T_MD), Tex(&M::T_MIFA), Tex(&M::T_MROCKSIZE), Tex(&M::T_MDENSITY),
             Tex(&M::T_SED), Tex(&M::T_CHSED), Tex(&M::T_DETTOT), Tex(&M::T_DEPTOT),
             Tex(&M::T_INFIL), Tex(&M::T_GW_US), Tex(&M::T_GW_S), Tex(&M::T_ENTRAINMENTTOT),
             Tex(&M::T_GW_WFN), Tex(&M::T_GW_USN), Tex(&M::T_GW_SN), Tex(&M::T_SEDN),
             Tex(&M::T_CHSEDN), Tex(&M::T_DETTOTN), Tex(&M::T_DEPTOTN), Tex(&M::T_SDN),
             Tex(&M::T_MDN), Tex(&M::T_ENTRAINMENT), Tex(&M::T_ENTRAINMENTCH), Tex(&M::T_ENTRAINMENTTOTN),
             Tex(&M::T_DEMN), Tex(&M::T_QSEDOUT), Tex(&M::T_QSEDOUTN), Tex(&M::T_UI),
             Num(S::ZeroInt), Num(S::GridSolids), Tex(&M::T_HSN), Tex(&M::T_VSXN),
             Tex(&M::T_VSYN), Tex(&M::T_SIfaN), Tex(&M::T_SRockSizeN), Tex(&M::T_SDensityN),
             Tex(&M::T_CHHSN), Tex(&M::T_CHVSN), Tex(&M::T_CHSIfaN), Tex(&M::T_CHSRockSizeN),
             Tex(&M::T_CHSDensityN), Tex(&M::T_N), Tex(&M::T_QFX1), Tex(&M::T_QFX2),
             Tex(&M::T_QFY1), Tex(&M::T_QFY2), Tex(&M::T_QFCHX1), Tex(&M::T_QFCHX2),
             Tex(&M::T_QFCHIN), Num(S::ZeroFloat), Tex(&M::T_HARDCOVER), Tex(&M::T_VEGCOVER),
             Tex(&M::T_VEGH), Num(S::HydrologyErosion), Tex(&M::T_HN), Tex(&M::T_VXN),
             Tex(&M::T_VYN)}},
    {"model_sediment.cl", "sediment2", &M::m_CLProgram_Erosion2, Work::Cells,
     {Num(S::Cols), Num(S::Rows), Num(S::CellSize), Num(S::Half),
             Tex(&M::T_LOCR), Tex(&M::T_LOCC), Tex(&M::T_DEM), Tex(&M::T_H),
             Tex(&M::T_VX), Tex(&M::T_VY), Tex(&M::T_HS), Tex(&M::T_VSX),
             Tex(&M::T_VSY), Tex(&M::T_SIfa), Tex(&M::T_SRockSize), Tex(&M::T_SDensity),
             Tex(&M::T_CHH), Tex(&M::T_CHVX), Tex(&M::T_CHHS), Tex(&M::T_CHVS),
             Tex(&M::T_CHSIfa), Tex(&M::T_CHSRockSize), Tex(&M::T_CHSDensity), Tex(&M::T_CHMASK),
             Tex(&M::T_CHWIDTH), Tex(&M::T_CHHEIGHT), Tex(&M::T_D50), Tex(&M::T_D90),
             Tex(&M::T_COH), Tex(&M::T_CHCOH), Tex(&M::T_Y), Tex(&M::T_SD),
             Tex(&M::T_MD), Tex(&M::T_MIFA), Tex(&M::T_MROCKSIZE), Tex(&M::T_MDENSITY),
             Tex(&M::T_SED), Tex(&M::T_CHSED), Tex(&M::T_DETTOT), Tex(&M::T_DEPTOT),
             Tex(&M::T_INFIL), Tex(&M::T_GW_US), Tex(&M::T_GW_S), Tex(&M::T_ENTRAINMENTTOT),
             Tex(&M::T_GW_WFN), Tex(&M::T_GW_USN), Tex(&M::T_GW_SN), Tex(&M::T_SEDN),
             Tex(&M::T_CHSEDN), Tex(&M::T_DETTOTN), Tex(&M::T_DEPTOTN), Tex(&M::T_SDN),
             Tex(&M::T_MDN), Tex(&M::T_ENTRAINMENT), Tex(&M::T_ENTRAINMENTCH), Tex(&M::T_ENTRAINMENTTOTN),
             Tex(&M::T_DEMN), Tex(&M::T_QSEDOUT), Tex(&M::T_QSEDOUTN), Tex(&M::T_UI),
             Num(S::ZeroInt), Num(S::ZeroInt), Tex(&M::T_HSN), Tex(&M::T_VSXN),
             Tex(&M::T_VSYN), Tex(&M::T_SIfaN), Tex(&M::T_SRockSizeN), Tex(&M::T_SDensityN),
             Tex(&M::T_CHHSN), Tex(&M::T_CHVSN), Tex(&M::T_CHSIfaN), Tex(&M::T_CHSRockSizeN),
             Tex(&M::T_CHSDensityN), Tex(&M::T_HN), Tex(&M::T_VXN), Tex(&M::T_VYN)}},
    {"model_groundwater.cl", "GroundWaterFlow", &M::m_CLProgram_GroundWaterFlow, Work::Cells,
     {Num(S::Cols), Num(S::Rows), Num(S::CellSize), Num(S::Half),
             Tex(&M::T_LOCR), Tex(&M::T_LOCC), Tex(&M::T_DEM), Tex(&M::T_INFIL),
             Tex(&M::T_GW_US), Tex(&M::T_GW_S), Tex(&M::T_THETAS), Tex(&M::T_THETAR),
             Tex(&M::T_SD), Tex(&M::T_KSAT_B), Tex(&M::T_GW_SN)}},
    {"model_groundwater.cl", "GroundWaterFlow2", &M::m_CLProgram_GroundWaterFlow2, Work::Cells,
     {Num(S::Cols), Num(S::Rows), Num(S::CellSize), Num(S::Half),
             Tex(&M::T_LOCR), Tex(&M::T_LOCC), Tex(&M::T_DEM), Tex(&M::T_GW_S),
             Tex(&M::T_GW_SN)}},
    {"model_slopestability.cl", "SlopeFailure", &M::m_CLProgram_SlopeFailure, Work::Cells,
     {Num(S::Cols), Num(S::Rows), Num(S::CellSize), Num(S::Half),
             Tex(&M::T_LOCR), Tex(&M::T_LOCC), Tex(&M::T_DEM), Tex(&M::T_COHESION),
             Tex(&M::T_IFA), Tex(&M::T_DENSITY_BOTTOM), Tex(&M::T_INFIL), Tex(&M::T_GW_US),
             Tex(&M::T_GW_S), Tex(&M::T_THETAS), Tex(&M::T_THETAR), Tex(&M::T_SD),
             Tex(&M::T_H), Tex(&M::T_HS), Tex(&M::T_SIfa), Tex(&M::T_SDensity),
             Tex(&M::T_SRockSize), Tex(&M::T_SFC), Tex(&M::T_SFH), Tex(&M::T_SDN),
             Tex(&M::T_HN), Tex(&M::T_HSN), Tex(&M::T_SIfaN), Tex(&M::T_SDensityN),
             Tex(&M::T_SRockSizeN), Tex(&M::T_GW_WFN), Tex(&M::T_GW_USN), Tex(&M::T_GW_SN),
             Tex(&M::T_DEMN), Tex(&M::T_UI), Num(S::ZeroInt), Num(S::ZeroInt)}},
    {"model_slopestability.cl", "SlopeFailureExtended", &M::m_CLProgram_SlopeFailureE, Work::Cells,
     {Num(S::Cols), Num(S::Rows), Num(S::CellSize), Num(S::Half),
             Tex(&M::T_LOCR), Tex(&M::T_LOCC), Tex(&M::T_DEM), Tex(&M::T_COHESION),
             Tex(&M::T_IFA), Tex(&M::T_DENSITY_BOTTOM), Tex(&M::T_INFIL), Tex(&M::T_GW_US),
             Tex(&M::T_GW_S), Tex(&M::T_THETAS), Tex(&M::T_THETAR), Tex(&M::T_SD),
             Tex(&M::T_H), Tex(&M::T_HS), Tex(&M::T_SIfa), Tex(&M::T_SDensity),
             Tex(&M::T_SRockSize), Tex(&M::T_SFC), Tex(&M::T_PGA), Tex(&M::T_SFFX),
             Tex(&M::T_SFFY), Tex(&M::T_SFH), Tex(&M::T_SDN), Tex(&M::T_HN),
             Tex(&M::T_HSN), Tex(&M::T_SIfaN), Tex(&M::T_SDensityN), Tex(&M::T_SRockSizeN),
             Tex(&M::T_GW_WFN), Tex(&M::T_GW_USN), Tex(&M::T_GW_SN), Tex(&M::T_DEMN),
             Tex(&M::T_UI), Num(S::ZeroInt), Num(S::ZeroInt)}},
    {"model_slopestability.cl", "SlopeFailure2", &M::m_CLProgram_SlopeFailure2, Work::Cells,
     {Num(S::Cols), Num(S::Rows), Num(S::CellSize), Num(S::Half),
             Tex(&M::T_LOCR), Tex(&M::T_LOCC), Tex(&M::T_SFH), Tex(&M::T_INFIL),
             Tex(&M::T_GW_US), Tex(&M::T_GW_S), Tex(&M::T_SD), Tex(&M::T_H),
             Tex(&M::T_HS), Tex(&M::T_SIfa), Tex(&M::T_SDensity), Tex(&M::T_SRockSize),
             Tex(&M::T_SDN), Tex(&M::T_HN), Tex(&M::T_HSN), Tex(&M::T_SIfaN),
             Tex(&M::T_SDensityN), Tex(&M::T_SRockSizeN), Tex(&M::T_GW_WFN), Tex(&M::T_GW_USN),
             Tex(&M::T_GW_SN), Tex(&M::T_SFHCUM), Tex(&M::T_SFHCUMN), Num(S::StepOnly),
             Tex(&M::T_DEMN), Tex(&M::T_DEM)}},
    {"model_slopestability.cl", "SlopeFailureP2", &M::m_CLProgram_SlopeFailureP2, Work::Cells,
     {Num(S::Cols), Num(S::Rows), Num(S::CellSize), Num(S::Half),
             Tex(&M::T_LOCR), Tex(&M::T_LOCC), Tex(&M::T_SFH), Tex(&M::T_INFIL),
             Tex(&M::T_GW_US), Tex(&M::T_GW_S), Tex(&M::T_SD), Tex(&M::T_H),
             Tex(&M::T_HS), Tex(&M::T_SIfa), Tex(&M::T_SDensity), Tex(&M::T_SRockSize),
             Tex(&M::T_SDN), Tex(&M::T_HN), Tex(&M::T_HSN), Tex(&M::T_SIfaN),
             Tex(&M::T_SDensityN), Tex(&M::T_SRockSizeN), Tex(&M::T_GW_WFN), Tex(&M::T_GW_USN),
             Tex(&M::T_GW_SN), Tex(&M::T_SFHCUM), Tex(&M::T_SFHCUMN), Num(S::StepOnly),
             Tex(&M::T_DEMN), Tex(&M::T_DEM)}},
    {"model_slopestability.cl", "SlopeStability", &M::m_CLProgram_SlopeStability, Work::Cells,
     {Num(S::Cols), Num(S::Rows), Num(S::CellSize), Num(S::Half),
             Tex(&M::T_LOCR), Tex(&M::T_LOCC), Tex(&M::T_DEM), Tex(&M::T_COHESION),
             Tex(&M::T_IFA), Tex(&M::T_DENSITY_BOTTOM), Tex(&M::T_INFIL), Tex(&M::T_GW_US),
             Tex(&M::T_GW_S), Tex(&M::T_THETAS), Tex(&M::T_THETAR), Tex(&M::T_SD),
             Tex(&M::T_SF), Tex(&M::T_SFC), Num(S::ZeroInt), Tex(&M::T_UI),
             Num(S::ZeroInt), Num(S::StabMargin)}},
    {"model_slopestability.cl", "SlopeStabilityExtended", &M::m_CLProgram_SlopeStabilityE, Work::Cells,
     {Num(S::Cols), Num(S::Rows), Num(S::CellSize), Num(S::Half),
             Tex(&M::T_LOCR), Tex(&M::T_LOCC), Tex(&M::T_DEM), Tex(&M::T_COHESION),
             Tex(&M::T_IFA), Tex(&M::T_DENSITY_BOTTOM), Tex(&M::T_INFIL), Tex(&M::T_GW_US),
             Tex(&M::T_GW_S), Tex(&M::T_THETAS), Tex(&M::T_THETAR), Tex(&M::T_SD),
             Tex(&M::T_PGA), Tex(&M::T_SFFX), Tex(&M::T_SFFY), Tex(&M::T_SF),
             Tex(&M::T_SFC), Num(S::ZeroInt), Tex(&M::T_UI), Num(S::ZeroInt),
             Num(S::StabMargin)}},
    {"model_flow_solids.cl", "flowsolid", &M::m_CLProgram_FlowSolids, Work::Cells,
     {Num(S::Cols), Num(S::Rows), Num(S::CellSize), Num(S::Half),
             Tex(&M::T_LOCR), Tex(&M::T_LOCC), Tex(&M::T_DEM), Tex(&M::T_H),
             Tex(&M::T_VX), Tex(&M::T_VY), Tex(&M::T_HS), Tex(&M::T_VSX),
             Tex(&M::T_VSY), Tex(&M::T_SIfa), Tex(&M::T_SRockSize), Tex(&M::T_SDensity),
             Tex(&M::T_F_INFILPOT), Tex(&M::T_F_INFILFLOWCUM), Tex(&M::T_CHMASK), Tex(&M::T_CHWIDTH),
             Tex(&M::T_CHHEIGHT), Tex(&M::T_CHH), Tex(&M::T_CHVX), Tex(&M::T_CHHS),
             Tex(&M::T_CHVS), Tex(&M::T_CHSIfa), Tex(&M::T_CHSRockSize), Tex(&M::T_CHSDensity),
             Tex(&M::T_HN), Tex(&M::T_VXN), Tex(&M::T_VYN), Tex(&M::T_HSN),
             Tex(&M::T_VSXN), Tex(&M::T_VSYN), Tex(&M::T_SIfaN), Tex(&M::T_SRockSizeN),
             Tex(&M::T_SDensityN), Tex(&M::T_F_INFILACT), Tex(&M::T_CHHN), Tex(&M::T_CHVXN),
             Tex(&M::T_CHHSN), Tex(&M::T_CHVSN), Tex(&M::T_CHSIfaN), Tex(&M::T_CHSRockSizeN),
             Tex(&M::T_CHSDensityN), Tex(&M::T_UI), Num(S::ZeroInt), Num(S::ZeroFloat),
             Tex(&M::T_QFOUT), Tex(&M::T_QFOUTN), Tex(&M::T_QSOUT), Tex(&M::T_QSOUTN),
             Tex(&M::T_DTREQ), Num(S::ZeroFloat), Tex(&M::T_N), Num(S::DragMult),
             Tex(&M::T_QFX1), Tex(&M::T_QFX2), Tex(&M::T_QFY1), Tex(&M::T_QFY2),
             Tex(&M::T_QFCHX1), Tex(&M::T_QFCHX2), Tex(&M::T_QFCHIN)}},
    {"model_flow_solids.cl", "flowsolid2", &M::m_CLProgram_FlowSolids2, Work::Cells,
     {Num(S::Cols), Num(S::Rows), Num(S::CellSize), Num(S::Half),
             Tex(&M::T_LOCR), Tex(&M::T_LOCC), Tex(&M::T_DEM), Tex(&M::T_H),
             Tex(&M::T_VX), Tex(&M::T_VY), Tex(&M::T_HS), Tex(&M::T_VSX),
             Tex(&M::T_VSY), Tex(&M::T_SIfa), Tex(&M::T_SRockSize), Tex(&M::T_SDensity),
             Tex(&M::T_F_INFILFLOWCUM), Tex(&M::T_CHH), Tex(&M::T_CHVX), Tex(&M::T_CHHS),
             Tex(&M::T_CHVS), Tex(&M::T_CHSIfa), Tex(&M::T_CHSRockSize), Tex(&M::T_CHSDensity),
             Tex(&M::T_HN), Tex(&M::T_VXN), Tex(&M::T_VYN), Tex(&M::T_HSN),
             Tex(&M::T_VSXN), Tex(&M::T_VSYN), Tex(&M::T_SIfaN), Tex(&M::T_SRockSizeN),
             Tex(&M::T_SDensityN), Tex(&M::T_F_INFILACT), Tex(&M::T_CHHN), Tex(&M::T_CHVXN),
             Tex(&M::T_CHHSN), Tex(&M::T_CHVSN), Tex(&M::T_CHSIfaN), Tex(&M::T_CHSRockSizeN),
             Tex(&M::T_CHSDensityN), Tex(&M::T_HFMax), Tex(&M::T_VFMax), Tex(&M::T_HFMaxN),
             Tex(&M::T_VFMaxN), Tex(&M::T_HSMax), Tex(&M::T_VSMax), Tex(&M::T_HSMaxN),
             Tex(&M::T_VSMaxN)}},
    {"model_flow_solidsparticle.cl", "flowsolidparticle", &M::m_CLProgram_FlowSolidsParticle, Work::Cells,
     {Num(S::Cols), Num(S::Rows), Num(S::CellSize), Num(S::Half),
             Tex(&M::T_LOCR), Tex(&M::T_LOCC), Tex(&M::T_DEM), Tex(&M::T_H),
             Tex(&M::T_VX), Tex(&M::T_VY), Tex(&M::T_HS), Tex(&M::T_VSX),
             Tex(&M::T_VSY), Tex(&M::T_SIfa), Tex(&M::T_SRockSize), Tex(&M::T_SDensity),
             Tex(&M::T_F_INFILPOT), Tex(&M::T_F_INFILFLOWCUM), Tex(&M::T_CHMASK), Tex(&M::T_CHWIDTH),
             Tex(&M::T_CHHEIGHT), Tex(&M::T_CHH), Tex(&M::T_CHVX), Tex(&M::T_CHHS),
             Tex(&M::T_CHVS), Tex(&M::T_CHSIfa), Tex(&M::T_CHSRockSize), Tex(&M::T_CHSDensity),
             Tex(&M::T_HN), Tex(&M::T_VXN), Tex(&M::T_VYN), Tex(&M::T_HSN),
             Tex(&M::T_VSXN), Tex(&M::T_VSYN), Tex(&M::T_SIfaN), Tex(&M::T_SRockSizeN),
             Tex(&M::T_SDensityN), Tex(&M::T_F_INFILACT), Tex(&M::T_CHHN), Tex(&M::T_CHVXN),
             Tex(&M::T_CHHSN), Tex(&M::T_CHVSN), Tex(&M::T_CHSIfaN), Tex(&M::T_CHSRockSizeN),
             Tex(&M::T_CHSDensityN), Tex(&M::T_UI), Num(S::ZeroInt), Num(S::ZeroFloat),
             Tex(&M::T_QFOUT), Tex(&M::T_QFOUTN), Tex(&M::T_QSOUT), Tex(&M::T_QSOUTN),
             Tex(&M::T_DTREQ), Num(S::ZeroFloat), Tex(&M::T_SCohesionFrac), Tex(&M::T_SFLUIDH),
             Tex(&M::T_SFLUIDHADD), Tex(&M::T_HALL), Tex(&M::T_N), Num(S::DragMult),
             Tex(&M::T_QFX1), Tex(&M::T_QFX2), Tex(&M::T_QFY1), Tex(&M::T_QFY2),
             Tex(&M::T_QFCHX1), Tex(&M::T_QFCHX2), Tex(&M::T_QFCHIN)}},
    {"model_flow_solidsparticle.cl", "flowsolidparticle2", &M::m_CLProgram_FlowSolidsParticle2, Work::Cells,
     {Num(S::Cols), Num(S::Rows), Num(S::CellSize), Num(S::Half),
             Tex(&M::T_LOCR), Tex(&M::T_LOCC), Tex(&M::T_DEM), Tex(&M::T_H),
             Tex(&M::T_VX), Tex(&M::T_VY), Tex(&M::T_HS), Tex(&M::T_VSX),
             Tex(&M::T_VSY), Tex(&M::T_SIfa), Tex(&M::T_SRockSize), Tex(&M::T_SDensity),
             Tex(&M::T_F_INFILFLOWCUM), Tex(&M::T_CHH), Tex(&M::T_CHVX), Tex(&M::T_CHHS),
             Tex(&M::T_CHVS), Tex(&M::T_CHSIfa), Tex(&M::T_CHSRockSize), Tex(&M::T_CHSDensity),
             Tex(&M::T_HN), Tex(&M::T_VXN), Tex(&M::T_VYN), Tex(&M::T_HSN),
             Tex(&M::T_VSXN), Tex(&M::T_VSYN), Tex(&M::T_SIfaN), Tex(&M::T_SRockSizeN),
             Tex(&M::T_SDensityN), Tex(&M::T_F_INFILACT), Tex(&M::T_CHHN), Tex(&M::T_CHVXN),
             Tex(&M::T_CHHSN), Tex(&M::T_CHVSN), Tex(&M::T_CHSIfaN), Tex(&M::T_CHSRockSizeN),
             Tex(&M::T_CHSDensityN), Tex(&M::T_HFMax), Tex(&M::T_VFMax), Tex(&M::T_HFMaxN),
             Tex(&M::T_VFMaxN), Tex(&M::T_HSMax), Tex(&M::T_VSMax), Tex(&M::T_HSMaxN),
             Tex(&M::T_VSMaxN), Tex(&M::T_SCohesionFrac)}},
    {"sort.cl", "_kbitonic_stl_sort", &M::m_CLProgram_Sort, Work::TimeLoop,
     {}},
    {"indexstore.cl", "_storeindices", &M::m_CLProgram_StoreIndices, Work::TimeLoop,
     {IBuf(&M::m_DataIndex), IBuf(&M::m_DataIndexC), Tex(&M::T_P_Index), Num(S::NParticle),
             Num(S::Cols), Num(S::Rows)}},
    {"particles.cl", "_particledynamics", &M::m_CLProgram_Particles, Work::Particles,
     {Num(S::Cols), Num(S::Rows), Num(S::CellSize), Num(S::Half),
             Buf(&M::m_DataPos), Buf(&M::m_DataVel), Buf(&M::m_DataProps), Buf(&M::m_DataStressTensor),
             IBuf(&M::m_DataIndex), IBuf(&M::m_DataIndexC), Buf(&M::m_DataUI), Num(S::PosLength),
             Tex(&M::T_DEM), Tex(&M::T_P_Index), Buf(&M::m_DataPosN), Buf(&M::m_DataVelN),
             Buf(&M::m_DataPropsPhysical), Buf(&M::m_DataStressTensorN), Buf(&M::m_DataDispTensor), Buf(&M::m_DataFluidProps),
             Tex(&M::T_N), Num(S::DragMult)}},
    {"particles.cl", "_particledynamics2", &M::m_CLProgram_Particles2, Work::Particles,
     {Buf(&M::m_DataPos), Buf(&M::m_DataVel), Buf(&M::m_DataProps), Buf(&M::m_DataStressTensor),
             IBuf(&M::m_DataIndex), Buf(&M::m_DataPosN), Buf(&M::m_DataVelN), Buf(&M::m_DataPropsPhysical),
             Buf(&M::m_DataStressTensorN), Tex(&M::T_P_Index), Num(S::CellSize), Num(S::Cols),
             Num(S::Rows), Num(S::NParticleFloat)}},
    {"particles_mpm.cl", "_particletomaps", &M::m_CLProgram_ParticlesToMaps, Work::Cells,
     {Num(S::Cols), Num(S::Rows), Num(S::CellSize), Num(S::Half),
             Tex(&M::T_LOCR), Tex(&M::T_LOCC), Buf(&M::m_DataPos), Buf(&M::m_DataVel),
             Buf(&M::m_DataProps), Buf(&M::m_DataPropsPhysical), IBuf(&M::m_DataIndex), IBuf(&M::m_DataIndexC),
             Num(S::NParticle), Tex(&M::T_P_Index), Tex(&M::T_HS), Tex(&M::T_VSX),
             Tex(&M::T_VSY), Tex(&M::T_SRockSize), Tex(&M::T_SDensity), Tex(&M::T_SIfa),
             Tex(&M::T_SCohesion), Tex(&M::T_SCohesionFrac), Buf(&M::m_DataFluidProps), Tex(&M::T_SFLUIDH),
             Tex(&M::T_SFLUIDHADD)}},
    {"particles_mpm.cl", "_particlefrommaps", &M::m_CLProgram_ParticlesFromMaps, Work::Particles,
     {Num(S::Cols), Num(S::Rows), Num(S::CellSize), Num(S::Half),
             Buf(&M::m_DataPos), Buf(&M::m_DataVel), Buf(&M::m_DataStressTensor), Buf(&M::m_DataProps),
             IBuf(&M::m_DataIndex), IBuf(&M::m_DataIndexC), Num(S::NParticle), Tex(&M::T_P_Index),
             Tex(&M::T_HS), Tex(&M::T_VSX), Tex(&M::T_VSY), Tex(&M::T_VSXN),
             Tex(&M::T_VSYN), Tex(&M::T_HN), Tex(&M::T_VXN), Tex(&M::T_VYN)}},

    };
}

} // namespace

// Hands out a reference to the one table of the process. KRZBoundKernels returns pointers into it,
// which stay valid because the vector is const and never grows or moves after it is built.
const std::vector<KRZKernelEntry> &KRZKernelTable()
{
    // Built on the first call and kept until the program ends. C++ guarantees that this
    // initialisation runs once even when several threads make the first call together.
    static const std::vector<KRZKernelEntry> table = MakeTable();
    return table;
}

// Searches the table from the start and compares the full text, upper and lower case included, so
// "flow" does not match "flow2" or "flowsolid". The result refers to the row in the static table,
// not to a copy. The name must be a valid C string, since strcmp reads it.
const KRZKernelEntry &KRZKernel(const char *entry)
{
    for (const KRZKernelEntry &k : KRZKernelTable()) {
        // Compares characters, not pointers: equal string literals in different places need not
        // share an address.
        if (std::strcmp(k.entry, entry) == 0) {
            return k;
        }
    }
    // The exception keeps its own copy of the name, so what() shows which entry was unknown. A
    // spelling mistake in KRZBoundKernels ends here instead of silently leaving a kernel unbound.
    throw std::out_of_range(entry);
}

// Collects entry names by switch and resolves them to rows only at the end. The result depends on
// the switches alone and needs no model or OpenCL device. For example, with hydrology and
// groundwater on and the other switches off, the water part of the list is flow, flow2, hydrology,
// hydrology2, GroundWaterFlow, GroundWaterFlow2.
std::vector<const KRZKernelEntry *> KRZBoundKernels(const KRZModelSwitches &s)
{
    // The flow pair belongs to each run, whatever the switches say, and comes first.
    std::vector<const char *> names = {"flow", "flow2"};
    // Stores only the pointers. That works because the names passed in are string literals, which
    // live as long as the program.
    auto add = [&names](std::initializer_list<const char *> more) { names.insert(names.end(), more); };
    // Hydrology takes precedence over plain infiltration: with both switches on, the InfilOnly
    // pair is left out. Groundwater counts only inside this branch, so that switch has no effect
    // here when hydrology is off.
    if (s.hydrology) {
        add({"hydrology", "hydrology2"});
        if (s.groundwater) {
            add({"GroundWaterFlow", "GroundWaterFlow2"});
        }
    } else if (s.infiltration) {
        add({"InfilOnly", "InfilOnly2"});
    }
    // Sediment() and Solids() are questions put to the switches as a whole, not single flags. A
    // change to what they answer also changes which kernels are bound here.
    if (s.Sediment()) {
        add({"sediment", "sediment2"});
    }
    // Slope stability needs hydrology as well as its own switch, and slope failure counts only
    // within it. With slopefailure on but slopestability off, none of these kernels is bound.
    if (s.hydrology && s.slopestability) {
        // Both branches of the choice are literals of different length, which decay to plain char
        // pointers, so the list holds a single name.
        add({s.seismic ? "SlopeStabilityExtended" : "SlopeStability"});
        if (s.slopefailure) {
            // The seismic switch picks the first failure kernel and the particle switch the
            // second, independently of each other. With both on, the names added are
            // SlopeStabilityExtended, SlopeFailureExtended and SlopeFailureP2; with both off, they
            // are SlopeStability, SlopeFailure and SlopeFailure2.
            add({s.seismic ? "SlopeFailureExtended" : "SlopeFailure"});
            add({s.particlesolids ? "SlopeFailureP2" : "SlopeFailure2"});
        }
    }
    if (s.Solids()) {
        // Solids move either as particles or on the grid, so one of the two sets is added, never
        // both. The particle set includes the kernels that carry data from particles to maps and
        // back. The sort kernel is not named in it: its table row has no arguments to bind.
        if (s.particlesolids) {
            add({"flowsolidparticle", "flowsolidparticle2", "_storeindices", "_particletomaps", "_particledynamics",
                 "_particledynamics2", "_particlefrommaps"});
        } else {
            add({"flowsolid", "flowsolid2"});
        }
    }
    std::vector<const KRZKernelEntry *> kernels;
    for (const char *name : names) {
        // Takes the address of the row in the static table. KRZKernel returns a reference, so this
        // is not the address of a temporary.
        kernels.push_back(&KRZKernel(name));
    }
    return kernels;
}

// Copies the model's option members into a plain value, so that the choice of kernels can be made
// without the model. The copy is a snapshot: a member changed afterwards shows up only in the next
// call. A new switch has to be copied here too, or KRZBoundKernels sees only the default of the
// struct.
KRZModelSwitches KRZModel::Switches() const
{
    KRZModelSwitches s;
    s.infiltration = m_DoInfiltration;
    s.hydrology = m_DoHydrology;
    s.groundwater = m_DoGroundWater;
    s.erosion = m_DoErosion;
    s.entrainment = m_DoEntrainment;
    s.slopestability = m_DoSlopeStability;
    s.slopefailure = m_DoSlopeFailure;
    s.initialsolids = m_DoInitialSolids;
    s.particlesolids = m_DoParticleSolids;
    s.seismic = m_DoSeismic;
    s.initialwater = m_DoInitialWater;
    s.memorysave = m_MemorySave;
    return s;
}

// Builds the rows of the whole table, also those the current switches do not use, so the programs
// do not depend on the options. It must run before SetKernelInput, which reads the program members
// assigned here.
void KRZModel::ModelRunCompileCode()
{
    AddMessage("compiling codes", 2);
    // Every row reads and builds its file anew, so edited sources count from the next run on.
    for (const KRZKernelEntry &k : KRZKernelTable()) {
        // The directory and file name are joined without a separator, so m_KernelDir has to end
        // with one. Rows that share a file, such as flow and flow2, still get a program each,
        // since every row has its own entry point and its own member.
        this->*(k.member) = m_OpenGLCLManager->ModelGetMCLProgram(m_KernelDir + k.file, k.entry);
    }
}

namespace {

// Reports the entry and the argument index, then leaves by exception. Index -1 stands for the
// program itself, as real arguments count from 0. Being noreturn, it lets the callers use the
// pointer right after their null check without an else branch.
[[noreturn]] void RefuseMissingInput(const KRZKernelEntry &k, int index)
{
    AddMessage("Kernel input missing: " + QString(k.entry) + " argument " + QString::number(index), 0);
    // Throws a plain int, which a handler for std::exception does not catch; a caller needs a
    // handler for int or for everything.
    throw 1;
}

// Turns the name of a scalar into its current value and binds it. The C++ type passed on must fit
// the type the kernel declares, which is why there are separate int and float forms of zero and of
// the particle count. The grid size and cell size come in as parameters, so SetKernelInput reads
// them once for all kernels.
void PlaceScalar(const KRZModel &m, OpenCLProgram *program, int index, KRZKernelScalar scalar, int cols, int rows,
                 float dx)
{
    // There is no default case: a new scalar without a case of its own would bind nothing, just as
    // StepOnly does.
    switch (scalar) {
    case S::Cols:
        program->PlaceArgument(index, cols);
        break;
    case S::Rows:
        program->PlaceArgument(index, rows);
        break;
    case S::CellSize:
        program->PlaceArgument(index, dx);
        break;
    case S::Half:
        // The f suffix keeps this a float and not a double. The value only fills the slot until
        // the time loop supplies a real increment.
        program->PlaceArgument(index, 0.5f);
        break;
    case S::ZeroFloat:
        program->PlaceArgument(index, 0.0f);
        break;
    case S::ZeroInt:
        program->PlaceArgument(index, 0);
        break;
    case S::NParticle:
        program->PlaceArgument(index, m.m_NParticle);
        break;
    case S::NParticleFloat:
        // The kernel declares a float here: an int would arrive as its bit pattern.
        program->PlaceArgument(index, static_cast<float>(m.m_NParticle));
        break;
    case S::PosLength:
        // Gives 0 when there is no position buffer. In the table only _particledynamics asks for
        // this length, as argument 11, and it lists m_DataPos as argument 4, so BindKernel refuses
        // a missing buffer before this line is reached.
        program->PlaceArgument(index, m.m_DataPos != nullptr ? m.m_DataPos->m_Length : 0);
        break;
    case S::DragMult:
        program->PlaceArgument(index, static_cast<float>(m.m_DragMult));
        break;
    case S::StabMargin:
        program->PlaceArgument(index, static_cast<float>(m.m_InitialStabMargin));
        break;
    case S::HydrologyErosion:
        // Needs both switches: erosion without hydrology gives 0, as does hydrology without
        // erosion. It is passed as an int, not as a bool.
        program->PlaceArgument(index, (m.m_DoHydrology && m.m_DoErosion) ? 1 : 0);
        break;
    case S::GridSolids:
        // Looks at the particle switch only, so a run without any solids also passes 1. The
        // sediment kernel gets this value as argument 61, where sediment2 gets a fixed 0.
        program->PlaceArgument(index, m.m_DoParticleSolids ? 0 : 1);
        break;
    case S::StepOnly:
        // Binds nothing on purpose. OpenCL refuses to run a kernel with an argument that was never
        // set, so the time loop must bind this index before the kernel's first run.
        break;
    }
}

} // namespace

// Binds the kernels this run needs, in the order given by KRZBoundKernels. It reads the switches
// and members as they are now, so a texture or buffer member assigned later reaches a kernel only
// through a new binding. T_DEM and DEM must exist beforehand: they are read here, ahead of the
// null checks in BindKernel.
void KRZModel::SetKernelInput()
{
    // The first dimension of the texture is its width, hence the columns, and the second its
    // height, hence the rows. Swapping them would go unnoticed on a square grid only.
    const int cols = static_cast<int>(T_DEM->m_dims[0]);
    const int rows = static_cast<int>(T_DEM->m_dims[1]);
    // The map's cell size is narrowed to float because CellSize is bound as a float argument.
    const float dx = static_cast<float>(DEM->cellSize());
    for (const KRZKernelEntry *k : KRZBoundKernels(Switches())) {
        BindKernel(*k, cols, rows, dx);
    }
}

// Sets the work size of one kernel and then binds its arguments in table order. If an input is
// missing, the exception leaves the arguments before it already bound, so the kernels must not be
// run after a refusal until a complete binding has succeeded.
void KRZModel::BindKernel(const KRZKernelEntry &k, int cols, int rows, float dx)
{
    OpenCLProgram *program = this->*(k.member);
    // The program member is null if ModelRunCompileCode has not filled it. Checking here keeps the
    // calls below from going through a null pointer.
    if (program == nullptr) {
        RefuseMissingInput(k, -1);
    }
    // The work is one-dimensional: one item per cell or per particle, with the other two
    // dimensions 0. TimeLoop matches neither branch, so for _storeindices the arguments are still
    // bound below but the work size is left to the time loop.
    if (k.work == KRZKernelWork::Cells) {
        program->SetRunDims(m_NCells, 0, 0);
    } else if (k.work == KRZKernelWork::Particles) {
        // Takes the particle count at the time of binding. If m_NParticle changes later, this size
        // and the particle counts bound as arguments stay as they were until they are set again.
        program->SetRunDims(m_NParticle, 0, 0);
    }
    for (int i = 0; i < static_cast<int>(k.arguments.size()); ++i) {
        const KRZKernelArgument &a = k.arguments[static_cast<size_t>(i)];
        // Declared ahead of the switch because C++ does not let a jump to a later case label pass
        // over an initialised variable in the same scope.
        OpenGLCLTexture *texture = nullptr;
        OpenGLCLBuffer *buffer = nullptr;
        switch (a.kind) {
        case Kind::Texture:
            // Reads the texture pointer from this model through the member pointer in the row. The
            // check that follows stops at the first missing texture and names its index, which is
            // also its place in the table's list.
            texture = this->*(a.texture);
            if (texture == nullptr) {
                RefuseMissingInput(k, i);
            }
            program->PlaceArgument(i, texture);
            break;
        case Kind::FloatBuffer:
        case Kind::IntBuffer:
            // The two buffer members have different types, so both are cast to their common base
            // to give the conditional one type. A null pointer stays null through the cast, which
            // lets one check serve both kinds.
            buffer = a.kind == Kind::FloatBuffer ? static_cast<OpenGLCLBuffer *>(this->*(a.floatbuffer))
                                                 : static_cast<OpenGLCLBuffer *>(this->*(a.intbuffer));
            if (buffer == nullptr) {
                RefuseMissingInput(k, i);
            }
            program->PlaceArgument(i, buffer);
            break;
        case Kind::Scalar:
            // Scalars have no missing state and so no refusal; a StepOnly item passes through here
            // without being bound.
            PlaceScalar(*this, program, i, a.scalar, cols, rows, dx);
            break;
        }
    }
}
