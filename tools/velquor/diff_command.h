// velquor diff A B: loads the two profiles in turn, asks the library on
// each, and prints what machine_diff.h finds.
#pragma once

#include <string>

#include "command_line.h"

// The exit code; a profile that cannot be loaded is a one-line error in
// `error` (exit code 2).
int RunDiff(const CommandLine& line, std::string& error);
