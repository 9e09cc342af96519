#pragma once

namespace glimra {

// Opens the system's settings page for default applications.
void open_default_apps_settings();

} // namespace glimra
