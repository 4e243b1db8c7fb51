// HD_GetHDSerial from many threads at once: each call works on its own
// probe object, buffers and handles.
#include <cstring>
#include <thread>
#include <vector>

#include "disk_machines.h"
#include "profile/profile.h"
#include "platform_fixture.h"
#include "velquor.h"

using namespace disk_test;

class DiskThreadsTest : public PlatformTest {};

TEST_F(DiskThreadsTest, SixteenThreadsGetTheSameTextsAndCloseEveryHandle) {
  linux_platform::Machine m = NtMachine();
  m.storage.physical_drives[3] = SmartOnlyDrive(Identify("THREADED", "SHARED DISK"), 0x00);  // strategy 4
  Use(m);
  constexpr int kThreads = 16, kCalls = 10;
  // Sized for all 160 results before the threads start, so nothing reallocates while they write.
  // Thread 3 puts its call 4 into slot 34, and as no two threads share a slot, no lock is needed.
  std::vector<std::string> results(kThreads * kCalls);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &results] {
      for (int i = 0; i < kCalls; ++i) {
        char serial[64], model[64];
        // The filling makes a missing terminator or an unwritten buffer show up in the compared
        // text.
        std::memset(serial, 'x', sizeof serial);
        std::memset(model, 'x', sizeof model);
        const int rc = HD_GetHDSerial(serial, model);
        results[t * kCalls + i] = std::to_string(rc) + " " + serial + "/" + model;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (const std::string& r : results) EXPECT_EQ(r, "0 THREADED/SHAREDDISK");
  const test_harness::ResourceCount handles = test_harness::Counter(test_harness::Resource::Handle);
  EXPECT_EQ(handles.acquired, handles.released);
  // Each call takes exactly one heap buffer, so 16 threads with 10 calls make 160.
  EXPECT_EQ(test_harness::Counter(test_harness::Resource::HeapBuffer).acquired, 1u * kThreads * kCalls);
}
