// The legacy port driver route, strategy 5, and the process priority class.
#include "disk_machines.h"
#include "platform_api.h"
#include "probe/velquor_probe.h"
#include "platform_fixture.h"
#include "velquor.h"

using namespace disk_test;

namespace {

using Args = std::vector<std::string>;

// Gives every position its own serial, so the text a probe ends with tells which position it was
// taken from. Position 0 is then overwritten with a serial that is refused, which lets a test show
// that the search goes on behind it.
linux_platform::Machine WithDriver(std::array<uint8_t, 4> channels, std::array<uint8_t, 8> drives) {
  linux_platform::Machine m = LegacyMachine();
  m.storage.legacy_port.opens = true;
  m.storage.legacy_port.channel_present = channels;
  m.storage.legacy_port.drive_present = drives;
  for (int i = 0; i < 8; ++i) m.storage.legacy_port.identify[i] = Identify("POS" + std::to_string(i), "MODEL");
  m.storage.legacy_port.identify[0] = Identify("-BAD", "MODEL");  // position 0 never passes
  return m;
}

}  // namespace

class LegacyPortTest : public PlatformTest {};

// The order matters: the old class is read before it is changed, the driver is opened, asked once
// and closed under the raised class, and the old class is set last.
TEST_F(LegacyPortTest, OneAttemptOpensTheDriverOnceAndSwitchesThePriorityClass) {
  Use(WithDriver({1, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0}));
  CVelquor probe;
  EXPECT_TRUE(probe.ReadDrivePortsInWin9X());
  EXPECT_EQ(std::string(probe.DiskSerial), "POS1");
  EXPECT_EQ(Names(), (std::vector<std::string>{"GetCurrentProcess", "GetPriorityClass", "GetCurrentProcess",
                                               "SetPriorityClass", "CreateFileA", "DeviceIoControl", "CloseHandle",
                                               "GetCurrentProcess", "SetPriorityClass"}));
  const auto calls = test_harness::Calls();
  EXPECT_EQ(calls[1].args, (Args{"current process"}));
  // 0x100 is the realtime class, held while the driver works; the 0x20 in the last call is the
  // normal class the process started in.
  EXPECT_EQ(calls[3].args, (Args{"current process", "0x100"}));
  EXPECT_EQ(calls[4].args, (Args{"\\\\.\\IDE21201.VXD", "0x0", "0", "null", "0", "0x4000000", "null"}));
  // The handle, the first argument, is left out of the comparison. One call with no input fetches
  // the whole record of 4108 bytes for all positions.
  EXPECT_EQ(Args(calls[5].args.begin() + 1, calls[5].args.end()),
            (Args{"0x1", "null", "0", "ptr", "4108", "ptr", "null"}));
  EXPECT_EQ(calls[8].args, (Args{"current process", "0x20"}));
}

TEST_F(LegacyPortTest, ReadsAPositionOnlyWhenItAndItsChannelArePresent) {
  struct Case {
    const char* why;
    std::array<uint8_t, 4> channels;
    std::array<uint8_t, 8> drives;
    std::string serial;
  };
  // Two positions share a channel, so position 5 belongs to channel 5 / 2 = 2 and positions 6 and
  // 7 to channel 3. In the first two rows position 0 is read and refused; the second row then goes
  // on to position 2.
  const Case cases[] = {
      {"positions 0 and 2, channel 0 only: position 2 is skipped", {1, 0, 0, 0}, {1, 0, 1, 0, 0, 0, 0, 0}, ""},
      {"positions 0 and 2, channels 0 and 1", {1, 1, 0, 0}, {1, 0, 1, 0, 0, 0, 0, 0}, "POS2"},
      {"positions 6 and 7 on channel 3: the lower one", {0, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 1, 1}, "POS6"},
      {"position 5 present, its channel 2 not", {1, 1, 0, 1}, {0, 0, 0, 0, 0, 1, 0, 0}, ""},
      {"any non-zero byte counts as present", {0x80, 0, 0, 0}, {0, 0xFF, 0, 0, 0, 0, 0, 0}, "POS1"},
  };
  for (const Case& c : cases) {
    Use(WithDriver(c.channels, c.drives));
    CVelquor probe;
    EXPECT_EQ(probe.ReadDrivePortsInWin9X(), !c.serial.empty()) << c.why;
    EXPECT_EQ(std::string(probe.DiskSerial), c.serial) << c.why;
  }
}

