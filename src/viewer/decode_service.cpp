#include "viewer/decode_service.h"

#include "integration/platform.h"
#include "viewer/decode_guard.h"
#include "viewer/display_color.h"
#include "viewer/jpeg_bands.h"
#include "viewer/jpeg_reduced.h"
#include "viewer/paths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFuture>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixelFormat>
#include <QRunnable>
#include <QScreen>
#include <QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

namespace glimra {

int format_bits(QImage::Format format) {
    if (format == QImage::Format_Invalid)
        return 0;
    const QPixelFormat pf = QImage::toPixelFormat(format);
    const int bits = int(pf.bitsPerPixel());
    return bits == 32 && pf.alphaUsage() != QPixelFormat::UsesAlpha ? 24 : bits;
}

namespace {

// A full decode of a colour JPEG, with the picture for the screen converted band
// by band behind the decoder. False when the file goes Qt's way: read by
// another handler, turned by its orientation, or named as a high-density
// picture ("@2x"), which Qt's reader marks with a pixel ratio.
bool read_jpeg(const QString& path, QImageReader& reader, const QColorSpace& display, Decoded& d) {
    if (!jpeg_bands_available() || reader.format() != "jpeg" ||
        reader.transformation() != QImageIOHandler::TransformationNone ||
        QFileInfo(path).fileName().contains(QLatin1Char('@')))
        return false;
    // Declared before the bands, so that they are done reading it before it goes.
    QImage image;
    DisplayBands bands(display);
    const bool track = display.isValid();
    if (!read_jpeg_in_bands(path, image, [&](int first, int end) {
            if (track)
                bands.add(image, first, end);
        }))
        return false;
    if (track)
        d.shown = bands.finish(image);
    d.image = std::move(image);
    d.full_size = d.image.size();
    d.bits = format_bits(d.image.format());
    return true;
}

Decoded from_reduced_jpeg(const ReducedJpeg& j) {
    Decoded d;
    d.image = j.image;
    d.full_size = j.full_size;
    d.bits = format_bits(j.header_format);
    d.reduced = true;
    return d;
}

// A reduced picture for the canvas carries the pixel ratio that gives it the
// file's own size there. Set by the thread that made it: on an image already
// shared, the window's thread would copy every pixel to set it.
void give_file_size(Decoded& d) {
    if (d.reduced && !d.image.isNull() && d.full_size.width() > 0)
        d.image.setDevicePixelRatio(qreal(d.image.width()) / d.full_size.width());
}

Decoded decode_with_reader(const QString& path, QSize bound, const QColorSpace& display) {
    Decoded d;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    d.error = decode_refusal(reader);
    if (!d.error.isEmpty())
        return d;
    if (reader.supportsAnimation() && reader.imageCount() > 1) {
        d.animated = true;
        return d;
    }
    const QSize header = reader.size();
    // Asked before the read: afterwards some handlers can no longer tell it.
    const QImage::Format header_format = reader.imageFormat();
    const bool swaps = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize box = swaps ? bound.transposed() : bound;
    // A picture too big to decode in full was refused above, reduced or not.
    if (!box.isEmpty() && header.isValid() &&
        (header.width() > box.width() || header.height() > box.height())) {
        reader.setScaledSize(header.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        d.reduced = true;
    }
    if (!d.reduced && read_jpeg(path, reader, display, d))
        return d;
    // A big full decode goes into memory that faults in fast; the reader fills an
    // image of the right size and format as it is.
    if (!d.reduced && header.isValid())
        d.image = large_image(header, header_format);
    if (!reader.read(&d.image))
        d.image = QImage();
    if (d.image.isNull()) {
        d.error = read_failure(reader);
        d.reduced = false;
        return d;
    }
    if (d.reduced) {
        d.full_size = swaps ? header.transposed() : header;
        const int header_bits = format_bits(header_format);
        d.bits = header_bits ? header_bits : format_bits(d.image.format());
    } else {
        d.full_size = d.image.size();
        d.bits = format_bits(d.image.format());
    }
    return d;
}

} // namespace

Decoded decode_file(const QString& path, QSize bound, const QColorSpace& display) {
    // A big JPEG shown smaller, the common first picture, goes past the reader.
    if (std::optional<ReducedJpeg> j = decode_reduced_jpeg_file(path, bound))
        return from_reduced_jpeg(*j);
    return decode_with_reader(path, bound, display);
}

namespace {

// What a head start made, and the bound it decoded for: known only on its
// thread when the display server is asked there.
struct HeadResult {
    std::optional<Decoded> decoded;
    QSize bound;
};

struct HeadStart {
    QString path;
    QFuture<HeadResult> decoded;
    std::shared_ptr<std::atomic<bool>> cancel;
};

// Set and taken on the GUI thread only.
HeadStart& head_start() {
    static HeadStart h;
    return h;
}

} // namespace

void start_head_start(const QString& path, QSize bound) {
    cancel_head_start();
    const QString abs = normalize_path(path);
    if (abs.isEmpty() || !QFileInfo(abs).isFile())
        return;
    // The reader and its plug-ins wait for the application object.
    const bool early = !QCoreApplication::instance();
    if (bound.isEmpty() && !early) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        // The canvas is not known yet; it is never larger than the screen.
        bound = screen->availableSize() * screen->devicePixelRatio();
    }
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto work = [abs, bound, early, cancel]() -> HeadResult {
        // Early only for a JPEG. Loaded later, libjpeg would wait for Qt's platform
        // plug-in and the display libraries to finish loading.
        if (early)
            load_jpeg_decoder();
        // Asked here: the connection to the display server would otherwise hold
        // back the start of the decode and of everything else the launch does.
        const QSize box = bound.isEmpty() ? display_pixel_bound() : bound;
        Decoded d;
        if (std::optional<ReducedJpeg> j = decode_reduced_jpeg_file(abs, box, cancel.get()))
            d = from_reduced_jpeg(*j);
        else if (early || *cancel)
            return {std::nullopt, box};
        else
            d = decode_with_reader(abs, box, {});
        give_file_size(d);
        return {std::move(d), box};
    };
    head_start() = {abs, QtConcurrent::run(work), cancel};
}

std::function<Decoded(const QString& path)> take_head_start(const QString& path) {
    HeadStart h = std::exchange(head_start(), {});
    if (h.path.isEmpty())
        return {};
    if (h.path != path) {
        *h.cancel = true;
        return {};
    }
    // What the head start left undone the reader does, at the same size.
    return [decoded = h.decoded](const QString& p) {
        const HeadResult r = decoded.result();
        return r.decoded ? *r.decoded : decode_with_reader(p, r.bound, {});
    };
}

void cancel_head_start() {
    const HeadStart h = std::exchange(head_start(), {});
    if (h.cancel)
        *h.cancel = true;
}

struct DecodeService::Job : QRunnable {
    DecodeRequest request;
    std::atomic<bool> cancelled{false};
    std::mutex lock;
    std::condition_variable done_cv;
    bool done = false;
    bool taken = false;
    Decoded result;
    DecodeService* service = nullptr;
    quint64 id = 0;

