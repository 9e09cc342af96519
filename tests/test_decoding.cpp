#include "test_support.h"

#include "app/main_window.h"
#include "app/startup.h"
#include "integration/platform.h"
#include "viewer/decode_service.h"
#include "viewer/image_view.h"
#include "viewer/preload_cache.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGraphicsPixmapItem>
#include <QImageWriter>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>

#include <atomic>
#include <cerrno>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

Q_DECLARE_METATYPE(glimra::DecodeResult)

using namespace glimra;
using glimra::test::TA;

namespace {

// A JPEG large enough that a reduced decode is worth making, in one colour.
QString write_photo(const QString& dir, const QString& name, QSize size, QColor color,
                    QImageIOHandler::Transformations orientation = {}) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    const QString path = QDir(dir).absoluteFilePath(name);
    QImageWriter writer(path, "jpeg");
    writer.setTransformation(orientation);
    if (!writer.write(img))
        qFatal("could not write fixture %s", qPrintable(path));
    return QDir::toNativeSeparators(path);
}

QList<DecodeResult> results_of(const QSignalSpy& spy) {
    QList<DecodeResult> out;
    for (const QList<QVariant>& args : spy)
        out << args.at(0).value<DecodeResult>();
    return out;
}

} // namespace

class TestDecoding : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        configure_image_reader();
        qRegisterMetaType<DecodeResult>();
    }
    void init() { dir = new QTemporaryDir(); }
    void cleanup() { delete dir; }

    void decode_file_data();
    void decode_file();
    void service_reports_cancels_and_hands_over();
    void service_reports_finished_jobs_on_demand();
    void service_decodes_below_the_window();
    void preload_positions_data();
    void preload_positions();
    void cache_bounded_by_bytes_and_file_state();
    void held_steps_skip_passed_positions();
    void reduced_picture_replaced_in_place();
    void neighbours_read_ahead_once();
    void list_mode_defers_full_decode_and_read_ahead();
    void opened_file_decoded_while_folder_is_listed_data();
    void opened_file_decoded_while_folder_is_listed();
    void head_start_taken_once_by_its_path();

private:
    QTemporaryDir* dir = nullptr;
};

void TestDecoding::decode_file_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("bound");
    QTest::addColumn<bool>("reduced");
    QTest::addColumn<QSize>("full");
    QTest::addColumn<bool>("fails");
    QTest::newRow("small, full") << "small.jpg" << QSize(800, 600) << false << QSize(300, 200)
                                 << false;
    QTest::newRow("no bound, full") << "big.jpg" << QSize() << false << QSize(2400, 1600) << false;
    QTest::newRow("big, reduced") << "big.jpg" << QSize(800, 600) << true << QSize(2400, 1600)
                                  << false;
    // The stored orientation turns the picture: the file's own size is upright.
    QTest::newRow("turned, reduced")
        << "turned.jpg" << QSize(800, 600) << true << QSize(1600, 2400) << false;
    QTest::newRow("corrupt") << "bad.jpg" << QSize(800, 600) << false << QSize() << true;
    QTest::newRow("folder") << "sub.png" << QSize(800, 600) << false << QSize() << true;
}

void TestDecoding::decode_file() {
    QFETCH(QString, name);
    QFETCH(QSize, bound);
    QFETCH(bool, reduced);
    QFETCH(QSize, full);
    QFETCH(bool, fails);
    write_photo(dir->path(), QStringLiteral("small.jpg"), QSize(300, 200), Qt::green);
    write_photo(dir->path(), QStringLiteral("big.jpg"), QSize(2400, 1600), Qt::blue);
    write_photo(dir->path(), QStringLiteral("turned.jpg"), QSize(2400, 1600), Qt::blue,
                QImageIOHandler::TransformationRotate90);
    test::write_bytes(dir->path(), QStringLiteral("bad.jpg"), "\xff\xd8\xff garbage");
    QDir(dir->path()).mkdir(QStringLiteral("sub.png"));

    const Decoded d = glimra::decode_file(QDir(dir->path()).filePath(name), bound);
    QCOMPARE(d.image.isNull(), fails);
    QCOMPARE(!d.error.isEmpty(), fails);
    QCOMPARE(d.reduced, reduced);
    QVERIFY(!d.animated);
    if (fails)
        return;
    QCOMPARE(d.full_size, full);
    QCOMPARE(d.bits, 24);
    if (reduced) {
        QVERIFY(d.image.width() <= bound.width() && d.image.height() <= bound.height());
        // Same shape as the file, within a pixel of rounding.
        QVERIFY(qAbs(d.image.width() * full.height() - d.image.height() * full.width()) <=
                full.width() + full.height());
    } else {
        QCOMPARE(d.image.size(), full);
    }
}

