// An optional value kept in a block of its own. A model that may hold a
// large record (an IDENTIFY record's 512 bytes) but seldom does stays as
// small as a pointer: the machine has places for 16 drives, 32 miniport
// drives and 8 legacy positions, and a record in place in each made the
// machine 37 KB, every byte of it made and copied with every reading.
// It reads, assigns and copies as std::optional does.
#pragma once

#include <memory>
#include <optional>
#include <utility>

namespace linux_platform {

template <typename T>
class HeapOptional {
 public:
  HeapOptional() = default;
  HeapOptional(std::nullopt_t) {}  // NOLINT: stands wherever std::nullopt does
  HeapOptional(const T& value) : value_(std::make_unique<T>(value)) {}  // NOLINT: as std::optional
  HeapOptional(const HeapOptional& other) : value_(other ? std::make_unique<T>(*other) : nullptr) {}
  HeapOptional(HeapOptional&&) noexcept = default;
  HeapOptional& operator=(const HeapOptional& other) {
    if (this != &other) value_ = other ? std::make_unique<T>(*other) : nullptr;
    return *this;
  }
  HeapOptional& operator=(HeapOptional&&) noexcept = default;
  HeapOptional& operator=(const T& value) {
    if (value_) {
      *value_ = value;
    } else {
      value_ = std::make_unique<T>(value);
    }
    return *this;
  }
  HeapOptional& operator=(std::nullopt_t) {
    value_.reset();
    return *this;
  }

  bool has_value() const { return value_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return value_.get(); }
  const T* operator->() const { return value_.get(); }
  void reset() { value_.reset(); }

 private:
  std::unique_ptr<T> value_;
};

}  // namespace linux_platform
