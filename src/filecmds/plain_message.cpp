/*
 * Sets up a message box on the stack, runs it modally and translates the clicked button back into
 * its enum value.
 */
#include "filecmds/plain_message.h"

#include <QAbstractButton>

namespace glimra {

QMessageBox::StandardButton plain_message(QWidget* parent, QMessageBox::Icon icon,
                                          const QString& title, const QString& text,
                                          QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    // Standard buttons are single bits, so shifting visits them in ascending order. Ok has the
    // accept role; Yes has a role of its own, so a Yes/No box gets no default here.
    for (uint mask = QMessageBox::FirstButton; mask <= QMessageBox::LastButton; mask <<= 1) {
        const auto which = QMessageBox::StandardButton(mask);
        QAbstractButton* button = box.button(which);
        if (button && box.buttonRole(button) == QMessageBox::AcceptRole) {
            box.setDefaultButton(which);
            break;
        }
    }
    box.exec();
    return box.standardButton(box.clickedButton());
}

} // namespace glimra
