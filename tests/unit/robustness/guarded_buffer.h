// A caller's buffer of exactly the room that the public header documents,
// with guard bytes on both sides. A write past either end changes a guard
// byte; under AddressSanitizer the guards are poisoned as well, so such a
// write stops the test at the faulty instruction.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELQUOR_GUARDS_POISONED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(VELQUOR_GUARDS_POISONED)
#define VELQUOR_GUARDS_POISONED 1
#endif
#if defined(VELQUOR_GUARDS_POISONED)
#include <sanitizer/asan_interface.h>
#endif

class GuardedBuffer {
 public:
  static constexpr size_t kGuardSize = 64;
  static constexpr unsigned char kGuardByte = 0xA5;
  // Inside the room, what the caller had there before the call.
  static constexpr unsigned char kUntouchedByte = 0xCC;

  // `room` bytes; the first of them hold `present` and its NUL when given
  // (the report's caller text).
  explicit GuardedBuffer(size_t room, const std::string& present = std::string())
      : room_(room), storage_(kGuardSize + room + kGuardSize, kGuardByte) {
    std::fill(storage_.begin() + kGuardSize, storage_.begin() + kGuardSize + room_, kUntouchedByte);
    if (!present.empty()) std::copy(present.c_str(), present.c_str() + present.size() + 1, data());
#if defined(VELQUOR_GUARDS_POISONED)
    ASAN_POISON_MEMORY_REGION(storage_.data(), kGuardSize);
    ASAN_POISON_MEMORY_REGION(data() + room_, kGuardSize);
#endif
  }
  ~GuardedBuffer() {
#if defined(VELQUOR_GUARDS_POISONED)
    ASAN_UNPOISON_MEMORY_REGION(storage_.data(), storage_.size());
#endif
  }
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  char* data() { return reinterpret_cast<char*>(storage_.data() + kGuardSize); }
  const char* data() const { return reinterpret_cast<const char*>(storage_.data() + kGuardSize); }
  size_t room() const { return room_; }

  // True when no byte outside the room changed.
  bool GuardsIntact() const {
#if defined(VELQUOR_GUARDS_POISONED)
    ASAN_UNPOISON_MEMORY_REGION(storage_.data(), storage_.size());
#endif
    bool intact = true;
    for (size_t i = 0; i < kGuardSize; ++i) {
      if (storage_[i] != kGuardByte || storage_[kGuardSize + room_ + i] != kGuardByte) intact = false;
    }
#if defined(VELQUOR_GUARDS_POISONED)
    ASAN_POISON_MEMORY_REGION(storage_.data(), kGuardSize);
    ASAN_POISON_MEMORY_REGION(storage_.data() + kGuardSize + room_, kGuardSize);
#endif
    return intact;
  }

  // The NUL-terminated text at the start of the room; the whole room
  // (and a mark) when no NUL ends it there.
  std::string Text() const {
    const void* end = std::memchr(data(), '\0', room_);
    if (end == nullptr) return std::string(data(), room_) + "<no terminator>";
    return std::string(data(), static_cast<const char*>(end));
  }

  // True when every byte behind the text's NUL still holds what the caller
  // left there: a "%s" copy writes the text and its NUL, nothing more.
  bool UntouchedBehindText() const {
    const void* end = std::memchr(data(), '\0', room_);
    if (end == nullptr) return false;
    for (const char* p = static_cast<const char*>(end) + 1; p < data() + room_; ++p) {
      if (static_cast<unsigned char>(*p) != kUntouchedByte) return false;
    }
    return true;
  }

 private:
  size_t room_;
  mutable std::vector<unsigned char> storage_;
};
