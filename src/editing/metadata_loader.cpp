// The program's side of editing/metadata_copy.h on Linux. Exiv2 and what it
// pulls in cost about a millisecond of loading before main on every start,
// and only a save needs them: the first call loads the metadata module, which
// links them, and each call goes through to its function from then on.
#include "editing/metadata_copy.h"
#include "editing/metadata_module.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QStringList>

namespace glimra {

namespace {

const MetadataFunctions* module_functions() {
    // Kept for the life of the process, like the libraries under it.
    static const MetadataFunctions* const functions = []() -> const MetadataFunctions* {
        const QString dir = QCoreApplication::applicationDirPath();
        const QString file = QString::fromLatin1(METADATA_MODULE_FILE);
        // Beside the program in the build tree, in its library folder once installed.
        for (const QString& path :
             {dir + QLatin1Char('/') + file,
              dir + QStringLiteral("/" GLIMRA_METADATA_MODULE_DIR "/") + file}) {
            auto* lib = new QLibrary(path);
            using Entry = const MetadataFunctions* (*)();
            if (auto entry = reinterpret_cast<Entry>(lib->resolve(METADATA_MODULE_ENTRY)))
                return entry();
            delete lib;
        }
        qWarning("The metadata module could not be loaded: edits are saved without metadata");
        return nullptr;
    }();
    return functions;
}

} // namespace

// Without the module a file is saved as if its source held no metadata.
QByteArray colour_profile_of(const QString& source) {
    const MetadataFunctions* f = module_functions();
    return f ? f->colour_profile_of(source) : QByteArray();
}

bool write_with_metadata_of(const QString& source, const QByteArray& encoded, QSize pixels,
                            const std::function<bool(const QByteArray&)>& write) {
    const MetadataFunctions* f = module_functions();
    return f ? f->write_with_metadata_of(source, encoded, pixels, write) : write(encoded);
}

} // namespace glimra
