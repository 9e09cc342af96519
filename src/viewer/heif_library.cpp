// The libheif functions the HEIF handler calls. Linked directly, libheif and
// the codecs under it cost several milliseconds of loading and initialising
// before main, on every start, whether or not a HEIF file is ever opened. Here
// the first call loads the library and each function goes straight through to
// its own from then on. Windows links the library directly.
#include <QtGlobal>

#ifndef Q_OS_WIN

#include <QLibrary>

#include <libheif/heif.h>

namespace {

// Loads the library on the first call and looks name up in it. A failed load is remembered as
// null, so later lookups give null without another try; a function absent from a loaded library
// gives null for that name alone.
QFunctionPointer resolve(const char* name) {
    // Kept for the life of the process: its decoders are still in use at exit.
    static QLibrary* const library = [] {
        // The 1 asks for that major version, libheif.so.1 on Linux, so a library with another
        // binary interface is not picked up in its place.
        auto* lib = new QLibrary(QStringLiteral("heif"), 1);
        return lib->load() ? lib : nullptr;
    }();
    return library ? library->resolve(name) : nullptr;
}

// Without the library no file is taken for HEIF and none is opened.
constexpr heif_error MISSING{heif_error_Unsupported_feature, heif_suberror_Unspecified,
                             "libheif could not be loaded"};

} // namespace

