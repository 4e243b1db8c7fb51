#include "net/mac_text.h"

#include <cstdio>

#include "probe/velquor_probe.h"

void FormatMacText(const unsigned char* address, char* to, size_t room) {
  if (room == 0) return;
  std::snprintf(to, room, "%02X-%02X-%02X-%02X-%02X-%02X", address[0], address[1], address[2], address[3],
                address[4], address[5]);
}

void CVelquor::FormatMacAddress(const unsigned char* address) {
  FormatMacText(address, MacAddress, sizeof MacAddress);
}
