/*
 * Reports the state of a run along two paths. ReportOutputToInterface sums the maps into
 * m_InterfaceData under m_ModelDataMutex and writes the hydrograph and totals text files, while
 * ReportOutputToDisk writes rasters and particle shapefiles on a thread of its own.
 * ModelRunStartReport waits for the previous writer, records the step and starts the next one.
 * Files that fail on the thread are collected by name and surface at the next join, where
 * ModelRunJoinReport throws. The first interface report resets the running totals and rebuilds the
 * outlets; later ones append to the series.
 */
#include "model/model.h"

#include "common/error/krzerror.h"
#include "io/gdal/iogdal.h"
#include "io/gdal/iogdalshape.h"
#include "openglcl/textures/openglclbuffer.h"
#include "spatial/geo/raster/ctmap.h"
#include "spatial/geo/shapes/shapefile.h"
#include "spatial/geometry/feature.h"
#include "spatial/geometry/point.h"

#include <QFile>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>

#include <cmath>
#include <exception>
#include <functional>

namespace {

// A final map: file name, map, result field, whether the run writes it.
struct FinalMap
{
    const char *name;
    cTMap *map;
    // The member of FinishResult that receives the file name.
    QString AS_MODELRESULT::*field;
    bool written;
};

} // namespace

// Solids come either from the initial state or from slope failures, and the latter need all three
// switches. The sums, the hydrograph columns and the map list all ask here, which keeps them
// consistent.
bool KRZModel::SolidsReported() const
{
    return m_DoInitialSolids || (m_DoHydrology && m_DoSlopeStability && m_DoSlopeFailure);
}

