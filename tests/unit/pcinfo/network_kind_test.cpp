// AppendNetworkKind and AppendWlanSsid: LAN with the first adapter's
// description, or WLAN with the first network in sight.
#include <algorithm>
#include <string>
#include <vector>

#include "probe/velquor_probe.h"
#include "report_machines.h"
#include "platform_fixture.h"

using namespace report_test;

namespace {

// Pins down the network section: the first adapter's description alone picks LAN or WLAN, and the
// WLAN branch loads wlanapi.dll, looks up five calls and walks the interfaces until one lists a
// network. The tests put a machine in place with Use, may then make a platform call fail, run
// Section on a fresh probe, and compare the text and often the recorded calls. The expected call
// lists and counts cover a single Section run, so each scenario needs its own Use first. The later
// tests follow the library from load to release, on failing paths too.
const char* const kGuid = "{9E8D7C6B-5A49-4382-9170-6F5E4D3C2B1A}";
const char* const kSecondGuid = "{0000B0B0-5A49-4382-9170-6F5E4D3C2B1A}";
// The client handle as the call log spells it. The enumerate, list and close calls are all
// expected to carry this same text, which shows that one handle serves the whole walk.
const char* const kClient = "handle:1073741824";
constexpr uint32_t kModuleNotFound = 126;

linux_platform::Machine WirelessFirst(std::vector<linux_platform::WlanInterfaceModel> interfaces) {
  linux_platform::Machine m;
  // The wireless adapter must stay first: the section looks at the first description only, so
  // swapping the two would send the tests built on this down the LAN path.
  m.network.adapters = {Adapter("Intel(R) Wireless-AC 9560 160MHz", 71), Adapter("Intel(R) Ethernet I219-V")};
  m.desktop.wlan.interfaces = std::move(interfaces);
  return m;
}

// `count` wired adapters, the first one's description first.
linux_platform::Machine WiredAdapters(size_t count) {
  linux_platform::Machine m;
  // Added before the loop, so the first description is known and a count of 0 still gives one
  // adapter.
  m.network.adapters = {Adapter("Intel(R) Ethernet I219-V")};
  while (m.network.adapters.size() < count) m.network.adapters.push_back(Adapter("Hyper-V Virtual Ethernet Adapter"));
  return m;
}

// Takes the length apart from the bytes so that a test can make them disagree, such as 32 bytes
// with a claimed length of 200.
linux_platform::WlanNetworkModel RawNetwork(std::vector<uint8_t> ssid, uint32_t length) {
  linux_platform::WlanNetworkModel n;
  n.ssid = std::move(ssid);
  n.ssid_length = length;
  return n;
}

}  // namespace

class NetworkKindTest : public PlatformTest {
 protected:
  static std::string Section() {
    CVelquor probe;
    return SectionText(2048, [&](char* s) { probe.AppendNetworkKind(s); });
  }
  static std::vector<std::string> WlanCalls() {
    std::vector<std::string> calls;
    for (const test_harness::Call& c : test_harness::Calls()) {
      // With a start position of 0, rfind matches only a name that begins with Wlan, so
      // LoadLibraryExA and the heap calls stay out of the list.
      if (c.name.rfind("Wlan", 0) != 0) continue;
      std::string text = c.name + "(";
      for (size_t i = 0; i < c.args.size(); ++i) text += (i ? ", " : "") + c.args[i];
      calls.push_back(text + ")");
    }
    return calls;
  }
};

TEST_F(NetworkKindTest, AWiredFirstAdapterGivesLanAndItsDescriptionFromOneCall) {
  Use(TypicalDesktop());
  EXPECT_EQ(Section(), "LAN\nIntel(R) Ethernet Connection I219-V\n");
  // Up to 16 records fit the first buffer: one call.
  EXPECT_EQ(ArgsOf("GetAdaptersInfo"), (std::vector<std::vector<std::string>>{{"ptr", "11264"}}));
  // 11264 bytes are 16 records of 704, so the seventeen adapters further down need 17 * 704 =
  // 11968.
  EXPECT_EQ(ArgsOf("HeapAlloc"), (std::vector<std::vector<std::string>>{{"ptr", "0x8", "11264"}}));
  EXPECT_TRUE(WlanCalls().empty());

  linux_platform::Machine one;
  one.network.adapters = {Adapter("Realtek PCIe GbE Family Controller")};
  Use(one);
  EXPECT_EQ(Section(), "LAN\nRealtek PCIe GbE Family Controller\n");
  EXPECT_EQ(ArgsOf("GetAdaptersInfo"), (std::vector<std::vector<std::string>>{{"ptr", "11264"}}));

  // Seventeen do not: the second call gets the size asked for.
  Use(WiredAdapters(17));
  EXPECT_EQ(Section(), "LAN\nIntel(R) Ethernet I219-V\n");
  EXPECT_EQ(ArgsOf("GetAdaptersInfo"), (std::vector<std::vector<std::string>>{{"ptr", "11264"}, {"ptr", "11968"}}));
  EXPECT_EQ(ArgsOf("HeapAlloc"),
            (std::vector<std::vector<std::string>>{{"ptr", "0x8", "11264"}, {"ptr", "0x8", "11968"}}));
  // The buffer that proved too small is freed as well as the one that replaced it.
  EXPECT_EQ(test_harness::CountCalls("HeapFree"), 2u);
}