void TestDecoding::service_reports_cancels_and_hands_over() {
    const QString big =
        write_photo(dir->path(), QStringLiteral("big.jpg"), QSize(2400, 1600), Qt::blue);
    const QString small =
        write_photo(dir->path(), QStringLiteral("small.jpg"), QSize(30, 20), Qt::green);
    // One thread, so jobs queue behind each other in the order given.
    DecodeService service(nullptr, 1);
    QSignalSpy spy(&service, &DecodeService::finished);

    const quint64 first = service.submit({big, DecodePurpose::View, QSize(), 7});
    const quint64 dropped = service.submit({small, DecodePurpose::View, QSize(), 8});
    service.cancel(dropped);
    const quint64 last = service.submit({small, DecodePurpose::View, QSize(), 9});
    QTRY_COMPARE(spy.size(), 2);
    const QList<DecodeResult> got = results_of(spy);
    QCOMPARE(got[0].id, first);
    QCOMPARE(got[0].request.tag, 7);
    QCOMPARE(got[0].decoded.image.size(), QSize(2400, 1600));
    QCOMPARE(got[1].id, last);
    QCOMPARE(got[1].decoded.image.pixelColor(0, 0).green(), 255);
    QCOMPARE(service.active(), 0);

    // A job handed over to a waiter does not report again.
    const quint64 waited = service.submit({small, DecodePurpose::Thumb, QSize(), 1});
    const DecodeResult r = service.take(waited);
    QCOMPARE(r.id, waited);
    QCOMPARE(r.decoded.image.size(), QSize(30, 20));
    const quint64 after = service.submit({small, DecodePurpose::Thumb, QSize(), 2});
    QTRY_COMPARE(spy.size(), 3);
    QCOMPARE(results_of(spy).last().id, after);
}

void TestDecoding::service_reports_finished_jobs_on_demand() {
    DecodeService service(nullptr, 1);
    QSignalSpy spy(&service, &DecodeService::finished);
    const auto job = [&service](DecodePurpose purpose) {
        DecodeRequest r{QString(), purpose, {}, 0};
        r.work = [](const QString&) { return Decoded(); };
        return service.submit(r);
    };
    // Queued behind the rest on the one thread: once it starts, they are done.
    QSemaphore started, gate;
    struct Opener {
        QSemaphore& gate;
        ~Opener() { gate.release(); }
    } opener{gate};
    DecodeRequest held{QString(), DecodePurpose::Thumb, {}, 0};
    held.work = [&](const QString&) {
        started.release();
        gate.acquire();
        return Decoded();
    };
    const quint64 first = job(DecodePurpose::Thumb);
    const quint64 view = job(DecodePurpose::View);
    const quint64 second = job(DecodePurpose::Thumb);
    const quint64 running = service.submit(held);
    started.acquire();

    // Only the finished jobs of that purpose, in the order they were asked for.
    service.deliver_done(DecodePurpose::Thumb);
    QList<quint64> ids;
    for (const DecodeResult& r : results_of(spy))
        ids << r.id;
    QCOMPARE(ids, QList<quint64>({first, second}));
    // The rest report in their turn, and the ones reported early never again.
    gate.release();
    QTRY_COMPARE(spy.size(), 4);
    QCoreApplication::processEvents();
    ids.clear();
    for (const DecodeResult& r : results_of(spy))
        ids << r.id;
    QCOMPARE(ids, QList<quint64>({first, second, view, running}));
    QCOMPARE(service.active(), 0);
}

