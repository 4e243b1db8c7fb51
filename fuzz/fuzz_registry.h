// Registry contents made from fuzz input: values of any type, length and
// bytes (texts with and without their terminator, numbers shorter or
// longer than four bytes), and keys that refuse to open.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "machine/machine.h"

inline constexpr const char* kConnectionsKeyPath =
    "SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}";
inline constexpr const char* kClassKeyPath =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}";

// A value that is usually of the kind `text_like` suggests (a text for
// "PnpInstanceID", a number for "MediaSubType"), but of any type, length
// and content when the input says so.
linux_platform::RegistryValue FuzzedValue(FuzzedDataProvider& in, bool text_like, const std::string& typical);

// Gives `name` a "Connection" subkey under the network connections key,
// with fuzzed "PnpInstanceID" and "MediaSubType" values (either may be
// missing) and keys that may refuse to open.
void AddFuzzedConnection(FuzzedDataProvider& in, linux_platform::RegistryKey& root, const std::string& name);

// Adds driver instances under the adapter class key, numbered "%04u" with
// gaps and a few names of other forms; their "NetCfgInstanceId" names one
// of `names` (in any letter case) or anything else, their
// "Characteristics" is fuzzed.
void AddFuzzedInstances(FuzzedDataProvider& in, linux_platform::RegistryKey& root, const std::vector<std::string>& names);
