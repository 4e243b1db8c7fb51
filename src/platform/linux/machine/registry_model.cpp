// The registry tree of the modeled machine: building it and finding in it.
#include <algorithm>
#include <cstring>

#include "machine/machine_network.h"

namespace linux_platform {

namespace {

// ASCII letters folded, eight at once, whatever locale the host set: the
// registry's case rule does not follow the C library's locale. Each byte
// from 'A' to 'Z' gets the 0x20 of its lower case; no byte's sum below
// carries into the next one.
uint64_t FoldedWord(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  const uint64_t low = word & ~kHighBits;
  const uint64_t from_a = low + (0x80 - 'A') * kOnes;      // high bit set where the byte is 'A' or above
  const uint64_t past_z = low + (0x80 - 'Z' - 1) * kOnes;  // and here where it is above 'Z'
  const uint64_t upper = from_a & ~past_z & ~word & kHighBits;
  return word | (upper >> 2);
}

// The eight bytes at `at` of `text`. Near the end of a text of eight bytes
// or more they are its last eight, some of them read twice, which is all
// the same to a comparison or a hash; a shorter text gets zeros after it.
uint64_t WordAt(std::string_view text, size_t at) {
  uint64_t word = 0;
  if (text.size() >= 8) {
    std::memcpy(&word, text.data() + std::min(at, text.size() - 8), 8);
  } else {
    for (size_t i = text.size(); i-- > at;) word = word << 8 | static_cast<unsigned char>(text[i]);
  }
  return word;
}

}  // namespace

bool SameRegistryName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Names are most often asked for in the letter case they were given in.
  if (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0) return true;
  for (size_t at = 0; at < a.size(); at += 8) {
    if (FoldedWord(WordAt(a, at)) != FoldedWord(WordAt(b, at))) return false;
  }
  return true;
}

namespace {

// Of the folded name, eight letters at a time, mixed so that the low bits
// the table takes depend on every letter.
uint64_t NameHash(std::string_view name) {
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  uint64_t hash = name.size() * kMultiplier;
  for (size_t at = 0; at < name.size(); at += 8) {
    hash = (hash ^ FoldedWord(WordAt(name, at))) * kMultiplier;
    hash ^= hash >> 29;
  }
  hash *= 0xBF58476D1CE4E5B9ull;
  return hash ^ (hash >> 31);
}

// Below this many subkeys a key is searched in order: most keys have one
// or two, and an index each would cost more than it saves.
constexpr size_t kIndexedSubkeys = 8;

bool IndexCoversSubkeys(const RegistryKey& key) {
  return key.subkeys.size() >= kIndexedSubkeys && key.subkey_index.covered == key.subkeys.size();
}

// Where `name`'s position is in the table, or the free slot where it would go.
size_t SlotAt(const RegistryKey& key, std::string_view name) {
  const std::vector<uint32_t>& slots = key.subkey_index.slots;
  const size_t mask = slots.size() - 1;
  for (size_t at = NameHash(name) & mask;; at = (at + 1) & mask) {
    const uint32_t slot = slots[at];
    if (slot == 0 || SameRegistryName(key.subkeys[slot - 1].name, name)) return at;
  }
}

// Sized for `room` subkeys, or as many as `subkeys` has room for, at most
// half full (and at least 16 slots); every subkey goes in again. Of two
// subkeys of one name (put there by direct edits) only the first goes in,
// as a scan would find it, and the index then covers too few to be trusted.
void RebuildIndex(RegistryKey& key, size_t room) {
  SubkeyIndex& index = key.subkey_index;
  room = std::max(room, key.subkeys.capacity());
  size_t size = 16;
  while (size < 2 * room) size *= 2;
  index.slots.assign(size, 0);
  index.covered = 0;
  for (size_t i = 0; i < key.subkeys.size(); ++i) {
    uint32_t& slot = index.slots[SlotAt(key, key.subkeys[i].name)];
    if (slot != 0) continue;
    slot = static_cast<uint32_t>(i + 1);
    ++index.covered;
  }
}

RegistryKey& Added(RegistryKey& key, std::string_view name) {
  RegistryKey& subkey = key.subkeys.emplace_back();
  subkey.name.assign(name);
  return subkey;
}

RegistryKey& Subkey(RegistryKey& key, std::string_view name) {
  if (key.subkeys.size() < kIndexedSubkeys) {
    for (RegistryKey& subkey : key.subkeys) {
      if (SameRegistryName(subkey.name, name)) return subkey;
    }
    Added(key, name);
    if (key.subkeys.size() == kIndexedSubkeys) RebuildIndex(key, kIndexedSubkeys);
    return key.subkeys.back();
  }
  if (!IndexCoversSubkeys(key)) RebuildIndex(key, key.subkeys.size());
  SubkeyIndex& index = key.subkey_index;
  size_t at = SlotAt(key, name);
  if (index.slots[at] != 0) return key.subkeys[index.slots[at] - 1];
  if (2 * (key.subkeys.size() + 1) > index.slots.size()) {
    RebuildIndex(key, 2 * key.subkeys.size());  // room for as many again
    at = SlotAt(key, name);
  }
  Added(key, name);
  index.slots[at] = static_cast<uint32_t>(key.subkeys.size());
  ++index.covered;
  return key.subkeys.back();
}

}  // namespace

RegistryKey& RegistryKey::Key(std::string_view path) {
  RegistryKey* key = this;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find('\\', start), path.size());
    const std::string_view part = path.substr(start, end - start);
    start = end + 1;
    if (!part.empty()) key = &Subkey(*key, part);
  }
  return *key;
}

RegistryKey& RegistryKey::SetBytes(std::string_view value_name, std::vector<uint8_t> bytes, uint32_t type) {
  for (auto& [name, value] : values) {
    if (SameRegistryName(name, value_name)) {
      value = RegistryValue{type, std::move(bytes)};
      return *this;
    }
  }
  if (values.empty()) values.reserve(4);  // a key holds a few values
  values.emplace_back(std::string(value_name), RegistryValue{type, std::move(bytes)});
  return *this;
}

RegistryKey& RegistryKey::SetText(std::string_view value_name, std::string_view text) {
  std::vector<uint8_t> bytes(text.size() + 1, 0);  // the text and its NUL, in one block
  if (!text.empty()) std::memcpy(bytes.data(), text.data(), text.size());
  return SetBytes(value_name, std::move(bytes), 1 /* REG_SZ */);
}

RegistryKey& RegistryKey::SetNumber(std::string_view value_name, uint32_t number) {
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8),
                                static_cast<uint8_t>(number >> 16), static_cast<uint8_t>(number >> 24)};
  return SetBytes(value_name, std::move(bytes), 4 /* REG_DWORD */);
}

const RegistryKey* RegistryKey::FindSubkey(std::string_view subkey_name) const {
  if (IndexCoversSubkeys(*this)) {
    const uint32_t slot = subkey_index.slots[SlotAt(*this, subkey_name)];
    return slot == 0 ? nullptr : &subkeys[slot - 1];
  }
  for (const RegistryKey& subkey : subkeys) {
    if (SameRegistryName(subkey.name, subkey_name)) return &subkey;
  }
  return nullptr;
}

const RegistryValue* RegistryKey::FindValue(std::string_view value_name) const {
  for (const auto& [name, value] : values) {
    if (SameRegistryName(name, value_name)) return &value;
  }
  return nullptr;
}

}  // namespace linux_platform
