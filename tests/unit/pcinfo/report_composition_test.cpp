// SYS_GetUserPCInfo: the sections in their order, appended behind the
// caller's text, and the screen and word-size sections it writes itself.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform_api.h"
#include "report_machines.h"
#include "platform_fixture.h"
#include "velquor.h"

using namespace report_test;

class ReportCompositionTest : public PlatformTest {};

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
  EXPECT_EQ(test_harness::CountCalls("CoUninitialize"), 2u);
}

TEST_F(ReportCompositionTest, AWirelessFirstAdapterEndsTheReportWithTheNetworkInSight) {
  linux_platform::Machine m = TypicalDesktop();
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
    linux_platform::HostApartment apartment;
    bool host_set_security;
    std::string report;
    size_t uninitialize;
  } cases[] = {
      {"no apartment yet", linux_platform::HostApartment::None, false, screen + os + desktop + disks + network, 2},
      // COM stays alive between the two queries: the first one set the
      // process's security, the second meets RPC_E_TOO_LATE and goes on.
      {"the host's single-threaded apartment", linux_platform::HostApartment::SingleThreaded, false,
       screen + os + desktop + disks + network, 2},
      // CoInitialize answers RPC_E_CHANGED_MODE: the queries run in the
      // multithreaded apartment, which owes nothing and pays nothing.
      {"the multithreaded apartment", linux_platform::HostApartment::MultiThreaded, false,
       screen + os + desktop + disks + network, 0},
      // The host set the process's COM security: both queries run under it.
      {"security set by the host", linux_platform::HostApartment::None, true, screen + os + desktop + disks + network, 2},
  };
  for (const auto& c : cases) {
    linux_platform::Machine m = TypicalDesktop();
    m.desktop.com.thread_apartment = c.apartment;
    m.desktop.com.host_set_security = c.host_set_security;
    Use(m);
    EXPECT_EQ(Report(), c.report) << c.name;
    EXPECT_EQ(test_harness::CountCalls("CoInitialize"), 2u) << c.name;
    EXPECT_EQ(test_harness::CountCalls("CoUninitialize"), c.uninitialize) << c.name;
    EXPECT_EQ(test_harness::Outstanding(), "") << c.name;
  }
}

// A .NET thread-pool thread, say: the host put it in the multithreaded
// apartment itself. Both WMI lines come from there, the report owes and
// pays no CoUninitialize, and the thread is still in that apartment after.
TEST_F(ReportCompositionTest, AHostThreadInTheMultithreadedApartmentGetsTheWholeReportAndStaysThere) {
  Use(TypicalDesktop());
  const std::string single = Report();
  Use(TypicalDesktop());
  std::thread host([&] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_EQ(Report(), single);
    EXPECT_EQ(test_harness::CountCalls("CoInitialize"), 2u);
    EXPECT_EQ(test_harness::CountCalls("CoUninitialize"), 0u);
    EXPECT_EQ(test_harness::Counter(test_harness::Resource::ComInitialisation).outstanding(), 1) << "the host's own entry";
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE) << "the thread left the apartment";
    CoUninitialize();
    CoUninitialize();
  });
  host.join();
  EXPECT_EQ(test_harness::Outstanding(), "");
}

// Only RPC_E_CHANGED_MODE lets a query run without an entry of its own;
// any other refusal leaves the section empty and owes nothing.
TEST_F(ReportCompositionTest, ACoInitializeThatFailsOtherwiseLeavesBothWmiSectionsOut) {
  for (const uint32_t error : {0x8007000Eu /* E_OUTOFMEMORY */, 0x80070057u /* E_INVALIDARG */,
                               0x80004005u /* E_FAIL */}) {
    Use(TypicalDesktop());
    test_harness::FailEvery("CoInitialize", error);
    EXPECT_EQ(Report(),
              "Screen resolution: 1920*1080\n64 bits\nNVIDIA GeForce GTX 1660\n"
              "Hard disk, total space:931.5GB, free space:402.3GB\nLAN\nIntel(R) Ethernet Connection I219-V\n")
        << error;
    EXPECT_EQ(test_harness::CountCalls("CoInitializeSecurity"), 0u) << error;
    EXPECT_EQ(test_harness::CountCalls("CoUninitialize"), 0u) << error;
    EXPECT_EQ(test_harness::Outstanding(), "") << error;
  }
}

