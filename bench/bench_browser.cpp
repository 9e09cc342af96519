// The browser's listing of a 10,000-image folder beside a bare directory walk,
// its bounded thumbnail read of large JPEGs beside a bare scaled QImageReader
// read, the longest pause of the event loop while the loader works, sorting
// and how soon keys are answered on entering a folder of 100,000 images, what one
// frame of a grid full of thumbnails costs to paint, and how soon a folder
// seen before shows the thumbnails in view.
#include "../tests/test_support.h"
#include "app/startup.h"
#include "browser/browser.h"
#include "browser/listing.h"
#include "browser/thumbnails.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace glimra;
using glimra::test::TA;

namespace {

constexpr int LISTED = 10000;
constexpr int HUGE_FOLDER = 100000;
constexpr int PHOTOS = 200;

QTemporaryDir& scratch() {
    // Beside the build, on a real disk rather than a memory file system.
    static QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-browser-XXXXXX"));
    return dir;
}

// Thumbnails the loader writes go to the scratch folder, never to the user's
// own cache, which a later run of the program or a file manager would read.
struct ScratchCache {
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    ScratchCache() {
        qputenv("XDG_CACHE_HOME", scratch().filePath(QStringLiteral("cache")).toLocal8Bit());
    }
    ~ScratchCache() {
        if (saved.isNull())
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", saved);
    }
    ScratchCache(const ScratchCache&) = delete;
    ScratchCache& operator=(const ScratchCache&) = delete;
};

// Tiny PNGs under camera-like names, in a scrambled creation order; their
// content does not matter to a listing.
QString make_png_folder(const QString& name, int count) {
    const QString p = scratch().filePath(name);
    QDir().mkpath(p);
    QImage px(1, 1, QImage::Format_RGB32);
    px.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    px.save(&buf, "PNG");
    for (int i = 0; i < count; ++i) {
        QFile f(p + QStringLiteral("/IMG_%1.png").arg((qint64(i) * 7919) % count));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    return p;
}

const QString& listing_folder() {
    static const QString path = make_png_folder(QStringLiteral("many"), LISTED);
    return path;
}

const QString& huge_folder() {
    static const QString path = make_png_folder(QStringLiteral("huge"), HUGE_FOLDER);
    return path;
}

// A 6000 x 4000 photo-like picture: gradients with some grain, hue varying per file.
QImage photo(int n) {
    QImage out(6000, 4000, QImage::Format_RGB32);
    quint32 seed = 12345u + quint32(n);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int(seed >> 29) - 4;
            line[x] = qRgb(std::clamp((x + n * 30) * 255 / 12000 + grain, 0, 255),
                           std::clamp(y * 255 / 4000 + grain, 0, 255),
                           std::clamp((x + y) * 255 / 10000 + grain, 0, 255));
        }
    }
    return out;
}

// 200 large JPEGs, encoded on every core since one takes about half a second.
const QStringList& photos() {
    static const QStringList paths = [] {
        const QString p = scratch().filePath(QStringLiteral("photos"));
        QDir().mkpath(p);
        QStringList out;
        for (int i = 0; i < PHOTOS; ++i)
            out << p + QStringLiteral("/DSC%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        std::atomic<int> next{0};
        std::vector<std::thread> workers;
        const unsigned n = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned w = 0; w < n; ++w)
            workers.emplace_back([&] {
                for (int i = next++; i < PHOTOS; i = next++)
                    photo(i).save(out[i], "JPEG", 85);
            });
        for (auto& t : workers)
            t.join();
        return out;
    }();
    return paths;
}

void BM_RefreshFolder(benchmark::State& state) {
    const ScratchCache cache;
    Browser b;
    b.resize(1400, 900);
    b.show();
    b.navigate(listing_folder());
    TA::_paused(b) = true;
    for (auto _ : state) {
        b.refresh();
        // The cards come over several turns; the layout and the first paint of
        // the new cards count, the loader's decodes do not.
        do {
            QApplication::processEvents();
        } while (!TA::listed(b));
        QApplication::processEvents();
        benchmark::DoNotOptimize(TA::grid(b)->count());
    }
    state.counters["cards"] = TA::grid(b)->count();
}

