// Turning the raw bytes of a registry value into what the adapter look-ups
// compare. Plain functions over plain data: no platform call.
#pragma once

#include <cstddef>
#include <cstdint>

// A text value is read into a fixed buffer, and the registry does not
// promise a terminator: a value may fill the whole buffer without one. The
// text is ended at the reported size, and a value that filled the buffer is
// cut to room - 1 bytes, its last byte giving way to the NUL. Nothing at or
// past `room` is read or written.
void TerminateTextValue(char* buffer, size_t room, uint32_t reported_size);

// A number from the first four bytes of a value, little-endian. A value of
// fewer than four bytes fills the low-order bytes and the missing
// high-order bytes count as zero (a one-byte 01 is 1); bytes past
// `reported_size` are never taken, whatever the buffer holds there.
uint32_t NumberFromValueBytes(const unsigned char* data, uint32_t reported_size);
