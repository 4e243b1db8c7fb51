// The fault sweep on the real DLL and Wine's real services: the DLL's
// import table is patched so that, for each export, its first platform
// call fails, then its second, and so on to its last. Each run must still
// answer 0, write nothing outside the caller's buffers, and leave the
// process with as many open handles as before it.
//
// A path that a failure opens up may be the first in the process to use
// some service, and Wine may then keep a handle of its own for the rest of
// the process. So when a run leaves one handle more, it runs once again
// with the same failure: a leak adds a handle every time, Wine's own
// set-up only the first time. Such set-ups are counted and bounded.
#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "../unit/robustness/guarded_buffer.h"
#include "failing_imports.h"
#include "process_measures.h"
#include "wine_support.h"

namespace {

// Handles that Wine may keep for itself over one export's sweep.
constexpr int kWineSetUpBound = 2;

struct ExportCall {
  const char* name;
  // Calls the export with buffers of exactly the documented room; false
  // when a byte outside them changed or its answer was not 0.
  bool (*run)(std::string& answer);
};

bool RunSerial(std::string& answer) {
  GuardedBuffer serial(64), model(64);
  const int result = Dll().HD_GetHDSerial(serial.data(), model.data());
  answer = serial.Text() + " / " + model.Text();
  return result == 0 && serial.GuardsIntact() && model.GuardsIntact() && serial.UntouchedBehindText() &&
         model.UntouchedBehindText();
}

bool RunMac(std::string& answer) {
  GuardedBuffer buffer(18);
  const int result = Dll().HD_GetMACAddr(buffer.data());
  answer = buffer.Text();
  return result == 0 && buffer.GuardsIntact() && buffer.UntouchedBehindText();
}

bool RunName(std::string& answer) {
  GuardedBuffer buffer(16);
  const int result = Dll().HD_GetComputerName(buffer.data());
  answer = buffer.Text();
  return result == 0 && buffer.GuardsIntact() && buffer.UntouchedBehindText();
}

bool RunSignature(std::string& answer) {
  GuardedBuffer buffer(33);
  const int result = Dll().HD_Velquor(buffer.data());
  answer = buffer.Text();
  return result == 0 && buffer.GuardsIntact() && buffer.UntouchedBehindText() && answer.size() == 32;
}

bool RunReport(std::string& answer) {
  const std::string caller_text = "Host notes: ";
  GuardedBuffer buffer(caller_text.size() + 4515, caller_text);
  const int result = Dll().SYS_GetUserPCInfo(buffer.data());
  answer = buffer.Text();
  return result == 0 && buffer.GuardsIntact() && buffer.UntouchedBehindText() &&
         answer.compare(0, caller_text.size(), caller_text) == 0;
}

const ExportCall kExports[] = {
    {"HD_GetHDSerial", RunSerial}, {"HD_GetMACAddr", RunMac},      {"HD_GetComputerName", RunName},
    {"HD_Velquor", RunSignature},  {"SYS_GetUserPCInfo", RunReport},
};

class IatSweep : public ::testing::TestWithParam<ExportCall> {
 protected:
  static void SetUpTestSuite() {
    const std::vector<std::string> patched = failing_imports::Install(Dll().module);
    std::cout << "[ patched  ] " << patched.size() << " imports:";
    for (const std::string& name : patched) std::cout << ' ' << name;
    std::cout << "\n";
  }
  static void TearDownTestSuite() { failing_imports::Uninstall(); }
};

}  // namespace

TEST_P(IatSweep, EachPlatformCallFailingInTurnLeavesNoHandleOpen) {
  const ExportCall& call = GetParam();
  std::string answer;
  // A first run lets Wine set up what it keeps for the process (COM, WMI).
  failing_imports::FailCallNumber(0);
  ASSERT_TRUE(call.run(answer)) << answer;
  failing_imports::FailCallNumber(0);
  ASSERT_TRUE(call.run(answer)) << answer;
  const std::vector<std::string> clean_calls = failing_imports::Calls();
  ASSERT_FALSE(clean_calls.empty());
  const HandleCount before = CountOpenHandles();
  uint64_t handles = before.count;
  int wine_set_ups = 0;

  for (uint64_t k = 1; k <= clean_calls.size(); ++k) {
    failing_imports::FailCallNumber(k);
    const bool ok = call.run(answer);
    SCOPED_TRACE("call " + std::to_string(k) + " (" + clean_calls[k - 1] + ") failing, answer \"" + answer + "\"");
    EXPECT_TRUE(ok);
    EXPECT_EQ(failing_imports::FailedCall(), clean_calls[k - 1]);
    const uint64_t after = CountOpenHandles().count;
    if (after != handles) {
      failing_imports::FailCallNumber(k);
      EXPECT_TRUE(call.run(answer));
      EXPECT_EQ(CountOpenHandles().count, after) << "the same failure again took another handle: a leak";
      handles = after;
      ++wine_set_ups;
    }
    if (HasFailure()) break;
  }
  EXPECT_LE(wine_set_ups, kWineSetUpBound);
  EXPECT_LE(handles, before.count + kWineSetUpBound);
  failing_imports::FailCallNumber(0);
  std::cout << "[ sweep    ] " << call.name << ": " << clean_calls.size() << " faults injected; handles counted by "
            << before.measure << ": " << before.count << " before, " << handles << " after (" << wine_set_ups
            << " kept by Wine on a path first taken)\n";
  RecordProperty("faults_injected", static_cast<int>(clean_calls.size()));
}

INSTANTIATE_TEST_SUITE_P(EveryExport, IatSweep, ::testing::ValuesIn(kExports),
                         [](const ::testing::TestParamInfo<ExportCall>& info) { return info.param.name; });