namespace {

// A call the report makes inside one of its COM sections.
bool InComSection(const std::string& name) {
  return name.rfind("Co", 0) == 0 || name.find("::") != std::string::npos || name.rfind("Sys", 0) == 0 ||
         name.rfind("Variant", 0) == 0 || name == "MultiByteToWideChar" || name == "WideCharToMultiByte" ||
         name == "HeapAlloc" || name == "HeapFree";
}

struct Span {
  uint64_t first = 0, last = 0;
};

// Each COM section of each thread, from its CoInitialize to the last COM
// call it made before it went on with other work: its CoUninitialize, or
// on a thread of the multithreaded apartment the last Release.
std::vector<Span> ComSections(const std::vector<test_harness::Call>& calls) {
  std::map<std::thread::id, std::vector<const test_harness::Call*>> by_thread;
  for (const test_harness::Call& c : calls) by_thread[c.thread].push_back(&c);
  std::vector<Span> sections;
  for (const auto& [thread, own] : by_thread) {
    for (size_t i = 0; i < own.size(); ++i) {
      if (own[i]->name != "CoInitialize") continue;
      Span span{own[i]->number, own[i]->number};
      for (; i + 1 < own.size() && InComSection(own[i + 1]->name) && own[i + 1]->name != "CoInitialize"; ++i) {
        const std::string& name = own[i + 1]->name;
        if (name == "CoUninitialize" || name.find("::") != std::string::npos) span.last = own[i + 1]->number;
      }
      sections.push_back(span);
    }
  }
  std::sort(sections.begin(), sections.end(), [](const Span& a, const Span& b) { return a.first < b.first; });
  return sections;
}

}  // namespace