// Meant to run once per reported step: it adds INFIL to INFILTOTAL and raises the rain,
// infiltration and outflow totals, so a second call for the same step would count them twice.
void KRZModel::ReportOutputToInterface(float t)
{
    const bool H = m_DoHydrology, I = m_DoInfiltration, CH = m_DoChannel, solids = SolidsReported(),
               failures = m_DoSlopeStability && m_DoHydrology && m_DoSlopeFailure;
    const float dx = _dx;

    // Cell sums in single precision, over the valid cells.
    float sRain = 0, sHF = 0, sQF = 0, sInfil = 0, sCanopy = 0, sSurface = 0, sChannel = 0, sFailure = 0, sHS = 0,
          sQS = 0;
    int n = 0;
    for (size_t i = 0; i < DEM->data.nr_cells(); i++) {
        if (DEM->data.is_mv(i)) {
            continue;
        }
        n++;
        sRain += RAIN->data.cell(i);
        sHF += HF->data.cell(i);
        sQF += QFOUT->data.cell(i);
        // INFILTOTAL is accumulated here cell by cell; ReportOutputToDisk later writes it as the
        // infiltotal map.
        if (H || I) {
            INFILTOTAL->data.cell(i) += INFIL->data.cell(i);
            sInfil += INFIL->data.cell(i);
        }
        if (H) {
            sCanopy += CANOPYSTORAGE->data.cell(i);
            sSurface += SURFACESTORAGE->data.cell(i);
        }
        if (CH && !CH_M->data.is_mv(i)) {
            // Depth times width times cell length is a volume, for example 0.5 * 2 * 10 = 10. A
            // single NaN would spoil the whole sum, so such cells are left out.
            const float v = CHHF->data.cell(i) * CH_WIDTH->data.cell(i) * dx;
            if (!std::isnan(v)) {
                sChannel += v;
            }
        }
        if (failures) {
            sFailure += 0.5f * SLOPEFAILURETOTAL->data.cell(i);
        }
        if (solids) {
            sHS += HS->data.cell(i);
            sQS += QSOUT->data.cell(i);
        }
    }
    // Sums of depths are divided by the number of cells, volumes by the area, and 1000 turns
    // metres into millimetres. Rain adding up to 0.2 over 100 cells gives 1000 * 0.2 / 100 = 2 mm;
    // a channel volume of 10 on 100 cells with dx 10 gives 1000 * 10 / 10000 = 1 mm.
    const double cells = n;
    const double area = cells * double(dx) * double(dx);
    // m_SetOutputArrays is set at the end of the first report. Once it is cleared, the next report
    // starts over with zero totals, empty series and a new hydrograph file.
    const bool first = !m_SetOutputArrays;

    MODELTOINTERFACE record;
    {
        QMutexLocker lock(&m_ModelDataMutex);
        MODELTOINTERFACE &d = m_InterfaceData;
        if (first) {
            d.rain_total = 0.0f;
            d.infil_total = 0.0f;
            d.outflow_total = 0.0f;
            d.outflows_total = 0.0f;
        }
        d.area = float(area);
        // Rain, infiltration and the two outflows add up from report to report, while the stores
        // and flow heights are replaced with the state of this moment.
        d.rain_total = float(d.rain_total + 1000.0 * sRain / cells);
        d.infil_total = float(d.infil_total + ((H || I) ? 1000.0 * sInfil / cells : 0.0));
        d.wh_total = float(1000.0 * sHF / cells);
        // The stores are depths, like the flow height.
        d.surfstor_total = float(H ? 1000.0 * sSurface / cells : 0.0);
        d.canstor_total = float(H ? 1000.0 * sCanopy / cells : 0.0);
        d.chwh_total = float(CH ? 1000.0 * sChannel / area : 0.0);
        d.outflow_total = float(d.outflow_total + 1000.0 * sQF / area);
        d.failure_total = float(failures ? 1000.0 * sFailure : 0.0);
        d.failures_total = d.failure_total;
        d.sh_total = float(solids ? 1000.0 * sHS / cells : 0.0);
        d.outflows_total = float(d.outflows_total + (solids ? 1000.0 * sQS / area : 0.0));

        if (first) {
            // The interface keeps copies of its own; these series belong to the model.
            qDeleteAll(d.H);
            qDeleteAll(d.Q);
            qDeleteAll(d.V);
            // qDeleteAll frees the lists but leaves their pointers in the containers, so these
            // must be emptied before new lists are added.
            d.H.clear();
            d.Q.clear();
            d.V.clear();
            d.outlets.clear();
            d.rain.clear();
            FindOutlets();
            // Each outlet gets one list per series in the order of Outlets, so index k reaches the
            // same outlet in all of them.
            for (int k : Outlets) {
                d.outlets.append(k);
                d.H.append(new QList<float>());
                d.Q.append(new QList<float>());
                d.V.append(new QList<float>());
            }
        }
        for (int k = 0; k < Outlets.size(); k++) {
            float h = 0.0f, q = 0.0f, v = 0.0f;
            // Outlet 0 has row -1 and no cell; it gets zeros, which keeps its series as long as
            // the others. Outlets with a real row are added only when channels are on, so the
            // channel maps are read only in that case.
            if (OutletsR.at(k) >= 0) {
                const size_t i = DEM->data.index(OutletsR.at(k), OutletsC.at(k));
                const float hf = HF->data.cell(i), chhf = CHHF->data.cell(i), velf = VELF->data.cell(i),
                            chv = CHVFX->data.cell(i);
                h = chhf + hf;
                // The lower bound of 0.01 on the depth keeps a dry outlet from dividing by zero:
                // with both depths 0 the result is 0 / 0.01 = 0.
                q = (std::fabs(velf) * hf + std::fabs(chv) * chhf) / std::max(hf + chhf, 0.01f);
                v = std::fabs(velf) * hf + chhf * chv;
            }
            d.H.at(k)->append(h);
            d.Q.at(k)->append(q);
            d.V.at(k)->append(v);
        }
        d.rain.append(sRain);
        // The copy lets the files be written after the lock is released. It shares the per-outlet
        // lists through their pointers, so the writers see the values appended just above.
        record = d;
    }

    WriteHydrographs(record, t, sRain, first);
    WriteTotals(record, t);
    m_SetOutputArrays = true;
}

