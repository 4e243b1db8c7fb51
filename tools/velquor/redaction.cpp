/*
 * Replaces the identifying texts and addresses of a captured profile with pseudonyms of the same
 * shape. RedactProfile copies the profile and sends each section to its own function, which picks
 * the fields and calls the matching method of a shared Redactor. Each replaced character comes
 * from a keyed SipHash of a tag, the whole original text and the position. The same text therefore
 * gets the same pseudonym wherever it appears under one key and tag, and links between sections,
 * such as an adapter's name and its registry key, survive. Lengths are kept throughout, because
 * several callers write the result back in place.
 */
#include "redaction.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// b must lie between 1 and 63, since a shift by 64 is undefined; the rounds use 13 to 32.
uint64_t Rotate(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

// One round, changing all four words in place. The additions rely on unsigned wrap-around at 64
// bits.
void SipRound(uint64_t& v0, uint64_t& v1, uint64_t& v2, uint64_t& v3) {
  v0 += v1; v1 = Rotate(v1, 13); v1 ^= v0; v0 = Rotate(v0, 32);
  v2 += v3; v3 = Rotate(v3, 16); v3 ^= v2;
  v0 += v3; v3 = Rotate(v3, 21); v3 ^= v0;
  v2 += v1; v1 = Rotate(v1, 17); v1 ^= v2; v2 = Rotate(v2, 32);
}

// The class GUID of network adapters names no machine: it stays.
const char* const kNetworkClassGuid = "{4D36E972-E325-11CE-BFC1-08002BE10318}";

// Words that the report's rules look for in a description.
const char* const kKeptWords[] = {"Wireless", "\xCE\xDE\xCF\xDF"};

// The registry types whose raw bytes are treated as text; values of other types keep their bytes.
constexpr uint32_t kRegSz = 1, kRegExpandSz = 2;

// Taking an unsigned char keeps bytes above 0x7F from reaching isxdigit as negative numbers.
bool IsHex(unsigned char c) { return std::isxdigit(c) != 0; }

// Holds the key and the replacement rule for each kind of text. Nothing is remembered between
// calls: equal pseudonyms come from equal input alone, so the order of calls does not matter.
class Redactor {
 public:
  explicit Redactor(const RedactionKey& key) : key_(key) {}

  // One pseudonym character for position `i` of `text` under `tag`.
  uint64_t Draw(const std::string& tag, const std::string& text, size_t i) const {
    // The separators keep tag, text and position apart, so that text "A1" at position 2 and text
    // "A" at position 12 do not run together into the same input.
    return SipHash24(key_, tag + '\x1f' + text + '\x1f' + std::to_string(i));
  }

  // Digits stay digits, letters letters of the same case; the rest stays.
  // Positions in `kept` stay as they are.
  std::string ByClass(const std::string& tag, const std::string& text, const std::vector<bool>* kept = nullptr) const {
    std::string out = text;
    for (size_t i = 0; i < out.size(); ++i) {
      // Draws depend on the position in the full text, so skipping a kept character does not shift
      // those after it.
      if (kept != nullptr && (*kept)[i]) continue;
      const unsigned char c = static_cast<unsigned char>(out[i]);
      const uint64_t h = Draw(tag, text, i);
      // With h % 10 = 7 a digit becomes '7'. A serial such as "WD-42" keeps its pattern of two
      // capitals, a dash and two digits.
      if (c >= '0' && c <= '9') out[i] = static_cast<char>('0' + h % 10);
      else if (c >= 'A' && c <= 'Z') out[i] = static_cast<char>('A' + h % 26);
      else if (c >= 'a' && c <= 'z') out[i] = static_cast<char>('a' + h % 26);
    }
    return out;
  }

  std::string Name(const std::string& text) const { return ByClass("name", text); }

  std::string Description(const std::string& text) const {
    // Marks the positions of every kept word first, so that a rule looking for such a word still
    // finds it in the pseudonym.
    std::vector<bool> kept(text.size(), false);
    for (const char* word : kKeptWords) {
      const size_t length = std::strlen(word);
      for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + length)) {
        for (size_t i = at; i < at + length; ++i) kept[i] = true;
      }
    }
    return MapGuids(ByClass("description", text, &kept));
  }

  // A serial: keyed on its text without surrounding blanks, so the forms
  // a drive gives it in (padded in IDENTIFY, trimmed in a descriptor) get
  // one pseudonym.
  std::string Serial(const std::string& text) const {
    const size_t first = text.find_first_not_of(' ');
    // A text of blanks only, or an empty one, holds no serial and stays as it is.
    if (first == std::string::npos) return text;
    const size_t last = text.find_last_not_of(' ');
    const std::string core = text.substr(first, last - first + 1);
    // The blanks go back where they were: "  AB12 " keeps two in front and one behind, and its
    // core gets the same pseudonym as a plain "AB12".
    return text.substr(0, first) + ByClass("serial", core) + text.substr(last + 1);
  }

  // A descriptor's serial may be hexadecimal pairs that the library decodes
  // into a text: that text is replaced, and written back in pairs of the
  // same case, so that it still decodes.
  std::string DescriptorSerial(const std::string& text) const {
    std::string decoded;
    // Pairs need an even, non-zero length; one failing pair makes the whole text count as a plain
    // serial.
    bool pairs = !text.empty() && text.size() % 2 == 0;
    bool upper = false;
    for (size_t i = 0; pairs && i < text.size(); i += 2) {
      if (!IsHex(text[i]) || !IsHex(text[i + 1])) {
        pairs = false;
        break;
      }
      upper = upper || std::isupper(static_cast<unsigned char>(text[i])) ||
              std::isupper(static_cast<unsigned char>(text[i + 1]));
      const auto byte = static_cast<unsigned char>(std::stoi(text.substr(i, 2), nullptr, 16));
      // Only zero bytes and printable ASCII pass as decoded text. "12345678" fails at 0x12 and is
      // taken as plain, while "5A31" decodes to "Z1".
      if (byte != 0 && (byte < 0x20 || byte > 0x7E)) pairs = false;
      decoded.push_back(static_cast<char>(byte));
    }
    if (!pairs) return Serial(text);
    // Going through Serial gives the decoded text the same pseudonym as that serial written
    // plainly elsewhere. The length is kept, so the pairs written below fill exactly the original
    // length.
    const std::string replaced = Serial(decoded);
    std::string out;
    char pair[3];
    for (unsigned char c : replaced) {
      std::snprintf(pair, sizeof pair, upper ? "%02X" : "%02x", c);
      out += pair;
    }
    return out;
  }

  // A GUID text: hexadecimal digits become hexadecimal digits, keyed
  // without regard to case (the rules compare adapter names so).
  std::string Guid(const std::string& text) const {
    // The upper-case form is what gets hashed, so two spellings of one GUID differ only in the
    // case of their pseudonyms.
    std::string upper = text;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == kNetworkClassGuid) return text;
    bool lower = false;
    // One lower-case hexadecimal letter anywhere makes all the new digits lower case; a GUID
    // without letters gets capitals.
    for (char c : text) lower = lower || (c >= 'a' && c <= 'f');
    std::string out = text;
    for (size_t i = 0; i < out.size(); ++i) {
      if (!IsHex(out[i])) continue;
      const char* digits = lower ? "0123456789abcdef" : "0123456789ABCDEF";
      out[i] = digits[Draw("guid", upper, i) % 16];
    }
    return out;
  }

  // Every GUID text inside `text`, "{8-4-4-4-12}".
  std::string MapGuids(const std::string& text) const {
    std::string out = text;
    for (size_t at = out.find('{'); at != std::string::npos; at = out.find('{', at + 1)) {
      // A GUID text takes 38 characters: the braces at 0 and 37, the dashes at 9, 14, 19 and 24,
      // and hexadecimal digits between them.
      if (at + 38 > out.size() || out[at + 37] != '}') continue;
      bool guid = true;
      for (size_t i = 1; i < 37 && guid; ++i) {
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        guid = dash ? out[at + i] == '-' : IsHex(out[at + i]);
      }
      // The replacement is again 38 characters with its braces in place, so the search can go on
      // from the next character.
      if (guid) out.replace(at, 38, Guid(out.substr(at, 38)));
    }
    return out;
  }

  // "PCI\VEN_...&DEV_...\<instance>": the bus and the hardware id stay, the
  // instance (which may hold a device's serial) is replaced.
  std::string PnpInstance(const std::string& text) const {
    const size_t first = text.find('\\');
    const size_t second = first == std::string::npos ? std::string::npos : text.find('\\', first + 1);
    // Without a second backslash there is no instance part, and the text stays whole. "A\B\C1"
    // keeps "A\B\" and only "C1" is replaced.
    if (second == std::string::npos) return text;
    return text.substr(0, second + 1) + ByClass("instance", text.substr(second + 1));
  }

  // SSID bytes: letters and digits by class, any other byte above 0x7F an
  // ASCII letter, zero bytes and punctuation as they are.
  std::vector<uint8_t> Ssid(const std::vector<uint8_t>& bytes) const {
    // The draws use the original bytes, not the partly replaced copy, so each position depends on
    // the complete name.
    const std::string text(bytes.begin(), bytes.end());
    std::vector<uint8_t> out = bytes;
    for (size_t i = 0; i < out.size(); ++i) {
      const uint64_t h = Draw("ssid", text, i);
      const uint8_t c = out[i];
      if (c >= '0' && c <= '9') out[i] = static_cast<uint8_t>('0' + h % 10);
      else if (c >= 'A' && c <= 'Z') out[i] = static_cast<uint8_t>('A' + h % 26);
      else if ((c >= 'a' && c <= 'z') || c >= 0x80) out[i] = static_cast<uint8_t>('a' + h % 26);
    }
    return out;
  }

  // An address: its bytes replaced unless they are all zero (which the
  // rules read as "no address").
  std::vector<uint8_t> Address(const std::vector<uint8_t>& bytes, size_t length) const {
    std::vector<uint8_t> out = bytes;
    // Only the used length is replaced: with 6 of 8 bytes in use, the last two stay. A length
    // beyond the data is cut to what is there.
    const size_t n = length < out.size() ? length : out.size();
    bool zero = true;
    for (size_t i = 0; i < n; ++i) zero = zero && out[i] == 0;
    if (zero) return out;
    const std::string text(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    // The cast keeps the low eight bits of the draw, so any byte value can come out.
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(Draw("address", text, i));
    return out;
  }

 private:
  RedactionKey key_;
};

