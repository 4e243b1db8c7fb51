// The fault sweep on the real DLL and Wine's real services: the DLL's
// import table is patched so that, for each export, its first platform
// call fails, then its second, and so on to its last. Each run must still
// answer 0, write nothing outside the caller's buffers, and leave the
// process with as many open handles as before it.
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

  for (uint64_t k = 1; k <= clean_calls.size(); ++k) {
    failing_imports::FailCallNumber(k);
    const bool ok = call.run(answer);
    SCOPED_TRACE("call " + std::to_string(k) + " (" + clean_calls[k - 1] + ") failing, answer \"" + answer + "\"");
    EXPECT_TRUE(ok);
    EXPECT_EQ(failing_imports::FailedCall(), clean_calls[k - 1]);
    EXPECT_EQ(CountOpenHandles().count, before.count);
    if (HasFailure()) break;
  }
  failing_imports::FailCallNumber(0);
  std::cout << "[ sweep    ] " << call.name << ": " << clean_calls.size() << " faults injected; handles counted by "
            << before.measure << ": " << before.count << "\n";
  RecordProperty("faults_injected", static_cast<int>(clean_calls.size()));
}

INSTANTIATE_TEST_SUITE_P(EveryExport, IatSweep, ::testing::ValuesIn(kExports),
                         [](const ::testing::TestParamInfo<ExportCall>& info) { return info.param.name; });
