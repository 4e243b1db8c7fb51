// The profile loader on random JSON: it either gives a machine or refuses
// the text with a ProfileError, never another exception or a crash. A
// machine that loads is then run through all five exports, so any machine
// a profile can describe is one the library copes with.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "test_harness/control.h"
#include "profile/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  linux_platform::Machine machine;
  try {
    machine = linux_platform::LoadProfileText(text, "fuzz.json");
  } catch (const linux_platform::ProfileError&) {
    return 0;
  } catch (const std::exception& e) {
    FuzzCheck(false, std::string("the loader threw something other than a ProfileError: ") + e.what());
  }
  linux_platform::UseMachine(machine);
  test_harness::SetRecording(false);
  CheckEveryExport();
  return 0;
}
