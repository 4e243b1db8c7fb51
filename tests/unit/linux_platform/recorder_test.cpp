/*
 * Tests the harness that records platform calls, makes chosen calls fail and counts resources.
 * Each test calls platform functions as ordinary code would, then asks test_harness what it saw.
 * Faults are armed before the calls they affect, and Reset separates one arrangement from the next
 * within a test.
 */
#include <cstring>

#include "platform_api.h"
#include "platform_fixture.h"

class RecorderTest : public PlatformTest {};

TEST_F(RecorderTest, RecordsEveryCallWithItsArgumentsInOrder) {
  char name[32];
  DWORD size = sizeof name;
  ASSERT_TRUE(GetComputerNameA(name, &size));
  OutputDebugStringA("hello");
  const auto calls = test_harness::Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].number, 1u);
  EXPECT_EQ(calls[0].name, "GetComputerNameA");
  // The size is recorded as it was passed in, 32, although the call then stores the name's length
  // in that same variable.
  EXPECT_EQ(calls[0].args, (std::vector<std::string>{"ptr", "32"}));
  EXPECT_EQ(calls[1].name, "OutputDebugStringA");
  EXPECT_EQ(calls[1].args, (std::vector<std::string>{"hello"}));
  EXPECT_EQ(test_harness::DebugMessages(), (std::vector<std::string>{"hello"}));
}

TEST_F(RecorderTest, FailsTheChosenCallNumberOrOccurrenceOrEveryCallOfAName) {
  char name[32];
  DWORD size = sizeof name;
  // Counts calls of every name from 1; only the second fails, with 31 as its last error. The size
  // is set again before each call because the call overwrites it.
  test_harness::FailCallNumber(2, 31);
  EXPECT_TRUE(GetComputerNameA(name, &size));
  size = sizeof name;
  EXPECT_FALSE(GetComputerNameA(name, &size));
  EXPECT_EQ(GetLastError(), 31u);
  size = sizeof name;
  EXPECT_TRUE(GetComputerNameA(name, &size));

  test_harness::Reset();
  // Counts calls of this one name only. The debug output in between does not use up an occurrence,
  // so the call that fails is the third made after the reset but the second GetComputerNameA.
  test_harness::FailOccurrence("GetComputerNameA", 2, 6);
  size = sizeof name;
  EXPECT_TRUE(GetComputerNameA(name, &size));
  OutputDebugStringA("between");
  size = sizeof name;
  EXPECT_FALSE(GetComputerNameA(name, &size));
  EXPECT_EQ(GetLastError(), 6u);

  test_harness::Reset();
  test_harness::FailEvery("GetComputerNameA", 5);
  for (int i = 0; i < 3; ++i) {
    size = sizeof name;
    EXPECT_FALSE(GetComputerNameA(name, &size));
  }
  const auto calls = test_harness::Calls();
  // A call that was made to fail is still recorded, and marked as such.
  EXPECT_TRUE(calls[0].failed);
  test_harness::ClearFaults();
  size = sizeof name;
  EXPECT_TRUE(GetComputerNameA(name, &size));
}

TEST_F(RecorderTest, CountsWhatWasAcquiredAndReleased) {
  void* a = HeapAlloc(GetProcessHeap(), 0, 16);
  void* b = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 32);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(test_harness::Outstanding(), "heap buffer: 2 outstanding\n");
  HeapFree(GetProcessHeap(), 0, a);
  HeapFree(GetProcessHeap(), 0, b);
  EXPECT_EQ(test_harness::Counter(test_harness::Resource::HeapBuffer).acquired, 2u);
  EXPECT_EQ(test_harness::Counter(test_harness::Resource::HeapBuffer).released, 2u);
  EXPECT_EQ(test_harness::Outstanding(), "");

  test_harness::FailEvery("HeapAlloc", 8);
  EXPECT_EQ(HeapAlloc(GetProcessHeap(), 0, 16), nullptr);
  // The refused allocation is not counted as acquired, so the total stays at 2 and no release is
  // owed for it.
  EXPECT_EQ(test_harness::Counter(test_harness::Resource::HeapBuffer).acquired, 2u);
}

TEST_F(RecorderTest, TheComputerNameHonoursTheCallersSize) {
  linux_platform::Machine m;
  m.system.computer_name = "PC01";
  Use(m);
  // "PC01" needs five characters with its NUL, one more than fits. The call fails and reports the
  // needed 5 through size.
  char name[4];
  DWORD size = sizeof name;
  EXPECT_FALSE(GetComputerNameA(name, &size));
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
}
