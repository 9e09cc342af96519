// Natural sort and image loading, each beside its bare reference.
#include "../tests/test_support.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "viewer/decode_service.h"
#include "viewer/display_color.h"
#include "viewer/image_list.h"

#include <QApplication>
#include <QColorSpace>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace glimra;
using glimra::test::TA;

namespace {

QStringList shuffled_names(int n) {
    QStringList names;
    const QStringList stems = {"IMG_", "DSC", "photo ", "Scan-", "가족사진 ", "holiday_2024_"};
    for (int i = 0; i < n; ++i)
        names << QStringLiteral("%1%2 (%3).jpg")
                     .arg(stems[i % stems.size()])
                     .arg(i * 7 % 9973)
                     .arg(i % 13);
    std::shuffle(names.begin(), names.end(), *QRandomGenerator::global());
    return names;
}

void BM_SortNatural(benchmark::State& state) {
    const QStringList names = shuffled_names(10000);
    for (auto _ : state) {
        QStringList copy = names;
        sort_natural(copy);
        benchmark::DoNotOptimize(copy);
    }
}

void BM_SortPlainCompare(benchmark::State& state) {
    const QStringList names = shuffled_names(10000);
    for (auto _ : state) {
        QStringList copy = names;
        std::stable_sort(copy.begin(), copy.end());
        benchmark::DoNotOptimize(copy);
    }
}

// A photo-like 24 MP JPEG: smooth gradients with some texture, so the file is of
// realistic size rather than a near-empty flat one; with a colour profile when
// `space` is valid. Every photo has the same pixels. Each `folder` is a folder
// of its own.
QString make_photo(const QString& name, const QColorSpace& space, const QString& folder = {}) {
    static QTemporaryDir dir;
    QDir(dir.path()).mkpath(folder.isEmpty() ? QStringLiteral(".") : folder);
    QImage img(6000, 4000, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 6000, 4000);
    g.setColorAt(0, QColor(30, 90, 160));
    g.setColorAt(1, QColor(220, 170, 60));
    p.fillRect(img.rect(), g);
    QRandomGenerator seeded(24);
    auto* rng = &seeded;
    for (int i = 0; i < 4000; ++i) {
        p.setBrush(QColor::fromRgb(rng->generate()));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(rng->bounded(6000), rng->bounded(4000)), 4 + rng->bounded(60),
                      4 + rng->bounded(60));
    }
    p.end();
    img.setColorSpace(space);
    const QString out = QDir(dir.filePath(folder)).filePath(name);
    img.save(out, "JPEG", 90);
    return out;
}

const QString& photo_path() {
    static const QString path = make_photo(QStringLiteral("photo.jpg"), QColorSpace());
    return path;
}

const QString& profiled_photo_path() {
    static const QString path =
        make_photo(QStringLiteral("adobe.jpg"), QColorSpace(QColorSpace::AdobeRgb));
    return path;
}

// A load until the full working image is in: the reduced first decode, then the full one.
void BM_LoadIndex(benchmark::State& state) {
    MainWindow w;
    w.open_path(photo_path());
    TA::settle(w);
    for (auto _ : state) {
        w.load_index(0, true);
        TA::settle(w);
        benchmark::DoNotOptimize(TA::image(w).constBits());
    }
}

// What a step costs the window when the neighbour was read ahead: no decode at
// all, only the hand-over to the canvas.
void BM_StepFromReadAhead(benchmark::State& state) {
    profiled_photo_path(); // the second picture of the folder
    MainWindow w;
    w.open_path(photo_path());
    TA::settle(w);
    // Two pictures in the folder: each is the other's read-ahead.
    if (!QTest::qWaitFor(
            [&w] { return TA::_preload(w).size() == 1 && TA::_preload_jobs(w).isEmpty(); }, 10000))
        state.SkipWithError("the neighbour was not read ahead");
    for (auto _ : state) {
        w.step(1);
        benchmark::DoNotOptimize(TA::image(w).constBits());
        if (TA::image(w).isNull())
            state.SkipWithError("the neighbour was not read ahead");
    }
}

