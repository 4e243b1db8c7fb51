// A buffer from the process heap, released on every path.
#pragma once

#include <cstddef>
#include <utility>

#include "platform/unique_resource.h"
#include "platform_api.h"

// A block of one heap, given back to that heap.
struct HeapBlockTraits {
  using Value = void*;
  static Value Invalid() { return nullptr; }
  static bool Valid(Value block) { return block != nullptr; }
  void Close(Value block) const { HeapFree(heap, 0, block); }

  HANDLE heap = nullptr;
};

using UniqueHeapBlock = UniqueResource<HeapBlockTraits>;

// A heap block and the number of bytes asked for.
class HeapBuffer {
 public:
  HeapBuffer() = default;
  explicit HeapBuffer(size_t bytes) { allocate(bytes); }
  HeapBuffer(HeapBuffer&& other) noexcept : block_(std::move(other.block_)), size_(std::exchange(other.size_, 0)) {}
  HeapBuffer& operator=(HeapBuffer&& other) noexcept {
    if (this != &other) {
      block_ = std::move(other.block_);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }

  // Releases what it held and takes a new zero-filled buffer; false (and
  // nothing held) when the heap refuses. The heap is asked for once per
  // buffer, and the buffer goes back to the heap it came from.
  bool allocate(size_t bytes) {
    reset();
    const HANDLE heap = GetProcessHeap();
    if (heap == nullptr) return false;
    block_ = UniqueHeapBlock(HeapAlloc(heap, HEAP_ZERO_MEMORY, bytes), HeapBlockTraits{heap});
    size_ = block_ ? bytes : 0;
    return static_cast<bool>(block_);
  }
  void reset() {
    block_.reset();
    size_ = 0;
  }
  // Hands the block to the caller, who gives it back with HeapFree to the
  // process heap.
  void* release() {
    size_ = 0;
    return block_.release();
  }

  explicit operator bool() const { return static_cast<bool>(block_); }
  void* get() const { return block_.get(); }
  template <typename T>
  T* as() const {
    return static_cast<T*>(block_.get());
  }
  size_t size() const { return size_; }

 private:
  UniqueHeapBlock block_;
  size_t size_ = 0;
};
