#pragma once

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTransform>

#include "editing/edit_history.h"
#include "viewer/preload_cache.h"

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QMovie;
class QPixmap;
class QStackedWidget;
class QSystemTrayIcon;
class QTimer;
class QToolBar;

namespace glimra {

namespace test {
struct TestAccess;
}

class Browser;
class DecodeService;
class ImageView;
struct DecodeResult;
class UpdateChecker;

// The one top-level window. It owns the viewing state and every other object;
// its operations live in the folders of the subsystems that own them.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    // Single-instance hand-off.
    void handle_message(const QStringList& args);

    // View modes.
    void toggle_list(std::optional<bool> on = std::nullopt);
    void toggle_fullscreen();
    void toggle_slideshow(std::optional<bool> on = std::nullopt);
    void show_help();

    // Image list and loading.
    void open_path(const QString& path);
    void open_dialog();
    void open_folder_dialog();
    QString current_path() const;
    void step(int delta);
    void load_index(int i, bool force = false);

    // Edit mode, undo and saving.
    void toggle_edit(std::optional<bool> on = std::nullopt);
    void undo();
    bool save();
    bool save_as();
    bool confirm_discard();

    // Image operations.
    void transform_image(const QTransform& t);
    void grayscale();
    void crop_selection();
    void mosaic_selection();
    void blur_selection();

    // File commands and capture.
    void copy_image();
    void delete_current();
    void rename_current();
    void reveal_in_explorer();
    void show_info();
    void capture_screen();

    // Tray residency, default viewer, updates, about.
    void bring_to_front();
    void quit_app();
    void maybe_ask_default_viewer();
    void check_update(bool manual = true);
    void show_about();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    friend struct test::TestAccess;

    // Viewing state.
    QStringList files;
    QString folder;
    int index = -1;
    // The working image, its undo history and whether it has unsaved edits.
    EditHistory _history;
    QMovie* movie = nullptr;
    bool _was_maximized = false;

    // Decoding off the GUI thread (viewer/main_window_viewing.cpp).
    DecodeService* _decoder = nullptr;
    PreloadCache _preload;
    // The current position's first decode (reduced when the file is larger
    // than the canvas) and the full one that follows a reduced picture.
    quint64 _view_job = 0;
    quint64 _full_job = 0;
    // A first decode for a position already left that still runs: the newest
    // position waits for it, so passed-over positions never pile up.
    quint64 _stale_job = 0;
    bool _view_waiting = false;
    // The first decode of a file opened by path, started before its folder is
    // listed and sorted; its position takes it over.
    quint64 _opening_job = 0;
    QString _opening_path;
    // Read-ahead decodes in flight, by path.
    QHash<QString, quint64> _preload_jobs;
    int _direction = 1;
    // A reduced picture is on the canvas; the working image is not in yet.
    bool _reduced_shown = false;
    // The file's own size and bits, shown while its picture is reduced.
    QSize _file_size;
    int _file_bits = 0;
    // What the screen got of the working image as loaded, and the cache key of
    // that image; kept so the picture left behind goes to the read-ahead cache
    // without converting it again.
    QImage _shown;
    QColorSpace _shown_space;
    qint64 _shown_of = 0;

    // Start-up work the first paint does not need waits until the window has
    // been painted once (app/main_window.cpp).
    bool _startup_pending = true;
    int _startup_steps_done = 0;
    bool _first_paint_seen = false;
    QIcon _window_logo;

    // Children. The central stack shows the canvas or the browser; the browser
    // is made when list mode first needs it (_ensure_browser).
    static constexpr int VIEW_PAGE = 0;
    static constexpr int LIST_PAGE = 1;
    ImageView* view = nullptr;
    Browser* browser = nullptr;
    QStackedWidget* stack = nullptr;
    QTimer* slide_timer = nullptr;

    // Commands (app/main_window_actions.cpp).
    QAction* a_open = nullptr;
    QAction* a_list = nullptr;
    QAction* a_full = nullptr;
    QAction* a_slide = nullptr;
    QAction* a_rotl = nullptr;
    QAction* a_rotr = nullptr;
    QAction* a_zout = nullptr;
    QAction* a_zin = nullptr;
    QAction* a_actual = nullptr;
    QAction* a_fit = nullptr;
    QAction* a_copy = nullptr;
    QAction* a_del = nullptr;
    QAction* a_rename = nullptr;
    QAction* a_edit = nullptr;
    QAction* a_capture = nullptr;
    QAction* a_crop = nullptr;
    QAction* a_mosaic = nullptr;
    QAction* a_blur = nullptr;
    QAction* a_undo = nullptr;
    QAction* a_save = nullptr;
    QAction* a_saveas = nullptr;
    QAction* a_edit_close = nullptr;
    QAction* a_more = nullptr;
    QAction* a_quit = nullptr;
    QAction* a_close_window = nullptr;
    QAction* a_autostart = nullptr;
    QAction* a_tray_close = nullptr;
    QAction* a_update_notify = nullptr;
    QMenu* more_menu = nullptr;
    QToolBar* main_tb = nullptr;
    QToolBar* edit_tb = nullptr;

