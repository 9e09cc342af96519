/*
 * Shows a modal box with rich text and a logo painted at the window's own pixel ratio, returning
 * once it closes.
 */
#include "app/main_window.h"

#include "app/texts.h"
#include "branding/icons.h"

#include <QMessageBox>

namespace glimra {

void MainWindow::show_about() {
    QMessageBox box(this);
    box.setWindowTitle(about_title());
    box.setIconPixmap(make_logo(80, devicePixelRatioF()));
    box.setTextFormat(Qt::RichText);
    box.setText(about_text());
    box.exec();
}

} // namespace glimra
