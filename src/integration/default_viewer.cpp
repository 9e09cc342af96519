/*
 * Finds out whether pictures open with this program and helps the user make it so. On Windows the
 * answers come from registry values under the current user, and the change is left to the system's
 * settings page. Elsewhere the functions without arguments collect the XDG folders from the
 * environment and hand them to their overloads. Those locate the desktop entry, search the
 * mimeapps.list files in order of precedence and, if no settings program starts, rewrite the
 * user's own list. Nothing is cached, so a later call sees changes made in between.
 */
#include "integration/default_viewer.h"

#include "app/settings.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QUrl>

#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace glimra {

#ifdef Q_OS_WIN

QVariant _reg_value(const QString& path, const QString& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, reinterpret_cast<LPCWSTR>(path.utf16()), 0, KEY_READ,
                      &key) != ERROR_SUCCESS)
        return {};
    // A null value name asks for the key's default value.
    const LPCWSTR value_name = name.isEmpty() ? nullptr : reinterpret_cast<LPCWSTR>(name.utf16());
    QVariant result;
    DWORD type = 0;
    DWORD size = 0;
    // The first query fetches only the size, the second the data.
    if (RegQueryValueExW(key, value_name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        // Two spare zero bytes: registry strings need not carry their terminator.
        QByteArray data(qsizetype(size) + 2, '\0');
        // size still holds the first answer, so this call cannot write into the two spare bytes.
        if (RegQueryValueExW(key, value_name, nullptr, &type, reinterpret_cast<LPBYTE>(data.data()),
                             &size) == ERROR_SUCCESS) {
            // fromWCharArray stops at the first zero character, which the spare bytes supply if
            // the data has none. Variables in a REG_EXPAND_SZ text are returned unexpanded.
            if (type == REG_SZ || type == REG_EXPAND_SZ)
                result =
                    QString::fromWCharArray(reinterpret_cast<const wchar_t*>(data.constData()));
            else if (type == REG_DWORD && size >= sizeof(DWORD))
                result = qulonglong(*reinterpret_cast<const DWORD*>(data.constData()));
            else if (type == REG_QWORD && size >= sizeof(quint64))
                result = qulonglong(*reinterpret_cast<const quint64*>(data.constData()));
            else
                result = data.left(qsizetype(size));
        }
    }
    RegCloseKey(key);
    return result;
}

// The presence of the value is enough; its content is not examined.
bool associations_registered() {
    return _reg_value(QStringLiteral("Software\\RegisteredApplications"),
                      QString::fromLatin1(APP_NAME))
        .isValid();
}

// One extension without a user choice, or with another program's, makes the whole answer false.
bool is_default_viewer() {
    for (const QString& ext : DEFAULT_CHECK_EXTS) {
        const QVariant prog_id = _reg_value(
            QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\%1"
                           "\\UserChoice")
                .arg(ext),
            QStringLiteral("ProgId"));
        if (!prog_id.isValid() || prog_id.toString() != QLatin1String(PROGID))
            return false;
    }
    return true;
}

void open_default_apps_settings() {
    // The general page is the fallback when the first address cannot be opened.
    if (!QDesktopServices::openUrl(QUrl(QString::fromLatin1(DEFAULT_APPS_URI))))
        QDesktopServices::openUrl(QUrl(QStringLiteral("ms-settings:defaultapps")));
}

#else

bool associations_registered() {
    return associations_registered(XdgDirs::from_environment());
}

bool is_default_viewer() {
    return is_default_viewer(XdgDirs::from_environment());
}

void open_default_apps_settings() {
    open_default_apps_settings(XdgDirs::from_environment());
}

#endif