void BM_BareWalk(benchmark::State& state) {
    for (auto _ : state) {
        QStringList names;
        QDirIterator it(listing_folder(), QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            names << it.fileName();
        }
        benchmark::DoNotOptimize(names.size());
    }
}

void BM_ReadThumb(benchmark::State& state) {
    const QStringList& files = photos();
    for (auto _ : state)
        for (const QString& f : files)
            benchmark::DoNotOptimize(read_thumb(f).cacheKey());
}

void BM_BareScaledRead(benchmark::State& state) {
    const QStringList& files = photos();
    for (auto _ : state)
        for (const QString& f : files) {
            QImageReader reader(f);
            reader.setScaledSize(reader.size().scaled(THUMB_MAX, THUMB_MAX, Qt::KeepAspectRatio));
            benchmark::DoNotOptimize(reader.read().constBits());
        }
}

// What a user feels: the largest gap between firings of a zero-interval timer
// while the loader fills 200 cards of a shown browser.
void BM_LoaderLongestPause(benchmark::State& state) {
    const QString folder = QFileInfo(photos().first()).absolutePath();
    const ScratchCache cache;
    Browser b;
    b.resize(1400, 900);
    b.show();
    double longest = 0, total = 0;
    for (auto _ : state) {
        b.navigate(folder);
        QElapsedTimer clock;
        QTimer probe;
        probe.setInterval(0);
        qint64 last = 0, worst = 0;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            worst = std::max(worst, now - last);
            last = now;
        });
        QEventLoop loop;
        QTimer done;
        done.setInterval(1);
        QObject::connect(&done, &QTimer::timeout, [&] {
            if (!TA::loading(b))
                loop.quit();
        });
        clock.start();
        probe.start();
        done.start();
        loop.exec();
        longest = std::max(longest, worst / 1e6);
        total += clock.nsecsElapsed() / 1e6;
    }
    state.counters["longest_pause_ms"] = longest;
    state.counters["fill_ms"] = total / double(state.iterations());
}

// What the worker does with a folder of 100,000 images once it is read: the
// cards it lists, in natural order, before the first of them can go on the grid.
void BM_SortHugeListing(benchmark::State& state) {
    QList<FolderEntry> listed;
    for (int i = 0; i < HUGE_FOLDER; ++i)
        listed.append(
            {QStringLiteral("IMG_%1.png").arg((qint64(i) * 7919) % HUGE_FOLDER), EntryKind::File});
    const QString folder = QStringLiteral("/pictures/huge");
    for (auto _ : state)
        benchmark::DoNotOptimize(folder_cards(folder, listed).images.size());
}

// What a user feels on entering a folder of 100,000 images: keys pressed from
// the moment the folder is asked for, each timed from its posting until the
// grid has handled it, over the first three seconds (the folder tree's
// background listing reports in during that time). first_key_ms counts from
// the request for the folder, all_cards_ms until the last card is on the grid.
// With the argument 1 the folder is entered as from view mode, with an image
// near its end to make current.
void BM_KeyLatencyHugeFolder(benchmark::State& state) {
    const QString folder = huge_folder();
    const ScratchCache cache;
    const QString select =
        state.range(0) ? folder + QStringLiteral("/IMG_%1.png").arg(HUGE_FOLDER - 10) : QString();
    double first_key = 0, worst_key = 0, all_cards = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Browser b;
        b.resize(1400, 900);
        b.show();
        QApplication::processEvents();
        state.ResumeTiming();

        QElapsedTimer clock;
        qint64 posted_at = 0, first = -1, worst = 0;
        int answered = 0;
        struct KeyProbe : QObject {
            std::function<void()> on_key;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::KeyPress)
                    on_key();
                return false;
            }
        } probe;
        QEventLoop loop;
        auto post_key = [&] {
            posted_at = clock.nsecsElapsed();
            QApplication::postEvent(TA::grid(b),
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier));
        };
        // Queued from inside the key's delivery, so it runs once the grid is done with it.
        qint64 filled = -1;
        const auto answered_key = [&] {
            const qint64 now = clock.nsecsElapsed();
            if (filled < 0 && TA::grid(b)->count() == HUGE_FOLDER + 1)
                filled = now;
            if (first < 0)
                first = now;
            worst = std::max(worst, now - posted_at);
            ++answered;
            if (now > 3'000'000'000)
                loop.quit();
            else
                QTimer::singleShot(20, post_key);
        };
        probe.on_key = [&] { QTimer::singleShot(0, answered_key); };
        TA::grid(b)->installEventFilter(&probe);
        clock.start();
        // The key is pressed as the folder is asked for; it waits for the listing.
        post_key();
        b.navigate(folder, select);
        loop.exec();
        first_key = std::max(first_key, first / 1e6);
        all_cards = std::max(all_cards, filled / 1e6);
        worst_key = std::max(worst_key, worst / 1e6);
        state.counters["keys"] = answered;
        state.counters["cards"] = TA::grid(b)->count();
    }
    state.counters["first_key_ms"] = first_key;
    state.counters["worst_key_ms"] = worst_key;
    state.counters["all_cards_ms"] = all_cards;
}

