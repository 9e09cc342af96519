// From building the main window to its first frame, beside a bare Qt window of
// the same size: what the window adds above Qt once the process runs. What a
// launch pays before that (libraries, the font configuration, plug-ins) shows
// in the perf kit's empty phase.
#include "app/main_window.h"
#include "bench_sandbox.h"
#include "integration/platform.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>

using namespace glimra;

namespace {

// The whole frame is drawn in the pass that delivers the window's own paint.
struct PaintSeen : QObject {
    bool seen = false;
    bool eventFilter(QObject*, QEvent* e) override {
        seen = seen || e->type() == QEvent::Paint;
        return false;
    }
};

template <class Make> void first_frame(benchmark::State& state, Make make, bool prepared = false) {
    static bench::Sandbox sandbox;
    for (auto _ : state) {
        std::unique_ptr<QWidget> w = make();
        PaintSeen paint;
        w->installEventFilter(&paint);
        // As a launch shows it: the backing store made and faulted in on a
        // thread while the window is shown.
        std::jthread memory = prepared ? prepare_first_frame(*w) : std::jthread();
        w->show();
        while (!paint.seen)
            QCoreApplication::processEvents();
        state.PauseTiming();
        if (memory.joinable())
            memory.join();
        w.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_MainWindowFirstFrame(benchmark::State& state) {
    first_frame(state, [] { return std::make_unique<MainWindow>(); });
}
BENCHMARK(BM_MainWindowFirstFrame)->Unit(benchmark::kMillisecond);

void BM_MainWindowFirstFramePrepared(benchmark::State& state) {
    first_frame(
        state, [] { return std::make_unique<MainWindow>(); }, true);
}
BENCHMARK(BM_MainWindowFirstFramePrepared)->Unit(benchmark::kMillisecond);

// The reference: a bare widget of the main window's size.
void BM_BareWindowFirstFrame(benchmark::State& state) {
    first_frame(state, [] {
        auto w = std::make_unique<QWidget>();
        w->resize(1280, 820);
        return w;
    });
}
BENCHMARK(BM_BareWindowFirstFrame)->Unit(benchmark::kMillisecond);

} // namespace