// One pointer per function, looked up once and safely from any decoding thread.
#define GLIMRA_HEIF_FORWARD(name, missing, ...)                                                    \
    static const auto fn = reinterpret_cast<decltype(&name)>(resolve(#name));                      \
    if (!fn)                                                                                       \
        return missing;                                                                            \
    return fn(__VA_ARGS__)

// The functions here have the names and signatures declared in libheif's header, so the handler's
// calls link to them unchanged. The macro uses the name twice: for the pointer's type and, as
// text, for the lookup. A lookup that gave null is not repeated, and the fallback is returned from
// then on.
heif_error heif_init(heif_init_params* params) {
    GLIMRA_HEIF_FORWARD(heif_init, MISSING, params);
}

// The fallback is not heif_filetype_yes_supported, so is_heif_header answers false.
heif_filetype_result heif_check_filetype(const uint8_t* data, int len) {
    GLIMRA_HEIF_FORWARD(heif_check_filetype, heif_filetype_no, data, len);
}

// The null fallback makes HeifHandler::_open give up before it uses the context.
heif_context* heif_context_alloc() {
    GLIMRA_HEIF_FORWARD(heif_context_alloc, nullptr);
}

// void() lets the macro's return statement work in a function without a result.
void heif_context_free(heif_context* ctx) {
    GLIMRA_HEIF_FORWARD(heif_context_free, void(), ctx);
}

heif_error heif_context_read_from_memory_without_copy(heif_context* ctx, const void* mem,
                                                      size_t size,
                                                      const heif_reading_options* options) {
    GLIMRA_HEIF_FORWARD(heif_context_read_from_memory_without_copy, MISSING, ctx, mem, size,
                        options);
}

// On success the caller owns the handle and gives it back through heif_image_handle_release.
heif_error heif_context_get_primary_image_handle(heif_context* ctx, heif_image_handle** handle) {
    GLIMRA_HEIF_FORWARD(heif_context_get_primary_image_handle, MISSING, ctx, handle);
}

int heif_image_handle_get_width(const heif_image_handle* handle) {
    GLIMRA_HEIF_FORWARD(heif_image_handle_get_width, 0, handle);
}

int heif_image_handle_get_height(const heif_image_handle* handle) {
    GLIMRA_HEIF_FORWARD(heif_image_handle_get_height, 0, handle);
}

int heif_image_handle_has_alpha_channel(const heif_image_handle* handle) {
    GLIMRA_HEIF_FORWARD(heif_image_handle_has_alpha_channel, 0, handle);
}

int heif_image_handle_get_number_of_thumbnails(const heif_image_handle* handle) {
    GLIMRA_HEIF_FORWARD(heif_image_handle_get_number_of_thumbnails, 0, handle);
}

int heif_image_handle_get_list_of_thumbnail_IDs(const heif_image_handle* handle, heif_item_id* ids,
                                                int count) {
    GLIMRA_HEIF_FORWARD(heif_image_handle_get_list_of_thumbnail_IDs, 0, handle, ids, count);
}

// The fallback leaves out_thumbnail_handle unwritten, so a caller that tests the handle must set
// it to null first.
heif_error heif_image_handle_get_thumbnail(const heif_image_handle* main_image_handle,
                                           heif_item_id thumbnail_id,
                                           heif_image_handle** out_thumbnail_handle) {
    GLIMRA_HEIF_FORWARD(heif_image_handle_get_thumbnail, MISSING, main_image_handle, thumbnail_id,
                        out_thumbnail_handle);
}

// The fallback takes the default branch of embedded_color_space, which gives an invalid colour
// space.
heif_color_profile_type heif_image_handle_get_color_profile_type(const heif_image_handle* handle) {
    GLIMRA_HEIF_FORWARD(heif_image_handle_get_color_profile_type,
                        heif_color_profile_type_not_present, handle);
}

size_t heif_image_handle_get_raw_color_profile_size(const heif_image_handle* handle) {
    GLIMRA_HEIF_FORWARD(heif_image_handle_get_raw_color_profile_size, 0, handle);
}

// out_data must have room for the bytes that heif_image_handle_get_raw_color_profile_size reports,
// since no length is passed along.
heif_error heif_image_handle_get_raw_color_profile(const heif_image_handle* handle,
                                                   void* out_data) {
    GLIMRA_HEIF_FORWARD(heif_image_handle_get_raw_color_profile, MISSING, handle, out_data);
}

// The description is allocated by libheif and goes back through heif_nclx_color_profile_free, not
// delete.
heif_error heif_image_handle_get_nclx_color_profile(const heif_image_handle* handle,
                                                    heif_color_profile_nclx** out_data) {
    GLIMRA_HEIF_FORWARD(heif_image_handle_get_nclx_color_profile, MISSING, handle, out_data);
}

void heif_nclx_color_profile_free(heif_color_profile_nclx* nclx_profile) {
    GLIMRA_HEIF_FORWARD(heif_nclx_color_profile_free, void(), nclx_profile);
}

// Serves the main picture's handle and the thumbnails' alike; the handler releases them before it
// frees their context.
void heif_image_handle_release(const heif_image_handle* handle) {
    GLIMRA_HEIF_FORWARD(heif_image_handle_release, void(), handle);
}

heif_decoding_options* heif_decoding_options_alloc() {
    GLIMRA_HEIF_FORWARD(heif_decoding_options_alloc, nullptr);
}

void heif_decoding_options_free(heif_decoding_options* options) {
    GLIMRA_HEIF_FORWARD(heif_decoding_options_free, void(), options);
}

// On the fallback out_img is not written; the handler's pointer stays null and its ImagePtr has
// nothing to release.
heif_error heif_decode_image(const heif_image_handle* in_handle, heif_image** out_img,
                             heif_colorspace colorspace, heif_chroma chroma,
                             const heif_decoding_options* options) {
    GLIMRA_HEIF_FORWARD(heif_decode_image, MISSING, in_handle, out_img, colorspace, chroma,
                        options);
}

int heif_image_get_width(const heif_image* image, heif_channel channel) {
    GLIMRA_HEIF_FORWARD(heif_image_get_width, 0, image, channel);
}

int heif_image_get_height(const heif_image* image, heif_channel channel) {
    GLIMRA_HEIF_FORWARD(heif_image_get_height, 0, image, channel);
}

// The rows belong to the image and stay valid only until it is released. out_stride is the
// distance in bytes from one row to the next, which can exceed the pixels' own bytes.
const uint8_t* heif_image_get_plane_readonly(const heif_image* image, heif_channel channel,
                                             int* out_stride) {
    GLIMRA_HEIF_FORWARD(heif_image_get_plane_readonly, nullptr, image, channel, out_stride);
}

void heif_image_release(const heif_image* image) {
    GLIMRA_HEIF_FORWARD(heif_image_release, void(), image);
}

#endif
