// What a host gets from the five exports, all at once, and the machine
// trees the live source is tested on.
#pragma once

#include <string>
#include <vector>

struct LiveAnswers {
  int results[5] = {};
  std::string serial, model, mac, computer_name, signature, report;
  std::vector<std::string> debug;

  bool operator==(const LiveAnswers& o) const {
    for (int i = 0; i < 5; ++i) {
      if (results[i] != o.results[i]) return false;
    }
    return serial == o.serial && model == o.model && mac == o.mac && computer_name == o.computer_name &&
           signature == o.signature && report == o.report && debug == o.debug;
  }
};

// Calls each export once, in the order above, and collects the debugger
// messages they wrote.
LiveAnswers CallEveryExport();

// tests/fixtures/linux/<kind>.
std::string FixtureRoot(const std::string& kind);

// The MD5 of a text as 32 lower-case digits (a second opinion: OpenSSL).
std::string Md5Hex(const std::string& text);
