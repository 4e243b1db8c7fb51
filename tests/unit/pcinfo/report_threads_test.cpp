// Reports built at once on several threads: each one carries the SSID that
// the WLAN service answered to it, never a neighbour's or a mix of two.
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "report_machines.h"
#include "platform_fixture.h"
#include "velquor.h"

using namespace report_test;

class ReportThreadsTest : public PlatformTest {};

TEST_F(ReportThreadsTest, ConcurrentReportsNeverMixTheirSsids) {
  // Every look at the interface sees the next of four networks in turn;
  // their SSIDs differ in length and bytes, so that a text staged by one
  // report and read by another, or a mix of two, shows.
  const std::vector<std::string> ssids = {std::string(32, 'A'), "B", std::string(16, 'C'), "DDDDDDD"};
  linux_platform::WlanInterfaceModel wlan = Interface(0x9E8D7C6B, {});
  for (const std::string& ssid : ssids) wlan.changing_networks.push_back({Network(ssid)});
  linux_platform::Machine m = TypicalDesktop();
  m.network.adapters = {Adapter("Intel(R) Wireless-AC 9560 160MHz", 71)};
  m.desktop.wlan.interfaces = {wlan};
  Use(m);
  test_harness::SetRecording(false);

  const std::string head = Report();
  ASSERT_EQ(head.substr(head.size() - 6 - 32), "WLAN\n" + std::string(32, 'A') + "\n");

  constexpr int kThreads = 16;
  constexpr int kReportsEach = 200;
  std::vector<std::vector<std::string>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kReportsEach; ++i) seen[t].push_back(Report());
    });
  }
  for (std::thread& t : threads) t.join();
  test_harness::SetRecording(true);

  // The network section closes each report: "WLAN\n", the SSID, "\n".
  std::map<std::string, int> counts;
  for (const auto& reports : seen) {
    for (const std::string& report : reports) {
      const size_t wlan = report.rfind("\nWLAN\n");
      ASSERT_NE(wlan, std::string::npos) << report;
      ASSERT_EQ(report.compare(0, 29, "Screen resolution: 1920*1080\n"), 0) << report;
      ASSERT_EQ(report.back(), '\n');
      const size_t ssid = wlan + 6;
      ++counts[report.substr(ssid, report.size() - ssid - 1)];
    }
  }
  // 3201 looks in all, the first one above: the service answered each
  // network as often as the reports show it.
  const int looks = 1 + kThreads * kReportsEach;
  std::map<std::string, int> answered;
  for (int look = 1; look < looks; ++look) ++answered[ssids[look % ssids.size()]];
  EXPECT_EQ(counts, answered);
  EXPECT_EQ(test_harness::CountCalls("WlanGetAvailableNetworkList"), static_cast<size_t>(looks));
}
