// The calling thread's place in COM for one piece of work: entered with
// CoInitialize by EnterComApartment, and left when the owner it returns
// goes, with the CoUninitialize that the entry owes (none when it owes
// nothing). So the call that enters COM and the release that pays for it
// stand side by side where the work is done.
#pragma once

#include "platform/on_use_libraries.h"
#include "platform_api.h"

class ComApartment {
 public:
  // Neither in COM nor owing anything.
  ComApartment() = default;
  ~ComApartment() { reset(); }
  ComApartment(ComApartment&& other) noexcept : in_com_(other.in_com_), owes_(other.release()) {}
  ComApartment& operator=(ComApartment&& other) noexcept {
    if (this != &other) {
      reset();
      in_com_ = other.in_com_;
      owes_ = other.release();
    }
    return *this;
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

  // The thread is in an apartment, and COM calls may be made on it.
  explicit operator bool() const { return in_com_; }
  // The entry owes one CoUninitialize, paid by reset() or the destructor.
  bool owes_uninitialize() const { return owes_; }

  // Pays what the entry owes, now.
  void reset() {
    if (release()) on_use::CoUninitialize();
  }
  // Hands the debt to the caller, as the other owners hand back what they
  // hold: true when the caller now owes the CoUninitialize. This owner is
  // left neither in COM nor owing anything.
  bool release() {
    const bool owed = owes_;
    in_com_ = false;
    owes_ = false;
    return owed;
  }

 private:
  friend ComApartment EnterComApartment();
  ComApartment(bool in_com, bool owes) : in_com_(in_com), owes_(owes) {}

  bool in_com_ = false;
  bool owes_ = false;
};

// CoInitialize(nullptr) on the calling thread.
// - S_OK or S_FALSE: the thread is in a single-threaded apartment (a new
//   one, or one it was in already) and owes one CoUninitialize.
// - RPC_E_CHANGED_MODE: the thread is in the multithreaded apartment
//   already, which serves COM calls as well; nothing is owed, so the
//   thread stays there after the work, as its host put it.
// - Any other failure: not in COM, nothing owed.
inline ComApartment EnterComApartment() {
  const HRESULT result = on_use::CoInitialize(nullptr);
  if (SUCCEEDED(result)) return ComApartment(true, true);
  if (result == RPC_E_CHANGED_MODE) return ComApartment(true, false);
  return ComApartment();
}