// Takes hexadecimal text with any separators, since everything that is not a digit is skipped. An
// odd last digit is dropped: "01 0A F" gives the bytes 01 and 0A.
std::vector<uint8_t> FromHex(const std::string& text) {
  std::vector<uint8_t> bytes;
  std::string digits;
  for (char c : text) {
    if (IsHex(c)) digits.push_back(c);
  }
  for (size_t i = 0; i + 1 < digits.size(); i += 2) {
    bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// Writes capitals with one space between bytes, whatever spacing the profile had before.
std::string ToHex(const std::vector<uint8_t>& bytes) {
  std::string text;
  char pair[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(pair, sizeof pair, i == 0 ? "%02X" : " %02X", bytes[i]);
    text += pair;
  }
  return text;
}

// The serial inside a storage descriptor's bytes, found through its offset
// (byte 24), replaced in place.
void RedactDescriptorBytes(const Redactor& r, Json& descriptor) {
  std::vector<uint8_t> bytes = FromHex(descriptor["bytes"].get<std::string>());
  // The offset field takes bytes 24 to 27, so a shorter record cannot hold one.
  if (bytes.size() < 28) return;
  uint32_t offset = 0;
  std::memcpy(&offset, bytes.data() + 24, sizeof offset);
  // Offset 0 means no serial, and one beyond the data points at nothing that could be replaced.
  if (offset == 0 || offset >= bytes.size()) return;
  size_t end = offset;
  while (end < bytes.size() && bytes[end] != 0) ++end;
  const std::string serial(bytes.begin() + offset, bytes.begin() + static_cast<std::ptrdiff_t>(end));
  const std::string replaced = r.DescriptorSerial(serial);
  // Written over the old serial without moving anything. This needs a replacement of exactly the
  // same length, which DescriptorSerial must go on giving; a longer one would run into the bytes
  // behind it.
  std::memcpy(bytes.data() + offset, replaced.data(), replaced.size());
  descriptor["bytes"] = ToHex(bytes);
}

// Words 10 to 19 of an IDENTIFY record hold the serial, two characters a
// word, the first in the high byte.
void RedactIdentify(const Redactor& r, Json& identify) {
  // The record may give the serial as text, as words or both. Both go through Serial, which
  // ignores padding blanks, so the two forms still agree.
  if (identify.contains("serial")) identify["serial"] = r.Serial(identify["serial"].get<std::string>());
  if (!identify.contains("words")) return;
  Json& words = identify["words"];
  // Word 19 is the last that is needed, so a shorter list is left alone.
  if (words.size() < 20) return;
  std::string serial;
  for (size_t w = 10; w < 20; ++w) {
    const auto word = words[w].get<uint32_t>();
    // 0x5744 gives 'W' and then 'D'.
    serial.push_back(static_cast<char>(word >> 8));
    serial.push_back(static_cast<char>(word & 0xFF));
  }
  const std::string replaced = r.Serial(serial);
  for (size_t w = 10; w < 20; ++w) {
    // Word 10 takes characters 0 and 1, word 12 takes 4 and 5. Serial keeps all 20 characters, so
    // the last index, 19, exists.
    const size_t i = 2 * (w - 10);
    words[w] = (static_cast<unsigned char>(replaced[i]) << 8) | static_cast<unsigned char>(replaced[i + 1]);
  }
}

// A drive's serial can stand under physical drives, SCSI ports and the legacy port. All three must
// be handled, or the original would remain in one of them.
void RedactStorage(const Redactor& r, Json& storage) {
  if (storage.contains("physical_drives")) {
    for (Json& drive : storage["physical_drives"]) {
      if (drive.contains("descriptor")) {
        Json& d = drive["descriptor"];
        if (d.contains("bytes")) RedactDescriptorBytes(r, d);
        if (d.contains("serial")) d["serial"] = r.DescriptorSerial(d["serial"].get<std::string>());
      }
      if (drive.contains("identify")) RedactIdentify(r, drive["identify"]);
    }
  }
  if (storage.contains("scsi_ports")) {
    for (Json& port : storage["scsi_ports"]) {
      for (Json& drive : port["drives"]) {
        if (drive.contains("identify")) RedactIdentify(r, drive["identify"]);
      }
    }
  }
  if (storage.contains("legacy_port") && storage["legacy_port"].contains("identify")) {
    for (Json& identify : storage["legacy_port"]["identify"]) RedactIdentify(r, identify);
  }
}

void RedactAdapters(const Redactor& r, Json& adapters) {
  for (Json& a : adapters) {
    // Only GUID texts inside the name change. RedactKey maps the names of registry keys in the
    // same way, so the adapter's connection key is still found under the new name.
    if (a.contains("name")) a["name"] = r.MapGuids(a["name"].get<std::string>());
    if (a.contains("description")) a["description"] = r.Description(a["description"].get<std::string>());
    if (a.contains("address")) {
      // A missing length counts as 6 bytes, the size of a MAC address.
      const size_t length = a.value("address_length", 6u);
      a["address"] = ToHex(r.Address(FromHex(a["address"].get<std::string>()), length));
    }
  }
}

// A text value of the registry, as its bytes: the text up to its
// terminator is replaced, the terminator and what follows stay.
void RedactRegistryText(Json& value, const std::function<std::string(const std::string&)>& redact) {
  // A value may be a bare string, an object with "text" or an object with raw "bytes". The first
  // form that fits is replaced and the others are not looked at.
  if (value.is_string()) {
    value = redact(value.get<std::string>());
    return;
  }
  if (!value.is_object()) return;
  if (value.contains("text")) {
    value["text"] = redact(value["text"].get<std::string>());
    return;
  }
  if (!value.contains("bytes")) return;
  // Bytes without a type count as type 3, which is not text, and stay as they are.
  const uint32_t type = value.value("type", 3u);
  if (type != kRegSz && type != kRegExpandSz) return;
  std::vector<uint8_t> bytes = FromHex(value["bytes"].get<std::string>());
  size_t end = 0;
  while (end < bytes.size() && bytes[end] != 0) ++end;
  const std::string replaced = redact(std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end)));
  // Copied over the old text in place, so every function passed as redact must return as many
  // characters as it was given.
  std::memcpy(bytes.data(), replaced.data(), replaced.size());
  value["bytes"] = ToHex(bytes);
}

