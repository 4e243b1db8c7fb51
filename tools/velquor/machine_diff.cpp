/*
 * Compares two machines as plain data and builds both the list of differences and the sentences
 * that explain them. DiffMachines drives it: the profiles are flattened into path and value pairs,
 * the answers are compared one by one, and the reports go through a line diff. The reasons are
 * then worked out from the disk serial, the hashed MAC and the place of the chosen adapter in its
 * profile. DiffText and DiffJson only lay out the finished MachineDiff, so they can be called in
 * either order.
 */
#include "machine_diff.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "text_decoding.h"

namespace {

using Json = nlohmann::ordered_json;

// Every scalar of a profile by its path; lists by their items' places.
void Flatten(const Json& value, const std::string& path, std::vector<std::pair<std::string, Json>>& out) {
  // An object adds its key to the path and a list its index from 0, so an adapter's name ends up
  // as "network.adapters[0].name". An empty object leaves no entry at all.
  if (value.is_object()) {
    for (const auto& [key, item] : value.items()) Flatten(item, path.empty() ? key : path + "." + key, out);
  } else if (value.is_array() && !value.empty() && (value.front().is_object() || value.front().is_array())) {
    // The first item decides for the whole list. Lists of plain values and empty lists go to the
    // branch below and count as one fact, so a change in one of their items shows the whole list
    // on both sides.
    for (size_t i = 0; i < value.size(); ++i) Flatten(value[i], path + "[" + std::to_string(i) + "]", out);
  } else {
    out.emplace_back(path, value);
  }
}

// Facts of A come first, in A's order, as changed or gone; facts that only B has follow in B's
// order. The pair lists keep the profile order, while the maps serve only for the lookup by path.
std::vector<FactChange> DiffFacts(const Json& a, const Json& b) {
  std::vector<std::pair<std::string, Json>> fa, fb;
  // The copies are needed because the erase below must not touch the caller's profiles.
  Json ca = a, cb = b;
  // The profile's own description is not a fact of the machine.
  ca.erase("description");
  cb.erase("description");
  Flatten(ca, "", fa);
  Flatten(cb, "", fb);
  // Since list items are matched by index, an adapter put in at the front makes the fields of all
  // later places differ too; AdapterListReasons matches by name instead.
  std::map<std::string, Json> in_b(fb.begin(), fb.end());
  std::map<std::string, Json> in_a(fa.begin(), fa.end());
  std::vector<FactChange> changes;
  for (const auto& [path, value] : fa) {
    const auto other = in_b.find(path);
    // An empty optional stands for a path the side does not have, which is different from a path
    // whose value is JSON null.
    if (other == in_b.end()) changes.push_back({path, value, std::nullopt});
    else if (other->second != value) changes.push_back({path, value, other->second});
  }
  for (const auto& [path, value] : fb) {
    if (in_a.count(path) == 0) changes.push_back({path, std::nullopt, value});
  }
  return changes;
}

// Lines of A that B lacks and lines of B that A lacks, by a longest common
// subsequence (reports are a few lines long).
void DiffLines(const std::vector<std::string>& a, const std::vector<std::string>& b, MachineDiff& out) {
  // common[i][j] is the length of the longest common subsequence of a from line i and b from line
  // j. The extra row and column stay 0 for the empty rest, so i + 1 and j + 1 are valid indexes.
  std::vector<std::vector<size_t>> common(a.size() + 1, std::vector<size_t>(b.size() + 1, 0));
  // Both loops run backwards because each cell needs its neighbours with the higher indexes. The
  // test before the decrement lets an unsigned index stop after 0.
  for (size_t i = a.size(); i-- > 0;) {
    for (size_t j = b.size(); j-- > 0;) {
      common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    }
  }
  // The walk goes forward and drops the line whose loss keeps the longer common rest. With A = x,
  // y and B = y, z, common[1][0] is 1 and common[0][1] is 0, so x is removed; y matches, and z is
  // added at the end.
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (i < a.size() && j < b.size() && a[i] == b[j]) {
      ++i;
      ++j;
    } else if (j == b.size() || (i < a.size() && common[i + 1][j] >= common[i][j + 1])) {
      // When b is used up, the loop condition guarantees that a still has a line. On a tie the
      // line of A goes first.
      out.report_removed.push_back(a[i++]);
    } else {
      out.report_added.push_back(b[j++]);
    }
  }
}

