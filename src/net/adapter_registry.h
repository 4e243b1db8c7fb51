// The registry keys that describe network adapters, and the small reading
// steps that the adapter look-ups share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "net/network_registry_names.h"
#include "platform/unique_hkey.h"

// Room of the text values read, and of the "<adapter>\Connection" path.
inline constexpr uint32_t kRegistryTextRoom = 260;
// The longest adapter name whose connection path fits the path buffer:
// 248 + "\Connection" (11) + NUL = 260.
inline constexpr size_t kLongestAdapterName = 248;

// The instance numbers tried when the class key cannot tell how many
// subkeys it has.
inline constexpr uint32_t kInstancesWhenCountUnknown = 100;
// Room of an instance's subkey name ("%04u").
inline constexpr size_t kInstanceNameRoom = 128;

// Opens `path` under `parent` for reading into `key`. The owner takes the
// key only when the platform answered ERROR_SUCCESS.
bool OpenRegistryKey(HKEY parent, const char* path, UniqueHkey& key);

// Reads a value into a zero-filled buffer of kRegistryTextRoom bytes and
// ends it as a text (see TerminateTextValue). False when the read failed,
// a value too large for the buffer included.
bool ReadTextValue(HKEY key, const char* name, char (&text)[kRegistryTextRoom], uint32_t* size = nullptr);

// Reads a 32-bit value into `number`, which starts at 0; a shorter value
// leaves the missing high-order bytes zero.
bool ReadNumberValue(HKEY key, const char* name, uint32_t& number);

// Opens "<adapter>\Connection" under the open network connections key
// `connections` into `connection`. False when it does not open or the name
// is too long to make a path of.
bool OpenConnectionKey(HKEY connections, const char* adapterName, UniqueHkey& connection);

// Opens "<adapter>\Connection" under the network connections key: first
// the parent into `connections`, then the subkey into `connection`. False
// (with whatever was opened still owned, for closing) when a key does not
// open or the name is too long to make a path of.
bool OpenAdapterConnection(const char* adapterName, UniqueHkey& connections, UniqueHkey& connection);
