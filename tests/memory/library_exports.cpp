/*
 * Binds a shared library's exports to function pointers at run time and calls them by index, so a
 * test can loop over them. The loader must fill a LibraryExports before CallExport uses it, since
 * its pointers start null. Resident memory is read separately, before and after such a loop.
 */
#include "library_exports.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "velquor.h"

namespace {

template <typename Function>
void Find(void* handle, const char* name, Function& out, bool required) {
  out = reinterpret_cast<Function>(dlsym(handle, name));
  // An optional entry that is absent stays null, which callers can test for.
  if (out == nullptr && required) throw std::runtime_error(std::string("no export ") + name);
}

}  // namespace

LibraryExports LoadLibraryExports(const std::string& path) {
  // RTLD_NOW resolves every function reference here, so an unresolved one fails the load instead
  // of a later call.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) throw std::runtime_error(dlerror());
  LibraryExports e;
  Find(handle, "HD_GetHDSerial", e.get_hd_serial, true);
  Find(handle, "HD_GetMACAddr", e.get_mac_addr, true);
  Find(handle, "HD_GetComputerName", e.get_computer_name, true);
  Find(handle, "HD_Velquor", e.velquor, true);
  Find(handle, "SYS_GetUserPCInfo", e.get_user_pc_info, true);
  Find(handle, "VelquorReplay_UseProfile", e.use_profile, false);
  Find(handle, "VelquorReplay_UseLinuxRoot", e.use_linux_root, false);
  return e;
}

const char* ExportName(int index) {
  // The order must match the cases in CallExport, or failures would be reported under the wrong
  // name.
  static const char* const names[kExportCount] = {"HD_GetHDSerial", "HD_GetMACAddr", "HD_GetComputerName",
                                                  "HD_Velquor", "SYS_GetUserPCInfo"};
  return index >= 0 && index < kExportCount ? names[index] : "?";
}

int CallExport(const LibraryExports& library, int index) {
  char serial[VELQUOR_SERIAL_BUFFER_SIZE] = "";
  char model[VELQUOR_MODEL_BUFFER_SIZE] = "";
  char report[VELQUOR_REPORT_EXTRA_SIZE] = "";
  switch (index) {
    case 0: return library.get_hd_serial(serial, model);
    case 1: return library.get_mac_addr(serial);
    case 2: return library.get_computer_name(serial);
    case 3: return library.velquor(serial);
    case 4: return library.get_user_pc_info(report);
  }
  return -1;
}

long ResidentBytes() {
  long size = 0, resident = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return -1;
  // The first two fields are total and resident size in pages: 500 resident pages of 4096 bytes
  // give 2048000.
  const int read = std::fscanf(statm, "%ld %ld", &size, &resident);
  std::fclose(statm);
  return read == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
}
