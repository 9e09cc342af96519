#include "viewer/jpeg_reduced.h"

#include "viewer/decode_guard.h"
#include "viewer/jpeg_decompressor.h"

#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <map>

#ifdef GLIMRA_HAVE_JPEG
// After jpeglib.h, which it needs.
#include <jerror.h>
#endif

namespace glimra {

#ifdef GLIMRA_HAVE_JPEG

namespace {

// What the decoder reads from a file at a time: one buffer, reused, stays in
// the processor's cache and costs no fresh pages, where the whole file read in
// one go cost a page fault per 4 KB and often more time than a third of the decode.
constexpr qint64 READ_CHUNK = 256 * 1024;

bool starts_like_jpeg(QByteArrayView data) {
    return data.size() >= 3 && uchar(data[0]) == 0xff && uchar(data[1]) == 0xd8 &&
           uchar(data[2]) == 0xff;
}

// The picture turned the way the EXIF orientation says, in the reader's order:
// mirrored or flipped first, then turned a quarter clockwise.
QImage upright(const QImage& image, QImageIOHandler::Transformations t) {
    if (t == QImageIOHandler::TransformationNone)
        return image;
    QImage out = image.mirrored(t.testFlag(QImageIOHandler::TransformationMirror),
                                t.testFlag(QImageIOHandler::TransformationFlip));
    if (t.testFlag(QImageIOHandler::TransformationRotate90))
        out = out.transformed(QTransform().rotate(90));
    return out;
}

} // namespace

#endif

QImageIOHandler::Transformations exif_orientation(QByteArrayView app1) {
    const QByteArrayView magic("Exif\0\0", 6);
    if (!app1.startsWith(magic))
        return QImageIOHandler::TransformationNone;
    const QByteArrayView tiff = app1.sliced(magic.size());
    bool little = false;
    if (tiff.startsWith("II"))
        little = true;
    else if (!tiff.startsWith("MM"))
        return QImageIOHandler::TransformationNone;
    // Every read is checked against the block: the offsets come from the file.
    auto u16 = [&](qint64 at) -> qint64 {
        if (at < 0 || at + 2 > tiff.size())
            return -1;
        const uchar a = uchar(tiff[at]), b = uchar(tiff[at + 1]);
        return little ? (b << 8 | a) : (a << 8 | b);
    };
    auto u32 = [&](qint64 at) -> qint64 {
        const qint64 hi = u16(little ? at + 2 : at), lo = u16(little ? at : at + 2);
        return hi < 0 || lo < 0 ? -1 : (hi << 16 | lo);
    };
    if (u16(2) != 42)
        return QImageIOHandler::TransformationNone;
    const qint64 ifd = u32(4);
    const qint64 count = u16(ifd);
    for (qint64 i = 0; count > 0 && i < count; ++i) {
        const qint64 entry = ifd + 2 + 12 * i;
        const qint64 tag = u16(entry);
        if (tag < 0)
            break;
        // A SHORT, as the standard has it; anything else is damage.
        if (tag != 0x0112 || u16(entry + 2) != 3)
            continue;
        using T = QImageIOHandler::Transformation;
        static const T by_value[] = {QImageIOHandler::TransformationNone,
                                     QImageIOHandler::TransformationMirror,
                                     QImageIOHandler::TransformationRotate180,
                                     QImageIOHandler::TransformationFlip,
                                     QImageIOHandler::TransformationFlipAndRotate90,
                                     QImageIOHandler::TransformationRotate90,
                                     QImageIOHandler::TransformationMirrorAndRotate90,
                                     QImageIOHandler::TransformationRotate270};
        const qint64 value = u16(entry + 8);
        return value >= 1 && value <= 8 ? by_value[value - 1] : QImageIOHandler::TransformationNone;
    }
    return QImageIOHandler::TransformationNone;
}

#ifdef GLIMRA_HAVE_JPEG

namespace {

struct Work {
    QImage image;
    QImage::Format header_format = QImage::Format_Invalid;
    QSize target;
    QSize stored;
    QImageIOHandler::Transformations orientation;
    QByteArray icc;
};

// The ICC profile may be split over several APP2 markers, each numbered.
QByteArray icc_profile(const std::map<int, QByteArray>& chunks, int expected) {
    if (chunks.empty() || int(chunks.size()) != expected)
        return {};
    QByteArray out;
    int next = 1;
    for (const auto& [seq, bytes] : chunks) {
        if (seq != next++)
            return {};
        out += bytes;
    }
    return out;
}

// Its own frame, so the parts are gone before libjpeg is called again.
QByteArray icc_profile(jpeg_saved_marker_ptr markers) {
    std::map<int, QByteArray> chunks;
    int expected = 0;
    const QByteArrayView magic("ICC_PROFILE\0", 12);
    for (jpeg_saved_marker_ptr m = markers; m; m = m->next) {
        const QByteArrayView payload(reinterpret_cast<const char*>(m->data),
                                     qsizetype(m->data_length));
        if (m->marker == JPEG_APP0 + 2 && payload.startsWith(magic) &&
            payload.size() > magic.size() + 2) {
            expected = uchar(payload[magic.size() + 1]);
            chunks[uchar(payload[magic.size()])] = payload.sliced(magic.size() + 2).toByteArray();
        }
    }
    return icc_profile(chunks, expected);
}

// Feeds libjpeg from an open file in chunks, its first chunk already read.
struct FileSource {
    jpeg_source_mgr manager{};
    QFile* file = nullptr;
    QByteArray* buffer = nullptr;
};

boolean fill_from_file(j_decompress_ptr info) {
    auto* src = reinterpret_cast<FileSource*>(info->src);
    auto* bytes = reinterpret_cast<JOCTET*>(src->buffer->data());
    qint64 n = src->file->read(src->buffer->data(), src->buffer->size());
    if (n <= 0) {
        // A file cut short ends as libjpeg's memory source ends a short buffer:
        // a made-up end marker and a warning, so both decode it alike.
        WARNMS(info, JWRN_JPEG_EOF);
        bytes[0] = 0xff;
        bytes[1] = JPEG_EOI;
        n = 2;
    }
    src->manager.next_input_byte = bytes;
    src->manager.bytes_in_buffer = size_t(n);
    return TRUE;
}

void skip_in_file(j_decompress_ptr info, long count) {
    jpeg_source_mgr* src = info->src;
    while (count > long(src->bytes_in_buffer)) {
        count -= long(src->bytes_in_buffer);
        fill_from_file(info);
    }
    if (count > 0) {
        src->next_input_byte += count;
        src->bytes_in_buffer -= size_t(count);
    }
}

void use_file_source(const JpegLibrary& jpeg, j_decompress_ptr info, FileSource* src,
                     qint64 first) {
    src->manager.init_source = [](j_decompress_ptr) {};
    src->manager.fill_input_buffer = fill_from_file;
    src->manager.skip_input_data = skip_in_file;
    src->manager.resync_to_restart = jpeg.resync_to_restart;
    src->manager.term_source = [](j_decompress_ptr) {};
    src->manager.next_input_byte = reinterpret_cast<const JOCTET*>(src->buffer->constData());
    src->manager.bytes_in_buffer = size_t(first);
    info->src = &src->manager;
}

// All of libjpeg's work. An error jumps out of here, so nothing in this frame
// may need a destructor: what lives on goes into `work`. Without a file source
// it reads `data`.
bool run(const JpegLibrary& jpeg, jpeg_decompress_struct* info, const QByteArray& data,
         FileSource* file, qint64 first, QSize bound, const std::atomic<bool>* cancel, Work* work) {
    if (file)
        use_file_source(jpeg, info, file, first);
    else
        jpeg.mem_src(info, reinterpret_cast<const unsigned char*>(data.constData()),
                     static_cast<unsigned long>(data.size()));
    jpeg.save_markers(info, JPEG_APP0 + 1, 0xffff);
    jpeg.save_markers(info, JPEG_APP0 + 2, 0xffff);
    if (jpeg.read_header(info, TRUE) != JPEG_HEADER_OK)
        return false;
    const bool grey = info->num_components == 1 && info->jpeg_color_space == JCS_GRAYSCALE;
    const bool colour = info->num_components == 3 &&
                        (info->jpeg_color_space == JCS_YCbCr || info->jpeg_color_space == JCS_RGB);
#ifndef JCS_EXTENSIONS
    // Without libjpeg-turbo's pixel layouts the reader's own conversion is as quick.
    if (colour)
        return false;
#endif
    if (!grey && !colour)
        return false;
    work->stored = QSize(int(info->image_width), int(info->image_height));
    if (!within_allocation_limit(work->stored, QImageReader::allocationLimit()))
        return false;

    for (jpeg_saved_marker_ptr m = info->marker_list; m; m = m->next) {
        const QByteArrayView payload(reinterpret_cast<const char*>(m->data),
                                     qsizetype(m->data_length));
        if (m->marker == JPEG_APP0 + 1 && payload.startsWith("Exif"))
            work->orientation = exif_orientation(payload);
    }
    work->icc = icc_profile(info->marker_list);

    const bool swaps = work->orientation.testFlag(QImageIOHandler::TransformationRotate90);
    const QSize box = swaps ? bound.transposed() : bound;
    if (work->stored.width() <= box.width() && work->stored.height() <= box.height())
        return false;
    work->target = work->stored.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // libjpeg scales by n/8 while it decodes; the smallest n that still covers
    // the target leaves only a short smooth step.
    const double f = std::min(double(work->stored.width()) / work->target.width(),
                              double(work->stored.height()) / work->target.height());
    info->scale_num = unsigned(std::clamp(int(std::ceil(8.0 / f)), 1, 8));
    info->scale_denom = 8;
    info->dct_method = JDCT_ISLOW;
    info->do_fancy_upsampling = TRUE;
#ifdef JCS_EXTENSIONS
    info->out_color_space =
        grey ? JCS_GRAYSCALE : (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB);
#endif
    work->header_format = grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
    jpeg.start_decompress(info);
    work->image = QImage(int(info->output_width), int(info->output_height), work->header_format);
    if (work->image.isNull())
        return false;
    uchar* const bits = work->image.bits();
    const qsizetype stride = work->image.bytesPerLine();
    while (info->output_scanline < info->output_height) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return false;
        JSAMPROW rows[8];
        const unsigned n = std::min(8u, info->output_height - info->output_scanline);
        for (unsigned k = 0; k < n; ++k)
            rows[k] = bits + stride * qsizetype(info->output_scanline + k);
        jpeg.read_scanlines(info, rows, n);
    }
    jpeg.finish_decompress(info);
    return true;
}

// The picture libjpeg made, at the target size, in its colour space and upright.
ReducedJpeg finish(Work& work) {
    QImage image =
        work.image.size() == work.target
            ? work.image
            : work.image.scaled(work.target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!work.icc.isEmpty()) {
        const QColorSpace space = QColorSpace::fromIccProfile(work.icc);
        if (space.isValid())
            image.setColorSpace(space);
    }
    const bool swaps = work.orientation.testFlag(QImageIOHandler::TransformationRotate90);
    return ReducedJpeg{upright(image, work.orientation),
                       swaps ? work.stored.transposed() : work.stored, work.header_format};
}

} // namespace

