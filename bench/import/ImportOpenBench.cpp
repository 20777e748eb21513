// The Import dialog's opening on a 24-megapixel photo, without the window: the picture opened as
// the editor opens it and the first preview (fitted to the screen, Floyd-Steinberg), through the
// direct decoders and, beside it, through Qt's readers alone.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <random>

#include "ImportOpen.h"
#include "ImportQt.h"
#include "ImportSession.h"

namespace {

using namespace pictoma;

// A 6000 x 4000 JPEG with gradients, rings and noise (quality 90), made once.
const QString& Photo() {
    static QTemporaryDir dir;
    static const QString path = [] {
        QImage image(6000, 4000, QImage::Format_RGB32);
        std::mt19937 rng(24);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int ring = int(std::hypot(x - 3000, y - 2000) / 20) % 2 * 60;
                const int noise = int(rng() % 50);
                line[x] = qRgb((x / 24 + noise) % 256, (y / 16 + ring) % 256, (ring + noise) % 256);
            }
        }
        const QString p = dir.filePath(QStringLiteral("photo-6000x4000.jpg"));
        image.save(p, "JPG", 90);
        return p;
    }();
    return path;
}

ImportOptions DialogStart(Size original) {
    ImportOptions o;
    o.size = DefaultSizeMode(original);
    o.dither = Dither::FloydSteinberg;
    return o;
}

void BM_DialogOpenDirect(benchmark::State& state) {
    const QString& path = Photo();
    for (auto _ : state) {
        std::string error;
        const auto source = OpenImportFile(path, error);
        ImportSession session(source);
        benchmark::DoNotOptimize(session.Preview(DialogStart(session.OriginalSize())));
    }
}

void BM_DialogOpenQtReaders(benchmark::State& state) {
    const QString& path = Photo();
    for (auto _ : state) {
        std::string error;
        const auto source = ImportSource::Open(path, error);
        ImportSession session(source);
        benchmark::DoNotOptimize(session.Preview(DialogStart(session.OriginalSize())));
    }
}

BENCHMARK(BM_DialogOpenDirect)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DialogOpenQtReaders)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
