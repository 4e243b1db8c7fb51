// A registry value's bytes. Most values of a machine are short (a number's
// four bytes, an interface name, an adapter's GUID text with its NUL), and
// a machine of many adapters holds five of them an adapter: up to
// kInPlace bytes are kept in the value itself, longer ones in a block of
// their own. It reads and compares as a vector of bytes does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <vector>

namespace linux_platform {

class RegistryBytes {
 public:
  using value_type = uint8_t;
  using iterator = uint8_t*;
  using const_iterator = const uint8_t*;
  using size_type = size_t;

  // An adapter's GUID text, "{…}" and its NUL, fits.
  static constexpr size_t kInPlace = 40;

  RegistryBytes() = default;
  RegistryBytes(std::initializer_list<uint8_t> bytes) { assign(bytes.begin(), bytes.end()); }
  // Not explicit: a vector of bytes stands wherever a value's bytes do.
  RegistryBytes(const std::vector<uint8_t>& bytes) { assign(bytes.data(), bytes.data() + bytes.size()); }  // NOLINT
  RegistryBytes(const uint8_t* first, const uint8_t* last) { assign(first, last); }
  RegistryBytes(const RegistryBytes& other) { assign(other.begin(), other.end()); }
  RegistryBytes(RegistryBytes&& other) noexcept { TakeFrom(other); }
  RegistryBytes& operator=(const RegistryBytes& other);
  RegistryBytes& operator=(RegistryBytes&& other) noexcept;
  RegistryBytes& operator=(std::initializer_list<uint8_t> bytes);
  ~RegistryBytes() { Release(); }

  uint8_t* data() { return on_heap() ? heap_ : in_place_; }
  const uint8_t* data() const { return on_heap() ? heap_ : in_place_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  uint8_t* begin() { return data(); }
  uint8_t* end() { return data() + size_; }
  const uint8_t* begin() const { return data(); }
  const uint8_t* end() const { return data() + size_; }
  uint8_t& operator[](size_t i) { return data()[i]; }
  const uint8_t& operator[](size_t i) const { return data()[i]; }
  uint8_t back() const { return data()[size_ - 1]; }

  // As a vector's: new bytes are `fill`.
  void resize(size_t count, uint8_t fill = 0);
  void assign(size_t count, uint8_t value);
  void assign(const uint8_t* first, const uint8_t* last);
  void assign(std::initializer_list<uint8_t> bytes) { assign(bytes.begin(), bytes.end()); }
  template <typename Iterator, typename = std::enable_if_t<!std::is_integral_v<Iterator>>>
  void assign(Iterator first, Iterator last) {
    const std::vector<uint8_t> bytes(first, last);
    assign(bytes.data(), bytes.data() + bytes.size());
  }
  void push_back(uint8_t byte);

  friend bool operator==(const RegistryBytes& a, const RegistryBytes& b) { return Same(a.data(), a.size(), b.data(), b.size()); }
  friend bool operator!=(const RegistryBytes& a, const RegistryBytes& b) { return !(a == b); }
  friend bool operator==(const RegistryBytes& a, const std::vector<uint8_t>& b) {
    return Same(a.data(), a.size(), b.data(), b.size());
  }
  friend bool operator==(const std::vector<uint8_t>& a, const RegistryBytes& b) { return b == a; }
  friend bool operator!=(const RegistryBytes& a, const std::vector<uint8_t>& b) { return !(a == b); }
  friend bool operator!=(const std::vector<uint8_t>& a, const RegistryBytes& b) { return !(b == a); }

 private:
  bool on_heap() const { return capacity_ != 0; }
  // Room for `count` bytes, the first `keep` of them kept.
  void Reserve(size_t count, size_t keep);
  void Release();
  void TakeFrom(RegistryBytes& other) noexcept;
  static bool Same(const uint8_t* a, size_t a_size, const uint8_t* b, size_t b_size);

  // A value's size is a DWORD on the platform.
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;  // of the block on the heap; 0 while the bytes are in place
  union {
    uint8_t in_place_[kInPlace];
    uint8_t* heap_;
  };
};

}  // namespace linux_platform
