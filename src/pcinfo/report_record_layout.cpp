// The records the report reads by offset. The same checks hold for the
// real SDK and for the stand-in's declarations.
#include <cstddef>

#include "platform_api.h"

static_assert(offsetof(WLAN_INTERFACE_INFO_LIST, InterfaceInfo) == 8, "interface entries from byte 8");
static_assert(sizeof(WLAN_INTERFACE_INFO) == 532, "an interface entry is 532 bytes");
static_assert(offsetof(WLAN_INTERFACE_INFO, InterfaceGuid) == 0, "each entry begins with its GUID");

static_assert(offsetof(WLAN_AVAILABLE_NETWORK_LIST, Network) == 8, "network entries from byte 8");
static_assert(sizeof(WLAN_AVAILABLE_NETWORK) == 628, "a network entry is 628 bytes");
static_assert(offsetof(WLAN_AVAILABLE_NETWORK_LIST, Network) + offsetof(WLAN_AVAILABLE_NETWORK, dot11Ssid) == 520,
              "the first SSID at byte 520 of the list");
static_assert(offsetof(DOT11_SSID, ucSSID) == 4 && sizeof(DOT11_SSID::ucSSID) == 32, "32 SSID bytes from byte 4");

static_assert(sizeof(ULARGE_INTEGER) == 8, "64-bit byte counts");
