// The PC report read back into typed fields, from its lines alone.
//
// The report's sections come in a fixed order, and all but the first two
// and the disk space may be missing:
//   "Screen resolution: W*H"         always
//   "64 bits" or "32 bits"           always
//   the operating system             one line, when WMI answered
//   the display adapters             one line per display named DISPLAY1
//   "Hard disk, total space:T.TGB, free space:F.FGB"   always
//   the disk models "A;B;"           one line, when WMI answered
//   "LAN" and the adapter's description, or "WLAN" and the SSID of the
//   first network in sight (none without one), or nothing at all
//
// The lines between the word size and the disk space are the operating
// system and the display adapters, which no text tells apart. The reader
// takes the first of them for the operating system exactly when the
// disk-model line is there: both lines come from WMI, and when WMI answers
// there is one operating system. Otherwise they are all display adapters.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct ReportFields {
  std::optional<int> screen_width, screen_height;
  std::optional<int> bits;  // 64 or 32
  std::optional<std::string> os;
  std::vector<std::string> display_adapters;
  std::optional<double> disk_total_gb, disk_free_gb;
  std::optional<std::vector<std::string>> disk_models;  // none: no disk-model line
  std::optional<std::string> network_kind;              // "LAN" or "WLAN"
  std::optional<std::string> network_adapter;           // the description after "LAN"
  std::optional<std::string> ssid;                      // the line after "WLAN"
  std::optional<size_t> ssid_line;                      // its index among the lines
};

// Reads what it can: a line that is not where or as the report's rules
// say leaves its field empty. Texts keep the bytes of the report.
ReportFields ParseReport(const std::vector<std::string>& lines);
