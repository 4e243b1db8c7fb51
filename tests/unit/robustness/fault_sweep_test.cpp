// Every platform call of every export, made to fail in turn. A library that
// lives inside a host's process must absorb each failure: the export still
// answers 0, nothing stays open, nothing is written outside the caller's
// buffer, and the caller sees one of the answers that such a failure can
// leave.
#include <gtest/gtest.h>

#include <cctype>
#include <iostream>
#include <set>
#include <sstream>
#include <tuple>

#include "robustness/export_runs.h"
#include "robustness/fault_plan.h"
#include "robustness/machine_answers.h"
#include "robustness/result_forms.h"
#include "test_harness/control.h"

namespace {

using SweepParam = std::tuple<size_t, Export>;

class FaultSweep : public ::testing::TestWithParam<SweepParam> {
 protected:
  const MachineAnswers& answers() const { return ProfilesUnderTest()[std::get<0>(GetParam())]; }
  Export exported() const { return std::get<1>(GetParam()); }
};

// What may be said of one answer given under a fault, for one export.
// Empty when the answer is one that the failure can leave.
std::string DegradedAnswerProblem(Export e, const MachineAnswers& answers, const linux_platform::Machine& machine,
                                  const ExportRun& clean, const ExportRun& run, const test_harness::Call& failed) {
  std::ostringstream problem;
  switch (e) {
    case Export::Serial: {
      const std::pair<std::string, std::string> disk{run.texts[0], run.texts[1]};
      if (disk == std::make_pair(clean.texts[0], clean.texts[1])) return "";
      if (disk.first.empty()) return "";  // the chain found no serial
      for (const auto& fallback : answers.fallback_disks) {
        if (disk == fallback) return "";
      }
      problem << "serial and model \"" << disk.first << "\", \"" << disk.second << "\" come from no drive";
      return problem.str();
    }
    case Export::Mac: {
      const std::string& mac = run.texts[0];
      if (mac.empty()) return "";
      if (!IsMacText(mac)) return "\"" + mac + "\" is no MAC text";
      if (AdapterMacTexts(machine).count(mac) == 0) return "\"" + mac + "\" is no adapter's address";
      return "";
    }
    case Export::ComputerName: {
      const std::string& name = run.texts[0];
      if (failed.name == "GetComputerNameA") {
        if (!name.empty()) return "a failed GetComputerNameA still gave \"" + name + "\"";
        const std::vector<std::string> expected = {"GetComputerName Error  " +
                                                   std::to_string(FailureCodeFor(failed.name)) + "\n"};
        if (test_harness::DebugMessages() != expected) return "the failure was not reported as \"" + expected[0] + "\"";
        return "";
      }
      if (name != clean.texts[0]) return "\"" + name + "\" differs from the computer name";
      return "";
    }
    case Export::Signature: {
      const std::string& signature = run.texts[0];
      if (!IsSignatureText(signature)) return "\"" + signature + "\" is no signature";
      if (PossibleSignatures(answers, machine).count(signature) == 0) {
        return signature + " digests no serial and MAC text of this machine";
      }
      return "";
    }
    case Export::Report: return ReportFormProblem(clean.texts[0], run.texts[0], failed.name);
  }
  return "unknown export";
}

}  // namespace

TEST_P(FaultSweep, EachPlatformCallFailingInTurnIsAbsorbed) {
  const linux_platform::Machine machine = LoadMachine(answers());
  linux_platform::UseMachine(machine);
  const ExportRun clean = RunExport(exported());
  const std::vector<test_harness::Call> clean_calls = test_harness::Calls();
  ASSERT_EQ(clean.result, 0);
  ASSERT_TRUE(clean.guards_intact && clean.untouched_behind_text && clean.caller_text_kept) << Describe(clean);
  ASSERT_EQ(test_harness::Outstanding(), "");
  ASSERT_FALSE(clean_calls.empty());

  for (size_t k = 1; k <= clean_calls.size(); ++k) {
    const test_harness::Call& target = clean_calls[k - 1];
    linux_platform::UseMachine(machine);
    test_harness::FailCallNumber(k, FailureCodeFor(target.name));
    const ExportRun run = RunExport(exported());
    const std::vector<test_harness::Call> calls = test_harness::Calls();
    SCOPED_TRACE("call " + std::to_string(k) + " (" + target.name + ") failing: " + Describe(run));

    // The fault reached the call it was meant for.
    ASSERT_GE(calls.size(), k);
    EXPECT_EQ(calls[k - 1].name, target.name);
    EXPECT_TRUE(calls[k - 1].failed);

    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(test_harness::Outstanding(), "");
    EXPECT_TRUE(run.guards_intact);
    EXPECT_TRUE(run.untouched_behind_text);
    EXPECT_TRUE(run.caller_text_kept);
    EXPECT_EQ(DegradedAnswerProblem(exported(), answers(), machine, clean, run, target), "");
    if (HasFailure()) break;  // one fault explained is enough; the rest would repeat it
  }
  std::cout << "[ sweep    ] " << ExportName(exported()) << " on " << answers().profile << ": " << clean_calls.size()
            << " faults injected\n";
  RecordProperty("faults_injected", static_cast<int>(clean_calls.size()));
}

INSTANTIATE_TEST_SUITE_P(EveryExportOnEveryProfile, FaultSweep,
                         ::testing::Combine(::testing::Range<size_t>(0, ProfilesUnderTest().size()),
                                            ::testing::ValuesIn(kAllExports)),
                         [](const ::testing::TestParamInfo<SweepParam>& info) {
                           std::string profile = ProfilesUnderTest()[std::get<0>(info.param)].profile;
                           std::string name;
                           for (char c : profile.substr(0, profile.find('.'))) name += std::isalnum(c) ? c : '_';
                           return name + "_" + ExportName(std::get<1>(info.param));
                         });
