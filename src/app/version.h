#pragma once

// Release constants: the one place that holds the version and the web addresses.

#ifndef GLIMRA_SITE
#error "GLIMRA_SITE is set by the build (CMake cache variable GLIMRA_SITE)"
#endif

namespace glimra {

inline constexpr char VERSION[] = "1.0.0";
inline constexpr char SITE[] = GLIMRA_SITE;
inline constexpr char DOWNLOAD_PAGE[] = GLIMRA_SITE "/tavrik-glimra.html";
inline constexpr char UPDATE_URL[] = GLIMRA_SITE "/download/tavrik-glimra/version.json";

} // namespace glimra
