#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace glimra {

// Whether the desktop opens pictures with this program, and the way to make it
// do so. Windows answers from the registry that the installer and Explorer
// write; elsewhere the freedesktop.org desktop entries and mimeapps.list do.

#ifdef Q_OS_WIN
// One value under HKEY_CURRENT_USER (the key's default value for an empty
// name): text, a number, or the raw bytes of another type; none when the key
// or value cannot be read.
QVariant _reg_value(const QString& path, const QString& name = {});
#endif

bool associations_registered();
bool is_default_viewer();
void open_default_apps_settings();

// The file ID of the program's desktop entry.
inline constexpr char DESKTOP_ENTRY_ID[] = "tavrik-glimra.desktop";

// The XDG base folders and the current desktops (lower case) that the
// freedesktop lookups read; from_environment applies the documented defaults.
struct XdgDirs {
    QString config_home;
    QStringList config_dirs;
    QString data_home;
    QStringList data_dirs;
    QStringList desktops;

    static XdgDirs from_environment();
};

// The file of an installed desktop entry, or empty: the first `applications`
// folder that holds the ID wins, and an entry marked Hidden counts as removed.
QString desktop_entry_path(const QString& id, const XdgDirs& dirs);

// Every mimeapps.list that may exist, most important first.
QStringList mimeapps_lists(const XdgDirs& dirs);

// The desktop entry that opens `mime`: the first installed one named under
// [Default Applications] of the first list that names one; empty when none.
QString default_application(const QString& mime, const XdgDirs& dirs);

bool associations_registered(const XdgDirs& dirs);
bool is_default_viewer(const XdgDirs& dirs);

// The desktop's own default-applications page, as a program and its
// arguments; empty for a desktop without a known one.
QStringList settings_command(const QStringList& desktops);

// The image/ types listed under MimeType of a desktop entry's text.
QStringList desktop_entry_image_types(const QString& entry_text);

// mimeapps.list text with `id` first among the defaults of each of `mimes`;
// every other line, group and comment is kept as it was.
QString with_first_default(const QString& mimeapps_text, const QString& id,
                           const QStringList& mimes);

// Makes the program the default for the image types of its installed entry in
// the user's mimeapps.list. False when nothing could be written.
bool make_default_viewer(const XdgDirs& dirs);

// Opens the desktop's page when one can be started, else makes the program the
// default itself.
void open_default_apps_settings(const XdgDirs& dirs);

} // namespace glimra