// Fills three parallel lists. Entry 0 is present in any case and has no cell; the pits found in
// the channel map follow, numbered from 1 in row order. Without channels entry 0 is the only one.
void KRZModel::FindOutlets()
{
    Outlets = {0};
    OutletsR = {-1};
    OutletsC = {-1};
    if (!m_DoChannel) {
        return;
    }
    for (int r = 0; r < DEM->nrRows(); r++) {
        for (int c = 0; c < DEM->nrCols(); c++) {
            // 5 is the pit of a drain direction map.
            if (!DEM->data.is_mv(r, c) && CH_M->data.cell(r, c) == 5.0f) {
                // The size is taken before the append, so the first pit gets number 1.
                Outlets.append(Outlets.size());
                OutletsR.append(r);
                OutletsC.append(c);
            }
        }
    }
}

// The first report writes the header and its row through QSaveFile, which replaces an older file.
// Later reports append one row each to the same file.
void KRZModel::WriteHydrographs(const MODELTOINTERFACE &record, float t, float rain, bool first)
{
    const bool solids = SolidsReported();
    QString text;
    if (first) {
        QString names = "Time,P";
        QString units = "min,mm/h";
        // Both %1 in a piece of text take the same outlet number. Two outlets with solids give 2 +
        // 2 * 3 = 8 columns, and the row built below has to yield the same number.
        for (int k : record.outlets) {
            names += QString(",Q #%1,chanWH #%1").arg(k) + (solids ? QString(",Qs #%1").arg(k) : QString());
            units += QString(",m3/s #%1,m #%1").arg(k) + (solids ? QString(",kg/s #%1").arg(k) : QString());
        }
        text = "#Total flow and sed output file for all reporting points in map\n" + names + "\n" + units + "\n";
    }
    // Every report has its line, the first one too.
    text += QString::number(double(t / 60.0f), 'f', 3) + "," + QString::number(double(rain), 'f', 3);
    for (int k = 0; k < record.outlets.size(); k++) {
        // last() is the value the current report has just appended; it requires a series that is
        // not empty.
        text += "," + QString::number(double(record.Q.at(k)->last()), 'f', 3) + "," +
                QString::number(double(record.H.at(k)->last()), 'f', 3) + (solids ? QString(",0") : QString());
    }
    text += "\n";

    const QString path = m_Dir_Res + "hydro.csv";
    bool written;
    if (first) {
        QSaveFile file(path);
        // The chain stops at the first failure, so a file that could not be opened or written is
        // not committed and the earlier one stays in place.
        written = file.open(QIODevice::WriteOnly | QIODevice::Text) && file.write(text.toUtf8()) >= 0 && file.commit();
    } else {
        QFile file(path);
        // Comparing the byte counts makes a partly written row count as a failure too.
        written = file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text) &&
                  file.write(text.toUtf8()) == text.toUtf8().size();
    }
    // The flag limits the message to the first failure, while the writing itself is tried again at
    // each report.
    if (!written && !m_HydroFileFailed) {
        m_HydroFileFailed = true;
        AddMessage("Could not write the hydrograph file " + path, 0);
    }
}

// Rewrites the whole file at each report, because it shows only the latest totals. QSaveFile
// leaves the previous file untouched until the commit succeeds.
void KRZModel::WriteTotals(const MODELTOINTERFACE &d, float t)
{
    const QString path = m_Dir_Res + "tot.txt";
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Text);
    if (written) {
        QTextStream out(&file);
        // The width applies to every item, line ends included.
        out.setFieldWidth(12);
        // The field width is a minimum: short numbers are padded to 12 characters and longer
        // labels stay whole. Fixed notation with 5 decimals holds for all numbers that follow.
        out.setRealNumberNotation(QTextStream::FixedNotation);
        out.setRealNumberPrecision(5);
        out << "Morvek results at time (min):," << double(t) / 60.0 << "\"\n";
        // A hectare has 10000 square metres, so 100 cells of 10 by 10 give 1 ha.
        out << "Catchment area              (ha): " << double(d.area) / 10000.0 << "\n";
        out << "Total rainfall              (mm): " << d.rain_total << "\n";
        out << "Total surface flow          (mm): " << d.wh_total << "\n";
        out << "Total infiltration          (mm): " << d.infil_total << "\n";
        out << "Total canopy storage        (mm): " << d.canstor_total << "\n";
        out << "Total surface storage       (mm): " << d.surfstor_total << "\n";
        out << "Total channel flow          (mm): " << d.chwh_total << "\n";
        out << "Total fluid outflow         (mm): " << d.outflow_total << "\n";
        out << "Total failures (fluids)     (mm): " << d.failure_total << "\n";
        out << "Total failures (solids)     (mm): " << d.failures_total << "\n";
        out << "Total surface solid flow    (mm): " << d.sh_total << "\n";
        out << "Total solid outflow         (mm): " << d.outflows_total << "\n";
        // The stream buffers its text, so it has to be flushed before the status is tested and the
        // file committed.
        out.flush();
        written = out.status() == QTextStream::Ok && file.commit();
    }
    if (!written && !m_TotalsFileFailed) {
        m_TotalsFileFailed = true;
        AddMessage("Could not write the totals file " + path, 0);
    }
}

