/*
 * Ties each setting to a stored key and a fallback through one table, which reads, writes and
 * removals all go through. Typed getters convert the QVariant that read() returns. Each operation
 * opens its own store object.
 */
#include "app/settings.h"

namespace glimra {

namespace {

struct Entry {
    const char* key;
    QVariant fallback;
};

const Entry& entry(Setting s) {
    static const Entry table[] = {
        {"update_notify", true},         {"last_update_check", 0.0},
        {"skip_version", QString()},     {"close_to_tray", true},
        {"default_prompt_never", false}, {"default_prompt_skip_once", false},
    };
    // The enum value is the row number, so the rows must keep the enum's order: CloseToTray is 3
    // and finds "close_to_tray".
    return table[static_cast<int>(s)];
}

QVariant read(Setting s) {
    return app_settings()->value(setting_key(s), setting_default(s));
}

} // namespace

QString setting_key(Setting s) {
    return QString::fromLatin1(entry(s).key);
}

QVariant setting_default(Setting s) {
    return entry(s).fallback;
}

std::unique_ptr<QSettings> app_settings() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QString::fromLatin1(ORG_NAME),
                                       QString::fromLatin1(APP_NAME));
}

bool setting_bool(Setting s) {
    return read(s).toBool();
}

double setting_double(Setting s) {
    return read(s).toDouble();
}

QString setting_text(Setting s) {
    return read(s).toString();
}

void write_setting(Setting s, const QVariant& value) {
    // The temporary store is destroyed at the end of the statement, which writes out the pending
    // change.
    app_settings()->setValue(setting_key(s), value);
}

void remove_setting(Setting s) {
    app_settings()->remove(setting_key(s));
}

} // namespace glimra