// One frame of the cards a 1280 x 820 window shows (four columns, five rows),
// each with a 256 x 170 thumbnail scaled into its card while painting, as
// the grid paints them once their thumbnails are in.
void BM_PaintCards(benchmark::State& state) {
    const ScratchCache cache;
    const QString dir = scratch().filePath(QStringLiteral("cards"));
    QDir().mkpath(dir);
    QImage small(40, 30, QImage::Format_RGB32);
    small.fill(Qt::gray);
    for (int i = 0; i < 20; ++i)
        small.save(dir + QStringLiteral("/DSC_%1.jpg").arg(i, 4, 10, QLatin1Char('0')), "JPEG");
    Browser b;
    b.navigate(dir);
    TA::_paused(b) = true;
    QImage thumb(256, 170, QImage::Format_RGB32);
    thumb.fill(QColor(90, 120, 160));
    const QPixmap pm = QPixmap::fromImage(thumb);
    QListWidget* grid = TA::grid(b);
    for (int row = 1; row < grid->count(); ++row)
        grid->item(row)->setData(THUMB_ROLE, pm);
    const QSize cell = grid->gridSize();
    QImage frame(cell.width() * 4, cell.height() * 5, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        frame.fill(Qt::white);
        QPainter p(&frame);
        for (int row = 1; row < grid->count(); ++row) {
            QStyleOptionViewItem option;
            option.rect =
                QRect(QPoint(((row - 1) % 4) * cell.width(), ((row - 1) / 4) * cell.height()),
                      b.card_size());
            option.state = QStyle::State_Enabled;
            option.font = grid->font();
            grid->itemDelegate()->paint(&p, option, grid->model()->index(row, 0));
        }
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["cards"] = grid->count() - 1;
}

// A second visit to a folder of 200 large photos: from entering it in a shown
// browser until every card in view has its thumbnail, all of them read from
// the thumbnail cache the first visit filled.
void BM_WarmVisibleGrid(benchmark::State& state) {
    const QString folder = QFileInfo(photos().first()).absolutePath();
    const ScratchCache cache;
    const auto visit = [&](bool whole_folder) {
        Browser b;
        b.resize(1400, 900);
        b.show();
        QElapsedTimer clock;
        clock.start();
        b.navigate(folder);
        QListWidget* grid = TA::grid(b);
        const auto done = [&] {
            if (whole_folder)
                return !TA::loading(b);
            for (int row = 1; row < grid->count(); ++row)
                if (grid->visualItemRect(grid->item(row)).intersects(grid->viewport()->rect()) &&
                    !grid->item(row)->data(THUMB_ROLE).isValid())
                    return false;
            return true;
        };
        while (!done())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        return clock.nsecsElapsed() / 1e9;
    };
    visit(true);
    for (auto _ : state)
        state.SetIterationTime(visit(false));
}

} // namespace

BENCHMARK(BM_WarmVisibleGrid)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_PaintCards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyLatencyHugeFolder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SortHugeListing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadThumb)->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(BM_BareScaledRead)->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(BM_LoaderLongestPause)->Unit(benchmark::kMillisecond)->Iterations(3);
