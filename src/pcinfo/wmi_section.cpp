#include "pcinfo/wmi_section.h"

#include <mutex>
#include <system_error>

#include "platform/com_apartment.h"
#include "platform/on_use_libraries.h"

namespace {

// The one lock of the library. Constant-initialised, so nothing is set up
// when the library loads. Recursive: on Windows a thread of a
// single-threaded apartment that waits for the WMI service dispatches its
// window messages meanwhile, and a host may ask for another report from
// one of them; that report must not wait for a lock its own thread holds.
std::recursive_mutex wmi_lock;

// Holds the WMI lock while it lives.
class WmiLockHold {
 public:
  WmiLockHold() {
    // The platform may have to make its lock object on the first use; if
    // it cannot (no memory), the caller gets an empty section rather than
    // an exception in its process.
    try {
      wmi_lock.lock();
      held_ = true;
    } catch (const std::system_error&) {
      held_ = false;
    }
  }
  ~WmiLockHold() {
    if (held_) wmi_lock.unlock();
  }
  WmiLockHold(const WmiLockHold&) = delete;
  WmiLockHold& operator=(const WmiLockHold&) = delete;

  explicit operator bool() const { return held_; }

 private:
  bool held_ = false;
};

}  // namespace

bool RunWmiSection(bool (*query)(char* section), char* section) {
  // The report's ole32 and oleaut32, or the section's own when it runs
  // alone; freed, if they are its own, after the lock is let go.
  const OnUseLibraries libraries;
  // Declared before the apartment, so that it is let go after the
  // CoUninitialize that ends the section.
  const WmiLockHold serialised;
  if (!serialised) return false;
  const ComApartment apartment = EnterComApartment();
  if (!apartment) return false;
  return query(section);
}
