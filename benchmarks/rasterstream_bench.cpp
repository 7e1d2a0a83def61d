// The streamed raster layer over a 4096 x 4096 Float32 GeoTIFF (tiled
// 256 x 256, smooth, about 5 % missing) drawn into a 1600 x 800 target:
// the whole raster for 300 frames, a pan of 1 % of the view width per frame,
// and a zoom to 4 pixels per cell and back (x 0.97 per frame); each streamed,
// with hill shade and in memory. Per run: frames per second (glFinish before
// each clock read), median and 95th-percentile frame times, the share of
// frames that read the file, the peak buffer count and bytes (maps and
// textures; only in-memory textures have copy-mode CL images) and the peak
// resident memory
// apart from GDAL's block cache. Goal: at least 30 frames per second in every
// run; at most two buffers of trunc(1.2 W) x trunc(1.2 H) cells per displayed
// band, whatever the raster's size.

#include "benchsupport.h"

#include "interface/glplot/worldwindow.h"
#include "interface/layer/geo/uistreamrasterlayer.h"
#include "openglcl/textures/openglcltexture.h"
#include "spatial/geo/raster/ctmap.h"

#include <QTemporaryDir>

#include <gdal_priv.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <tuple>
#include <vector>

namespace {

const int Size = 4096;
const int TargetWidth = 1600;
const int TargetHeight = 800;

// Smooth hills with every 20th cell (in a scattered pattern) missing; empty
// when the file could not be written.
QString WriteRaster(const QString &path)
{
    const char *options[] = {"TILED=YES", "BLOCKXSIZE=256", "BLOCKYSIZE=256", nullptr};
    GDALDataset *ds = GetGDALDriverManager()->GetDriverByName("GTiff")->Create(
        path.toUtf8().constData(), Size, Size, 1, GDT_Float32, const_cast<char **>(options));
    if (ds == nullptr) {
        return QString();
    }
    const double gt[6] = {0.0, 1.0, 0.0, double(Size), 0.0, -1.0};
    ds->SetGeoTransform(const_cast<double *>(gt));
    GDALRasterBand *band = ds->GetRasterBand(1);
    band->SetNoDataValue(-9999.0);
    bool written = true;
    std::vector<float> row(Size);
    for (int r = 0; r < Size; r++) {
        for (int c = 0; c < Size; c++) {
            const unsigned hash = (unsigned(r) * 73856093u) ^ (unsigned(c) * 19349663u);
            row[size_t(c)] = hash % 20u == 0u ? -9999.0f
                                               : float(500.0 + 200.0 * std::sin(c / 300.0) * std::cos(r / 200.0) +
                                                       0.05 * (r + c));
        }
        written = written &&
                  band->RasterIO(GF_Write, 0, r, Size, 1, row.data(), Size, 1, GDT_Float32, 0, 0, nullptr) == CE_None;
    }
    GDALClose(ds);
    return written ? path : QString();
}

// A view of width w (in cells) centred at (cx, cy) on the target.
GeoWindowState View(double cx, double cy, double w)
{
    GeoWindowState s;
    s.width = s.scale = float(w);
    s.height = float(w * TargetHeight / TargetWidth);
    s.translation_x = float(cx);
    s.translation_y = float(cy);
    s.tlx = s.translation_x - s.width / 2;
    s.brx = s.translation_x + s.width / 2;
    s.tly = s.translation_y - s.height / 2;
    s.bry = s.translation_y + s.height / 2;
    s.scr_pixwidth = s.scr_width = TargetWidth;
    s.scr_pixheight = s.scr_height = TargetHeight;
    s.scr_ratio = float(TargetHeight) / TargetWidth;
    s.draw_legends = false;
    return s;
}

enum Motion { Whole, Pan, Zoom };

std::vector<GeoWindowState> Views(Motion motion)
{
    std::vector<GeoWindowState> views;
    const double mid = Size / 2.0;
    if (motion == Whole) {
        views.assign(300, View(mid, mid, 2.0 * Size));
    } else if (motion == Pan) {
        const double w = 1000.0;
        for (int f = 0; f < 300; f++) {
            views.push_back(View(w / 2 + f * 0.01 * w, mid, w));
        }
    } else {
        const double w0 = 2.0 * Size;
        const double w1 = TargetWidth / 4.0;
        double w = w0;
        for (; w > w1; w *= 0.97) {
            views.push_back(View(mid, mid, w));
        }
        for (; w < w0; w /= 0.97) {
            views.push_back(View(mid, mid, w));
        }
    }
    return views;
}

double ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    double pages = 0.0;
    double resident = 0.0;
    statm >> pages >> resident;
    return resident * double(sysconf(_SC_PAGESIZE));
}

// Each buffer's identity and window: a change from one frame to the next is a read.
using BufferKey = std::tuple<const RasterStreamBuffer *, float, float, float, float, int>;

std::vector<BufferKey> Keys(const UIStreamRasterLayer &l)
{
    std::vector<BufferKey> keys;
    for (const QList<RasterStreamBuffer *> *list : {&l.m_Buffersr, &l.m_Buffersg, &l.m_Buffersb}) {
        for (const RasterStreamBuffer *b : *list) {
            keys.emplace_back(b, b->tlx, b->tly, b->brx, b->bry, b->band);
        }
    }
    return keys;
}