// Runs on m_ThreadReport and reads the maps and the host particle data without a lock, so these
// must not be changed or freed until the thread has been joined. An exception that leaves a thread
// function ends the program, which is why each write goes through attempt.
void KRZModel::ReportOutputToDisk()
{
    const int step = m_ReportStep;
    QList<QString> failures;
    // Runs one write and records its name on failure, so that one bad file does not cost the
    // remaining ones. A thrown int means the reason is already logged; other exceptions are logged
    // here.
    auto attempt = [&](const QString &file, const std::function<void()> &write) {
        try {
            write();
        } catch (int) {
            // The writers have logged why.
            failures << file;
        } catch (const std::exception &e) {
            AddMessage("Could not write " + m_Dir_Res + file + ": " + e.what(), 0);
            failures << file;
        } catch (...) {
            AddMessage("Could not write " + m_Dir_Res + file, 0);
            failures << file;
        }
    };

    const QString ext = m_DoOutputTiff ? ".tif" : ".map";
    const QString format = m_DoOutputTiff ? "GTIFF" : "PCRaster";
    const bool H = m_DoHydrology, I = m_DoInfiltration, CH = m_DoChannel, solids = SolidsReported(),
               stability = m_DoSlopeStability && H;
    // Built anew on each call, so it picks up the current map pointers and switches.
    const FinalMap finals[] = {
        {"hffinal", HF, &AS_MODELRESULT::Name_HFFINAL, true},
        {"vffinal", VELF, &AS_MODELRESULT::Name_VELFFINAL, true},
        {"hfmax", HFMax, &AS_MODELRESULT::Name_HFMAX, true},
        {"vfmax", VFMax, &AS_MODELRESULT::Name_VFMAX, true},
        {"infiltotal", INFILTOTAL, &AS_MODELRESULT::Name_INFIL, H || I},
        {"surfstor", SURFACESTORAGE, &AS_MODELRESULT::Name_SURFACESTORAGE, H},
        {"canstor", CANOPYSTORAGE, &AS_MODELRESULT::Name_CANOPYSTORAGE, H},
        {"chhffinal", CHHF, &AS_MODELRESULT::Name_CHHFFINAL, CH},
        {"chvffinal", CHVFX, &AS_MODELRESULT::Name_CHVELFFINAL, CH},
        {"hsfinal", HS, &AS_MODELRESULT::Name_HSFINAL, solids},
        {"vsfinal", VELS, &AS_MODELRESULT::Name_VELSFINAL, solids},
        {"hsmax", HSMax, &AS_MODELRESULT::Name_HSMAX, solids},
        {"vsmax", VSMax, &AS_MODELRESULT::Name_VSMAX, solids},
        {"sfracmax", SFracMax, &AS_MODELRESULT::Name_SFracMax, solids},
        {"chhsfinal", CHHS, &AS_MODELRESULT::Name_CHHSFINAL, solids && CH},
        {"chvsfinal", CHVSX, &AS_MODELRESULT::Name_CHVELSFINAL, solids && CH},
        {"safetyfactor", SFMIN, &AS_MODELRESULT::Name_SF, stability},
        {"safetyfactorc", SFC, &AS_MODELRESULT::Name_SFC, stability},
        {"slopefailure", SLOPEFAILURETOTAL, &AS_MODELRESULT::Name_FAILURE, stability && m_DoSlopeFailure},
    };
    for (const FinalMap &f : finals) {
        const QString file = QString(f.name) + ext;
        // The name is stored even for a map that this run does not write.
        FinishResult.*f.field = file;
        if (f.written) {
            // The map is dereferenced only for entries that are written, so the map of a
            // switched-off process may be null.
            attempt(file, [&]() { writeRaster(*f.map, m_Dir_Res + file, format); });
        }
    }

    // The interval must not be 0 when the series are on. With an interval of 10, steps 0, 10 and
    // 20 are written and step 15 is not.
    if (m_DoOutputTimeseries && step % m_DoOutputTimeseriesEvery == 0) {
        auto series = [&](const char *name, cTMap *map) {
            attempt(QString(name) + " series", [&]() { WriteMapSeries(*map, m_Dir_Res, name, step, format); });
        };
        if (m_DoOutputTimeseriesH) {
            series("hf", HF);
        }
        if (m_DoOutputTimeseriesHS && solids) {
            series("hs", HS);
        }
        if (m_DoOutputTimeseriesVS && solids) {
            series("vs", VELS);
        }
        if (m_DoOutputTimeseriesSFRAC && solids) {
            series("sf", SFrac);
        }
        if (m_DoOutputTimeseriesV) {
            series("vf", VELF);
        }
        if (m_DoOutputTimeseriesHT) {
            for (size_t i = 0; i < DEM->data.nr_cells(); i++) {
                if (!DEM->data.is_mv(i)) {
                    // HT is brought up to date just before it is written; cells without a DEM
                    // value are not touched.
                    HT->data.cell(i) = HF->data.cell(i) + HS->data.cell(i);
                }
            }
            series("ht", HT);
        }
        if (m_DoOutputTimeseriesVT) {
            for (size_t i = 0; i < DEM->data.nr_cells(); i++) {
                if (!DEM->data.is_mv(i)) {
                    // Depth times velocity, summed over solids and fluid: 0.2 * 1 + 0.5 * 2 = 1.2.
                    VT->data.cell(i) = HS->data.cell(i) * VELS->data.cell(i) + HF->data.cell(i) * VELF->data.cell(i);
                }
            }
            series("vt", VT);
        }
    }

    if (m_DoParticleSolids && (m_DoInitialSolids || (H && m_DoSlopeStability)) && m_NParticle > 1 &&
        step % m_DoOutputParticleTimeseriesEvery == 0) {
        const QString file = "particle" + QString::number(step) + ".shp";
        attempt(file, [&]() {
            // SaveParticles reports failure by its result; throwing an int turns that into an
            // entry in the failure list without a second message.
            if (!SaveParticles(m_Dir_Res + file)) {
                throw 1;
            }
        });
    }

    // Handed over in one assignment at the end; JoinReportThread reads it after the join, when the
    // thread can no longer write to it.
    m_ReportFailures = failures;
}