TEST_F(NetworkKindTest, OnlyTheFirstAdaptersDescriptionDecides) {
  const struct {
    const char* first;
    const char* section;
  } cases[] = {
      {"Intel(R) Wi-Fi 6 AX201 160MHz", "LAN\nIntel(R) Wi-Fi 6 AX201 160MHz\n"},  // wireless, but not by its name
      {"Intel(R) Ethernet I219-V", "LAN\nIntel(R) Ethernet I219-V\n"},           // a wireless second adapter
      {"Realtek wireless LAN", "LAN\nRealtek wireless LAN\n"},                   // case-sensitive
      {"TP-LINK \xCE\xDE\xCF\xDF\xCD\xF8\xBF\xA8", "WLAN\nVelquorHome\n"},         // "wireless" in code page 936
      {"Intel(R) Dual Band Wireless-AC 8265", "WLAN\nVelquorHome\n"},
  };
  for (const auto& c : cases) {
    linux_platform::Machine m;
    // The second adapter is wireless in all five cases and a network is always in sight, so a LAN
    // result can only come from the first description. The Wi-Fi 6 case also carries 71 and still
    // gives LAN, so that number has no say.
    m.network.adapters = {Adapter(c.first, 71), Adapter("Intel(R) Wireless-AC 9560 160MHz", 71)};
    m.desktop.wlan.interfaces = {Interface(0x9E8D7C6B, {Network("VelquorHome")})};
    Use(m);
    EXPECT_EQ(Section(), c.section) << c.first;
  }
}

TEST_F(NetworkKindTest, AWirelessFirstAdapterGivesWlanAndTheFirstNetworkInSight) {
  Use(WirelessFirst({Interface(0x9E8D7C6B, {Network("VelquorHome"), Network("Neighbour")})}));
  EXPECT_EQ(Section(), "WLAN\nVelquorHome\n");
  // Both lists, networks and interfaces, are freed while the client handle is still open, and the
  // handle is closed last. The second network, Neighbour, adds no line and no call.
  EXPECT_EQ(WlanCalls(), (std::vector<std::string>{
                             "WlanOpenHandle(1, null, ptr, ptr)",
                             std::string("WlanEnumInterfaces(") + kClient + ", null, ptr)",
                             std::string("WlanGetAvailableNetworkList(") + kClient + ", " + kGuid + ", 0x0, null, ptr)",
                             "WlanFreeMemory(ptr)",
                             "WlanFreeMemory(ptr)",
                             std::string("WlanCloseHandle(") + kClient + ", null)",
                         }));
}

TEST_F(NetworkKindTest, WithoutANetworkInSightTheSectionIsWlanAlone) {
  Use(WirelessFirst({Interface(0x9E8D7C6B, {})}));
  EXPECT_EQ(Section(), "WLAN\n");
  // An empty network list is still memory to give back, so the calls are the same six as with a
  // network, two frees included.
  EXPECT_EQ(WlanCalls(), (std::vector<std::string>{
                             "WlanOpenHandle(1, null, ptr, ptr)",
                             std::string("WlanEnumInterfaces(") + kClient + ", null, ptr)",
                             std::string("WlanGetAvailableNetworkList(") + kClient + ", " + kGuid + ", 0x0, null, ptr)",
                             "WlanFreeMemory(ptr)",
                             "WlanFreeMemory(ptr)",
                             std::string("WlanCloseHandle(") + kClient + ", null)",
                         }));
  Use(WirelessFirst({}));
  EXPECT_EQ(Section(), "WLAN\n");
  EXPECT_EQ(test_harness::CountCalls("WlanGetAvailableNetworkList"), 0u);
}

