// The SMART route, strategies 2 and 4: what they send, byte by byte, and
// what they take from the answers.
#include <cstring>

#include "disk_machines.h"
#include "platform_api.h"
#include "probe/velquor_probe.h"
#include "platform_fixture.h"

using namespace disk_test;

namespace {

using Args = std::vector<std::string>;

// The 32 bytes that strategy 2 sends: cBufferSize 512, the registers of an
// IDENTIFY of one sector, the drive number; everything else 0.
std::vector<uint8_t> AdminRequest(uint8_t head, uint8_t command, uint8_t drive) {
  // The size is little-endian, so 00 02 00 00 reads as 0x200, or 512. The head lands at offset 9,
  // the command at 10 and the drive number at 12. The sixteen zeros at the end bring the length to
  // the 32 bytes that the control call announces.
  return {0x00, 0x02, 0x00, 0x00,                           // cBufferSize
          0x00, 0x01, 0x01, 0x00, 0x00, head, command, 0x00,  // features, count, number, cyl low/high, head, command
          drive, 0x00, 0x00, 0x00,                          // bDriveNumber, bReserved
          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};  // dwReserved
}

// Drops the handle, the first argument of DeviceIoControl and of HeapAlloc alike, so that the rest
// can be compared with fixed texts.
Args Tail(const test_harness::Call& c) { return Args(c.args.begin() + 1, c.args.end()); }

// An NT machine with the given drive at that number and the other numbers as NtMachine leaves
// them.
linux_platform::Machine WithDrive(int number, const linux_platform::PhysicalDriveModel& drive) {
  linux_platform::Machine m = NtMachine();
  m.storage.physical_drives[number] = drive;
  return m;
}

}  // namespace

class SmartReadersTest : public PlatformTest {};

TEST_F(SmartReadersTest, AdminRightsSetsHeadAndCommandByDriveAndDeviceMap) {
  // A drive number and device map, with the two request bytes that must follow from them.
  struct Case {
    int drive;
    uint8_t map;
    uint8_t command, head;
  };
  // The head is 0xA0 for an even drive and 0xB0 for an odd one. The command is 0xA1 when bit 4 +
  // drive is set in the map, else 0xEC: for drive 2 the map 0x44 contains 0x40, so 0xA1, while for
  // drive 1 the map 0x03 lacks 0x20, so 0xEC. Drives 5 and 8 get 0xEC although their map is 0xFF.
  const Case cases[] = {
      {0, 0x11, 0xA1, 0xA0},  // device 0 is ATAPI
      {1, 0x03, 0xEC, 0xB0},
      {5, 0xFF, 0xEC, 0xB0},  // only drives 0 to 3 have an ATAPI bit
      {2, 0x44, 0xA1, 0xA0},
      {3, 0x80, 0xA1, 0xB0},
      {8, 0xFF, 0xEC, 0xA0},
  };
  for (const Case& c : cases) {
    // The serial carries the drive number, so the text that comes back also tells which drive
    // answered.
    Use(WithDrive(c.drive, SmartOnlyDrive(Identify("SN" + std::to_string(c.drive), "MODEL"), c.map)));
    CVelquor probe;
    EXPECT_TRUE(probe.ReadPhysicalDriveInNTWithAdminRights()) << c.drive;
    EXPECT_EQ(std::string(probe.DiskSerial), "SN" + std::to_string(c.drive));

    const auto opens = CallsNamed("CreateFileA");
    // Sixteen opens whichever drive answers. The check is fatal because the next line indexes the
    // list by drive number.
    ASSERT_EQ(opens.size(), 16u);
    EXPECT_EQ(opens[c.drive].args, (Args{"\\\\.\\PhysicalDrive" + std::to_string(c.drive), "0xc0000000", "3", "null",
                                         "3", "0x0", "null"}));
    const auto versions = ControlCalls("0x74080");
    ASSERT_EQ(versions.size(), 1u);
    // The version query has no input, only a 24-byte answer, and the map in that answer decides
    // the identify that follows.
    EXPECT_EQ(Tail(versions[0]), (Args{"0x74080", "null", "0", "ptr", "24", "ptr", "null"}));
    const auto identifies = ControlCalls("0x7c088");
    ASSERT_EQ(identifies.size(), 1u);
    EXPECT_EQ(Tail(identifies[0]), (Args{"0x7c088", "ptr", "32", "ptr", "528", "ptr", "null"}));
    EXPECT_EQ(identifies[0].data, AdminRequest(c.head, c.command, static_cast<uint8_t>(c.drive)))
        << "drive " << c.drive << " map " << int(c.map);
    EXPECT_EQ(Names().size(), 19u) << "16 opens, two controls and one close";
    EXPECT_EQ(test_harness::CountCalls("CloseHandle"), 1u);
  }
}

