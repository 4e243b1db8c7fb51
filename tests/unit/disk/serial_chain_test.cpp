// The storage-query strategy and the order of the chain, with its debugger
// lines, through the export.
#include <cstring>

#include "disk_machines.h"
#include "platform_api.h"
#include "probe/velquor_probe.h"
#include "platform_fixture.h"
#include "velquor.h"

using namespace disk_test;

namespace {

// Copies of the two texts, cut at the first NUL. Their sizes therefore tell where the export put
// each NUL, and GetSerial uses that to look at the byte behind it.
struct Texts {
  std::string serial, model;
};

// Runs the export with buffers full of 'x' and checks that each got its
// text, one NUL and nothing more.
Texts GetSerial() {
  char serial[64], model[64];
  // The fill makes an untouched byte recognizable afterwards. A zeroed buffer would hide both a
  // missing NUL and a write of extra zeros.
  std::memset(serial, 'x', sizeof serial);
  std::memset(model, 'x', sizeof model);
  EXPECT_EQ(HD_GetHDSerial(serial, model), 0);
  Texts t{serial, model};
  // For the serial "2143" the size is 4, the NUL is at index 4, and index 5 must still hold the
  // fill. The check needs texts of at most 62 characters, since index 63 is the last one in the
  // buffer.
  EXPECT_EQ(serial[t.serial.size() + 1], 'x') << "the serial buffer got more than its text and NUL";
  EXPECT_EQ(model[t.model.size() + 1], 'x') << "the model buffer got more than its text and NUL";
  return t;
}

// The four prefixes stand in the order in which the chain runs its strategies. Tests append "1"
// for a strategy that found a serial and "0" for one that did not, and wrap the prefix in
// std::string first because two char pointers cannot be added.
const char* const kZeroRights = "ReadPhysicalDriveInNTWithZeroRights ret:";
const char* const kAdminRights = "ReadPhysicalDriveInNTWithAdminRights ret:";
const char* const kScsi = "ReadIdeDriveAsScsiDriveInNT ret:";
const char* const kSmart = "ReadPhysicalDriveInNTUsingSmart ret:";

}  // namespace

class SerialChainTest : public PlatformTest {};

TEST_F(SerialChainTest, TheStorageQueryGivesSerialAndModelAndEveryDriveIsStillAsked) {
  linux_platform::Machine m = NtMachine();
  // All sixteen drives get a descriptor with its own serial, so a later drive that overwrote the
  // first find would show in the texts. Drive 0 is then replaced by the one whose texts are
  // expected.
  for (int d = 0; d < 16; ++d) m.storage.physical_drives[d] = QueryOnlyDrive("OTHER", "OTHER" + std::to_string(d));
  m.storage.physical_drives[0] = QueryOnlyDrive("DISK MODEL X", "1A2B3C");
  Use(m);

  const Texts t = GetSerial();
  // The storage query's serial comes back with the characters of each pair swapped: 1A 2B 3C
  // becomes A1 B2 C3. The model keeps its order and its spaces.
  EXPECT_EQ(t.serial, "A1B2C3");
  EXPECT_EQ(t.model, "DISK MODEL X");

  // A find on drive 0 does not end the loop: drives 1 to 15 are still opened, in ascending order.
  EXPECT_EQ(OpenedNames(), DriveNames("\\\\.\\PhysicalDrive%d", 16));
  const auto opens = CallsNamed("CreateFileA");
  // The second argument is the access asked for. It is 0x0 here, where the SMART strategies ask
  // for 0xc0000000, so this open can succeed on a drive that refuses reading and writing.
  EXPECT_EQ(opens[0].args, (std::vector<std::string>{"\\\\.\\PhysicalDrive0", "0x0", "3", "null", "3", "0x0", "null"}));
  const auto queries = ControlCalls("0x2d1400");
  // A fatal check, because with an empty list the loop below would compare nothing and pass.
  ASSERT_EQ(queries.size(), 16u);
  for (const test_harness::Call& q : queries) {
    // The first argument of DeviceIoControl is the handle and is left out of the comparison. What
    // remains is the code, the 12-byte input, the 1024-byte output, the returned count and no
    // overlapped structure.
    EXPECT_EQ(std::vector<std::string>(q.args.begin() + 1, q.args.end()),
              (std::vector<std::string>{"0x2d1400", "ptr", "12", "ptr", "1024", "ptr", "null"}));
    EXPECT_EQ(q.data, std::vector<uint8_t>(12, 0)) << "StorageDeviceProperty, PropertyStandardQuery";
  }
  EXPECT_EQ(test_harness::CountCalls("CloseHandle"), 16u);
  EXPECT_EQ(test_harness::Counter(test_harness::Resource::Handle).acquired, 16u);
  // A single line also proves that the chain ended here, since each further strategy would have
  // written its own.
  EXPECT_EQ(test_harness::DebugMessages(), (std::vector<std::string>{std::string(kZeroRights) + "1"}));
}

