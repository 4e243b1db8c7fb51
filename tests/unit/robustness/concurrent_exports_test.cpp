// Hosts call the exports from many threads at once. Sixteen threads each
// call every export a thousand times, the report included, half of them
// from the multithreaded apartment (as .NET thread-pool threads do); every
// answer must be the one a single thread gets, and nothing may stay open. Run
// under ThreadSanitizer (preset linux-tsan), this also shows that the calls
// share no unguarded data.
#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "robustness/export_runs.h"
#include "platform_api.h"
#include "robustness/machine_answers.h"
#include "test_harness/control.h"

namespace {

constexpr int kThreads = 16;
constexpr int kCallsPerExport = 1000;

// The profile with the most to share between threads: several disks and
// adapters, and a wireless first adapter whose SSID goes through the
// report's staging text.
const MachineAnswers& BusiestProfile() { return ProfilesUnderTest().back(); }

}  // namespace

TEST(ConcurrentExports, SixteenThreadsGetWhatOneThreadGets) {
  linux_platform::UseMachine(LoadMachine(BusiestProfile()));
  test_harness::SetRecording(false);

  std::map<Export, ExportRun> expected;
  for (Export e : kAllExports) {
    expected[e] = RunExport(e);
    ASSERT_EQ(expected[e].result, 0) << ExportName(e);
    ASSERT_TRUE(expected[e].guards_intact) << ExportName(e);
  }
  std::atomic<int> calls{0};
  std::atomic<int> mismatches{0};
  std::mutex first_mismatch_mutex;
  std::string first_mismatch;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const bool multithreaded = t % 2 == 1;
      if (multithreaded && CoInitializeEx(nullptr, COINIT_MULTITHREADED) != S_OK) {
        mismatches.fetch_add(1);
        return;
      }
      for (int i = 0; i < kCallsPerExport; ++i) {
        for (Export e : kAllExports) {
          const ExportRun run = RunExport(e);
          calls.fetch_add(1, std::memory_order_relaxed);
          if (run == expected.at(e)) continue;
          if (mismatches.fetch_add(1) == 0) {
            std::lock_guard<std::mutex> lock(first_mismatch_mutex);
            first_mismatch = std::string(ExportName(e)) + ": " + Describe(run);
          }
        }
      }
      if (multithreaded) CoUninitialize();
    });
  }
  for (std::thread& thread : threads) thread.join();
  test_harness::SetRecording(true);

  EXPECT_EQ(calls.load(), kThreads * kCallsPerExport * 5);
  EXPECT_EQ(mismatches.load(), 0) << "first: " << first_mismatch << "\nexpected: " << Describe(expected[Export::Report]);
  EXPECT_EQ(test_harness::Outstanding(), "");
  std::cout << "[ threads  ] " << kThreads << " threads x " << kCallsPerExport << " calls of each of 5 exports on "
            << BusiestProfile().profile << ", half of the threads in the multithreaded apartment: " << calls.load() << " calls, " << mismatches.load()
            << " answers differing from one thread's\n";
}
