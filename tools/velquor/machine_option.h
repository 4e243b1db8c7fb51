// Which machine the tool describes. The Linux build describes the machine
// it runs on, or on purpose the machine of a JSON profile (--machine) or of
// a Linux tree (--root); the Windows build always the machine it runs on.
#pragma once

#include <optional>
#include <string>

// Makes the library see the chosen machine: the --machine profile, or the
// live machine below the --root folder, when one is given; else the machine
// the tool runs on. Returns "" or a one-line error.
std::string SelectMachine(const std::optional<std::string>& profile, const std::optional<std::string>& root);

// The machine chosen by SelectMachine as a JSON profile (what `velquor
// capture` prints), or "" and a one-line error in `error`.
std::string CaptureMachine(std::string& error);
