// The robustness tests run on the sample machine and on the rich profiles.
// For each, what a caller sees on a clean run, and what else the disk
// chain may fall back to when a platform call fails on the way.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "machine/machine.h"

struct MachineAnswers {
  std::string profile;  // file name under profiles/
  std::string serial;
  std::string model;
  std::string mac;
  std::string computer_name;
  // The report behind the caller's text.
  std::string report;
  // Serial and model pairs of the other drives and strategies that a
  // failure can leave as the answer.
  std::vector<std::pair<std::string, std::string>> fallback_disks;
};

const std::vector<MachineAnswers>& ProfilesUnderTest();

linux_platform::Machine LoadMachine(const MachineAnswers& answers);

// The MAC texts of every adapter the machine can list.
std::set<std::string> AdapterMacTexts(const linux_platform::Machine& machine);

// Every signature that a fault can leave: the digest of each serial the
// disk chain can answer (or none) joined with each adapter's MAC text (or
// none).
std::set<std::string> PossibleSignatures(const MachineAnswers& answers, const linux_platform::Machine& machine);
