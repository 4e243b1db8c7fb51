#include "report_fields.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// A decimal integer that fills text[from, to) exactly.
std::optional<long> WholeNumber(const std::string& text, size_t from, size_t to) {
  if (from >= to) return std::nullopt;
  const std::string part = text.substr(from, to - from);
  if (!(part[0] == '-' || (part[0] >= '0' && part[0] <= '9'))) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(part.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value < INT_MIN || value > INT_MAX) return std::nullopt;
  return value;
}

// A figure as "%0.1f" writes it: digits, a point and one digit.
std::optional<double> Figure(const std::string& text) {
  const size_t point = text.find('.');
  if (point == std::string::npos || point == 0 || point + 2 != text.size()) return std::nullopt;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i != point && !(text[i] >= '0' && text[i] <= '9')) return std::nullopt;
  }
  return std::strtod(text.c_str(), nullptr);
}

void ReadScreen(const std::string& line, ReportFields& fields) {
  const std::string prefix = "Screen resolution: ";
  if (!StartsWith(line, prefix)) return;
  const size_t star = line.find('*', prefix.size());
  if (star == std::string::npos) return;
  const auto width = WholeNumber(line, prefix.size(), star);
  const auto height = WholeNumber(line, star + 1, line.size());
  if (!width || !height) return;
  fields.screen_width = static_cast<int>(*width);
  fields.screen_height = static_cast<int>(*height);
}

// "Hard disk, total space:931.5GB, free space:402.3GB"
bool ReadDiskSpace(const std::string& line, ReportFields& fields) {
  const std::string head = "Hard disk, total space:", middle = "GB, free space:", tail = "GB";
  if (!StartsWith(line, head) || line.size() < head.size() + tail.size() ||
      line.compare(line.size() - tail.size(), tail.size(), tail) != 0) {
    return false;
  }
  const size_t split = line.find(middle, head.size());
  if (split == std::string::npos) return false;
  const auto total = Figure(line.substr(head.size(), split - head.size()));
  const size_t free_from = split + middle.size();
  if (free_from > line.size() - tail.size()) return false;
  const auto free = Figure(line.substr(free_from, line.size() - tail.size() - free_from));
  if (!total || !free) return false;
  fields.disk_total_gb = total;
  fields.disk_free_gb = free;
  return true;
}

// Each model is followed by ";"; a text behind the last ";" is a model
// cut short at the end of the line's room.
std::vector<std::string> Models(const std::string& line) {
  std::vector<std::string> models;
  size_t from = 0;
  for (size_t semicolon; (semicolon = line.find(';', from)) != std::string::npos; from = semicolon + 1) {
    models.push_back(line.substr(from, semicolon - from));
  }
  if (from < line.size()) models.push_back(line.substr(from));
  return models;
}

bool IsNetworkKind(const std::string& line) { return line == "LAN" || line == "WLAN"; }

}  // namespace

ReportFields ParseReport(const std::vector<std::string>& lines) {
  ReportFields fields;
  if (lines.size() > 0) ReadScreen(lines[0], fields);
  if (lines.size() > 1) {
    if (lines[1] == "64 bits") fields.bits = 64;
    if (lines[1] == "32 bits") fields.bits = 32;
  }

  size_t disk = 2;
  while (disk < lines.size() && !ReadDiskSpace(lines[disk], fields)) ++disk;
  if (disk >= lines.size()) return fields;  // no disk-space line: nothing behind it can be placed

  size_t next = disk + 1;
  if (next < lines.size() && !IsNetworkKind(lines[next])) fields.disk_models = Models(lines[next++]);

  // The operating system and the display adapters, between the word size
  // and the disk space.
  size_t middle = 2;
  if (fields.disk_models && middle < disk) fields.os = lines[middle++];
  for (; middle < disk; ++middle) fields.display_adapters.push_back(lines[middle]);

  if (next < lines.size() && IsNetworkKind(lines[next])) {
    fields.network_kind = lines[next];
    const size_t named = next + 1;
    if (named < lines.size()) {
      if (lines[next] == "LAN") {
        fields.network_adapter = lines[named];
      } else {
        fields.ssid = lines[named];
        fields.ssid_line = named;
      }
    }
  }
  return fields;
}
