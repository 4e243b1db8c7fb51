/*
 * Stops the fuzz run at the first broken promise: the message goes to stderr and abort() ends the
 * process, which libFuzzer reports as a crash. CheckEveryExport runs the exports one after another
 * on the machine already in use and puts each result through the checks.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

#include "robustness/export_runs.h"
#include "robustness/result_forms.h"
#include "test_harness/control.h"

void FuzzFail(const std::string& what) {
  std::fprintf(stderr, "broken promise: %s\n", what.c_str());
  std::abort();
}

void FuzzCheck(bool ok, const std::string& what) {
  if (!ok) FuzzFail(what);
}

// A string literal picks this overload, so a check that passes builds no std::string.
void FuzzCheck(bool ok, const char* what) {
  if (!ok) FuzzFail(what);
}

void CheckNothingOutstanding(const char* after) {
  const std::string outstanding = test_harness::Outstanding();
  if (!outstanding.empty()) FuzzFail(std::string("after ") + after + ": " + outstanding);
}

std::vector<ExportRun> CheckEveryExport() {
  std::vector<ExportRun> runs;
  for (Export e : kAllExports) {
    // The reset before each run and the check after it tie whatever is outstanding to the export
    // named in the message.
    test_harness::Reset();
    const ExportRun run = RunExport(e);
    const char* name = ExportName(e);
    if (run.result != 0) FuzzFail(std::string(name) + " answered " + std::to_string(run.result));
    if (!run.guards_intact) FuzzFail(std::string(name) + " wrote outside the caller's buffer");
    if (!run.untouched_behind_text) FuzzFail(std::string(name) + " wrote behind its text's terminator");
    if (!run.caller_text_kept) FuzzFail(std::string(name) + " did not keep the caller's text");
    CheckNothingOutstanding(name);
    switch (e) {
      case Export::Serial:
        FuzzCheck(run.texts[0].size() <= 63 && run.texts[1].size() <= 63, "a disk text longer than 63 characters");
        break;
      case Export::Mac:
        // An empty MAC text passes, as it is the answer when no address was found.
        if (!run.texts[0].empty() && !IsMacText(run.texts[0])) FuzzFail("MAC text \"" + run.texts[0] + "\"");
        break;
      case Export::ComputerName:
        FuzzCheck(run.texts[0].size() <= 15, "a computer name longer than 15 characters");
        break;
      case Export::Signature:
        if (!IsSignatureText(run.texts[0])) FuzzFail("signature \"" + run.texts[0] + "\"");
        break;
      case Export::Report: {
        const std::string& report = run.texts[0];
        // 4514 characters and the terminator make 4515 bytes, the room a report needs behind an
        // empty text.
        if (report.size() > 4514) FuzzFail("a report of " + std::to_string(report.size()) + " characters");
        FuzzCheck(report.empty() || report.back() == '\n', "a report whose last line has no line feed");
        break;
      }
    }
    runs.push_back(run);
  }
  return runs;
}
