#include "explain.h"

#include <cstdio>
#include <cstring>

#include "net/adapter_media.h"
#include "net/mac_text.h"
#include "platform_api.h"
#include "probe/text.h"
#include "probe/velquor_probe.h"
#include "sign/md5.h"
#include "sign/signature_input.h"
#include "text_decoding.h"

namespace {

struct AdapterRecord {
  AdapterIdentity identity;
  std::string mac;  // the MAC text of its first six address bytes
  uint32_t address_length = 0;
  uint32_t type = 0;
};

// The adapter list as GetAdaptersInfo gives it, in its order.
std::vector<AdapterRecord> ReadAdapters() {
  std::vector<AdapterRecord> adapters;
  ULONG size = 0;
  std::vector<unsigned char> buffer;
  ULONG status = GetAdaptersInfo(nullptr, &size);
  // The list may grow between two calls; a few tries are enough.
  for (int attempt = 0; attempt < 3 && status == ERROR_BUFFER_OVERFLOW && size > 0; ++attempt) {
    buffer.assign(size, 0);
    status = GetAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data()), &size);
  }
  if (status != ERROR_SUCCESS || buffer.empty()) return adapters;
  for (auto* record = reinterpret_cast<const IP_ADAPTER_INFO*>(buffer.data()); record != nullptr;
       record = record->Next) {
    AdapterRecord adapter;
    adapter.identity.name = record->AdapterName;
    adapter.identity.description = record->Description;
    char mac[kMacTextLength + 1];
    FormatMacText(record->Address, mac, sizeof mac);
    adapter.mac = mac;
    adapter.address_length = record->AddressLength;
    adapter.type = record->Type;
    adapters.push_back(adapter);
  }
  return adapters;
}

// The two selections' walks once more, with the library's own rules for
// each adapter, to learn which record each took its MAC text from: the
// last one whose address it wrote.
std::optional<size_t> PrimaryChoice(CVelquor& rules, const std::vector<AdapterRecord>& adapters) {
  std::optional<size_t> chosen;
  for (size_t i = 0; i < adapters.size(); ++i) {
    const char* name = adapters[i].identity.name.c_str();
    if (!rules.IsPciConnection(name)) continue;
    uint32_t subType = 0;
    const AdapterMedia media =
        rules.ReadMediaSubType(name, &subType) ? MediaFromSubType(subType) : MediaFromType(adapters[i].type);
    if (media == AdapterMedia::Neither) continue;
    chosen = i;
    if (media == AdapterMedia::Wired) break;
  }
  return chosen;
}

std::optional<size_t> FallbackChoice(CVelquor& rules, const std::vector<AdapterRecord>& adapters) {
  std::optional<size_t> chosen;
  for (size_t i = 0; i < adapters.size(); ++i) {
    const char* name = adapters[i].identity.name.c_str();
    if (FallbackAddressQualifies(adapters[i].address_length)) chosen = i;
    if (rules.IsPciConnection(name) || rules.IsPhysicalAdapter(name)) break;
  }
  return chosen;
}

std::optional<AdapterIdentity> MacSource(const std::string& mac, bool fallback_ran) {
  if (mac.empty()) return std::nullopt;
  const std::vector<AdapterRecord> adapters = ReadAdapters();
  CVelquor rules;
  std::optional<size_t> chosen = PrimaryChoice(rules, adapters);
  if (fallback_ran) {
    // A fallback that wrote no address leaves the primary's text.
    if (const auto fallback = FallbackChoice(rules, adapters)) chosen = fallback;
  }
  // The walk here and the library's agree unless the machine changed in
  // between; an adapter is named only when its address is the text.
  if (!chosen || adapters[*chosen].mac != mac) return std::nullopt;
  return adapters[*chosen].identity;
}

const char* const kFoundSuffix = " ret:1";

std::optional<std::string> StrategyOf(const std::vector<std::string>& messages) {
  const size_t suffix = std::strlen(kFoundSuffix);
  for (const std::string& message : messages) {
    if (message.size() > suffix && message.compare(message.size() - suffix, suffix, kFoundSuffix) == 0) {
      return message.substr(0, message.size() - suffix);
    }
  }
  return std::nullopt;
}

bool MacTextUnusable(const char* mac) { return mac[0] == '\0' || std::strcmp(mac, "00-00-00-00-00-00") == 0; }

nlohmann::ordered_json OrNull(const std::optional<std::string>& text) {
  return text ? nlohmann::ordered_json(Utf8FromAnsi(*text)) : nlohmann::ordered_json(nullptr);
}

}  // namespace

Explanation ExplainSignature(const DebugCapture& capture) {
  Explanation out;
  CVelquor probe;

  // As HD_Velquor: the network first, then the disk, on this one probe.
  char mac[CVelquor::kFieldSize];
  std::memset(mac, 0, sizeof mac);
  CopyBounded(mac, probe.ReadMacAddress());
  out.primary_mac = mac;
  out.fallback_ran = MacTextUnusable(mac);
  if (out.fallback_ran) CopyBounded(mac, probe.ReadPhysicalMacAddress());
  out.mac = mac;

  const size_t messages_before = capture.Messages().size();
  const char* serial = probe.ReadHardDiskSerial();
  const std::vector<std::string> messages = capture.Messages();
  out.disk_messages.assign(messages.begin() + static_cast<std::ptrdiff_t>(messages_before), messages.end());
  out.disk_serial = serial;
  out.disk_model = probe.DiskModel;
  out.disk_strategy = StrategyOf(out.disk_messages);

  char input[kSignatureInputSize];
  ComposeSignatureInput(serial, mac, input);
  out.hashed_text = input;
  out.signature = Md5HexOfText(input);

  out.mac_adapter = MacSource(out.mac, out.fallback_ran);
  return out;
}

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
  } else {
    std::printf("MAC adapter: none\n");
  }
  std::printf("hashed text: %s\n", e.hashed_text.c_str());
  std::printf("signature: %s\n", e.signature.c_str());
}

nlohmann::ordered_json ExplanationJson(const Explanation& e) {
  nlohmann::ordered_json out;
  out["disk_serial"] = Utf8FromAnsi(e.disk_serial);
  out["disk_model"] = Utf8FromAnsi(e.disk_model);
  out["disk_strategy"] = OrNull(e.disk_strategy);
  nlohmann::ordered_json messages = nlohmann::ordered_json::array();
  for (const std::string& message : e.disk_messages) messages.push_back(Utf8FromDebugMessage(message));
  out["disk_messages"] = messages;
  out["primary_mac"] = Utf8FromAnsi(e.primary_mac);
  out["fallback_ran"] = e.fallback_ran;
  out["mac_address"] = Utf8FromAnsi(e.mac);
  if (e.mac_adapter) {
    out["mac_adapter"] = {{"name", Utf8FromAnsi(e.mac_adapter->name)},
                          {"description", Utf8FromAnsi(e.mac_adapter->description)}};
  } else {
    out["mac_adapter"] = nullptr;
  }
  out["hashed_text"] = Utf8FromAnsi(e.hashed_text);
  out["signature"] = e.signature;
  return out;
}
