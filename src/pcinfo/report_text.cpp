#include "pcinfo/report_text.h"

#include <cstdio>
#include <cstring>

#include "probe/text.h"

namespace {

// The length of a text in a field that may lack its terminator.
size_t FieldLength(const char* field, size_t size) { return strnlen(field, size); }

// Whether `text` (length bytes) contains `word` (wordLength bytes).
bool Contains(const char* text, size_t length, const char* word, size_t wordLength) {
  if (wordLength > length) return false;
  for (size_t at = 0; at + wordLength <= length; ++at) {
    if (std::memcmp(text + at, word, wordLength) == 0) return true;
  }
  return false;
}

template <size_t N>
bool Contains(const char* text, size_t length, const char (&word)[N]) {
  return Contains(text, length, word, N - 1);
}

}  // namespace

void FormatScreenLine(char* line, size_t room, int width, int height) {
  // Two 32-bit numbers with their signs take at most 22 characters.
  char text[64];
  std::snprintf(text, sizeof text, "Screen resolution: %d*%d", width, height);
  FormatLine(line, room, text, sizeof text);
}

const char* WordSizeText(unsigned architecture) {
  // 9: PROCESSOR_ARCHITECTURE_AMD64, 6: PROCESSOR_ARCHITECTURE_IA64.
  return architecture == 9 || architecture == 6 ? "64 bits\n" : "32 bits\n";
}

bool NamesFirstDisplay(const char* deviceName, size_t nameSize) {
  const size_t length = FieldLength(deviceName, nameSize);
  return Contains(deviceName, length, "Display1") || Contains(deviceName, length, "DISPLAY1");
}

void FormatLine(char* line, size_t room, const char* text, size_t textSize) {
  if (room == 0) return;
  if (room == 1) {
    line[0] = '\0';
    return;
  }
  size_t length = FieldLength(text, textSize);
  if (length > room - 2) length = room - 2;  // room for "\n" and the NUL
  std::memcpy(line, text, length);
  line[length] = '\n';
  line[length + 1] = '\0';
}

bool AppendWholeLine(char* section, size_t room, const char* line) {
  const size_t used = strnlen(section, room);
  if (used >= room || std::strlen(line) > room - 1 - used) return false;
  return AppendBounded(section, room, line);
}

float GigabytesOf(uint64_t bytes) {
  const float kPerKibi = 0.0009765625f;  // 1/1024, exact in binary
  float value = static_cast<float>(bytes);
  value *= kPerKibi;
  value *= kPerKibi;
  value *= kPerKibi;
  return value;
}

void FormatGigabytes(char* to, size_t room, float value) {
  std::snprintf(to, room, "%0.1f", static_cast<double>(value));
}

void FormatDiskSpaceLine(char* line, size_t room, float total, float free) {
  // Even FLT_MAX takes 41 characters with "%0.1f": the line stays below
  // 128 characters whatever the figures.
  char totalText[64];
  char freeText[64];
  FormatGigabytes(totalText, sizeof totalText, total);
  FormatGigabytes(freeText, sizeof freeText, free);
  std::snprintf(line, room, "Hard disk, total space:%sGB, free space:%sGB\n", totalText, freeText);
}

bool DescribesWirelessAdapter(const char* description, size_t descriptionSize) {
  const size_t length = FieldLength(description, descriptionSize);
  return Contains(description, length, "Wireless") || Contains(description, length, "\xCE\xDE\xCF\xDF");
}

void AppendLanLines(char* section, size_t room, const char* description, size_t descriptionSize) {
  char text[256];
  const size_t length = FieldLength(description, descriptionSize < sizeof text ? descriptionSize : sizeof text - 1);
  std::memcpy(text, description, length);
  text[length] = '\0';
  AppendBounded(section, room, "LAN\n");
  AppendBounded(section, room, text);
  AppendBounded(section, room, "\n");
}

void StageSsid(char* staging, size_t room, const unsigned char* ssid, size_t ssidSize, uint32_t length) {
  if (room == 0) return;
  size_t count = length;
  if (count > ssidSize) count = ssidSize;
  if (count > room - 1) count = room - 1;
  std::memcpy(staging, ssid, count);
  staging[count] = '\0';
}

void AppendSection(char* report, const char* section, size_t room) {
  // The caller's buffer has the room the public header asks for; each
  // section brings at most room - 1 characters of its own.
  const size_t length = room == 0 ? 0 : strnlen(section, room - 1);
  char* end = report + std::strlen(report);
  std::memcpy(end, section, length);
  end[length] = '\0';
}
