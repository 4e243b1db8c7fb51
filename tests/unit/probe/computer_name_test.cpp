/*
 * Runs the computer name export over machines with a chosen name and checks what it leaves in
 * three places: the caller's buffer, the record of platform calls and the debugger messages. A
 * failed platform call still returns 0, so the empty text and the message are what tell it from
 * success. The last test reads the name from the probe object itself, where the limit is the
 * object's own field.
 */
#include <cstring>

#include "probe/velquor_probe.h"
#include "platform_fixture.h"
#include "velquor.h"

class ComputerNameTest : public PlatformTest {
 protected:
  static linux_platform::Machine Named(const std::string& name) {
    linux_platform::Machine m;
    m.system.computer_name = name;
    return m;
  }
};

TEST_F(ComputerNameTest, WritesTheNameAndItsTerminator) {
  Use(Named("PC01"));
  char buffer[16];
  std::memset(buffer, 'x', sizeof buffer);
  ASSERT_EQ(HD_GetComputerName(buffer), 0);
  // All 16 bytes are compared, past the NUL too: four letters, the terminator and eleven untouched
  // 'x'.
  EXPECT_EQ(std::memcmp(buffer, "PC01\0xxxxxxxxxxx", 16), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"GetComputerNameA"}));
  const auto calls = test_harness::Calls();
  // The export receives a bare pointer and no size, so the 500 is its own figure and not the
  // length of this buffer.
  EXPECT_EQ(calls[0].args, (std::vector<std::string>{"ptr", "500"}));
  EXPECT_TRUE(test_harness::DebugMessages().empty());
}

TEST_F(ComputerNameTest, FailureWritesTheCodeToTheDebuggerAndAnEmptyText) {
  Use(Named("PC01"));
  test_harness::FailEvery("GetComputerNameA", 5);
  char buffer[16];
  std::memset(buffer, 'x', sizeof buffer);
  ASSERT_EQ(HD_GetComputerName(buffer), 0);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[1], 'x') << "exactly one NUL is written";
  EXPECT_EQ(test_harness::DebugMessages(), (std::vector<std::string>{"GetComputerName Error  5\n"}));
  // The code is fetched directly after the failing call, before OutputDebugStringA, because a
  // later platform call may replace the last error.
  EXPECT_EQ(Names(), (std::vector<std::string>{"GetComputerNameA", "GetLastError", "OutputDebugStringA"}));
}

TEST_F(ComputerNameTest, ANegativeCodeIsWrittenAsASignedNumber) {
  Use(Named("PC01"));
  test_harness::FailEvery("GetComputerNameA", 0x80070005u);
  char buffer[16];
  ASSERT_EQ(HD_GetComputerName(buffer), 0);
  // 0x80070005 is 2147942405 unsigned; read as a signed 32-bit number it is that less 4294967296,
  // or -2147024891.
  EXPECT_EQ(test_harness::DebugMessages(), (std::vector<std::string>{"GetComputerName Error  -2147024891\n"}));
}

TEST_F(ComputerNameTest, EveryCallStartsFromEmptyFields) {
  Use(Named("FIRSTNAME"));
  char buffer[16];
  ASSERT_EQ(HD_GetComputerName(buffer), 0);
  EXPECT_STREQ(buffer, "FIRSTNAME");
  test_harness::FailEvery("GetComputerNameA", 5);
  // The buffer still holds "FIRSTNAME" here, so the second call has to write the empty text
  // itself.
  ASSERT_EQ(HD_GetComputerName(buffer), 0);
  EXPECT_STREQ(buffer, "") << "nothing of the first call reaches the second";
}

TEST_F(ComputerNameTest, ANameLongerThanTheFieldIsCutAt63Characters) {
  // The platform never answers more than 15 characters; a longer answer
  // still stays within the 64-byte field.
  Use(Named(std::string(100, 'N')));
  CVelquor probe;
  EXPECT_EQ(std::string(probe.ReadComputerName()), std::string(63, 'N'));
  EXPECT_EQ(probe.MacAddress[0], '\0') << "the next field is untouched";
}
