#pragma once

#include <QColorSpace>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace glimra {

// What a decode is for; it sets the job's rank in the pool and tells the
// receiver which of its waiting parts the result belongs to. View is the first
// picture of a position (reduced when the file is larger than the canvas),
// Full the full image that replaces a reduced one.
enum class DecodePurpose { View, Full, Preview, Thumb, Preload };

struct DecodeRequest {
    QString path;
    DecodePurpose purpose = DecodePurpose::View;
    // Fit the picture into this many device pixels; empty for the full image.
    QSize bound;
    // The receiver's own mark (a folder generation, a card row, a position).
    qint64 tag = 0;
    // Work other than decode_file(path, bound), run in the worker as well.
    std::function<struct Decoded(const QString& path)> work = {};
    // The screen's colour space, resolved by the receiver; when valid the
    // worker also makes the picture the screen gets, so showing it costs the
    // receiver nothing.
    QColorSpace display = {};
};

struct Decoded {
    // In the file's own colour space and values: what edits, saves and the
    // pixel readout work on.
    QImage image;
    // The picture converted into the request's display space; the same shared
    // image when nothing needed converting, null when the request named none.
    QImage shown;
    // The file's own width and height, orientation applied, and the bits of its
    // pixel format, whatever size was decoded.
    QSize full_size;
    int bits = 0;
    // Whether the image was decoded smaller than the file holds.
    bool reduced = false;
    // Whether the file is an animation with more than one frame; then only the
    // header was read and the receiver plays it.
    bool animated = false;
    QString error;
};

struct DecodeResult {
    quint64 id = 0;
    DecodeRequest request;
    Decoded decoded;
};

// The bits the status bar shows for a pixel format: 24 for 32-bit formats
// without alpha.
int format_bits(QImage::Format format);

// One decode as a worker runs it. Only regular files reach the reader, as
// opening a FIFO or device would block the thread for good. With a valid
// `display`, the picture for the screen of a full colour JPEG is made while it
// is being decoded; `shown` stays null for the rest.
Decoded decode_file(const QString& path, QSize bound = QSize(),
                    const QColorSpace& display = QColorSpace());

// The first decode of a file named at launch, started before the window is
// made, at most `bound` device pixels (the screen's size when empty). The
// window's first decode of that path takes it over with `take_head_start`; a
// folder starts nothing. Started before the application object exists, it
// decodes only a JPEG, and an empty bound is the display's, which its thread
// asks the display server for; anything else waits for the window's decode.
void start_head_start(const QString& path, QSize bound = QSize());
// Hands over the head start of `path` (work for a DecodeRequest that waits for
// it) and stops and forgets any other; empty when there is none.
std::function<Decoded(const QString& path)> take_head_start(const QString& path);
// Stops the head start, for a launch that ends without a window.
void cancel_head_start();

// Runs every decode of the program in its own threads. Results come back on
// the service's thread through `finished`; a cancelled job never reports.
class DecodeService : public QObject {
    Q_OBJECT
public:
    explicit DecodeService(QObject* parent = nullptr, int threads = 0);
    ~DecodeService() override;

    quint64 submit(const DecodeRequest& request);
    // Drops a job: taken out of the queue when it has not started, its result
    // thrown away when it has.
    void cancel(quint64 id);
    // Takes a job out of the queue if it has not started; false when it runs
    // (it then reports as usual) or is unknown.
    bool withdraw(quint64 id);
    void cancel_all(DecodePurpose purpose);
    bool pending(quint64 id) const { return _jobs.contains(id); }
    // Blocks until the job is done and hands its result over here instead of
    // through `finished`; for work that cannot go on without the image.
    DecodeResult take(quint64 id);
    // Reports now, in the order they were submitted, the jobs of this purpose
    // whose work is done, instead of in their queued turns.
    void deliver_done(DecodePurpose purpose);
    int active() const { return int(_jobs.size()); }
    int threads() const { return _pool.maxThreadCount(); }

Q_SIGNALS:
    void finished(const glimra::DecodeResult& result);

private:
    struct Job;
    void _deliver(quint64 id);

    QThreadPool _pool;
    quint64 _next = 1;
    QHash<quint64, std::shared_ptr<Job>> _jobs;
};

} // namespace glimra
