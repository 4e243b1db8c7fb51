/*
 * Passes each batch of runs on to the console table and keeps the error-free times under the run
 * name, for lookup after the run.
 */
#include "bench_reporter.h"

#include <algorithm>

namespace {

// A time of 2.5 in microseconds becomes 2.5 / 1e6 * 1e9 = 2500.
double InNanoseconds(const benchmark::BenchmarkReporter::Run& run) {
  return run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
}

}  // namespace

void TimeCollectingReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.error_occurred) continue;
    if (run.run_type == Run::RT_Iteration) {
      times_[run.run_name.str()].push_back(InNanoseconds(run));
    } else if (run.aggregate_name == "median") {
      medians_[run.run_name.str()] = InNanoseconds(run);
    }
  }
}

double TimeCollectingReporter::Nanoseconds(const std::string& name) const {
  const auto median = medians_.find(name);
  if (median != medians_.end()) return median->second;
  const auto found = times_.find(name);
  if (found == times_.end() || found->second.empty()) return 0.0;
  std::vector<double> values = found->second;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  // With an even count the two middle values are averaged: 10, 20, 30, 40 give 25.
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}