TEST_F(SerialChainTest, EachDriveIsOpenedQueriedAndClosedBeforeTheNext) {
  linux_platform::Machine m = NtMachine();
  m.storage.physical_drives[0] = QueryOnlyDrive("M0", "S0");
  // Drive 1 is left out to put a gap between two present drives. The loop has to go past a missing
  // drive and still reach drive 2.
  m.storage.physical_drives[2] = QueryOnlyDrive("M2", "S2");
  Use(m);
  GetSerial();
  // A missing drive leaves a lone CreateFileA, because there is no handle to query or close. The
  // last 13 opens are drives 3 to 15. GetLastError has no place in the list: drive 0 has already
  // given a serial, and after that a failed open is not asked about.
  const std::vector<std::string> expected = {
      "GetVersionExA",
      "CreateFileA", "DeviceIoControl", "CloseHandle",  // drive 0
      "CreateFileA",                                    // drive 1 does not exist
      "CreateFileA", "DeviceIoControl", "CloseHandle",  // drive 2
      "CreateFileA", "CreateFileA", "CreateFileA", "CreateFileA", "CreateFileA", "CreateFileA", "CreateFileA",
      "CreateFileA", "CreateFileA", "CreateFileA", "CreateFileA", "CreateFileA", "CreateFileA",  // drives 3 to 15
      "OutputDebugStringA",
  };
  EXPECT_EQ(Names(), expected);
  const auto versions = CallsNamed("GetVersionExA");
  EXPECT_EQ(versions[0].args, (std::vector<std::string>{"ptr", "148"}));
}