std::optional<ReducedJpeg> decode_reduced_jpeg(const QByteArray& data, QSize bound,
                                               const std::atomic<bool>* cancel) {
    if (bound.isEmpty() || !starts_like_jpeg(data))
        return std::nullopt;
    const JpegLibrary* jpeg = jpeg_library();
    if (!jpeg)
        return std::nullopt;
    Work work;
    if (!run_decompressor(*jpeg, [&](j_decompress_ptr info) {
            return run(*jpeg, info, data, nullptr, 0, bound, cancel, &work);
        }))
        return std::nullopt;
    return finish(work);
}

#else

std::optional<ReducedJpeg> decode_reduced_jpeg(const QByteArray&, QSize, const std::atomic<bool>*) {
    return std::nullopt;
}

#endif

bool load_jpeg_decoder() {
#ifdef GLIMRA_HAVE_JPEG
    return jpeg_library() != nullptr;
#else
    return false;
#endif
}

bool decodes_before_qt(const QString& path) {
#ifdef GLIMRA_HAVE_JPEG
    QFile file(path);
    return is_regular_file(path) && file.open(QIODevice::ReadOnly) &&
           starts_like_jpeg(file.peek(3));
#else
    Q_UNUSED(path);
    return false;
#endif
}

std::optional<ReducedJpeg> decode_reduced_jpeg_file(const QString& path, QSize bound,
                                                    const std::atomic<bool>* cancel) {
#ifdef GLIMRA_HAVE_JPEG
    if (bound.isEmpty() || !is_regular_file(path))
        return std::nullopt;
    // Unbuffered: each chunk goes from the system straight into the decoder's buffer.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    QByteArray buffer(READ_CHUNK, Qt::Uninitialized);
    const qint64 first = file.read(buffer.data(), buffer.size());
    if (first < 3 || !starts_like_jpeg(QByteArrayView(buffer.constData(), first)))
        return std::nullopt;
    const JpegLibrary* jpeg = jpeg_library();
    if (!jpeg)
        return std::nullopt;
    FileSource source;
    source.file = &file;
    source.buffer = &buffer;
    Work work;
    if (!run_decompressor(*jpeg, [&](j_decompress_ptr info) {
            return run(*jpeg, info, QByteArray(), &source, first, bound, cancel, &work);
        }))
        return std::nullopt;
    return finish(work);
#else
    Q_UNUSED(path);
    Q_UNUSED(bound);
    Q_UNUSED(cancel);
    return std::nullopt;
#endif
}

} // namespace glimra
