/*
 * Sends fixed or one-number messages to the debugger; snprintf cuts a formatted line at 127
 * characters.
 */
#include "probe/debug_channel.h"

#include <cstdio>
#include <cstring>

#include "platform_api.h"

void WriteDebugMessage(const char* message) { OutputDebugStringA(message); }

void WriteDebugNumber(const char* format, int value) {
  char line[128];
  std::memset(line, 0, sizeof line);
  std::snprintf(line, sizeof line, format, value);
  OutputDebugStringA(line);
}