TEST_F(SerialChainTest, StoresTheFirstDriveWhoseSerialPasses) {
  // One row for the acceptance test of a serial. The expected serial and model are checked as well
  // as the result, because a model can be stored while the result is false.
  struct Case {
    const char* why;
    std::vector<linux_platform::DescriptorModel> drives;  // drives 0, 1, ...
    std::string serial, model;
    bool result;
  };
  linux_platform::DescriptorModel no_serial = Descriptor("NO SERIAL", "");
  linux_platform::DescriptorModel no_product = Descriptor("", "1234");
  // The test looks at the swapped text. "X-12" becomes "-X21", which starts with a hyphen and is
  // too short to be saved by its twentieth character, while "9876" becomes "8967" and passes. The
  // 20-character serial ends in "-A" after the swap, so a letter stands twentieth. In the row with
  // 0x7F the twentieth byte is a letter before and after the swap (T, then S), yet the expected
  // serial is empty, so the search goes on and a later drive may replace the model.
  const Case cases[] = {
      {"drive 0's serial begins with a hyphen and is short; drive 1's with a digit",
       {Descriptor("FIRST", "X-12"), Descriptor("SECOND", "9876")}, "8967", "SECOND", true},
      {"20 characters, a hyphen first and a letter twentieth",
       {Descriptor("LONG", "0-0000000000000000A-")}, "-00000000000000000-A", "LONG", true},
      {"19 characters, a hyphen first and a letter nineteenth",
       {Descriptor("SHORT", "0-0000000000000000A")}, "", "", false},
      {"no serial string", {no_serial}, "", "", false},
      {"no product string", {no_product}, "2143", "", true},
      {"the twentieth byte passes, the text is empty: model stored, result 0",
       {Descriptor("PRODUCT T", "ABCDEFGHIJKLMNOPQRSTU\x7F")}, "", "PRODUCT T", false},
      {"a later drive replaces such a pair",
       {Descriptor("PRODUCT T", "ABCDEFGHIJKLMNOPQRSTU\x7F"), Descriptor("PRODUCT 1", "1234")}, "2143", "PRODUCT 1",
       true},
  };
  for (const Case& c : cases) {
    linux_platform::Machine m = NtMachine();
    // The position in the row's list becomes the drive number. Drives beyond the list stay
    // missing.
    for (size_t d = 0; d < c.drives.size(); ++d) {
      linux_platform::PhysicalDriveModel drive;
      drive.descriptor = c.drives[d];
      m.storage.physical_drives[d] = drive;
    }
    Use(m);
    // A new object for each row, so that no serial or model carries over. The strategy is called
    // directly, without the version query and the rest of the chain around it.
    CVelquor probe;
    EXPECT_EQ(probe.ReadPhysicalDriveInNTWithZeroRights(), c.result) << c.why;
    EXPECT_EQ(std::string(probe.DiskSerial), c.serial) << c.why;
    EXPECT_EQ(std::string(probe.DiskModel), c.model) << c.why;
    // Nothing may stay unreleased in the rejected rows either, where the method returns false.
    EXPECT_EQ(test_harness::Outstanding(), "") << c.why;
  }
}

TEST_F(SerialChainTest, ADriveThatCannotBeOpenedOrQueriedIsSkipped) {
  linux_platform::Machine m = NtMachine();
  linux_platform::PhysicalDriveModel locked = QueryOnlyDrive("LOCKED", "1111");
  // The open with access 0x0 fails for this drive, so its serial "1111" must never show up in the
  // result.
  locked.opens_without_rights = false;
  linux_platform::PhysicalDriveModel silent;  // answers no storage query
  // This drive opens but has no descriptor, which makes the query fail after the handle was
  // acquired. It covers the path where the handle must be closed although nothing was read.
  silent.smart_version.fails = true;
  m.storage.physical_drives[0] = locked;
  m.storage.physical_drives[1] = silent;
  m.storage.physical_drives[2] = QueryOnlyDrive("THIRD", "SN33");
  Use(m);
  CVelquor probe;
  EXPECT_TRUE(probe.ReadPhysicalDriveInNTWithZeroRights());
  // "SN33" with its pairs swapped: SN becomes NS, and 33 looks the same either way.
  EXPECT_EQ(std::string(probe.DiskSerial), "NS33");
  EXPECT_EQ(std::string(probe.DiskModel), "THIRD");
  EXPECT_EQ(ControlCalls("0x2d1400").size(), 2u) << "drives 1 and 2 were queried";
  // The failed query on drive 1 still closes its handle, and the failed open of drive 0 closes
  // nothing.
  EXPECT_EQ(test_harness::CountCalls("CloseHandle"), 2u);
}