// Equal apart from letter case, as registry names are compared. The casts keep bytes above 0x7F
// from reaching tolower as negative values.
bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The result points into the given key, so it is valid only while that profile is alive and
// unchanged; nullptr when there is no such subkey.
const Json* Subkey(const Json& key, const std::string& name) {
  if (!key.contains("keys")) return nullptr;
  for (const auto& [subkey_name, subkey] : key.at("keys").items()) {
    if (SameText(subkey_name, name)) return &subkey;
  }
  return nullptr;
}

// The adapter's place in the list (from 1) and its description.
struct AdapterPlace {
  size_t number = 0;
  std::string description;
  std::string media;  // "wired", "wireless" or ""
};

std::optional<AdapterPlace> FindAdapter(const MachineAnswers& m) {
  // mac_adapter_name belongs to the address that goes into the signature, so the place found here
  // is that adapter's, whatever HD_GetMACAddr returned.
  if (!m.mac_adapter_name || !m.profile.contains("network")) return std::nullopt;
  const Json adapters = m.profile.at("network").value("adapters", Json::array());
  for (size_t i = 0; i < adapters.size(); ++i) {
    // The name must match exactly here, while the registry path below is followed without regard
    // to case.
    if (adapters[i].value("name", "") != *m.mac_adapter_name) continue;
    AdapterPlace place{i + 1, adapters[i].value("description", ""), ""};
    // The media as the connection key records it (MediaSubType 1 or 2),
    // else as the list's type says (71: wireless).
    place.media = adapters[i].value("type", 6) == 71 ? "wireless" : "wired";
    // The path below HKEY_LOCAL_MACHINE, one part for each step, ending in the adapter's own
    // connection key.
    const std::vector<std::string> parts = {"SYSTEM", "CurrentControlSet", "Control", "Network",
                                            "{4D36E972-E325-11CE-BFC1-08002BE10318}", *m.mac_adapter_name,
                                            "Connection"};
    const Json* key = nullptr;
    if (m.profile.contains("registry") && m.profile.at("registry").contains("HKEY_LOCAL_MACHINE")) {
      key = &m.profile.at("registry").at("HKEY_LOCAL_MACHINE");
    }
    for (const std::string& part : parts) {
      // Once a part is missing, key stays nullptr for the remaining parts, and the media from the
      // list's type stands.
      key = key != nullptr && key->is_object() ? Subkey(*key, part) : nullptr;
    }
    if (key != nullptr && key->contains("values")) {
      for (const auto& [name, value] : key->at("values").items()) {
        if (!SameText(name, "MediaSubType") || !value.is_object() || !value.contains("bytes")) continue;
        // The bytes are hexadecimal text with the low byte first, so the value 2 reads "02 00 00
        // 00" and its first two characters are enough. Any other value leaves the media as it was.
        const std::string bytes = value["bytes"].get<std::string>();
        if (bytes.rfind("01", 0) == 0) place.media = "wired";
        if (bytes.rfind("02", 0) == 0) place.media = "wireless";
      }
    }
    return place;
  }
  return std::nullopt;
}

