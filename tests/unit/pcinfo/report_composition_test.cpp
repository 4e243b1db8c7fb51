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

TEST_F(ReportCompositionTest, ATypicalMachineGivesItsEightLinesInOrder) {
  Use(TypicalDesktop());
  EXPECT_EQ(Report(),
            "Screen resolution: 1920*1080\n"
            "64 bits\n"
            "Microsoft Windows 10 Pro\n"
            "NVIDIA GeForce GTX 1660\n"
            "Hard disk, total space:931.5GB, free space:402.3GB\n"
            "WDC WD10EZEX-08WN4A0;\n"
            "LAN\n"
            "Intel(R) Ethernet Connection I219-V\n");
  // Each WMI section enters COM once, and its query leaves it once.
  EXPECT_EQ(ArgsOf("CoInitialize"), (std::vector<std::vector<std::string>>{{"null"}, {"null"}}));
  EXPECT_EQ(standin::CountCalls("CoUninitialize"), 2u);
}

TEST_F(ReportCompositionTest, AWirelessFirstAdapterEndsTheReportWithTheNetworkInSight) {
  standin::Machine m = TypicalDesktop();
  m.network.adapters = {Adapter("Intel(R) Wireless-AC 9560 160MHz", 71), Adapter("Intel(R) Ethernet I219-V")};
  Use(m);
  const std::string head =
      "Screen resolution: 1920*1080\n64 bits\nMicrosoft Windows 10 Pro\nNVIDIA GeForce GTX 1660\n"
      "Hard disk, total space:931.5GB, free space:402.3GB\nWDC WD10EZEX-08WN4A0;\n";
  EXPECT_EQ(Report(), head + "WLAN\nVelquorHome\n");
  m.desktop.wlan.interfaces[0].networks.clear();
  Use(m);
  EXPECT_EQ(Report(), head + "WLAN\n");
}

TEST_F(ReportCompositionTest, TheComStateOfTheThreadDecidesTheWmiSections) {
  const std::string screen = "Screen resolution: 1920*1080\n64 bits\n";
  const std::string os = "Microsoft Windows 10 Pro\n";
  const std::string desktop = "NVIDIA GeForce GTX 1660\nHard disk, total space:931.5GB, free space:402.3GB\n";
  const std::string disks = "WDC WD10EZEX-08WN4A0;\n";
  const std::string network = "LAN\nIntel(R) Ethernet Connection I219-V\n";
  const struct {
    const char* name;
    standin::HostApartment apartment;
    bool host_set_security;
    std::string report;
    size_t uninitialize;
  } cases[] = {
      {"no apartment yet", standin::HostApartment::None, false, screen + os + desktop + disks + network, 2},
      // COM stays alive between the two queries: the first one set the
      // process's security, the second meets RPC_E_TOO_LATE and goes on.
      {"the host's single-threaded apartment", standin::HostApartment::SingleThreaded, false,
       screen + os + desktop + disks + network, 2},
      // Sections 3 and 6 empty, nothing owed, nothing paid.
      {"the multithreaded apartment", standin::HostApartment::MultiThreaded, false, screen + desktop + network,
       0},
      // The host set the process's COM security: both queries run under it.
      {"security set by the host", standin::HostApartment::None, true, screen + os + desktop + disks + network, 2},
  };
  for (const auto& c : cases) {
    standin::Machine m = TypicalDesktop();
    m.desktop.com.thread_apartment = c.apartment;
    m.desktop.com.host_set_security = c.host_set_security;
    Use(m);
    EXPECT_EQ(Report(), c.report) << c.name;
    EXPECT_EQ(standin::CountCalls("CoInitialize"), 2u) << c.name;
    EXPECT_EQ(standin::CountCalls("CoUninitialize"), c.uninitialize) << c.name;
    EXPECT_EQ(standin::Outstanding(), "") << c.name;
  }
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

TEST_F(ReportCompositionTest, AnEmptyMachineStillGetsScreenWordSizeDiskSpaceAndTheDiskLineFeed) {
  // No operating system object adds nothing; a walk without a qualifying
  // drive still closes the disk-model section with its line feed.
  EXPECT_EQ(Report(),
            "Screen resolution: 1024*768\n"
            "64 bits\n"
            "Hard disk, total space:0.0GB, free space:0.0GB\n"
            "\n");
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
  // A caption beyond 127 characters; forty qualifying disks, the first of
  // which fills the section with its 253-character model alone.
  std::vector<standin::WmiObject> drives = {WmiDiskDrive("IDE", std::string(253, 'm'))};
  for (int i = 0; i < 39; ++i) drives.push_back(WmiDiskDrive("SCSI", "Samsung SSD 870 EVO 1TB"));
  SetWmi(m, std::string(200, 'W'), drives);
  Use(m);

  std::string expected = "Screen resolution: -2147483648\n64 bits\n";
  expected += std::string(126, 'W') + "\n";
  expected += std::string(126, 'a') + "\n";
  for (int n = 10; n <= 16; ++n) expected += std::string(126, 'b') + "\n";
  expected += "ABCDEF\n";
  expected += "Hard disk, total space:446676598784.0GB, free space:446676598784.0GB\n";
  expected += std::string(253, 'm') + ";\n";
  expected += "LAN\n" + std::string(131, 'n') + "\n";
  const std::string report = Report();
  EXPECT_EQ(report, expected);
  EXPECT_EQ(report.size(), 31u + 8u + 127u + 1023u + 69u + 255u + 136u);
  EXPECT_LE(report.size(), 4514u);
}
