// What the user asked of the tool, read from its arguments.
#pragma once

#include <optional>
#include <string>

struct Probes {
  bool name = false, serial = false, mac = false, signature = false, report = false;
};

struct CommandLine {
  enum class Action { Run, Explain, Help, Version, Capture, Diff };
  Action action = Action::Run;
  std::string command;  // as typed: name, serial, mac, signature, report, all, explain, capture or diff
  Probes probes;        // what the command runs
  bool json = false;
  bool debug = false;
  std::optional<std::string> machine;  // --machine PROFILE
  std::optional<std::string> root;     // --root DIR
  bool redact = false;                 // capture --redact
  std::optional<std::string> redact_key;  // --redact-key TEXT
  std::string diff_a, diff_b;          // diff A B
};

// Reads the arguments with CLI11: options and the command in any order;
// --help and --version (and the command help) win over everything else, and
// "--" ends the options. Returns "" or a one-line error (without the
// "velquor: " prefix). `out.json` tells whether --json or -j came before
// "--", so that the error can be written as JSON.
std::string ParseCommandLine(int argc, const char* const* argv, CommandLine& out);

// The text of --help.
const char* UsageText();
