// From building the main window to its first frame, beside a bare Qt window of
// the same size: what the window adds above Qt once the process runs. What a
// launch pays before that (libraries, the font configuration, plug-ins) shows
// in the perf kit's empty phase.
#include "app/main_window.h"
#include "app/settings.h"
#include "bench_sandbox.h"
#include "integration/platform.h"
#include "viewer/canvas_text.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QPainter>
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

// The empty canvas's two texts, made, measured for their positions and drawn
// once, as the first frame needs them: our own item, then a plain-text item,
// which builds a text document and its editing control for each.
template <class Make> void empty_state_texts(benchmark::State& state, Make make) {
    QFont brand_font(QString::fromLatin1(BRAND_FONT_FAMILY), BRAND_FONT_POINT_SIZE);
    brand_font.setBold(true);
    const QFont hint_font(QString::fromLatin1(APP_FONT_FAMILY), 14);
    QImage frame(600, 200, QImage::Format_RGB32);
    for (auto _ : state) {
        QGraphicsScene scene;
        QGraphicsItem* hint = make(QStringLiteral("이미지를 끌어다 놓거나 Ctrl+O 로 여세요"),
                                   hint_font, QColor(0x8a, 0x8a, 0x8a));
        QGraphicsItem* brand =
            make(QString::fromLatin1(APP_NAME), brand_font, QColor(0xe8, 0xe8, 0xe8));
        scene.addItem(hint);
        scene.addItem(brand);
        brand->setPos((hint->boundingRect().width() - brand->boundingRect().width()) / 2, -62);
        frame.fill(Qt::black);
        QPainter p(&frame);
        scene.render(&p, frame.rect(), QRectF(-100, -100, 600, 200));
    }
}

void BM_EmptyStateTexts(benchmark::State& state) {
    empty_state_texts(state, [](const QString& text, const QFont& font, const QColor& color) {
        return new CanvasText(text, font, color);
    });
}
BENCHMARK(BM_EmptyStateTexts)->Unit(benchmark::kMicrosecond);

void BM_EmptyStateTextsAsTextItems(benchmark::State& state) {
    empty_state_texts(state, [](const QString& text, const QFont& font, const QColor& color) {
        auto* item = new QGraphicsTextItem();
        item->setDefaultTextColor(color);
        item->setFont(font);
        item->setPlainText(text);
        return item;
    });
}
BENCHMARK(BM_EmptyStateTextsAsTextItems)->Unit(benchmark::kMicrosecond);

} // namespace
