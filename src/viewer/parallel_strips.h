#pragma once

#include <functional>

namespace glimra {

// Runs work(0) ... work(count - 1), each once, on the global thread pool's
// free threads and on the calling thread, and returns when all have run. The
// caller takes strips as well, so the loop ends even when no pool thread is
// free, or when the caller is itself one of them.
void for_each_strip(int count, const std::function<void(int strip)>& work);

} // namespace glimra
