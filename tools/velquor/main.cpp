// velquor: prints what libVelquor finds out about this machine.
//
//   velquor [--json] [--debug] [--machine PROFILE | --root DIR] [--] COMMAND
//   COMMAND: name | serial | mac | signature | report | all | explain | capture | help
#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"
#include "debug_capture.h"
#include "explain.h"
#include "json_output.h"
#include "library_version.h"
#include "machine_option.h"
#include "results.h"

#ifndef VELQUOR_VERSION
// Used only when the build passes no version of its own.
#define VELQUOR_VERSION "0"
#endif

namespace {

// The exit codes: 2 covers a bad command line, a machine that cannot be selected and a failed
// capture; 3 means that a library call failed after the results were printed.
constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
constexpr int kExitCallFailed = 3;

// One line on standard error, or one JSON object there under --json.
int Fail(bool json, const std::string& message, int code) {
  if (json) {
    WriteJsonError(stderr, message);
  } else {
    std::fprintf(stderr, "velquor: %s\n", message.c_str());
  }
  // Handing the code back lets a caller report and leave in one return statement.
  return code;
}

void PrintVersions() {
  std::printf("velquor %s\n", VELQUOR_VERSION);
  const std::string library = LibraryVersion();
  std::printf("libVelquor %s\n", library.empty() ? "(version unknown)" : library.c_str());
}

int Explain(const CommandLine& line, const DebugCapture& capture) {
  const Explanation explanation = ExplainSignature(capture);
  // Read only after ExplainSignature has run, so that messages from its calls are included.
  const std::vector<std::string> messages = capture.Messages();
  if (line.json) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    if (line.debug) out["debug"] = DebugJson(messages);
    out["explanation"] = ExplanationJson(explanation);
    WriteJson(stdout, out);
  } else {
    PrintExplanation(explanation);
    if (line.debug) PrintDebugLines(messages);
  }
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line;
  const std::string error = ParseCommandLine(argc, argv, line);
  // The parser has filled line as far as it got, and its json flag decides the form of the error.
  if (!error.empty()) return Fail(line.json, error, kExitUsage);
  // Help and version are answered before a machine is selected, so they work even with a profile
  // that cannot be read.
  if (line.action == CommandLine::Action::Help) {
    std::fputs(UsageText(), stdout);
    return kExitOk;
  }
  if (line.action == CommandLine::Action::Version) {
    PrintVersions();
    return kExitOk;
  }

  // Must come before the capture and before any probe, since both describe the machine selected
  // here.
  const std::string machine_error = SelectMachine(line.machine, line.root);
  if (!machine_error.empty()) return Fail(line.json, machine_error, kExitUsage);
  if (line.action == CommandLine::Action::Capture) {
    std::string capture_error;
    const std::string profile = CaptureMachine(capture_error);
    if (!capture_error.empty()) return Fail(line.json, capture_error, kExitUsage);
    std::fputs(profile.c_str(), stdout);
    return kExitOk;
  }

  // Made before the probes and read after them; Explain gets the same object.
  DebugCapture capture;
  if (line.action == CommandLine::Action::Explain) return Explain(line, capture);

  Results results;
  const bool ok = CollectResults(line.probes, results);
  const std::vector<std::string> messages = capture.Messages();

  if (line.json) {
    nlohmann::ordered_json out = ResultsJson(line.probes, results);
    if (line.debug) out["debug"] = DebugJson(messages);
    // The report's lines once more, split into fields, next to the members that ResultsJson made.
    if (line.probes.report) out["report_fields"] = ReportFieldsJson(ReportLines(results.report));
    WriteJson(stdout, out);
  } else {
    // A null pointer tells PrintPlain that no debug lines are wanted.
    PrintPlain(line.probes, line.command == "all", results, line.debug ? &messages : nullptr);
  }
  // Flushed first so that the results come before the error line when both streams go to the same
  // place.
  std::fflush(stdout);
  // A failed call does not hold back the other results; they are already printed, and only the
  // exit code and this message tell of it.
  if (!ok) return Fail(line.json, "a library call returned an error", kExitCallFailed);
  return kExitOk;
}
