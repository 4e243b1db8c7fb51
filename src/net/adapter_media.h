// How the MAC selections judge one adapter record. Plain rules over plain
// numbers: no platform call.
#pragma once

#include <cstdint>

enum class AdapterMedia {
  Wired,     // chosen at once: the search ends
  Wireless,  // taken for the time being: the search goes on
  Neither,   // passed over
};

// The connection's "MediaSubType": 1 wired, 2 wireless. Any other value is
// neither, whatever the record's type says.
AdapterMedia MediaFromSubType(uint32_t subType);
// The list record's Type, asked only when there is no subtype to read:
// 6 (Ethernet) wired, 71 (IEEE 802.11) wireless.
AdapterMedia MediaFromType(uint32_t type);

// The fallback writes an address out only when its length is 6, 7 or 8:
// the six bytes of a MAC text are there and the record holds at most 8.
bool FallbackAddressQualifies(uint32_t addressLength);
