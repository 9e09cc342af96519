/*
 * Defines one style sheet for a window's tool bars, navigation bar, tree, grid, preview and status
 * bar.
 */
#include "branding/style.h"

namespace glimra {

// Rules with a `#` match object names and win over the plain type rules, yet replace only what
// they list: `QToolBar#edit` changes the background and keeps the general padding, and
// `QToolButton#navbtn` has to reset the 52px minimum width itself. The transparent border on
// QToolButton holds the place of the coloured one, so a button does not shift when hovered or
// checked. `:checked` and `:hover` weigh the same, so the later one wins, and a checked button
// keeps its colours under the mouse; swapping them would change that.
const QString STYLE = QStringLiteral(
    "QMainWindow { background: #000; }\n"
    "QToolBar { background: #ffffff; border: none; border-bottom: 1px solid #dcdcdc; "
    "padding: 4px 6px; spacing: 2px; }\n"
    "QToolBar#main { border-top: 1px solid #d0d0d0; }\n"
    "QToolBar#edit { background: #eef0fb; }\n"
    "QToolBar::separator { background: #e2e2e2; width: 1px; margin: 6px 8px; }\n"
    "QToolButton { color: #222; font-size: 9pt; padding: 4px 6px; "
    "border: 1px solid transparent; border-radius: 4px; min-width: 52px; }\n"
    "QToolButton:hover { background: #eef3ff; border-color: #d0dcff; }\n"
    "QToolButton:checked { background: #dfe8ff; border-color: #a9bff5; }\n"
    "QToolButton:disabled { color: #b0b0b0; }\n"
    "QToolButton::menu-indicator { image: none; }\n"
    "QLabel#hint { color: #555; font-size: 9pt; }\n"
    "QStatusBar { background: #f3f3f3; color: #333; border-top: 1px solid #dcdcdc; }\n"
    "QStatusBar QLabel { padding: 0 10px; }\n"
    "QStatusBar::item { border: none; }\n"
    "QWidget#navbar { background: #ffffff; border-bottom: 1px solid #dcdcdc; }\n"
    "QWidget#navbar QLabel { color: #333; }\n"
    "QToolButton#navbtn { min-width: 0; padding: 3px; }\n"
    "QLineEdit#addr { border: 1px solid #c8c8c8; padding: 2px 6px; background: #fff; "
    "selection-background-color: #cfe0ff; selection-color: #000; }\n"
    "QTreeView#tree { background: #ffffff; border: none; font-size: 9pt; }\n"
    "QTreeView#tree::item { padding: 2px 0; }\n"
    "QTreeView#tree::item:selected { background: #cfe0ff; color: #000; }\n"
    "QListWidget#grid { background: #ffffff; border: none; padding: 6px; font-size: 9pt; }\n"
    "QWidget#previewPane { background: #ffffff; }\n"
    "QLabel#pvtab { background: #ffffff; border: 1px solid #cfcfcf; border-bottom: none; "
    "padding: 3px 12px; }\n"
    "QLabel#preview { color: #9a9a9a; border-top: 1px solid #cfcfcf; }\n"
    "QSplitter::handle { background: #e4e4e4; }\n");

} // namespace glimra