TEST_F(SerialChainTest, WritesOneLinePerStrategyUpToTheFirstThatFinds) {
  // A machine that only one strategy can read, or none, with the complete list of debugger lines
  // expected from it.
  struct Case {
    const char* why;
    linux_platform::Machine machine;
    std::vector<std::string> lines;
    std::string serial;
  };
  linux_platform::Machine by_query = NtMachine();
  by_query.storage.physical_drives[0] = QueryOnlyDrive("Q", "1234");
  linux_platform::Machine by_admin = NtMachine();
  // The drive has no descriptor, so strategy 1 opens it and gets no answer. Strategy 2 is then the
  // first that can read its identify data.
  by_admin.storage.physical_drives[0] = SmartOnlyDrive(Identify("ADMIN1", "M"));
  linux_platform::Machine by_scsi = NtMachine();
  // The assignment makes port 3 present, and only then may the arrow below reach into it. The
  // serial sits on the port's second drive, so strategy 3 has to look beyond the first.
  by_scsi.storage.scsi_ports[3] = linux_platform::ScsiPortModel{};
  by_scsi.storage.scsi_ports[3]->drives[1].identify = Identify("SCSI1", "M");
  linux_platform::Machine by_smart = NtMachine();
  // The empty device map keeps strategy 2 from sending an identify. Strategy 4 does not depend on
  // the map, so it is the one that finds this drive.
  by_smart.storage.physical_drives[4] = SmartOnlyDrive(Identify("SMART1", "M"), 0x00);  // no device map

  // The lists grow by one line per strategy: the losers write 0 and the finder writes 1 and ends
  // the chain. When none finds, a fifth line with the no-serial message follows the four zeros.
  // The storage query's "1234" is expected swapped as "2143", the identify serials exactly as they
  // were given to Identify.
  const Case cases[] = {
      {"strategy 1", by_query, {std::string(kZeroRights) + "1"}, "2143"},
      {"strategy 2", by_admin, {std::string(kZeroRights) + "0", std::string(kAdminRights) + "1"}, "ADMIN1"},
      {"strategy 3",
       by_scsi,
       {std::string(kZeroRights) + "0", std::string(kAdminRights) + "0", std::string(kScsi) + "1"},
       "SCSI1"},
      {"strategy 4",
       by_smart,
       {std::string(kZeroRights) + "0", std::string(kAdminRights) + "0", std::string(kScsi) + "0",
        std::string(kSmart) + "1"},
       "SMART1"},
      {"none",
       NtMachine(),
       {std::string(kZeroRights) + "0", std::string(kAdminRights) + "0", std::string(kScsi) + "0",
        std::string(kSmart) + "0", NoSerialMessage()},
       ""},
  };
  for (const Case& c : cases) {
    // The exact comparisons below hold only if Use also starts a new call record, otherwise lines
    // of the previous row would be counted here.
    Use(c.machine);
    const Texts t = GetSerial();
    EXPECT_EQ(t.serial, c.serial) << c.why;
    EXPECT_EQ(test_harness::DebugMessages(), c.lines) << c.why;
    EXPECT_EQ(test_harness::CountCalls("OutputDebugStringA"), c.lines.size()) << c.why;
    EXPECT_EQ(test_harness::Outstanding(), "") << c.why;
  }
}

TEST_F(SerialChainTest, StrategyOneAloneRunsWhenItFinds) {
  linux_platform::Machine m = NtMachine();
  m.storage.physical_drives[0] = SmartOnlyDrive(Identify("ADMIN", "M"));
  // Drive 0 can now be read by strategy 1 and by strategy 2 with different serials, so strategy 2
  // would have something to find if it ran.
  m.storage.physical_drives[0]->descriptor = Descriptor("Q", "1234");
  // A present port gives strategy 3 something to open as well. The calls are then absent because
  // the chain stopped, not because the machine had nothing to offer.
  m.storage.scsi_ports[0] = linux_platform::ScsiPortModel{};
  Use(m);
  GetSerial();
  for (const test_harness::Call& c : CallsNamed("CreateFileA")) {
    EXPECT_EQ(c.args[1], "0x0") << "only opened without rights: " << c.args[0];
  }
  // 0x74080 is the version query with which the SMART strategies begin on each drive they open.
  // Its absence shows that neither of them ran.
  EXPECT_EQ(ControlCalls("0x74080").size(), 0u);
  EXPECT_EQ(ControlCalls("0x4d008").size(), 0u);
}

