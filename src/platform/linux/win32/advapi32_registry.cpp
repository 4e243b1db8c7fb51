// advapi32: the registry, read from the modeled machine's key tree.
//
// Keys opened by RegOpenKeyExA are numbered from 1, each taking the lowest
// number that no open key holds, so a run's recorded calls name the same
// keys ("key:1", "key:2") whatever ran before it. The predefined
// HKEY_LOCAL_MACHINE ("HKLM") is never counted or closed.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "win32/runtime.h"

using namespace linux_platform;
using namespace linux_platform::runtime;

namespace {

constexpr uintptr_t kKeyBase = 0x5000;
constexpr uintptr_t kKeyStep = 4;

struct OpenKey {
  std::shared_ptr<const Machine> machine;  // keeps the key's tree alive
  const RegistryKey* key = nullptr;
};

// Each thread's own: a key lives within one call on one thread. Key n is
// `open[n - 1]`; a closed key's slot holds no key until it is taken again.
// A call holds a few keys at a time, so the lowest free number is found by
// looking along them.
struct KeyTable {
  std::vector<OpenKey> open;
};

KeyTable& Keys() {
  thread_local KeyTable table;
  return table;
}

const bool registered = [] {
  RegisterStateReset([] { Keys().open.clear(); });
  return true;
}();

// 0 when the handle is not one of the numbered keys.
uint64_t KeyNumber(HKEY key) {
  const auto value = reinterpret_cast<uintptr_t>(key);
  if (value <= kKeyBase || (value - kKeyBase) % kKeyStep != 0) return 0;
  return (value - kKeyBase) / kKeyStep;
}

std::string KeyText(HKEY key) {
  if (key == nullptr) return "null";
  if (key == HKEY_LOCAL_MACHINE) return "HKLM";
  if (key == HKEY_CURRENT_USER) return "HKCU";
  if (key == HKEY_CLASSES_ROOT) return "HKCR";
  if (const uint64_t n = KeyNumber(key)) return "key:" + std::to_string(n);
  return Hex(reinterpret_cast<uintptr_t>(key));
}

std::string SizeText(const DWORD* size) { return size == nullptr ? "null" : Num(*size); }

// The open key numbered n; nullptr when none is.
OpenKey* OpenKeyNumbered(uint64_t n) {
  KeyTable& t = Keys();
  if (n == 0 || n > t.open.size() || t.open[n - 1].key == nullptr) return nullptr;
  return &t.open[n - 1];
}

// What a handle names: the open key, or the root of a predefined one (only
// HKEY_LOCAL_MACHINE holds anything), which `root` then holds. nullptr when
// the handle is not valid. What it points to stays valid until a key is
// opened or closed.
const OpenKey* Resolve(HKEY handle, OpenKey& root) {
  static const RegistryKey empty_root{};
  if (handle == HKEY_LOCAL_MACHINE) {
    root.machine = Model(ModelArea::Network);
    root.key = &root.machine->registry.local_machine;
    return &root;
  }
  if (handle == HKEY_CURRENT_USER || handle == HKEY_CLASSES_ROOT) {
    root = OpenKey{nullptr, &empty_root};
    return &root;
  }
  return OpenKeyNumbered(KeyNumber(handle));
}

// Walks `path` (names joined by backslashes) down from `key`; nullptr when
// a part is missing or empty.
const RegistryKey* Descend(const RegistryKey* key, const char* path) {
  if (path == nullptr || *path == '\0') return key;
  const std::string_view text = path;
  size_t start = 0;
  while (key != nullptr && start <= text.size()) {
    size_t end = text.find('\\', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(start, end - start);
    if (part.empty()) {
      // A single backslash at the end is allowed, as the platform allows it.
      if (end == text.size() && start > 0) break;
      return nullptr;
    }
    key = key->FindSubkey(part);
    start = end + 1;
  }
  return key;
}

HKEY Register(OpenKey opened) {
  KeyTable& t = Keys();
  uint64_t n = 1;
  while (n <= t.open.size() && t.open[n - 1].key != nullptr) ++n;
  if (n > t.open.size()) t.open.emplace_back();
  t.open[n - 1] = std::move(opened);
  Acquire(Resource::RegistryKey);
  return reinterpret_cast<HKEY>(kKeyBase + n * kKeyStep);
}

}  // namespace

extern "C" {

LSTATUS WINAPI RegOpenKeyExA(HKEY parent, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result) {
  PlatformCall call("RegOpenKeyExA", [&] {
    return CallArgs{KeyText(parent), Text(subKey), Num(options), Hex(access)};
  });
  (void)registered;
  if (result != nullptr) *result = nullptr;
  if (auto error = call.fault()) return static_cast<LSTATUS>(*error);
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  OpenKey root;
  const OpenKey* from = Resolve(parent, root);
  if (from == nullptr) return ERROR_INVALID_HANDLE;
  const RegistryKey* key = Descend(from->key, subKey);
  if (key == nullptr) return ERROR_FILE_NOT_FOUND;
  if (key->open_refused) return ERROR_ACCESS_DENIED;
  *result = Register(OpenKey{from->machine, key});
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                LPDWORD dataSize) {
  PlatformCall call("RegQueryValueExA", [&] {
    return CallArgs{KeyText(key), Text(valueName), Ptr(reserved), Ptr(type), Ptr(data), SizeText(dataSize)};
  });
  if (auto error = call.fault()) return static_cast<LSTATUS>(*error);
  OpenKey root;
  const OpenKey* opened = Resolve(key, root);
  if (opened == nullptr) return ERROR_INVALID_HANDLE;
  if (reserved != nullptr || (data != nullptr && dataSize == nullptr)) return ERROR_INVALID_PARAMETER;
  const RegistryValue* value = opened->key->FindValue(valueName == nullptr ? "" : valueName);
  if (value == nullptr) return ERROR_FILE_NOT_FOUND;
  if (type != nullptr) *type = value->type;
  const auto needed = static_cast<DWORD>(value->data.size());
  if (data == nullptr) {
    if (dataSize != nullptr) *dataSize = needed;
    return ERROR_SUCCESS;
  }
  if (*dataSize < needed) {
    // Nothing is written into a buffer that is too small; the size needed
    // goes back to the caller.
    *dataSize = needed;
    return ERROR_MORE_DATA;
  }
  if (needed != 0) std::memcpy(data, value->data.data(), needed);
  *dataSize = needed;
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegQueryInfoKeyA(HKEY key, LPSTR className, LPDWORD classSize, LPDWORD reserved,
                                LPDWORD subKeys, LPDWORD maxSubKeyLength, LPDWORD maxClassLength,
                                LPDWORD values, LPDWORD maxValueNameLength, LPDWORD maxValueLength,
                                LPDWORD securityDescriptorSize, PFILETIME lastWriteTime) {
  PlatformCall call("RegQueryInfoKeyA", [&] {
    return CallArgs{KeyText(key), Ptr(className), Ptr(classSize), Ptr(reserved), Ptr(subKeys), Ptr(maxSubKeyLength),
                    Ptr(maxClassLength), Ptr(values), Ptr(maxValueNameLength), Ptr(maxValueLength),
                    Ptr(securityDescriptorSize), Ptr(lastWriteTime)};
  });
  if (auto error = call.fault()) return static_cast<LSTATUS>(*error);
  OpenKey root;
  const OpenKey* opened = Resolve(key, root);
  if (opened == nullptr) return ERROR_INVALID_HANDLE;
  if (reserved != nullptr || (className != nullptr && classSize == nullptr)) return ERROR_INVALID_PARAMETER;
  const RegistryKey& k = *opened->key;
  if (k.subkey_count_unreadable) return ERROR_ACCESS_DENIED;

  DWORD longest_subkey = 0, longest_value_name = 0, longest_value = 0;
  for (const RegistryKey& s : k.subkeys) longest_subkey = std::max<DWORD>(longest_subkey, s.name.size());
  for (const auto& [name, value] : k.values) {
    longest_value_name = std::max<DWORD>(longest_value_name, name.size());
    longest_value = std::max<DWORD>(longest_value, value.data.size());
  }
  if (className != nullptr) {
    // Keys carry no class: the empty text, when there is room for it.
    if (*classSize == 0) return ERROR_MORE_DATA;
    className[0] = '\0';
  }
  if (classSize != nullptr) *classSize = 0;
  if (subKeys != nullptr) *subKeys = static_cast<DWORD>(k.subkeys.size());
  if (maxSubKeyLength != nullptr) *maxSubKeyLength = longest_subkey;
  if (maxClassLength != nullptr) *maxClassLength = 0;
  if (values != nullptr) *values = static_cast<DWORD>(k.values.size());
  if (maxValueNameLength != nullptr) *maxValueNameLength = longest_value_name;
  if (maxValueLength != nullptr) *maxValueLength = longest_value;
  if (securityDescriptorSize != nullptr) *securityDescriptorSize = 0;
  if (lastWriteTime != nullptr) std::memset(lastWriteTime, 0, 8);  // FILETIME: two DWORDs
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegCloseKey(HKEY key) {
  PlatformCall call("RegCloseKey", [&] { return CallArgs{KeyText(key)}; });
  // Like CloseHandle, the key is given back even when the call is made to
  // fail: the caller has no second chance to close it.
  bool was_open = false;
  if (OpenKey* open = OpenKeyNumbered(KeyNumber(key))) {
    *open = OpenKey{};
    KeyTable& t = Keys();
    while (!t.open.empty() && t.open.back().key == nullptr) t.open.pop_back();
    was_open = true;
  }
  if (was_open) Release(Resource::RegistryKey);
  if (auto error = call.fault()) return static_cast<LSTATUS>(*error);
  if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER || key == HKEY_CLASSES_ROOT) return ERROR_SUCCESS;
  return was_open ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // extern "C"
