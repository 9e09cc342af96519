/*
 * Provides the decoders with one table of libjpeg functions, in a way chosen at build time. With a
 * library name configured, the first jpeg_library() call opens that library and looks up each
 * function, keeping a complete table or none. Otherwise the table points at the linked functions.
 * The pointer handed out stays valid until the process ends.
 */
#include "viewer/jpeg_library.h"

#ifdef GLIMRA_HAVE_JPEG

#include <mutex>
#include <type_traits>

#ifdef GLIMRA_JPEG_SONAME
#include <dlfcn.h>
#endif

namespace glimra {

#ifdef GLIMRA_JPEG_SONAME

JpegLoad load_jpeg_library(const char* name) {
    // Bound now, so that a damaged install fails here and not in a decode.
    void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return {std::nullopt, QString::fromLocal8Bit(dlerror())};
    JpegLibrary jpeg;
    const char* missing = nullptr;
    auto find = [&](auto& fn, const char* symbol) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, symbol));
        // Keeps the first missing name for the message; a single gap rejects the whole table, as
        // decoders call its entries without testing them.
        if (!fn && !missing)
            missing = symbol;
    };
    find(jpeg.std_error, "jpeg_std_error");
    find(jpeg.create_decompress, "jpeg_CreateDecompress");
    find(jpeg.destroy_decompress, "jpeg_destroy_decompress");
    find(jpeg.mem_src, "jpeg_mem_src");
    find(jpeg.save_markers, "jpeg_save_markers");
    find(jpeg.read_header, "jpeg_read_header");
    find(jpeg.start_decompress, "jpeg_start_decompress");
    find(jpeg.read_scanlines, "jpeg_read_scanlines");
    find(jpeg.finish_decompress, "jpeg_finish_decompress");
    find(jpeg.resync_to_restart, "jpeg_resync_to_restart");
    if (missing) {
        // Nothing has been handed out yet, so closing is possible here; the name in missing is a
        // literal of this program and survives it.
        dlclose(handle);
        return {std::nullopt, QStringLiteral("%1 has no %2")
                                  .arg(QString::fromLocal8Bit(name), QString::fromLatin1(missing))};
    }
    // Never unloaded: decoders on any thread hold its functions.
    return {jpeg, {}};
}

const JpegLibrary* jpeg_library() {
    static std::once_flag once;
    static std::optional<JpegLibrary> loaded;
    // Threads arriving together wait for one load. A failure is remembered too, so it is not tried
    // again.
    std::call_once(once, [] {
        JpegLoad load = load_jpeg_library(GLIMRA_JPEG_SONAME);
        if (!load.library)
            qWarning("libjpeg could not be loaded (%s): Qt's reader decodes every JPEG",
                     qUtf8Printable(load.error));
        loaded = load.library;
    });
    return loaded ? &*loaded : nullptr;
}

#else

const JpegLibrary* jpeg_library() {
    // Designated initialisers must keep the order in which JpegLibrary declares its members.
    static const JpegLibrary linked{
        .std_error = jpeg_std_error,
        .create_decompress = jpeg_CreateDecompress,
        .destroy_decompress = jpeg_destroy_decompress,
        .mem_src = jpeg_mem_src,
        .save_markers = jpeg_save_markers,
        .read_header = jpeg_read_header,
        .start_decompress = jpeg_start_decompress,
        .read_scanlines = jpeg_read_scanlines,
        .finish_decompress = jpeg_finish_decompress,
        .resync_to_restart = jpeg_resync_to_restart,
    };
    return &linked;
}

#endif

} // namespace glimra

#endif
