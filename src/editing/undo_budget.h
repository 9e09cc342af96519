#pragma once

#include <QImage>
#include <QList>
#include <QtGlobal>

namespace glimra {

// Pixel data the undo stack may hold: a dozen full edits of a 20-megapixel
// photo, two or three of a 100-megapixel one.
inline constexpr qint64 UNDO_BUDGET_BYTES = qint64(1) << 30;

// Bytes of pixel data held by the entries.
qint64 undo_bytes(const QList<QImage>& stack);

// Drops the oldest entries until the rest fit the budget, keeping at least the
// newest one; returns how many were dropped.
qsizetype trim_undo(QList<QImage>& stack, qint64 budget);

} // namespace glimra