std::string Describe(const std::optional<AdapterPlace>& place) {
  if (!place) return "no adapter";
  return "adapter #" + std::to_string(place->number) + " (" + place->description + ")";
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// DiffMachines calls this only when the two serials differ, so at most one of them is empty and
// the last sentence always has two serials to name.
std::string DiskReason(const MachineAnswers& a, const MachineAnswers& b) {
  const auto strategy = [](const MachineAnswers& m) { return m.disk_strategy ? *m.disk_strategy : "no strategy"; };
  if (b.disk_serial.empty() && !a.disk_serial.empty()) {
    return "the disk chain no longer finds a serial (it was " + Quoted(a.disk_serial) + ", read by " + strategy(a) + ")";
  }
  if (a.disk_serial.empty() && !b.disk_serial.empty()) {
    return "the disk chain now finds the serial " + Quoted(b.disk_serial) + " (" + strategy(b) + ")";
  }
  std::string reason = "the first disk that answers is now " + Quoted(b.disk_model) + " with the serial " +
                       Quoted(b.disk_serial) + ", read by " + strategy(b) + " (before: " + Quoted(a.disk_model) + ", " +
                       Quoted(a.disk_serial) + ", " + strategy(a) + ")";
  return reason;
}

// Called only when the hashed addresses differ. The same adapter name on both sides then means
// that the address itself changed, not the choice of adapter.
std::string MacReason(const MachineAnswers& a, const MachineAnswers& b) {
  const std::optional<AdapterPlace> pa = FindAdapter(a), pb = FindAdapter(b);
  if (pa && pb && a.mac_adapter_name == b.mac_adapter_name) {
    return Describe(pb) + " is still the one chosen, with another address (" + a.mac_hashed + " before, " +
           b.mac_hashed + " now)";
  }
  std::string now;
  if (!pb) {
    now = "no adapter's address goes into it any more";
  } else if (!b.fallback_ran) {
    // The wording follows the selection rule: the last adapter wins among wireless ones, the first
    // among wired ones.
    now = Describe(pb) + " is now the " +
          (pb->media == "wireless" ? std::string("last wireless PCI adapter") : std::string("first wired PCI adapter")) +
          ", whose MAC the primary selection takes";
  } else {
    now = "no PCI adapter is wired or wireless, so the fallback takes the MAC of " + Describe(pb);
  }
  // The earlier adapter is looked up in A's own list, so its number may differ from its number in
  // B.
  return now + " (before: " + Describe(pa) + (pa && a.fallback_ran ? ", through the fallback" : "") + ")";
}

const Json& AdapterList(const MachineAnswers& m) {
  // Static, so that the returned reference stays valid when a profile has no adapter list.
  static const Json none = Json::array();
  if (!m.profile.contains("network") || !m.profile.at("network").contains("adapters")) return none;
  return m.profile.at("network").at("adapters");
}

std::string ListedAs(const Json& adapters, size_t i) {
  // Numbers count from 1 as in AdapterPlace, while the paths of the facts count from 0:
  // "adapters[1]" is adapter #2.
  return "adapter #" + std::to_string(i + 1) + " (" + adapters[i].value("description", "") + ")";
}

// Adapters that came into the list or left it, by name.
void AdapterListReasons(const MachineAnswers& a, const MachineAnswers& b, std::vector<std::string>& reasons) {
  const Json& la = AdapterList(a);
  const Json& lb = AdapterList(b);
  // Gives the index of the first adapter with that name, or the list's size when there is none;
  // callers compare with the size of the list they searched.
  const auto find = [](const Json& list, const std::string& name) {
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i].value("name", "") == name) return i;
    }
    return list.size();
  };
  for (size_t i = 0; i < lb.size(); ++i) {
    if (find(la, lb[i].value("name", "")) == la.size()) reasons.push_back(ListedAs(lb, i) + " is new in the list");
  }
  for (size_t i = 0; i < la.size(); ++i) {
    if (find(lb, la[i].value("name", "")) == lb.size()) {
      reasons.push_back(ListedAs(la, i) + " is no longer in the list (an adapter that is disabled or unplugged leaves it)");
    }
  }
  // A new first adapter changes the report even when the same adapter is still chosen for the
  // signature.
  if (!la.empty() && !lb.empty() && la[0].value("name", "") != lb[0].value("name", "")) {
    reasons.push_back("the report's network lines describe the first adapter in the list, now " + ListedAs(lb, 0) +
                      " instead of " + la[0].value("description", ""));
  }
}

}  // namespace

