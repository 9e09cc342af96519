#include "viewer/display_color.h"

#include "integration/platform.h"
#include "viewer/parallel_strips.h"

#include <QColorTransform>
#include <QMutex>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <QtConcurrentRun>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace glimra {

QColorSpace display_color_space(const QWidget* widget) {
    if (widget)
        if (const QWidget* top = widget->window(); top && top->windowHandle())
            if (const QColorSpace cs = top->windowHandle()->format().colorSpace(); cs.isValid())
                return cs;
    return QColorSpace::SRgb;
}

// The profiles photos carry are a curve per channel and a 3 x 3 matrix. Qt's own
// per-pixel path costs about as much as decoding the JPEG, so the curves and the
// matrix are read off Qt's transform once, folded into integer tables, and
// applied on all cores; a profile the tables do not reproduce goes to Qt's path.
constexpr int ENC_SIZE = 1 << 14; // steps of linear light from black to white

// The three output channels' shares of one input value travel packed in one
// word, each biased to stay positive, so a pixel costs three additions and six
// table reads.
constexpr int FIELD_BITS = 21;
constexpr qint64 FIELD_MASK = (qint64(1) << FIELD_BITS) - 1;
constexpr qint64 BIAS = qint64(1) << 17;
// Encoding tables larger than this would fall out of the caches.
constexpr qint64 ENC_MAX_ENTRIES = qint64(1) << 18;

struct FastTransform {
    // packed[col][v]: for input channel col at value v, the share in the linear
    // light of each output channel (red lowest), in steps of linear light.
    std::array<std::array<quint64, 256>, 3> packed{};
    // enc[row][sum - lo]: the screen's value of output channel row for a sum of
    // three biased shares. The tables cover every sum the packed shares can make,
    // out-of-gamut ones clipped in advance, so the loop does no clamping, which
    // halves its cost.
    std::array<std::vector<quint8>, 3> enc;
    size_t lo = 0;
    // The screen's three curves are one (as sRGB's are): the loop then reads a
    // single table, which stays in the first-level cache beside the others.
    bool one_curve = false;
    // Every value comes out as it went in: an sRGB profile written with sampled
    // curves, which Qt does not recognise as the sRGB it is.
    bool identity = false;
};

