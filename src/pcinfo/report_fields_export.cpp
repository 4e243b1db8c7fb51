// The export SYS_GetUserPCFields: the report of SYS_GetUserPCInfo, built by
// the same composition within this call, and each of its sections as a
// typed value, as a JSON document (the format is described in velquor.h).
// Every value is read from its own section's text, never from the whole
// report, so a missing section cannot be taken for another.
#include <cstring>

#include "pcinfo/report_text.h"
#include "pcinfo/report_trace.h"
#include "platform_api.h"
#include "probe/json_text.h"
#include "probe/velquor_probe.h"
#include "velquor.h"

namespace {

// The line feed that ends a section's last line.
size_t WithoutLastLineFeed(const char* text, size_t length) {
  return length > 0 && text[length - 1] == '\n' ? length - 1 : length;
}

// The section's text without its last line feed, or null when the section
// is empty.
void WriteLineOrNull(JsonText& json, const char* section) {
  const size_t length = std::strlen(section);
  if (length == 0) {
    json.Null();
  } else {
    json.String(section, WithoutLastLineFeed(section, length));
  }
}

// Each line of the section, without its line feed.
void WriteLines(JsonText& json, const char* section) {
  json.BeginArray();
  const size_t size = std::strlen(section);
  for (size_t from = 0; from < size;) {
    const void* end = std::memchr(section + from, '\n', size - from);
    const size_t length = end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - section) - from
                                         : size - from;
    json.String(section + from, length);
    from += length + (end != nullptr ? 1 : 0);
  }
  json.EndArray();
}

// The models of "A;B;\n": each is followed by its ";".
void WriteModels(JsonText& json, const char* section) {
  const size_t length = std::strlen(section);
  if (length == 0) {
    json.Null();
    return;
  }
  const size_t end = WithoutLastLineFeed(section, length);
  json.BeginArray();
  size_t from = 0;
  for (size_t i = 0; i < end; ++i) {
    if (section[i] != ';') continue;
    json.String(section + from, i - from);
    from = i + 1;
  }
  json.EndArray();
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// "LAN\n", the description and "\n"; or "WLAN\n", and the SSID and "\n"
// when a network was in sight. The line after the first is everything up
// to the section's last line feed: an SSID is bytes, a line feed among them.
void WriteNetwork(JsonText& json, const char* section) {
  const size_t length = std::strlen(section);
  const bool lan = StartsWith(section, "LAN\n");
  if (!lan && !StartsWith(section, "WLAN\n")) {
    json.Null();
    return;
  }
  const size_t head = lan ? 4 : 5;
  const size_t end = WithoutLastLineFeed(section, length);
  json.BeginObject();
  json.Key("kind");
  json.String(lan ? "LAN" : "WLAN");
  json.Key(lan ? "adapter" : "ssid");
  if (length > head) {
    json.String(section + head, end > head ? end - head : 0);
  } else {
    json.Null();
  }
  json.EndObject();
}

void WriteFigure(JsonText& json, float value) {
  char digits[64];
  FormatGigabytes(digits, sizeof digits, value);
  json.Number(digits);
}

// Every text of the document at most twice (once in its field, once in the
// report's text), each byte escaped as six characters; 1024 bytes cover
// the names, numbers and punctuation.
constexpr size_t kLongestFields = 2 * 6 * (VELQUOR_REPORT_EXTRA_SIZE - 1) + 1024;
static_assert(kLongestFields < VELQUOR_REPORT_FIELDS_BUFFER_SIZE, "the room the public header promises");

}  // namespace

extern "C" VELQUOR_API int VELQUOR_CALL SYS_GetUserPCFields(char* fields, int room) {
  if (fields == nullptr || room < 0) return -1;
  const ExportCallScope call_scope(ExportCallScope::kDeviceNames);  // the report names the devices
  CVelquor probe;
  ReportTrace trace;
  char report[VELQUOR_REPORT_EXTRA_SIZE];
  std::memset(report, 0, sizeof report);
  probe.CollectUserPCInfo(report, &trace);

  JsonText json(fields, static_cast<size_t>(room));
  json.BeginObject();
  json.Key("format");
  json.Integer(VELQUOR_REPORT_FIELDS_FORMAT);
  json.Key("screen");
  json.BeginObject();
  json.Key("width");
  json.Integer(trace.screen_width);
  json.Key("height");
  json.Integer(trace.screen_height);
  json.EndObject();
  json.Key("bits");
  json.Integer(StartsWith(trace.word_size, "64") ? 64 : 32);
  json.Key("processor_architecture");
  json.Integer(trace.architecture);
  json.Key("os");
  WriteLineOrNull(json, trace.os);
  json.Key("display_adapters");
  WriteLines(json, trace.display);
  json.Key("disk_space");
  json.BeginObject();
  json.Key("total_gb");
  WriteFigure(json, trace.disk_space.total_gb);
  json.Key("free_gb");
  WriteFigure(json, trace.disk_space.free_gb);
  json.EndObject();
  json.Key("disk_models");
  WriteModels(json, trace.disk_models);
  json.Key("network");
  WriteNetwork(json, trace.network);
  json.Key("text");
  json.String(report);
  json.EndObject();
  if (json.Finish()) return 0;
  return static_cast<int>(json.Needed());
}
