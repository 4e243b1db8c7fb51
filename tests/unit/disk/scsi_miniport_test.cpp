// The SCSI miniport route, strategy 3.
#include <array>
#include <cstring>

#include "disk_machines.h"
#include "platform_api.h"
#include "probe/velquor_probe.h"
#include "platform_fixture.h"

using namespace disk_test;

namespace {

using Args = std::vector<std::string>;

// The 60 bytes that go in for drive `drive` of a port.
std::vector<uint8_t> MiniportRequest(uint8_t drive) {
  // Written out byte by byte rather than through the structure, so that a change in its layout
  // shows. Numbers stand lowest byte first: 0x11 0x02 is 0x0211, or 529.
  std::vector<uint8_t> b = {
      0x1C, 0x00, 0x00, 0x00,                          // HeaderLength 28
      'S', 'C', 'S', 'I', 'D', 'I', 'S', 'K',          // Signature
      0x10, 0x27, 0x00, 0x00,                          // Timeout 10000
      0x01, 0x05, 0x1B, 0x00,                          // ControlCode 0x1B0501
      0x00, 0x00, 0x00, 0x00,                          // ReturnCode
      0x11, 0x02, 0x00, 0x00,                          // Length 529
      0x00, 0x00, 0x00, 0x00,                          // cBufferSize 0
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xEC, 0x00,  // registers: only the command
      drive,                                           // bDriveNumber
  };
  // The list above has 41 bytes, up to the drive number; the other 19 are zero.
  b.resize(60, 0x00);
  return b;
}

linux_platform::Machine WithPort(int number, const linux_platform::ScsiPortModel& port) {
  linux_platform::Machine m = NtMachine();
  m.storage.scsi_ports[number] = port;
  return m;
}

// A drive given as nullopt still answers the request, but with no record, which differs from a
// drive whose `fails` is set.
linux_platform::ScsiPortModel Port(std::optional<linux_platform::IdentifyModel> drive0,
                            std::optional<linux_platform::IdentifyModel> drive1) {
  linux_platform::ScsiPortModel port;
  port.drives[0].identify = std::move(drive0);
  port.drives[1].identify = std::move(drive1);
  return port;
}

}  // namespace

class ScsiMiniportTest : public PlatformTest {};

TEST_F(ScsiMiniportTest, AsksDrivesZeroAndOneOfEveryPort) {
  Use(WithPort(0, Port(Identify("PORT0-0", "FIRST MODEL"), Identify("PORT0-1", "SECOND MODEL"))));
  CVelquor probe;
  EXPECT_TRUE(probe.ReadIdeDriveAsScsiDriveInNT());
  EXPECT_EQ(std::string(probe.DiskSerial), "PORT0-0");
  EXPECT_EQ(std::string(probe.DiskModel), "FIRSTMODEL");

  // All 16 names are tried, although port 0 alone exists and its first drive already gave a
  // serial.
  EXPECT_EQ(OpenedNames(), DriveNames("\\\\.\\Scsi%d:", 16));
  // 0xc0000000 is reading and writing together, the first 3 shares the port for both, and the
  // second 3 is OPEN_EXISTING.
  EXPECT_EQ(CallsNamed("CreateFileA")[0].args, (Args{"\\\\.\\Scsi0:", "0xc0000000", "3", "null", "3", "0x0", "null"}));
  const auto requests = ControlCalls("0x4d008");
  ASSERT_EQ(requests.size(), 2u) << "drive 1 is identified too";
  for (uint8_t drive = 0; drive < 2; ++drive) {
    // 60 bytes go in, and 557 is the 28-byte header plus the 529 that the request's length field
    // announces.
    EXPECT_EQ(Args(requests[drive].args.begin() + 1, requests[drive].args.end()),
              (Args{"0x4d008", "ptr", "60", "ptr", "557", "ptr", "null"}));
    EXPECT_EQ(requests[drive].data, MiniportRequest(drive)) << "drive " << int(drive);
  }
  const std::vector<std::string> names = Names();
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5),
            (std::vector<std::string>{"CreateFileA", "DeviceIoControl", "DeviceIoControl", "CloseHandle",
                                      "CreateFileA"}))
      << "the port is closed after both drives";
}