namespace {

// Byte positions of red, green, blue and alpha in a pixel of four bytes.
using Offsets = std::array<int, 4>;

// Everything the loop reads lives in locals: the output could otherwise alias
// the tables and force the compiler to reload them for every pixel. A pixel is
// read and written as one word (rows of four-byte pixels are word aligned), its
// channels at fixed shifts, as shifts by a variable cost several times more.
template <int RS, int GS, int BS>
void map_row_at(const FastTransform& t, const uchar* src, uchar* dst, int w) {
    const quint64 *pr = t.packed[0].data(), *pg = t.packed[1].data(), *pb = t.packed[2].data();
    const quint8* er = t.enc[0].data();
    const quint8* eg = t.one_curve ? er : t.enc[1].data();
    const quint8* eb = t.one_curve ? er : t.enc[2].data();
    constexpr quint32 alpha = ~((0xffu << RS) | (0xffu << GS) | (0xffu << BS));
    const size_t lo = t.lo;
    const auto index = [lo](quint64 sum, int row) {
        return size_t((sum >> (row * FIELD_BITS)) & FIELD_MASK) - lo;
    };
    const auto* in = reinterpret_cast<const quint32*>(src);
    auto* out = reinterpret_cast<quint32*>(dst);
    for (int x = 0; x < w; ++x) {
        const quint32 p = in[x];
        const quint64 sum = pr[(p >> RS) & 0xff] + pg[(p >> GS) & 0xff] + pb[(p >> BS) & 0xff];
        out[x] = (p & alpha) | quint32(er[index(sum, 0)]) << RS | quint32(eg[index(sum, 1)]) << GS |
                 quint32(eb[index(sum, 2)]) << BS;
    }
}

void map_row(const FastTransform& t, const uchar* src, uchar* dst, int w, Offsets at) {
    const auto shift = [](int byte) {
        return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? byte * 8 : (3 - byte) * 8;
    };
    const int rs = shift(at[0]), gs = shift(at[1]), bs = shift(at[2]);
    if (rs == 16 && gs == 8 && bs == 0)
        map_row_at<16, 8, 0>(t, src, dst, w);
    else if (rs == 0 && gs == 8 && bs == 16)
        map_row_at<0, 8, 16>(t, src, dst, w);
    else
        map_row_at<24, 16, 8>(t, src, dst, w);
}

double channel_of(const QColor& c, int i) {
    return i == 0 ? c.redF() : (i == 1 ? c.greenF() : c.blueF());
}

QColor rgb(double r, double g, double b) {
    return QColor::fromRgbF(float(r), float(g), float(b));
}

std::optional<FastTransform> build_fast(const QColorSpace& from, const QColorSpace& to) {
    const QColorSpace from_lin = from.withTransferFunction(QColorSpace::TransferFunction::Linear);
    const QColorSpace to_lin = to.withTransferFunction(QColorSpace::TransferFunction::Linear);
    if (!from_lin.isValid() || !to_lin.isValid())
        return std::nullopt;
    const QColorTransform decode = from.transformationToColorSpace(from_lin);
    const QColorTransform matrix = from_lin.transformationToColorSpace(to_lin);
    const QColorTransform encode = to_lin.transformationToColorSpace(to);

    std::array<std::array<double, 256>, 3> lin{};
    for (int i = 0; i < 3; ++i)
        for (int v = 0; v < 256; ++v) {
            const double x = v / 255.0;
            const QColor probe = rgb(i == 0 ? x : 0, i == 1 ? x : 0, i == 2 ? x : 0);
            lin[size_t(i)][size_t(v)] = channel_of(decode.map(probe), i);
        }
    // Qt clamps what it maps, so each column is read as a small step away from
    // mid grey, which every matrix keeps inside the range.
    std::array<double, 9> m{};
    const QColor grey = matrix.map(rgb(0.5, 0.5, 0.5));
    constexpr double step = 0.125;
    for (int col = 0; col < 3; ++col) {
        const QColor moved = matrix.map(
            rgb(0.5 + (col == 0) * step, 0.5 + (col == 1) * step, 0.5 + (col == 2) * step));
        for (int row = 0; row < 3; ++row)
            m[size_t(row * 3 + col)] = (channel_of(moved, row) - channel_of(grey, row)) / step;
    }
    FastTransform t;
    for (size_t col = 0; col < 3; ++col)
        for (size_t v = 0; v < 256; ++v)
            for (size_t row = 0; row < 3; ++row) {
                const qint64 share =
                    std::llround(m[row * 3 + col] * lin[col][v] * (ENC_SIZE - 1)) + BIAS;
                // A field must neither go negative nor carry into the next one.
                if (share < 0 || 3 * share > FIELD_MASK)
                    return std::nullopt;
                t.packed[col][v] += quint64(share) << (row * FIELD_BITS);
            }
    std::array<std::array<quint8, ENC_SIZE>, 3> curve{};
    for (int v = 0; v < ENC_SIZE; ++v) {
        const double x = double(v) / (ENC_SIZE - 1);
        const QColor e = encode.map(rgb(x, x, x));
        for (int i = 0; i < 3; ++i)
            curve[size_t(i)][size_t(v)] = quint8(std::lround(channel_of(e, i) * 255));
    }
    t.one_curve = curve[0] == curve[1] && curve[0] == curve[2];

    // The range of the sums, over all rows, so one table may serve them all.
    qint64 lo = FIELD_MASK, hi = 0;
    for (size_t row = 0; row < 3; ++row) {
        qint64 row_lo = 0, row_hi = 0;
        for (const auto& column : t.packed) {
            const auto [min, max] =
                std::minmax_element(column.begin(), column.end(), [row](quint64 a, quint64 b) {
                    return ((a >> (row * FIELD_BITS)) & FIELD_MASK) <
                           ((b >> (row * FIELD_BITS)) & FIELD_MASK);
                });
            row_lo += qint64((*min >> (row * FIELD_BITS)) & FIELD_MASK);
            row_hi += qint64((*max >> (row * FIELD_BITS)) & FIELD_MASK);
        }
        lo = std::min(lo, row_lo);
        hi = std::max(hi, row_hi);
    }
    if (hi - lo + 1 > ENC_MAX_ENTRIES)
        return std::nullopt;
    t.lo = size_t(lo);
    for (size_t i = 0; i < (t.one_curve ? 1 : 3); ++i) {
        t.enc[i].resize(size_t(hi - lo + 1));
        for (qint64 sum = lo; sum <= hi; ++sum)
            t.enc[i][size_t(sum - lo)] =
                curve[i][size_t(std::clamp<qint64>(sum - 3 * BIAS, 0, ENC_SIZE - 1))];
    }

    // Trust the tables only where they agree with Qt's own transform.
    const QColorTransform full = from.transformationToColorSpace(to);
    t.identity = true;
    for (int r = 0; r < 256; r += 17)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 17) {
                alignas(quint32) const std::array<uchar, 4> in{uchar(r), uchar(g), uchar(b), 255};
                alignas(quint32) std::array<uchar, 4> out{};
                map_row(t, in.data(), out.data(), 1, {0, 1, 2, 3});
                const QRgb want = full.map(qRgb(r, g, b));
                if (std::abs(out[0] - qRed(want)) > 1 || std::abs(out[1] - qGreen(want)) > 1 ||
                    std::abs(out[2] - qBlue(want)) > 1)
                    return std::nullopt;
                t.identity = t.identity && in == out;
            }
    for (int v = 0; v < 256 && t.identity; ++v) {
        alignas(quint32) const std::array<uchar, 4> in{uchar(v), uchar(v), uchar(v), 255};
        alignas(quint32) std::array<uchar, 4> out{};
        map_row(t, in.data(), out.data(), 1, {0, 1, 2, 3});
        t.identity = in == out;
    }
    return t;
}

