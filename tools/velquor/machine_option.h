// --machine PROFILE: which machine the tool describes. Only the Linux build,
// which runs over the machine stand-in, can describe another machine.
#pragma once

#include <string>

// Empty on success, else a one-line error.
std::string SelectMachine(const std::string& profile_path);
// The profile used when --machine is not given (empty: none).
std::string DefaultMachineProfile();
bool MachineOptionSupported();
