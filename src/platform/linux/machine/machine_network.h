// The modeled machine's network adapters and its registry.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "machine/registry_bytes.h"

namespace linux_platform {

// One record of GetAdaptersInfo's list.
struct AdapterModel {
  std::string name;         // AdapterName, a GUID text in braces
  std::string description;  // Description
  std::array<uint8_t, 8> address{};
  uint32_t address_length = 6;
  uint32_t type = 6;  // MIB_IF_TYPE_ETHERNET
};

struct NetworkModel {
  std::vector<AdapterModel> adapters;
  // Adapters that appear after the first GetAdaptersInfo call of a process
  // reset, to model a list that grows between the size query and the read.
  std::vector<AdapterModel> adapters_added_after_first_call;
};

// One registry value: its type number (REG_SZ, REG_DWORD, REG_BINARY...)
// and its bytes exactly as the registry holds them. A text stored the usual
// way includes its terminating NUL; a text without one can be modeled too.
struct RegistryValue {
  uint32_t type = 0;
  RegistryBytes data;
};

// Where each subkey of a key sits, by its name, letter case aside: an
// open-addressed table of positions, at most half full, so that a look-up
// costs the same among ten subkeys or a hundred thousand, with no block of
// its own per subkey.
struct SubkeyIndex {
  std::vector<uint64_t> slots;
  size_t covered = 0;  // how many subkeys it holds
};

// A key, its values and subkeys. Names keep the letter case they were given
// in; look-ups ignore it, as the platform's do.
struct RegistryKey {
  std::string name;
  std::vector<std::pair<std::string, RegistryValue>> values;
  std::vector<RegistryKey> subkeys;
  // RegOpenKeyExA on this key answers ERROR_ACCESS_DENIED.
  bool open_refused = false;
  // RegQueryInfoKeyA on this key fails, so its subkey count cannot be read.
  bool subkey_count_unreadable = false;
  // Kept by Key() for a key of eight subkeys or more. Look-ups trust it only
  // while it covers every subkey: code that edits `subkeys` directly gets
  // the scan until Key() builds it again.
  SubkeyIndex subkey_index;

  // The subkey at `path` (names joined by backslashes), made where missing.
  RegistryKey& Key(std::string_view path);
  // Sets (or replaces) a value.
  RegistryKey& SetText(std::string_view value_name, std::string_view text);  // REG_SZ with its NUL
  RegistryKey& SetNumber(std::string_view value_name, uint32_t number);      // REG_DWORD, little-endian
  RegistryKey& SetBytes(std::string_view value_name, std::vector<uint8_t> bytes, uint32_t type = 3);

  // Case-insensitive look-ups; nullptr when absent.
  const RegistryKey* FindSubkey(std::string_view subkey_name) const;
  const RegistryValue* FindValue(std::string_view value_name) const;
};

struct RegistryModel {
  RegistryKey local_machine{"HKEY_LOCAL_MACHINE", {}, {}, false, false, {}};
};

// Letter case aside, equal names (ASCII, like the registry's key names).
bool SameRegistryName(std::string_view a, std::string_view b);

}  // namespace linux_platform