TEST_F(NetworkKindTest, TheNextInterfaceIsAskedWhenOneSeesNothingOrCannotAnswer) {
  linux_platform::WlanInterfaceModel second = Interface(0x0000B0B0, {Network("SecondNet")});
  Use(WirelessFirst({Interface(0x9E8D7C6B, {}), second}));
  EXPECT_EQ(Section(), "WLAN\nSecondNet\n");
  const auto lists = ArgsOf("WlanGetAvailableNetworkList");
  ASSERT_EQ(lists.size(), 2u);
  // Argument 1 is the interface's GUID, after the client handle; these two checks fix that
  // interfaces are asked in list order.
  EXPECT_EQ(lists[0][1], kGuid);
  EXPECT_EQ(lists[1][1], kSecondGuid);

  Use(WirelessFirst({Interface(0x9E8D7C6B, {Network("FirstNet")}), second}));
  // Only the first list call fails, so the walk has to pass over an interface that does have a
  // network and take SecondNet.
  test_harness::FailOccurrence("WlanGetAvailableNetworkList", 1, 5);
  EXPECT_EQ(Section(), "WLAN\nSecondNet\n");
  EXPECT_EQ(test_harness::CountCalls("WlanFreeMemory"), 2u);  // the second network list and the interface list
}

TEST_F(NetworkKindTest, TheSsidIsTakenAsItsBytesSay) {
  // The SSID ends at whichever comes first: the stated length, the 32 bytes an SSID can hold, or a
  // zero byte. For abcd with length 2 that is ab, and for a claimed 200 it is 32 bytes. A network
  // with an empty SSID still writes its line feed, which sets it apart from the bare WLAN line of
  // no network at all.
  const struct {
    linux_platform::WlanNetworkModel network;
    std::string section;
  } cases[] = {
      {RawNetwork({}, 0), "WLAN\n\n"},                                   // length 0: "\n" alone
      {RawNetwork({'H', 'o', 0, 'm', 'e'}, 5), "WLAN\nHo\n"},            // a zero byte inside ends it
      {RawNetwork({0xE5, 0xAE, 0xB6}, 3), "WLAN\n\xE5\xAE\xB6\n"},        // no character set conversion
      {RawNetwork(std::vector<uint8_t>(32, 'S'), 32), "WLAN\n" + std::string(32, 'S') + "\n"},
      {RawNetwork(std::vector<uint8_t>(32, 'L'), 200), "WLAN\n" + std::string(32, 'L') + "\n"},  // a bad length
      {RawNetwork({'a', 'b', 'c', 'd'}, 2), "WLAN\nab\n"},
  };
  for (const auto& c : cases) {
    Use(WirelessFirst({Interface(0x9E8D7C6B, {c.network})}));
    EXPECT_EQ(Section(), c.section);
  }
}

TEST_F(NetworkKindTest, AWlanServiceThatCannotAnswerLeavesWlanAlone) {
  linux_platform::Machine stopped = WirelessFirst({Interface(0x9E8D7C6B, {Network("VelquorHome")})});
  stopped.desktop.wlan.service_running = false;
  Use(stopped);
  EXPECT_EQ(Section(), "WLAN\n");
  // A refused open gives no handle, so neither WlanCloseHandle nor another WLAN call may follow.
  EXPECT_EQ(WlanCalls(), (std::vector<std::string>{"WlanOpenHandle(1, null, ptr, ptr)"}));

  Use(WirelessFirst({Interface(0x9E8D7C6B, {Network("VelquorHome")})}));
  test_harness::FailEvery("WlanEnumInterfaces", 5);
  EXPECT_EQ(Section(), "WLAN\n");
  // The handle was opened before the enumeration failed, so it still has to be closed; there is no
  // interface list to free.
  EXPECT_EQ(WlanCalls(), (std::vector<std::string>{"WlanOpenHandle(1, null, ptr, ptr)",
                                                   std::string("WlanEnumInterfaces(") + kClient + ", null, ptr)",
                                                   std::string("WlanCloseHandle(") + kClient + ", null)"}));
}

