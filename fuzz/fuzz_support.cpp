#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

#include "robustness/export_runs.h"
#include "robustness/result_forms.h"
#include "test_harness/control.h"

void FuzzCheck(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "broken promise: %s\n", what.c_str());
  std::abort();
}

void CheckNothingOutstanding(const char* after) {
  const std::string outstanding = test_harness::Outstanding();
  FuzzCheck(outstanding.empty(), std::string("after ") + after + ": " + outstanding);
}

std::vector<ExportRun> CheckEveryExport() {
  std::vector<ExportRun> runs;
  for (Export e : kAllExports) {
    test_harness::Reset();
    const ExportRun run = RunExport(e);
    const std::string name = ExportName(e);
    FuzzCheck(run.result == 0, name + " answered " + std::to_string(run.result));
    FuzzCheck(run.guards_intact, name + " wrote outside the caller's buffer");
    FuzzCheck(run.untouched_behind_text, name + " wrote behind its text's terminator");
    FuzzCheck(run.caller_text_kept, name + " did not keep the caller's text");
    CheckNothingOutstanding(name.c_str());
    switch (e) {
      case Export::Serial:
        FuzzCheck(run.texts[0].size() <= 63 && run.texts[1].size() <= 63, "a disk text longer than 63 characters");
        break;
      case Export::Mac:
        FuzzCheck(run.texts[0].empty() || IsMacText(run.texts[0]), "MAC text \"" + run.texts[0] + "\"");
        break;
      case Export::ComputerName:
        FuzzCheck(run.texts[0].size() <= 15, "a computer name longer than 15 characters");
        break;
      case Export::Signature:
        FuzzCheck(IsSignatureText(run.texts[0]), "signature \"" + run.texts[0] + "\"");
        break;
      case Export::Report: {
        const std::string& report = run.texts[0];
        FuzzCheck(report.size() <= 4514, "a report of " + std::to_string(report.size()) + " characters");
        FuzzCheck(report.empty() || report.back() == '\n', "a report whose last line has no line feed");
        break;
      }
    }
    runs.push_back(run);
  }
  return runs;
}