// Buffer maps and textures, or the in-memory maps and textures.
double LayerBytes(const UIStreamRasterLayer &l)
{
    double bytes = 0.0;
    for (const QList<RasterStreamBuffer *> *list : {&l.m_Buffersr, &l.m_Buffersg, &l.m_Buffersb}) {
        for (const RasterStreamBuffer *b : *list) {
            bytes += 2.0 * 4.0 * b->sizex * b->sizey;
        }
    }
    if (l.m_RDP->IsMemoryMap()) {
        for (int b = 0; b < l.m_RDP->GetBandCount(); b++) {
            const cTMap *map = l.m_RDP->GetMemoryMap(b, 0);
            const double cells = map != nullptr ? double(map->nrCols()) * map->nrRows() : 0.0;
            // The map, its texture and, in copy mode, the texture's CL image.
            const bool image = b < l.m_Textures.size() && l.m_Textures.at(b) != nullptr &&
                               l.m_Textures.at(b)->m_texcl() != nullptr;
            bytes += 4.0 * cells * (image ? 3.0 : 2.0);
        }
    }
    return bytes;
}

struct Shared
{
    std::unique_ptr<OpenGLCLManager> m;
    std::unique_ptr<WorldWindow> w;
    QTemporaryDir dir;
    QString path;
};

Shared *Start(benchmark::State &state)
{
    static Shared *shared = nullptr;
    if (shared == nullptr) {
        krzbench::SetUpGDALOnce();
        shared = new Shared();
        shared->path = WriteRaster(shared->dir.path() + "/dem.tif");
        shared->m = krzbench::StartManager(state);
        if (shared->m) {
            shared->w = std::make_unique<WorldWindow>(shared->m.get());
        }
    }
    if (!shared->m) {
        state.SkipWithError("no display (run under xvfb-run)");
        return nullptr;
    }
    if (shared->path.isEmpty()) {
        state.SkipWithError("the benchmark raster could not be written");
        return nullptr;
    }
    glfwMakeContextCurrent(shared->m->window);
    return shared;
}

void BM_StreamedRaster(benchmark::State &state)
{
    Shared *shared = Start(state);
    if (shared == nullptr) {
        return;
    }
    OpenGLCLManager *m = shared->m.get();
    const auto motion = Motion(state.range(0));
    const bool hillShade = state.range(1) == 1;
    const bool memory = state.range(1) == 2;

    GLuint texture = 0;
    GLuint fbo = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, TargetWidth, TargetHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);

    for (auto _ : state) {
        auto *l = static_cast<UIStreamRasterLayer *>(memory ? shared->w->GetUILayerFromFile(shared->path)
                                                            : shared->w->GetUIStreamLayerFromFile(shared->path));
        KRZStyle style = l->GetStyle();
        style.m_IsHS = hillShade;
        l->SetStyle(style, true);
        l->OnPrepare(m, GeoWindowState());

        std::vector<double> times;
        int reads = 0;
        size_t peakBuffers = 0;
        double peakBytes = 0.0;
        double peakResident = 0.0;
        const auto start = std::chrono::steady_clock::now();
        for (const GeoWindowState &view : Views(motion)) {
            const std::vector<BufferKey> before = Keys(*l);
            glFinish();
            const auto t0 = std::chrono::steady_clock::now();
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glViewport(0, 0, TargetWidth, TargetHeight);
            glClear(GL_COLOR_BUFFER_BIT);
            l->OnDraw(m, view);
            l->OnDrawGeo(m, view, nullptr);
            glFinish();
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            const std::vector<BufferKey> after = Keys(*l);
            reads += std::any_of(after.begin(), after.end(),
                                 [&](const BufferKey &k) {
                                     return std::find(before.begin(), before.end(), k) == before.end();
                                 })
                         ? 1
                         : 0;
            peakBuffers = std::max(peakBuffers, after.size());
            peakBytes = std::max(peakBytes, LayerBytes(*l));
            peakResident = std::max(peakResident, ResidentBytes() - double(GDALGetCacheUsed64()));
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        l->OnDestroy(m);
        delete l;

        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted[sorted.size() / 2];
        const double p95 = sorted[std::min(sorted.size() - 1, size_t(0.95 * double(sorted.size())))];
        const double fps = double(times.size()) / wall;
        const char *motions[] = {"whole", "pan", "zoom"};
        const char *modes[] = {"streamed", "hill shade", "in memory"};
        std::printf("%-6s %-10s %4zu frames  %6.1f fps  median %6.2f ms  p95 %6.2f ms  reads %5.1f %%  "
                    "buffers %zu (%.1f MB)  resident %.0f MB\n",
                    motions[motion], modes[state.range(1)], times.size(), fps, median, p95,
                    100.0 * reads / double(times.size()), peakBuffers, peakBytes / 1e6, peakResident / 1e6);
        state.SetIterationTime(wall);
        state.counters["fps"] = fps;
        state.counters["median_ms"] = median;
        state.counters["p95_ms"] = p95;
        state.counters["read_share"] = double(reads) / double(times.size());
        state.counters["peak_buffers"] = double(peakBuffers);
        state.counters["peak_buffer_MB"] = peakBytes / 1e6;
        state.counters["peak_resident_MB"] = peakResident / 1e6;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &texture);
}

} // namespace

BENCHMARK(BM_StreamedRaster)
    ->ArgNames({"motion", "mode"})
    ->ArgsProduct({{Whole, Pan, Zoom}, {0, 1, 2}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
