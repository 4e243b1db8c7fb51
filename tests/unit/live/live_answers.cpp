#include "live/live_answers.h"

#include <openssl/evp.h>

#include <cstdio>

#include "test_harness/control.h"
#include "velquor.h"

LiveAnswers CallEveryExport() {
  test_harness::Reset();
  LiveAnswers a;
  char serial[VELQUOR_SERIAL_BUFFER_SIZE] = {}, model[VELQUOR_MODEL_BUFFER_SIZE] = {};
  char mac[VELQUOR_MAC_BUFFER_SIZE] = {}, name[VELQUOR_COMPUTER_NAME_BUFFER_SIZE] = {};
  char signature[VELQUOR_SIGNATURE_BUFFER_SIZE] = {};
  static char report[VELQUOR_REPORT_EXTRA_SIZE];
  report[0] = '\0';
  a.results[0] = HD_GetHDSerial(serial, model);
  a.results[1] = HD_GetMACAddr(mac);
  a.results[2] = HD_GetComputerName(name);
  a.results[3] = HD_Velquor(signature);
  a.results[4] = SYS_GetUserPCInfo(report);
  a.serial = serial;
  a.model = model;
  a.mac = mac;
  a.computer_name = name;
  a.signature = signature;
  a.report = report;
  a.debug = test_harness::DebugMessages();
  return a;
}

std::string FixtureRoot(const std::string& kind) { return std::string(VELQUOR_LINUX_FIXTURES_DIR) + "/" + kind; }

std::string Md5Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr) != 1) return "";
  std::string hex;
  char pair[3];
  for (unsigned int i = 0; i < size; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    hex += pair;
  }
  return hex;
}
