// What the live source costs over a machine of 1,000 to 100,000 network
// interfaces, held in memory: one HD_GetMACAddr each time, with nothing of
// the test harness linked, so that what is measured is the library's own
// work (the harness would record every platform call and count every file
// read).
//
//   velquor_many_interfaces_bench [Google Benchmark flags]
//
// Each interface is wireless and on a PCI function of its own, laid out as
// sysfs lays it out: the MAC selection asks the registry about every one
// of them (a wireless adapter does not end the walk), so the cost of each
// question among `count` interfaces and keys shows. The page faults and
// the kernel's time of a call are given with it.
//
// ManyInterfacesCapture: the capture of such a machine as a profile and
// its loading back (velquor capture, then --machine), which hold a
// registry key of `count` subkeys and an adapter list as long.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <string>

#include "live/live.h"
#include "live/memory_file_tree.h"
#include "profile/profile.h"
#include "velquor.h"

namespace {

std::shared_ptr<MemoryFileTree> ManyInterfaces(int count) {
  auto tree = std::make_shared<MemoryFileTree>();
  for (int i = 0; i < count; ++i) {
    char function[32], name[16], address[32];
    std::snprintf(function, sizeof function, "%04x:%02x:%02x.%x", i >> 16, (i >> 8) & 0xFF, (i >> 3) & 0x1F, i & 7);
    std::snprintf(name, sizeof name, "wlan%d", i);
    std::snprintf(address, sizeof address, "02:00:00:%02x:%02x:%02x\n", (i >> 16) & 0xFF, (i >> 8) & 0xFF, i & 0xFF);
    const std::string device = std::string("/sys/devices/pci0000:00/") + function;
    const std::string net = device + "/net/" + name;
    tree->AddLink(std::string("/sys/class/net/") + name, "../../devices/pci0000:00/" + std::string(function) + "/net/" + name);
    tree->AddLink(net + "/device", "../../../" + std::string(function));
    tree->AddLink(net + "/phy80211", "../../ieee80211/phy0");
    tree->AddFolder(device + "/ieee80211/phy0");
    tree->AddFile(net + "/ifindex", std::to_string(i + 2) + "\n");
    tree->AddFile(net + "/type", "1\n");
    tree->AddFile(net + "/address", address);
  }
  return tree;
}

void ManyInterfacesMac(benchmark::State& state) {
  linux_platform::UseLiveTree(ManyInterfaces(static_cast<int>(state.range(0))));
  // The memory a call touches for the first time costs the kernel a page
  // fault a page, time that no count of instructions shows: both are
  // given per call.
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  for (auto _ : state) {
    char mac[VELQUOR_MAC_BUFFER_SIZE];
    HD_GetMACAddr(mac);
    benchmark::DoNotOptimize(mac);
  }
  getrusage(RUSAGE_SELF, &after);
  const double system_ms = (after.ru_stime.tv_sec - before.ru_stime.tv_sec) * 1e3 +
                           (after.ru_stime.tv_usec - before.ru_stime.tv_usec) / 1e3;
  state.counters["page_faults"] =
      benchmark::Counter(static_cast<double>(after.ru_minflt - before.ru_minflt), benchmark::Counter::kAvgIterations);
  state.counters["system_ms"] = benchmark::Counter(system_ms, benchmark::Counter::kAvgIterations);
  state.SetComplexityN(state.range(0));
  linux_platform::UseLiveMachine("/");
}

void ManyInterfacesCapture(benchmark::State& state) {
  const linux_platform::Machine machine = linux_platform::ReadLiveTree(ManyInterfaces(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    const std::string profile = linux_platform::WriteProfileText(machine);
    const linux_platform::Machine loaded = linux_platform::LoadProfileText(profile, "<capture>");
    benchmark::DoNotOptimize(loaded.network.adapters.size());
  }
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(ManyInterfacesCapture)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(ManyInterfacesMac)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