TEST_F(SmartReadersTest, AdminRightsSendsNoIdentifyWithoutADeviceMap) {
  linux_platform::PhysicalDriveModel failing = SmartOnlyDrive(Identify("SN", "M"));
  failing.smart_version.fails = true;
  linux_platform::PhysicalDriveModel empty_map = SmartOnlyDrive(Identify("SN", "M"), 0x00);
  // Two ways to have no map: the query fails, or it succeeds with an empty one. Both must end in
  // the same three calls.
  for (const auto& drive : {failing, empty_map}) {
    Use(WithDrive(0, drive));
    CVelquor probe;
    EXPECT_FALSE(probe.ReadPhysicalDriveInNTWithAdminRights());
    const std::vector<std::string> names = Names();
    // The drive is number 0, so the first three recorded calls are its own: opened, asked for its
    // version, closed.
    const std::vector<std::string> first_drive(names.begin(), names.begin() + 3);
    EXPECT_EQ(first_drive, (std::vector<std::string>{"CreateFileA", "DeviceIoControl", "CloseHandle"}));
    EXPECT_EQ(ControlCalls("0x7c088").size(), 0u);
    EXPECT_EQ(std::string(probe.DiskSerial), "");
  }
}

TEST_F(SmartReadersTest, AdminRightsNeedsTheDriveOpenedForReadingAndWriting) {
  linux_platform::PhysicalDriveModel drive = SmartOnlyDrive(Identify("SN", "M"));
  // With the open refused there is no handle, hence neither a control call nor a close. The rights
  // are not lowered for a second attempt.
  drive.opens_read_write = false;
  Use(WithDrive(0, drive));
  CVelquor probe;
  EXPECT_FALSE(probe.ReadPhysicalDriveInNTWithAdminRights());
  EXPECT_EQ(test_harness::CountCalls("DeviceIoControl"), 0u);
  EXPECT_EQ(test_harness::CountCalls("CloseHandle"), 0u);
}

TEST_F(SmartReadersTest, IdentifyStringsComeFromTheAnswerAndTheLowestDriveWins) {
  linux_platform::Machine m = NtMachine();
  // The serial is padded to 20 characters by five leading spaces, which must go. The model also
  // loses the space inside it, so "WDC WD5000AAKS-00V1A0" is expected as one word.
  m.storage.physical_drives[1] = SmartOnlyDrive(Identify("     WD-WCAV12345678", "WDC WD5000AAKS-00V1A0"), 0x03);
  m.storage.physical_drives[2] = SmartOnlyDrive(Identify("LATER", "LATER MODEL"), 0x03);
  // A blank serial on the last drive checks that an empty answer does not wipe out the pair
  // already stored from drive 1.
  m.storage.physical_drives[3] = SmartOnlyDrive(Identify("", "BLANK SERIAL"), 0x03);
  Use(m);
  CVelquor probe;
  EXPECT_TRUE(probe.ReadPhysicalDriveInNTWithAdminRights());
  EXPECT_EQ(std::string(probe.DiskSerial), "WD-WCAV12345678");
  EXPECT_EQ(std::string(probe.DiskModel), "WDCWD5000AAKS-00V1A0");
  EXPECT_EQ(ControlCalls("0x7c088").size(), 3u) << "drives 2 and 3 are still identified";
  EXPECT_EQ(test_harness::CountCalls("CloseHandle"), 3u);
}

TEST_F(SmartReadersTest, AFailedIdentifyIsSkipped) {
  linux_platform::Machine m = NtMachine();
  m.storage.physical_drives[0] = SmartOnlyDrive(Identify("FIRST", "M"));
  m.storage.physical_drives[1] = SmartOnlyDrive(Identify("SECOND", "M"));
  Use(m);
  // Each drive makes two control calls, version and identify. Call 2 is therefore drive 0's
  // identify, and calls 3 and 4 belong to drive 1, which must still be tried.
  test_harness::FailOccurrence("DeviceIoControl", 2, ERROR_GEN_FAILURE);  // drive 0's identify
  CVelquor probe;
  EXPECT_TRUE(probe.ReadPhysicalDriveInNTWithAdminRights());
  EXPECT_EQ(std::string(probe.DiskSerial), "SECOND");
}

