/*
 * Runs the exports in kAllExports on the golden machines and turns what callers see into rows,
 * which can be compared with the frozen table or printed as its C++ source. CurrentAnswers works
 * through shared state, the machine in use and the harness's records, so it copies each row out
 * before the next reset. AsTableSource prints rows through Literal and List in the field order of
 * GoldenAnswer, because FrozenAnswers includes that text as aggregate initialisers.
 */
#include "golden/golden_answers.h"

#include <cstdio>

#include "golden/golden_machines.h"
#include "robustness/export_runs.h"
#include "test_harness/control.h"

using namespace std::string_literals;

const std::vector<GoldenAnswer>& FrozenAnswers() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<GoldenAnswer> answers = {
#include "golden/answers.inc"
  };
  return answers;
}

std::vector<GoldenAnswer> CurrentAnswers() {
  std::vector<GoldenAnswer> answers;
  for (const GoldenMachine& m : GoldenMachines()) {
    for (Export e : kAllExports) {
      // A fresh machine for each export: the adapter list's growth and the
      // process state that calls change start over.
      linux_platform::UseMachine(m.machine);
      test_harness::Reset();
      const ExportRun run = RunExport(e);
      GoldenAnswer answer;
      answer.machine = m.label;
      answer.exported = ExportName(e);
      answer.result = run.result;
      answer.texts = run.texts;
      answer.debug_lines = test_harness::DebugMessages();
      answer.buffers_clean = run.guards_intact && run.untouched_behind_text && run.caller_text_kept;
      answer.outstanding = test_harness::Outstanding();
      answers.push_back(answer);
    }
  }
  // Puts an empty machine in place, so that code running afterwards does not see the last golden
  // one.
  linux_platform::UseMachine(linux_platform::Machine{});
  return answers;
}

namespace {

// A C++ string literal with the `s` suffix, so that every byte survives:
// printable ASCII as it is, everything else as a three-digit octal escape.
std::string Literal(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '?') {
      // Escaped so that two question marks in a row cannot begin a trigraph.
      out += "\\?";
    } else if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      // An octal escape takes at most three digits, so a digit that follows stays separate: byte 1
      // before '2' gives \0012, read back as \001 and then 2.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      out += escape;
    }
  }
  return out + "\"s";
}

std::string List(const std::vector<std::string>& texts, const char* indent) {
  if (texts.empty()) return "{}";
  std::string out = "{";
  for (size_t i = 0; i < texts.size(); ++i) out += (i ? ",\n"s + indent : ""s) + Literal(texts[i]);
  return out + "}";
}

}  // namespace

std::string AsTableSource(const std::vector<GoldenAnswer>& answers) {
  std::string out =
      "// Frozen answers of every export on every machine of golden_machines.cpp:\n"
      "// machine, export, result, texts, debugger lines, buffers clean, left acquired.\n"
      "// Written by velquor_unit_tests with VELQUOR_GOLDEN_WRITE=<file>; not to be\n"
      "// rewritten to make a changed answer pass.\n";
  for (const GoldenAnswer& a : answers) {
    out += "{" + Literal(a.machine) + ", " + Literal(a.exported) + ", " + std::to_string(a.result) + ",\n";
    out += " " + List(a.texts, "  ") + ",\n";
    out += " " + List(a.debug_lines, "  ") + ",\n";
    out += " "s + (a.buffers_clean ? "true" : "false") + ", " + Literal(a.outstanding) + "},\n";
  }
  return out;
}
