// Fixed-size text buffers: every copy is bounded by the room of its
// destination, the caller's buffers too, whose room the public header
// documents (the VELQUOR_*_BUFFER_SIZE constants).
#pragma once

#include <cstddef>

// Copies `text` into `to` (room bytes), cut so that it always ends with a
// NUL. Returns false when the text was cut.
bool CopyBounded(char* to, size_t room, const char* text);

// Appends `text` behind the NUL that ends the text in `buffer` (room bytes
// in all). Text that does not fit is cut at the last byte that fits.
// Returns false when it was cut.
bool AppendBounded(char* buffer, size_t room, const char* text);

// Copies `text` with its NUL into a caller's buffer of `room` bytes, the
// room the public header promises for it. Every answer the library gives
// fits that room, so the caller gets the whole text and its NUL and no
// byte behind them is touched; a text that did not fit would be cut, not
// written past the room.
void CopyToCallerBuffer(char* to, size_t room, const char* text);

template <size_t N>
bool CopyBounded(char (&to)[N], const char* text) {
  return CopyBounded(to, N, text);
}

template <size_t N>
bool AppendBounded(char (&buffer)[N], const char* text) {
  return AppendBounded(buffer, N, text);
}
