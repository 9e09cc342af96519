#pragma once

#ifdef GLIMRA_HAVE_JPEG

#include "viewer/jpeg_library.h"

#include <csetjmp>

namespace glimra {

// libjpeg's error manager, which ends a failing call by a long jump back.
struct JpegErrorExit {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Makes `info` report through `exit`: errors jump back, messages stay unsaid
// (the image reader has its say when it reads the file after a refusal), and
// warnings are still counted in num_warnings.
void use_quiet_errors(const JpegLibrary& jpeg, jpeg_decompress_struct& info, JpegErrorExit& exit);

// Runs `work(j_decompress_ptr)` on a fresh decompressor and destroys it after;
// false when `work` says so or when libjpeg fails anywhere in it. An error
// jumps from inside `work` back here, past its frames: nothing in them may need
// a destructor, and what outlives a libjpeg call belongs to the caller.
template <class Work> bool run_decompressor(const JpegLibrary& jpeg, Work&& work) {
    JpegErrorExit exit{};
    // Zeroed, so that destroying it is safe even when creating it failed.
    jpeg_decompress_struct info{};
    use_quiet_errors(jpeg, info, exit);
    if (setjmp(exit.jump) != 0) {
        jpeg.destroy_decompress(&info);
        return false;
    }
    // What jpeg_create_decompress() stands for.
    jpeg.create_decompress(&info, JPEG_LIB_VERSION, sizeof(info));
    const bool ok = work(&info);
    jpeg.destroy_decompress(&info);
    return ok;
}

} // namespace glimra

#endif