TEST_F(SerialChainTest, NoSerialGivesTwoEmptyTextsAndTheCodePage936Message) {
  // No machine is set here: the test takes the one the fixture starts with, on which the four
  // strategies find nothing.
  const Texts t = GetSerial();
  EXPECT_EQ(t.serial, "");
  EXPECT_EQ(t.model, "");
  const auto messages = test_harness::DebugMessages();
  // A fatal check, since the lines below read index 4: four strategy lines at 0 to 3, then the
  // message.
  ASSERT_EQ(messages.size(), 5u);
  // Twenty bytes are ten two-byte characters of code page 936, with no line end behind them. The
  // text is spelled as hex escapes so that the encoding of the source file cannot change it.
  EXPECT_EQ(messages[4].size(), 20u);
  EXPECT_EQ(messages[4], "\xCE\xDE\xB7\xA8\xBB\xF1\xC8\xA1\xB5\xBD\xD3\xB2\xC5\xCC\xD0\xF2\xC1\xD0\xBA\xC5");
}

TEST_F(SerialChainTest, ASecondCallStartsFromEmptyFields) {
  linux_platform::Machine m = NtMachine();
  m.storage.physical_drives[0] = QueryOnlyDrive("FIRST MODEL", "1234");
  Use(m);
  EXPECT_EQ(GetSerial().serial, "2143");
  // The second machine has no drive to read, so a serial or model in the second result could only
  // be left over from the first call. GetSerial refills its buffers with 'x', which rules them out
  // as the source.
  Use(NtMachine());
  const Texts t = GetSerial();
  EXPECT_EQ(t.serial, "");
  EXPECT_EQ(t.model, "") << "nothing of the first call reaches the second";
}

TEST_F(SerialChainTest, TheLegacyBranchTriesAtMostTenTimes) {
  // The refusals are what the test injects, the attempts what it expects: one more than the
  // refusals, but at most ten. Two refusals give 3 attempts, none gives 1, and 100 gives 10.
  struct Case {
    const char* why;
    int driver_refusals;  // the first attempts find no driver
    size_t attempts;
    std::string line;
  };
  const Case cases[] = {
      {"never found", 100, 10, "ReadDrivePortsInWin9X ret:0"},
      {"found on the third attempt", 2, 3, "ReadDrivePortsInWin9X ret:1"},
      {"found at once", 0, 1, "ReadDrivePortsInWin9X ret:1"},
  };
  for (const Case& c : cases) {
    linux_platform::Machine m = LegacyMachine();
    m.storage.legacy_port.opens = true;
    // Only channel 0 and its first drive are present, so identify[0] is the one answer the legacy
    // branch can find.
    m.storage.legacy_port.channel_present = {1, 0, 0, 0};
    m.storage.legacy_port.drive_present = {1, 0, 0, 0, 0, 0, 0, 0};
    m.storage.legacy_port.identify[0] = Identify("LEGACY0", "OLD DISK");
    Use(m);
    // Occurrences count from 1. The limit of 10 is enough for the row with 100 refusals, as the
    // chain makes no eleventh attempt.
    for (int i = 1; i <= c.driver_refusals && i <= 10; ++i) {
      test_harness::FailOccurrence("CreateFileA", static_cast<uint64_t>(i), ERROR_FILE_NOT_FOUND);
    }
    const Texts t = GetSerial();
    EXPECT_EQ(test_harness::CountCalls("CreateFileA"), c.attempts) << c.why;
    // Each attempt changes the priority class twice, including the attempts that find no driver.
    EXPECT_EQ(test_harness::CountCalls("SetPriorityClass"), 2 * c.attempts) << c.why;
    // The line is written once after the last attempt, not once per attempt.
    EXPECT_EQ(test_harness::DebugMessages(), (std::vector<std::string>{c.line})) << c.why;
    // Ten attempts stand for "never found" here. A new row that succeeds on its tenth attempt
    // would need another way to tell the two apart.
    EXPECT_EQ(t.serial, c.attempts == 10 ? "" : "LEGACY0") << c.why;
    // The model "OLD DISK" loses its space on this route, unlike the model from the storage query.
    EXPECT_EQ(t.model, c.attempts == 10 ? "" : "OLDDISK") << c.why;
  }
}

