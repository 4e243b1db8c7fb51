#include "robustness/result_forms.h"

#include <cstdio>
#include <cstdlib>

namespace {

bool IsUpperHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
bool IsLowerHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool IsMacText(const std::string& text) {
  if (text.size() != 17) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i % 3 == 2 ? text[i] != '-' : !IsUpperHexDigit(text[i])) return false;
  }
  return true;
}

bool IsSignatureText(const std::string& text) {
  if (text.size() != 32) return false;
  for (char c : text) {
    if (!IsLowerHexDigit(c)) return false;
  }
  return true;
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

// Reads a number of the given shape at `text[at]`: 'n' a signed
// integer, 'f' digits, a point and one digit. Moves `at` past it.
bool ReadNumber(const std::string& text, size_t& at, char shape, std::string& number) {
  const size_t start = at;
  if (shape == 'n' && at < text.size() && text[at] == '-') ++at;
  const size_t digits = at;
  while (at < text.size() && IsDigit(text[at])) ++at;
  if (at == digits) return false;
  if (shape == 'f') {
    if (at + 1 >= text.size() || text[at] != '.' || !IsDigit(text[at + 1])) return false;
    at += 2;
  }
  number = text.substr(start, at - start);
  return true;
}

// The numbers of `line` when it is `head`, a number, `middle`, a number and
// `tail`, with numbers of the given shape.
bool SplitTwoNumbers(const std::string& line, const std::string& head, const std::string& middle,
                     const std::string& tail, char shape, std::string& first, std::string& second) {
  if (line.compare(0, head.size(), head) != 0) return false;
  size_t at = head.size();
  if (!ReadNumber(line, at, shape, first) || line.compare(at, middle.size(), middle) != 0) return false;
  at += middle.size();
  if (!ReadNumber(line, at, shape, second)) return false;
  return line.compare(at, std::string::npos, tail) == 0;
}

// A failed GetSystemMetrics answers 0 for its side.
bool IsDegradedScreenLine(const std::string& clean, const std::string& line) {
  std::string cw, ch, dw, dh;
  if (!SplitTwoNumbers(clean, "Screen resolution: ", "*", "", 'n', cw, ch)) return false;
  if (!SplitTwoNumbers(line, "Screen resolution: ", "*", "", 'n', dw, dh)) return false;
  return (dw == cw || dw == "0") && (dh == ch || dh == "0");
}

// A drive whose space cannot be read is left out of the sums, and a drive
// list that cannot be read gives 0.0 for both.
bool IsDegradedDiskSpaceLine(const std::string& clean, const std::string& line) {
  const char* head = "Hard disk, total space:";
  std::string ct, cf, dt, df;
  if (!SplitTwoNumbers(clean, head, "GB, free space:", "GB", 'f', ct, cf)) return false;
  if (!SplitTwoNumbers(line, head, "GB, free space:", "GB", 'f', dt, df)) return false;
  return std::atof(dt.c_str()) <= std::atof(ct.c_str()) + 0.05 && std::atof(df.c_str()) <= std::atof(cf.c_str()) + 0.05;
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

std::string ReportFormProblem(const std::string& clean_report, const std::string& degraded_report,
                              const std::string& failed_call) {
  const std::vector<std::string> clean = ReportLines(clean_report);
  const std::vector<std::string> degraded = ReportLines(degraded_report);
  if (!degraded_report.empty() && degraded_report.back() != '\n') return "the report does not end with a line feed";
  if (degraded_report.find('\r') != std::string::npos) return "the report holds a carriage return";
  // The screen and word-size sections are always there.
  if (degraded.size() < 2 || clean.size() < 2) return "the screen and word-size lines are missing";
  if (!Admits(clean, 0, degraded[0])) return "line 1 \"" + degraded[0] + "\" is no screen line of \"" + clean[0] + "\"";
  const bool record_left_zero = failed_call == "GetNativeSystemInfo" || failed_call == "GetSystemInfo";
  if (degraded[1] != clean[1] && !(record_left_zero && degraded[1] == "32 bits")) return "line 2 \"" + degraded[1] + "\" differs from \"" + clean[1] + "\"";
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
