#include "net/mac_text.h"

#include <algorithm>

#include "probe/velquor_probe.h"

// By hand rather than with snprintf: the MAC selection formats every
// candidate adapter's address, and a machine may have thousands.
void FormatMacText(const unsigned char* address, char* to, size_t room) {
  if (room == 0) return;
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char text[kMacTextLength];
  for (size_t i = 0; i < 6; ++i) {
    text[3 * i] = kDigits[address[i] >> 4];
    text[3 * i + 1] = kDigits[address[i] & 0xF];
    if (i < 5) text[3 * i + 2] = '-';
  }
  const size_t length = std::min(room - 1, kMacTextLength);
  std::copy(text, text + length, to);
  to[length] = '\0';
}

void CVelquor::FormatMacAddress(const unsigned char* address) {
  FormatMacText(address, MacAddress, sizeof MacAddress);
}
