// Status bar, window title and the enabled state of the commands.
#include "app/main_window.h"

#include "app/texts.h"
#include "browser/browser.h"
#include "viewer/image_view.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QStackedWidget>
#include <QStatusBar>

namespace glimra {

// The first four labels are normal items, which a temporary message covers; the position, swatch
// and colour labels are permanent items, which stay visible beside it. That is why the message
// handler below deals with only four.
void MainWindow::_build_statusbar() {
    QStatusBar* bar = statusBar();
    auto make = [bar](const QString& text) { return new QLabel(text, bar); };
    lbl_index = make({});
    lbl_dims = make({});
    lbl_size = make({});
    lbl_zoom = make(QStringLiteral("100%"));
    for (QLabel* l : {lbl_index, lbl_dims, lbl_size, lbl_zoom}) {
        l->setMinimumWidth(70);
        bar->addWidget(l);
    }
    lbl_pos = make({});
    swatch = make({});
    swatch->setFixedSize(14, 14);
    lbl_rgb = make({});
    for (QLabel* l : {lbl_pos, swatch, lbl_rgb})
        bar->addPermanentWidget(l);

    // The bar hides only the items that are visible when a message starts: one
    // shown while the bar itself is hidden (full screen) would come back under
    // the labels. Hidden this way, the bar shows them again when it ends.
    connect(bar, &QStatusBar::messageChanged, this, [this](const QString& message) {
        if (message.isEmpty())
            return;
        for (QLabel* l : {lbl_index, lbl_dims, lbl_size, lbl_zoom}) {
            // A label that is already hidden must keep its flag: clearing it on the zoom label in
            // list mode would let the bar show that label when the message ends.
            if (l->isHidden())
                continue;
            l->hide();
            // hide() marks the label as hidden on purpose, and the bar does not bring such items
            // back. Clearing the mark hands the label back to the bar.
            l->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
        }
    });
}

// Recomputes labels, title and enabled actions from the current state, so it can be called after
// any change without knowing what changed.
void MainWindow::_update_ui() {
    const QString path = current_path();
    const bool has_image = _history.has_image() || _reduced_shown;
    const QImage& image = _history.image();
    // While a reduced picture is shown, the size comes from _file_size, so the label gives the
    // file's dimensions rather than those of the image in _history.
    const QSize dims = _reduced_shown ? _file_size : image.size();
    const bool list_mode = stack->currentIndex() == LIST_PAGE;

    // A temporary message hides the normal items and brings them back when it
    // ends; showing the zoom label now would draw it over the message.
    if (!list_mode && !statusBar()->currentMessage().isEmpty()) {
        lbl_zoom->hide();
        lbl_zoom->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
    } else {
        // In list mode this runs even during a message: the explicit hide keeps the zoom label
        // away after the message ends.
        lbl_zoom->setVisible(!list_mode);
    }
    for (QLabel* l : {lbl_pos, swatch, lbl_rgb})
        l->setVisible(!list_mode);

    if (list_mode) {
        browser->emit_status();
    } else {
        lbl_index->setText(index_text(index, files.size()));
        lbl_dims->setText(
            has_image
                ? QStringLiteral("%1 x %2 x %3").arg(dims.width()).arg(dims.height()).arg(_bits())
                : QString());
        const QFileInfo info(path);
        // A path whose file has vanished gets an empty size instead of a zero.
        lbl_size->setText(!path.isEmpty() && info.isFile() ? format_kb(info.size()) : QString());
    }

    setWindowTitle(window_title(path, _history.modified()));

    for (QAction* a : {a_rotl, a_rotr, a_zout, a_zin, a_actual, a_fit, a_copy, a_edit, a_crop,
                       a_mosaic, a_blur, a_saveas})
        a->setEnabled(has_image);
    // Needs only a path, not a picture, so it stays enabled on a file that has no image to show.
    a_slide->setEnabled(!path.isEmpty());
    a_del->setEnabled(!path.isEmpty() || list_mode);
    a_rename->setEnabled(!path.isEmpty() || list_mode);
    a_undo->setEnabled(_history.can_undo());
    a_save->setEnabled(has_image && _history.modified());
}

void MainWindow::_on_zoom_changed(double factor) {
    lbl_zoom->setText(format_zoom(factor));
}

void MainWindow::_on_mouse_info(int x, int y) {
    const QImage& image = _history.image();
    // Valid pixels run from 0 to width - 1: in a picture 100 wide, x = 99 is read and x = 100
    // clears the three labels, as does a null image.
    if (!image.isNull() && x >= 0 && x < image.width() && y >= 0 && y < image.height()) {
        const QColor c = image.pixelColor(x, y);
        lbl_pos->setText(QStringLiteral("X : %1, Y : %2").arg(x).arg(y));
        lbl_rgb->setText(rgb_text(c.red(), c.green(), c.blue()));
        // HexRgb leaves out alpha, so a translucent pixel gets an opaque swatch.
        swatch->setStyleSheet(
            QStringLiteral("background:%1; border:1px solid #999;").arg(c.name(QColor::HexRgb)));
        return;
    }
    lbl_pos->setText({});
    lbl_rgb->setText({});
    swatch->setStyleSheet({});
}

void MainWindow::_on_browser_status(const QString& dims, const QString& sel, const QString& total) {
    // A status arriving after the switch to the view page would overwrite the picture's texts,
    // since both pages share these three labels.
    if (stack->currentIndex() != LIST_PAGE)
        return;
    lbl_index->setText(dims);
    lbl_dims->setText(sel);
    lbl_size->setText(total);
}

int MainWindow::_bits() const {
    if (_reduced_shown)
        return _file_bits;
    const QImage& image = _history.image();
    const int depth = image.depth();
    // A 32-bit image without alpha carries an unused byte per pixel and is reported as 24; with
    // alpha it stays 32, and an 8-bit image stays 8.
    return depth == 32 && !image.hasAlphaChannel() ? 24 : depth;
}

} // namespace glimra