void TestDecoding::service_decodes_below_the_window() {
#ifdef Q_OS_LINUX
    const auto nice_of = [](pid_t tid) {
        errno = 0;
        const int n = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
        return errno == 0 ? n : -100;
    };
    const int window_nice = nice_of(::gettid());
    if (window_nice >= 5)
        QSKIP("the tests already run at a background priority");
    DecodeService service(nullptr, 2);
    QSignalSpy spy(&service, &DecodeService::finished);
    std::atomic<int> worker_nice{-100};
    DecodeRequest request{QStringLiteral("unused"), DecodePurpose::View, QSize(), 0};
    request.work = [&worker_nice, nice_of](const QString&) {
        worker_nice = nice_of(::gettid());
        return Decoded();
    };
    service.submit(request);
    QTRY_COMPARE(spy.size(), 1);
    QVERIFY2(worker_nice > window_nice, qPrintable(QString::number(worker_nice)));
    // Only the decoding thread moved: the window's thread, and so the threads
    // it starts, keep their priority.
    QCOMPARE(nice_of(::gettid()), window_nice);

    // The window's thread asks for short turns; the decoders it makes get the
    // system's.
    const quint64 window_turn = thread_turn_ns();
    if (window_turn == 0)
        QSKIP("the kernel does not say which turns its threads get");
    QCOMPARE(window_turn, quint64(100'000));
    std::atomic<quint64> worker_turn{0};
    request.work = [&worker_turn](const QString&) {
        worker_turn = thread_turn_ns();
        return Decoded();
    };
    service.submit(request);
    QTRY_COMPARE(spy.size(), 2);
    QVERIFY2(worker_turn > window_turn, qPrintable(QString::number(worker_turn)));
#else
    QSKIP("the priority is per thread on Linux only");
#endif
}

void TestDecoding::preload_positions_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("forward") << 2 << 10 << 1 << QList<int>{3, 1, 4};
    QTest::newRow("backward") << 2 << 10 << -1 << QList<int>{1, 3, 0};
    QTest::newRow("wraps at the end") << 9 << 10 << 1 << QList<int>{0, 8, 1};
    QTest::newRow("wraps at the start") << 0 << 10 << -1 << QList<int>{9, 1, 8};
    QTest::newRow("three, no repeats") << 0 << 3 << 1 << QList<int>{1, 2};
    QTest::newRow("two") << 1 << 2 << 1 << QList<int>{0};
    QTest::newRow("one") << 0 << 1 << 1 << QList<int>{};
    QTest::newRow("out of range") << 5 << 3 << 1 << QList<int>{};
}

void TestDecoding::preload_positions() {
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(int, direction);
    QFETCH(QList<int>, expected);
    QCOMPARE(glimra::preload_positions(index, count, direction), expected);
}

void TestDecoding::cache_bounded_by_bytes_and_file_state() {
    QCOMPARE(preload_budget(qint64(96) << 20), qint64(288) << 20);
    QCOMPARE(preload_budget(qint64(400) << 20), PRELOAD_CAP_BYTES);

    QStringList paths;
    for (int i = 0; i < 4; ++i)
        paths << test::write_image(dir->path(), QStringLiteral("p%1.png").arg(i));
    QImage img(100, 100, QImage::Format_RGB32);
    img.fill(Qt::red);
    PreloadCache cache;
    cache.set_budget(3 * img.sizeInBytes());
    cache.insert(paths[0], {img, img, {}});
    cache.insert(paths[1], {img, img, {}});
    cache.insert(paths[2], {img, img, {}});
    QCOMPARE(cache.size(), 3);
    // Over the budget: the oldest entry not asked to stay goes.
    cache.insert(paths[3], {img, img, {}}, {paths[0]});
    QCOMPARE(cache.size(), 3);
    QVERIFY(cache.contains(paths[0]));
    QVERIFY(!cache.contains(paths[1]));
    QVERIFY(cache.bytes() <= cache.budget());

    // A picture alone over the budget is not kept.
    QImage huge(400, 400, QImage::Format_RGB32);
    huge.fill(Qt::blue);
    cache.insert(paths[1], {huge, huge, {}});
    QVERIFY(!cache.contains(paths[1]));

    // A file written since it was read is read anew.
    QFile f(paths[2]);
    QVERIFY(f.open(QIODevice::Append));
    f.write("more");
    f.close();
    QVERIFY(!cache.contains(paths[2]));
    QVERIFY(!cache.take(paths[3]).isNull());
    QVERIFY(!cache.contains(paths[3]));

    // A picture converted for the screen holds two images' worth, one shown
    // as stored holds one.
    QImage converted = img.copy();
    QCOMPARE((ReadyPicture{img, img, {}}.bytes()), img.sizeInBytes());
    QCOMPARE((ReadyPicture{img, converted, {}}.bytes()), 2 * img.sizeInBytes());
    cache.clear();
    cache.insert(paths[0], {img, converted, {}});
    cache.insert(paths[3], {img, img, {}});
    QCOMPARE(cache.bytes(), 3 * img.sizeInBytes());
    cache.insert(paths[1], {img, converted, {}});
    QCOMPARE(cache.size(), 2);
    QVERIFY(!cache.contains(paths[0]));
    QVERIFY(cache.bytes() <= cache.budget());
}

void TestDecoding::held_steps_skip_passed_positions() {
    const QList<QColor> colors{Qt::red,  Qt::green,   Qt::blue,  Qt::yellow,
                               Qt::cyan, Qt::magenta, Qt::white, Qt::gray};
    for (int i = 0; i < colors.size(); ++i)
        write_photo(dir->path(), QStringLiteral("p%1.jpg").arg(i), QSize(1200, 800), colors[i]);
    MainWindow w;
    w.open_path(QDir(dir->path()).filePath(QStringLiteral("p0.jpg")));
    QVERIFY(TA::settle(w));
    QSignalSpy spy(TA::_decoder(w), &DecodeService::finished);

    // Six presses in one turn of the event loop, as a held key delivers them.
    for (int i = 0; i < 6; ++i)
        w.step(1);
    // The title and the index are on the newest position before any decode ends.
    QCOMPARE(TA::index(w), 6);
    QCOMPARE(w.windowTitle(), QStringLiteral("Tavrik Glimra - p6.jpg"));
    QCOMPARE(TA::lbl_index(w)->text(), QStringLiteral("7 / 8"));
    QVERIFY(TA::settle(w));
    QCOMPARE(TA::image(w).pixelColor(10, 10).rgb() & 0xf0f0f0, QColor(Qt::white).rgb() & 0xf0f0f0);

    // Of the positions passed over, at most one decode (already running when
    // the presses came) was made for the canvas.
    int passed = 0;
    for (const DecodeResult& r : results_of(spy))
        if (r.request.purpose != DecodePurpose::Preload && !r.request.path.endsWith("p6.jpg"))
            ++passed;
    QVERIFY2(passed <= 1, qPrintable(QString::number(passed)));
}

void TestDecoding::reduced_picture_replaced_in_place() {
    const QString photo =
        write_photo(dir->path(), QStringLiteral("photo.jpg"), QSize(4000, 3000), Qt::blue);
    MainWindow w;
    w.resize(900, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    struct Seen {
        DecodePurpose purpose;
        bool reduced_shown;
        QRectF scene;
        double scale;
        QString dims;
        QSize image;
    };
    QList<Seen> seen;
    // Connected after the window's own handler, so this sees what it made of each result.
    connect(TA::_decoder(w), &DecodeService::finished, &w, [&](const DecodeResult& r) {
        if (r.request.path == photo && r.request.purpose != DecodePurpose::Preload)
            seen.append({r.request.purpose, TA::_reduced_shown(w), TA::view(w)->sceneRect(),
                         TA::view(w)->scale_factor(), TA::lbl_dims(w)->text(),
                         TA::image(w).size()});
    });
    w.open_path(photo);
    QVERIFY(TA::settle(w));
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[0].purpose, DecodePurpose::View);
    QVERIFY(seen[0].reduced_shown);
    // The working image waits for the full decode; the status bar has the file's own size.
    QVERIFY(seen[0].image.isEmpty());
    QCOMPARE(seen[0].dims, QStringLiteral("4000 x 3000 x 24"));
    QCOMPARE(seen[0].scene, QRectF(0, 0, 4000, 3000));
    QVERIFY(seen[0].scale < 0.25);

    QCOMPARE(seen[1].purpose, DecodePurpose::Full);
    QVERIFY(!seen[1].reduced_shown);
    QCOMPARE(seen[1].scene, seen[0].scene);
    QCOMPARE(seen[1].scale, seen[0].scale);
    QCOMPARE(seen[1].dims, seen[0].dims);
    QCOMPARE(seen[1].image, QSize(4000, 3000));

    // Fitted, the stand-in has all the pixels the screen shows: it stays. Actual
    // size needs more, and gets the full picture in the same place.
    QVERIFY(TA::item(TA::view(w))->pixmap().width() < 4000);
    TA::a_actual(w)->trigger();
    QCOMPARE(TA::view(w)->scale_factor(), 1.0);
    QCOMPARE(TA::item(TA::view(w))->pixmap().size(), QSize(4000, 3000));
    QCOMPARE(TA::view(w)->sceneRect(), QRectF(0, 0, 4000, 3000));
}

void TestDecoding::neighbours_read_ahead_once() {
    QStringList paths;
    const QList<QColor> colors{Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
    for (int i = 0; i < colors.size(); ++i)
        paths << write_photo(dir->path(), QStringLiteral("p%1.jpg").arg(i), QSize(800, 600),
                             colors[i]);
    MainWindow w;
    QSignalSpy spy(TA::_decoder(w), &DecodeService::finished);
    w.open_path(paths[1]);
    QVERIFY(TA::settle(w));
    // Step at once, while the read-ahead may still run: it is waited for, not repeated.
    w.step(1);
    QVERIFY(TA::settle(w));
    const QColor shown = TA::image(w).pixelColor(5, 5);
    QVERIFY(shown.blue() > 240 && shown.red() < 16 && shown.green() < 16);
    QTRY_VERIFY(TA::_preload_jobs(w).isEmpty());
    int of_next = 0;
    for (const DecodeResult& r : results_of(spy))
        of_next += r.request.path == paths[2];
    QCOMPARE(of_next, 1);
    // Around position 2, moving forward: 3, 1 and 4 are read ahead.
    QVERIFY(TA::_preload(w).contains(paths[3]));
    QVERIFY(TA::_preload(w).contains(paths[1]));
    QVERIFY(TA::_preload(w).contains(paths[4]));
    QVERIFY(!TA::_preload(w).contains(paths[0]));

    // A neighbour in the cache shows at once, without waiting for any decode.
    w.step(1);
    QCOMPARE(TA::index(w), 3);
    QVERIFY(!TA::image(w).isNull());
    QVERIFY(TA::image(w).pixelColor(5, 5).red() > 240 &&
            TA::image(w).pixelColor(5, 5).green() > 240);
}

void TestDecoding::list_mode_defers_full_decode_and_read_ahead() {
    QStringList paths;
    for (int i = 0; i < 3; ++i)
        paths << write_photo(dir->path(), QStringLiteral("p%1.jpg").arg(i), QSize(2400, 1600),
                             Qt::blue);
    MainWindow w;
    w.open_path(dir->path());
    QCOMPARE(TA::stack(w)->currentIndex(), 1);
    QVERIFY(TA::settle(w));
    // Behind the browser only the reduced picture was made.
    QVERIFY(TA::_reduced_shown(w));
    QVERIFY(TA::image(w).isNull());
    QVERIFY(TA::_preload_jobs(w).isEmpty());
    QCOMPARE(TA::_preload(w).size(), 0);

    w.toggle_list(false);
    QVERIFY(TA::settle(w));
    QCOMPARE(TA::image(w).size(), QSize(2400, 1600));
    QTRY_COMPARE(TA::_preload(w).size(), 2);
}

void TestDecoding::opened_file_decoded_while_folder_is_listed_data() {
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<int>("index");
    QTest::newRow("an image") << QStringList{"p1.jpg"} << 1;
    QTest::newRow("a file the list leaves out") << QStringList{"notes.txt"} << 0;
    QTest::newRow("another file at once") << QStringList{"p1.jpg", "p2.jpg"} << 2;
}

void TestDecoding::opened_file_decoded_while_folder_is_listed() {
    QFETCH(QStringList, opened);
    QFETCH(int, index);
    const QList<QColor> colors{Qt::red, Qt::green, Qt::blue};
    QStringList paths;
    for (int i = 0; i < colors.size(); ++i)
        paths << write_photo(dir->path(), QStringLiteral("p%1.jpg").arg(i), QSize(1600, 1200),
                             colors[i]);
    test::write_bytes(dir->path(), QStringLiteral("notes.txt"), "not a picture");
    MainWindow w;
    w.resize(800, 600);
    QSignalSpy spy(TA::_decoder(w), &DecodeService::finished);
    for (const QString& name : opened)
        w.open_path(QDir(dir->path()).filePath(name));
    QVERIFY(TA::settle(w));
    QCOMPARE(TA::index(w), index);
    QCOMPARE(TA::image(w).pixelColor(5, 5).rgb() & 0xf0f0f0, colors[index].rgb() & 0xf0f0f0);
    QVERIFY(!w.statusBar()->currentMessage().startsWith(QStringLiteral("열 수 없음")));
    // One first decode of the shown file; none reported for a file left out.
    int first = 0;
    for (const DecodeResult& r : results_of(spy)) {
        QVERIFY(!r.request.path.endsWith(QStringLiteral("notes.txt")));
        first += r.request.path == paths[index] && r.request.purpose == DecodePurpose::View;
    }
    QCOMPARE(first, 1);
}

void TestDecoding::head_start_taken_once_by_its_path() {
    const QString a =
        write_photo(dir->path(), QStringLiteral("a.jpg"), QSize(6000, 400), Qt::green);
    const QString b = write_photo(dir->path(), QStringLiteral("b.jpg"), QSize(300, 200), Qt::red);

    // A folder or a missing file starts nothing; another path gives it up.
    start_head_start(dir->path());
    QVERIFY(!take_head_start(dir->path()));
    start_head_start(a);
    QVERIFY(!take_head_start(b));
    QVERIFY(!take_head_start(a));

    // Wider than any screen: reduced, with the file's own size.
    start_head_start(a);
    const auto work = take_head_start(a);
    QVERIFY(work);
    QVERIFY(!take_head_start(a));
    const Decoded d = work(a);
    QVERIFY(d.reduced);
    QCOMPARE(d.full_size, QSize(6000, 400));
    QVERIFY(d.image.width() < 6000);

    // The window's first decode of the file waits for it and shows it.
    start_head_start(b);
    MainWindow w;
    w.open_path(b);
    QVERIFY(!take_head_start(b));
    QVERIFY(TA::settle(w));
    QCOMPARE(TA::image(w).pixelColor(5, 5).rgb() & 0xf0f0f0, QColor(Qt::red).rgb() & 0xf0f0f0);
}

GLIMRA_TEST_MAIN(TestDecoding)
#include "test_decoding.moc"
