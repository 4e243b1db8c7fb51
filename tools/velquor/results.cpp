/*
 * Gathers the chosen exports' results in the buffers of a Results and prints them as plain text.
 * CollectResults has to run before PrintPlain, which shows whatever the buffers hold. A buffer
 * that no export filled is still the empty string it began as.
 */
#include "results.h"

#include <cstdio>


// Each comparison is folded in with &=, so one failure makes the answer false for good but the
// remaining exports are still called and can fill their buffers.
bool CollectResults(const Probes& probes, Results& r) {
  bool ok = true;
  if (probes.name) ok &= HD_GetComputerName(r.computer_name) == 0;
  if (probes.serial) ok &= HD_GetHDSerial(r.disk_serial, r.disk_model) == 0;
  if (probes.mac) ok &= HD_GetMACAddr(r.mac_address) == 0;
  if (probes.signature) ok &= HD_Velquor(r.signature) == 0;
  if (probes.report) ok &= SYS_GetUserPCInfo(r.report) == 0;
  return ok;
}

std::vector<std::string> ReportLines(const char* report) {
  std::vector<std::string> lines;
  std::string line;
  for (const char* p = report; *p != '\0'; ++p) {
    if (*p == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(*p);
    }
  }
  // Only a non-empty rest is added: "a\nb" gives two lines and "a\n" gives one, while an empty
  // line in the middle, as in "a\n\nb", is kept.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void PrintPlain(const Probes& probes, bool all, const Results& r,
                const std::vector<std::string>* debug) {
  // With `all`, the probes are not consulted and every label is printed, even beside an empty
  // value.
  if (all) {
    std::printf("computer name: %s\n", r.computer_name);
    std::printf("disk serial: %s\n", r.disk_serial);
    std::printf("disk model: %s\n", r.disk_model);
    std::printf("MAC address: %s\n", r.mac_address);
    std::printf("signature: %s\n", r.signature);
    std::printf("report:\n");
    for (const std::string& line : ReportLines(r.report)) std::printf("  %s\n", line.c_str());
  } else {
    if (probes.name) std::printf("%s\n", r.computer_name);
    if (probes.serial) std::printf("serial: %s\nmodel: %s\n", r.disk_serial, r.disk_model);
    if (probes.mac) std::printf("%s\n", r.mac_address);
    if (probes.signature) std::printf("%s\n", r.signature);
    if (probes.report) {
      for (const std::string& line : ReportLines(r.report)) std::printf("%s\n", line.c_str());
    }
  }
  if (debug != nullptr) PrintDebugLines(*debug);
}

void PrintDebugLines(const std::vector<std::string>& messages) {
  for (const std::string& message : messages) {
    // One message per line: the computer-name message brings its own line feed.
    std::string shown = message;
    while (!shown.empty() && shown.back() == '\n') shown.pop_back();
    // Only line feeds at the end were dropped, so one inside a message still breaks the line here.
    std::printf("debug: %s\n", shown.c_str());
  }
}
