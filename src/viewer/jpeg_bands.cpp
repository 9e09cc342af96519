#include "viewer/jpeg_bands.h"

#ifdef GLIMRA_HAVE_JPEG

#include "integration/platform.h"
#include "viewer/jpeg_decompressor.h"

#include <QColorSpace>
#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

// After jpeglib.h, whose types it uses.
#include <jerror.h>

#endif

namespace glimra {

#if defined(GLIMRA_HAVE_JPEG) && defined(JCS_EXTENSIONS)

namespace {

constexpr size_t CHUNK = 64 * 1024;

struct Source {
    jpeg_source_mgr mgr;
    QFile* file;
    std::array<JOCTET, CHUNK> buffer;
};

// Bands of this many rows are handed on: small enough that the last one,
// converted after the decode, costs little.
constexpr int BAND_ROWS = 32;

boolean fill_input(j_decompress_ptr c) {
    auto* src = reinterpret_cast<Source*>(c->src);
    const qint64 got = src->file->read(reinterpret_cast<char*>(src->buffer.data()), CHUNK);
    src->mgr.next_input_byte = src->buffer.data();
    if (got <= 0) {
        // A file cut short: libjpeg's own answer is a warning and an end marker.
        WARNMS(c, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        src->mgr.bytes_in_buffer = 2;
    } else {
        src->mgr.bytes_in_buffer = size_t(got);
    }
    return TRUE;
}

void skip_input(j_decompress_ptr c, long count) {
    auto* src = reinterpret_cast<Source*>(c->src);
    while (count > long(src->mgr.bytes_in_buffer)) {
        count -= long(src->mgr.bytes_in_buffer);
        fill_input(c);
    }
    if (count > 0) {
        src->mgr.next_input_byte += count;
        src->mgr.bytes_in_buffer -= size_t(count);
    }
}

void nothing(j_decompress_ptr) {}

bool has_comment(j_decompress_ptr c) {
    for (jpeg_saved_marker_ptr m = c->marker_list; m; m = m->next)
        if (m->marker == JPEG_COM)
            return true;
    return false;
}

// The profile as Qt's reader takes it: the ICC parts in the order they come.
QColorSpace embedded_space(j_decompress_ptr c) {
    static constexpr char ICC_TAG[] = "ICC_PROFILE";
    constexpr unsigned HEADER = sizeof(ICC_TAG) + 2; // tag, part number and count
    QByteArray icc;
    for (jpeg_saved_marker_ptr m = c->marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 2 && m->data_length > 128 + 4 + HEADER &&
            std::memcmp(m->data, ICC_TAG, sizeof(ICC_TAG)) == 0)
            icc.append(reinterpret_cast<const char*>(m->data) + HEADER,
                       qsizetype(m->data_length - HEADER));
    return icc.isEmpty() ? QColorSpace() : QColorSpace::fromIccProfile(icc);
}

void set_resolution(j_decompress_ptr c, QImage& image) {
    if (c->density_unit == 1) { // per inch
        image.setDotsPerMeterX(int(100. * c->X_density / 2.54));
        image.setDotsPerMeterY(int(100. * c->Y_density / 2.54));
    } else if (c->density_unit == 2) { // per centimetre
        image.setDotsPerMeterX(int(100. * c->X_density));
        image.setDotsPerMeterY(int(100. * c->Y_density));
    }
}

// Everything that may end in libjpeg's long jump, so nothing here needs a destructor. The image and
// the metadata are made between libjpeg's calls, their temporaries gone before the next one.
bool decode(const JpegLibrary& jpeg, j_decompress_ptr c, QImage& image, const JpegBand& band) {
    jpeg.save_markers(c, JPEG_COM, 0xFFFF);
    jpeg.save_markers(c, JPEG_APP0 + 2, 0xFFFF);
    if (jpeg.read_header(c, TRUE) != JPEG_HEADER_OK)
        return false;
    if (c->num_components != 3 || c->data_precision != 8 ||
        (c->jpeg_color_space != JCS_YCbCr && c->jpeg_color_space != JCS_RGB) || has_comment(c))
        return false;
    // Qt's RGB32 is 0xffRRGGBB in a native word; libjpeg sets the pad byte to 0xff.
    c->out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    image = large_image(QSize(int(c->image_width), int(c->image_height)), QImage::Format_RGB32);
    if (image.isNull())
        return false;
    image.setColorSpace(embedded_space(c));
    set_resolution(c, image);
    // Taken once: the image is not shared, and whoever follows the bands reads
    // rows through a pointer of its own.
    uchar* const bits = image.bits();
    const qsizetype bpl = image.bytesPerLine();
    band(0, 0);
    jpeg.start_decompress(c);
    const int height = int(c->output_height);
    int handed = 0;
    while (int(c->output_scanline) < height) {
        std::array<JSAMPROW, 16> rows{};
        const int at = int(c->output_scanline);
        const int n = std::min(int(rows.size()), height - at);
        for (int i = 0; i < n; ++i)
            rows[size_t(i)] = bits + (at + i) * bpl;
        if (jpeg.read_scanlines(c, rows.data(), JDIMENSION(n)) == 0)
            return false;
        const int done = int(c->output_scanline);
        if (done - handed >= BAND_ROWS || done == height) {
            band(handed, done);
            handed = done;
        }
    }
    jpeg.finish_decompress(c);
    return c->err->num_warnings == 0;
}

} // namespace

bool jpeg_bands_available() {
    return jpeg_library() != nullptr;
}

bool read_jpeg_in_bands(const QString& path, QImage& image, const JpegBand& band) {
    const JpegLibrary* jpeg = jpeg_library();
    if (!jpeg)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    auto src = std::make_unique<Source>();
    src->file = &file;
    src->mgr.next_input_byte = nullptr;
    src->mgr.bytes_in_buffer = 0;
    src->mgr.init_source = nothing;
    src->mgr.fill_input_buffer = fill_input;
    src->mgr.skip_input_data = skip_input;
    src->mgr.resync_to_restart = jpeg->resync_to_restart;
    src->mgr.term_source = nothing;
    return run_decompressor(*jpeg, [&](j_decompress_ptr c) {
        c->src = &src->mgr;
        return decode(*jpeg, c, image, band);
    });
}

#else

bool jpeg_bands_available() {
    return false;
}

bool read_jpeg_in_bands(const QString&, QImage&, const JpegBand&) {
    return false;
}

#endif

} // namespace glimra
