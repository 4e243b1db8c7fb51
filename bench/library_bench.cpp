// The shipped libVelquor.so as a host loads it (dlopen, no test harness):
// what many threads get through at once, and what resident memory does
// over many calls. Two builds can be loaded into one run side by side to
// compare them:
//
//   velquor_library_bench [--library NAME=PATH]... [--calls N] [Google Benchmark flags]
//
// Without --library the build's own libVelquor.so is measured ("this
// build"). Rows:
//   threads/<library>/<export>/threads:N  calls per second over N threads
//                                          (real time), on the live machine
//   memory/<library>/<export>             resident memory growth over N calls
//                                          (--calls, 100000 by default), in KB,
//                                          after 1000 calls to warm up
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "library_exports.h"

namespace {

int calls = 100000;

void Threads(benchmark::State& state, const LibraryExports* library, int export_index) {
  for (auto _ : state) benchmark::DoNotOptimize(CallExport(*library, export_index));
  state.SetItemsProcessed(state.iterations());
}

void Memory(benchmark::State& state, const LibraryExports* library, int export_index) {
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) CallExport(*library, export_index);
    const long before = ResidentBytes();
    for (int i = 0; i < calls; ++i) CallExport(*library, export_index);
    const long after = ResidentBytes();
    state.counters["calls"] = calls;
    state.counters["rss_before_kb"] = static_cast<double>(before) / 1024;
    state.counters["rss_growth_kb"] = static_cast<double>(after - before) / 1024;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::pair<std::string, std::string>> libraries;
  std::vector<char*> rest = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--library" && i + 1 < argc) {
      const std::string named_path = argv[++i];
      const size_t equals = named_path.find('=');
      if (equals == std::string::npos) {
        std::fprintf(stderr, "velquor_library_bench: --library NAME=PATH, got %s\n", named_path.c_str());
        return 2;
      }
      libraries.emplace_back(named_path.substr(0, equals), named_path.substr(equals + 1));
    } else if (arg == "--calls" && i + 1 < argc) {
      calls = std::atoi(argv[++i]);
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (libraries.empty()) libraries.emplace_back("this build", VELQUOR_PRODUCT_LIBRARY);

  static std::vector<LibraryExports> loaded;  // benchmarks keep pointers into it
  loaded.reserve(libraries.size());
  for (const auto& [name, path] : libraries) {
    try {
      loaded.push_back(LoadLibraryExports(path));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "velquor_library_bench: %s: %s\n", path.c_str(), e.what());
      return 2;
    }
  }
  // One export after the other, each library beside the other.
  for (int e = 0; e < kExportCount; ++e) {
    for (size_t l = 0; l < libraries.size(); ++l) {
      const std::string row = libraries[l].first + "/" + ExportName(e);
      benchmark::RegisterBenchmark(("threads/" + row).c_str(), Threads, &loaded[l], e)
          ->Threads(1)
          ->Threads(16)
          ->UseRealTime();
    }
  }
  for (int e = 0; e < kExportCount; ++e) {
    for (size_t l = 0; l < libraries.size(); ++l) {
      const std::string row = libraries[l].first + "/" + ExportName(e);
      benchmark::RegisterBenchmark(("memory/" + row).c_str(), Memory, &loaded[l], e)->Iterations(1)->Unit(
          benchmark::kSecond);
    }
  }
  int rest_count = static_cast<int>(rest.size());
  benchmark::Initialize(&rest_count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
