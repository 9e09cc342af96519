/*
 * Decodes HEIF and AVIF pictures into QImage through libheif. The first size query or read goes
 * through _open, which takes the whole device into memory and keeps the file's handles in a
 * Context; later calls work from that. read lets _source_for pick the main picture or an embedded
 * thumbnail, decodes it to four-byte pixels, copies the rows, attaches the colour space and
 * scales. A scaled size must therefore be set before read.
 */
#include "viewer/heif_handler.h"

#include <QIODevice>
#include <QVariant>

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace glimra {

namespace {

// libheif counts its users; the first one loads its decoders.
void ensure_heif_initialised() {
    static const bool done = [] {
        heif_init(nullptr);
        return true;
    }();
    Q_UNUSED(done);
}

struct ImageDeleter {
    void operator()(heif_image* img) const { heif_image_release(img); }
};
using ImagePtr = std::unique_ptr<heif_image, ImageDeleter>;

QColorSpace embedded_color_space(const heif_image_handle* h) {
    switch (heif_image_handle_get_color_profile_type(h)) {
    case heif_color_profile_type_prof:
    case heif_color_profile_type_rICC: {
        QByteArray icc(qsizetype(heif_image_handle_get_raw_color_profile_size(h)),
                       Qt::Uninitialized);
        if (icc.isEmpty() ||
            heif_image_handle_get_raw_color_profile(h, icc.data()).code != heif_error_Ok)
            return {};
        return QColorSpace::fromIccProfile(icc);
    }
    case heif_color_profile_type_nclx: {
        heif_color_profile_nclx* nclx = nullptr;
        if (heif_image_handle_get_nclx_color_profile(h, &nclx).code != heif_error_Ok || !nclx)
            return {};
        // The description is libheif's allocation, so its two values are used first and it is
        // freed before returning.
        const QColorSpace cs =
            nclx_color_space(int(nclx->color_primaries), int(nclx->transfer_characteristics));
        heif_nclx_color_profile_free(nclx);
        return cs;
    }
    default:
        return {};
    }
}

} // namespace

bool is_heif_header(const QByteArray& head) {
    if (head.size() < 12)
        return false;
    ensure_heif_initialised();
    const auto* data = reinterpret_cast<const uint8_t*>(head.constData());
    const heif_filetype_result r = heif_check_filetype(data, int(head.size()));
    // Only a definite yes counts: a HEIF file with an unsupported codec, or an undecided answer,
    // is turned down here.
    return r == heif_filetype_yes_supported;
}

// An invalid wanted size, meaning full size, is covered by no thumbnail. For 300x200 wanted,
// 320x240 covers it and 320x180 does not, because both sides must reach.
bool thumbnail_covers(QSize thumbnail, QSize wanted) {
    return wanted.isValid() && thumbnail.width() >= wanted.width() &&
           thumbnail.height() >= wanted.height();
}

QColorSpace nclx_color_space(int primaries, int transfer) {
    QColorSpace::TransferFunction fn;
    float gamma = 0.0f;
    switch (transfer) {
    // The video curves of BT.709 and BT.2020 show on a display as the sRGB curve does.
    case heif_transfer_characteristic_ITU_R_BT_709_5:
    case heif_transfer_characteristic_unspecified:
    case heif_transfer_characteristic_ITU_R_BT_601_6:
    case heif_transfer_characteristic_IEC_61966_2_1:
    case heif_transfer_characteristic_ITU_R_BT_2020_2_10bit:
    case heif_transfer_characteristic_ITU_R_BT_2020_2_12bit:
        fn = QColorSpace::TransferFunction::SRgb;
        break;
    case heif_transfer_characteristic_linear:
        fn = QColorSpace::TransferFunction::Linear;
        break;
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_M:
        fn = QColorSpace::TransferFunction::Gamma;
        gamma = 2.2f;
        break;
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_B_G:
        fn = QColorSpace::TransferFunction::Gamma;
        gamma = 2.8f;
        break;
    // PQ and HLG, the HDR curves, are among those that end here with an invalid colour space.
    default:
        return {};
    }
    // Primaries 12 with transfer 13, for example, give the P3 primaries with the sRGB curve, which
    // is Display P3.
    switch (primaries) {
    case heif_color_primaries_ITU_R_BT_709_5:
    case heif_color_primaries_unspecified:
        return QColorSpace(QColorSpace::Primaries::SRgb, fn, gamma);
    case heif_color_primaries_SMPTE_EG_432_1:
        return QColorSpace(QColorSpace::Primaries::DciP3D65, fn, gamma);
    case heif_color_primaries_ITU_R_BT_2020_2_and_2100_0:
        return QColorSpace(QPointF(0.3127, 0.3290), QPointF(0.708, 0.292), QPointF(0.170, 0.797),
                           QPointF(0.131, 0.046), fn, gamma);
    default:
        return {};
    }
}

// Owns the file's bytes and the libheif objects made from them. libheif reads the bytes in place,
// so data must neither change nor go before ctx is freed; the destructor body runs before the
// members are destroyed, which keeps that order.
struct HeifHandler::Context {
    QByteArray data;
    heif_context* ctx = nullptr;
    heif_image_handle* primary = nullptr;
    std::vector<heif_image_handle*> thumbnails;

    ~Context() {
        for (heif_image_handle* t : thumbnails)
            heif_image_handle_release(t);
        if (primary)
            heif_image_handle_release(primary);
        if (ctx)
            heif_context_free(ctx);
    }
};

HeifHandler::HeifHandler() = default;
HeifHandler::~HeifHandler() = default;

bool HeifHandler::canRead() const {
    if (!device())
        return false;
    // peek leaves the bytes for _open to read. Once _open has drained the device, nothing is left
    // to peek and the answer is false.
    return is_heif_header(device()->peek(12));
}

bool HeifHandler::_open() {
    if (_opened)
        return _ctx != nullptr;
    // Set before the attempt: readAll uses up the device, so a failure is remembered by a null
    // _ctx and not tried again.
    _opened = true;
    if (!device())
        return false;
    ensure_heif_initialised();
    auto c = std::make_unique<Context>();
    c->data = device()->readAll();
    c->ctx = heif_context_alloc();
    // The steps run in order and stop at the first failure; c then releases whatever it already
    // holds, and _ctx stays null.
    if (!c->ctx ||
        heif_context_read_from_memory_without_copy(c->ctx, c->data.constData(),
                                                   size_t(c->data.size()), nullptr)
                .code != heif_error_Ok ||
        heif_context_get_primary_image_handle(c->ctx, &c->primary).code != heif_error_Ok)
        return false;
    const int n = heif_image_handle_get_number_of_thumbnails(c->primary);
    std::vector<heif_item_id> ids(size_t(std::max(n, 0)));
    if (n > 0)
        heif_image_handle_get_list_of_thumbnail_IDs(c->primary, ids.data(), n);
    for (heif_item_id id : ids) {
        heif_image_handle* t = nullptr;
        if (heif_image_handle_get_thumbnail(c->primary, id, &t).code == heif_error_Ok && t)
            c->thumbnails.push_back(t);
    }
    _ctx = std::move(c);
    return true;
}

heif_image_handle* HeifHandler::_source_for(QSize wanted) const {
    // The smallest thumbnail that is still large enough saves decoding the whole photo.
    heif_image_handle* best = _ctx->primary;
    QSize best_size(heif_image_handle_get_width(best), heif_image_handle_get_height(best));
    for (heif_image_handle* t : _ctx->thumbnails) {
        const QSize s(heif_image_handle_get_width(t), heif_image_handle_get_height(t));
        // With a 4000x3000 picture, thumbnails of 1280x960 and 320x240 and 300x200 wanted, 320x240
        // wins in either order.
        if (thumbnail_covers(s, wanted) && s.width() < best_size.width()) {
            best = t;
            best_size = s;
        }
    }
    return best;
}

bool HeifHandler::read(QImage* image) {
    if (!_open())
        return false;
    heif_image_handle* source = _source_for(_scaled);
    const bool alpha = heif_image_handle_has_alpha_channel(source);
    const QImage::Format format = alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888;
    const QSize size(heif_image_handle_get_width(source), heif_image_handle_get_height(source));
    // The same limit as every other format, checked before the decoder takes any memory.
    QImage out;
    if (!allocateImage(size, format, &out))
        return false;

    heif_decoding_options* options = heif_decoding_options_alloc();
    options->convert_hdr_to_8bit = 1;
    heif_image* raw = nullptr;
    const heif_error err =
        heif_decode_image(source, &raw, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, options);
    heif_decoding_options_free(options);
    // Takes ownership before the error check, so an image is released on every return below.
    ImagePtr decoded(raw);
    if (err.code != heif_error_Ok || !decoded)
        return false;
    int stride = 0;
    const uint8_t* pixels =
        heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    const QSize got(heif_image_get_width(decoded.get(), heif_channel_interleaved),
                    heif_image_get_height(decoded.get(), heif_channel_interleaved));
    // The copy relies on this: a smaller decoded image or a short stride would make it read past
    // the plane.
    if (!pixels || got != size || stride < size.width() * 4)
        return false;
    const size_t row = size_t(size.width()) * 4;
    // Row by row, since the decoder may pad its rows: 101 pixels take 404 bytes, while the stride
    // may be larger.
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(out.scanLine(y), pixels + qsizetype(y) * stride, row);
    // The profile comes from the main picture even when a thumbnail was decoded.
    out.setColorSpace(embedded_color_space(_ctx->primary));

    // The result has exactly the requested size, stretched if the proportions differ.
    if (_scaled.isValid() && _scaled != out.size())
        out = out.scaled(_scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    *image = std::move(out);
    return true;
}

QVariant HeifHandler::option(ImageOption option) const {
    switch (option) {
    case Size:
        // Opening is put off until something is asked, so even this const query may have to do it.
        // The size is the main picture's, whatever scaled size is set.
        if (const_cast<HeifHandler*>(this)->_open())
            return QSize(heif_image_handle_get_width(_ctx->primary),
                         heif_image_handle_get_height(_ctx->primary));
        return {};
    case ScaledSize:
        return _scaled;
    case ImageTransformation:
        return int(QImageIOHandler::TransformationNone);
    default:
        return {};
    }
}

void HeifHandler::setOption(ImageOption option, const QVariant& value) {
    // A value that holds no size gives an invalid QSize, which makes read return the full picture.
    if (option == ScaledSize)
        _scaled = value.toSize();
}

bool HeifHandler::supportsOption(ImageOption option) const {
    return option == Size || option == ScaledSize || option == ImageTransformation;
}

} // namespace glimra
