// A buffer from the process heap, released on every path.
#pragma once

#include <cstddef>

#include "platform_api.h"

class HeapBuffer {
 public:
  HeapBuffer() = default;
  explicit HeapBuffer(size_t bytes) { allocate(bytes); }
  ~HeapBuffer() { reset(); }
  HeapBuffer(const HeapBuffer&) = delete;
  HeapBuffer& operator=(const HeapBuffer&) = delete;

  // Releases what it held and takes a new zero-filled buffer; false (and
  // nothing held) when the heap refuses.
  bool allocate(size_t bytes) {
    reset();
    heap_ = GetProcessHeap();
    data_ = heap_ != nullptr ? HeapAlloc(heap_, HEAP_ZERO_MEMORY, bytes) : nullptr;
    size_ = data_ != nullptr ? bytes : 0;
    return data_ != nullptr;
  }
  // The buffer goes back to the heap it came from, asked for once.
  void reset() {
    if (data_ != nullptr) HeapFree(heap_, 0, data_);
    data_ = nullptr;
    size_ = 0;
  }

  void* get() const { return data_; }
  template <typename T>
  T* as() const {
    return static_cast<T*>(data_);
  }
  size_t size() const { return size_; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  HANDLE heap_ = nullptr;
  void* data_ = nullptr;
  size_t size_ = 0;
};