TEST_F(SerialChainTest, AFailedVersionQueryTakesTheLegacyBranch) {
  linux_platform::Machine m = NtMachine();
  // This drive would be found at once on the NT branch. The empty serial below therefore shows
  // that a failed version query does not count as NT.
  m.storage.physical_drives[0] = QueryOnlyDrive("Q", "1234");
  Use(m);
  test_harness::FailEvery("GetVersionExA", ERROR_INVALID_PARAMETER);
  const Texts t = GetSerial();
  EXPECT_EQ(t.serial, "");
  EXPECT_EQ(test_harness::DebugMessages(), (std::vector<std::string>{"ReadDrivePortsInWin9X ret:0"}));
  // The ten opens are the legacy branch's attempts. With the storage query count of zero below,
  // they show that strategy 1 did not run.
  EXPECT_EQ(test_harness::CountCalls("CreateFileA"), 10u);
  EXPECT_EQ(ControlCalls("0x2d1400").size(), 0u);
}

TEST_F(SerialChainTest, ADriveFoundMissingIsNotOpenedAgainByALaterStrategy) {
  // Drive 0 answers no question, drive 1 refuses to open without rights,
  // drive 2 answers SMART with a serial that fails the test; drives 3 to
  // 15 are missing. Only the first strategy asks why an open failed.
  linux_platform::Machine m = NtMachine();
  m.storage.physical_drives[0] = linux_platform::PhysicalDriveModel{};
  m.storage.physical_drives[1] = linux_platform::PhysicalDriveModel{};
  // Refusing to open without rights is not the same as missing. The later strategies ask for other
  // rights, so this drive has to stay on their list.
  m.storage.physical_drives[1]->opens_without_rights = false;
  // The serial starts with a hyphen and is shorter than 20 characters, so it is read and then
  // rejected, and the chain goes on to its end.
  m.storage.physical_drives[2] = SmartOnlyDrive(Identify("-SHORT", "M"));
  Use(m);
  const Texts t = GetSerial();
  EXPECT_EQ(t.serial, "");

  const std::vector<std::string> physical = {"\\\\.\\PhysicalDrive0", "\\\\.\\PhysicalDrive1",
                                             "\\\\.\\PhysicalDrive2"};
  // The expected opens are 16 + 3 + 16 + 3 = 38. What strategy 1 learned shortens only the walks
  // over physical drives; the 16 SCSI ports are still opened in full.
  std::vector<std::string> expected = DriveNames("\\\\.\\PhysicalDrive%d", 16);  // strategy 1
  expected.insert(expected.end(), physical.begin(), physical.end());               // strategy 2
  const std::vector<std::string> ports = DriveNames("\\\\.\\Scsi%d:", 16);
  expected.insert(expected.end(), ports.begin(), ports.end());                     // strategy 3
  expected.insert(expected.end(), physical.begin(), physical.end());               // strategy 4
  EXPECT_EQ(OpenedNames(), expected);
  // Asked after the refused drive 1 and the 13 missing ones, in strategy 1.
  EXPECT_EQ(test_harness::CountCalls("GetLastError"), 14u);
  // The lines are those of a chain that opened every drive again.
  EXPECT_EQ(test_harness::DebugMessages(),
            (std::vector<std::string>{std::string(kZeroRights) + "0", std::string(kAdminRights) + "0",
                                      std::string(kScsi) + "0", std::string(kSmart) + "0", NoSerialMessage()}));
}

