// What the exports cost on Linux when they answer for the live machine:
// the time per call, and the kernel files each call reads (counted by the
// live source): how many files, and how often the most-read one was read
// (1: no file is read twice in one call).
//
//   velquor_live_bench [Google Benchmark flags]
//
// "live" is the machine the benchmark runs on (its root "/"); the other
// rows read the fixture trees of tests/fixtures/linux.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "test_harness/control.h"
#include "live/live.h"
#include "velquor.h"

namespace {

using Call = void (*)();

void Signature() {
  char signature[VELQUOR_SIGNATURE_BUFFER_SIZE];
  HD_Velquor(signature);
  benchmark::DoNotOptimize(signature);
}

void Serial() {
  char serial[VELQUOR_SERIAL_BUFFER_SIZE], model[VELQUOR_MODEL_BUFFER_SIZE];
  HD_GetHDSerial(serial, model);
  benchmark::DoNotOptimize(serial);
}

void Mac() {
  char mac[VELQUOR_MAC_BUFFER_SIZE];
  HD_GetMACAddr(mac);
  benchmark::DoNotOptimize(mac);
}

void Name() {
  char name[VELQUOR_COMPUTER_NAME_BUFFER_SIZE];
  HD_GetComputerName(name);
  benchmark::DoNotOptimize(name);
}

void Report() {
  static char report[VELQUOR_REPORT_EXTRA_SIZE];
  report[0] = '\0';
  SYS_GetUserPCInfo(report);
  benchmark::DoNotOptimize(report);
}

void LiveCall(benchmark::State& state, const std::string& root, Call call) {
  linux_platform::UseLiveMachine(root);
  test_harness::SetRecording(false);
  // One untimed call to count its reads.
  test_harness::ClearLiveFileReads();
  call();
  uint64_t files = 0, most = 0;
  for (const auto& [path, count] : test_harness::LiveFileReads()) {
    ++files;
    most = std::max(most, count);
  }
  for (auto _ : state) {
    call();
    test_harness::Reset();  // the stand-in's debugger messages would pile up
  }
  state.counters["files_read"] = static_cast<double>(files);
  state.counters["most_reads_of_a_file"] = static_cast<double>(most);
  test_harness::SetRecording(true);
}

const std::string kFixtures = VELQUOR_LINUX_FIXTURES_DIR;

}  // namespace

BENCHMARK_CAPTURE(LiveCall, HD_Velquor/live, std::string("/"), Signature)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LiveCall, HD_GetHDSerial/live, std::string("/"), Serial)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LiveCall, HD_GetMACAddr/live, std::string("/"), Mac)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LiveCall, HD_GetComputerName/live, std::string("/"), Name)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LiveCall, SYS_GetUserPCInfo/live, std::string("/"), Report)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LiveCall, HD_Velquor/sata-desktop, kFixtures + "/sata-desktop", Signature)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LiveCall, HD_Velquor/nvme-laptop, kFixtures + "/nvme-laptop", Signature)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LiveCall, SYS_GetUserPCInfo/sata-desktop, kFixtures + "/sata-desktop", Report)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
