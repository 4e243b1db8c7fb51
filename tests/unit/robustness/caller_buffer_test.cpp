// Each export writes into buffers of exactly the room the public header
// documents (64 and 64, 18, 16, 33, the caller's text plus 4515) and not a
// byte beyond: not past the end, and not behind the text's terminator.
#include <gtest/gtest.h>

#include <cctype>

#include "robustness/export_runs.h"
#include "robustness/machine_answers.h"
#include "sign/md5.h"
#include "standin/control.h"

namespace {

class CallerBuffers : public ::testing::TestWithParam<size_t> {
 protected:
  const MachineAnswers& answers() const { return ProfilesUnderTest()[GetParam()]; }
};

}  // namespace

TEST_P(CallerBuffers, EveryExportWritesItsAnswerAndNothingElse) {
  standin::UseMachine(LoadMachine(answers()));
  const struct {
    Export exported;
    std::vector<std::string> texts;
  } cases[] = {
      {Export::Serial, {answers().serial, answers().model}},
      {Export::Mac, {answers().mac}},
      {Export::ComputerName, {answers().computer_name}},
      {Export::Signature, {Md5HexOfText((answers().serial + "|" + answers().mac).c_str())}},
      {Export::Report, {answers().report}},
  };
  for (const auto& c : cases) {
    const ExportRun run = RunExport(c.exported);
    EXPECT_EQ(run.result, 0) << ExportName(c.exported);
    EXPECT_EQ(run.texts, c.texts) << ExportName(c.exported);
    EXPECT_TRUE(run.guards_intact) << ExportName(c.exported);
    EXPECT_TRUE(run.untouched_behind_text) << ExportName(c.exported);
    EXPECT_TRUE(run.caller_text_kept) << ExportName(c.exported);
    EXPECT_EQ(standin::Outstanding(), "") << ExportName(c.exported);
  }
}

INSTANTIATE_TEST_SUITE_P(OnEveryProfile, CallerBuffers, ::testing::Range<size_t>(0, ProfilesUnderTest().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           std::string name;
                           const std::string& profile = ProfilesUnderTest()[info.param].profile;
                           for (char c : profile.substr(0, profile.find('.'))) name += std::isalnum(c) ? c : '_';
                           return name;
                         });
