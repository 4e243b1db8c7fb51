// SYS_GetUserPCInfo: the sections in their order, appended behind the
// caller's text, and the screen and word-size sections it writes itself.
#include <cstring>
#include <string>
#include <vector>

#include "report_machines.h"
#include "standin_fixture.h"
#include "velquor.h"

using namespace report_test;

class ReportCompositionTest : public StandinTest {};

TEST_F(ReportCompositionTest, ATypicalMachineGivesItsSectionsInOrder) {
  Use(TypicalDesktop());
  EXPECT_EQ(Report(),
            "Screen resolution: 1920*1080\n"
            "64 bits\n"
            "NVIDIA GeForce GTX 1660\n"
            "Hard disk, total space:931.5GB, free space:402.3GB\n"
            "LAN\n"
            "Intel(R) Ethernet Connection I219-V\n");
}

TEST_F(ReportCompositionTest, TheReportFollowsTheCallersTextDirectly) {
  Use(TypicalDesktop());
  std::vector<char> buffer(16 + 4515, '#');
  std::strcpy(buffer.data(), "PC of Anna:");
  ASSERT_EQ(SYS_GetUserPCInfo(buffer.data()), 0);
  const std::string text = buffer.data();
  EXPECT_EQ(text.rfind("PC of Anna:Screen resolution: 1920*1080\n64 bits\n", 0), 0u) << text;
  EXPECT_EQ(text.substr(text.size() - 40), "LAN\nIntel(R) Ethernet Connection I219-V\n");
  EXPECT_EQ(buffer[text.size() + 1], '#') << "nothing is written beyond the terminator";
}

TEST_F(ReportCompositionTest, TheScreenIsAskedWidthFirstThenTheWordSizeThroughTheNativeCall) {
  Use(TypicalDesktop());
  Report();
  const std::vector<standin::Call> calls = standin::Calls();
  ASSERT_GE(calls.size(), 5u);
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
      {"GetSystemMetrics", {"0"}},
      {"GetSystemMetrics", {"1"}},
      {"GetModuleHandleA", {"kernel32"}},
      {"GetProcAddress", {"kernel32", "GetNativeSystemInfo"}},
      {"GetNativeSystemInfo", {"ptr"}},
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(calls[i].name, expected[i].first) << i;
    EXPECT_EQ(calls[i].args, expected[i].second) << i;
  }
  EXPECT_EQ(standin::CountCalls("GetSystemInfo"), 0u);
}

TEST_F(ReportCompositionTest, OnlyX64AndItaniumReportSixtyFourBits) {
  const struct {
    uint16_t architecture;
    const char* line;
  } cases[] = {{9, "64 bits\n"}, {6, "64 bits\n"}, {0, "32 bits\n"}, {5, "32 bits\n"}, {12, "32 bits\n"}};
  for (const auto& c : cases) {
    standin::Machine m;
    m.desktop.processor.architecture = c.architecture;
    Use(m);
    EXPECT_EQ(Report().substr(0, 36), std::string("Screen resolution: 1024*768\n") + c.line) << c.architecture;
  }
}

TEST_F(ReportCompositionTest, TheNativeArchitectureWinsOverWhatGetSystemInfoSays) {
  standin::Machine m;
  m.desktop.processor.architecture = 9;
  m.desktop.processor.system_info_architecture = 0;  // a 32-bit process under emulation
  Use(m);
  EXPECT_NE(Report().find("\n64 bits\n"), std::string::npos);

  // Without GetNativeSystemInfo the report asks GetSystemInfo, which has the last word.
  m.desktop.processor.has_native_system_info = false;
  Use(m);
  EXPECT_NE(Report().find("\n32 bits\n"), std::string::npos);
  const std::vector<std::string> names = Names();
  const std::vector<std::string> start(names.begin(), names.begin() + 5);
  EXPECT_EQ(start, (std::vector<std::string>{"GetSystemMetrics", "GetSystemMetrics", "GetModuleHandleA",
                                             "GetProcAddress", "GetSystemInfo"}));
  EXPECT_EQ(standin::CountCalls("GetNativeSystemInfo"), 0u);
}