// Works down the tree: first the key's own values, then each subkey by calling itself. Only text
// is replaced, by a rule chosen from the value's name.
void RedactKey(const Redactor& r, Json& key) {
  if (key.contains("values")) {
    for (auto& [name, value] : key["values"].items()) {
      // Compared in lower case because registry value names do not depend on case; the name in the
      // profile keeps its spelling.
      std::string lower = name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (lower == "pnpinstanceid") {
        RedactRegistryText(value, [&r](const std::string& t) { return r.PnpInstance(t); });
      } else if (lower == "driverdesc" || lower == "name") {
        RedactRegistryText(value, [&r](const std::string& t) { return r.Description(t); });
      } else {
        // Any other text value loses only its GUIDs, so that references to adapters still match
        // the renamed keys.
        RedactRegistryText(value, [&r](const std::string& t) { return r.MapGuids(t); });
      }
    }
  }
  if (key.contains("keys")) {
    // A member's name cannot be changed in place, so the subkeys move to a new object, in the same
    // order.
    Json renamed = Json::object();
    for (auto& [name, subkey] : key["keys"].items()) {
      Json copy = subkey;
      RedactKey(r, copy);
      renamed[r.MapGuids(name)] = copy;
    }
    key["keys"] = renamed;
  }
}

// Covers displays, wireless networks and WMI instances. Each uses the same Redactor methods as the
// other sections, so a description or serial that also appears there keeps one pseudonym.
void RedactDesktop(const Redactor& r, Json& desktop) {
  if (desktop.contains("displays")) {
    for (Json& d : desktop["displays"]) {
      if (d.contains("description")) d["description"] = r.Description(d["description"].get<std::string>());
      if (d.contains("key")) d["key"] = r.MapGuids(d["key"].get<std::string>());
    }
  }
  if (desktop.contains("wlan") && desktop["wlan"].contains("interfaces")) {
    for (Json& iface : desktop["wlan"]["interfaces"]) {
      if (iface.contains("guid")) iface["guid"] = r.Guid(iface["guid"].get<std::string>());
      if (iface.contains("description")) iface["description"] = r.Description(iface["description"].get<std::string>());
      if (!iface.contains("networks")) continue;
      for (Json& network : iface["networks"]) {
        if (network.contains("ssid_bytes")) {
          network["ssid_bytes"] = ToHex(r.Ssid(FromHex(network["ssid_bytes"].get<std::string>())));
        }
        // The text form is replaced as bytes through the same rule as "ssid_bytes", so both forms
        // of one name with the same bytes stay equal. Bytes of 0x80 and above become ASCII
        // letters, which keeps the string valid UTF-8.
        if (network.contains("ssid")) {
          const std::string text = network["ssid"].get<std::string>();
          const std::vector<uint8_t> replaced = r.Ssid(std::vector<uint8_t>(text.begin(), text.end()));
          network["ssid"] = std::string(replaced.begin(), replaced.end());
        }
      }
    }
  }
  if (desktop.contains("wmi") && desktop["wmi"].contains("classes")) {
    for (auto& [name, instances] : desktop["wmi"]["classes"].items()) {
      for (Json& instance : instances) {
        // Only a string can be redacted as a serial; a null or a number here would make get throw.
        if (instance.contains("SerialNumber") && instance["SerialNumber"].is_string()) {
          instance["SerialNumber"] = r.Serial(instance["SerialNumber"].get<std::string>());
        }
      }
    }
  }
}

}  // namespace

