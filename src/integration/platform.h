#pragma once

#include <QList>
#include <QString>

class QGuiApplication;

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

} // namespace glimra