// The first decode at canvas size beside the full decode (BM_BareReaderRead).
void BM_DecodeReduced(benchmark::State& state) {
    const QString path = photo_path();
    for (auto _ : state) {
        const Decoded d = decode_file(path, QSize(1600, 1000));
        benchmark::DoNotOptimize(d.image.constBits());
    }
}

// The reader asked for the same size: the first picture before it went past the reader.
void BM_BareReaderReduced(benchmark::State& state) {
    const QString path = photo_path();
    for (auto _ : state) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        reader.setScaledSize(reader.size().scaled(QSize(1600, 1000), Qt::KeepAspectRatio));
        QImage img = reader.read();
        benchmark::DoNotOptimize(img.constBits());
    }
}

void BM_BareReaderRead(benchmark::State& state) {
    const QString path = photo_path();
    for (auto _ : state) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        QImage img = reader.read();
        benchmark::DoNotOptimize(img.constBits());
    }
}

// The load of a photo with a profile as the program does it, each alone in its
// folder: the reduced first picture, then the full working image and its
// picture for the screen, all made in the decode workers. As stored is the same
// photo without a profile, which needs no conversion.
void load_alone(benchmark::State& state, const QString& path) {
    MainWindow w;
    w.resize(1600, 1000);
    w.open_path(path);
    TA::settle(w);
    for (auto _ : state) {
        w.load_index(0, true);
        TA::settle(w);
        benchmark::DoNotOptimize(TA::image(w).constBits());
    }
    if (TA::image(w).isNull())
        state.SkipWithError("the photo did not load");
}

void BM_LoadShownAsStored(benchmark::State& state) {
    load_alone(state,
               make_photo(QStringLiteral("plain.jpg"), QColorSpace(), QStringLiteral("plain")));
}

void BM_LoadShownConverted(benchmark::State& state) {
    load_alone(state, make_photo(QStringLiteral("adobe.jpg"), QColorSpace(QColorSpace::AdobeRgb),
                                 QStringLiteral("adobe")));
}

// The conversion alone, beside the bare decode of that photo and Qt's own conversion.
void BM_ReadWithProfile(benchmark::State& state) {
    const QString path = profiled_photo_path();
    for (auto _ : state) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        QImage img = reader.read();
        benchmark::DoNotOptimize(img.constBits());
    }
}

void BM_ToDisplay(benchmark::State& state) {
    const QImage img(profiled_photo_path());
    if (!img.colorSpace().isValid())
        state.SkipWithError("the photo lost its profile");
    for (auto _ : state) {
        QImage shown = to_display(img);
        benchmark::DoNotOptimize(shown.constBits());
    }
}

void BM_QtColorConversion(benchmark::State& state) {
    const QImage img(profiled_photo_path());
    for (auto _ : state) {
        QImage shown = img.convertedToColorSpace(QColorSpace::SRgb);
        benchmark::DoNotOptimize(shown.constBits());
    }
}

} // namespace

BENCHMARK(BM_SortNatural)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortPlainCompare)->Unit(benchmark::kMillisecond);
// Timed by the wall clock: the window's thread only waits while the workers
// decode, so its own CPU time would call for a thousand loads.
BENCHMARK(BM_LoadIndex)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_StepFromReadAhead)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_DecodeReduced)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_BareReaderReduced)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_BareReaderRead)->Unit(benchmark::kMillisecond)->MinTime(3.0);
// Wall time, and the CPU time of all threads: the work is in the decode workers.
BENCHMARK(BM_LoadShownAsStored)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_LoadShownConverted)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_ReadWithProfile)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ToDisplay)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_QtColorConversion)->Unit(benchmark::kMillisecond)->MinTime(3.0);
