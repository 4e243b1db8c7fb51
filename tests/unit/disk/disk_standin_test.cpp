// The stand-in's disks as the library meets them: the records laid out as
// the platform lays them out, the sizes checked as its drivers check them,
// and the storage section of a profile.
#include <cstring>

#include "disk_machines.h"
#include "platform_api.h"
#include "probe/velquor_probe.h"
#include "profile/profile.h"
#include "platform_fixture.h"
#include "velquor.h"

using namespace disk_test;

namespace {

constexpr DWORD kNoData = 0xFFFFFFFF;

// One control call on an open device: its result, the error, the count and
// the bytes it gave.
struct Answer {
  BOOL ok = FALSE;
  DWORD error = 0;
  DWORD returned = kNoData;
  std::vector<uint8_t> bytes;
};

// Fills the output with 0xCC and clears the last error first, so that bytes the call did not write
// and a failure that set no error both show. The whole buffer comes back, not just the returned
// part, which lets a test look behind the answer.
Answer Control(HANDLE device, DWORD code, std::vector<uint8_t> input, DWORD out_size) {
  Answer a;
  a.bytes.assign(out_size, 0xCC);
  SetLastError(0);
  a.ok = DeviceIoControl(device, code, input.empty() ? nullptr : input.data(), static_cast<DWORD>(input.size()),
                         out_size == 0 ? nullptr : a.bytes.data(), out_size, &a.returned, nullptr);
  a.error = a.ok ? 0 : GetLastError();
  return a;
}

HANDLE Open(const char* name, DWORD access) {
  return CreateFileA(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

// Reads four bytes, lowest first: 0x34 0x00 0x00 0x00 gives 52. The top byte is made unsigned
// before its shift, since 0x80 or more would run into the sign bit of an int. `at + 3` must lie
// inside the vector, as nothing checks it.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}

std::vector<uint8_t> Zeros(size_t n) { return std::vector<uint8_t>(n, 0); }

// Builds a valid request for drive 0: the 28-byte header, then 32 bytes that are zero but for the
// command. The length field says 529, so a full answer takes 28 + 529 = 557 bytes. Tests change
// single bytes of a copy; byte 40, 12 behind the header, is the drive number.
std::vector<uint8_t> MiniportRequest() {
  std::vector<uint8_t> b(60, 0);
  SRB_IO_CONTROL srb;
  std::memset(&srb, 0, sizeof srb);
  srb.HeaderLength = 28;
  std::memcpy(srb.Signature, "SCSIDISK", 8);
  srb.Timeout = 10000;
  srb.ControlCode = 0x1B0501;
  srb.Length = 529;
  std::memcpy(b.data(), &srb, sizeof srb);
  // Behind the header come 4 bytes of buffer size and then the registers, whose seventh is the
  // command, so it stands at byte 38.
  b[28 + 4 + 6] = 0xEC;
  return b;
}

}  // namespace

class DiskStandinTest : public PlatformTest {};

TEST_F(DiskStandinTest, LaysOutTheDescriptorWithItsStringsBehindTheHeader) {
  linux_platform::Machine m = NtMachine();
  linux_platform::PhysicalDriveModel drive;
  drive.descriptor = Descriptor("PROD", "SER");
  drive.descriptor->revision = "R1";
  m.storage.physical_drives[0] = drive;
  Use(m);
  HANDLE h = Open("\\\\.\\PhysicalDrive0", 0);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);

  // Twelve zero bytes are a complete query, because 0 is both the device property and the standard
  // query type.
  const Answer a = Control(h, IOCTL_STORAGE_QUERY_PROPERTY, Zeros(12), 1024);
  ASSERT_TRUE(a.ok);
  // The header takes 40 bytes, then come PROD, R1 and SER with a closing zero each: 40 + 5 = 45,
  // 45 + 3 = 48, 48 + 4 = 52. The last sum is both the count and the Size field.
  EXPECT_EQ(a.returned, 52u);
  EXPECT_EQ(U32(a.bytes, 0), 40u) << "Version";
  EXPECT_EQ(U32(a.bytes, 4), 52u) << "Size";
  EXPECT_EQ(U32(a.bytes, 12), 0u) << "no vendor";
  EXPECT_EQ(U32(a.bytes, 16), 40u) << "ProductIdOffset";
  EXPECT_EQ(U32(a.bytes, 20), 45u) << "ProductRevisionOffset";
  EXPECT_EQ(U32(a.bytes, 24), 48u) << "SerialNumberOffset";
  EXPECT_EQ(U32(a.bytes, 28), 0x0Bu) << "BusTypeSata";
  // The explicit length of 12 keeps the zeros inside the literal; without it the expected string
  // would end after PROD.
  EXPECT_EQ(std::string(a.bytes.begin() + 40, a.bytes.begin() + 52), std::string("PROD\0R1\0SER\0", 12));
  EXPECT_EQ(a.bytes[52], 0xCC) << "nothing written behind the answer";

  // A smaller buffer gets the start of the answer, and the call succeeds.
  const Answer cut = Control(h, IOCTL_STORAGE_QUERY_PROPERTY, Zeros(12), 44);
  ASSERT_TRUE(cut.ok);
  // The Size field lies in the part that was copied and still says 52, so a caller can tell from
  // 44 against 52 that the answer was cut.
  EXPECT_EQ(cut.returned, 44u);
  EXPECT_EQ(std::vector<uint8_t>(cut.bytes.begin(), cut.bytes.end()),
            std::vector<uint8_t>(a.bytes.begin(), a.bytes.begin() + 44));
  CloseHandle(h);
}

// Sizes are tried one byte short and then exact, such as 23 and 24 or 527 and 528, so a limit
// moved by one breaks a row.
TEST_F(DiskStandinTest, ChecksTheSizesAndRightsOfEveryControlCall) {
  linux_platform::Machine m = NtMachine();
  linux_platform::PhysicalDriveModel drive = SmartOnlyDrive(Identify("S1", "M1"), 0x05);
  drive.descriptor = Descriptor("P", "S");
  m.storage.physical_drives[0] = drive;
  m.storage.scsi_ports[0] = linux_platform::ScsiPortModel{};
  m.storage.legacy_port.opens = true;
  Use(m);
  HANDLE no_rights = Open("\\\\.\\PhysicalDrive0", 0);
  HANDLE rw = Open("\\\\.\\PhysicalDrive0", GENERIC_READ | GENERIC_WRITE);
  HANDLE port = Open("\\\\.\\Scsi0:", GENERIC_READ | GENERIC_WRITE);
  // The legacy driver is opened with disposition 0, which a physical drive refuses with
  // ERROR_INVALID_PARAMETER, so the Open helper with its OPEN_EXISTING does not fit here.
  HANDLE legacy = CreateFileA("\\\\.\\IDE21201.VXD", 0, 0, nullptr, 0, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(legacy, INVALID_HANDLE_VALUE);

  struct Case {
    const char* why;
    HANDLE device;
    DWORD code;
    std::vector<uint8_t> input;
    DWORD out_size;
    DWORD error;  // 0: succeeds
  };
  // For SMART the command sits at byte 10, behind 4 bytes of size and 6 registers, so 32 zero
  // bytes have the right size but name no command. The spoiled miniport rows change one byte of a
  // good request, byte 4 for the signature or byte 0 for the header length, so that the expected
  // error has a single cause.
  const Case cases[] = {
      {"query, input short", no_rights, IOCTL_STORAGE_QUERY_PROPERTY, Zeros(11), 1024, ERROR_INVALID_PARAMETER},
      {"query, no room for the header", no_rights, IOCTL_STORAGE_QUERY_PROPERTY, Zeros(12), 7,
       ERROR_INSUFFICIENT_BUFFER},
      {"query, room for the header only", no_rights, IOCTL_STORAGE_QUERY_PROPERTY, Zeros(12), 8, 0},
      {"version without read rights", no_rights, SMART_GET_VERSION, {}, 24, ERROR_ACCESS_DENIED},
      {"version, 23 bytes", rw, SMART_GET_VERSION, {}, 23, ERROR_INSUFFICIENT_BUFFER},
      {"version, 24 bytes", rw, SMART_GET_VERSION, {}, 24, 0},
      {"identify without rights", no_rights, SMART_RCV_DRIVE_DATA, Zeros(32), 528, ERROR_ACCESS_DENIED},
      {"identify, request of 31 bytes", rw, SMART_RCV_DRIVE_DATA, Zeros(31), 528, ERROR_INVALID_PARAMETER},
      {"identify, no command", rw, SMART_RCV_DRIVE_DATA, Zeros(32), 528, ERROR_INVALID_PARAMETER},
      {"identify, answer of 527 bytes", rw, SMART_RCV_DRIVE_DATA, [] { auto b = Zeros(32); b[10] = 0xEC; return b; }(),
       527, ERROR_INSUFFICIENT_BUFFER},
      {"identify, 32 and 528", rw, SMART_RCV_DRIVE_DATA, [] { auto b = Zeros(32); b[10] = 0xEC; return b; }(), 528, 0},
      {"a miniport request to a drive", rw, IOCTL_SCSI_MINIPORT, MiniportRequest(), 557, 1},
      {"miniport, 60 in and 556 out", port, IOCTL_SCSI_MINIPORT, MiniportRequest(), 556, ERROR_INSUFFICIENT_BUFFER},
      {"miniport, no signature", port, IOCTL_SCSI_MINIPORT,
       [] { auto b = MiniportRequest(); b[4] = 'X'; return b; }(), 557, 1},
      {"miniport, wrong header length", port, IOCTL_SCSI_MINIPORT,
       [] { auto b = MiniportRequest(); b[0] = 27; return b; }(), 557, 1306},
      {"miniport, 60 and 557", port, IOCTL_SCSI_MINIPORT, MiniportRequest(), 557, 0},
      {"legacy record, 4107 bytes", legacy, 1, {}, 4107, ERROR_INSUFFICIENT_BUFFER},
      {"legacy, another code", legacy, 2, {}, 4108, 1},
      {"legacy record, 4108 bytes", legacy, 1, {}, 4108, 0},
  };
  for (const Case& c : cases) {
    const Answer a = Control(c.device, c.code, c.input, c.out_size);
    EXPECT_EQ(a.ok, c.error == 0 ? TRUE : FALSE) << c.why;
    EXPECT_EQ(a.error, c.error) << c.why;
    // A failing call must still write the count, as 0; kNoData here would show that it did not.
    if (c.error != 0) {
      EXPECT_EQ(a.returned, 0u) << c.why;
    }
  }
  for (HANDLE h : {no_rights, rw, port, legacy}) CloseHandle(h);
  EXPECT_FALSE(DeviceIoControl(rw, SMART_GET_VERSION, nullptr, 0, nullptr, 0, nullptr, nullptr));
}

TEST_F(DiskStandinTest, AnswersIdentifyRecordsInTheDrivesByteOrder) {
  linux_platform::Machine m = NtMachine();
  m.storage.physical_drives[0] = SmartOnlyDrive(Identify("AB", "CD"), 0x05);
  linux_platform::ScsiPortModel port;
  port.drives[1].identify = Identify("AB", "CD");
  m.storage.scsi_ports[0] = port;
  Use(m);
  HANDLE rw = Open("\\\\.\\PhysicalDrive0", GENERIC_READ | GENERIC_WRITE);

  const Answer version = Control(rw, SMART_GET_VERSION, {}, 24);
  EXPECT_EQ(version.returned, 24u);
  // Byte 3 is the device map passed to SmartOnlyDrive, 0x05, and the last four bytes are the
  // capabilities, 7, lowest byte first.
  EXPECT_EQ(std::vector<uint8_t>(version.bytes.begin(), version.bytes.begin() + 8),
            (std::vector<uint8_t>{1, 1, 0, 0x05, 7, 0, 0, 0}));

  std::vector<uint8_t> request = Zeros(32);
  request[10] = 0xEC;
  // The answer is 4 bytes of size, 12 of status and 512 of record, 528 in all. Asking for 600
  // leaves room to check the byte behind it.
  const Answer a = Control(rw, SMART_RCV_DRIVE_DATA, request, 600);
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.returned, 528u);
  EXPECT_EQ(U32(a.bytes, 0), 512u) << "cBufferSize";
  EXPECT_EQ(std::vector<uint8_t>(a.bytes.begin() + 4, a.bytes.begin() + 16), Zeros(12)) << "DriverStatus";
  // Word 10 is "AB": A in its high byte, so B comes first in memory.
  EXPECT_EQ(a.bytes[16 + 20], 'B');
  EXPECT_EQ(a.bytes[16 + 21], 'A');
  EXPECT_EQ(a.bytes[16 + 22], ' ');
  EXPECT_EQ(a.bytes[16 + 54], 'D');
  EXPECT_EQ(a.bytes[16 + 55], 'C');
  EXPECT_EQ(a.bytes[16 + 0], 0);
  EXPECT_EQ(a.bytes[528], 0xCC);
  CloseHandle(rw);

  HANDLE scsi = Open("\\\\.\\Scsi0:", GENERIC_READ | GENERIC_WRITE);
  // Drive 0 of this port is empty, which is no failure of the call: it succeeds with all 557
  // bytes, and the caller has to look at the data size or the driver's error byte to see that no
  // record came.
  const Answer none = Control(scsi, IOCTL_SCSI_MINIPORT, MiniportRequest(), 557);
  ASSERT_TRUE(none.ok);
  EXPECT_EQ(none.returned, 557u);
  const std::vector<uint8_t> sent = MiniportRequest();
  EXPECT_EQ(std::vector<uint8_t>(none.bytes.begin(), none.bytes.begin() + 28),
            std::vector<uint8_t>(sent.begin(), sent.begin() + 28))
      << "the header comes back";
  EXPECT_EQ(U32(none.bytes, 28), 0u) << "no data";
  EXPECT_EQ(none.bytes[32], 10) << "SMART_NO_IDE_DEVICE";
  // The record area starts at 28 + 16 = 44, which leaves 557 - 44 = 513 bytes, the record's 512
  // and one more.
  EXPECT_EQ(std::vector<uint8_t>(none.bytes.begin() + 44, none.bytes.end()), Zeros(513));

  std::vector<uint8_t> drive1 = MiniportRequest();
  drive1[40] = 1;
  const Answer one = Control(scsi, IOCTL_SCSI_MINIPORT, drive1, 557);
  ASSERT_TRUE(one.ok);
  EXPECT_EQ(U32(one.bytes, 28), 512u);
  EXPECT_EQ(one.bytes[44 + 20], 'B');
  // Byte 98 is 44 + 54, the low byte of word 27, where the model starts. The miniport route takes
  // a record only when this byte is not zero.
  EXPECT_EQ(one.bytes[98], 'D');
  CloseHandle(scsi);
}

TEST_F(DiskStandinTest, OpensOnlyTheDevicesThatExistWithTheRightsTheyAllow) {
  linux_platform::Machine m = NtMachine();
  linux_platform::PhysicalDriveModel user_only;
  user_only.opens_read_write = false;
  m.storage.physical_drives[3] = user_only;
  Use(m);
  struct Case {
    const char* name;
    DWORD access;
    DWORD disposition;
    DWORD error;  // 0: opens
  };
  // Names are compared without regard to case and must match to the end, so PhysicalDrive3x is not
  // drive 3. A missing drive or port, a number beyond 15, the legacy driver this machine lacks and
  // an ordinary path all give ERROR_FILE_NOT_FOUND.
  const Case cases[] = {
      {"\\\\.\\PhysicalDrive3", 0, OPEN_EXISTING, 0},
      {"\\\\.\\physicaldrive3", 0, OPEN_EXISTING, 0},
      {"\\\\.\\PhysicalDrive3", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"\\\\.\\PhysicalDrive3", 0, 0, ERROR_INVALID_PARAMETER},
      {"\\\\.\\PhysicalDrive2", 0, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
      {"\\\\.\\PhysicalDrive16", 0, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
      {"\\\\.\\PhysicalDrive3x", 0, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
      {"\\\\.\\Scsi0:", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
      {"\\\\.\\IDE21201.VXD", 0, 0, ERROR_FILE_NOT_FOUND},
      {"C:\\disk.img", 0, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    HANDLE h = CreateFileA(c.name, c.access, 3, nullptr, c.disposition, 0, nullptr);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.error == 0) << c.name;
    if (h == INVALID_HANDLE_VALUE) {
      EXPECT_EQ(GetLastError(), c.error) << c.name;
    } else {
      CloseHandle(h);
    }
  }
  EXPECT_EQ(test_harness::Counter(test_harness::Resource::Handle).acquired, 2u);
}

TEST_F(DiskStandinTest, GivesTheVersionAndKeepsThePriorityClass) {
  linux_platform::Machine m = NtMachine();
  m.system.major_version = 6;
  m.system.minor_version = 1;
  m.system.build_number = 7601;
  m.storage.priority_class = IDLE_PRIORITY_CLASS;
  Use(m);
  OSVERSIONINFOA info;
  // The pattern makes untouched fields visible, above all the service pack text, which must begin
  // with a zero that the call wrote.
  std::memset(&info, 0x55, sizeof info);
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(info.dwPlatformId, 2u);
  EXPECT_EQ(info.dwMajorVersion, 6u);
  EXPECT_EQ(info.dwMinorVersion, 1u);
  EXPECT_EQ(info.dwBuildNumber, 7601u);
  EXPECT_EQ(info.szCSDVersion[0], '\0');
  info.dwOSVersionInfoSize = 156;
  EXPECT_FALSE(GetVersionExA(&info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(IDLE_PRIORITY_CLASS));
  EXPECT_TRUE(SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS));
  // A value that is no class and a handle that is not the process are both refused, and the class
  // set before them, HIGH_PRIORITY_CLASS, has to survive both.
  EXPECT_FALSE(SetPriorityClass(GetCurrentProcess(), 0x10));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  int other = 0;
  EXPECT_FALSE(SetPriorityClass(&other, NORMAL_PRIORITY_CLASS));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(HIGH_PRIORITY_CLASS));
  // SetPriorityClass changed the platform's state and not `m`, so using `m` again brings the idle
  // class back.
  Use(m);
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(IDLE_PRIORITY_CLASS))
      << "a new machine starts from its own class";
}

TEST_F(DiskStandinTest, TheSampleDesktopShowsItsDisk) {
  // What `velquor serial` prints for the sample machine. The descriptor
  // gives the serial as plain text, whose pairs the decoding exchanges.
  Use(linux_platform::LoadProfileFile(ProfilePath("sample-desktop.json")));
  char serial[64], model[64];
  ASSERT_EQ(HD_GetHDSerial(serial, model), 0);
  // The profile's WD-WCAV12345678 falls into the pairs WD, -W, CA, V1, 23, 45, 67 and a lone 8;
  // exchanged they read DW, W-, AC, 1V, 32, 54, 76, with the 8 still last.
  EXPECT_STREQ(serial, "DWW-AC1V3254768");
  EXPECT_STREQ(model, "WDC WD10EZEX-08WN4A0");
  EXPECT_EQ(test_harness::DebugMessages(), (std::vector<std::string>{"ReadPhysicalDriveInNTWithZeroRights ret:1"}));

  // With the storage query gone, the SMART route gives the record's texts.
  CVelquor probe;
  // HD_GetHDSerial stopped at its first route, so a fresh probe calls this one directly. The
  // serial comes out in order here, and the model loses the inner blank that the query route kept.
  EXPECT_TRUE(probe.ReadPhysicalDriveInNTWithAdminRights());
  EXPECT_STREQ(probe.DiskSerial, "WD-WCAV12345678");
  EXPECT_STREQ(probe.DiskModel, "WDCWD10EZEX-08WN4A0");
}

TEST_F(DiskStandinTest, ProfilesGiveRecordsAsTheyStandOrAsStrings) {
  Use(linux_platform::LoadProfileFile(ProfilePath("fixtures/disk-raw-records.json")));
  CVelquor query;
  EXPECT_TRUE(query.ReadPhysicalDriveInNTWithZeroRights());
  EXPECT_STREQ(query.DiskSerial, "WD-WCAV1") << "a hexadecimal serial, exchanged back into order";
  EXPECT_STREQ(query.DiskModel, "RAW PRODUCT");
  // A second probe is needed because a stored serial is not replaced; the first would go on
  // showing WD-WCAV1.
  CVelquor smart;
  EXPECT_TRUE(smart.ReadPhysicalDriveInNTUsingSmart());
  EXPECT_STREQ(smart.DiskSerial, "WORDS-1");
  EXPECT_STREQ(smart.DiskModel, "WORDMODEL");

  Use(linux_platform::LoadProfileFile(ProfilePath("fixtures/disk-admin-only.json")));
  char serial[64], model[64];
  ASSERT_EQ(HD_GetHDSerial(serial, model), 0);
  EXPECT_STREQ(serial, "ADMIN-ONLY-7");
  EXPECT_STREQ(model, "ST1000DM003-1CH162");
  // The messages stand in the order of the attempts: 0 for the query that gave no serial, then 1
  // for the route that ended the search.
  EXPECT_EQ(test_harness::DebugMessages(), (std::vector<std::string>{"ReadPhysicalDriveInNTWithZeroRights ret:0",
                                                                "ReadPhysicalDriveInNTWithAdminRights ret:1"}));
  // This machine also has a drive on a port. The search ended before reaching it, so a direct call
  // is needed to show that the profile's port section arrived.
  CVelquor scsi;
  EXPECT_TRUE(scsi.ReadIdeDriveAsScsiDriveInNT());
  EXPECT_STREQ(scsi.DiskSerial, "PORT1");

  Use(linux_platform::LoadProfileFile(ProfilePath("fixtures/disk-legacy-platform.json")));
  // The profile sets the high class. The legacy route raises the class while it works, so the same
  // check after the call shows that it was put back.
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(HIGH_PRIORITY_CLASS));
  ASSERT_EQ(HD_GetHDSerial(serial, model), 0);
  EXPECT_STREQ(serial, "LEGACY-0001");
  EXPECT_STREQ(model, "OLDIDEDISK2");
  EXPECT_EQ(test_harness::DebugMessages(), (std::vector<std::string>{"ReadDrivePortsInWin9X ret:1"}));
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(HIGH_PRIORITY_CLASS));
}

// A message is the given source name, the path to the key with list places counted from 0, and the
// cause. The whole text is compared, so rewording a message in the loader breaks a row here.
TEST(DiskProfile, RefusesABadStorageSectionNamingTheKey) {
  struct Bad {
    const char* text;
    const char* message;
  };
  // Several values sit just beyond a limit: 16 where 15 is the highest drive number, 21 characters
  // for a serial of 20, 256 for a byte. A number given twice is reported at its second entry, and
  // raw bytes beside named members are refused rather than one of them being ignored.
  const Bad cases[] = {
      {R"({"storage": {"physical_drives": [{"number": 16}]}})",
       "bad.json: storage.physical_drives[0].number: value 16 is above 15"},
      {R"({"storage": {"physical_drives": [{"number": 1}, {"number": 1}]}})",
       "bad.json: storage.physical_drives[1].number: number 1 is given twice"},
      {R"({"storage": {"physical_drives": [{}]}})", "bad.json: storage.physical_drives[0].number: missing"},
      {R"({"storage": {"physical_drives": [{"number": 0, "serial": "S"}]}})",
       "bad.json: storage.physical_drives[0].serial: unknown key"},
      {R"({"storage": {"physical_drives": [{"number": 0, "descriptor": {"bytes": "00", "serial": "S"}}]}})",
       "bad.json: storage.physical_drives[0].descriptor: give either bytes or the descriptor's members"},
      {R"({"storage": {"physical_drives": [{"number": 0, "identify": {"serial": "123456789012345678901"}}]}})",
       "bad.json: storage.physical_drives[0].identify.serial: a serial has at most 20 characters"},
      {R"({"storage": {"physical_drives": [{"number": 0, "identify": {"words": [1, 2]}}]}})",
       "bad.json: storage.physical_drives[0].identify.words: an IDENTIFY record has 256 words"},
      {R"({"storage": {"physical_drives": [{"number": 0, "smart_version": {"ide_device_map": 256}}]}})",
       "bad.json: storage.physical_drives[0].smart_version.ide_device_map: value 256 is above 255"},
      {R"({"storage": {"scsi_ports": [{"number": 0, "drives": [{"drive": 2}]}]}})",
       "bad.json: storage.scsi_ports[0].drives[0].drive: value 2 is above 1"},
      {R"({"storage": {"legacy_port": {"channel_present": "01 00"}}})",
       "bad.json: storage.legacy_port.channel_present: channel_present has 4 bytes"},
      {R"({"storage": {"legacy_port": {"identify": [{"position": 8}]}}})",
       "bad.json: storage.legacy_port.identify[0].position: value 8 is above 7"},
      {R"({"storage": {"priority_class": 33}})", "bad.json: storage.priority_class: not a priority class"},
      {R"({"storage": {"disks": []}})", "bad.json: storage.disks: unknown key"},
  };
  for (const Bad& c : cases) {
    try {
      linux_platform::LoadProfileText(c.text, "bad.json");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const linux_platform::ProfileError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.text;
    }
  }
}
