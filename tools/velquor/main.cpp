// velquor: prints what libVelquor finds out about this machine.
//
//   velquor [--json] [--debug] [--machine PROFILE] COMMAND
//   COMMAND: name | serial | mac | signature | report | all | capture | help
#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"
#include "debug_capture.h"
#include "machine_option.h"
#include "results.h"

#ifndef VELQUOR_VERSION
#define VELQUOR_VERSION "0"
#endif

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
constexpr int kExitCallFailed = 3;

int Fail(const std::string& message) {
  std::fprintf(stderr, "velquor: %s\n", message.c_str());
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line;
  const std::string error = ParseCommandLine(argc, argv, line);
  if (!error.empty()) return Fail(error);
  if (line.action == CommandLine::Action::Help) {
    std::fputs(UsageText(), stdout);
    return kExitOk;
  }
  if (line.action == CommandLine::Action::Version) {
    std::printf("velquor %s\n", VELQUOR_VERSION);
    return kExitOk;
  }

  const std::string machine_error = SelectMachine(line.machine);
  if (!machine_error.empty()) return Fail(machine_error);
  if (line.action == CommandLine::Action::Capture) {
    std::string capture_error;
    const std::string profile = CaptureMachine(capture_error);
    if (!capture_error.empty()) return Fail(capture_error);
    std::fputs(profile.c_str(), stdout);
    return kExitOk;
  }

  Results results;
  DebugCapture capture;
  const bool ok = CollectResults(line.probes, results);
  const std::vector<std::string> messages = capture.Messages();
  const std::vector<std::string>* debug = line.debug ? &messages : nullptr;

  if (line.json) {
    PrintJson(line.probes, results, debug);
  } else {
    PrintPlain(line.probes, line.command == "all", results, debug);
  }
  std::fflush(stdout);
  if (!ok) {
    std::fprintf(stderr, "velquor: a library call returned an error\n");
    return kExitCallFailed;
  }
  return kExitOk;
}
