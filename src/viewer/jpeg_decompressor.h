#pragma once

#ifdef GLIMRA_HAVE_JPEG

#include <csetjmp>
#include <cstdio>
// jpeglib.h wants FILE and size_t declared before it.
#include <jpeglib.h>

namespace glimra {

// libjpeg's error manager, which ends a failing call by a long jump back.
struct JpegErrorExit {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Makes `info` report through `exit`: errors jump back, messages stay unsaid
// (the image reader has its say when it reads the file after a refusal), and
// warnings are still counted in num_warnings.
void use_quiet_errors(jpeg_decompress_struct& info, JpegErrorExit& exit);

// Runs `work(j_decompress_ptr)` on a fresh decompressor and destroys it after;
// false when `work` says so or when libjpeg fails anywhere in it. An error
// jumps from inside `work` back here, past its frames: nothing in them may need
// a destructor, and what outlives a libjpeg call belongs to the caller.
template <class Work> bool run_decompressor(Work&& work) {
    JpegErrorExit exit{};
    // Zeroed, so that destroying it is safe even when creating it failed.
    jpeg_decompress_struct info{};
    use_quiet_errors(info, exit);
    if (setjmp(exit.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    const bool ok = work(&info);
    jpeg_destroy_decompress(&info);
    return ok;
}

} // namespace glimra

#endif