TEST_F(NetworkKindTest, AnAdapterListThatCannotBeHadLeavesTheSectionEmpty) {
  // No adapter at all.
  Use(linux_platform::Machine{});
  // Not even the word LAN is written: without a first description neither branch is taken.
  EXPECT_EQ(Section(), "");
  // The list grows between the two calls: the second one overflows as
  // well, and there is no third.
  linux_platform::Machine growing = WiredAdapters(17);
  // The 17 adapters ask for 11968 bytes, and the added one raises the need to 18 * 704 = 12672
  // before the second call comes.
  growing.network.adapters_added_after_first_call = {Adapter("USB Ethernet")};
  Use(growing);
  EXPECT_EQ(Section(), "");
  EXPECT_EQ(ArgsOf("GetAdaptersInfo"), (std::vector<std::vector<std::string>>{{"ptr", "11264"}, {"ptr", "11968"}}));
  // Both buffers are given back although neither ever held a complete list.
  EXPECT_EQ(test_harness::CountCalls("HeapFree"), 2u);
  // The heap refuses the first or the second buffer.
  for (uint64_t occurrence : {1, 2}) {
    Use(WiredAdapters(17));
    test_harness::FailOccurrence("HeapAlloc", occurrence, 8);
    EXPECT_EQ(Section(), "") << occurrence;
    // Each GetAdaptersInfo call needs its buffer first: with buffer 1 refused there are 0 calls,
    // with buffer 2 refused there is the 1 that reported the overflow.
    EXPECT_EQ(test_harness::CountCalls("GetAdaptersInfo"), occurrence - 1) << occurrence;
  }
}

// ---- The WLAN client library, loaded for the section ------------------------

namespace {

const std::vector<std::string> kLoad = {"wlanapi.dll", "null", "0x800"};  // the system folder only

std::vector<std::string> LookedUp() {
  std::vector<std::string> names;
  for (const auto& args : ArgsOf("GetProcAddress")) {
    // GetProcAddress is logged whichever library is asked, so the module name, logged without its
    // .dll, picks out the look-ups that count here.
    if (args[0] == "wlanapi") names.push_back(args[1]);
  }
  return names;
}

// The order matters: tests compare LookedUp with this whole list or with its first entries, so a
// look-up added or moved in the probe has to be mirrored here.
const std::vector<std::string> kFiveCalls = {"WlanOpenHandle", "WlanEnumInterfaces", "WlanGetAvailableNetworkList",
                                             "WlanFreeMemory", "WlanCloseHandle"};

}  // namespace

TEST_F(NetworkKindTest, TheWlanLibraryIsLoadedFromTheSystemFolderAndFreedAfterItsLastCall) {
  Use(WirelessFirst({Interface(0x9E8D7C6B, {Network("VelquorHome")})}));
  EXPECT_EQ(Section(), "WLAN\nVelquorHome\n");
  EXPECT_EQ(ArgsOf("LoadLibraryExA"), (std::vector<std::vector<std::string>>{kLoad}));
  EXPECT_EQ(LookedUp(), kFiveCalls);
  EXPECT_EQ(ArgsOf("FreeLibrary"), (std::vector<std::vector<std::string>>{{"wlanapi"}}));
  // The load comes before the first WLAN call and is freed after the last.
  const std::vector<std::string> names = Names();
  const auto load = std::find(names.begin(), names.end(), "LoadLibraryExA");
  ASSERT_NE(load, names.end());
  // Element 0 is the load and 1 to 5 are the look-ups, so element 6 has to be the first WLAN call,
  // with nothing in between.
  EXPECT_EQ(std::vector<std::string>(load, load + 6),
            (std::vector<std::string>{"LoadLibraryExA", "GetProcAddress", "GetProcAddress", "GetProcAddress",
                                      "GetProcAddress", "GetProcAddress"}));
  EXPECT_EQ(*(load + 6), "WlanOpenHandle");
  const auto free = std::find(names.begin(), names.end(), "FreeLibrary");
  ASSERT_NE(free, names.end());
  // The looked-up function pointers are valid only while the library is loaded, so the release has
  // to wait for the close and here follows it directly.
  EXPECT_EQ(*(free - 1), "WlanCloseHandle");
  EXPECT_EQ(test_harness::Counter(test_harness::Resource::Module).acquired, 1u);
  EXPECT_EQ(test_harness::Counter(test_harness::Resource::Module).released, 1u);

  // A wired first adapter never needs the library.
  Use(TypicalDesktop());
  EXPECT_EQ(Section(), "LAN\nIntel(R) Ethernet Connection I219-V\n");
  EXPECT_EQ(test_harness::CountCalls("LoadLibraryExA"), 0u);
}

