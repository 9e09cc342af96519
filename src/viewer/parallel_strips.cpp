#include "viewer/parallel_strips.h"

#include <QThreadPool>

#include <atomic>
#include <latch>
#include <memory>

namespace glimra {

namespace {

// Shared with the helpers, since one may only get its turn after the caller
// has returned; it then finds no strip left and touches nothing else.
struct Strips {
    Strips(int n, const std::function<void(int)>& w) : count(n), work(w), left(n) {}

    void take() {
        for (int s = next.fetch_add(1, std::memory_order_relaxed); s < count;
             s = next.fetch_add(1, std::memory_order_relaxed)) {
            work(s);
            left.count_down();
        }
    }

    const int count;
    const std::function<void(int)> work;
    std::atomic<int> next{0};
    std::latch left;
};

} // namespace

void for_each_strip(int count, const std::function<void(int)>& work) {
    if (count <= 0)
        return;
    if (count == 1)
        return work(0);
    auto strips = std::make_shared<Strips>(count, work);
    // Only threads free now: a helper queued behind other jobs would start too late to help.
    QThreadPool* pool = QThreadPool::globalInstance();
    for (int i = 1; i < count; ++i)
        if (!pool->tryStart([strips] { strips->take(); }))
            break;
    strips->take();
    strips->left.wait();
}

} // namespace glimra
