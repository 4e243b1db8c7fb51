// Every platform call of a report made to fail in turn: the report still
// answers 0, holds the sections it could build, and leaves nothing open.
#include <string>
#include <vector>

#include "report_machines.h"
#include "platform_fixture.h"
#include "velquor.h"

using namespace report_test;

namespace {

// A value that reads as a failure both as a Win32 error and as an HRESULT.
constexpr uint32_t kFault = 0x80004005;

linux_platform::Machine WirelessDesktop() {
  linux_platform::Machine m = TypicalDesktop();
  m.network.adapters = {Adapter("Intel(R) Wireless-AC 9560 160MHz", 71), Adapter("Intel(R) Ethernet I219-V")};
  m.desktop.wlan.interfaces = {Interface(0x0000B0B0, {}), Interface(0x9E8D7C6B, {Network("VelquorHome")})};
  return m;
}

}  // namespace

class ReportFaultSweepTest : public PlatformTest {};

TEST_F(ReportFaultSweepTest, FailingEachCallInTurnLeaksNothingAndReturnsZero) {
  for (const linux_platform::Machine& machine : {TypicalDesktop(), WirelessDesktop()}) {
    Use(machine);
    const std::string whole = Report();
    const size_t calls = test_harness::Calls().size();
    ASSERT_GT(calls, 20u);
    for (size_t n = 1; n <= calls; ++n) {
      Use(machine);
      test_harness::FailCallNumber(n, kFault);
      std::vector<char> buffer(4515 + 8, '#');
      buffer[0] = '\0';
      ASSERT_EQ(SYS_GetUserPCInfo(buffer.data()), 0) << n;
      const std::string report = buffer.data();
      const std::vector<test_harness::Call> made = test_harness::Calls();
      ASSERT_GE(made.size(), n) << "call " << n << " was not made";
      EXPECT_TRUE(made[n - 1].failed) << n;
      EXPECT_EQ(test_harness::Outstanding(), "") << "failing call " << n << ": " << made[n - 1].name;
      // The screen and word-size lines are always there; every line ends.
      EXPECT_EQ(report.rfind("Screen resolution: ", 0), 0u) << n << ": " << made[n - 1].name;
      EXPECT_EQ(report.back(), '\n') << n;
      EXPECT_LE(report.size(), whole.size()) << n << ": " << made[n - 1].name;
      EXPECT_EQ(std::string(&buffer[4515], 8), std::string(8, '#'));
    }
  }
}