MachineDiff DiffMachines(const MachineAnswers& a, const MachineAnswers& b) {
  MachineDiff out;
  out.facts = DiffFacts(a.profile, b.profile);
  // Pointers to both sides of each answer, so nothing is copied until a difference is found. The
  // report is a list of lines and goes through DiffLines instead.
  const std::pair<const char*, std::pair<const std::string*, const std::string*>> answers[] = {
      {"computer_name", {&a.computer_name, &b.computer_name}}, {"disk_serial", {&a.disk_serial, &b.disk_serial}},
      {"disk_model", {&a.disk_model, &b.disk_model}},          {"mac_address", {&a.mac_address, &b.mac_address}},
      {"signature", {&a.signature, &b.signature}},
  };
  for (const auto& [name, values] : answers) {
    if (*values.first != *values.second) out.answers.push_back({name, *values.first, *values.second});
  }
  DiffLines(a.report, b.report, out);

  // The signature is explained by its two inputs. mac_hashed is the address that went into it and
  // may differ from mac_address, which is what HD_GetMACAddr returned.
  const bool disk = a.disk_serial != b.disk_serial;
  const bool mac = a.mac_hashed != b.mac_hashed;
  if (a.signature != b.signature) {
    std::string reason = "the signature changed because ";
    if (disk) reason += DiskReason(a, b);
    if (disk && mac) reason += ", and ";
    if (mac) reason += MacReason(a, b);
    out.reasons.push_back(reason);
  } else {
    out.reasons.push_back("the signature is the same: the same disk serial and the same MAC go into it");
  }
  if (a.mac_address != b.mac_address) {
    std::string reason = "HD_GetMACAddr changed because ";
    if (b.mac_address.empty()) {
      // An empty answer is handled first, before any adapter is looked up.
      reason += "no PCI adapter is wired or wireless any more";
    } else if (!b.fallback_ran && b.mac_address == b.mac_hashed) {
      // FindAdapter knows only the adapter of the hashed address. It may be named here because the
      // condition above made sure that HD_GetMACAddr returned that same address, without the
      // fallback.
      const std::optional<AdapterPlace> pb = FindAdapter(b);
      reason += Describe(pb) + " is the one the primary selection takes now";
    } else {
      reason += "the primary selection takes another adapter";
    }
    out.reasons.push_back(reason);
  }
  // Under a changed signature the disk is already part of the first reason, so it gets a line of
  // its own only when the signature stayed the same.
  if (disk && a.signature == b.signature) out.reasons.push_back("the disk serial changed: " + DiskReason(a, b));
  AdapterListReasons(a, b, out.reasons);
  if (!out.report_removed.empty() || !out.report_added.empty()) {
    out.reasons.push_back("the report changes: " + std::to_string(out.report_removed.size()) +
                          " line(s) go and " + std::to_string(out.report_added.size()) + " come");
  }
  return out;
}

std::string DiffText(const MachineDiff& d) {
  std::string out = "facts that differ: " + std::to_string(d.facts.size()) + "\n";
  const auto shown = [](const std::optional<Json>& value) {
    // Indent -1 keeps a value on one line, and the replace handler puts a substitute for invalid
    // UTF-8 where dump would otherwise throw. A missing fact shows as "(none)", a JSON null as
    // "null".
    return value ? value->dump(-1, ' ', false, Json::error_handler_t::replace) : std::string("(none)");
  };
  for (const FactChange& f : d.facts) out += "  " + f.path + ": " + shown(f.a) + " -> " + shown(f.b) + "\n";
  // The report counts as one answer however many lines differ: two changed answers and three
  // changed report lines give 3.
  out += "answers that change: " + std::to_string(d.answers.size() + (d.report_removed.empty() && d.report_added.empty() ? 0 : 1)) + "\n";
  for (const AnswerChange& c : d.answers) out += "  " + c.answer + ": " + c.a + " -> " + c.b + "\n";
  if (!d.report_removed.empty() || !d.report_added.empty()) {
    out += "  report:\n";
    for (const std::string& line : d.report_removed) out += "    - " + line + "\n";
    for (const std::string& line : d.report_added) out += "    + " + line + "\n";
  }
  out += "why:\n";
  for (const std::string& reason : d.reasons) out += "  " + reason + "\n";
  return out;
}

Json DiffJson(const MachineDiff& d) {
  Json facts = Json::array();
  for (const FactChange& f : d.facts) {
    // A fact missing on one side becomes null here. Facts come from the profile's JSON and go in
    // as they are; the answers and report lines below are decoded first.
    facts.push_back({{"path", f.path}, {"a", f.a ? *f.a : Json(nullptr)}, {"b", f.b ? *f.b : Json(nullptr)}});
  }
  Json answers = Json::array();
  for (const AnswerChange& c : d.answers) {
    answers.push_back({{"answer", c.answer}, {"a", Utf8FromAnsi(c.a)}, {"b", Utf8FromAnsi(c.b)}});
  }
  Json removed = Json::array(), added = Json::array(), reasons = Json::array();
  for (const std::string& line : d.report_removed) removed.push_back(Utf8FromAnsi(line));
  for (const std::string& line : d.report_added) added.push_back(Utf8FromAnsi(line));
  for (const std::string& reason : d.reasons) reasons.push_back(Utf8FromAnsi(reason));
  return Json{{"facts", facts}, {"answers", answers}, {"report_removed", removed}, {"report_added", added},
              {"reasons", reasons}};
}