std::optional<Offsets> channel_offsets(QImage::Format f) {
    switch (f) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        // 0xAARRGGBB in a native word.
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
            return Offsets{2, 1, 0, 3};
        else
            return Offsets{1, 2, 3, 0};
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
        return Offsets{0, 1, 2, 3};
    default:
        return std::nullopt;
    }
}

void map_rows(const FastTransform& t, const uchar* src, qsizetype src_bpl, uchar* dst,
              qsizetype dst_bpl, int w, int first, int end, Offsets at) {
    for (int y = first; y < end; ++y)
        map_row(t, src + y * src_bpl, dst + y * dst_bpl, w, at);
}

// Below this the threads cost more to start than they save.
constexpr qsizetype PARALLEL_MIN_PIXELS = 1 << 20;

void apply_fast(const FastTransform& t, const QImage& in, QImage& out, Offsets at) {
    const int h = in.height(), w = in.width();
    // Taken once here: the non-const accessors detach, which must not run on many threads.
    const uchar* src = in.constBits();
    uchar* dst = out.bits();
    const qsizetype src_bpl = in.bytesPerLine(), dst_bpl = out.bytesPerLine();
    if (qsizetype(w) * h < PARALLEL_MIN_PIXELS)
        return map_rows(t, src, src_bpl, dst, dst_bpl, w, 0, h, at);
    // Bands of a few dozen rows, several per core: on a busy machine a core that
    // falls behind then holds up only its last band.
    const int parts = std::clamp(4 * QThread::idealThreadCount(), 1, std::max(1, h / 32));
    for_each_strip(parts, [&](int s) {
        map_rows(t, src, src_bpl, dst, dst_bpl, w, h * s / parts, h * (s + 1) / parts, at);
    });
}

std::shared_ptr<const FastTransform> cached_fast(const QColorSpace& from, const QColorSpace& to) {
    struct Entry {
        QColorSpace from, to;
        std::shared_ptr<const FastTransform> fast; // null: Qt's path for this pair
    };
    static QMutex mutex;
    static std::vector<Entry> cache;
    QMutexLocker lock(&mutex);
    for (const Entry& e : cache)
        if (e.from == from && e.to == to)
            return e.fast;
    std::optional<FastTransform> built = build_fast(from, to);
    auto fast = built ? std::make_shared<const FastTransform>(*built) : nullptr;
    if (cache.size() >= 4)
        cache.erase(cache.begin());
    cache.push_back({from, to, fast});
    return fast;
}

} // namespace

bool table_conversion_available(const QColorSpace& from, const QColorSpace& to) {
    return from.isValid() && to.isValid() && cached_fast(from, to) != nullptr;
}

QImage to_display(const QImage& image, const QColorSpace& target) {
    const QColorSpace from = image.colorSpace();
    if (image.isNull() || !from.isValid() || !target.isValid() || from == target)
        return image;
    const auto at = channel_offsets(image.format());
    const std::shared_ptr<const FastTransform> fast = cached_fast(from, target);
    if (fast && fast->identity)
        return image;
    if (!fast || !at)
        return image.convertedToColorSpace(target);
    QImage out = large_image(image.size(), image.format());
    if (out.isNull())
        return image;
    apply_fast(*fast, image, out, *at);
    out.setColorSpace(target);
    out.setDevicePixelRatio(image.devicePixelRatio());
    return out;
}

DisplayBands::DisplayBands(const QColorSpace& target) : _target(target) {}

DisplayBands::~DisplayBands() {
    _wait();
}

void DisplayBands::_wait() {
    for (QFuture<void>& band : _bands)
        band.waitForFinished();
    _bands.clear();
}

void DisplayBands::add(const QImage& image, int first, int end) {
    if (first == 0 && end == 0) {
        _wait();
        _fast = nullptr;
        const QColorSpace from = image.colorSpace();
        const auto at = channel_offsets(image.format());
        if (!from.isValid() || !_target.isValid() || from == _target || !at ||
            qsizetype(image.width()) * image.height() < PARALLEL_MIN_PIXELS)
            return;
        std::shared_ptr<const FastTransform> fast = cached_fast(from, _target);
        if (!fast || fast->identity)
            return;
        _out = large_image(image.size(), image.format());
        if (_out.isNull())
            return;
        _fast = std::move(fast);
        _at = *at;
        _src = image.constBits();
        _dst = _out.bits();
        _src_bpl = image.bytesPerLine();
        _dst_bpl = _out.bytesPerLine();
        _width = image.width();
        return;
    }
    if (!_fast || end <= first)
        return;
    _bands.push_back(QtConcurrent::run([fast = _fast, src = _src, dst = _dst, src_bpl = _src_bpl,
                                        dst_bpl = _dst_bpl, w = _width, first, end, at = _at] {
        map_rows(*fast, src, src_bpl, dst, dst_bpl, w, first, end, at);
    }));
}

QImage DisplayBands::finish(const QImage& image) {
    _wait();
    if (!_fast)
        return to_display(image, _target);
    _fast = nullptr;
    QImage out = std::exchange(_out, QImage());
    out.setColorSpace(_target);
    out.setDevicePixelRatio(image.devicePixelRatio());
    return out;
}

} // namespace glimra
