// The platform numbers the network look-ups rely on, checked against the
// SDK in the Windows build and against the stand-in in the Linux build.
#include <cstddef>

#include "platform_api.h"

static_assert(KEY_READ == 0x20019, "KEY_READ");
static_assert(ERROR_BUFFER_OVERFLOW == 111, "GetAdaptersInfo asks for a larger buffer with 111");
static_assert(ERROR_MORE_DATA == 234, "a value larger than the buffer answers 234");
static_assert(MIB_IF_TYPE_ETHERNET == 6, "Ethernet adapters have type 6");
static_assert(IF_TYPE_IEEE80211 == 71, "IEEE 802.11 adapters have type 71");
static_assert(MAX_ADAPTER_ADDRESS_LENGTH == 8, "an adapter record holds 8 address bytes");
static_assert(sizeof(IP_ADAPTER_INFO::AddressLength) == 4, "AddressLength is 32 bits");
static_assert(offsetof(IP_ADAPTER_INFO, Next) == 0, "Next first");
