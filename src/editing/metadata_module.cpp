// The metadata module's entry point, which the loader looks up; the program
// itself never calls it.
#include "editing/metadata_module.h"
#include "editing/metadata_copy.h"

extern "C" Q_DECL_EXPORT const glimra::MetadataFunctions* glimra_metadata_functions() {
    static const glimra::MetadataFunctions functions{&glimra::colour_profile_of,
                                                     &glimra::write_with_metadata_of};
    return &functions;
}
