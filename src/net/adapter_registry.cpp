#include "net/adapter_registry.h"

#include <cstring>

#include "net/registry_value_decoding.h"
#include "platform_api.h"
#include "probe/text.h"

bool OpenRegistryKey(HKEY parent, const char* path, UniqueHkey& key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(parent, path, 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  *key.put() = opened;
  return true;
}

bool ReadTextValue(HKEY key, const char* name, char (&text)[kRegistryTextRoom], uint32_t* size) {
  std::memset(text, 0, sizeof text);
  DWORD type = REG_NONE;
  DWORD bytes = sizeof text;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(text), &bytes) != ERROR_SUCCESS) {
    return false;
  }
  TerminateTextValue(text, sizeof text, bytes);
  if (size != nullptr) *size = bytes;
  return true;
}

bool ReadNumberValue(HKEY key, const char* name, uint32_t& number) {
  number = 0;
  DWORD type = REG_NONE;
  DWORD bytes = sizeof number;
  return RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&number), &bytes) == ERROR_SUCCESS;
}

bool OpenConnectionKey(HKEY connections, const char* adapterName, UniqueHkey& connection) {
  // Looks at most one byte past the longest name that fits, so a name
  // without a terminator in reach is never read further than that.
  if (strnlen(adapterName, kLongestAdapterName + 1) > kLongestAdapterName) return false;
  char path[kRegistryTextRoom];
  std::memset(path, 0, sizeof path);
  // The length test above lets the name and the subkey's name fit.
  if (!CopyBounded(path, adapterName) || !AppendBounded(path, "\\Connection")) return false;
  return OpenRegistryKey(connections, path, connection);
}

bool OpenAdapterConnection(const char* adapterName, UniqueHkey& connections, UniqueHkey& connection) {
  if (!OpenRegistryKey(HKEY_LOCAL_MACHINE, kNetworkConnectionsKey, connections)) return false;
  return OpenConnectionKey(connections.get(), adapterName, connection);
}
