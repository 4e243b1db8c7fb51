// The version of the library the tool runs with, for --version.
#pragma once

#include <string>

// "1.0.0", or "" when it cannot be told.
std::string LibraryVersion();
