// --fresh-load: the cost of loading each of two builds of the library in a
// fresh process, round after round, the order turning from round to round.
#pragma once

#include <string>

// Runs `probe` (velquor_load_probe.exe) `rounds` times for each DLL, with
// the export's first call and a second one when `first_export` is not
// empty, and prints the medians side by side. Returns false when a child failed.
bool RunFreshLoads(const std::string& probe, const std::string& before, const std::string& now,
                   const std::string& first_export, int rounds);
