// velquor: prints what libVelquor finds out about this machine.
//
//   velquor [--json] [--debug] [--machine PROFILE | --root DIR] [--] COMMAND
//   COMMAND: name | serial | mac | signature | report | all | explain | capture | help
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "debug_capture.h"
#include "explain.h"
#include "json_output.h"
#include "library_version.h"
#include "machine_option.h"
#include "report_fields.h"
#include "results.h"

#ifndef VELQUOR_VERSION
#define VELQUOR_VERSION "0"
#endif

namespace {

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
  return code;
}

// The report's text into the tool's report buffer, which has the room of
// every report.
void CopyReportText(const std::string& text, Results& results) {
  const size_t length = std::min(text.size(), sizeof results.report - 1);
  std::memcpy(results.report, text.data(), length);
  results.report[length] = '\0';
}

void PrintVersions() {
  std::printf("velquor %s\n", VELQUOR_VERSION);
  const std::string library = LibraryVersion();
  std::printf("libVelquor %s\n", library.empty() ? "(version unknown)" : library.c_str());
}

// The library explains its own signature, in the one call that made it.
int Explain(const CommandLine& line, const DebugCapture& capture) {
  const std::optional<Explanation> explanation = ExplainSignature();
  if (!explanation) return Fail(line.json, "a library call returned an error", kExitCallFailed);
  const std::vector<std::string> messages = capture.Messages();
  if (line.json) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    if (line.debug) out["debug"] = DebugJson(messages);
    out["explanation"] = ExplanationJson(*explanation);
    WriteJson(stdout, out);
  } else {
    PrintExplanation(*explanation);
    if (line.debug) PrintDebugLines(messages);
  }
  return kExitOk;
}

// Under --json the report and its fields come from one call of the
// library, which gives both; the plain layout needs the report alone.
bool CollectJsonResults(const Probes& probes, Results& results, std::optional<ReportWithFields>& report) {
  Probes others = probes;
  others.report = false;
  bool ok = CollectResults(others, results);
  if (probes.report) {
    report = ReadReportFields();
    ok &= report.has_value();
    if (report) CopyReportText(report->text, results);
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line;
  const std::string error = ParseCommandLine(argc, argv, line);
  if (!error.empty()) return Fail(line.json, error, kExitUsage);
  if (line.action == CommandLine::Action::Help) {
    std::fputs(UsageText(), stdout);
    return kExitOk;
  }
  if (line.action == CommandLine::Action::Version) {
    PrintVersions();
    return kExitOk;
  }

  const std::string machine_error = SelectMachine(line.machine, line.root);
  if (!machine_error.empty()) return Fail(line.json, machine_error, kExitUsage);
  if (line.action == CommandLine::Action::Capture) {
    std::string capture_error;
    const std::string profile = CaptureMachine(capture_error);
    if (!capture_error.empty()) return Fail(line.json, capture_error, kExitUsage);
    std::fputs(profile.c_str(), stdout);
    return kExitOk;
  }

  DebugCapture capture;
  if (line.action == CommandLine::Action::Explain) return Explain(line, capture);

  Results results;
  std::optional<ReportWithFields> report;
  const bool ok = line.json ? CollectJsonResults(line.probes, results, report) : CollectResults(line.probes, results);
  const std::vector<std::string> messages = capture.Messages();

  if (line.json) {
    nlohmann::ordered_json out = ResultsJson(line.probes, results, report ? &report->fields : nullptr);
    if (line.debug) out["debug"] = DebugJson(messages);
    if (line.probes.report) out["report_fields"] = ReportFieldsJson(report ? report->fields : ReportFields());
    WriteJson(stdout, out);
  } else {
    PrintPlain(line.probes, line.command == "all", results, line.debug ? &messages : nullptr);
  }
  std::fflush(stdout);
  if (!ok) return Fail(line.json, "a library call returned an error", kExitCallFailed);
  return kExitOk;
}
