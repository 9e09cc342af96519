// How a save reaches editing/metadata_copy.h. Exiv2 and what it pulls in cost
// about a millisecond of loading before main on every start, and only a save
// needs them, so on Linux the first save loads the metadata module, which
// links them.
#include "editing/metadata_module.h"

#include "editing/metadata_copy.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QMutex>
#include <QStringList>

namespace glimra {

#ifdef Q_OS_WIN

const MetadataFunctions* metadata_functions() {
    static const MetadataFunctions functions{&colour_profile_of, &write_with_metadata_of};
    return &functions;
}

void use_metadata_module(const QString&) {}

#else

namespace {

struct ModuleState {
    QMutex mutex;
    QString path;
    bool tried = false;
    const MetadataFunctions* functions = nullptr;
};

ModuleState& module_state() {
    static ModuleState state;
    return state;
}

const MetadataFunctions* load_from(const QStringList& paths) {
    for (const QString& path : paths) {
        // Never unloaded: the functions stay valid for the life of the process.
        auto* lib = new QLibrary(path);
        using Entry = const MetadataFunctions* (*)();
        if (auto entry = reinterpret_cast<Entry>(lib->resolve(METADATA_MODULE_ENTRY)))
            return entry();
        delete lib;
    }
    return nullptr;
}

} // namespace

const MetadataFunctions* metadata_functions() {
    ModuleState& state = module_state();
    const QMutexLocker lock(&state.mutex);
    if (state.tried)
        return state.functions;
    state.tried = true;
    QStringList paths{state.path};
    if (state.path.isEmpty()) {
        // Beside the program in the build tree, in its library folder once installed.
        const QString dir = QCoreApplication::applicationDirPath();
        const QString file = QString::fromLatin1(METADATA_MODULE_FILE);
        paths = {dir + QLatin1Char('/') + file,
                 dir + QStringLiteral("/" GLIMRA_METADATA_MODULE_DIR "/") + file};
    }
    state.functions = load_from(paths);
    if (!state.functions)
        qWarning("The metadata module could not be loaded: edits that would carry metadata over "
                 "are not saved");
    return state.functions;
}

void use_metadata_module(const QString& path) {
    ModuleState& state = module_state();
    const QMutexLocker lock(&state.mutex);
    state.path = path;
    state.tried = false;
    state.functions = nullptr;
}

#endif

} // namespace glimra
