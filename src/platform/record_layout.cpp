// The platform records the library reads by offset. The same checks hold
// for the real SDK and for the stand-in's declarations, so both builds agree
// on every byte the library touches.
#include <cstddef>

#include "platform_api.h"

// Checked at compile time: a differing declaration stops the build instead of shifting reads at
// run time.
static_assert(sizeof(OSVERSIONINFOA) == 148, "OSVERSIONINFOA is 148 bytes");
static_assert(offsetof(OSVERSIONINFOA, dwPlatformId) == 16, "dwPlatformId at byte 16");

static_assert(sizeof(IP_ADAPTER_INFO) == 704, "one adapter record is 704 bytes on x64");
static_assert(offsetof(IP_ADAPTER_INFO, Next) == 0, "Next first");
// The text fields follow one another without gaps: 12 + 260 = 272, 272 + 132 = 404, and the 4-byte
// length ends at 408.
static_assert(offsetof(IP_ADAPTER_INFO, AdapterName) == 12, "AdapterName at byte 12");
static_assert(sizeof(IP_ADAPTER_INFO::AdapterName) == 260, "AdapterName holds 260 bytes");
static_assert(offsetof(IP_ADAPTER_INFO, Description) == 272, "Description at byte 272");
static_assert(sizeof(IP_ADAPTER_INFO::Description) == 132, "Description holds 132 bytes");
static_assert(offsetof(IP_ADAPTER_INFO, AddressLength) == 404, "AddressLength at byte 404");
static_assert(offsetof(IP_ADAPTER_INFO, Address) == 408, "Address at byte 408");
static_assert(sizeof(IP_ADAPTER_INFO::Address) == 8, "Address holds 8 bytes");
// The address ends at 408 + 8 = 416, and the 4-byte Index comes before Type.
static_assert(offsetof(IP_ADAPTER_INFO, Type) == 420, "Type at byte 420");

static_assert(sizeof(DISPLAY_DEVICEA) == 424, "DISPLAY_DEVICEA is 424 bytes");
// The 4-byte cb comes first, and the 32-byte name then ends at 36, where DeviceString starts.
static_assert(offsetof(DISPLAY_DEVICEA, DeviceName) == 4, "DeviceName at byte 4");
static_assert(offsetof(DISPLAY_DEVICEA, DeviceString) == 36, "DeviceString at byte 36");

static_assert(sizeof(SYSTEM_INFO) == 48, "SYSTEM_INFO is 48 bytes on x64");
static_assert(offsetof(SYSTEM_INFO, wProcessorArchitecture) == 0, "architecture first");
static_assert(sizeof(SYSTEM_INFO::wProcessorArchitecture) == 2, "a 16-bit architecture");

// A plain long has 8 bytes on 64-bit Linux, so LONG and ULONG need a 32-bit type there.
static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(ULONG) == 4, "LLP64 widths");
