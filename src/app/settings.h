#pragma once

#include "app/version.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace glimra {

// Program constants.
inline constexpr char APP_NAME[] = "Tavrik Glimra";
inline constexpr const char* APP_VERSION = VERSION;
inline constexpr char ORG_NAME[] = "Tavrik";
// The face of every text the program draws, and the size of its ordinary text.
inline constexpr char APP_FONT_FAMILY[] = "Malgun Gothic";
inline constexpr int APP_FONT_POINT_SIZE = 9;
// The program's name on the empty canvas, in bold.
inline constexpr char BRAND_FONT_FAMILY[] = "Segoe UI";
inline constexpr int BRAND_FONT_POINT_SIZE = 22;
inline constexpr char APP_USER_MODEL_ID[] = "Tavrik.Glimra";
inline constexpr char DESKTOP_FILE_NAME[] = "tavrik-glimra";
inline constexpr int SLIDE_INTERVAL_MS = 3000;
inline constexpr char SINGLE_INSTANCE_KEY[] = "Tavrik.Glimra.single-instance";
inline constexpr int CHECK_EVERY_S = 86400;
inline constexpr int UPDATE_TIMER_MS = 3600000;
inline constexpr int FIRST_CHECK_MS = 15000;
inline constexpr char RUN_KEY[] =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char PROGID[] = "TavrikGlimra.Image";
inline const QStringList DEFAULT_CHECK_EXTS = {QStringLiteral(".jpg"), QStringLiteral(".png")};
inline constexpr char DEFAULT_APPS_URI[] =
    "ms-settings:defaultapps?registeredAppUser=Tavrik%20Glimra";

// Decoder limit in megabytes of pixel data. Qt's own default (128 MiB) refuses an
// ordinary 8000 x 6000 camera photo; this admits about 250 megapixels at 4 bytes a
// pixel while a header that declares 60000 x 60000 is still refused.
inline constexpr int IMAGE_ALLOCATION_LIMIT_MB = 1024;

// The six keys of the settings store and what they read as when absent.
enum class Setting {
    UpdateNotify,
    LastUpdateCheck,
    SkipVersion,
    CloseToTray,
    DefaultPromptNever,
    DefaultPromptSkipOnce,
};

QString setting_key(Setting s);
QVariant setting_default(Setting s);

// A fresh store object for one operation; none is kept in a member.
std::unique_ptr<QSettings> app_settings();

bool setting_bool(Setting s);
double setting_double(Setting s);
QString setting_text(Setting s);
void write_setting(Setting s, const QVariant& value);
void remove_setting(Setting s);

} // namespace glimra