// Writes one point with nine attributes per particle from the host copies. Nothing is read back
// from the GPU here, so the file shows whatever the host copies last received.
bool KRZModel::SaveParticles(const QString &path)
{
    const size_t n = size_t(m_NParticle);
    // The null tests stand before the size tests because && stops at the first false one. Larger
    // vectors are accepted, since the buffers are padded beyond m_NParticle.
    const bool complete = m_DataPos != nullptr && m_DataVel != nullptr && m_DataStressTensor != nullptr &&
                          m_DataDispTensor != nullptr && m_DataProps != nullptr && m_DataPos->m_Data.size() >= 2 * n &&
                          m_DataVel->m_Data.size() >= 2 * n && m_DataStressTensor->m_Data.size() >= 4 * n &&
                          m_DataDispTensor->m_Data.size() >= 4 * n && m_DataProps->m_Data.size() >= 4 * n;
    if (!complete) {
        AddMessage("Could not write " + path + ": the particle buffers hold fewer values than particles", 0);
        return false;
    }
    const std::vector<float> &pos = m_DataPos->m_Data, &vel = m_DataVel->m_Data, &s = m_DataStressTensor->m_Data,
                             &d = m_DataDispTensor->m_Data, &p = m_DataProps->m_Data;
    auto *layer = new ShapeLayer();
    layer->SetName("particles");
    layer->SetType(SHAPE_POINT);
    // The names must stay in the order of values below and match its loop bound of 9. A shapefile
    // field name holds at most 10 characters, which STRAIN_VOL fills exactly.
    const char *columns[] = {"POS_X",     "POS_Y",     "VEL_X",      "VEL_Y",   "VEL_NORM",
                             "STRESS_I1", "STRESS_J2", "STRAIN_VOL", "FRAC_COH"};
    for (const char *column : columns) {
        layer->AddAttribute(column, 3);
    }
    for (size_t i = 0; i < n; i++) {
        auto *feature = new Feature();
        feature->AddShape(new KRZPoint(pos[2 * i], pos[2 * i + 1]));
        const int f = layer->AddFeature(feature);
        // The tensors are stored as four values per particle, with the diagonal at 0 and 3. For a
        // stress of 3, 1, 1, 2 STRESS_I1 is 3 + 2 = 5 and STRESS_J2 is 0.5 * (9 + 2 + 4) = 7.5. A
        // newly seeded particle has 1 in the fourth property and so gets FRAC_COH 0.5.
        const float values[] = {
            pos[2 * i],
            pos[2 * i + 1],
            vel[2 * i],
            vel[2 * i + 1],
            std::sqrt(vel[2 * i] * vel[2 * i] + vel[2 * i + 1] * vel[2 * i + 1]),
            s[4 * i] + s[4 * i + 3],
            0.5f * (s[4 * i] * s[4 * i] + 2.0f * s[4 * i + 1] * s[4 * i + 2] + s[4 * i + 3] * s[4 * i + 3]),
            std::fabs(d[4 * i]) + std::fabs(d[4 * i + 1]) + std::fabs(d[4 * i + 2]) + std::fabs(d[4 * i + 3]),
            0.5f * p[4 * i + 3],
        };
        for (int c = 0; c < 9; c++) {
            layer->SetFeatureAttribute(f, columns[c], double(values[c]));
        }
    }
    ShapeFile shapes;
    shapes.AddLayer(layer);
    // The result is kept in a variable because the shapes may be destroyed only after they have
    // been written.
    const bool saved = SaveVector(&shapes, path, "ESRI Shapefile");
    shapes.Destroy();
    return saved;
}