    void run() override {
        // Once per thread: decodes, with the cores they share, must never keep
        // the window or the display server waiting for the processor.
        static thread_local const bool lowered = (lower_thread_priority(), true);
        (void)lowered;
        if (cancelled)
            return finish({});
        Decoded d = request.work ? request.work(request.path)
                                 : decode_file(request.path, request.bound, request.display);
        if (request.purpose == DecodePurpose::View)
            give_file_size(d);
        // Left to here unless made with the decode, so a job cancelled meanwhile skips it.
        if (request.display.isValid() && d.shown.isNull() && !cancelled)
            d.shown = to_display(d.image, request.display);
        // A converted copy is new here, so setting its ratio copies nothing.
        if (!d.shown.isNull())
            d.shown.setDevicePixelRatio(d.image.devicePixelRatio());
        finish(std::move(d));
    }
    void finish(Decoded d) {
        // Once the lock is released a waiter may destroy the job, so nothing
        // of it is touched after that.
        DecodeService* const s = service;
        const quint64 i = id;
        {
            const std::lock_guard<std::mutex> guard(lock);
            result = std::move(d);
            done = true;
            done_cv.notify_all();
        }
        // The service outlives every job (its destructor waits for the pool),
        // so the queued call always finds it.
        QMetaObject::invokeMethod(
            s, [s, i] { s->_deliver(i); }, Qt::QueuedConnection);
    }
};

DecodeService::DecodeService(QObject* parent, int threads) : QObject(parent) {
    // One thread stays for the window, the compositor and the rest of the system.
    // Full-size decodes are bounded by the jobs the viewer keeps, not by the
    // threads, so a folder's cards may use most of the cores.
    const int n = threads > 0 ? threads : std::clamp(QThread::idealThreadCount() - 1, 1, 12);
    _pool.setMaxThreadCount(n);
    _pool.setExpiryTimeout(-1);
    // Made on the window's thread: while the decoders fill the cores, the
    // window and the reader of its input must win a core the moment they wake.
    ask_quick_wakeups();
}

DecodeService::~DecodeService() {
    for (const auto& job : std::as_const(_jobs))
        job->cancelled = true;
    _pool.clear();
    _pool.waitForDone();
}

quint64 DecodeService::submit(const DecodeRequest& request) {
    auto job = std::make_shared<Job>();
    job->setAutoDelete(false);
    job->request = request;
    job->service = this;
    job->id = _next++;
    _jobs.insert(job->id, job);
    // The picture the user looks at goes first, then the preview, the cards
    // and what is read ahead.
    int priority = 0;
    switch (request.purpose) {
    case DecodePurpose::View:
        priority = 4;
        break;
    case DecodePurpose::Full:
        priority = 3;
        break;
    case DecodePurpose::Preview:
        priority = 2;
        break;
    case DecodePurpose::Thumb:
        priority = 1;
        break;
    case DecodePurpose::Preload:
        priority = 0;
        break;
    }
    _pool.start(job.get(), priority);
    return job->id;
}

void DecodeService::cancel(quint64 id) {
    const auto it = _jobs.find(id);
    if (it == _jobs.end())
        return;
    const std::shared_ptr<Job> job = it.value();
    job->cancelled = true;
    // A job taken out of the queue never runs and so never calls back.
    if (_pool.tryTake(job.get()))
        _jobs.erase(it);
    // A running job calls back; _deliver then drops the job quietly.
}

bool DecodeService::withdraw(quint64 id) {
    const auto it = _jobs.find(id);
    if (it == _jobs.end() || !_pool.tryTake(it.value().get()))
        return false;
    _jobs.erase(it);
    return true;
}

void DecodeService::cancel_all(DecodePurpose purpose) {
    QList<quint64> ids;
    for (auto it = _jobs.cbegin(); it != _jobs.cend(); ++it)
        if (it.value()->request.purpose == purpose && !it.value()->cancelled)
            ids << it.key();
    for (quint64 id : ids)
        cancel(id);
}

DecodeResult DecodeService::take(quint64 id) {
    const auto it = _jobs.find(id);
    if (it == _jobs.end())
        return {};
    const std::shared_ptr<Job> job = it.value();
    DecodeResult r{id, job->request, {}};
    std::unique_lock<std::mutex> guard(job->lock);
    job->done_cv.wait(guard, [&] { return job->done; });
    job->taken = true;
    r.decoded = std::move(job->result);
    guard.unlock();
    _jobs.remove(id);
    return r;
}

void DecodeService::deliver_done(DecodePurpose purpose) {
    QList<quint64> done;
    for (auto it = _jobs.cbegin(); it != _jobs.cend(); ++it) {
        Job& job = *it.value();
        if (job.request.purpose != purpose)
            continue;
        const std::lock_guard<std::mutex> guard(job.lock);
        if (job.done)
            done << it.key();
    }
    std::sort(done.begin(), done.end());
    // Their queued calls later find them gone.
    for (quint64 id : std::as_const(done))
        _deliver(id);
}

void DecodeService::_deliver(quint64 id) {
    const auto it = _jobs.find(id);
    // Taken by a waiter, or cancelled and already dropped.
    if (it == _jobs.end())
        return;
    const std::shared_ptr<Job> job = it.value();
    _jobs.erase(it);
    if (job->cancelled || job->taken)
        return;
    DecodeResult r{id, job->request, {}};
    {
        const std::lock_guard<std::mutex> guard(job->lock);
        r.decoded = std::move(job->result);
    }
    Q_EMIT finished(r);
}

} // namespace glimra
