// How a save reaches editing/metadata_copy.h. Exiv2 and what it pulls in cost
// about a millisecond of loading before main on every start, and only a save
// needs them, so on Linux the first save loads the metadata module, which
// links them.
#include "editing/metadata_module.h"

#include "editing/metadata_copy.h"

#ifndef Q_OS_WIN
#include "app/module_loader.h"
#endif

namespace glimra {

#ifdef Q_OS_WIN

const MetadataFunctions* metadata_functions() {
    static const MetadataFunctions functions{&colour_profile_of, &write_with_metadata_of};
    return &functions;
}

void use_metadata_module(const QString&) {}

#else

namespace {

ModuleLoader& module() {
    static ModuleLoader loader(METADATA_MODULE_FILE, METADATA_MODULE_ENTRY,
                               "The metadata module could not be loaded: edits that would carry "
                               "metadata over are not saved");
    return loader;
}

} // namespace

const MetadataFunctions* metadata_functions() {
    using Entry = const MetadataFunctions* (*)();
    const auto entry = reinterpret_cast<Entry>(module().entry());
    return entry ? entry() : nullptr;
}

void use_metadata_module(const QString& path) {
    module().use(path);
}

#endif

} // namespace glimra
