// What the process-wide WMI lock costs a single-threaded caller over the
// machine stand-in: one WMI section as the report runs it (the lock, then
// CoInitialize, the query and CoUninitialize) beside the same section's
// own calls without the lock, for each of the two queries on the sample
// desktop; and the uncontended lock and unlock of a lock of the same kind
// alone. A report takes the lock twice. The program prints the difference
// per section and per report after Google Benchmark's table:
//
//   velquor_wmi_section_bench [Google Benchmark flags]
//
// Under Wine the same comparison on the real platform is in the benchmark
// host's table of the calling thread's COM state (tests/wine/bench).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "bench_machines.h"
#include "bench_reporter.h"
#include "pcinfo/report_sections.h"
#include "pcinfo/wmi_queries.h"
#include "pcinfo/wmi_section.h"
#include "platform_api.h"
#include "test_harness/control.h"

namespace {

using Query = bool (*)(char*);

struct Section {
  const char* name;
  Query query;
  size_t size;
};

const Section kSections[] = {
    {"operating system", QueryOsCaption, kOsSectionSize},
    {"disk models", QueryDiskModels, kDiskModelSectionSize},
};

void Prepare() {
  static const linux_platform::Machine machine = SampleMachine();
  linux_platform::UseMachine(machine);
  test_harness::SetRecording(false);
}

void Finish() {
  test_harness::SetRecording(true);
  test_harness::Reset();
}

// As the report runs it: under the lock.
void WithLock(benchmark::State& state, const Section* section) {
  Prepare();
  char buffer[kNetworkSectionSize];
  for (auto _ : state) {
    std::memset(buffer, 0, section->size);
    RunWmiSection(section->query, buffer);
    benchmark::DoNotOptimize(buffer);
  }
  Finish();
}

// The section's own calls alone.
void WithoutLock(benchmark::State& state, const Section* section) {
  Prepare();
  char buffer[kNetworkSectionSize];
  for (auto _ : state) {
    std::memset(buffer, 0, section->size);
    const HRESULT entered = CoInitialize(nullptr);
    if (SUCCEEDED(entered) || entered == RPC_E_CHANGED_MODE) section->query(buffer);
    if (SUCCEEDED(entered)) CoUninitialize();
    benchmark::DoNotOptimize(buffer);
  }
  Finish();
}

// A lock of the library's kind, taken and let go by one thread.
void LockAlone(benchmark::State& state) {
  static std::recursive_mutex lock;
  for (auto _ : state) {
    lock.lock();
    benchmark::ClobberMemory();
    lock.unlock();
  }
}

std::string Name(const char* how, const Section& s) { return std::string(s.name) + "/" + how; }

}  // namespace

int main(int argc, char** argv) {
  for (const Section& s : kSections) {
    benchmark::RegisterBenchmark(Name("with the lock", s).c_str(), WithLock, &s);
    benchmark::RegisterBenchmark(Name("own calls only", s).c_str(), WithoutLock, &s);
  }
  benchmark::RegisterBenchmark("recursive lock, uncontended lock and unlock", LockAlone);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TimeCollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\n### The WMI lock, single-threaded, over the stand-in (sample desktop)\n\n");
  std::printf("| WMI section | with the lock | own calls only | difference |\n|---|---:|---:|---:|\n");
  double sum_with = 0, sum_without = 0;
  for (const Section& s : kSections) {
    const double with = reporter.Nanoseconds(Name("with the lock", s));
    const double without = reporter.Nanoseconds(Name("own calls only", s));
    sum_with += with;
    sum_without += without;
    std::printf("| %s | %.0f ns | %.0f ns | %+.0f ns (%+.1f%%) |\n", s.name, with, without, with - without,
                without > 0 ? 100.0 * (with - without) / without : 0.0);
  }
  std::printf("| both (one report) | %.0f ns | %.0f ns | %+.0f ns (%+.1f%%) |\n", sum_with, sum_without,
              sum_with - sum_without, sum_without > 0 ? 100.0 * (sum_with - sum_without) / sum_without : 0.0);
  const double lock = reporter.Nanoseconds("recursive lock, uncontended lock and unlock");
  std::printf("\nThe lock alone (taken and let go, uncontended): %.1f ns; twice per report: %.1f ns.\n", lock,
              2 * lock);
  return 0;
}
