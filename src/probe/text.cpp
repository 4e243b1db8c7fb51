/*
 * Bounded copying, on which appending and filling caller buffers both rest.
 */
#include "probe/text.h"

#include <cstring>

bool CopyBounded(char* to, size_t room, const char* text) {
  if (room == 0) return false;
  size_t n = 0;
  while (n + 1 < room && text[n] != '\0') {
    to[n] = text[n];
    ++n;
  }
  to[n] = '\0';
  // With room 4, "abc" fits whole, while "abcd" stops at n = 3 on 'd' and returns false.
  return text[n] == '\0';
}

bool AppendBounded(char* buffer, size_t room, const char* text) {
  const size_t used = strnlen(buffer, room);
  if (used >= room) return false;  // no terminator: nothing can be added safely
  return CopyBounded(buffer + used, room - used, text);
}

void CopyToCallerBuffer(char* to, size_t room, const char* text) { CopyBounded(to, room, text); }
