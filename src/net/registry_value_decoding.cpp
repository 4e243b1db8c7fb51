/*
 * Clamps a registry value's reported size before ending its text or assembling its number.
 */
#include "net/registry_value_decoding.h"

void TerminateTextValue(char* buffer, size_t room, uint32_t reported_size) {
  if (room == 0) return;
  const size_t end = reported_size < room ? reported_size : room - 1;
  buffer[end] = '\0';
}

uint32_t NumberFromValueBytes(const unsigned char* data, uint32_t reported_size) {
  uint32_t number = 0;
  const uint32_t count = reported_size < 4 ? reported_size : 4;
  // Bytes 34 12 give 0x1234; the cast keeps the shift by 24 unsigned.
  for (uint32_t i = 0; i < count; ++i) number |= static_cast<uint32_t>(data[i]) << (8 * i);
  return number;
}
