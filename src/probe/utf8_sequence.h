// The rule of well-formed UTF-8 (the shortest form, no surrogates, nothing
// beyond U+10FFFF), in one place for the Linux platform layer, which
// cleans the kernel's texts with it, and the tool, which tells UTF-8 from
// code-page text with it.
#pragma once

#include <cstddef>

// The length of the well-formed sequence that begins at bytes[0] (`left`
// bytes are there), or 0 when none begins there.
inline size_t Utf8SequenceLength(const unsigned char* bytes, size_t left) {
  if (left == 0) return 0;
  const unsigned char lead = bytes[0];
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong forms
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return 0;
  }
  if (length > left) return 0;
  if (bytes[1] < low || bytes[1] > high) return 0;
  for (size_t k = 2; k < length; ++k) {
    if (bytes[k] < 0x80 || bytes[k] > 0xBF) return 0;
  }
  return length;
}