// The keyed hash behind every draw: two rounds for each 8-byte block and four at the end. Changing
// any step changes all pseudonyms, including those made from a secret to be repeatable.
uint64_t SipHash24(const RedactionKey& key, const std::string& data) {
  uint64_t v0 = 0x736f6d6570736575ULL ^ key[0], v1 = 0x646f72616e646f6dULL ^ key[1];
  uint64_t v2 = 0x6c7967656e657261ULL ^ key[0], v3 = 0x7465646279746573ULL ^ key[1];
  const size_t length = data.size();
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  // The part that fills complete blocks: of 21 bytes, 16 go through the loop and 5 are left for
  // the last block.
  const size_t whole = length - length % 8;
  for (size_t i = 0; i < whole; i += 8) {
    uint64_t m = 0;
    // Bytes are put together low byte first by shifting, so the result does not depend on the
    // host's byte order.
    for (int b = 0; b < 8; ++b) m |= static_cast<uint64_t>(bytes[i + b]) << (8 * b);
    v3 ^= m;
    SipRound(v0, v1, v2, v3);
    SipRound(v0, v1, v2, v3);
    v0 ^= m;
  }
  // The top byte holds the length modulo 256 and at most seven remaining bytes fill the rest, so
  // they never overlap. This block is mixed in even when no bytes remain.
  uint64_t last = static_cast<uint64_t>(length & 0xFF) << 56;
  for (size_t b = 0; b < length % 8; ++b) last |= static_cast<uint64_t>(bytes[whole + b]) << (8 * b);
  v3 ^= last;
  SipRound(v0, v1, v2, v3);
  SipRound(v0, v1, v2, v3);
  v0 ^= last;
  v2 ^= 0xFF;
  for (int i = 0; i < 4; ++i) SipRound(v0, v1, v2, v3);
  return v0 ^ v1 ^ v2 ^ v3;
}

