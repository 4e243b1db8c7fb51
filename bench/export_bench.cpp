// What each export costs over the machine stand-in: the time per call, and
// the number of platform calls it makes beside its floor, the fewest calls
// that give the same answers on the same machine (call_budget.h), on the sample desktop
// and on large machines.
//
// The call counts come from the stand-in's recorder, in one untimed call
// per export and machine; the timed loops run with recording off. After
// Google Benchmark's own table the program prints Markdown tables:
//
//   velquor_export_bench [Google Benchmark flags]
//
// Times over the stand-in are the library's own work plus the stand-in's
// bookkeeping of every call, not the real platform's cost; the row "one
// stand-in call" gives that bookkeeping's price, so each export's time can
// be read as a multiple of its calls. The real platform's figures come
// from the Windows benchmark host under Wine (tests/wine/bench).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench_machines.h"
#include "bench_reporter.h"
#include "call_budget.h"
#include "call_tally.h"
#include "platform_api.h"
#include "test_harness/control.h"
#include "velquor.h"

namespace {

void CallExport(Export e) {
  char buffer[VELQUOR_REPORT_EXTRA_SIZE + 64];
  char model[VELQUOR_MODEL_BUFFER_SIZE];
  buffer[0] = '\0';
  switch (e) {
    case Export::ComputerName: HD_GetComputerName(buffer); break;
    case Export::DiskSerial: HD_GetHDSerial(buffer, model); break;
    case Export::MacAddress: HD_GetMACAddr(buffer); break;
    case Export::Signature: HD_Velquor(buffer); break;
    case Export::Report: SYS_GetUserPCInfo(buffer); break;
  }
  benchmark::DoNotOptimize(buffer);
}

struct MachineCase {
  std::string label;
  linux_platform::Machine machine;
  std::vector<Export> exports;  // the ones this machine is meant to show
};

struct Measured {
  CallTally calls;
  CallTally needed;
};

// Drops the debugger messages that pile up while recording is off, now and
// then, so that a long loop does not grow the record.
constexpr int64_t kIterationsBetweenResets = 1024;

void TimeExport(benchmark::State& state, const linux_platform::Machine* machine, Export e) {
  linux_platform::UseMachine(*machine);
  test_harness::SetRecording(false);
  int64_t since_reset = 0;
  for (auto _ : state) {
    CallExport(e);
    if (++since_reset == kIterationsBetweenResets) {
      test_harness::Reset();
      since_reset = 0;
    }
  }
  test_harness::SetRecording(true);
  test_harness::Reset();
}

// The stand-in's bookkeeping of one call, with the cheapest call there is.
void TimeOneStandinCall(benchmark::State& state) {
  linux_platform::UseMachine(linux_platform::Machine{});
  test_harness::SetRecording(false);
  for (auto _ : state) benchmark::DoNotOptimize(GetLastError());
  test_harness::SetRecording(true);
  test_harness::Reset();
}

std::string BenchmarkName(Export e, const MachineCase& machine) { return std::string(ExportName(e)) + "/" + machine.label; }

std::string Nanoseconds(double ns) {
  char text[32];
  if (ns >= 1e6) {
    std::snprintf(text, sizeof text, "%.2f ms", ns / 1e6);
  } else if (ns >= 1e3) {
    std::snprintf(text, sizeof text, "%.1f us", ns / 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.0f ns", ns);
  }
  return text;
}

std::string Multiple(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2fx", value);
  return text;
}

void PrintRow(const std::vector<std::string>& cells) {
  std::printf("|");
  for (const std::string& cell : cells) std::printf(" %s |", cell.c_str());
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<MachineCase> machines;
  const std::vector<Export> all = {Export::ComputerName, Export::DiskSerial, Export::MacAddress, Export::Signature,
                                   Export::Report};
  machines.push_back({"sample", SampleMachine(), all});
  machines.push_back({"large", LargeMachine(), all});
  machines.push_back({"large, USB NIC", LargeMachineWithUsbAdapter(), {Export::MacAddress, Export::Signature}});
  machines.push_back({"large, no disk serial", LargeMachineWithoutDiskSerial(), {Export::DiskSerial, Export::Signature}});

  // Untimed: one recorded call of each export on each machine.
  std::map<std::string, Measured> measured;
  for (const MachineCase& machine : machines) {
    for (Export e : machine.exports) {
      linux_platform::UseMachine(machine.machine);
      const CountedRun run = CountPlatformCalls([e] { CallExport(e); });
      measured[BenchmarkName(e, machine)] = {run.calls, NeededCalls(e, machine.machine, run.debug_messages)};
    }
  }

  benchmark::RegisterBenchmark("one stand-in call (GetLastError)", TimeOneStandinCall);
  for (const MachineCase& machine : machines) {
    for (Export e : machine.exports) {
      benchmark::RegisterBenchmark(BenchmarkName(e, machine).c_str(), TimeExport, &machine.machine, e);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TimeCollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double one_call = reporter.Nanoseconds("one stand-in call (GetLastError)");
  std::printf("\n### Native, over the stand-in: time and platform calls per export\n\n");
  std::printf("One stand-in call (GetLastError, recording off) costs %s; the last column is the time\n"
              "divided by (platform calls x that cost).\n\n",
              Nanoseconds(one_call).c_str());
  PrintRow({"export", "machine", "time per call", "platform calls", "floor", "beyond the floor",
            "time / calls"});
  std::printf("|---|---|---:|---:|---:|---|---:|\n");
  for (const MachineCase& machine : machines) {
    for (Export e : machine.exports) {
      const std::string name = BenchmarkName(e, machine);
      const Measured& m = measured[name];
      const double ns = reporter.Nanoseconds(name);
      const uint64_t calls = Total(m.calls);
      PrintRow({ExportName(e), machine.label, ns > 0 ? Nanoseconds(ns) : "not run", std::to_string(calls),
                std::to_string(Total(m.needed)), Difference(m.calls, m.needed),
                ns > 0 && calls > 0 && one_call > 0 ? Multiple(ns / (static_cast<double>(calls) * one_call)) : "-"});
    }
  }

  // Per machine, every call name: made (floor) by each export.
  for (const MachineCase& machine : machines) {
    std::set<std::string> names;
    for (Export e : machine.exports) {
      for (const auto& entry : measured[BenchmarkName(e, machine)].calls) names.insert(entry.first);
      for (const auto& entry : measured[BenchmarkName(e, machine)].needed) names.insert(entry.first);
    }
    std::printf("\n### Platform calls by name, machine \"%s\": made (floor)\n\n", machine.label.c_str());
    std::vector<std::string> heading = {"call"};
    for (Export e : machine.exports) heading.push_back(ExportName(e));
    PrintRow(heading);
    std::printf("|---|");
    for (size_t i = 0; i < machine.exports.size(); ++i) std::printf("---:|");
    std::printf("\n");
    for (const std::string& name : names) {
      std::vector<std::string> row = {name};
      for (Export e : machine.exports) {
        const Measured& m = measured[BenchmarkName(e, machine)];
        const auto made = m.calls.count(name) ? m.calls.at(name) : 0;
        const auto needed = m.needed.count(name) ? m.needed.at(name) : 0;
        row.push_back(made == 0 && needed == 0 ? "" : std::to_string(made) + " (" + std::to_string(needed) + ")");
      }
      PrintRow(row);
    }
  }
  return 0;
}
