// The strings of a storage device descriptor, turned into text.
#pragma once

#include <cstddef>
#include <cstdint>

// The answer of the storage property query is received into a buffer of
// this size; the decoding never reads past it.
constexpr size_t kDescriptorBufferSize = 1024;
// Room of a decoded text: at most 63 characters and the NUL.
constexpr size_t kDescriptorTextRoom = 64;

// Decodes the string at `offset` of the descriptor answer into
// `destination` (kDescriptorTextRoom bytes) and returns `destination`.
//
// A string made only of pairs of hexadecimal digits (a blank counts as 0)
// whose bytes are all printable or 0 is taken as those bytes; any other
// string of printable characters is taken as it stands; a string with a
// character that is not printable gives the empty text. With `swap`
// non-zero the bytes are then exchanged pair by pair, and finally the
// blanks around the text are trimmed (a text of blanks only stays as it
// is). The bytes behind the terminator are not cleared: callers may look
// at them.
//
// Input that does not fit:
// - An offset below 0 or at or past `descriptorSize` names no string: the
//   text is empty.
// - A string with no NUL before the end of the answer ends there, at the
//   buffer's end (it is cut, not dropped).
// - A string that would decode to more than 63 bytes keeps its first 63:
//   the rest is still read to decide how the string decodes, but not
//   stored. The exchange and the trimming then work on those 63 bytes.
char* DecodeDescriptorString(const char* descriptor, int32_t offset, int32_t swap, char* destination,
                             size_t descriptorSize = kDescriptorBufferSize);
