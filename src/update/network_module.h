#pragma once

#include "update/version_fetch.h"

namespace glimra {

// The functions of update/version_fetch.h, which need Qt Network, as an update
// check reaches them. On Linux they come from the network module, loaded on the
// first check rather than Qt Network at every start; Windows links them directly.
struct NetworkFunctions {
    QObject* (*make_access_manager)(QObject* parent);
    void (*fetch_version_document)(QObject* manager, const QString& url, const QString& user_agent,
                                   int timeout_ms, QObject* context,
                                   const std::function<void(const VersionReply&)>& done);
};

// The functions, loading the module on the first call; null when it cannot be
// loaded, and the check then fails.
const NetworkFunctions* network_functions();

// Qt's words for why the module could not be loaded.
QString network_module_error();

// Loads the module from `path` from the next call of network_functions() on,
// in place of the program's own places: for programs that do not live beside
// it, such as the tests.
void use_network_module(const QString& path);

// The module's file, and its one exported function, which returns the table.
inline constexpr char NETWORK_MODULE_FILE[] = "tavrik-glimra-network.so";
inline constexpr char NETWORK_MODULE_ENTRY[] = "glimra_network_functions";

} // namespace glimra