TEST_F(ReportCompositionTest, GetNativeSystemInfoIsLookedUpOnEveryCall) {
  Use(TypicalDesktop());
  Report();
  Report();
  EXPECT_EQ(standin::CountCalls("GetModuleHandleA"), 2u);
  EXPECT_EQ(standin::CountCalls("GetProcAddress"), 2u);
  EXPECT_EQ(standin::CountCalls("GetNativeSystemInfo"), 2u);
}

TEST_F(ReportCompositionTest, AFailingLookUpFallsBackToGetSystemInfo) {
  standin::Machine m;
  m.desktop.processor.architecture = 9;
  m.desktop.processor.system_info_architecture = 12;
  for (const char* failing : {"GetModuleHandleA", "GetProcAddress"}) {
    Use(m);
    standin::FailEvery(failing, 126);
    EXPECT_NE(Report().find("\n32 bits\n"), std::string::npos) << failing;
    EXPECT_EQ(standin::CountCalls("GetSystemInfo"), 1u) << failing;
    EXPECT_EQ(standin::CountCalls("GetProcAddress"), std::string(failing) == "GetModuleHandleA" ? 0u : 1u);
  }
}

TEST_F(ReportCompositionTest, ALongScreenPairIsCutAndTheLineStillEnds) {
  standin::Machine m;
  m.desktop.screen = {-2147483647 - 1, 2147483647};
  Use(m);
  EXPECT_EQ(Report().substr(0, 39), "Screen resolution: -2147483648\n64 bits\n");
  // Failing metrics read as 0.
  Use(standin::Machine{});
  standin::FailEvery("GetSystemMetrics", 1);
  EXPECT_EQ(Report().substr(0, 31), "Screen resolution: 0*0\n64 bits\n");
}

TEST_F(ReportCompositionTest, AnEmptyMachineStillGetsScreenWordSizeAndDiskSpace) {
  EXPECT_EQ(Report(),
            "Screen resolution: 1024*768\n"
            "64 bits\n"
            "Hard disk, total space:0.0GB, free space:0.0GB\n");
}

TEST_F(ReportCompositionTest, EachSectionAtItsLongestStaysInItsBuffer) {
  standin::Machine m;
  m.desktop.screen = {-2147483647 - 1, -2147483647 - 1};  // cut to 31 characters
  // Eight lines of 127 characters and one of 7 fill the display section's
  // 1023 characters; two more matching adapters are left out.
  m.desktop.displays.push_back(Display("\\\\.\\DISPLAY1", std::string(127, 'a')));
  for (int n = 10; n <= 16; ++n) {
    m.desktop.displays.push_back(Display("\\\\.\\DISPLAY" + std::to_string(n), std::string(127, 'b')));
  }
  for (int n = 17; n <= 19; ++n) m.desktop.displays.push_back(Display("\\\\.\\DISPLAY" + std::to_string(n), "ABCDEF"));
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    m.desktop.drives.push_back(Drive(letter, 3, UINT64_MAX, UINT64_MAX));
  }
  m.network.adapters = {Adapter(std::string(131, 'n'))};
  Use(m);

  std::string expected = "Screen resolution: -2147483648\n64 bits\n";
  expected += std::string(126, 'a') + "\n";
  for (int n = 10; n <= 16; ++n) expected += std::string(126, 'b') + "\n";
  expected += "ABCDEF\n";
  expected += "Hard disk, total space:446676598784.0GB, free space:446676598784.0GB\n";
  expected += "LAN\n" + std::string(131, 'n') + "\n";
  const std::string report = Report();
  EXPECT_EQ(report, expected);
  EXPECT_EQ(report.size(), 31u + 8u + 1023u + 69u + 136u);
}
