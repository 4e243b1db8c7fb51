// The shipped libraries as a host loads them: by path, each with its
// symbols to itself (RTLD_LOCAL), so that two builds of libVelquor.so.1, or
// the product and the replay library, can be loaded into one process side
// by side without sharing anything (two files are two objects to the
// loader, whatever their soname). Used by the memory test and the
// benchmarks of the shipped library.
#pragma once

#include <string>

struct LibraryExports {
  int (*get_hd_serial)(char* serial, char* model) = nullptr;
  int (*get_mac_addr)(char* mac) = nullptr;
  int (*get_computer_name)(char* name) = nullptr;
  int (*velquor)(char* signature) = nullptr;
  int (*get_user_pc_info)(char* report) = nullptr;
  // The replay library's entries; null in the product library.
  int (*use_profile)(const char* path, char* reason, int room) = nullptr;
  int (*use_linux_root)(const char* path, char* reason, int room) = nullptr;
};

// Loads the library at `path`. Throws std::runtime_error with dlerror()'s
// text when it cannot be loaded or lacks one of the five exports. The
// library stays loaded until the process ends.
LibraryExports LoadLibraryExports(const std::string& path);

// The exports by index (0..4), one call each with fresh buffers of the
// documented room: the report's buffer starts empty.
constexpr int kExportCount = 5;
const char* ExportName(int index);
int CallExport(const LibraryExports& library, int index);

// The process's resident memory in bytes (/proc/self/statm).
long ResidentBytes();
