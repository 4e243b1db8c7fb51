// Linux: the library is linked into the tool, so its version is the one
// the build gave it: the version macros of velquor.h where the header has
// them, else the project's version that the build passes in.
#include <string>

#include "library_version.h"
#include "velquor.h"

#ifndef VELQUOR_LIBRARY_VERSION
#define VELQUOR_LIBRARY_VERSION ""
#endif

std::string LibraryVersion() {
#if defined(VELQUOR_VERSION_MAJOR) && defined(VELQUOR_VERSION_MINOR) && defined(VELQUOR_VERSION_PATCH)
  return std::to_string(VELQUOR_VERSION_MAJOR) + "." + std::to_string(VELQUOR_VERSION_MINOR) + "." +
         std::to_string(VELQUOR_VERSION_PATCH);
#else
  return VELQUOR_LIBRARY_VERSION;
#endif
}
