// Calls each export once with buffers of the documented sizes and once with
// a null buffer, and asks for the report behind a text of its own.
#include <cstdio>
#include <cstring>
#include <string>

#include "velquor.h"

namespace {

const char kHostText[] = "host text|";

void PrintLines(const char* text) {
  std::string line;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\n') {
      std::printf("  %s\n", line.c_str());
      line.clear();
    } else {
      line.push_back(*p);
    }
  }
  if (!line.empty()) std::printf("  %s\n", line.c_str());
}

}  // namespace

int main() {
  char name[VELQUOR_COMPUTER_NAME_BUFFER_SIZE];
  char serial[VELQUOR_SERIAL_BUFFER_SIZE];
  char model[VELQUOR_MODEL_BUFFER_SIZE];
  char mac[VELQUOR_MAC_BUFFER_SIZE];
  char signature[VELQUOR_SIGNATURE_BUFFER_SIZE];
  static char report[sizeof kHostText - 1 + VELQUOR_REPORT_EXTRA_SIZE];
  std::memcpy(report, kHostText, sizeof kHostText);

  const int results[] = {HD_GetComputerName(name), HD_GetHDSerial(serial, model), HD_GetMACAddr(mac),
                         HD_Velquor(signature), SYS_GetUserPCInfo(report)};
  std::printf("results: %d %d %d %d %d\n", results[0], results[1], results[2], results[3], results[4]);

  // A null buffer: -1, and the other buffer of the pair is left as it was.
  const int nulls[] = {HD_GetComputerName(nullptr), HD_GetHDSerial(nullptr, model),
                       HD_GetHDSerial(serial, nullptr), HD_GetMACAddr(nullptr), HD_Velquor(nullptr),
                       SYS_GetUserPCInfo(nullptr)};
  std::printf("null buffers: %d %d %d %d %d %d\n", nulls[0], nulls[1], nulls[2], nulls[3], nulls[4], nulls[5]);
  std::printf("computer name: %s\n", name);
  std::printf("disk serial: %s\n", serial);
  std::printf("disk model: %s\n", model);
  std::printf("MAC address: %s\n", mac);
  std::printf("signature: %s\n", signature);
  if (std::strncmp(report, kHostText, sizeof kHostText - 1) != 0) {
    std::printf("the report buffer lost its text\n");
    return 1;
  }
  std::printf("report behind \"%s\":\n", kHostText);
  PrintLines(report + sizeof kHostText - 1);
  return 0;
}
