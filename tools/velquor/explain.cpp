/*
 * Fetches the library's account of the signature as a JSON document, reads it into an Explanation
 * and shows that as text or as JSON. ExplainSignature makes the library call and passes the
 * document to ExplanationFromDocument, which can also be used on a document from elsewhere. The
 * Explanation keeps the texts as BytesOf gives them; PrintExplanation writes them unchanged, while
 * ExplanationJson decodes them to UTF-8 on the way out.
 */
#include "explain.h"

#include <cstdio>

#include "library_document.h"
#include "text_decoding.h"
#include "velquor.h"

namespace {

// The type test comes first because value() throws on anything but an object; a null or missing
// adapter thus becomes none. A key missing inside the object is handed to BytesOf as JSON null.
std::optional<AdapterIdentity> AdapterOf(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  AdapterIdentity adapter;
  adapter.name = BytesOf(value.value("name", nlohmann::json()));
  adapter.description = BytesOf(value.value("description", nlohmann::json()));
  adapter.position = value.value("position", 0LL);
  adapter.rule = BytesOf(value.value("rule", nlohmann::json()));
  return adapter;
}

// Only an absent text becomes null; an empty one stays an empty string.
nlohmann::ordered_json OrNull(const std::optional<std::string>& text) {
  return text ? nlohmann::ordered_json(Utf8FromAnsi(*text)) : nlohmann::ordered_json(nullptr);
}

}  // namespace

std::optional<Explanation> ExplanationFromDocument(const nlohmann::json& document) {
  // A missing format counts as 0 and is refused, while any other number passes, so a later format
  // is still read. "disk" must be known to exist before the next line, since operator[] on a const
  // object may not be given a missing key.
  if (!document.is_object() || !document.value("format", 0) || !document.contains("disk")) return std::nullopt;
  const nlohmann::json& disk = document["disk"];
  Explanation out;
  out.disk_serial = BytesOf(disk.value("serial", nlohmann::json()));
  out.disk_model = BytesOf(disk.value("model", nlohmann::json()));
  // Read with BytesOrNone, unlike its neighbours, because having no strategy is a result of its
  // own and must stay distinct from a text.
  out.disk_strategy = BytesOrNone(disk.value("strategy", nlohmann::json()));
  for (const nlohmann::json& message : disk.value("messages", nlohmann::json::array())) {
    out.disk_messages.push_back(BytesOf(message));
  }
  out.primary_mac = BytesOf(document.value("primary_mac", nlohmann::json()));
  out.fallback_ran = document.value("fallback_ran", false);
  out.mac = BytesOf(document.value("mac", nlohmann::json()));
  out.mac_adapter = AdapterOf(document.value("mac_adapter", nlohmann::json()));
  out.hashed_text = BytesOf(document.value("hashed_text", nlohmann::json()));
  out.signature = BytesOf(document.value("signature", nlohmann::json()));
  return out;
}

// None covers both a document that could not be read and one that ExplanationFromDocument refused;
// the caller cannot tell which.
std::optional<Explanation> ExplainSignature() {
  const auto document = ReadLibraryDocument(HD_ExplainVelquor, VELQUOR_EXPLANATION_BUFFER_SIZE);
  if (!document) return std::nullopt;
  return ExplanationFromDocument(*document);
}

// The disk chain's messages are left out here and appear only in the JSON form.
void PrintExplanation(const Explanation& e) {
  std::printf("disk serial: %s\n", e.disk_serial.c_str());
  std::printf("disk model: %s\n", e.disk_model.c_str());
  std::printf("disk strategy: %s\n", e.disk_strategy ? e.disk_strategy->c_str() : "none");
  std::printf("primary MAC: %s\n", e.primary_mac.c_str());
  std::printf("fallback ran: %s\n", e.fallback_ran ? "yes" : "no");
  std::printf("MAC hashed: %s\n", e.mac.c_str());
  if (e.mac_adapter) {
    std::printf("MAC adapter name: %s\n", e.mac_adapter->name.c_str());
    std::printf("MAC adapter description: %s\n", e.mac_adapter->description.c_str());
    std::printf("MAC adapter rule: %s (adapter %lld in the list)\n", e.mac_adapter->rule.c_str(),
                e.mac_adapter->position);
  } else {
    std::printf("MAC adapter: none\n");
  }
  std::printf("hashed text: %s\n", e.hashed_text.c_str());
  std::printf("signature: %s\n", e.signature.c_str());
}

nlohmann::ordered_json ExplanationJson(const Explanation& e) {
  // An ordered_json writes its keys in the order they are first assigned, so moving these lines
  // changes the layout of the output.
  nlohmann::ordered_json out;
  out["disk_serial"] = Utf8FromAnsi(e.disk_serial);
  out["disk_model"] = Utf8FromAnsi(e.disk_model);
  out["disk_strategy"] = OrNull(e.disk_strategy);
  // Made an array explicitly, so that no messages gives [] and not null.
  nlohmann::ordered_json messages = nlohmann::ordered_json::array();
  for (const std::string& message : e.disk_messages) messages.push_back(Utf8FromDebugMessage(message));
  out["disk_messages"] = messages;
  out["primary_mac"] = Utf8FromAnsi(e.primary_mac);
  out["fallback_ran"] = e.fallback_ran;
  out["mac_address"] = Utf8FromAnsi(e.mac);
  if (e.mac_adapter) {
    // A braced list of pairs that each begin with a string becomes a JSON object, here with four
    // keys.
    out["mac_adapter"] = {{"name", Utf8FromAnsi(e.mac_adapter->name)},
                          {"description", Utf8FromAnsi(e.mac_adapter->description)},
                          {"position", e.mac_adapter->position},
                          {"rule", e.mac_adapter->rule}};
  } else {
    out["mac_adapter"] = nullptr;
  }
  out["hashed_text"] = Utf8FromAnsi(e.hashed_text);
  out["signature"] = e.signature;
  return out;
}