TEST_F(ScsiMiniportTest, TakesARecordOnlyWhenItsByte54IsNotZero) {
  // Byte 54 of the record is the low byte of word 27, the second character
  // of the model as the drive stores it.
  struct Case {
    const char* why;
    uint16_t word27;
    std::string serial;
  };
  // The high byte of a word lies second in memory, so 0x5700 puts its 0 at byte 54 and the 0x57 at
  // byte 55, and the record is dropped. 0x0044 is the reverse and passes. A blank passes too,
  // since the test is for zero and not for a readable model.
  const Case cases[] = {
      {"byte 54 is 0, though the serial words hold a serial", 0x5700, ""},
      {"byte 54 is D", 0x0044, "PORTSERIAL"},
      {"byte 54 is a blank", 0x2020, "PORTSERIAL"},
  };
  for (const Case& c : cases) {
    linux_platform::IdentifyModel record;
    std::array<uint16_t, 256> words{};
    const char serial[] = "PORTSERIAL          ";
    for (int i = 0; i < 10; ++i) {
      words[10 + i] = static_cast<uint16_t>(static_cast<uint8_t>(serial[2 * i]) << 8 | static_cast<uint8_t>(serial[2 * i + 1]));
    }
    words[27] = c.word27;
    // Giving the words directly allows a word 27 that holds half a pair, which a model string
    // filled up with blanks would not give.
    record.words = words;
    Use(WithPort(2, Port(record, std::nullopt)));
    CVelquor probe;
    EXPECT_EQ(probe.ReadIdeDriveAsScsiDriveInNT(), !c.serial.empty()) << c.why;
    EXPECT_EQ(std::string(probe.DiskSerial), c.serial) << c.why;
  }
}

// A failing request for drive 0 must not end the work on the port, because drive 1 may still have
// the serial. With both drives empty the calls themselves succeed, so the result has to come from
// the records and not from the calls.
TEST_F(ScsiMiniportTest, APortWithoutDrivesOrWithAFailingDriveGivesNothingFromThem) {
  linux_platform::ScsiPortModel failing = Port(std::nullopt, Identify("DRIVE1", "M"));
  failing.drives[0].fails = true;
  Use(WithPort(7, failing));
  CVelquor probe;
  EXPECT_TRUE(probe.ReadIdeDriveAsScsiDriveInNT());
  EXPECT_EQ(std::string(probe.DiskSerial), "DRIVE1");

  Use(WithPort(7, Port(std::nullopt, std::nullopt)));
  CVelquor empty;
  EXPECT_FALSE(empty.ReadIdeDriveAsScsiDriveInNT());
  EXPECT_EQ(ControlCalls("0x4d008").size(), 2u) << "both calls succeed, with no data";
  EXPECT_EQ(std::string(empty.DiskSerial), "");
}

// Drive 0 of port 1 has no record, so its drive 1 is the first to give a serial. Port 4 is read
// later and cannot replace it.
TEST_F(ScsiMiniportTest, StoresFromTheLowestPortAndStillAsksTheOthers) {
  linux_platform::Machine m = NtMachine();
  m.storage.scsi_ports[1] = Port(std::nullopt, Identify("P1D1", "M1"));
  m.storage.scsi_ports[4] = Port(Identify("P4D0", "M4"), std::nullopt);
  Use(m);
  CVelquor probe;
  EXPECT_TRUE(probe.ReadIdeDriveAsScsiDriveInNT());
  EXPECT_EQ(std::string(probe.DiskSerial), "P1D1");
  // Two ports with two drives each make four requests, whether or not a serial is already stored.
  // The two closes belong to the ports that opened; the other 14 names gave no handle to close.
  EXPECT_EQ(ControlCalls("0x4d008").size(), 4u);
  EXPECT_EQ(test_harness::CountCalls("CloseHandle"), 2u);
}
