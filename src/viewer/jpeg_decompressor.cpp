/*
 * Takes libjpeg's standard error manager and replaces two handlers: errors jump to the caller's
 * setjmp, and messages are dropped.
 */
#include "viewer/jpeg_decompressor.h"

#ifdef GLIMRA_HAVE_JPEG

namespace glimra {

void use_quiet_errors(const JpegLibrary& jpeg, jpeg_decompress_struct& info, JpegErrorExit& exit) {
    info.err = jpeg.std_error(&exit.manager);
    exit.manager.error_exit = [](j_common_ptr c) {
        // The cast relies on manager being the first member of JpegErrorExit.
        std::longjmp(reinterpret_cast<JpegErrorExit*>(c->err)->jump, 1);
    };
    exit.manager.output_message = [](j_common_ptr) {};
}

} // namespace glimra

#endif
