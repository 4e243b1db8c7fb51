/*
 * Keeps a registry value's bytes in the object itself while they fit in kInPlace, and in an owned
 * heap block beyond that. A capacity_ of 0 marks the in-place state. The methods that write bytes
 * call Reserve first and set size_ afterwards.
 */
#include "machine/registry_bytes.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace linux_platform {

RegistryBytes& RegistryBytes::operator=(const RegistryBytes& other) {
  if (this != &other) assign(other.begin(), other.end());
  return *this;
}

RegistryBytes& RegistryBytes::operator=(RegistryBytes&& other) noexcept {
  if (this != &other) {
    // The old block must go first, because TakeFrom overwrites heap_ and capacity_ without
    // freeing.
    Release();
    TakeFrom(other);
  }
  return *this;
}

RegistryBytes& RegistryBytes::operator=(std::initializer_list<uint8_t> bytes) {
  assign(bytes.begin(), bytes.end());
  return *this;
}

// Only the first `keep` bytes survive a move to a new block. From a heap capacity of 100, asking
// for 101 gives 200, and asking for 500 gives 500.
void RegistryBytes::Reserve(size_t count, size_t keep) {
  if (count <= (on_heap() ? capacity_ : kInPlace)) return;
  if (count > UINT32_MAX) throw std::bad_alloc();
  // Grows as a vector grows, so that bytes pushed one by one cost little.
  const size_t capacity = std::min<size_t>(UINT32_MAX, std::max(count, 2 * size_t{on_heap() ? capacity_ : kInPlace}));
  auto* block = new uint8_t[capacity];
  // Copied before Release(), while data() still points at the old bytes.
  if (keep != 0) std::memcpy(block, data(), keep);
  Release();
  heap_ = block;
  capacity_ = static_cast<uint32_t>(capacity);
}

void RegistryBytes::Release() {
  if (on_heap()) delete[] heap_;
  capacity_ = 0;
}

void RegistryBytes::TakeFrom(RegistryBytes& other) noexcept {
  size_ = other.size_;
  if (other.on_heap()) {
    heap_ = other.heap_;
    capacity_ = other.capacity_;
    // Gives up ownership, so that the block is not deleted twice.
    other.capacity_ = 0;
  } else {
    capacity_ = 0;
    std::memcpy(in_place_, other.in_place_, size_);
  }
  other.size_ = 0;
}

void RegistryBytes::resize(size_t count, uint8_t fill) {
  Reserve(count, size_);
  if (count > size_) std::memset(data() + size_, fill, count - size_);
  size_ = static_cast<uint32_t>(count);
}

void RegistryBytes::assign(size_t count, uint8_t value) {
  Reserve(count, 0);
  std::memset(data(), value, count);
  size_ = static_cast<uint32_t>(count);
}

void RegistryBytes::assign(const uint8_t* first, const uint8_t* last) {
  const auto count = static_cast<size_t>(last - first);
  Reserve(count, 0);
  // The range may lie within these bytes: it then fits the present capacity, so Reserve keeps the
  // block, and memmove allows the overlap.
  if (count != 0) std::memmove(data(), first, count);
  size_ = static_cast<uint32_t>(count);
}

void RegistryBytes::push_back(uint8_t byte) {
  Reserve(size_t{size_} + 1, size_);
  data()[size_++] = byte;
}

bool RegistryBytes::Same(const uint8_t* a, size_t a_size, const uint8_t* b, size_t b_size) {
  return a_size == b_size && (a_size == 0 || std::memcmp(a, b, a_size) == 0);
}

}  // namespace linux_platform
