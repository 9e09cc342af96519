#pragma once

#include <QStringList>

namespace glimra {

class MainWindow;

// Hands the arguments to a running instance; true when one took them.
bool send_instance_message(const QStringList& args);

// Listens for later launches and passes their arguments to the window.
void start_instance_server(MainWindow* window);

} // namespace glimra
