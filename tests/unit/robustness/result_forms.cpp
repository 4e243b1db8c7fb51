#include "robustness/result_forms.h"

#include <cstdio>
#include <regex>

bool IsMacText(const std::string& text) {
  static const std::regex form("([0-9A-F]{2}-){5}[0-9A-F]{2}");
  return std::regex_match(text, form);
}

bool IsSignatureText(const std::string& text) {
  static const std::regex form("[0-9a-f]{32}");
  return std::regex_match(text, form);
}

std::string MacTextOf(const uint8_t* address) {
  char text[18];
  std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", address[0], address[1], address[2], address[3],
                address[4], address[5]);
  return text;
}

std::vector<std::string> ReportLines(const std::string& report) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < report.size()) {
    const size_t end = report.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(report.substr(start) + "<no line feed>");
      break;
    }
    lines.push_back(report.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

namespace {

bool StartsWith(const std::string& text, const std::string& head) { return text.compare(0, head.size(), head) == 0; }

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// "A;B;C;" -> {"A", "B", "C"}; a line that does not end in ";" is no list.
std::vector<std::string> ModelEntries(const std::string& line) {
  std::vector<std::string> entries;
  size_t start = 0;
  while (start < line.size()) {
    const size_t end = line.find(';', start);
    entries.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

bool IsInOrderSubset(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  size_t w = 0;
  for (const std::string& entry : part) {
    while (w < whole.size() && whole[w] != entry) ++w;
    if (w == whole.size()) return false;
    ++w;
  }
  return true;
}

// A failed GetSystemMetrics answers 0 for its side.
bool IsDegradedScreenLine(const std::string& clean, const std::string& line) {
  static const std::regex form("Screen resolution: (-?[0-9]+)\\*(-?[0-9]+)");
  std::smatch c, d;
  if (!std::regex_match(clean, c, form) || !std::regex_match(line, d, form)) return false;
  return (d[1] == c[1] || d[1] == "0") && (d[2] == c[2] || d[2] == "0");
}

// A drive whose space cannot be read is left out of the sums, and a drive
// list that cannot be read gives 0.0 for both.
bool IsDegradedDiskSpaceLine(const std::string& clean, const std::string& line) {
  static const std::regex form("Hard disk, total space:([0-9]+\\.[0-9])GB, free space:([0-9]+\\.[0-9])GB");
  std::smatch c, d;
  if (!std::regex_match(clean, c, form) || !std::regex_match(line, d, form)) return false;
  return std::stod(d[1]) <= std::stod(c[1]) + 0.05 && std::stod(d[2]) <= std::stod(c[2]) + 0.05;
}

// The walk of the WMI results can end early, leaving fewer models.
bool IsDegradedModelLine(const std::string& clean, const std::string& line) {
  if (clean.empty() || !EndsWith(clean, ";")) return false;
  if (!line.empty() && !EndsWith(line, ";")) return false;
  return IsInOrderSubset(ModelEntries(line), ModelEntries(clean));
}

// A property that cannot be read leaves out its part of the line: the
// caption alone, the service pack alone, or neither.
bool IsDegradedOsLine(const std::string& clean, const std::string& line) {
  return StartsWith(clean, line) || EndsWith(clean, line);
}

bool Admits(const std::vector<std::string>& clean, size_t index, const std::string& line) {
  const std::string& c = clean[index];
  if (c == line) return true;
  if (StartsWith(c, "Screen resolution: ")) return IsDegradedScreenLine(c, line);
  if (StartsWith(c, "Hard disk, total space:")) return IsDegradedDiskSpaceLine(c, line);
  if (IsDegradedModelLine(c, line)) return true;
  // The operating-system line follows the two lines that are always there.
  return index == 2 && IsDegradedOsLine(c, line);
}

}  // namespace

std::string ReportFormProblem(const std::string& clean_report, const std::string& degraded_report) {
  const std::vector<std::string> clean = ReportLines(clean_report);
  const std::vector<std::string> degraded = ReportLines(degraded_report);
  if (!degraded_report.empty() && degraded_report.back() != '\n') return "the report does not end with a line feed";
  if (degraded_report.find('\r') != std::string::npos) return "the report holds a carriage return";
  // The screen and word-size sections are always there.
  if (degraded.size() < 2 || clean.size() < 2) return "the screen and word-size lines are missing";
  if (!Admits(clean, 0, degraded[0])) return "line 1 \"" + degraded[0] + "\" is no screen line of \"" + clean[0] + "\"";
  if (degraded[1] != clean[1]) return "line 2 \"" + degraded[1] + "\" differs from \"" + clean[1] + "\"";
  size_t c = 2;
  for (size_t d = 2; d < degraded.size(); ++d) {
    while (c < clean.size() && !Admits(clean, c, degraded[d])) ++c;
    if (c == clean.size()) {
      return "line " + std::to_string(d + 1) + " \"" + degraded[d] + "\" is not one of the clean lines in order";
    }
    ++c;
  }
  return "";
}
