// Google Benchmark's console table as usual, plus each benchmark's time per
// iteration kept for the tables printed after the run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class TimeCollectingReporter : public benchmark::ConsoleReporter {
 public:
  // Plain text without colour codes, so that the output reads the same in
  // a terminal, a pipe or a log file.
  TimeCollectingReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override;

  // Real time per iteration in nanoseconds: the median over repetitions
  // when there were any; 0 when the benchmark did not run.
  double Nanoseconds(const std::string& name) const;

 private:
  std::map<std::string, std::vector<double>> times_;
  std::map<std::string, double> medians_;
};
