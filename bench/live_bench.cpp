// What the exports cost on Linux when they answer for the live machine:
// the time per call, and the kernel files each call reads (counted by the
// live source): how many files, and how often the most-read one was read
// (1: no file is read twice in one call).
//
//   velquor_live_bench [Google Benchmark flags]
//
// "live" is the machine the benchmark runs on (its root "/"); the other
// rows read the fixture trees of tests/fixtures/linux. "full-ids" is the
// SATA desktop with a PCI ids list of the real one's size (1.3 MB, the
// desktop's vendors where the real list has them), built at start: what
// the report pays for its names, and that the MAC address pays nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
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

// A copy of the SATA desktop whose pci.ids has about 2,400 vendors and
// 29,000 devices in 1.3 MB, like the list that Debian's pci.ids package
// installs, the desktop's vendors in their places by number.
std::string FullIdsTree() {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / "velquor-live-bench-full-ids";
  fs::remove_all(root);
  fs::copy(kFixtures + "/sata-desktop", root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  const std::string own = [&] {
    std::ifstream in(root / "usr/share/misc/pci.ids");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  // The desktop's list holds Intel's block, then NVIDIA's.
  const size_t intel = own.find("\n8086  ") + 1, nvidia = own.find("\n10de  ") + 1;
  const std::string intel_block = own.substr(intel, nvidia - intel);
  const std::string nvidia_block = own.substr(nvidia, own.find("\n10ec  ") + 1 - nvidia);
  std::string ids = "#\n#\tList of PCI ID's\n#\n";
  char line[96];
  bool nvidia_placed = false, intel_placed = false;
  for (unsigned vendor = 0x0001; vendor < 0xFFFF; vendor += 27) {
    if (!nvidia_placed && vendor > 0x10de) ids += nvidia_block, nvidia_placed = true;
    if (!intel_placed && vendor > 0x8086) ids += intel_block, intel_placed = true;
    std::snprintf(line, sizeof line, "%04x  Vendor %04x Corporation\n", vendor, vendor);
    ids += line;
    for (unsigned device = 0; device < 12; ++device) {
      std::snprintf(line, sizeof line, "\t%04x  Device %04x of the family, revision %u\n", device * 17, device, device);
      ids += line;
    }
  }
  ids += "C 00  Unclassified device\n\t00  Non-VGA unclassified device\n";
  std::ofstream(root / "usr/share/misc/pci.ids", std::ios::trunc) << ids;
  return root.string();
}

const std::string kFullIds = FullIdsTree();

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
BENCHMARK_CAPTURE(LiveCall, HD_GetMACAddr/sata-desktop, kFixtures + "/sata-desktop", Mac)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LiveCall, SYS_GetUserPCInfo/sata-desktop, kFixtures + "/sata-desktop", Report)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LiveCall, HD_GetMACAddr/full-ids, kFullIds, Mac)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LiveCall, HD_Velquor/full-ids, kFullIds, Signature)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LiveCall, SYS_GetUserPCInfo/full-ids, kFullIds, Report)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LiveCall, HD_Velquor/container, kFixtures + "/container", Signature)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LiveCall, SYS_GetUserPCInfo/container, kFixtures + "/container", Report)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
