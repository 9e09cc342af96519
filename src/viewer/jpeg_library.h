#pragma once

#ifdef GLIMRA_HAVE_JPEG

#include <cstdio>
// jpeglib.h wants FILE and size_t declared before it.
#include <jpeglib.h>

#include <QString>

#include <optional>

namespace glimra {

// The libjpeg functions the decoders call, reached through one table: where
// the build names the library's file (GLIMRA_JPEG_SONAME), it is loaded by
// the first JPEG decode rather than before main on every start.
struct JpegLibrary {
    decltype(&jpeg_std_error) std_error = nullptr;
    decltype(&jpeg_CreateDecompress) create_decompress = nullptr;
    decltype(&jpeg_destroy_decompress) destroy_decompress = nullptr;
    decltype(&jpeg_mem_src) mem_src = nullptr;
    decltype(&jpeg_save_markers) save_markers = nullptr;
    decltype(&jpeg_read_header) read_header = nullptr;
    decltype(&jpeg_start_decompress) start_decompress = nullptr;
    decltype(&jpeg_read_scanlines) read_scanlines = nullptr;
    decltype(&jpeg_finish_decompress) finish_decompress = nullptr;
    decltype(&jpeg_resync_to_restart) resync_to_restart = nullptr;
};

#ifdef GLIMRA_JPEG_SONAME

// What loading the libjpeg named `name` gave: every function of the table, or
// why not (the loader's word, or the first function it lacks).
struct JpegLoad {
    std::optional<JpegLibrary> library;
    QString error;
};

JpegLoad load_jpeg_library(const char* name);

#endif

// The program's libjpeg, loaded by the first call of the process, on the
// thread that decodes. Null when it cannot be loaded: that is logged once,
// and Qt's reader decodes every JPEG, as in a build without libjpeg.
const JpegLibrary* jpeg_library();

} // namespace glimra

#endif
