// Profile section "registry": the key tree under HKEY_LOCAL_MACHINE.
//
//   "registry": { "HKEY_LOCAL_MACHINE": KEY }
//   KEY:   { "keys": { "NAME": KEY, ... },   a NAME may be a path: "A\\B\\C"
//            "values": { "NAME": VALUE, ... },
//            "open_refused": true,            RegOpenKeyExA answers 5
//            "subkey_count_unreadable": true } RegQueryInfoKeyA fails
//   VALUE: "text"                  REG_SZ, stored with its terminator
//          7                       REG_DWORD
//          { "text": "...", "terminated": false }   REG_SZ without a NUL
//          { "number": 7 }  |  { "bytes": "01 02" }  (REG_BINARY)
//          any of the objects may add "type": N to report another type
//
// Paths that share their first parts share those keys. Key and value names
// are compared without regard to letter case, as the platform does; a value
// given twice in one key is refused.
#include "profile_node.h"

namespace linux_platform {
namespace {

constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegBinary = 3;

void LoadValue(RegistryKey& key, const std::string& name, ProfileNode& node) {
  if (key.FindValue(name) != nullptr) node.Fail("this value is given twice (letter case aside)");
  const Json& v = node.value();
  if (v.is_string()) {
    key.SetText(name, node.AsString());
    return;
  }
  if (v.is_number()) {
    key.SetNumber(name, static_cast<uint32_t>(node.AsUnsigned()));
    return;
  }
  if (!v.is_object()) node.Fail("expected a text, a number or an object with text, number or bytes");
  const int kinds = int{node.Has("text")} + int{node.Has("number")} + int{node.Has("bytes")};
  if (kinds != 1) node.Fail("give exactly one of text, number and bytes");
  if (node.Has("text")) {
    std::string text = node.Child("text").AsString();
    std::vector<uint8_t> bytes(text.begin(), text.end());
    if (node.Bool("terminated", true)) bytes.push_back(0);
    key.SetBytes(name, std::move(bytes), kRegSz);
  } else if (node.Has("number")) {
    key.SetNumber(name, static_cast<uint32_t>(node.Child("number").AsUnsigned()));
  } else {
    key.SetBytes(name, node.Child("bytes").AsBytes(), kRegBinary);
  }
  if (node.Has("type")) {
    const auto type = static_cast<uint32_t>(node.Child("type").AsUnsigned());
    for (auto& [value_name, value] : key.values) {
      if (value_name == name) value.type = type;
    }
  }
  node.Finish();
}

void LoadKey(RegistryKey& key, ProfileNode& node) {
  if (!node.value().is_object()) node.Fail("expected an object");
  key.open_refused = node.Bool("open_refused", key.open_refused);
  key.subkey_count_unreadable = node.Bool("subkey_count_unreadable", key.subkey_count_unreadable);
  if (node.Has("values")) {
    ProfileNode values = node.Child("values");
    if (!values.value().is_object()) values.Fail("expected an object");
    for (auto& [name, value] : values.AsMembers()) LoadValue(key, name, value);
  }
  if (node.Has("keys")) {
    ProfileNode keys = node.Child("keys");
    if (!keys.value().is_object()) keys.Fail("expected an object");
    for (auto& [path, child] : keys.AsMembers()) {
      if (path.empty() || path.front() == '\\' || path.back() == '\\' || path.find("\\\\") != std::string::npos) {
        child.Fail("a key name has an empty part");
      }
      LoadKey(key.Key(path), child);
    }
  }
  node.Finish();
}

}  // namespace

void LoadRegistrySection(ProfileNode& section, Machine& machine) {
  if (section.Has("HKEY_LOCAL_MACHINE")) {
    ProfileNode root = section.Child("HKEY_LOCAL_MACHINE");
    LoadKey(machine.registry.local_machine, root);
  }
}

}  // namespace linux_platform
