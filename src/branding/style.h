#pragma once

#include <QString>

namespace glimra {

// The main style sheet; it addresses widgets by their object names.
extern const QString STYLE;

} // namespace glimra
