// How an update check reaches update/version_fetch.h. Qt Network pulls in the
// Kerberos, proxy and resolver libraries, over a millisecond of loading before
// main on every start, and only an update check needs them, so on Linux the
// first check loads the network module, which links them.
#include "update/network_module.h"

#ifndef Q_OS_WIN
#include "app/module_loader.h"
#endif

namespace glimra {

#ifdef Q_OS_WIN

const NetworkFunctions* network_functions() {
    static const NetworkFunctions functions{&make_access_manager, &fetch_version_document};
    return &functions;
}

QString network_module_error() {
    return {};
}

void use_network_module(const QString&) {}

#else

namespace {

ModuleLoader& module() {
    static ModuleLoader loader(NETWORK_MODULE_FILE, NETWORK_MODULE_ENTRY,
                               "The network module could not be loaded: updates are not checked");
    return loader;
}

} // namespace

const NetworkFunctions* network_functions() {
    using Entry = const NetworkFunctions* (*)();
    const auto entry = reinterpret_cast<Entry>(module().entry());
    return entry ? entry() : nullptr;
}

QString network_module_error() {
    return module().error();
}

void use_network_module(const QString& path) {
    module().use(path);
}

#endif

} // namespace glimra
