#pragma once

#include <QApplication>
#include <QColor>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/main_window.h"
#include "browser/browser.h"
#include "browser/card_delegate.h"
#include "browser/preview_label.h"
#include "viewer/image_view.h"

#include <functional>
#include <utility>

namespace glimra::test {

// The one door through which tests see the internals of the program's classes,
// which befriend it. TestAccess::NAME(obj) is obj's member NAME (by reference,
// from an object or a pointer to one); for member functions it calls them.
#define GLIMRA_TEST_MEMBER(name)                                                                   \
    template <class C> static auto& name(C& o) {                                                   \
        return o.name;                                                                             \
    }                                                                                              \
    template <class C> static auto& name(C* o) {                                                   \
        return o->name;                                                                            \
    }
#define GLIMRA_TEST_METHOD(name)                                                                   \
    template <class C, class... A> static decltype(auto) name(C& o, A&&... a) {                    \
        return o.name(std::forward<A>(a)...);                                                      \
    }

struct TestAccess {
    // MainWindow: viewing state and children.
    GLIMRA_TEST_MEMBER(files)
    GLIMRA_TEST_MEMBER(folder)
    GLIMRA_TEST_MEMBER(index)
    GLIMRA_TEST_MEMBER(movie)
    GLIMRA_TEST_MEMBER(_history)
    GLIMRA_TEST_MEMBER(_was_maximized)
    GLIMRA_TEST_MEMBER(view)
    // The tray icon and the update checker come after the first paint; their
    // accessors wait for that rather than building them, so a start-up that
    // never finishes fails where they are first used. The browser is made on
    // first use, as list mode makes it.
    static bool startup_finished(MainWindow& w) {
        return QTest::qWaitFor([&w] { return !w._startup_pending; }, 5000);
    }
    template <class M> static M& after_startup(MainWindow& w, M& member) {
        if (!startup_finished(w))
            qFatal("the window never finished its start-up");
        return member;
    }
    static Browser*& browser(MainWindow& w) {
        w._ensure_browser();
        return w.browser;
    }
    GLIMRA_TEST_MEMBER(stack)
    GLIMRA_TEST_MEMBER(slide_timer)
    static const QImage& image(const MainWindow& w) { return w._history.image(); }
    // Waits until the current position's picture has come back from the decode
    // service in full (or failed); false when it never does.
    static bool settle(MainWindow& w) {
        return QTest::qWaitFor(
            [&w] { return !w._view_job && !w._full_job && !w._view_waiting && !w._stale_job; },
            10000);
    }
    GLIMRA_TEST_MEMBER(_decoder)
    GLIMRA_TEST_MEMBER(_preload)
    GLIMRA_TEST_MEMBER(_preload_jobs)
    GLIMRA_TEST_MEMBER(_reduced_shown)
    GLIMRA_TEST_MEMBER(_view_job)
    GLIMRA_TEST_MEMBER(_full_job)
    static bool modified(const MainWindow& w) { return w._history.modified(); }
    static const QList<QImage>& undo_stack(const MainWindow& w) { return w._history.undo_stack(); }

    // MainWindow: commands, bars and residency.
    GLIMRA_TEST_MEMBER(a_open)
    GLIMRA_TEST_MEMBER(a_list)
    GLIMRA_TEST_MEMBER(a_full)
    GLIMRA_TEST_MEMBER(a_slide)
    GLIMRA_TEST_MEMBER(a_rotl)
    GLIMRA_TEST_MEMBER(a_rotr)
    GLIMRA_TEST_MEMBER(a_zout)
    GLIMRA_TEST_MEMBER(a_zin)
    GLIMRA_TEST_MEMBER(a_actual)
    GLIMRA_TEST_MEMBER(a_fit)
    GLIMRA_TEST_MEMBER(a_copy)
    GLIMRA_TEST_MEMBER(a_del)
    GLIMRA_TEST_MEMBER(a_rename)
    GLIMRA_TEST_MEMBER(a_edit)
    GLIMRA_TEST_MEMBER(a_capture)
    GLIMRA_TEST_MEMBER(a_crop)
    GLIMRA_TEST_MEMBER(a_mosaic)
    GLIMRA_TEST_MEMBER(a_blur)
    GLIMRA_TEST_MEMBER(a_undo)
    GLIMRA_TEST_MEMBER(a_save)
    GLIMRA_TEST_MEMBER(a_saveas)
    GLIMRA_TEST_MEMBER(a_edit_close)
    GLIMRA_TEST_MEMBER(a_more)
    GLIMRA_TEST_MEMBER(a_quit)
    GLIMRA_TEST_MEMBER(a_close_window)
    GLIMRA_TEST_MEMBER(a_autostart)
    GLIMRA_TEST_MEMBER(a_tray_close)
    GLIMRA_TEST_MEMBER(a_update_notify)
    GLIMRA_TEST_MEMBER(more_menu)
    GLIMRA_TEST_MEMBER(main_tb)
    GLIMRA_TEST_MEMBER(lbl_index)
    GLIMRA_TEST_MEMBER(lbl_dims)
    GLIMRA_TEST_MEMBER(lbl_size)
    GLIMRA_TEST_MEMBER(lbl_zoom)
    GLIMRA_TEST_MEMBER(lbl_pos)
    GLIMRA_TEST_MEMBER(lbl_rgb)
    GLIMRA_TEST_MEMBER(swatch)
    GLIMRA_TEST_MEMBER(_quitting)
    GLIMRA_TEST_MEMBER(_tray_notified)
    static QSystemTrayIcon*& tray(MainWindow& w) { return after_startup(w, w.tray); }
    static QToolBar*& edit_tb(MainWindow& w) { return after_startup(w, w.edit_tb); }
    static UpdateChecker*& updater(MainWindow& w) { return after_startup(w, w.updater); }
    GLIMRA_TEST_MEMBER(_update_info)
    GLIMRA_TEST_MEMBER(_tray_available)
    GLIMRA_TEST_MEMBER(_show_balloon)
    GLIMRA_TEST_METHOD(_update_ui)
    GLIMRA_TEST_METHOD(_clear_image)
    GLIMRA_TEST_METHOD(_push)
    GLIMRA_TEST_METHOD(_paint_region)
    GLIMRA_TEST_METHOD(_bits)
    GLIMRA_TEST_METHOD(_target_paths)
    GLIMRA_TEST_METHOD(_after_files_changed)
    GLIMRA_TEST_METHOD(_store_capture)