// Starts the disk report of the current step and returns without waiting for it to finish.
void KRZModel::ModelRunStartReport()
{
    // Assigning to a std::thread that is still joinable ends the program, so the previous one is
    // joined first. If its output failed, this throws and no new report starts.
    ModelRunJoinReport();
    // Set after the join, so that a failure message names the earlier step, and before the start,
    // because the new thread reads it.
    m_ReportStep = m_Step;
    m_ThreadReport = std::thread(&KRZModel::ReportOutputToDisk, this);
}

// Waits for the writer and returns false if any of its files failed. It does not throw for such
// failures, so the caller can choose how to react.
bool KRZModel::JoinReportThread()
{
    if (m_ThreadReport.joinable()) {
        // The join comes before m_ReportFailures is touched, since the running thread may still
        // assign it.
        m_ThreadReport.join();
    }
    if (m_ReportFailures.isEmpty()) {
        return true;
    }
    AddMessage(QString("The output of step %1 could not be written to %2: %3")
                   .arg(m_ReportStep)
                   .arg(m_Dir_Res, QStringList(m_ReportFailures).join(", ")),
               0);
    // Clearing the list makes each failure count once: another join without a new report returns
    // true.
    m_ReportFailures.clear();
    return false;
}

// The throwing form of JoinReportThread; the int means that the reason has already been logged.
void KRZModel::ModelRunJoinReport()
{
    if (!JoinReportThread()) {
        throw 1;
    }
}