namespace {

// An XDG variable's folders; relative entries are invalid and ignored.
QStringList absolute_dirs(const QString& value) {
    // "/opt/share/:rel::/usr" gives "/opt/share" and "/usr". cleanPath removes the trailing slash,
    // since callers append "/..." themselves.
    QStringList out;
    for (const QString& d : value.split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(d))
            out << QDir::cleanPath(d);
    return out;
}

// For variables that name one folder. Unset, empty or purely relative values all lead to the
// fallback.
QString env_dir(const char* name, const QString& fallback) {
    const QStringList dirs = absolute_dirs(qEnvironmentVariable(name));
    return dirs.isEmpty() ? fallback : dirs.first();
}

QStringList env_dirs(const char* name, const QStringList& fallback) {
    const QStringList dirs = absolute_dirs(qEnvironmentVariable(name));
    return dirs.isEmpty() ? fallback : dirs;
}

QStringList application_dirs(const XdgDirs& dirs) {
    // The user's own folder comes first, so an entry there hides a system-wide one with the same
    // ID.
    QStringList out{dirs.data_home + QStringLiteral("/applications")};
    for (const QString& d : dirs.data_dirs)
        out << d + QStringLiteral("/applications");
    return out;
}

// A desktop file ID stands for a path below `applications` whose folder
// separators became "-": "kde-foo.desktop" may be "kde/foo.desktop".
QStringList id_paths(const QString& id) {
    // Each hyphen may be kept or become a slash, with the recursion handling the rest of the ID:
    // "a-b-c.desktop" gives itself, "a/b-c.desktop", "a/b/c.desktop" and "a-b/c.desktop". The
    // count can double with each hyphen. A leading hyphen ends the loop, so no path starts with a
    // slash.
    QStringList out{id};
    for (qsizetype i = id.indexOf(u'-'); i > 0; i = id.indexOf(u'-', i + 1))
        for (const QString& rest : id_paths(id.mid(i + 1)))
            out << id.left(i) + u'/' + rest;
    return out;
}

// Empty means that the line is no group header; "[]" counts as none too.
QString group_name(const QString& line) {
    const QString t = line.trimmed();
    if (t.startsWith(u'[') && t.endsWith(u']'))
        return t.mid(1, t.size() - 2);
    return {};
}

// Has to pass before entry_key or entry_value is used: without a "=", entry_key would return the
// whole line.
bool is_entry(const QString& line) {
    const QString t = line.trimmed();
    return !t.isEmpty() && !t.startsWith(u'#') && t.contains(u'=');
}

QString entry_key(const QString& line) {
    return line.left(line.indexOf(u'=')).trimmed();
}

QString entry_value(const QString& line) {
    // Cuts at the first "=", so later ones stay in the value.
    return line.mid(line.indexOf(u'=') + 1).trimmed();
}

QStringList split_list(const QString& value) {
    QStringList out;
    for (const QString& v : value.split(u';', Qt::SkipEmptyParts))
        if (!v.trimmed().isEmpty())
            out << v.trimmed();
    return out;
}

// The value of `key` in `group`, the last occurrence winning as in GLib's
// key files; nothing when absent.
std::optional<QString> key_value(const QString& text, const QString& group, const QString& key) {
    // A group that appears twice is read as one. Keys must match exactly, so "Name[ko]" does not
    // answer for "Name".
    std::optional<QString> found;
    QString current;
    for (const QString& line : text.split(u'\n')) {
        const QString g = group_name(line);
        if (!g.isEmpty())
            current = g;
        else if (current == group && is_entry(line) && entry_key(line) == key)
            found = entry_value(line);
    }
    return found;
}

// A file that cannot be opened gives nullopt, an empty one an empty string; make_default_viewer
// depends on the difference.
std::optional<QString> read_text(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(f.readAll());
}

const QString DESKTOP_ENTRY = QStringLiteral("Desktop Entry");
const QString DEFAULT_APPLICATIONS = QStringLiteral("Default Applications");

} // namespace