    // ImageView.
    GLIMRA_TEST_MEMBER(_scene)
    GLIMRA_TEST_MEMBER(item)
    GLIMRA_TEST_MEMBER(hint)
    GLIMRA_TEST_MEMBER(logo)
    GLIMRA_TEST_MEMBER(brand)
    GLIMRA_TEST_MEMBER(sel_item)
    GLIMRA_TEST_MEMBER(_fit_mode)
    GLIMRA_TEST_MEMBER(_drag_start)
    GLIMRA_TEST_METHOD(_apply_scale)
    GLIMRA_TEST_METHOD(_clamp)

    // Browser (folder as above).
    GLIMRA_TEST_MEMBER(history)
    GLIMRA_TEST_MEMBER(hpos)
    GLIMRA_TEST_MEMBER(thumb)
    GLIMRA_TEST_MEMBER(_queue)
    GLIMRA_TEST_MEMBER(_pending)
    GLIMRA_TEST_MEMBER(_ready)
    GLIMRA_TEST_MEMBER(_thumb_jobs)
    GLIMRA_TEST_MEMBER(_preview_job)
    GLIMRA_TEST_METHOD(_rerank)
    GLIMRA_TEST_MEMBER(_paused)
    // Whether thumbnails are still to go on cards while the browser is shown.
    static bool loading(const Browser& b) { return b._loading(); }
    static bool loading(const Browser* b) { return b->_loading(); }
    GLIMRA_TEST_MEMBER(_listing)
    GLIMRA_TEST_MEMBER(_fill_timer)
    // Whether a large folder's cards are all on the grid.
    static bool listed(const Browser& b) { return !b._listing && !b._fill_timer->isActive(); }
    GLIMRA_TEST_MEMBER(folder_icon)
    GLIMRA_TEST_MEMBER(b_back)
    GLIMRA_TEST_MEMBER(b_fwd)
    GLIMRA_TEST_MEMBER(b_up)
    GLIMRA_TEST_MEMBER(b_smaller)
    GLIMRA_TEST_MEMBER(b_larger)
    GLIMRA_TEST_MEMBER(addr)
    GLIMRA_TEST_MEMBER(slider)
    GLIMRA_TEST_MEMBER(fs)
    GLIMRA_TEST_MEMBER(tree)
    GLIMRA_TEST_MEMBER(grid)
    GLIMRA_TEST_MEMBER(splitter)
    GLIMRA_TEST_MEMBER(preview)
    GLIMRA_TEST_METHOD(_add)
    GLIMRA_TEST_METHOD(_activate)
    GLIMRA_TEST_METHOD(_load_some)
    GLIMRA_TEST_METHOD(_update_preview)

    // PreviewLabel, CardDelegate and StripPainter.
    GLIMRA_TEST_MEMBER(_pm)
    GLIMRA_TEST_MEMBER(_painted)
    GLIMRA_TEST_MEMBER(_strips)
    GLIMRA_TEST_METHOD(_rescale)
    GLIMRA_TEST_METHOD(_elided)
    static void badge(QPainter* p, const QRectF& card, const QString& text) {
        CardDelegate::_badge(p, card, text);
    }

