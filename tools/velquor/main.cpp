// velquor: prints what libVelquor finds out about this machine.
//
//   velquor [--json] [--debug] [--machine PROFILE | --root DIR] [--redact] [--] COMMAND
//   COMMAND: name | serial | mac | signature | report | all | explain | capture | help
//   velquor [--json] diff PROFILE_A PROFILE_B
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "debug_capture.h"
#include "diff_command.h"
#include "explain.h"
#include "json_output.h"
#include "library_version.h"
#include "machine_option.h"
#include "redaction.h"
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

void PrintVersions(bool json) {
  const std::string library = LibraryVersion();
  if (json) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["tool_version"] = VELQUOR_VERSION;
    out["library_version"] = library.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(library);
    WriteJson(stdout, out);
    return;
  }
  std::printf("velquor %s\n", VELQUOR_VERSION);
  std::printf("libVelquor %s\n", library.empty() ? "(version unknown)" : library.c_str());
}

void PrintUsage(bool json) {
  if (json) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["usage"] = UsageText();
    WriteJson(stdout, out);
  } else {
    std::fputs(UsageText(), stdout);
  }
}

// The machine as a profile; with --redact its identifying texts replaced.
int Capture(const CommandLine& line) {
  std::string error;
  std::string profile = CaptureMachine(error);
  if (!error.empty()) return Fail(line.json, error, kExitUsage);
  if (line.redact) {
    const RedactionKey key = line.redact_key ? RedactionKeyFromSecret(*line.redact_key) : RandomRedactionKey();
    const nlohmann::ordered_json redacted = RedactProfile(nlohmann::ordered_json::parse(profile), key);
    profile = redacted.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  }
  std::fputs(profile.c_str(), stdout);
  return kExitOk;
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
    PrintUsage(line.json);
    return kExitOk;
  }
  if (line.action == CommandLine::Action::Version) {
    PrintVersions(line.json);
    return kExitOk;
  }
  if (line.action == CommandLine::Action::Diff) {
    std::string diff_error;
    const int code = RunDiff(line, diff_error);
    if (!diff_error.empty()) return Fail(line.json, diff_error, code);
    return code;
  }

  const std::string machine_error = SelectMachine(line.machine, line.root);
  if (!machine_error.empty()) return Fail(line.json, machine_error, kExitUsage);
  if (line.action == CommandLine::Action::Capture) return Capture(line);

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
