// The serial and model numbers of an ATA IDENTIFY record.
#include <cstring>

#include "disk/disk_records.h"
#include "disk/serial_acceptance.h"
#include "probe/text.h"
#include "probe/velquor_probe.h"

namespace {

constexpr int kSerialFirstWord = 10, kSerialLastWord = 19;
constexpr int kModelFirstWord = 27, kModelLastWord = 46;

}  // namespace

void WidenIdentifyRecord(const unsigned char* bytes, uint32_t identify[kIdentifyWords]) {
  for (int i = 0; i < kIdentifyWords; ++i) {
    identify[i] = static_cast<uint32_t>(bytes[2 * i]) | static_cast<uint32_t>(bytes[2 * i + 1]) << 8;
  }
}

int CVelquor::ExtractIdentifyString(const uint32_t identify[256], int first, int last, char* destination) {
  // Each word holds two characters, the first in its high byte.
  char text[kFieldSize];
  std::memset(text, 0, sizeof text);
  size_t n = 0;
  for (int i = first; i <= last && i < kIdentifyWords && n + 2 < sizeof text; ++i) {
    if (i < 0) continue;
    text[n++] = static_cast<char>((identify[i] >> 8) & 0xFF);
    text[n++] = static_cast<char>(identify[i] & 0xFF);
  }
  text[n] = '\0';
  // Drives fill the fields with blanks; every space goes, and so does every
  // byte 0, wherever it stands.
  size_t kept = 0;
  for (size_t i = 0; i < n; ++i) {
    if (text[i] != '\0' && text[i] != ' ') destination[kept++] = text[i];
  }
  destination[kept] = '\0';
  return 0;
}

int CVelquor::StoreIdentifyStrings(const uint32_t identify[256]) {
  char serial[kFieldSize];
  char model[kFieldSize];
  std::memset(serial, 0, sizeof serial);
  std::memset(model, 0, sizeof model);
  ExtractIdentifyString(identify, kSerialFirstWord, kSerialLastWord, serial);
  ExtractIdentifyString(identify, kModelFirstWord, kModelLastWord, model);
  // A serial already found is never replaced.
  if (DiskSerial[0] == '\0' && SerialWorkBufferPasses(serial)) {
    CopyBounded(DiskSerial, serial);
    CopyBounded(DiskModel, model);
  }
  return 0;
}