    // UpdateChecker and UpdateDialog.
    GLIMRA_TEST_MEMBER(url)
    GLIMRA_TEST_MEMBER(network)
    GLIMRA_TEST_MEMBER(timer)
    GLIMRA_TEST_MEMBER(_transfer_timeout_ms)
    GLIMRA_TEST_MEMBER(_now)
    GLIMRA_TEST_METHOD(_maybe_check)
    GLIMRA_TEST_MEMBER(version)
    GLIMRA_TEST_METHOD(_skip)
};

#undef GLIMRA_TEST_MEMBER
#undef GLIMRA_TEST_METHOD

using TA = TestAccess;

// Points the settings store, the standard folders and the runtime folder at a
// private, empty place, so no test touches the user's own settings or instance.
void isolate_environment();

// Writes a solid image file and returns its absolute path.
QString write_image(const QString& dir, const QString& name, QSize size = QSize(40, 30),
                    QColor color = Qt::red, const char* format = nullptr);

// Writes raw bytes and returns the absolute path.
QString write_bytes(const QString& dir, const QString& name, const QByteArray& bytes);

// A JPEG (as the image writer makes it: pixels already turned, no EXIF) with an
// EXIF block in front naming orientation `value` (1 to 8), as cameras write it.
QByteArray with_exif_orientation(const QByteArray& jpeg, int value);

bool running_as_root();

// What a reader sees of `text` in a label or box of `format`: automatic
// detection renders anything that looks like markup, and drops its tags.
QString text_as_shown(const QString& text, Qt::TextFormat format);

// Answers every message box, file dialog and text input dialog that comes up
// while it lives, and records what each showed. A box gets `button` (rejected
// when it has none such); a file dialog chooses `file`, or is cancelled when
// that is empty; an input dialog gets the text of answer_input, or is
// cancelled; a branded dialog is rejected.
class ModalAnswerer : public QObject {
public:
    struct Box {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        Qt::TextFormat format = Qt::AutoText;
        QSize icon_size;
        QList<QMessageBox::StandardButton> buttons;
        // Whether the watched window was shown and not minimized meanwhile.
        bool window_in_view = false;
        QWidget* parent = nullptr;
    };
    struct Dialog {
        // `start` is the file or folder the dialog offered first.
        QString title, directory, start;
        QStringList filters;
    };

    struct Input {
        QString title, label, prefilled;
    };

    explicit ModalAnswerer(QMessageBox::StandardButton button = QMessageBox::Ok,
                           const QString& file = {});
    // Text input dialogs get `text`; without it (or with a null text) they are
    // cancelled.
    void answer_input(const QString& text) { _input = text; }
    // Notes for every box whether this window was in view when it came up.
    void watch(QWidget* window) { _window = window; }

    QList<Box> boxes;
    QList<Dialog> dialogs;
    // Branded dialogs: their headings and parents.
    QStringList other_titles;
    QList<QWidget*> other_parents;
    QList<Input> inputs;
    QStringList box_titles() const;
    QStringList box_texts() const;
    QStringList dialog_titles() const;
    QStringList dialog_starts() const;
    QList<bool> windows_in_view() const;

private:
    void poll();

    QPointer<QWidget> _window;
    QMessageBox::StandardButton _button;
    QString _file;
    QString _input;
    QTimer _timer;
};

// A 40 x 30 JPEG as a camera writes it: stored sideways with orientation 6, an
// Adobe RGB profile, EXIF with the date taken, GPS position and an embedded
// thumbnail, IPTC and XMP. Shown upright it is 30 x 40.
QString write_camera_jpeg(const QString& dir, const QString& name);

// Runs ImageMagick's convert with `args` (the last one the output name in
// `dir`) and returns the output's absolute path; empty when it failed.
QString convert_with_imagemagick(const QString& dir, QStringList args);

// While alive, this thread is held to permission bits even as root: the
// capabilities that override them leave its effective set. Does nothing for
// other users, who are held to them anyway.
class PermissionBitsApply {
public:
    PermissionBitsApply();
    ~PermissionBitsApply();
    PermissionBitsApply(const PermissionBitsApply&) = delete;
    PermissionBitsApply& operator=(const PermissionBitsApply&) = delete;
    // False when root could not give up the override.
    bool active() const { return _active; }

private:
    bool _active = true;
    bool _dropped = false;
    quint32 _old_effective = 0;
};

// A stand-in file manager on the session bus: owns org.freedesktop.FileManager1
// while alive and records the URIs that ShowItems was asked to show.
class FileManagerStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    FileManagerStandIn();
    ~FileManagerStandIn() override;
    // False without a session bus or when another owner holds the name.
    bool registered() const { return _registered; }
    QStringList shown;

public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString& startup_id);

private:
    bool _registered = false;
};

#ifdef Q_OS_UNIX
// While alive, writes past `bytes` fail as on a full disk, for root as well.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool active() const { return _active; }

private:
    bool _active = false;
    qint64 _old_cur = 0;
    void (*_old_handler)(int) = nullptr;
};
#endif

} // namespace glimra::test

#define GLIMRA_TEST_MAIN(TestClass)                                                                \
    int main(int argc, char** argv) {                                                              \
        glimra::test::isolate_environment();                                                       \
        QApplication app(argc, argv);                                                              \
        TestClass tc;                                                                              \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