XdgDirs XdgDirs::from_environment() {
    const QString home = QDir::homePath();
    XdgDirs dirs;
    dirs.config_home = env_dir("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    dirs.config_dirs = env_dirs("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")});
    dirs.data_home = env_dir("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    dirs.data_dirs = env_dirs("XDG_DATA_DIRS",
                              {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
    // Lower case is what settings_command compares with and what the list file names use. The
    // order is kept, as earlier desktops take precedence.
    for (const QString& d :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        dirs.desktops << d.toLower();
    return dirs;
}

QString desktop_entry_path(const QString& id, const XdgDirs& dirs) {
    for (const QString& apps : application_dirs(dirs))
        for (const QString& rel : id_paths(id)) {
            const QString path = apps + u'/' + rel;
            if (!QFileInfo(path).isFile())
                continue;
            const std::optional<QString> text = read_text(path);
            // The first file found ends the search even when it is hidden or unreadable, so a
            // user's Hidden entry masks the system's copy. A missing Hidden key compares unequal
            // to "true".
            if (!text ||
                key_value(*text, DESKTOP_ENTRY, QStringLiteral("Hidden")) == QStringLiteral("true"))
                return {};
            return path;
        }
    return {};
}

// Configuration folders come before data folders, and the user's before the system's in both.
// Within a folder the desktop's own list leads: for "gnome", "gnome-mimeapps.list" comes before
// "mimeapps.list".
QStringList mimeapps_lists(const XdgDirs& dirs) {
    QStringList folders{dirs.config_home};
    folders << dirs.config_dirs;
    folders << dirs.data_home + QStringLiteral("/applications");
    for (const QString& d : dirs.data_dirs)
        folders << d + QStringLiteral("/applications");
    QStringList out;
    for (const QString& f : folders) {
        for (const QString& desktop : dirs.desktops)
            out << f + u'/' + desktop + QStringLiteral("-mimeapps.list");
        out << f + QStringLiteral("/mimeapps.list");
    }
    return out;
}

QString default_application(const QString& mime, const XdgDirs& dirs) {
    for (const QString& list : mimeapps_lists(dirs)) {
        const std::optional<QString> text = read_text(list);
        if (!text)
            continue;
        const std::optional<QString> value = key_value(*text, DEFAULT_APPLICATIONS, mime);
        // IDs without an installed entry are passed over, and if a list has no usable one the
        // search goes on to the next list.
        for (const QString& id : split_list(value.value_or(QString())))
            if (!desktop_entry_path(id, dirs).isEmpty())
                return id;
    }
    return {};
}

bool associations_registered(const XdgDirs& dirs) {
    return !desktop_entry_path(QString::fromLatin1(DESKTOP_ENTRY_ID), dirs).isEmpty();
}

bool is_default_viewer(const XdgDirs& dirs) {
    // These two types stand for pictures in general; both must resolve to this program's entry.
    for (const char* mime : {"image/jpeg", "image/png"})
        if (default_application(QString::fromLatin1(mime), dirs) != QLatin1String(DESKTOP_ENTRY_ID))
            return false;
    return true;
}

QStringList settings_command(const QStringList& desktops) {
    // The first recognised name decides, so "ubuntu", "gnome" skips the unknown one and gives the
    // GNOME page. Names must already be in lower case.
    for (const QString& d : desktops) {
        if (d == QLatin1String("gnome") || d == QLatin1String("gnome-classic") ||
            d == QLatin1String("gnome-flashback") || d == QLatin1String("unity"))
            return {QStringLiteral("gnome-control-center"), QStringLiteral("default-apps")};
        if (d == QLatin1String("kde"))
            return {QStringLiteral("systemsettings"), QStringLiteral("kcm_componentchooser")};
        if (d == QLatin1String("xfce"))
            return {QStringLiteral("xfce4-mime-settings")};
    }
    return {};
}

QStringList desktop_entry_image_types(const QString& entry_text) {
    QStringList out;
    for (const QString& m : split_list(
             key_value(entry_text, DESKTOP_ENTRY, QStringLiteral("MimeType")).value_or(QString())))
        if (m.startsWith(QLatin1String("image/")) && !out.contains(m))
            out << m;
    return out;
}

QString with_first_default(const QString& mimeapps_text, const QString& id,
                           const QStringList& mimes) {
    QStringList lines = mimeapps_text.split(u'\n');
    // A final newline makes split return an empty last item. It is removed because the return line
    // adds the newline again, which would otherwise grow the file by a blank line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QStringList missing = mimes;
    qsizetype group_end = -1; // where new entries go: after the group's last entry
    QString current;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString g = group_name(lines[i]);
        if (!g.isEmpty()) {
            current = g;
            if (g == DEFAULT_APPLICATIONS && group_end < 0)
                group_end = i + 1;
            continue;
        }
        if (current != DEFAULT_APPLICATIONS || !is_entry(lines[i]))
            continue;
        // Only entries move the position, so new lines land directly below the last one and above
        // any blank lines or comments that follow it.
        if (group_end >= 0 && group_end <= i)
            group_end = i + 1;
        const QString key = entry_key(lines[i]);
        if (!mimes.contains(key))
            continue;
        // Removing the ID before putting it in front avoids a duplicate: with id "x.desktop",
        // "b.desktop;x.desktop;" becomes "x.desktop;b.desktop;". The other programs keep their
        // order.
        QStringList ids = split_list(entry_value(lines[i]));
        ids.removeAll(id);
        ids.prepend(id);
        lines[i] = key + u'=' + ids.join(u';') + u';';
        // mimes itself is not shortened, so a repeated key is rewritten each time and the last
        // one, which key_value uses, also starts with the ID.
        missing.removeAll(key);
    }
    QStringList added;
    for (const QString& m : missing)
        added << m + u'=' + id + u';';
    // Without the group, it is added at the end, set off by a blank line if the text does not
    // already end in one.
    if (group_end < 0) {
        if (!added.isEmpty()) {
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines << QString();
            lines << u'[' + DEFAULT_APPLICATIONS + u']';
            lines << added;
        }
    } else {
        // The offset k keeps the added types in the order of mimes.
        for (qsizetype k = 0; k < added.size(); ++k)
            lines.insert(group_end + k, added[k]);
    }
    return lines.join(u'\n') + u'\n';
}

bool make_default_viewer(const XdgDirs& dirs) {
    const QString entry = desktop_entry_path(QString::fromLatin1(DESKTOP_ENTRY_ID), dirs);
    const std::optional<QString> entry_text = entry.isEmpty() ? std::nullopt : read_text(entry);
    const QStringList mimes = entry_text ? desktop_entry_image_types(*entry_text) : QStringList();
    // Stops before anything is written: default_application would ignore an ID that has no
    // installed entry, and without image types there is nothing to set.
    if (mimes.isEmpty())
        return false;
    const QString path = dirs.config_home + QStringLiteral("/mimeapps.list");
    QString old;
    if (QFileInfo::exists(path)) {
        // A list that exists but cannot be read must not be replaced by a shorter one.
        const std::optional<QString> text = read_text(path);
        if (!text)
            return false;
        old = *text;
    }
    if (!QDir().mkpath(dirs.config_home))
        return false;
    // QSaveFile writes to a temporary file and replaces the list only in commit(), so a failure
    // leaves the old list intact. commit() also reports an earlier write error, which is why
    // write() is not checked.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(with_first_default(old, QString::fromLatin1(DESKTOP_ENTRY_ID), mimes).toUtf8());
    return out.commit();
}

void open_default_apps_settings(const XdgDirs& dirs) {
    const QStringList command = settings_command(dirs.desktops);
    // startDetached returns false when the program cannot be started, so a missing settings
    // program is handled like an unknown desktop.
    if (!command.isEmpty() && QProcess::startDetached(command.first(), command.mid(1)))
        return;
    make_default_viewer(dirs);
}

} // namespace glimra
