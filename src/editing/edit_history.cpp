#include "editing/edit_history.h"

#include <QColorSpace>

namespace glimra {

void EditHistory::load(const QImage& image) {
    _image = image;
    _undo.clear();
    _modified = false;
    _trimmed = false;
}

bool EditHistory::push(const QImage& edited) {
    if (edited.isNull())
        return false;
    // A history whose edits were dropped unsaved starts over.
    if (!_modified)
        _trimmed = false;
    _undo.append(_image);
    if (trim_undo(_undo, _budget) > 0)
        _trimmed = true;
    const QColorSpace profile = _image.colorSpace();
    _image = edited;
    // Transforms and copies drop the colour profile; the saved file must keep it.
    if (!_image.colorSpace().isValid() && profile.isValid())
        _image.setColorSpace(profile);
    _modified = true;
    return true;
}

bool EditHistory::undo() {
    if (_undo.isEmpty())
        return false;
    _image = _undo.takeLast();
    // Once the oldest entries were dropped, undoing the rest does not bring
    // back what is on disk.
    _modified = !_undo.isEmpty() || _trimmed;
    return true;
}

void EditHistory::saved() {
    _undo.clear();
    _modified = false;
    _trimmed = false;
}

} // namespace glimra