// Every position is marked present, so only the failing open can keep the serials away. With no
// handle there must be neither a control call nor a close, and the class has to be restored on
// this path too.
TEST_F(LegacyPortTest, WithoutTheDriverNoDriveIsPresent) {
  linux_platform::Machine m = WithDriver({1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1});
  m.storage.legacy_port.opens = false;
  Use(m);
  CVelquor probe;
  EXPECT_FALSE(probe.ReadDrivePortsInWin9X());
  EXPECT_EQ(test_harness::CountCalls("DeviceIoControl"), 0u);
  EXPECT_EQ(test_harness::CountCalls("CloseHandle"), 0u);
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
}

TEST_F(LegacyPortTest, TheProcessEndsInTheClassItHad) {
  // A host in the high class stays there, after one attempt and after ten.
  linux_platform::Machine m = WithDriver({1, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0});
  m.storage.priority_class = HIGH_PRIORITY_CLASS;
  Use(m);
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(HIGH_PRIORITY_CLASS));
  char serial[64], model[64];
  ASSERT_EQ(HD_GetHDSerial(serial, model), 0);
  EXPECT_STREQ(serial, "POS1");
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(HIGH_PRIORITY_CLASS));

  m.storage.legacy_port.opens = false;
  Use(m);
  // Without the driver HD_GetHDSerial still returns 0, so the return value does not tell whether a
  // serial was found. It makes ten attempts first, which the class changes below count.
  ASSERT_EQ(HD_GetHDSerial(serial, model), 0);
  std::vector<std::string> classes;
  for (const test_harness::Call& c : CallsNamed("SetPriorityClass")) classes.push_back(c.args[1]);
  std::vector<std::string> expected;
  // Each attempt raises the class and puts it back before the next begins, so the log alternates
  // between 0x100 and the high class 0x80, 20 entries in all.
  for (int i = 0; i < 10; ++i) {
    expected.push_back("0x100");
    expected.push_back("0x80");
  }
  EXPECT_EQ(classes, expected);
  EXPECT_EQ(test_harness::CountCalls("GetPriorityClass"), 10u);
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(HIGH_PRIORITY_CLASS));

  // Each class the platform knows comes back as it was.
  const struct {
    DWORD found;
    const char* restored;
  } classes_found[] = {
      {IDLE_PRIORITY_CLASS, "0x40"}, {NORMAL_PRIORITY_CLASS, "0x20"}, {REALTIME_PRIORITY_CLASS, "0x100"}};
  for (const auto& c : classes_found) {
    m.storage.priority_class = c.found;
    m.storage.legacy_port.opens = true;
    Use(m);
    CVelquor probe;
    EXPECT_TRUE(probe.ReadDrivePortsInWin9X());
    // The last change in the log is the restoring one. For a process found in the realtime class
    // it equals the raising one, 0x100.
    EXPECT_EQ(CallsNamed("SetPriorityClass").back().args[1], c.restored);
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), c.found);
  }
}

// When the old class is unknown the route still works, and it falls back to the normal class,
// 0x20, even though this process was in the high one.
TEST_F(LegacyPortTest, AClassThatCannotBeReadEndsAsTheNormalClass) {
  linux_platform::Machine m = WithDriver({1, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0});
  m.storage.priority_class = HIGH_PRIORITY_CLASS;
  Use(m);
  test_harness::FailEvery("GetPriorityClass", ERROR_ACCESS_DENIED);
  CVelquor probe;
  EXPECT_TRUE(probe.ReadDrivePortsInWin9X());
  std::vector<std::string> classes;
  for (const test_harness::Call& c : CallsNamed("SetPriorityClass")) classes.push_back(c.args[1]);
  EXPECT_EQ(classes, (std::vector<std::string>{"0x100", "0x20"}));
  // The fault would hit the test's own GetPriorityClass below as well, so it has to go first.
  test_harness::ClearFaults();
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
}
