#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <thread>

class QFile;
class QGuiApplication;
class QWidget;

namespace glimra {

// What an entry of a folder is once links are followed. Other covers FIFOs,
// sockets, devices and links that lead nowhere: nothing to open as a picture.
enum class EntryKind { File, Folder, Other };

struct FolderEntry {
    QString name;
    EntryKind kind = EntryKind::Other;
};

// A folder's entries in the system's order (without . and ..), or the
// system's own text of why they could not be read.
struct FolderListing {
    QList<FolderEntry> entries;
    QString error;
};

// QDir hides a failed listing behind an empty result, so this goes through the
// platform's own directory API, which reports why it failed. An empty path
// lists nothing rather than the current directory.
FolderListing list_folder(const QString& folder);

// The program's identity for the desktop shell: the explicit AppUserModelID on
// Windows, the desktop file name elsewhere. Never fails start-up.
void set_app_identity();
void set_desktop_file_name(QGuiApplication& app);

// Reads the desktop's font configuration on a thread of its own while the
// display connection is being made, so the first text drawn finds it loaded.
// The result joins the thread when it goes; an empty thread where the system
// has nothing to read ahead.
std::jthread preload_font_configuration();

// Whether Qt will take its X11 platform plug-in, from QT_QPA_PLATFORM,
// WAYLAND_DISPLAY, XDG_SESSION_TYPE and DISPLAY: the one asked for by name, else
// Wayland in a Wayland session, else X11 where there is a display.
bool x11_platform_expected(const QByteArray& qpa_platform, const QByteArray& wayland_display,
                           const QByteArray& session_type, const QByteArray& display);

// Loads Qt's X11 platform plug-in, its compose input plug-in and the cursor
// library on a thread of their own, where Qt will use that platform, so the
// application object, made meanwhile, finds them loaded and bound instead of
// binding their symbols itself. An empty thread elsewhere.
std::jthread preload_display_libraries();

// Connects to the desktop's session bus on a thread of its own, so the screen
// reader bridge, which the first text asks for, finds the connection made.
// Then asks there whether a tray host is on the bus, which Qt asks once per
// process, in blocking round trips, when the first tray icon is made. Needs
// the application object; an empty thread where there is no such bus.
std::jthread preload_session_bus();
// Whether that thread is still asking for a tray host; false when it never ran.
bool tray_host_lookup_running();
// Returns once no thread asks for a tray host any more: a tray icon made on
// the window's thread must not ask at the same time.
void wait_for_tray_host_lookup();

// Makes the top-level `window`'s native window and its backing store at the
// window's size, then faults the store's pages in on a thread of its own, so
// the first paint writes into memory that is already mapped instead of taking
// a page fault every 4 KB. The pixels are never written. Call it just before
// the window is shown; the result joins the thread when it goes. An empty
// thread where the system has no such call.
std::jthread prepare_first_frame(QWidget& window);

// The core the calling thread runs on now; -1 where the system does not say.
int current_core();
// Moves the calling thread off `core`, the core of the thread that made it, as
// the first thing a start-up helper does. Placed beside its maker, a helper
// keeps the window's thread waiting for a core while most stand idle; once
// woken there, the window's thread waits out the helper's turn. Does nothing
// for -1, where `core` is the only one the process may use, or where threads
// have no cores of their own.
void leave_core(int core);
// Gives the calling thread every core the process may use again: threads made
// by a helper start with its cores, and one that outlives start-up must not.
void take_all_cores();

// Lowers the calling thread's scheduling priority for good, so background
// work such as decoding yields the processor to the window, the threads that
// help it paint and the display server. Does nothing where the system has no
// priority per thread.
void lower_thread_priority();

// Asks for short turns for the calling thread and, from a pool thread a moment
// later, for Qt's X event reader, so that either, woken by input, takes a core
// from a busy thread at once rather than at the next scheduler tick (4 ms on
// many kernels). Linux 6.12 and later honour the request; elsewhere it changes
// nothing. Threads they make later get the system's turns. A thread of the
// normal policy only: one the user set otherwise keeps that.
void ask_quick_wakeups();
// The turn, in nanoseconds, the kernel gives the thread `tid` (0: the calling
// one) under the normal policy; 0 where it does not say.
quint64 thread_turn_ns(qint64 tid = 0);

// The size in device pixels that no window can outgrow, read from the display
// server before Qt connects to it: the X screen (every monitor together), the
// largest monitor on Windows. Empty where it cannot be known that early.
QSize display_pixel_bound();
// Closes the connection display_pixel_bound keeps to the X server, once Qt's
// own is up: a client that leaves as the next arrives may cost the newcomer
// its connection. Does nothing where there is none.
void close_display_probe();
// Whether display_pixel_bound may know the size, from the environment alone:
// on Windows, and where Qt will use X.
bool display_pixel_bound_possible();

// The command line that starts this executable with `args`: the Windows form on
// Windows, a Desktop Entry Exec value elsewhere.
QString launch_command(const QStringList& args);
// Every part in double quotes with nothing escaped, as the Run key holds it.
QString windows_launch_command(const QString& exe, const QStringList& args);
// Every part in double quotes with ", `, $ and \ escaped and % doubled, so any
// folder name survives the desktop's Exec parsing.
QString exec_launch_command(const QString& exe, const QStringList& args);

// Autostart at sign-in, hidden in the tray: the Run key value on Windows, an XDG
// autostart entry elsewhere.
bool autostart_enabled();
// False with the system's reason in `error` when the entry could not be changed.
bool set_autostart(bool on, QString* error = nullptr);
// Where the entry lives: the XDG autostart file, or the Run key value on Windows.
QString autostart_entry_path();

// Pushes what was written to `file` through to the disk, so that a replace that
// follows cannot leave an empty file after a power cut.
bool sync_to_disk(QFile& file);

// Puts `from` in the place of `to` in one step, over an existing `to`; both in
// the same folder. On failure `to` is as it was.
bool replace_file(const QString& from, const QString& to);

// The root of the thumbnail cache: the one shared by the desktop's programs
// ($XDG_CACHE_HOME/thumbnails) elsewhere, a folder of our own under the local
// app data on Windows, which has no shared one to write.
QString thumbnail_cache_root();

// The arguments as the process received them, program name first, before Qt's
// application object takes out the options it knows ("-reverse", "-style x"),
// which may as well be file names. On Windows they come from the wide command
// line, so no character is lost to the ANSI code page.
QStringList process_arguments(int argc, char** argv);

// File services of the desktop shell.

// Moves a file to the Recycle Bin (the freedesktop trash elsewhere). False when
// the file is still where it was.
bool move_to_trash(const QString& path);

// Opens the file's folder in the file manager with the file selected, without
// waiting for it: Explorer on Windows, org.freedesktop.FileManager1 elsewhere,
// or just the folder when no file manager answers on the session bus.
void reveal_file(const QString& path);

// What the system said when it refused: its error number and message.
struct SystemError {
    int code = 0;
    QString message;
};

// Renames without ever replacing an existing file; nothing on success.
std::optional<SystemError> rename_file(const QString& from, const QString& to);

// The user's Pictures folder, empty when the system has none.
QString pictures_folder();

// A blank image for a big picture about to be written in full, in memory the
// system may back with large pages: a fresh 24 MP buffer otherwise costs about
// as much in page faults as the pixels take to compute. Null when memory runs
// out.
QImage large_image(QSize size, QImage::Format format);

} // namespace glimra
