// One owner for whatever the platform hands out and wants back: a device
// handle, a registry key, a module, a heap block, a WLAN handle or list.
// What differs is in the traits, a small struct per kind:
//
//   struct Traits {
//     using Value = HKEY;                    // what the platform hands out
//     static Value Invalid();                // what "nothing held" looks like
//     static bool Valid(Value v);            // does `v` need giving back?
//     void Close(Value v) const;             // gives `v` back to the platform
//   };
//
// Close may use state of the traits (the heap a block came from, the WLAN
// library whose calls free its lists); the owner keeps that state beside
// the value and moves it with the value.
//
// One vocabulary for every kind:
//   put()      the place where a platform call writes a new value; what was
//              held is given back first
//   explicit operator bool   a value is held
//   get()      the value, still owned
//   reset(v)   gives back what is held, then owns `v` (nothing by default)
//   release()  hands the value to the caller, who gives it back from now on
#pragma once

#include <utility>

template <typename Traits>
class UniqueResource : private Traits {
 public:
  using Value = typename Traits::Value;

  UniqueResource() = default;
  explicit UniqueResource(Value value) : value_(value) {}
  explicit UniqueResource(const Traits& traits) : Traits(traits) {}
  UniqueResource(Value value, const Traits& traits) : Traits(traits), value_(value) {}
  ~UniqueResource() { reset(); }

  UniqueResource(UniqueResource&& other) noexcept : Traits(other.traits()), value_(other.release()) {}
  UniqueResource& operator=(UniqueResource&& other) noexcept {
    if (this != &other) {
      reset();
      static_cast<Traits&>(*this) = other.traits();
      value_ = other.release();
    }
    return *this;
  }
  UniqueResource(const UniqueResource&) = delete;
  UniqueResource& operator=(const UniqueResource&) = delete;

  explicit operator bool() const { return Traits::Valid(value_); }
  Value get() const { return value_; }

  Value* put() {
    reset();
    return &value_;
  }

  void reset(Value value = Traits::Invalid()) {
    const Value held = std::exchange(value_, value);
    if (Traits::Valid(held)) traits().Close(held);
  }

  Value release() { return std::exchange(value_, Traits::Invalid()); }

  const Traits& traits() const { return *this; }

 private:
  Value value_ = Traits::Invalid();
};
