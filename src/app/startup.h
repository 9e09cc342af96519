#pragma once

#include <QStringList>

#include <thread>

class QApplication;

namespace glimra {

// Application name, version, style, font, and no quitting with the last window.
// The window icon comes after the first frame (MainWindow), which does not show it.
void configure_application(QApplication& app);

// Loads Qt's own Korean texts for the standard dialog buttons, when installed.
bool install_qt_translation(QApplication& app);

// Fills the font database and finds the faces that stand in for the
// program's fonts, on a thread of its own: both are shared by every thread,
// and the window's first text then finds them ready. Joined when the result goes.
std::jthread look_up_fonts();

// Asks for the supported formats on the shared pool, once, which loads every
// image plug-in; whoever asks next waits for that rather than loading them again.
// Loading a plug-in holds the lock that making a thread needs.
void start_loading_image_plugins();

// Lets real camera photos through the decoder while absurd headers stay refused.
void configure_image_reader();

// Arguments that name paths: those not beginning with "--", in order.
QStringList path_arguments(const QStringList& args);

// "--help" and "--version" answer on standard output and end the process
// before anything else happens; the first of them given wins.
enum class InfoRequest { None, Help, Version };
InfoRequest info_request(const QStringList& args);

// Makes the calling thread the one Qt takes for its main thread. Qt takes the
// first thread that asks for its own per-thread data; a helper that made a Qt
// object before the application would be taken instead, and the display's
// events would then wake no one until something else woke the event loop.
// First thing, before any thread is started.
void claim_main_thread();

// The whole start-up; returns the process's exit status.
int run_application(int argc, char** argv);

} // namespace glimra
