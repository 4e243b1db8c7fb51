// The registry tree of the modeled machine: building it and finding in it.
#include <algorithm>
#include <cstring>
#include <tuple>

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

// A slot holds a subkey's position plus one in its low half (0: free) and
// the high half of its name's hash in the other, so that a probe compares
// only names whose hashes agree.
constexpr uint64_t Slot(size_t position, uint64_t hash) {
  return (hash & 0xFFFFFFFF00000000ull) | static_cast<uint32_t>(position + 1);
}
constexpr uint32_t PositionPlusOne(uint64_t slot) { return static_cast<uint32_t>(slot); }

// Where `name`'s position is in the table, or the free slot where it would
// go; `hash` is its NameHash.
size_t SlotAt(const RegistryKey& key, std::string_view name, uint64_t hash) {
  const std::vector<uint64_t>& slots = key.subkey_index.slots;
  const size_t mask = slots.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const uint64_t slot = slots[at];
    if (PositionPlusOne(slot) == 0) return at;
    if ((slot ^ hash) >> 32 == 0 && SameRegistryName(key.subkeys[PositionPlusOne(slot) - 1].name, name)) return at;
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
    const uint64_t hash = NameHash(key.subkeys[i].name);
    uint64_t& slot = index.slots[SlotAt(key, key.subkeys[i].name, hash)];
    if (slot != 0) continue;
    slot = Slot(i, hash);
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
  const uint64_t hash = NameHash(name);
  size_t at = SlotAt(key, name, hash);
  if (index.slots[at] != 0) return key.subkeys[PositionPlusOne(index.slots[at]) - 1];
  if (2 * (key.subkeys.size() + 1) > index.slots.size()) {
    RebuildIndex(key, 2 * key.subkeys.size());  // room for as many again
    at = SlotAt(key, name, hash);
  }
  Added(key, name);
  index.slots[at] = Slot(key.subkeys.size() - 1, hash);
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

namespace {

// The value of that name, made (empty) where missing; its bytes are then
// written in place.
RegistryValue& ValueNamed(RegistryKey& key, std::string_view value_name) {
  for (auto& [name, value] : key.values) {
    if (SameRegistryName(name, value_name)) return value;
  }
  if (key.values.capacity() == 0) key.values.reserve(4);  // a key holds a few values, unless told how many
  return key.values.emplace_back(std::piecewise_construct, std::forward_as_tuple(value_name), std::forward_as_tuple())
      .second;
}

}  // namespace

RegistryKey& RegistryKey::SetBytes(std::string_view value_name, std::vector<uint8_t> bytes, uint32_t type) {
  RegistryValue& value = ValueNamed(*this, value_name);
  value.type = type;
  value.data.assign(bytes.data(), bytes.data() + bytes.size());
  return *this;
}

RegistryKey& RegistryKey::SetText(std::string_view value_name, std::string_view text) {
  RegistryValue& value = ValueNamed(*this, value_name);
  value.type = 1;  // REG_SZ
  value.data.resize(text.size() + 1);  // the text and its NUL
  if (!text.empty()) std::memcpy(value.data.data(), text.data(), text.size());
  value.data[text.size()] = 0;
  return *this;
}

RegistryKey& RegistryKey::SetNumber(std::string_view value_name, uint32_t number) {
  RegistryValue& value = ValueNamed(*this, value_name);
  value.type = 4;  // REG_DWORD, little-endian
  value.data.assign({static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number >> 16),
                     static_cast<uint8_t>(number >> 24)});
  return *this;
}

const RegistryKey* RegistryKey::FindSubkey(std::string_view subkey_name) const {
  if (IndexCoversSubkeys(*this)) {
    const uint64_t slot = subkey_index.slots[SlotAt(*this, subkey_name, NameHash(subkey_name))];
    return slot == 0 ? nullptr : &subkeys[PositionPlusOne(slot) - 1];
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
