// How the signature's cost grows with the network configuration, over the
// machine stand-in. On the growth machine (bench_machines.h) no adapter is
// a PCI connection, so HD_Velquor's primary selection finds nothing and the
// fallback asks about the driver instance of adapter after adapter; one
// reading of the network class key answers all of them. The program counts
// HD_Velquor's platform calls for 1 to 64 adapters and 10 to 1,000 class
// subkeys beside the floor (the fewest calls that give the same answer),
// checks the registry calls against 4 per subkey, 6 per adapter and 40,
// times the call, and prints Markdown tables:
//
//   velquor_growth_bench [Google Benchmark flags]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench_machines.h"
#include "bench_reporter.h"
#include "call_budget.h"
#include "call_tally.h"
#include "test_harness/control.h"
#include "velquor.h"

namespace {

// Every table has one row per adapter count and one column per subkey count, 7 x 6 = 42 points.
// The values 1 and 10 must stay in the lists, since the time table takes that point as its base.
const int kAdapters[] = {1, 2, 4, 8, 16, 32, 64};
const int kSubkeys[] = {10, 30, 50, 100, 300, 1000};

// One cell of the tables. The machine is kept with its counts because the timed benchmark for the
// cell reads it later through a pointer.
struct Point {
  linux_platform::Machine machine;
  CallTally calls;
  CallTally needed;
  CallTally mac_calls;  // HD_GetMACAddr on the same machine
};

void CallSignature() {
  char signature[VELQUOR_SIGNATURE_BUFFER_SIZE];
  HD_Velquor(signature);
  benchmark::DoNotOptimize(signature);
}

void CallMacAddress() {
  char mac[VELQUOR_MAC_BUFFER_SIZE];
  HD_GetMACAddr(mac);
  benchmark::DoNotOptimize(mac);
}

// Times the signature with recording off, so the harness does not note each call by name, and
// turns recording back on for whatever runs next. The Reset in the loop is inside the timed part,
// so its cost is in every figure.
void TimeSignature(benchmark::State& state, const linux_platform::Machine* machine) {
  linux_platform::UseMachine(*machine);
  test_harness::SetRecording(false);
  for (auto _ : state) {
    CallSignature();
    test_harness::Reset();  // the disk chain's debugger lines
  }
  test_harness::SetRecording(true);
  test_harness::Reset();
}

// Builds the key that ties a benchmark to its table cell: the same text registers the run and
// later looks up its time, as in "HD_Velquor/adapters:1/subkeys:10".
std::string Name(int adapters, int subkeys) {
  return "HD_Velquor/adapters:" + std::to_string(adapters) + "/subkeys:" + std::to_string(subkeys);
}

// Sums the calls that the bound in main is checked against. lstrcmpiA is a string comparison, not
// a registry function, but it counts here too. A name that was never called has no entry and adds
// nothing.
uint64_t RegistryCalls(const CallTally& calls) {
  uint64_t registry = 0;
  for (const char* name : {"RegOpenKeyExA", "RegQueryValueExA", "RegQueryInfoKeyA", "RegCloseKey", "lstrcmpiA"}) {
    const auto it = calls.find(name);
    if (it != calls.end()) registry += it->second;
  }
  return registry;
}

// Prints the heading and the divider row: one corner column, then one right-aligned column per
// entry of kSubkeys. The rows that follow must print one cell for each of those entries, in the
// same order.
void PrintHeading(const char* corner) {
  std::printf("| %s |", corner);
  for (int s : kSubkeys) std::printf(" %d subkeys |", s);
  std::printf("\n|---|");
  for (size_t i = 0; i < sizeof kSubkeys / sizeof kSubkeys[0]; ++i) std::printf("---:|");
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  // The registered benchmarks hold pointers into this map. A std::map does not move its entries
  // when others are added, and the map lives until main returns, after the last benchmark.
  std::map<std::pair<int, int>, Point> points;
  for (int a : kAdapters) {
    for (int s : kSubkeys) {
      Point& p = points[{a, s}];
      p.machine = FallbackMachine(a, s);
      linux_platform::UseMachine(p.machine);
      // Counted before the benchmark flags are read, so the call tables are complete even when a
      // filter leaves some timed runs out.
      const CountedRun run = CountPlatformCalls(CallSignature);
      p.calls = run.calls;
      p.needed = NeededCalls(Export::Signature, p.machine, run.debug_messages);
      // The machine is set again, so the second count starts from the same setup as the first.
      linux_platform::UseMachine(p.machine);
      p.mac_calls = CountPlatformCalls(CallMacAddress).calls;
    }
  }
  for (int a : kAdapters) {
    for (int s : kSubkeys) {
      benchmark::RegisterBenchmark(Name(a, s).c_str(), TimeSignature, &points[{a, s}].machine)
          ->Unit(benchmark::kMicrosecond);
    }
  }
  // Initialize takes out the flags it knows; anything left over is reported and ends the program
  // with status 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TimeCollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\n### HD_Velquor platform calls as adapters and class subkeys grow (made, floor)\n\n");
  PrintHeading("adapters");
  for (int a : kAdapters) {
    std::printf("| %d |", a);
    for (int s : kSubkeys) {
      const Point& p = points[{a, s}];
      // The casts make the arguments match %llu, as uint64_t is a plain unsigned long on 64-bit
      // Linux.
      std::printf(" %llu (%llu) |", static_cast<unsigned long long>(Total(p.calls)),
                  static_cast<unsigned long long>(Total(p.needed)));
    }
    std::printf("\n");
  }

  std::printf("\n### Calls beyond the floor at each point\n\n");
  PrintHeading("adapters");
  for (int a : kAdapters) {
    std::printf("| %d |", a);
    for (int s : kSubkeys) {
      const Point& p = points[{a, s}];
      std::printf(" %s |", Difference(p.calls, p.needed).c_str());
    }
    std::printf("\n");
  }

  std::printf("\n### Of which registry calls (RegOpenKeyExA, RegQueryValueExA, RegQueryInfoKeyA, RegCloseKey, lstrcmpiA)\n\n");
  PrintHeading("adapters");
  for (int a : kAdapters) {
    std::printf("| %d |", a);
    for (int s : kSubkeys) {
      const uint64_t registry = RegistryCalls(points[{a, s}].calls);
      std::printf(" %llu |", static_cast<unsigned long long>(registry));
    }
    std::printf("\n");
  }

  std::printf("\n### Registry calls against 4 per subkey + 6 per adapter + 40 (made / bound)\n\n");
  PrintHeading("adapters");
  bool within = true;
  for (int a : kAdapters) {
    std::printf("| %d |", a);
    for (int s : kSubkeys) {
      const uint64_t registry = RegistryCalls(points[{a, s}].calls);
      // The bound adds the two sizes instead of multiplying them: 64 adapters and 1,000 subkeys
      // allow 4000 + 384 + 40 = 4424 calls. Going through all subkeys again for each adapter would
      // take at least 64,000.
      const uint64_t bound = 4ull * static_cast<uint64_t>(s) + 6ull * static_cast<uint64_t>(a) + 40;
      // One point over its bound turns the answer to NO for good. The verdict is only printed; the
      // exit status does not depend on it.
      within = within && registry <= bound;
      std::printf(" %llu / %llu |", static_cast<unsigned long long>(registry), static_cast<unsigned long long>(bound));
    }
    std::printf("\n");
  }
  std::printf("\nEvery point within its bound: %s.\n", within ? "yes" : "NO");

  // Times are in nanoseconds, hence the division by 1e3 for the heading.
  const double base = reporter.Nanoseconds(Name(1, 10));
  std::printf("\n### HD_Velquor time over the stand-in, as a multiple of 1 adapter and 10 subkeys (%.1f us)\n\n",
              base / 1e3);
  PrintHeading("adapters");
  for (int a : kAdapters) {
    std::printf("| %d |", a);
    for (int s : kSubkeys) {
      const double ns = reporter.Nanoseconds(Name(a, s));
      // A cell shows "-" unless both its own time and the base are above zero, which also keeps
      // the division from having a zero base.
      if (ns > 0 && base > 0) {
        std::printf(" %.0fx |", ns / base);
      } else {
        std::printf(" - |");
      }
    }
    std::printf("\n");
  }

  std::printf("\n### HD_GetMACAddr platform calls on the same machines (no fallback; independent of the subkeys)\n\n");
  std::printf("| adapters | platform calls | of which GetAdaptersInfo |\n|---|---:|---:|\n");
  for (int a : kAdapters) {
    // Each row reads the point with the first subkey count, 10.
    const CallTally& mac = points[{a, kSubkeys[0]}].mac_calls;
    // at() throws for a missing name, so count() is asked first and a missing one is shown as 0.
    const auto list_calls = mac.count("GetAdaptersInfo") ? mac.at("GetAdaptersInfo") : 0;
    std::printf("| %d | %llu | %llu |\n", a, static_cast<unsigned long long>(Total(mac)),
                static_cast<unsigned long long>(list_calls));
  }
  return 0;
}