    // Status bar (app/main_window_status.cpp).
    QLabel* lbl_index = nullptr;
    QLabel* lbl_dims = nullptr;
    QLabel* lbl_size = nullptr;
    QLabel* lbl_zoom = nullptr;
    QLabel* lbl_pos = nullptr;
    QLabel* lbl_rgb = nullptr;
    QLabel* swatch = nullptr;

    // Residency (integration/).
    bool _quitting = false;
    bool _tray_notified = false;
    QSystemTrayIcon* tray = nullptr;
    UpdateChecker* updater = nullptr;
    std::optional<QVariantMap> _update_info;
    // The desktop's tray as the window sees it; tests stand in for a tray host here.
    std::function<bool()> _tray_available;
    std::function<void(const QString& title, const QString& text, int ms)> _show_balloon;

    // Status bar and title.
    void _build_statusbar();
    void _update_ui();
    void _on_mouse_info(int x, int y);
    void _on_browser_status(const QString& dims, const QString& sel, const QString& total);
    int _bits() const;
    void _on_zoom_changed(double factor);

    // Commands, toolbars and menus.
    // One row of the command table (app/main_window_actions.cpp).
    struct Command;
    static QList<Command> _command_table();
    // The glyphs of the main toolbar, painted on the icon thread while the
    // canvas is made; _build_actions takes them.
    void _paint_glyphs_ahead();
    void _add_command(const Command& c);
    void _build_actions();
    // Icons of what the first paint does not show.
    QList<std::function<void()>> _later_icons;
    // The hidden edit toolbar and those icons, made by _finish_startup or as
    // soon as edit mode needs them; until then edit_tb is null.
    void _build_hidden_parts();
    // Once, if the glyphs served at start were from an older icon theme.
    void _correct_stale_glyphs();
    bool _stale_glyphs_corrected = false;
    // Paints one of _later_icons; true while more remain.
    bool _paint_later_icon();
    void _build_toolbars();
    void _build_edit_toolbar();
    void _name_extension_button(QToolBar* tb);

    void _open_from_browser(const QString& path);

    // Builds what start-up left for after the first paint, once: the icons of
    // the hidden edit toolbar and menu, the tray icon and the update checker.
    void _finish_startup();
    // The same, one part per turn of the event loop; what a command needs at
    // once still comes from _finish_startup.
    void _finish_startup_in_turns();
    // One part; false when, in turns, it must wait for the icon thread first.
    bool _startup_step(bool in_turns);
    // Building the browser takes longer than a frame, and a picture arriving
    // meanwhile would wait for it: it is made on the first switch to list mode.
    Browser* _ensure_browser();

    // Asks for the current position's picture: from the read-ahead cache at
    // once, from a read-ahead in flight, or from a new decode.
    void _request_view(const ReadyPicture& ready = {});
    void _submit_view();
    // The first decode's bound: the canvas in device pixels.
    QSize _view_bound() const;
    void _on_decoded(const DecodeResult& r);
    // Makes a full image the working image and shows it.
    void _show_full(const ReadyPicture& picture, bool replace_reduced);
    void _preload_neighbours();
    // The full decode after a reduced picture, once it is wanted.
    void _submit_full();
    // The canvas is back: what waited behind the browser goes on.
    void _resume_view();
    void _drop_view_jobs();
    // Waits for the current position's full image when a decode is in flight;
    // edits, saves and actual size work on it.
    void _ensure_full();

    void _clear_image(bool keep_files = false);
    void _stop_movie();
    void _on_movie_frame(int frame);
    // The failure branch of load_index: empty canvas, index kept, status message.
    void _show_unreadable(const QString& error);
    // What the canvas shows of an image: converted into the display's colour space.
    QPixmap _display_pixmap(const QImage& image) const;

    std::optional<QRect> _selection_or_warn();
    void _ensure_static();
    // Makes the edited image current (see EditHistory::push) and shows it.
    void _push(const QImage& new_image, bool keep_view = false);
    // Shows the working image after the history changed it.
    void _show_history(bool keep_view);
    bool _write(const QString& path);
    QImage _paint_region(const QRect& r, const QImage& patch) const;

    QStringList _target_paths() const;
    void _after_files_changed(const QString& old_current);
    void _do_capture();
    // The part of a capture after the grab: save, open in edit mode, report.
    void _store_capture(const QPixmap& shot);

    void _setup_resident();
    // Creates the tray icon, then its menu, then shows it, a part per call;
    // true while parts remain. Called by _finish_startup.
    bool _setup_tray_part();
    void _toggle_autostart(bool on);
    // Creates, wires and starts the update checker; called once by _finish_startup.
    void _setup_updater();
    void _on_update_available(const QVariantMap& info, bool manual);
    void _on_tray_message_clicked();
    void _show_update_dialog();
};

} // namespace glimra
