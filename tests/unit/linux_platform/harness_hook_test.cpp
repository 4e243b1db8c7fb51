// Without a harness attached (as in the product) a platform call builds no
// argument texts, records nothing, counts nothing and never fails; with one
// it is recorded and can be made to fail.
#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "win32/runtime.h"

namespace {

class HarnessHook : public PlatformTest {};

// Detaches the harness for the scope, as in the product.
class Detached {
 public:
  Detached() : hook_(linux_platform::AttachedHarness()) { linux_platform::AttachHarness(nullptr); }
  ~Detached() { linux_platform::AttachHarness(hook_); }

 private:
  const linux_platform::HarnessHook* hook_;
};

TEST_F(HarnessHook, WithoutAHarnessACallBuildsNothingAndNeverFails) {
  test_harness::FailEvery("GetComputerNameA", 5);
  test_harness::FailEvery("Probe", 5);
  int built = 0;
  char name[16];
  DWORD size = sizeof name;
  {
    Detached product;
    ASSERT_EQ(linux_platform::AttachedHarness(), nullptr);
    const linux_platform::runtime::PlatformCall call("Probe", [&] {
      ++built;
      return linux_platform::CallArgs{"x"};
    });
    EXPECT_FALSE(call.fault().has_value());
    EXPECT_EQ(GetComputerNameA(name, &size), TRUE);
    OutputDebugStringA("unheard\n");
  }
  EXPECT_EQ(built, 0);
  EXPECT_EQ(test_harness::Calls().size(), 0u);
  EXPECT_EQ(test_harness::DebugMessages().size(), 0u);
  EXPECT_EQ(test_harness::Counters().size(), 0u);

  // Attached again: the same calls are recorded and the plan fails them.
  const linux_platform::runtime::PlatformCall call("Probe", [&] {
    ++built;
    return linux_platform::CallArgs{"x"};
  });
  EXPECT_EQ(call.fault(), std::optional<uint32_t>(5));
  size = sizeof name;
  EXPECT_EQ(GetComputerNameA(name, &size), FALSE);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Probe", "GetComputerNameA"}));
}

}  // namespace
