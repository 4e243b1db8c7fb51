// The machines whose answers are frozen in answers.inc: every profile and
// fixture in profiles/, the large machines of the benchmarks, and small
// machines built in code for the paths of the signature's fallback search
// and of the adapter list's buffer sizes.
#pragma once

#include <string>
#include <vector>

#include "machine/machine.h"

struct GoldenMachine {
  std::string label;
  linux_platform::Machine machine;
};

std::vector<GoldenMachine> GoldenMachines();

// The profile files the table covers, relative to profiles/.
std::vector<std::string> GoldenProfileFiles();
