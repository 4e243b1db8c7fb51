// Hosts call the exports from many threads at once. Sixteen threads each
// call every export a thousand times, the report included; every answer
// must be the one a single thread gets, and nothing may stay open. Run
// under ThreadSanitizer (preset linux-tsan), this also shows that the calls
// share no unguarded data.
//
// The one answer that may differ is the report's, in one known way: the
// COM security that a WMI query sets belongs to the whole process, so a
// query that starts while another thread is inside COM meets
// RPC_E_TOO_LATE, as on Windows, and its section stays empty. A report may
// therefore lack its operating-system line, its disk-model line or both,
// exactly as a single thread's report does when CoInitializeSecurity
// answers RPC_E_TOO_LATE there.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "robustness/export_runs.h"
#include "robustness/machine_answers.h"
#include "standin/control.h"

namespace {

constexpr int kThreads = 16;
constexpr int kCallsPerExport = 1000;
constexpr uint32_t kRpcTooLate = 0x80010119;

// The profile with the most to share between threads: several disks and
// adapters, and a wireless first adapter whose SSID goes through the
// report's staging text.
const MachineAnswers& BusiestProfile() { return ProfilesUnderTest().back(); }

}  // namespace

TEST(ConcurrentExports, SixteenThreadsGetWhatOneThreadGets) {
  standin::UseMachine(LoadMachine(BusiestProfile()));
  standin::SetRecording(false);

  std::map<Export, ExportRun> expected;
  for (Export e : kAllExports) {
    expected[e] = RunExport(e);
    ASSERT_EQ(expected[e].result, 0) << ExportName(e);
    ASSERT_TRUE(expected[e].guards_intact) << ExportName(e);
  }
  // The reports of one thread whose first, second or both security calls
  // come too late: without the operating-system line, the disk-model line,
  // or both.
  std::map<std::string, std::string> report_forms = {{expected[Export::Report].texts[0], "complete"}};
  const struct {
    const char* form;
    std::function<void()> fault;
  } too_late[] = {
      {"without the operating-system line", [] { standin::FailOccurrence("CoInitializeSecurity", 1, kRpcTooLate); }},
      {"without the disk-model line", [] { standin::FailOccurrence("CoInitializeSecurity", 2, kRpcTooLate); }},
      {"without either WMI line", [] { standin::FailEvery("CoInitializeSecurity", kRpcTooLate); }},
  };
  for (const auto& t : too_late) {
    standin::Reset();
    t.fault();
    const ExportRun run = RunExport(Export::Report);
    ASSERT_NE(run.texts[0], expected[Export::Report].texts[0]) << t.form;
    report_forms.emplace(run.texts[0], t.form);
  }
  standin::Reset();
  ASSERT_EQ(report_forms.size(), 4u);
  std::map<std::string, std::atomic<int>> form_counts;
  for (const auto& [text, form] : report_forms) form_counts[form] = 0;

  std::atomic<int> calls{0};
  std::atomic<int> mismatches{0};
  std::mutex first_mismatch_mutex;
  std::string first_mismatch;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kCallsPerExport; ++i) {
        for (Export e : kAllExports) {
          ExportRun run = RunExport(e);
          calls.fetch_add(1, std::memory_order_relaxed);
          if (e == Export::Report) {
            const auto form = report_forms.find(run.texts[0]);
            if (form != report_forms.end()) {
              form_counts.at(form->second).fetch_add(1, std::memory_order_relaxed);
              run.texts = expected.at(e).texts;
            }
          }
          if (run == expected.at(e)) continue;
          if (mismatches.fetch_add(1) == 0) {
            std::lock_guard<std::mutex> lock(first_mismatch_mutex);
            first_mismatch = std::string(ExportName(e)) + ": " + Describe(run);
          }
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  standin::SetRecording(true);

  EXPECT_EQ(calls.load(), kThreads * kCallsPerExport * 5);
  EXPECT_EQ(mismatches.load(), 0) << "first: " << first_mismatch << "\nexpected: " << Describe(expected[Export::Report]);
  EXPECT_EQ(standin::Outstanding(), "");
  std::cout << "[ threads  ] " << kThreads << " threads x " << kCallsPerExport << " calls of each of 5 exports on "
            << BusiestProfile().profile << ": " << calls.load() << " calls, " << mismatches.load()
            << " answers differing from one thread's; reports:";
  for (const auto& [form, count] : form_counts) std::cout << " " << count.load() << " " << form << ";";
  std::cout << "\n";
  int reports = 0;
  for (const auto& [form, count] : form_counts) reports += count.load();
  EXPECT_EQ(reports, kThreads * kCallsPerExport);
}
