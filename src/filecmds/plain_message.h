#pragma once

#include <QMessageBox>
#include <QString>

namespace glimra {

// A modal message box like QMessageBox's static ones, whose text is shown as
// written: those guess at markup, and a file name such as "<b>x</b>.png" would
// come out bold and without its tags. The first accepting button is the default.
QMessageBox::StandardButton plain_message(QWidget* parent, QMessageBox::Icon icon,
                                          const QString& title, const QString& text,
                                          QMessageBox::StandardButtons buttons = QMessageBox::Ok);

} // namespace glimra
