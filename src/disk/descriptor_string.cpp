#include "disk/descriptor_string.h"

#include <cstring>

#include "disk/char_classes.h"

namespace {

constexpr size_t kMaxBytes = kDescriptorTextRoom - 1;

int HexValue(unsigned char c) {
  if (IsCDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads the source as pairs of hexadecimal digits. Returns false as soon
// as a character is no such digit or a pair gives a byte that is neither
// 0 nor printable; the bytes written so far stay in `d`. A digit left over
// at the end is dropped.
bool DecodeHexPairs(const unsigned char* s, size_t length, unsigned char* d, size_t* produced) {
  size_t n = 0;
  int digits = 0;
  unsigned char overflow = 0;  // the byte under way once 63 bytes are stored
  d[0] = 0;
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = ToCLower(s[i]);
    if (IsCBlank(c)) c = '0';
    unsigned char& byte = n < kMaxBytes ? d[n] : overflow;
    byte = static_cast<unsigned char>(byte << 4);
    ++digits;
    const int value = HexValue(c);
    if (value < 0) return false;
    byte = static_cast<unsigned char>(byte | value);
    if (digits == 2) {
      if (byte != 0 && !IsCPrintable(byte)) return false;
      if (n < kMaxBytes) ++n;
      digits = 0;
      overflow = 0;
      d[n] = 0;  // n is at most 63 here
    }
  }
  *produced = n;
  return true;
}

// Copies the source while it is printable; any other character makes the
// text empty (what was copied stays behind the terminator).
size_t CopyPrintable(const unsigned char* s, size_t length, unsigned char* d) {
  size_t n = 0;
  for (size_t i = 0; i < length; ++i) {
    if (!IsCPrintable(s[i])) return 0;
    if (n < kMaxBytes) d[n++] = s[i];
  }
  return n;
}

void SwapPairs(unsigned char* d, size_t n) {
  for (size_t i = 0; i + 1 < n; i += 2) {
    const unsigned char first = d[i];
    d[i] = d[i + 1];
    d[i + 1] = first;
  }
}

// Moves the text between its first and last non-blank character to the
// front; a text of blanks only is left as it is.
void TrimBlanks(unsigned char* d) {
  if (d[0] == 0) return;
  const size_t length = strnlen(reinterpret_cast<const char*>(d), kDescriptorTextRoom);
  size_t first = 0;
  while (first < length && IsCBlank(d[first])) ++first;
  if (first == length) return;
  size_t last = length - 1;
  while (IsCBlank(d[last])) --last;
  const size_t kept = last - first + 1;
  std::memmove(d, d + first, kept);
  d[kept] = 0;
}

}  // namespace

char* DecodeDescriptorString(const char* descriptor, int32_t offset, int32_t swap, char* destination,
                             size_t descriptorSize) {
  auto* d = reinterpret_cast<unsigned char*>(destination);
  d[0] = 0;
  if (offset < 0 || static_cast<size_t>(offset) >= descriptorSize) return destination;
  const auto* s = reinterpret_cast<const unsigned char*>(descriptor) + offset;
  const size_t length = strnlen(descriptor + offset, descriptorSize - static_cast<size_t>(offset));

  size_t n = 0;
  if (!DecodeHexPairs(s, length, d, &n)) n = CopyPrintable(s, length, d);
  d[n] = 0;
  if (swap != 0) SwapPairs(d, n);
  TrimBlanks(d);
  return destination;
}
