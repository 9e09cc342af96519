// The image list of the open folder and the loading of its entries.
#include "app/main_window.h"

#include "app/settings.h"
#include "integration/platform.h"
#include "viewer/display_color.h"
#include "viewer/image_list.h"
#include "viewer/image_view.h"
#include "viewer/paths.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>
#include <QMovie>
#include <QStatusBar>
#include <QTimer>

namespace glimra {

namespace {

QStringList image_names(const FolderListing& listing) {
    QStringList names;
    for (const FolderEntry& e : listing.entries)
        if (is_image(e.name))
            names << e.name;
    sort_natural(names);
    return names;
}

} // namespace

QString MainWindow::current_path() const {
    return index >= 0 && index < files.size() ? files[index] : QString();
}

void MainWindow::open_path(const QString& path) {
    const QString abs = normalize_path(path);
    const QFileInfo info(abs);
    if (abs.isEmpty() || !info.exists())
        return;
    const bool is_folder = info.isDir();
    const QString dir = is_folder ? abs : QDir::toNativeSeparators(info.absolutePath());
    const QString target = is_folder ? QString() : abs;

    if (!confirm_discard())
        return;
    folder = dir;

    const FolderListing listing = list_folder(dir);
    if (!listing.error.isEmpty()) {
        QMessageBox::warning(this, QString::fromLatin1(APP_NAME),
                             QStringLiteral("%1\n%2").arg(dir, listing.error));
        return;
    }
    const QStringList names = image_names(listing);
    const QString prefix = dir.endsWith(QDir::separator()) ? dir : dir + QDir::separator();
    files.clear();
    for (const QString& n : names)
        files << prefix + n;

    if (files.isEmpty()) {
        _clear_image();
        if (target.isEmpty())
            toggle_list(true);
        return;
    }
    const qsizetype found = target.isEmpty() ? -1 : find_path(files, target);
    load_index(found < 0 ? 0 : int(found), true);
    if (target.isEmpty())
        toggle_list(true);
}

void MainWindow::open_dialog() {
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("이미지 열기"), folder,
                                                        open_dialog_filter(SUPPORTED()));
    if (!chosen.isEmpty())
        open_path(chosen);
}

void MainWindow::open_folder_dialog() {
    const QString chosen =
        QFileDialog::getExistingDirectory(this, QStringLiteral("폴더 열기"), folder);
    if (!chosen.isEmpty())
        open_path(chosen);
}

void MainWindow::step(int delta) {
    if (files.isEmpty())
        return;
    const int n = int(files.size());
    load_index(((index + delta) % n + n) % n);
}

void MainWindow::load_index(int i, bool force) {
    if (files.isEmpty())
        return;
    if (!force) {
        const QStringList asked_for = files;
        if (!confirm_discard()) {
            slide_timer->stop();
            a_slide->setChecked(false);
            return;
        }
        // Saving under another name from the question opened the written file
        // and its folder; the position asked for belonged to the old list.
        if (files != asked_for)
            return;
    }
    index = std::clamp(i, 0, int(files.size()) - 1);
    const QString path = files[index];
    _stop_movie();
    _history.clear();

    // Opening a FIFO or device to decode it would block the window for good, so
    // only regular files and folders (which fail at once) reach the reader.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile() && !info.isDir()) {
        _show_unreadable(QCoreApplication::translate("QImageReader", "Unable to read image data"));
        return;
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (reader.supportsAnimation() && reader.imageCount() > 1) {
        movie = new QMovie(path, QByteArray(), this);
        connect(movie, &QMovie::frameChanged, this, &MainWindow::_on_movie_frame);
        movie->jumpToFrame(0);
        _history.load(movie->currentImage());
        view->set_pixmap(_display_pixmap(movie->currentImage()));
        movie->start();
    } else {
        const QImage decoded = reader.read();
        if (decoded.isNull()) {
            _show_unreadable(reader.errorString());
            return;
        }
        _history.load(decoded);
        view->set_pixmap(_display_pixmap(decoded));
    }
    _update_ui();
}

void MainWindow::_show_unreadable(const QString& error) {
    _clear_image(true);
    statusBar()->showMessage(QStringLiteral("열 수 없음: %1").arg(error), 4000);
    _update_ui();
}

void MainWindow::_clear_image(bool keep_files) {
    _stop_movie();
    if (!keep_files)
        index = -1;
    _history.clear();
    view->set_pixmap(QPixmap());
    _update_ui();
}

void MainWindow::_stop_movie() {
    if (!movie)
        return;
    movie->stop();
    movie->disconnect(this);
    movie->deleteLater();
    movie = nullptr;
}

void MainWindow::_on_movie_frame(int frame) {
    Q_UNUSED(frame);
    if (!movie)
        return;
    _history.show_frame(movie->currentImage());
    view->update_frame(_display_pixmap(movie->currentImage()));
}

QPixmap MainWindow::_display_pixmap(const QImage& image) const {
    return QPixmap::fromImage(to_display(image, display_color_space(view)));
}

} // namespace glimra
