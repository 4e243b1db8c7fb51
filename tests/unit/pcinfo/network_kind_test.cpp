// AppendNetworkKind and AppendWlanSsid: LAN with the first adapter's
// description, or WLAN with the first network in sight.
#include <string>
#include <vector>

#include "probe/velquor_probe.h"
#include "report_machines.h"
#include "standin_fixture.h"

using namespace report_test;

namespace {

const char* const kGuid = "{9E8D7C6B-5A49-4382-9170-6F5E4D3C2B1A}";
const char* const kSecondGuid = "{0000B0B0-5A49-4382-9170-6F5E4D3C2B1A}";
const char* const kClient = "handle:1073741824";

standin::Machine WirelessFirst(std::vector<standin::WlanInterfaceModel> interfaces) {
  standin::Machine m;
  m.network.adapters = {Adapter("Intel(R) Wireless-AC 9560 160MHz", 71), Adapter("Intel(R) Ethernet I219-V")};
  m.desktop.wlan.interfaces = std::move(interfaces);
  return m;
}

// `count` wired adapters, the first one's description first.
standin::Machine WiredAdapters(size_t count) {
  standin::Machine m;
  m.network.adapters = {Adapter("Intel(R) Ethernet I219-V")};
  while (m.network.adapters.size() < count) m.network.adapters.push_back(Adapter("Hyper-V Virtual Ethernet Adapter"));
  return m;
}

standin::WlanNetworkModel RawNetwork(std::vector<uint8_t> ssid, uint32_t length) {
  standin::WlanNetworkModel n;
  n.ssid = std::move(ssid);
  n.ssid_length = length;
  return n;
}

}  // namespace

class NetworkKindTest : public StandinTest {
 protected:
  static std::string Section() {
    CVelquor probe;
    return SectionText(2048, [&](char* s) { probe.AppendNetworkKind(s); });
  }
  static std::vector<std::string> WlanCalls() {
    std::vector<std::string> calls;
    for (const standin::Call& c : standin::Calls()) {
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
  EXPECT_EQ(ArgsOf("HeapAlloc"), (std::vector<std::vector<std::string>>{{"ptr", "0x8", "11264"}}));
  EXPECT_TRUE(WlanCalls().empty());

  standin::Machine one;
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
  EXPECT_EQ(standin::CountCalls("HeapFree"), 2u);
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
    standin::Machine m;
    m.network.adapters = {Adapter(c.first, 71), Adapter("Intel(R) Wireless-AC 9560 160MHz", 71)};
    m.desktop.wlan.interfaces = {Interface(0x9E8D7C6B, {Network("VelquorHome")})};
    Use(m);
    EXPECT_EQ(Section(), c.section) << c.first;
  }
}

TEST_F(NetworkKindTest, AWirelessFirstAdapterGivesWlanAndTheFirstNetworkInSight) {
  Use(WirelessFirst({Interface(0x9E8D7C6B, {Network("VelquorHome"), Network("Neighbour")})}));
  EXPECT_EQ(Section(), "WLAN\nVelquorHome\n");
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
  EXPECT_EQ(standin::CountCalls("WlanGetAvailableNetworkList"), 0u);
}

TEST_F(NetworkKindTest, TheNextInterfaceIsAskedWhenOneSeesNothingOrCannotAnswer) {
  standin::WlanInterfaceModel second = Interface(0x0000B0B0, {Network("SecondNet")});
  Use(WirelessFirst({Interface(0x9E8D7C6B, {}), second}));
  EXPECT_EQ(Section(), "WLAN\nSecondNet\n");
  const auto lists = ArgsOf("WlanGetAvailableNetworkList");
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0][1], kGuid);
  EXPECT_EQ(lists[1][1], kSecondGuid);

  Use(WirelessFirst({Interface(0x9E8D7C6B, {Network("FirstNet")}), second}));
  standin::FailOccurrence("WlanGetAvailableNetworkList", 1, 5);
  EXPECT_EQ(Section(), "WLAN\nSecondNet\n");
  EXPECT_EQ(standin::CountCalls("WlanFreeMemory"), 2u);  // the second network list and the interface list
}

TEST_F(NetworkKindTest, TheSsidIsTakenAsItsBytesSay) {
  const struct {
    standin::WlanNetworkModel network;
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
  standin::Machine stopped = WirelessFirst({Interface(0x9E8D7C6B, {Network("VelquorHome")})});
  stopped.desktop.wlan.service_running = false;
  Use(stopped);
  EXPECT_EQ(Section(), "WLAN\n");
  EXPECT_EQ(WlanCalls(), (std::vector<std::string>{"WlanOpenHandle(1, null, ptr, ptr)"}));

  Use(WirelessFirst({Interface(0x9E8D7C6B, {Network("VelquorHome")})}));
  standin::FailEvery("WlanEnumInterfaces", 5);
  EXPECT_EQ(Section(), "WLAN\n");
  EXPECT_EQ(WlanCalls(), (std::vector<std::string>{"WlanOpenHandle(1, null, ptr, ptr)",
                                                   std::string("WlanEnumInterfaces(") + kClient + ", null, ptr)",
                                                   std::string("WlanCloseHandle(") + kClient + ", null)"}));
}

TEST_F(NetworkKindTest, AnAdapterListThatCannotBeHadLeavesTheSectionEmpty) {
  // No adapter at all.
  Use(standin::Machine{});
  EXPECT_EQ(Section(), "");
  // The list grows between the two calls: the second one overflows as
  // well, and there is no third.
  standin::Machine growing = WiredAdapters(17);
  growing.network.adapters_added_after_first_call = {Adapter("USB Ethernet")};
  Use(growing);
  EXPECT_EQ(Section(), "");
  EXPECT_EQ(ArgsOf("GetAdaptersInfo"), (std::vector<std::vector<std::string>>{{"ptr", "11264"}, {"ptr", "11968"}}));
  EXPECT_EQ(standin::CountCalls("HeapFree"), 2u);
  // The heap refuses the first or the second buffer.
  for (uint64_t occurrence : {1, 2}) {
    Use(WiredAdapters(17));
    standin::FailOccurrence("HeapAlloc", occurrence, 8);
    EXPECT_EQ(Section(), "") << occurrence;
    EXPECT_EQ(standin::CountCalls("GetAdaptersInfo"), occurrence - 1) << occurrence;
  }
}
