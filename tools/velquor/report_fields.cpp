/*
 * Turns the library's JSON fields document into the tool's ReportWithFields. ReadReportFields
 * fetches the document and hands it to ReportFieldsFromDocument, which takes the report text first
 * and then the sections one by one. The text has to come first because the SSID's line number is
 * worked out from it. A section or member that is absent leaves its field empty and does not fail
 * the read.
 */
#include "report_fields.h"

#include <algorithm>

#include "library_document.h"
#include "velquor.h"

namespace {

using Json = nlohmann::json;

// An absent key reaches this as a null value and so gives none. A number written with a fraction,
// such as 64.0, gives none too.
std::optional<int> IntOrNone(const Json& value) {
  if (!value.is_number_integer()) return std::nullopt;
  return value.get<int>();
}

std::optional<double> NumberOrNone(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  return value.get<double>();
}

size_t LineCount(const std::string& text) {
  // Every line ends with a line feed; a last line without one counts too.
  size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  if (!text.empty() && text.back() != '\n') ++lines;
  return lines;
}

}  // namespace

std::optional<ReportWithFields> ReportFieldsFromDocument(const Json& document) {
  // The object test must stay first, since value() throws on any other JSON type. A missing format
  // reads as 0 and is refused.
  if (!document.is_object() || !document.value("format", 0) || !document.contains("text")) return std::nullopt;
  ReportWithFields out;
  out.text = BytesOf(document["text"]);
  ReportFields& f = out.fields;
  const Json screen = document.value("screen", Json::object());
  f.screen_width = IntOrNone(screen.value("width", Json()));
  f.screen_height = IntOrNone(screen.value("height", Json()));
  f.bits = IntOrNone(document.value("bits", Json()));
  f.os = BytesOrNone(document.value("os", Json()));
  for (const Json& name : document.value("display_adapters", Json::array())) {
    f.display_adapters.push_back(BytesOf(name));
  }
  const Json space = document.value("disk_space", Json::object());
  f.disk_total_gb = NumberOrNone(space.value("total_gb", Json()));
  f.disk_free_gb = NumberOrNone(space.value("free_gb", Json()));
  const Json models = document.value("disk_models", Json());
  // An empty array still sets the field, to an empty list, which keeps it apart from a report with
  // no disk-model line.
  if (models.is_array()) {
    f.disk_models.emplace();
    for (const Json& model : models) f.disk_models->push_back(BytesOf(model));
  }
  const Json network = document.value("network", Json());
  if (network.is_object()) {
    f.network_kind = BytesOf(network.value("kind", Json()));
    if (*f.network_kind == "LAN") {
      f.network_adapter = BytesOrNone(network.value("adapter", Json()));
    } else {
      f.ssid = BytesOrNone(network.value("ssid", Json()));
      // The network section ends the report: the SSID's lines are its last.
      if (f.ssid) f.ssid_line = LineCount(out.text) - LineCount(*f.ssid + "\n");
    }
  }
  return out;
}

std::optional<ReportWithFields> ReadReportFields() {
  const auto document = ReadLibraryDocument(SYS_GetUserPCFields, VELQUOR_REPORT_FIELDS_BUFFER_SIZE);
  if (!document) return std::nullopt;
  return ReportFieldsFromDocument(*document);
}
