/*
 * Finds a function in a separately built library the first time it is asked for, trying the
 * candidate paths in order. The outcome, good or bad, is kept until use() names another path. One
 * mutex guards the path, the result and the error text.
 */
#include "app/module_loader.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QStringList>

namespace glimra {

ModuleLoader::ModuleLoader(const char* module_file, const char* entry_symbol, const char* missing)
    : file(module_file)
    , entry_name(entry_symbol)
    , warning(missing) {}

QFunctionPointer ModuleLoader::entry() {
    const QMutexLocker lock(&mutex);
    // A failure is remembered too: later calls return null without another search or warning.
    if (tried)
        return resolved;
    tried = true;
    QStringList paths{path};
    if (path.isEmpty()) {
        // Beside the program in the build tree, in its library folder once installed.
        const QString dir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
        const QString name = QString::fromLatin1(file);
        paths = QStringList{dir + name};
#ifdef GLIMRA_MODULE_DIR
        paths << dir + QStringLiteral(GLIMRA_MODULE_DIR "/") + name;
#endif
    }
    QStringList errors;
    for (const QString& candidate : paths) {
        auto* lib = new QLibrary(candidate);
        if ((resolved = lib->resolve(entry_name)))
            return resolved;
        // The error text is taken before the object that holds it is deleted.
        errors << lib->errorString();
        delete lib;
    }
    failure = errors.join(QLatin1Char('\n'));
    qWarning("%s", warning);
    return nullptr;
}

QString ModuleLoader::error() {
    const QMutexLocker lock(&mutex);
    return failure;
}

void ModuleLoader::use(const QString& module_path) {
    const QMutexLocker lock(&mutex);
    path = module_path;
    // Without this reset entry() would keep returning the earlier result.
    tried = false;
    resolved = nullptr;
    failure.clear();
}

} // namespace glimra
