// A hash of a name or path, eight bytes at a time, for the tables of one
// reading: its names (sysfs paths of forty bytes and more, which begin
// alike) are hashed on every look-up, so the loop is kept short and in
// line. Every byte counts, and the low bits that a table of a power of two
// takes depend on all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace linux_platform::live {

inline size_t TextHash(std::string_view text) {
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  uint64_t hash = text.size() * kMultiplier;
  const char* at = text.data();
  size_t left = text.size();
  for (; left >= 8; at += 8, left -= 8) {
    uint64_t word;
    std::memcpy(&word, at, 8);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  if (left > 0) {
    uint64_t word = 0;
    for (size_t i = left; i-- > 0;) word = word << 8 | static_cast<unsigned char>(at[i]);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  hash *= 0xBF58476D1CE4E5B9ull;
  return static_cast<size_t>(hash ^ (hash >> 31));
}

}  // namespace linux_platform::live
