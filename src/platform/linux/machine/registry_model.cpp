// The registry tree of the modeled machine: building it and finding in it.
#include <algorithm>

#include "machine/machine_network.h"

namespace linux_platform {

namespace {

// ASCII letters folded, whatever locale the host set: the registry's case
// rule does not follow the C library's locale.
unsigned char Folded(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

}  // namespace

bool SameRegistryName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Folded(a[i]) != Folded(b[i])) return false;
  }
  return true;
}

size_t RegistryNameHash::operator()(const std::string& name) const {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (char c : name) {
    hash ^= Folded(c);
    hash *= 1099511628211ull;
  }
  return static_cast<size_t>(hash);
}

bool RegistryNameEqual::operator()(const std::string& a, const std::string& b) const { return SameRegistryName(a, b); }

namespace {

// Below this many subkeys a key is searched in order: most keys have one
// or two, and an index each would cost more than it saves.
constexpr size_t kIndexedSubkeys = 8;

bool IndexCoversSubkeys(const RegistryKey& key) {
  return key.subkeys.size() >= kIndexedSubkeys && key.subkey_index.size() == key.subkeys.size();
}

void RebuildIndex(RegistryKey& key) {
  key.subkey_index.clear();
  for (size_t i = 0; i < key.subkeys.size(); ++i) key.subkey_index.emplace(key.subkeys[i].name, i);
}

RegistryKey& Subkey(RegistryKey& key, const std::string& name) {
  if (key.subkeys.size() < kIndexedSubkeys) {
    for (RegistryKey& subkey : key.subkeys) {
      if (SameRegistryName(subkey.name, name)) return subkey;
    }
    key.subkeys.push_back(RegistryKey{name, {}, {}, false, false, {}});
    if (key.subkeys.size() == kIndexedSubkeys) RebuildIndex(key);
    return key.subkeys.back();
  }
  if (!IndexCoversSubkeys(key)) RebuildIndex(key);
  const auto [at, added] = key.subkey_index.emplace(name, key.subkeys.size());
  if (added) key.subkeys.push_back(RegistryKey{name, {}, {}, false, false, {}});
  return key.subkeys[at->second];
}

}  // namespace

RegistryKey& RegistryKey::Key(const std::string& path) {
  RegistryKey* key = this;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find('\\', start), path.size());
    const std::string part = path.substr(start, end - start);
    start = end + 1;
    if (!part.empty()) key = &Subkey(*key, part);
  }
  return *key;
}

RegistryKey& RegistryKey::SetBytes(const std::string& value_name, std::vector<uint8_t> bytes, uint32_t type) {
  for (auto& [name, value] : values) {
    if (SameRegistryName(name, value_name)) {
      value = RegistryValue{type, std::move(bytes)};
      return *this;
    }
  }
  if (values.empty()) values.reserve(4);  // a key holds a few values
  values.emplace_back(value_name, RegistryValue{type, std::move(bytes)});
  return *this;
}

RegistryKey& RegistryKey::SetText(const std::string& value_name, const std::string& text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return SetBytes(value_name, std::move(bytes), 1 /* REG_SZ */);
}

RegistryKey& RegistryKey::SetNumber(const std::string& value_name, uint32_t number) {
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8),
                                static_cast<uint8_t>(number >> 16), static_cast<uint8_t>(number >> 24)};
  return SetBytes(value_name, std::move(bytes), 4 /* REG_DWORD */);
}

const RegistryKey* RegistryKey::FindSubkey(const std::string& subkey_name) const {
  if (IndexCoversSubkeys(*this)) {
    const auto at = subkey_index.find(subkey_name);
    return at == subkey_index.end() ? nullptr : &subkeys[at->second];
  }
  for (const RegistryKey& subkey : subkeys) {
    if (SameRegistryName(subkey.name, subkey_name)) return &subkey;
  }
  return nullptr;
}

const RegistryValue* RegistryKey::FindValue(const std::string& value_name) const {
  for (const auto& [name, value] : values) {
    if (SameRegistryName(name, value_name)) return &value;
  }
  return nullptr;
}

}  // namespace linux_platform
