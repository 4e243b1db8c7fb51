// AppendDisplayAdapter: one line for each adapter behind the first display.
#include <string>
#include <vector>

#include "probe/velquor_probe.h"
#include "report_machines.h"
#include "platform_fixture.h"

using namespace report_test;

// Checks that the display section walks the adapters by index until EnumDisplayDevicesA refuses,
// and writes a line for each device whose name contains DISPLAY1 or Display1. Each test sets up a
// machine through UseDisplays, runs Section on a fresh probe, then compares the text and, where it
// matters, the recorded calls. UseDisplays has to come before Section, because the probe reads
// whichever machine is in place when it runs.
class DisplayAdapterTest : public PlatformTest {
 protected:
  static std::string Section() {
    CVelquor probe;
    return SectionText(1024, [&](char* s) { probe.AppendDisplayAdapter(s); });
  }
  static void UseDisplays(std::vector<linux_platform::DisplayDeviceModel> displays) {
    linux_platform::Machine m;
    m.desktop.displays = std::move(displays);
    Use(m);
  }
  // With the escapes resolved, 1 gives \\.\DISPLAY1 and 10 gives \\.\DISPLAY10, which begins with
  // the same text.
  static std::string DisplayName(int n) { return "\\\\.\\DISPLAY" + std::to_string(n); }
};

TEST_F(DisplayAdapterTest, OnlyTheFirstDisplayOfTwoAddsALineAndTheWalkGoesToTheEnd) {
  UseDisplays({Display(DisplayName(1), "NVIDIA GeForce GTX 1660"), Display(DisplayName(2), "Intel(R) UHD Graphics 630")});
  EXPECT_EQ(Section(), "NVIDIA GeForce GTX 1660\n");
  // Adapters only (no device name), one record of 424 bytes, flags 0,
  // indexes 0, 1, 2 until the platform says there is no more.
  EXPECT_EQ(ArgsOf("EnumDisplayDevicesA"), (std::vector<std::vector<std::string>>{
                                               {"null", "0", "ptr", "424", "0x0"},
                                               {"null", "1", "ptr", "424", "0x0"},
                                               {"null", "2", "ptr", "424", "0x0"},
                                           }));
}

TEST_F(DisplayAdapterTest, DisplaysTenToNineteenMatchTooEachWithItsOwnLine) {
  std::vector<linux_platform::DisplayDeviceModel> displays;
  // Displays 20 and 21 are here as non-matches: their names contain DISPLAY2, not DISPLAY1. The
  // call count of 22 below is 21 devices plus the one call that ends the walk.
  for (int n = 1; n <= 21; ++n) displays.push_back(Display(DisplayName(n), "Adapter " + std::to_string(n)));
  UseDisplays(displays);
  std::string expected = "Adapter 1\n";
  for (int n = 10; n <= 19; ++n) expected += "Adapter " + std::to_string(n) + "\n";
  EXPECT_EQ(Section(), expected);
  EXPECT_EQ(test_harness::CountCalls("EnumDisplayDevicesA"), 22u);
}

TEST_F(DisplayAdapterTest, BothSpellingsOfTheNameMatchButNoOther) {
  UseDisplays({Display("\\\\.\\Display1", "Mixed case"), Display("\\\\.\\display1", "Lower case"),
               Display("DISPLAY1", "Bare")});
  EXPECT_EQ(Section(), "Mixed case\nBare\n");
}

TEST_F(DisplayAdapterTest, AFullLengthAdapterNameIsCutSoTheLineStillEnds) {
  // 127 characters, the most a DeviceString holds, and 128 without a
  // terminator (a faulty driver): both keep 126 characters and "\n".
  UseDisplays({Display(DisplayName(1), std::string(127, 'A')), Display(DisplayName(10), std::string(128, 'B')),
               Display(DisplayName(11), std::string(126, 'C'))});
  EXPECT_EQ(Section(), std::string(126, 'A') + "\n" + std::string(126, 'B') + "\n" + std::string(126, 'C') + "\n");
}

TEST_F(DisplayAdapterTest, ManyLongLinesStayWithinTheSectionAsWholeLines) {
  std::vector<linux_platform::DisplayDeviceModel> displays = {Display(DisplayName(1), std::string(127, '1'))};
  for (int n = 10; n <= 19; ++n) displays.push_back(Display(DisplayName(n), std::string(127, char('A' + n - 10))));
  UseDisplays(displays);
  // 127 characters a line: eight lines (1016) fit in 1023, the other
  // three are left out.
  std::string expected = std::string(126, '1') + "\n";
  // 16 is the last letter line that fits: with display 1 that makes 8 lines of 127, or 1016
  // characters, and a ninth would need 1143.
  for (int n = 10; n <= 16; ++n) expected += std::string(126, char('A' + n - 10)) + "\n";
  const std::string section = Section();
  EXPECT_EQ(section, expected);
  EXPECT_EQ(section.size(), 1016u);
  // Eleven devices and the closing call: the walk goes on to the end even after lines no longer
  // fit.
  EXPECT_EQ(test_harness::CountCalls("EnumDisplayDevicesA"), 12u);
}

TEST_F(DisplayAdapterTest, NoMatchingDeviceOrAFailingCallLeavesTheSectionEmpty) {
  UseDisplays({});
  EXPECT_EQ(Section(), "");
  UseDisplays({Display(DisplayName(2), "Second")});
  EXPECT_EQ(Section(), "");
  UseDisplays({Display(DisplayName(1), "First")});
  test_harness::FailEvery("EnumDisplayDevicesA", 87);
  EXPECT_EQ(Section(), "");
  // A failed call looks the same as the end of the list, so the walk stops at index 0 without a
  // retry.
  EXPECT_EQ(test_harness::CountCalls("EnumDisplayDevicesA"), 1u);
}
