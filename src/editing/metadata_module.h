#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <functional>

namespace glimra {

// What the metadata module hands the program: the functions of
// editing/metadata_copy.h, which need Exiv2. On Linux the program loads the
// module on the first save rather than Exiv2 at every start
// (editing/metadata_loader.cpp); Windows links them directly.
struct MetadataFunctions {
    QByteArray (*colour_profile_of)(const QString& source);
    bool (*write_with_metadata_of)(const QString& source, const QByteArray& encoded, QSize pixels,
                                   const std::function<bool(const QByteArray&)>& write);
};

// The module's file, and its one exported function, which returns the table.
inline constexpr char METADATA_MODULE_FILE[] = "tavrik-glimra-metadata.so";
inline constexpr char METADATA_MODULE_ENTRY[] = "glimra_metadata_functions";

} // namespace glimra
