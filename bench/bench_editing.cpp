// Mosaic and blur of a large selection, and the safe in-place save beside a
// bare QImage::save of the same image into the same folder.
#include "app/startup.h"
#include "editing/image_edits.h"
#include "editing/save_rules.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace glimra;

namespace {

// Smooth gradients with some grain, so the encoder works as on a photo.
const QImage& photo() {
    static const QImage im = [] {
        QImage out(6000, 4000, QImage::Format_RGB32);
        quint32 seed = 12345;
        for (int y = 0; y < out.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int grain = int(seed >> 28) - 8;
                line[x] = qRgb(std::clamp(x * 255 / 6000 + grain, 0, 255),
                               std::clamp(y * 255 / 4000 + grain, 0, 255),
                               std::clamp((x + y) * 255 / 10000 + grain, 0, 255));
            }
        }
        return out;
    }();
    return im;
}

const QRect SELECTION(1500, 1000, 3000, 2000);

// The floor of every operation: one new full-size image.
void BM_CopyWhole(benchmark::State& state) {
    for (auto _ : state) {
        QImage out = photo().copy();
        benchmark::DoNotOptimize(out.constBits());
    }
}

void BM_Mosaic(benchmark::State& state) {
    const QImage& im = photo();
    const int block = mosaic_block_size(std::max(im.width(), im.height()));
    for (auto _ : state) {
        QImage out = paint_patch(im, SELECTION.topLeft(), mosaic_patch(im.copy(SELECTION), block));
        benchmark::DoNotOptimize(out.constBits());
    }
}

void BM_Blur(benchmark::State& state) {
    const QImage& im = photo();
    for (auto _ : state) {
        QImage out = paint_patch(im, SELECTION.topLeft(), blur_patch(im.copy(SELECTION)));
        benchmark::DoNotOptimize(out.constBits());
    }
}

QTemporaryDir& folder() {
    // Beside the build, on a real disk rather than a memory file system.
    static QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-save-XXXXXX"));
    return dir;
}

void BM_SaveSafe(benchmark::State& state) {
    const QString path = folder().filePath(QStringLiteral("safe.jpg"));
    for (auto _ : state)
        if (!write_image_file(photo(), path, SAVE_QUALITY))
            state.SkipWithError("write failed");
}

void BM_SaveBare(benchmark::State& state) {
    const QString path = folder().filePath(QStringLiteral("bare.jpg"));
    for (auto _ : state)
        if (!photo().save(path, nullptr, SAVE_QUALITY))
            state.SkipWithError("write failed");
}

} // namespace

BENCHMARK(BM_CopyWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mosaic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blur)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBare)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_SaveSafe)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_SaveBare)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_SaveSafe)->Unit(benchmark::kMillisecond)->MinTime(3.0);