// A new key for each call, so pseudonyms from two keys cannot be matched with each other; use a
// secret when two captures must stay comparable.
RedactionKey RandomRedactionKey() {
  std::random_device source;
  RedactionKey key{};
  // Each draw of the source gives an unsigned int, so two of them fill one 64-bit half of the key.
  for (uint64_t& part : key) part = (static_cast<uint64_t>(source()) << 32) ^ source();
  return key;
}

// The same secret always gives the same key, and with it the same pseudonyms on every run and
// machine.
RedactionKey RedactionKeyFromSecret(const std::string& secret) {
  // Two hashes of the secret under fixed keys make the 128-bit key.
  return RedactionKey{SipHash24({0x76656c71756f7231ULL, 0x7265646163746b31ULL}, secret),
                      SipHash24({0x76656c71756f7232ULL, 0x7265646163746b32ULL}, secret)};
}

Json RedactProfile(const Json& profile, const RedactionKey& key) {
  const Redactor r(key);
  // The caller's profile stays unchanged; everything below edits this copy.
  Json out = profile;
  // The description is replaced as a whole, since it is free text that no rule here could take
  // apart.
  if (out.contains("description")) out["description"] = "Captured by velquor capture --redact";
  if (out.contains("system") && out["system"].contains("computer_name")) {
    out["system"]["computer_name"] = r.Name(out["system"]["computer_name"].get<std::string>());
  }
  if (out.contains("storage")) RedactStorage(r, out["storage"]);
  if (out.contains("network")) {
    // Adapters that appear only after the first call stand in a list of their own and need the
    // same treatment.
    for (const char* list : {"adapters", "adapters_added_after_first_call"}) {
      if (out["network"].contains(list)) RedactAdapters(r, out["network"][list]);
    }
  }
  if (out.contains("registry") && out["registry"].contains("HKEY_LOCAL_MACHINE")) {
    RedactKey(r, out["registry"]["HKEY_LOCAL_MACHINE"]);
  }
  if (out.contains("desktop")) RedactDesktop(r, out["desktop"]);
  return out;
}