TEST_F(NetworkKindTest, WithoutTheWlanLibraryTheSectionIsWhatARefusingServiceGives) {
  // A server without its Wireless LAN Service: the library is not in the
  // system folder, whatever the adapters see.
  linux_platform::Machine server = WirelessFirst({Interface(0x9E8D7C6B, {Network("VelquorHome")})});
  // The load itself fails here, so there is nothing to look up and nothing to free. In the next
  // test the library does load but lacks a call, and then it must be freed.
  server.desktop.wlan.library_present = false;
  Use(server);
  EXPECT_EQ(Section(), "WLAN\n");
  EXPECT_EQ(ArgsOf("LoadLibraryExA"), (std::vector<std::vector<std::string>>{kLoad}));
  EXPECT_EQ(test_harness::CountCalls("GetProcAddress"), 0u);
  EXPECT_EQ(test_harness::CountCalls("FreeLibrary"), 0u);
  EXPECT_TRUE(WlanCalls().empty());
  EXPECT_EQ(test_harness::Counter(test_harness::Resource::Module).acquired, 0u);

  // The same without a wireless adapter first: LAN, as ever.
  server.network.adapters = {Adapter("Intel(R) Ethernet Controller X550"), Adapter("Intel(R) Wireless-AC 9560", 71)};
  Use(server);
  EXPECT_EQ(Section(), "LAN\nIntel(R) Ethernet Controller X550\n");
  EXPECT_EQ(test_harness::CountCalls("LoadLibraryExA"), 0u);
}

TEST_F(NetworkKindTest, ALibraryWithoutOneOfTheFiveCallsIsFreedAndNotUsed) {
  for (size_t missing = 0; missing < kFiveCalls.size(); ++missing) {
    linux_platform::Machine m = WirelessFirst({Interface(0x9E8D7C6B, {Network("VelquorHome")})});
    // With index 2 missing, for instance, WlanGetAvailableNetworkList is not found, and the
    // expected look-ups are the first 3 names.
    m.desktop.wlan.missing_calls = {kFiveCalls[missing]};
    Use(m);
    EXPECT_EQ(Section(), "WLAN\n") << kFiveCalls[missing];
    // The look-up stops at the call that is missing.
    EXPECT_EQ(LookedUp(), std::vector<std::string>(kFiveCalls.begin(), kFiveCalls.begin() + missing + 1))
        << kFiveCalls[missing];
    // Calls that were found go unused too: the library is taken whole or not at all, so no handle
    // is opened that could not be closed later.
    EXPECT_TRUE(WlanCalls().empty()) << kFiveCalls[missing];
    EXPECT_EQ(ArgsOf("FreeLibrary"), (std::vector<std::vector<std::string>>{{"wlanapi"}})) << kFiveCalls[missing];
  }
}

TEST_F(NetworkKindTest, ALoadOrALookUpThatFailsLeavesWlanAloneAndNothingLoaded) {
  // The load, each of the five look-ups, and the release itself.
  const struct {
    const char* call;
    uint64_t occurrence;
    const char* section;
    // How many FreeLibrary calls must be seen: 0 when the load failed, 1 once it succeeded,
    // however far the look-ups got. A failing release counts as well, since the call is made, and
    // it does not take back the network line already written.
    uint64_t frees;
  } cases[] = {
      {"LoadLibraryExA", 1, "WLAN\n", 0},        {"GetProcAddress", 1, "WLAN\n", 1},
      {"GetProcAddress", 2, "WLAN\n", 1},        {"GetProcAddress", 3, "WLAN\n", 1},
      {"GetProcAddress", 4, "WLAN\n", 1},        {"GetProcAddress", 5, "WLAN\n", 1},
      {"FreeLibrary", 1, "WLAN\nVelquorHome\n", 1},
  };
  for (const auto& c : cases) {
    Use(WirelessFirst({Interface(0x9E8D7C6B, {Network("VelquorHome")})}));
    // Occurrence n of GetProcAddress is the nth name in kFiveCalls, so 3 fails the look-up of
    // WlanGetAvailableNetworkList.
    test_harness::FailOccurrence(c.call, c.occurrence, kModuleNotFound);
    EXPECT_EQ(Section(), c.section) << c.call << " " << c.occurrence;
    EXPECT_EQ(test_harness::CountCalls("FreeLibrary"), c.frees) << c.call << " " << c.occurrence;
    EXPECT_EQ(test_harness::Outstanding(), "") << c.call << " " << c.occurrence;
  }
}
