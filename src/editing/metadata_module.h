#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <functional>

namespace glimra {

// The functions of editing/metadata_copy.h, which need Exiv2, as a save reaches
// them. On Linux they come from the metadata module, loaded on the first save
// rather than Exiv2 at every start; Windows links them directly.
struct MetadataFunctions {
    QByteArray (*colour_profile_of)(const QString& source);
    bool (*write_with_metadata_of)(const QString& source, const QByteArray& encoded, QSize pixels,
                                   const std::function<bool(const QByteArray&)>& write);
};

// The functions, loading the module on the first call; null when it cannot be
// loaded, and a save that would carry metadata over must then fail rather than
// drop it.
const MetadataFunctions* metadata_functions();

// Loads the module from `path` from the next call of metadata_functions() on,
// in place of the program's own places: for programs that do not live beside
// it, such as the tests.
void use_metadata_module(const QString& path);

// The module's file, and its one exported function, which returns the table.
inline constexpr char METADATA_MODULE_FILE[] = "tavrik-glimra-metadata.so";
inline constexpr char METADATA_MODULE_ENTRY[] = "glimra_metadata_functions";

} // namespace glimra
