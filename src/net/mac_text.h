// The MAC text: six address bytes as "%02X-%02X-%02X-%02X-%02X-%02X".
#pragma once

#include <cstddef>

// Text of a MAC address without its NUL: always 17 characters.
inline constexpr size_t kMacTextLength = 17;

// Writes the MAC text of address[0..5] into `to` (room bytes), cut to fit
// and always terminated when room > 0. Only the first six bytes are read.
void FormatMacText(const unsigned char* address, char* to, size_t room);
