// readRaster against a plain GDAL read of the same file: open, allocate a
// float buffer, one Float32 RasterIO of band 1, close. The goal is a ratio of
// at most 1.2. Each side runs 5 warm passes; the medians are reported.
#include "benchsupport.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <gdal_priv.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

// Edge in cells: 8192 x 8192 Float32 values take 256 MiB, the size of the buffer each plain read
// allocates.
const int Size = 8192;

// Empty when the file could not be written: timings of a broken file mean nothing.
QString WriteBenchRaster(const QString &path)
{
    GDALDataset *ds = GetGDALDriverManager()->GetDriverByName("GTiff")->Create(path.toUtf8().constData(), Size, Size,
                                                                               1, GDT_Float32, nullptr);
    if (ds == nullptr) {
        return QString();
    }
    bool written = true;
    GDALRasterBand *band = ds->GetRasterBand(1);
    band->SetNoDataValue(-9999.0);
    // The fixed seed gives the same sequence of values on each run.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(0.0f, 1000.0f);
    std::vector<float> row(Size);
    for (int r = 0; r < Size; r++) {
        for (float &c : row) {
            const float v = value(random);
            // About a tenth of the cells become missing: a draw of 73 is stored as -9999, the
            // band's no-data value, while 412 is kept.
            c = v < 100.0f ? -9999.0f : v;
        }
        // After one failed row the short circuit skips all further writes and the flag stays
        // false.
        written = written &&
                  band->RasterIO(GF_Write, 0, r, Size, 1, row.data(), Size, 1, GDT_Float32, 0, 0, nullptr) == CE_None;
    }
    // Closing flushes the dataset, so it has to happen before the path is handed out for reading.
    GDALClose(ds);
    return written ? path : QString();
}

double MedianSeconds(const std::function<void()> &run)
{
    // This untimed pass warms the file cache, so the first timed pass is not slower for reading
    // from disk.
    run();
    std::vector<double> times;
    for (int i = 0; i < 5; i++) {
        const auto start = std::chrono::steady_clock::now();
        run();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    // The middle of five sorted times, so the index depends on the loop count: 0.5, 0.5, 0.6, 0.7
    // and 0.9 give 0.6.
    return times[2];
}

void BM_ReadRasterAgainstPlainGDAL(benchmark::State &state)
{
    // The drivers must be registered before WriteBenchRaster asks for GTiff.
    krzbench::SetUpGDALOnce();
    // The folder and its raster are removed when this object goes out of scope, so it must outlive
    // every pass.
    QTemporaryDir dir;
    const QString path = WriteBenchRaster(dir.path() + "/bench.tif");
    if (path.isEmpty()) {
        state.SkipWithError("the benchmark raster could not be written");
        return;
    }
    for (auto _ : state) {
        const double ours = MedianSeconds([&] {
            // The map is destroyed inside the pass, so its release is timed, as the plain side's
            // is.
            cTMap map = readRaster(path);
            benchmark::DoNotOptimize(map.data.data());
        });
        bool plainRead = true;
        const double plain = MedianSeconds([&] {
            GDALDataset *ds = static_cast<GDALDataset *>(GDALOpen(path.toUtf8().constData(), GA_ReadOnly));
            // Allocated anew in each pass, so allocation and zero-filling count towards the plain
            // time.
            std::vector<float> cells(static_cast<size_t>(Size) * Size);
            plainRead = plainRead && ds->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, Size, Size, cells.data(), Size,
                                                                    Size, GDT_Float32, 0, 0, nullptr) == CE_None;
            benchmark::DoNotOptimize(cells.data());
            GDALClose(ds);
        });
        // Checked before reporting, since one failed pass among the six would make the ratio
        // meaningless.
        if (!plainRead) {
            state.SkipWithError("the plain GDAL read failed");
            return;
        }
        std::printf("readRaster %.3f s, plain GDAL %.3f s, ratio %.3f\n", ours, plain, ours / plain);
        state.counters["readRaster_s"] = ours;
        state.counters["gdal_s"] = plain;
        state.counters["ratio"] = ours / plain;
    }
}

} // namespace

// One iteration already makes twelve reads, six per side. The framework's own time covers them
// all, so the counters carry the comparison.
BENCHMARK(BM_ReadRasterAgainstPlainGDAL)->Iterations(1)->Unit(benchmark::kSecond);
