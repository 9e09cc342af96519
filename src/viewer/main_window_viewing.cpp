// The image list of the open folder and the loading of its entries.
#include "app/main_window.h"

#include "app/settings.h"
#include "filecmds/plain_message.h"
#include "integration/platform.h"
#include "viewer/decode_service.h"
#include "viewer/display_color.h"
#include "viewer/image_list.h"
#include "viewer/image_view.h"
#include "viewer/paths.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>
#include <QMovie>
#include <QRegion>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>

#include <utility>

namespace glimra {

namespace {

const QString UNREADABLE_PREFIX = QStringLiteral("열 수 없음: ");

// The failure of the file shown before would stand over the picture now shown.
void end_failure_message(QStatusBar* bar) {
    if (bar->currentMessage().startsWith(UNREADABLE_PREFIX))
        bar->clearMessage();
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
    const QString dir = folder_of(abs, is_folder);
    const QString target = is_folder ? QString() : abs;

    if (!confirm_discard())
        return;
    folder = dir;

    // The picture asked for is decoded while its folder is read and sorted,
    // which takes longer than the decode in a folder of thousands.
    if (_opening_job)
        _decoder->cancel(_opening_job);
    _opening_job = 0;
    if (!target.isEmpty() && info.isFile()) {
        _opening_path = target;
        // Started at launch, before the window was made: waited for, not repeated.
        _opening_job = _decoder->submit({target, DecodePurpose::View, _view_bound(), 0,
                                         take_head_start(target), display_color_space(view)});
    }

    // A launch has read and sorted it meanwhile.
    std::optional<SortedFolder> ahead = take_listing_ahead(dir);
    const SortedFolder listing = ahead ? std::move(*ahead) : sorted_folder(dir);
    if (!listing.error.isEmpty()) {
        if (_opening_job)
            _decoder->cancel(std::exchange(_opening_job, 0));
        // A folder's name is text, whatever tags it holds.
        plain_message(this, QMessageBox::Warning, QString::fromLatin1(APP_NAME),
                      QStringLiteral("%1\n%2").arg(dir, listing.error));
        return;
    }
    const QStringList names = image_names(listing);
    const QString prefix = dir.endsWith(QDir::separator()) ? dir : dir + QDir::separator();
    const QString was = current_path();
    files.clear();
    for (const QString& n : names)
        files << prefix + n;
    // The old position would name another folder's file, and the picture on the
    // canvas would be kept for read-ahead under that file's name.
    index = int(files.indexOf(was));

    const qsizetype found = target.isEmpty() ? -1 : find_path(files, target);
    // A file the list leaves out (not an image) opens the folder's first picture.
    if (_opening_job && found < 0)
        _decoder->cancel(std::exchange(_opening_job, 0));
    else if (_opening_job)
        _opening_path = files[found];
    if (files.isEmpty()) {
        _clear_image();
        if (target.isEmpty())
            toggle_list(true);
        return;
    }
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
    _direction = delta < 0 ? -1 : 1;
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
    const QString left = current_path();
    index = std::clamp(i, 0, int(files.size()) - 1);
    _stop_movie();
    // Taken out before the picture being left goes in, so the budget cannot push it out.
    const ReadyPicture ready =
        left != current_path() ? _preload.take(current_path()) : ReadyPicture();
    // The picture being left is a neighbour now: kept, it makes going back instant.
    if (_history.has_image() && !_history.modified() && !_reduced_shown && !left.isEmpty() &&
        left != current_path()) {
        QStringList keep;
        for (int p : preload_positions(index, int(files.size()), _direction))
            keep << files[p];
        // A saved edit is no longer what the screen got at load; its picture is
        // made again when it is shown.
        const QImage& working = _history.image();
        const bool same = working.cacheKey() == _shown_of;
        if (keep.contains(left))
            _preload.insert(
                left, {working, same ? _shown : QImage(), same ? _shown_space : QColorSpace()},
                keep);
    }
    _shown = QImage();
    _shown_of = 0;
    _history.clear();
    _reduced_shown = false;
    _file_size = QSize();
    _file_bits = 0;
    _request_view(ready);
    // The title and the index follow the position at once, the picture when it is decoded.
    _update_ui();
}

void MainWindow::_drop_view_jobs() {
    if (_view_job) {
        // A running decode cannot be stopped; the newest position waits for it
        // rather than adding one more decode beside it.
        if (_decoder->withdraw(_view_job)) {
            if (const QString path = _preload_jobs.key(_view_job); !path.isEmpty())
                _preload_jobs.remove(path);
        } else if (_decoder->pending(_view_job)) {
            if (_preload_jobs.key(_view_job).isEmpty()) {
                if (_stale_job)
                    _decoder->cancel(_stale_job);
                _stale_job = _view_job;
            }
        }
        // An adopted read-ahead goes on as a read-ahead.
        _view_job = 0;
    }
    if (_full_job) {
        _decoder->cancel(_full_job);
        _full_job = 0;
    }
    _view_waiting = false;
}

void MainWindow::_request_view(const ReadyPicture& ready) {
    _drop_view_jobs();
    const QString path = current_path();
    if (path.isEmpty())
        return;
    const ReadyPicture cached = ready.isNull() ? _preload.take(path) : ready;
    if (const quint64 opening = std::exchange(_opening_job, 0)) {
        if (_opening_path == path && cached.isNull()) {
            _view_job = opening;
            return;
        }
        _decoder->cancel(opening);
    }
    if (!cached.isNull()) {
        _show_full(cached, false);
        return;
    }
    // A read-ahead of this very file is waited for, not decoded twice.
    if (const auto it = _preload_jobs.constFind(path); it != _preload_jobs.cend()) {
        _view_job = it.value();
        return;
    }
    if (_stale_job) {
        _view_waiting = true;
        return;
    }
    _submit_view();
}

QSize MainWindow::_view_bound() const {
    const qreal dpr = view->devicePixelRatioF();
    QSize canvas = view->viewport()->size();
    // Hidden or not laid out yet: the window's own size stands in.
    if (canvas.width() < 64 || canvas.height() < 64)
        canvas = size();
    return QSize(qRound(canvas.width() * dpr), qRound(canvas.height() * dpr));
}

void MainWindow::_submit_view() {
    _view_waiting = false;
    _view_job = _decoder->submit(
        {current_path(), DecodePurpose::View, _view_bound(), index, {}, display_color_space(view)});
}

void MainWindow::_on_decoded(const DecodeResult& r) {
    const QString path = r.request.path;
    const Decoded& d = r.decoded;
    if (r.id == _stale_job) {
        _stale_job = 0;
        if (_view_waiting)
            _submit_view();
        return;
    }
    if (r.request.purpose == DecodePurpose::Preload) {
        _preload_jobs.remove(path);
        if (r.id != _view_job) {
            // Only what is still a neighbour of the current position is kept.
            const QList<int> around = preload_positions(index, int(files.size()), _direction);
            for (int p : around)
                if (files[p] == path && !d.image.isNull())
                    _preload.insert(path, {d.image, d.shown, r.request.display});
            return;
        }
    }
    if (path != current_path())
        return;
    if (r.id == _full_job) {
        _full_job = 0;
        if (d.image.isNull()) {
            _show_unreadable(d.error);
            return;
        }
        _show_full({d.image, d.shown, r.request.display}, true);
        return;
    }
    if (r.id != _view_job)
        return;
    _view_job = 0;
    if (d.animated) {
        movie = new QMovie(path, QByteArray(), this);
        connect(movie, &QMovie::frameChanged, this, &MainWindow::_on_movie_frame);
        movie->jumpToFrame(0);
        _history.load(movie->currentImage());
        view->set_pixmap(_display_pixmap(movie->currentImage()));
        movie->start();
        end_failure_message(statusBar());
        _update_ui();
        return;
    }
    if (d.image.isNull()) {
        _show_unreadable(d.error);
        return;
    }
    const ReadyPicture picture{d.image, d.shown, r.request.display};
    if (!d.reduced) {
        _show_full(picture, false);
        return;
    }
    // The reduced picture stands in at the file's own size in scene pixels, so
    // the full one replaces it without moving or changing the zoom. The decode
    // worker gave it that ratio already; set here, it would copy the picture.
    QPixmap pm = QPixmap::fromImage(shown_for(picture, display_color_space(view)));
    pm.setDevicePixelRatio(qreal(d.image.width()) / d.full_size.width());
    view->set_pixmap(pm);
    // Behind the browser the full image waits until the canvas is shown or an
    // edit asks for it. On the canvas the reduced picture goes on screen first,
    // before the toolbar and the status bar catch up with it: the full decode
    // starting beside that paint would hold the frame back.
    const bool on_canvas = stack->currentIndex() != LIST_PAGE && isVisible();
    if (on_canvas)
        view->viewport()->repaint();
    end_failure_message(statusBar());
    _reduced_shown = true;
    _file_size = d.full_size;
    _file_bits = d.bits;
    _update_ui();
    if (stack->currentIndex() != LIST_PAGE) {
        if (on_canvas) {
            QRegion rest(rect());
            rest -= QRect(view->viewport()->mapTo(this, QPoint()), view->viewport()->size());
            repaint(rest);
        }
        _submit_full();
    }
}

void MainWindow::_submit_full() {
    if (_reduced_shown && !_full_job)
        _full_job = _decoder->submit(
            {current_path(), DecodePurpose::Full, QSize(), index, {}, display_color_space(view)});
}

void MainWindow::_resume_view() {
    if (_reduced_shown)
        _submit_full();
    else
        _preload_neighbours();
}

void MainWindow::_show_full(const ReadyPicture& picture, bool replace_reduced) {
    _history.load(picture.image);
    _shown_space = display_color_space(view);
    _shown = shown_for(picture, _shown_space);
    _shown_of = _history.image().cacheKey();
    if (replace_reduced)
        view->set_full_source(_shown);
    else
        view->set_pixmap(QPixmap::fromImage(_shown));
    end_failure_message(statusBar());
    _reduced_shown = false;
    _file_size = QSize();
    _file_bits = 0;
    _update_ui();
    _preload_neighbours();
}

void MainWindow::_preload_neighbours() {
    // The browser shows no picture: what it would read ahead waits for the canvas.
    if (files.size() < 2 || !_history.has_image() || stack->currentIndex() == LIST_PAGE)
        return;
    QStringList wanted;
    for (int p : preload_positions(index, int(files.size()), _direction))
        wanted << files[p];
    _preload.set_budget(preload_budget(ReadyPicture{_history.image(), _shown, {}}.bytes()));
    _preload.retain(wanted);
    for (auto it = _preload_jobs.begin(); it != _preload_jobs.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        _decoder->cancel(it.value());
        it = _preload_jobs.erase(it);
    }
    for (const QString& path : std::as_const(wanted))
        if (!_preload_jobs.contains(path) && !_preload.contains(path))
            _preload_jobs.insert(
                path,
                _decoder->submit(
                    {path, DecodePurpose::Preload, QSize(), index, {}, display_color_space(view)}));
}

void MainWindow::_ensure_full() {
    if (_stale_job && _view_waiting)
        _on_decoded(_decoder->take(_stale_job));
    if (_view_job && _decoder->pending(_view_job)) {
        if (const QString path = _preload_jobs.key(_view_job); !path.isEmpty())
            _preload_jobs.remove(path);
        _on_decoded(_decoder->take(_view_job));
    }
    _submit_full();
    if (_full_job && _decoder->pending(_full_job))
        _on_decoded(_decoder->take(_full_job));
}

void MainWindow::_show_unreadable(const QString& error) {
    _clear_image(true);
    statusBar()->showMessage(UNREADABLE_PREFIX + error, 4000);
    _update_ui();
}

void MainWindow::_clear_image(bool keep_files) {
    _stop_movie();
    _drop_view_jobs();
    _reduced_shown = false;
    if (!keep_files)
        index = -1;
    _history.clear();
    _shown = QImage();
    _shown_of = 0;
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
