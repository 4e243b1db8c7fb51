// What every fuzz target checks after the library ran on its input. A
// broken promise stops the run with a message (libFuzzer then keeps the
// input that broke it).
#pragma once

#include <string>
#include <vector>

#include "robustness/export_runs.h"

// Stops the run with `what` when `ok` is false. A message made of parts
// is better built only once a check fails: `if (!ok) FuzzFail(...)`.
void FuzzCheck(bool ok, const std::string& what);
void FuzzCheck(bool ok, const char* what);
[[noreturn]] void FuzzFail(const std::string& what);

// Nothing that the library acquired from the stand-in is still held.
void CheckNothingOutstanding(const char* after);

// Runs all five exports on the machine being modeled with buffers of
// exactly their documented room and checks what a caller may rely on:
// 0 as the result, nothing written outside the buffers or behind the
// texts, nothing left open, and answers of the documented forms. Gives
// the runs, in the order of kAllExports.
std::vector<ExportRun> CheckEveryExport();
