#pragma once

#include <QMutex>
#include <QString>

namespace glimra {

// A part of the program built as a module of its own, so that the libraries it
// needs are loaded when it is first used rather than before main on every start.
// The module exports one function, its entry; it is never unloaded, so what the
// entry hands out stays valid for the life of the process.
class ModuleLoader {
public:
    // `missing` is the warning logged when a load fails: what the program then goes without.
    ModuleLoader(const char* module_file, const char* entry_symbol, const char* missing);

    // The module's entry, loading it on the first call; null when it cannot be
    // loaded, with error() saying why.
    QFunctionPointer entry();
    // Qt's words for why the last load failed.
    QString error();
    // Loads the module from `path` from the next call of entry() on, in place
    // of the program's own places: for programs that do not live beside it,
    // such as the tests.
    void use(const QString& path);

private:
    QMutex mutex;
    const char* file;
    const char* entry_name;
    const char* warning;
    QString path;
    bool tried = false;
    QFunctionPointer resolved = nullptr;
    QString failure;
};

} // namespace glimra