// Reports on several threads at once, half of them in the multithreaded
// apartment: the COM sections of their WMI lines run one at a time, from
// the CoInitialize to the CoUninitialize, or to the query's last Release
// where nothing is owed. Every report is the one a single thread gets.
TEST_F(ReportCompositionTest, ConcurrentReportsRunTheirComSectionsOneAtATime) {
  Use(TypicalDesktop());
  const std::string single = Report();
  Use(TypicalDesktop());
  constexpr int kThreads = 8;
  constexpr int kReportsEach = 25;
  std::vector<int> differing(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const bool multithreaded = t % 2 == 1;
      if (multithreaded) {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
      }
      for (int i = 0; i < kReportsEach; ++i) differing[t] += Report() == single ? 0 : 1;
      if (multithreaded) CoUninitialize();
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(differing, std::vector<int>(kThreads, 0));

  const std::vector<Span> sections = ComSections(test_harness::Calls());
  ASSERT_EQ(sections.size(), static_cast<size_t>(kThreads * kReportsEach * 2));
  for (size_t i = 1; i < sections.size(); ++i) {
    EXPECT_GT(sections[i].first, sections[i - 1].last)
        << "the COM section from call " << sections[i].first << " began inside the one of calls "
        << sections[i - 1].first << " to " << sections[i - 1].last;
  }
  EXPECT_EQ(test_harness::CountCalls("CoUninitialize"), static_cast<size_t>(kThreads / 2 * kReportsEach * 2 + kThreads / 2));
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

namespace {

// GetProcAddress calls made of kernel32 (the other look-ups find the calls
// of the libraries loaded on use).
size_t KernelLookups() {
  size_t count = 0;
  for (const test_harness::Call& call : test_harness::Calls()) {
    if (call.name == "GetProcAddress" && !call.args.empty() && call.args[0] == "kernel32") ++count;
  }
  return count;
}

}  // namespace

TEST_F(ReportCompositionTest, TheScreenIsAskedWidthFirstThenTheWordSizeThroughTheNativeCall) {
  Use(TypicalDesktop());
  Report();
  const std::vector<test_harness::Call> calls = test_harness::Calls();
  ASSERT_GE(calls.size(), 8u);
  // user32 is loaded from the system folder for the report, both of its
  // calls found at once.
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
      {"LoadLibraryExA", {"user32.dll", "null", "0x800"}},
      {"GetProcAddress", {"user32", "GetSystemMetrics"}},
      {"GetProcAddress", {"user32", "EnumDisplayDevicesA"}},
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
  EXPECT_EQ(test_harness::CountCalls("GetSystemInfo"), 0u);
}

TEST_F(ReportCompositionTest, OnlyX64AndItaniumReportSixtyFourBits) {
  const struct {
    uint16_t architecture;
    const char* line;
  } cases[] = {{9, "64 bits\n"}, {6, "64 bits\n"}, {0, "32 bits\n"}, {5, "32 bits\n"}, {12, "32 bits\n"}};
  for (const auto& c : cases) {
    linux_platform::Machine m;
    m.desktop.processor.architecture = c.architecture;
    Use(m);
    EXPECT_EQ(Report().substr(0, 36), std::string("Screen resolution: 1024*768\n") + c.line) << c.architecture;
  }
}

TEST_F(ReportCompositionTest, TheNativeArchitectureWinsOverWhatGetSystemInfoSays) {
  linux_platform::Machine m;
  m.desktop.processor.architecture = 9;
  m.desktop.processor.system_info_architecture = 0;  // a 32-bit process under emulation
  Use(m);
  EXPECT_NE(Report().find("\n64 bits\n"), std::string::npos);

  // Without GetNativeSystemInfo the report asks GetSystemInfo, which has the last word.
  m.desktop.processor.has_native_system_info = false;
  Use(m);
  EXPECT_NE(Report().find("\n32 bits\n"), std::string::npos);
  const std::vector<std::string> names = Names();
  const std::vector<std::string> start(names.begin() + 3, names.begin() + 8);
  EXPECT_EQ(start, (std::vector<std::string>{"GetSystemMetrics", "GetSystemMetrics", "GetModuleHandleA",
                                             "GetProcAddress", "GetSystemInfo"}));
  EXPECT_EQ(test_harness::CountCalls("GetNativeSystemInfo"), 0u);
}

TEST_F(ReportCompositionTest, GetNativeSystemInfoIsLookedUpOnEveryCall) {
  Use(TypicalDesktop());
  Report();
  Report();
  EXPECT_EQ(test_harness::CountCalls("GetModuleHandleA"), 2u);
  EXPECT_EQ(KernelLookups(), 2u);
  EXPECT_EQ(test_harness::CountCalls("GetNativeSystemInfo"), 2u);
}

TEST_F(ReportCompositionTest, AFailingLookUpFallsBackToGetSystemInfo) {
  linux_platform::Machine m;
  m.desktop.processor.architecture = 9;
  m.desktop.processor.system_info_architecture = 12;
  for (const char* failing : {"GetModuleHandleA", "GetProcAddress"}) {
    Use(m);
    test_harness::FailEvery(failing, 126);
    EXPECT_NE(Report().find("\n32 bits\n"), std::string::npos) << failing;
    EXPECT_EQ(test_harness::CountCalls("GetSystemInfo"), 1u) << failing;
    EXPECT_EQ(KernelLookups(), std::string(failing) == "GetModuleHandleA" ? 0u : 1u);
  }
}

TEST_F(ReportCompositionTest, ALongScreenPairIsCutAndTheLineStillEnds) {
  linux_platform::Machine m;
  m.desktop.screen = {-2147483647 - 1, 2147483647};
  Use(m);
  EXPECT_EQ(Report().substr(0, 39), "Screen resolution: -2147483648\n64 bits\n");
  // Failing metrics read as 0.
  Use(linux_platform::Machine{});
  test_harness::FailEvery("GetSystemMetrics", 1);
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
  linux_platform::Machine m;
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
  std::vector<linux_platform::WmiObject> drives = {WmiDiskDrive("IDE", std::string(253, 'm'))};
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

// user32, ole32 and oleaut32 are loaded for the report and freed at its
// end, each once per report; where one is missing, or lacks a call, the
// sections that need it answer as when their platform calls fail, and
// nothing stays loaded.
TEST_F(ReportCompositionTest, TheLibrariesLoadedOnUseAreFreedAndAMissingOneEmptiesItsSections) {
  const std::string screen = "Screen resolution: 1920*1080\n";
  const std::string no_screen = "Screen resolution: 0*0\n";
  const std::string os = "Microsoft Windows 10 Pro\n";
  const std::string display = "NVIDIA GeForce GTX 1660\n";
  const std::string space = "Hard disk, total space:931.5GB, free space:402.3GB\n";
  const std::string disks = "WDC WD10EZEX-08WN4A0;\n";
  const std::string no_disks = "";  // as when the thread cannot enter COM
  const std::string lan = "LAN\nIntel(R) Ethernet Connection I219-V\n";
  const struct {
    const char* what;
    const char* failing;
    uint64_t occurrence;
    std::string report;
    std::vector<std::string> freed;
  } cases[] = {
      {"all three there", nullptr, 0, screen + "64 bits\n" + os + display + space + disks + lan,
       {"oleaut32", "ole32", "user32"}},
      {"no user32", "LoadLibraryExA", 1, no_screen + "64 bits\n" + os + space + disks + lan, {"oleaut32", "ole32"}},
      {"user32 without EnumDisplayDevicesA", "GetProcAddress", 2,
       no_screen + "64 bits\n" + os + space + disks + lan, {"user32", "oleaut32", "ole32"}},
      {"no ole32", "LoadLibraryExA", 2, screen + "64 bits\n" + display + space + no_disks + lan, {"user32"}},
      {"ole32 without CoUninitialize", "GetProcAddress", 7, screen + "64 bits\n" + display + space + no_disks + lan,
       {"ole32", "user32"}},
      {"no oleaut32: ole32 goes too", "LoadLibraryExA", 3, screen + "64 bits\n" + display + space + no_disks + lan,
       {"ole32", "user32"}},
  };
  for (const auto& c : cases) {
    Use(TypicalDesktop());
    if (c.failing != nullptr) test_harness::FailOccurrence(c.failing, c.occurrence, 126);
    EXPECT_EQ(Report(), c.report) << c.what;
    std::vector<std::string> freed;
    for (const auto& args : ArgsOf("FreeLibrary")) freed.push_back(args.at(0));
    EXPECT_EQ(freed, c.freed) << c.what;
    EXPECT_EQ(test_harness::Counter(test_harness::Resource::Module).acquired, c.freed.size()) << c.what;
    EXPECT_EQ(test_harness::Outstanding(), "") << c.what;
    // A library found missing is not looked for again within the report.
    EXPECT_LE(test_harness::CountCalls("LoadLibraryExA"), 3u) << c.what;
  }
}
