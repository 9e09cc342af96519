#pragma once

#include "editing/undo_budget.h"

#include <QImage>
#include <QList>
#include <QtGlobal>

namespace glimra {

// The working image and its undo history. Whether there are unsaved edits
// follows from the history, so every change of the image goes through here.
class EditHistory {
public:
    const QImage& image() const { return _image; }
    bool has_image() const { return !_image.isNull(); }
    // Whether the image differs from what was loaded or last saved.
    bool modified() const { return _modified; }
    // Whether entries were dropped to stay within the budget since the last
    // load or save.
    bool trimmed() const { return _trimmed; }
    bool can_undo() const { return !_undo.isEmpty(); }
    const QList<QImage>& undo_stack() const { return _undo; }
    qint64 budget() const { return _budget; }
    void set_budget(qint64 bytes) { _budget = bytes; }

    // A freshly read image, or none: no history and nothing unsaved.
    void load(const QImage& image);
    void clear() { load(QImage()); }
    // The next frame of an animation replaces the picture, not the history.
    void show_frame(const QImage& frame) { _image = frame; }
    // Makes `edited` the working image, the current one undoable. Qt hands back
    // a null image when it cannot allocate a result: that changes nothing and
    // returns false.
    bool push(const QImage& edited);
    // Returns false when there was nothing to undo.
    bool undo();
    // The image is on disk now: a new history starts.
    void saved();
    // The user chose to drop the edits; the picture stays as it is.
    void discard() { _modified = false; }

private:
    QImage _image;
    QList<QImage> _undo;
    bool _modified = false;
    bool _trimmed = false;
    qint64 _budget = UNDO_BUDGET_BYTES;
};

} // namespace glimra
