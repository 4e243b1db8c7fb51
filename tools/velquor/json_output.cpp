/*
 * Builds the tool's JSON values and writes them out. The builders turn results, report fields and
 * debugger messages into ordered objects or lists, choosing for each text the decoder that fits
 * its source. WriteJson then stamps the format version and prints, and errors take the same way
 * through WriteJsonError.
 */
#include "json_output.h"

#include "text_decoding.h"

namespace {

using Json = nlohmann::ordered_json;

// Passes the value on without decoding, so ANSI text has to go through TextOrNull instead.
template <typename T>
Json OrNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

Json TextOrNull(const std::optional<std::string>& text) {
  return text ? Json(Utf8FromAnsi(*text)) : Json(nullptr);
}

Json AnsiList(const std::vector<std::string>& texts) {
  Json list = Json::array();
  for (const std::string& text : texts) list.push_back(Utf8FromAnsi(text));
  return list;
}

}  // namespace

Json ResultsJson(const Probes& probes, const Results& r, const ReportFields* fields) {
  // Starts as an object, so that no probes gives {} and not null.
  Json out = Json::object();
  if (probes.name) out["computer_name"] = Utf8FromAnsi(r.computer_name);
  if (probes.serial) {
    out["disk_serial"] = Utf8FromAnsi(r.disk_serial);
    out["disk_model"] = Utf8FromAnsi(r.disk_model);
  }
  if (probes.mac) out["mac_address"] = Utf8FromAnsi(r.mac_address);
  if (probes.signature) out["signature"] = Utf8FromAnsi(r.signature);
  if (probes.report) {
    const std::vector<std::string> lines = ReportLines(r.report);
    // The SSID's lines (the last of the report) are the network's bytes.
    const size_t ssid_from =
        fields != nullptr && fields->ssid_line ? fields->ssid_line.value_or(lines.size()) : lines.size();
    Json report = Json::array();
    for (size_t i = 0; i < lines.size(); ++i) {
      report.push_back(i >= ssid_from ? Utf8FromSsid(lines[i]) : Utf8FromAnsi(lines[i]));
    }
    out["report"] = report;
  }
  return out;
}

Json ReportFieldsJson(const ReportFields& f) {
  Json out = Json::object();
  out["screen_width"] = OrNull(f.screen_width);
  out["screen_height"] = OrNull(f.screen_height);
  out["bits"] = OrNull(f.bits);
  out["os"] = TextOrNull(f.os);
  out["display_adapters"] = AnsiList(f.display_adapters);
  out["disk_total_gb"] = OrNull(f.disk_total_gb);
  out["disk_free_gb"] = OrNull(f.disk_free_gb);
  // Null means that the list is absent, [] that it is there but empty; display_adapters has no
  // such distinction.
  out["disk_models"] = f.disk_models ? AnsiList(*f.disk_models) : Json(nullptr);
  out["network_kind"] = OrNull(f.network_kind);
  out["network_adapter"] = TextOrNull(f.network_adapter);
  out["ssid"] = f.ssid ? Json(Utf8FromSsid(*f.ssid)) : Json(nullptr);
  return out;
}

Json DebugJson(const std::vector<std::string>& messages) {
  Json list = Json::array();
  for (const std::string& message : messages) list.push_back(Utf8FromDebugMessage(message));
  return list;
}

void WriteJson(FILE* out, Json object) {
  // `object` is a copy, so the caller's stays unstamped. A new key goes to the end, which makes
  // this the last one as long as no builder sets it earlier.
  object["format_version"] = kJsonFormatVersion;
  // Every text is UTF-8 by now; a byte that is not would be replaced
  // rather than end the run.
  const std::string text = object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  // Printing as a C string loses nothing, because dump escapes control characters, a zero byte
  // included.
  std::fprintf(out, "%s\n", text.c_str());
}

void WriteJsonError(FILE* out, const std::string& message) {
  Json object = Json::object();
  object["error"] = Utf8FromToolText(message);
  WriteJson(out, object);
}
