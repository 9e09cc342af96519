#pragma once

#include <QTemporaryDir>

namespace glimra::bench {

// A runtime folder of our own, so no running copy of the program is reached,
// and no settings of the user's are read.
struct Sandbox {
    QTemporaryDir dir;
    Sandbox() {
        qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    }
};

} // namespace glimra::bench
