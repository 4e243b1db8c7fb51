// velquor capture on Windows: this machine, read with the calls the
// library makes, as a profile for --machine (the Linux build writes the
// machine it models instead, machine_option.h).
#pragma once

#include <string>

// The profile text, or "" and a one-line error in `error`.
std::string CaptureLiveMachine(std::string& error);
