// What the user asked of the tool, read from its arguments.
#pragma once

#include <optional>
#include <string>

struct Probes {
  bool name = false, serial = false, mac = false, signature = false, report = false;
};

struct CommandLine {
  enum class Action { Run, Explain, Help, Version, Capture };
  Action action = Action::Run;
  std::string command;  // as typed: name, serial, mac, signature, report, all, explain or capture
  Probes probes;        // what the command runs
  bool json = false;
  bool debug = false;
  std::optional<std::string> machine;  // --machine PROFILE
  std::optional<std::string> root;     // --root DIR
};

// Reads the arguments left to right; --help and --version win over
// anything after them, and "--" ends the options. Returns "" or a one-line
// error (without the "velquor: " prefix). `out.json` tells whether --json
// or -j came before any error, so that the error can be written as JSON.
std::string ParseCommandLine(int argc, const char* const* argv, CommandLine& out);

// The text of --help.
const char* UsageText();
