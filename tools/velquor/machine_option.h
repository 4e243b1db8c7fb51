// Which machine the tool describes. The Linux build runs over the machine
// stand-in: it describes the machine it runs on, or the machine of a JSON
// profile; the Windows build always describes the machine it runs on.
#pragma once

#include <optional>
#include <string>

// Makes the library see the chosen machine: the --machine profile when one
// is given, else the profile that VELQUOR_MACHINE names, else the live
// machine (below VELQUOR_LINUX_ROOT, "/" by default). Returns "" or a
// one-line error.
std::string SelectMachine(const std::optional<std::string>& profile);

// The machine chosen by SelectMachine as a JSON profile (what `velquor
// capture` prints), or "" and a one-line error in `error`.
std::string CaptureMachine(std::string& error);