TEST_F(SerialChainTest, OnceStrategyOneHasStoredASerialNoFailedOpenIsAskedWhy) {
  // Drive 0 is missing (asked why), drive 1 gives the serial, the rest are
  // missing and not asked about: no later strategy runs.
  linux_platform::Machine m = NtMachine();
  m.storage.physical_drives[1] = QueryOnlyDrive("Q", "1234");
  Use(m);
  EXPECT_EQ(GetSerial().serial, "2143");
  // Finding a serial stops the question why an open failed, not the opens themselves.
  EXPECT_EQ(OpenedNames(), DriveNames("\\\\.\\PhysicalDrive%d", 16));
  EXPECT_EQ(test_harness::CountCalls("GetLastError"), 1u);
  EXPECT_EQ(test_harness::DebugMessages(), (std::vector<std::string>{std::string(kZeroRights) + "1"}));
}

TEST_F(SerialChainTest, EachStrategyAloneStillOpensEveryDrive) {
  // Outside the chain no strategy knows of another's opens.
  using Read = bool (CVelquor::*)();
  // The casts pick the member with exactly this signature and give both entries of the list one
  // type.
  for (Read read : {static_cast<Read>(&CVelquor::ReadPhysicalDriveInNTWithAdminRights),
                    static_cast<Read>(&CVelquor::ReadPhysicalDriveInNTUsingSmart)}) {
    Use(NtMachine());
    CVelquor probe;
    // The inner parentheses are needed because a call binds tighter than the member-pointer
    // operator.
    EXPECT_FALSE((probe.*read)());
    // The machine has no drives at all, yet all sixteen are tried: without a preceding strategy 1
    // nothing is known to be missing. The zero below shows that these methods do not ask why an
    // open failed either.
    EXPECT_EQ(OpenedNames(), DriveNames("\\\\.\\PhysicalDrive%d", 16));
    EXPECT_EQ(test_harness::CountCalls("GetLastError"), 0u);
  }
}

TEST_F(SerialChainTest, TheLaterSmartStrategySkipsADriveTheFirstFoundRefusingOrWithoutAVersion) {
  // Drive 0 refuses read and write rights, drive 1 fails the version
  // query, drive 2 answers it with an empty device map (so strategy 2 asks
  // no identify), the rest are missing. Strategy 4 opens only drive 2.
  linux_platform::Machine m = NtMachine();
  for (int d = 0; d < 3; ++d) m.storage.physical_drives[d] = linux_platform::PhysicalDriveModel{};
  // Drive 0 still opens without rights, so strategy 1 does not take it for missing. Its refusal is
  // first noticed by strategy 2.
  m.storage.physical_drives[0]->opens_read_write = false;
  m.storage.physical_drives[1]->smart_version.fails = true;
  // The version query succeeds here and only the map is empty. That is no reason to skip the drive
  // later, because strategy 4 sends its identify without looking at the map.
  m.storage.physical_drives[2]->smart_version.ide_device_map = 0;
  Use(m);
  EXPECT_EQ(GetSerial().serial, "");
  std::vector<std::string> expected = DriveNames("\\\\.\\PhysicalDrive%d", 16);
  for (const char* name : {"\\\\.\\PhysicalDrive0", "\\\\.\\PhysicalDrive1", "\\\\.\\PhysicalDrive2"}) {
    expected.push_back(name);  // strategy 2
  }
  const std::vector<std::string> ports = DriveNames("\\\\.\\Scsi%d:", 16);
  expected.insert(expected.end(), ports.begin(), ports.end());
  expected.push_back("\\\\.\\PhysicalDrive2");  // strategy 4
  // In all 16 + 3 + 16 + 1 = 36 opens, in this order.
  EXPECT_EQ(OpenedNames(), expected);
  // 13 missing drives in strategy 1, the refused drive 0 in strategy 2.
  EXPECT_EQ(test_harness::CountCalls("GetLastError"), 14u);
  EXPECT_EQ(ControlCalls("0x74080").size(), 3u) << "SMART_GET_VERSION: drives 0 to 2 once, drive 2 again";
  EXPECT_EQ(test_harness::DebugMessages(),
            (std::vector<std::string>{std::string(kZeroRights) + "0", std::string(kAdminRights) + "0",
                                      std::string(kScsi) + "0", std::string(kSmart) + "0", NoSerialMessage()}));
}
