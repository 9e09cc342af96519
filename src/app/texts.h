#pragma once

#include <QString>
#include <QtGlobal>

namespace glimra {

// "{text} ({shortcut})" with the shortcut in Qt's portable rendering; empty
// when there is no shortcut, so Qt falls back to the action text.
QString action_tooltip(const QString& text, const QString& primary_shortcut);

// Digits with "," between groups of three: 1234567 gives "1,234,567".
QString group_thousands(qint64 n);

// Bytes as KB with two decimals, ties to even, "," between groups of three:
// 1234567 gives "1,205.63KB".
QString format_kb(qint64 bytes);

// A scale factor as a whole percentage, ties to even: 0.125 gives "12%".
QString format_zoom(double factor);

// "{position} / {n}", or "0 / 0" for an empty list.
QString index_text(int index, qsizetype count);

// "Tavrik Glimra - {file name}" with " *" for unsaved edits, or the bare name.
QString window_title(const QString& current_path, bool modified);

// "007, 128, 255".
QString rgb_text(int r, int g, int b);

// "Tavrik Glimra 정보": the About box's title and its more-menu entry.
QString about_title();

// The About box's rich text: name, version and the family line.
QString about_text();

// The nine lines of the shortcut help.
QString help_text();

// The short usage that "--help" prints.
QString usage_text();

// "Tavrik Glimra 1.0.0", what "--version" prints.
QString version_text();

// Menu texts that name the desktop: Windows names Explorer and itself, other
// desktops say file manager and log-in.
QString reveal_menu_text();
QString autostart_menu_text();

} // namespace glimra
