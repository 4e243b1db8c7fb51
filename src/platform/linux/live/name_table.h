// Items of one reading found by their names: an open-addressed table in
// the reading's arena. Each slot holds an item's hash and address, so that
// a look-up touches one slot and the one item it finds, with no list of
// nodes in between and no division; at most half the slots are taken, so
// a search ends soon. The items and their names live in the arena too,
// and nothing is ever removed: the table goes with the arena, in one piece.
#pragma once

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <string_view>

#include "live/text_hash.h"

namespace linux_platform::live {

// `Item` has a std::string_view member `kName`, which stays as it is once
// the item is added.
template <typename Item, std::string_view Item::*kName>
class NameTable {
 public:
  explicit NameTable(std::pmr::memory_resource* arena) : arena_(arena) {}

  // The item called `name`, or nullptr.
  Item* Find(std::string_view name) const {
    if (slots_ == nullptr) return nullptr;
    const size_t hash = HashOf(name);
    for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
      const Slot& slot = slots_[at];
      if (slot.item == nullptr) return nullptr;
      if (slot.hash == hash && slot.item->*kName == name) return slot.item;
    }
  }
  // Adds `item`, whose name no item of the table has.
  void Add(Item* item) {
    Reserve(count_ + 1);
    Place(HashOf(item->*kName), item);
    ++count_;
  }
  // Room for `count` items in all without growing again.
  void Reserve(size_t count) {
    if (slots_ != nullptr && 2 * count <= mask_ + 1) return;
    size_t size = kFirstSize;
    while (size < 2 * count) size *= 2;
    Slot* const old = slots_;
    const size_t old_size = old == nullptr ? 0 : mask_ + 1;
    slots_ = static_cast<Slot*>(arena_->allocate(size * sizeof(Slot), alignof(Slot)));
    std::uninitialized_fill_n(slots_, size, Slot{});
    mask_ = size - 1;
    // The old slots stay in the arena: all the sizes a table grew through
    // sum to less than its last.
    for (size_t at = 0; at < old_size; ++at) {
      if (old[at].item != nullptr) Place(old[at].hash, old[at].item);
    }
  }
  size_t size() const { return count_; }

 private:
  static constexpr size_t kFirstSize = 16;
  struct Slot {
    size_t hash = 0;
    Item* item = nullptr;  // nullptr: a free slot
  };
  static size_t HashOf(std::string_view name) { return TextHash(name); }
  void Place(size_t hash, Item* item) {
    size_t at = hash & mask_;
    while (slots_[at].item != nullptr) at = (at + 1) & mask_;
    slots_[at] = Slot{hash, item};
  }

  std::pmr::memory_resource* arena_;
  Slot* slots_ = nullptr;
  size_t mask_ = 0;  // the number of slots less one, a power of two less one
  size_t count_ = 0;
};

}  // namespace linux_platform::live
