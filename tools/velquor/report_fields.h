// The PC report's typed fields, as the loaded library gives them
// (SYS_GetUserPCFields): each section read from its own text inside the
// library, so that no line of the report is placed by guessing. The tool
// only carries them over into its own layout.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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
  std::optional<size_t> ssid_line;                      // where the SSID begins among the report's lines
};

struct ReportWithFields {
  std::string text;  // the report, as SYS_GetUserPCInfo writes it
  ReportFields fields;
};

// The library's fields document read into the tool's fields; none when it
// is not one of format 1 or later. Texts keep the bytes of the report.
std::optional<ReportWithFields> ReportFieldsFromDocument(const nlohmann::json& document);

// Asks the loaded library; none when its export failed.
std::optional<ReportWithFields> ReadReportFields();
