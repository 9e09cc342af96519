#pragma once

class QGuiApplication;

namespace glimra {

// The program's identity for the desktop shell: the explicit AppUserModelID on
// Windows, the desktop file name elsewhere. Never fails start-up.
void set_app_identity();
void set_desktop_file_name(QGuiApplication& app);

} // namespace glimra
