/*
 * Measures a list of undo images in bytes and shortens it from the front until it fits a budget.
 */
#include "editing/undo_budget.h"

namespace glimra {

qint64 undo_bytes(const QList<QImage>& stack) {
    qint64 total = 0;
    for (const QImage& im : stack)
        total += im.sizeInBytes();
    return total;
}

qsizetype trim_undo(QList<QImage>& stack, qint64 budget) {
    qint64 total = undo_bytes(stack);
    qsizetype drop = 0;
    // Sizes 6, 5, 4 with budget 9 drop one entry; a single oversized entry stays.
    while (stack.size() - drop > 1 && total > budget) {
        total -= stack[drop].sizeInBytes();
        ++drop;
    }
    stack.remove(0, drop);
    return drop;
}

} // namespace glimra
