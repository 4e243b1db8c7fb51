/*
 * Gives the machine's adapters connection keys in the registry and takes them away again. Write
 * stops if the parent key exists already; otherwise it adds one Connection subkey for each name
 * from AdapterNames. The written_ flag links it to the destructor, which deletes the whole tree
 * just when this object began writing it.
 */
#include "network_keys.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <iphlpapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char kConnectionsKey[] = "SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}";

}  // namespace

std::vector<std::string> AdapterNames() {
  std::vector<std::string> names;
  ULONG size = 0;
  // A failure and a machine without adapters look the same to the caller: an empty list.
  if (GetAdaptersInfo(nullptr, &size) != ERROR_BUFFER_OVERFLOW) return names;
  std::vector<unsigned char> buffer(size);
  auto* list = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
  if (GetAdaptersInfo(list, &size) != ERROR_SUCCESS) return names;
  for (const IP_ADAPTER_INFO* a = list; a != nullptr; a = a->Next) names.push_back(a->AdapterName);
  return names;
}

bool RegistryKeyExists(const char* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

namespace {

bool WriteConnection(const std::string& adapter, int n) {
  const std::string path = std::string(kConnectionsKey) + "\\" + adapter + "\\Connection";
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  char id[96];
  // The number fills the last two hex digits, so that adapter 10 ends in 0A and the IDs differ.
  std::snprintf(id, sizeof id, "PCI\\VEN_8086&DEV_100E&SUBSYS_001E8086&REV_02\\3&267A616A&0&%02X", n);
  const DWORD wired = 1;
  const bool ok =
      RegSetValueExA(key, "PnpInstanceID", 0, REG_SZ, reinterpret_cast<const BYTE*>(id),
                     static_cast<DWORD>(std::string(id).size() + 1)) == ERROR_SUCCESS &&
      RegSetValueExA(key, "MediaSubType", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&wired), sizeof wired) ==
          ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

}  // namespace

bool NetworkKeys::Write() {
  if (RegistryKeyExists(kConnectionsKey)) {
    std::fprintf(stderr, "the prefix has network connection keys already; they are left alone\n");
    return false;
  }
  // Set before the first key is made, so that a Write that fails halfway is still cleaned up.
  written_ = true;
  int n = 0;
  for (const std::string& adapter : AdapterNames()) {
    if (!WriteConnection(adapter, n++)) return false;
  }
  // Without adapters no key was made, and that counts as a failure.
  return n > 0;
}

NetworkKeys::~NetworkKeys() {
  if (written_) RegDeleteTreeA(HKEY_LOCAL_MACHINE, kConnectionsKey);
}