TEST_F(SmartReadersTest, UsingSmartSendsTheHeapRequestWithOnlyTheCommandSet) {
  // The empty device map would stop strategy 2 before its identify. Here the drive is read all the
  // same. Number 5 is chosen so that a drive number in the request could not pass for the expected
  // 0.
  Use(WithDrive(5, SmartOnlyDrive(Identify("HEAP5", "HEAP MODEL"), 0x00)));
  CVelquor probe;
  EXPECT_TRUE(probe.ReadPhysicalDriveInNTUsingSmart());
  EXPECT_EQ(std::string(probe.DiskSerial), "HEAP5");
  EXPECT_EQ(std::string(probe.DiskModel), "HEAPMODEL");

  const auto opens = CallsNamed("CreateFileA");
  ASSERT_EQ(opens.size(), 16u);
  // The share mode is 7, where strategy 2 opens with 3; the access rights are the same.
  EXPECT_EQ(opens[5].args, (Args{"\\\\.\\PhysicalDrive5", "0xc0000000", "7", "null", "3", "0x0", "null"}));
  const auto allocations = CallsNamed("HeapAlloc");
  ASSERT_EQ(allocations.size(), 1u);
  EXPECT_EQ(Tail(allocations[0]), (Args{"0x8", "545"}));
  const auto identifies = ControlCalls("0x7c088");
  ASSERT_EQ(identifies.size(), 1u);
  // The request is 33 bytes long, one more than strategy 2's, and the room for the answer equals
  // the 545 bytes allocated.
  EXPECT_EQ(Tail(identifies[0]), (Args{"0x7c088", "ptr", "33", "ptr", "545", "ptr", "null"}));
  std::vector<uint8_t> request(33, 0);
  // Offset 10 is where strategy 2's request has its command too. The size, registers and head that
  // strategy 2 fills in stay 0 here.
  request[10] = 0xEC;  // bCommandReg; the drive number stays 0 for drive 5 too
  EXPECT_EQ(identifies[0].data, request);

  // Drive 5: version, buffer, identify, then the handle and then the buffer.
  const std::vector<std::string> names = Names();
  // The missing drives 0 to 4 leave one CreateFileA each, so drive 5 starts at index 5. Its seven
  // calls run from there.
  const std::vector<std::string> drive5(names.begin() + 5, names.begin() + 5 + 7);
  EXPECT_EQ(drive5, (std::vector<std::string>{"CreateFileA", "DeviceIoControl", "GetProcessHeap", "HeapAlloc",
                                              "DeviceIoControl", "CloseHandle", "HeapFree"}));
  EXPECT_EQ(test_harness::Counter(test_harness::Resource::HeapBuffer).released, 1u);
}

TEST_F(SmartReadersTest, UsingSmartSkipsADriveWhoseVersionQueryFails) {
  linux_platform::PhysicalDriveModel drive = SmartOnlyDrive(Identify("SN", "M"));
  drive.smart_version.fails = true;
  Use(WithDrive(0, drive));
  CVelquor probe;
  EXPECT_FALSE(probe.ReadPhysicalDriveInNTUsingSmart());
  const std::vector<std::string> names = Names();
  // The buffer is requested only after the version query has succeeded, so this early exit has a
  // handle to close and nothing to free.
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
            (std::vector<std::string>{"CreateFileA", "DeviceIoControl", "CloseHandle"}));
  EXPECT_EQ(test_harness::CountCalls("HeapAlloc"), 0u);
}

TEST_F(SmartReadersTest, UsingSmartSkipsADriveWhenTheHeapRefusesTheBuffer) {
  linux_platform::Machine m = NtMachine();
  m.storage.physical_drives[0] = SmartOnlyDrive(Identify("FIRST", "M"));
  m.storage.physical_drives[1] = SmartOnlyDrive(Identify("SECOND", "M2"));
  Use(m);
  // Drive 0 passes its version query and then gets no buffer. The failure costs only that drive,
  // and drive 1 still provides the serial.
  test_harness::FailOccurrence("HeapAlloc", 1, ERROR_NOT_ENOUGH_MEMORY);
  CVelquor probe;
  EXPECT_TRUE(probe.ReadPhysicalDriveInNTUsingSmart());
  EXPECT_EQ(std::string(probe.DiskSerial), "SECOND");
  const std::vector<std::string> names = Names();
  // No identify and no HeapFree for drive 0, but its handle is closed before the loop moves on.
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5),
            (std::vector<std::string>{"CreateFileA", "DeviceIoControl", "GetProcessHeap", "HeapAlloc", "CloseHandle"}));
  // The single identify is drive 1's, as drive 0 had no buffer to send one from.
  EXPECT_EQ(ControlCalls("0x7c088").size(), 1u);
  EXPECT_EQ(test_harness::Counter(test_harness::Resource::Handle).acquired, 2u);
  EXPECT_EQ(test_harness::Counter(test_harness::Resource::Handle).released, 2u);
}
