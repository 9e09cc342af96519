// The network module's entry point, which the loader looks up; the program
// itself never calls it.
#include "update/network_module.h"

extern "C" Q_DECL_EXPORT const glimra::NetworkFunctions* glimra_network_functions() {
    static const glimra::NetworkFunctions functions{&glimra::make_access_manager,
                                                    &glimra::fetch_version_document};
    return &functions;
}
