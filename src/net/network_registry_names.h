// Where Windows keeps what it knows of network adapters, and the flags of a
// driver instance: the library reads these keys, and the Linux platform
// layer writes its model of them from the same names. Plain constants, no
// platform header.
#pragma once

#include <cstdint>

// One subkey per adapter, named by its adapter name, each with a
// "Connection" subkey.
inline constexpr const char* kNetworkConnectionsKey =
    "SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}";
// One numbered subkey ("0000", "0001"...) per driver instance.
inline constexpr const char* kAdapterClassKey =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}";

// Bits of a driver instance's "Characteristics": a software adapter, and
// the physical-adapter bit that the fallback MAC selection looks for.
inline constexpr uint32_t kNcfVirtual = 0x1;
inline constexpr uint32_t kNcfPhysical = 0x4;
