// Writes the images that the sky, cloud and ocean layers sample into the
// given folder, from fixed seeds, so every build gives the same files:
// abstract.png and abstract.jpg (soft coloured noise), cloudnoise.jpg (grey
// noise over the full range), ocean_waveheight.jpg (sea-surface heights) and
// ocean_normal.png (their normals, n * 0.5 + 0.5 with z up). All of them are
// sampled with repeat wrap, so every image tiles without a seam.
#include "math/perlinnoise.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{

// fBm of octaves doubling from `cells` lattice cells across the image, made
// to tile over the n x n image by blending the four shifted copies.
std::vector<double> TiledNoise(const PerlinNoise &noise, int n, double cells, int octaves, double z)
{
    const auto fbm = [&](double u, double v) {
        double sum = 0.0;
        double amp = 1.0;
        double freq = cells / n;
        for (int o = 0; o < octaves; o++) {
            sum += amp * (noise.noise(u * freq, v * freq, z + 17.0 * o) - 0.5);
            amp *= 0.5;
            freq *= 2.0;
        }
        return sum;
    };
    std::vector<double> out(static_cast<size_t>(n) * n);
    double lo = 1e300;
    double hi = -1e300;
    for (int y = 0; y < n; y++) {
        for (int x = 0; x < n; x++) {
            const double u = x;
            const double v = y;
            const double wu = u / n;
            const double wv = v / n;
            const double t = fbm(u, v) * (1 - wu) * (1 - wv) + fbm(u - n, v) * wu * (1 - wv) +
                             fbm(u, v - n) * (1 - wu) * wv + fbm(u - n, v - n) * wu * wv;
            out[static_cast<size_t>(y) * n + x] = t;
            lo = std::min(lo, t);
            hi = std::max(hi, t);
        }
    }
    // Stretched over 0..1.
    for (double &t : out) {
        t = hi > lo ? (t - lo) / (hi - lo) : 0.5;
    }
    return out;
}

int Byte(double v) { return std::clamp(static_cast<int>(std::lround(v * 255.0)), 0, 255); }

QImage Grey(const std::vector<double> &v, int n)
{
    QImage img(n, n, QImage::Format_Grayscale8);
    for (int y = 0; y < n; y++) {
        uchar *row = img.scanLine(y);
        for (int x = 0; x < n; x++) {
            row[x] = static_cast<uchar>(Byte(v[static_cast<size_t>(y) * n + x]));
        }
    }
    return img;
}

bool Save(const QImage &img, const QString &folder, const char *name, int quality)
{
    const QString path = folder + "/" + name;
    if (!img.save(path, nullptr, quality)) {
        std::fprintf(stderr, "krz_assetgen: cannot write %s\n", path.toLocal8Bit().constData());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: krz_assetgen <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const PerlinNoise noise(20261231u);

    // Soft colours: three smooth noises, one per channel, in a mid range.
    const int a = 256;
    const std::vector<double> r = TiledNoise(noise, a, 4, 4, 0.5);
    const std::vector<double> g = TiledNoise(noise, a, 4, 4, 40.5);
    const std::vector<double> b = TiledNoise(noise, a, 4, 4, 80.5);
    QImage abstract(a, a, QImage::Format_RGB888);
    for (int y = 0; y < a; y++) {
        for (int x = 0; x < a; x++) {
            const size_t i = static_cast<size_t>(y) * a + x;
            abstract.setPixelColor(x, y, QColor(Byte(0.25 + 0.5 * r[i]), Byte(0.25 + 0.5 * g[i]), Byte(0.3 + 0.5 * b[i])));
        }
    }

    const QImage clouds = Grey(TiledNoise(noise, a, 8, 5, 120.5), a);

    const int w = 512;
    const std::vector<double> h = TiledNoise(noise, w, 16, 5, 160.5);
    QImage normals(w, w, QImage::Format_RGB888);
    // Heights in pixels of slope: one image unit of height over this many pixels.
    const double relief = 6.0;
    for (int y = 0; y < w; y++) {
        for (int x = 0; x < w; x++) {
            const auto at = [&](int xx, int yy) {
                return h[static_cast<size_t>((yy + w) % w) * w + static_cast<size_t>((xx + w) % w)];
            };
            const double dx = (at(x + 1, y) - at(x - 1, y)) * 0.5 * relief;
            const double dy = (at(x, y + 1) - at(x, y - 1)) * 0.5 * relief;
            const double len = std::sqrt(dx * dx + dy * dy + 1.0);
            normals.setPixelColor(x, y, QColor(Byte(-dx / len * 0.5 + 0.5), Byte(-dy / len * 0.5 + 0.5),
                                               Byte(1.0 / len * 0.5 + 0.5)));
        }
    }

    const bool ok = Save(abstract, folder, "abstract.png", -1) && Save(abstract, folder, "abstract.jpg", 100) &&
                    Save(clouds, folder, "cloudnoise.jpg", 100) && Save(Grey(h, w), folder, "ocean_waveheight.jpg", 100) &&
                    Save(normals, folder, "ocean_normal.png", -1);
    return ok ? 0 : 1;
}
