// The disk-model section over the stand-in's WMI, and the two WMI sections
// one after the other on one thread, as a report makes them.
#include <string>
#include <vector>

#include "pcinfo/wmi_queries.h"
#include "profile/profile.h"
#include "platform_fixture.h"
#include "wmi_test_support.h"

using namespace wmi_test;

namespace {

// Each test installs a machine with Use before it runs a query, then judges the section by the
// returned outcome and the recorded calls. The uninitialize count runs on until the next Use, so a
// second query without one in between reports 2.
class DiskModelsTest : public PlatformTest {
 protected:
  static linux_platform::Machine Drives(std::vector<linux_platform::WmiObject> drives) {
    return WithClass("Win32_DiskDrive", std::move(drives));
  }
  static Outcome Run() { return RunQuery(QueryDiskModels, kDiskModelSectionSize); }

  // Gives the property names in the order they were asked for, taken from the first argument of
  // each recorded Get.
  static std::vector<std::string> PropertiesRead() {
    std::vector<std::string> names;
    for (const test_harness::Call& call : test_harness::Calls()) {
      if (call.name == "IWbemClassObject::Get") names.push_back(call.args.at(0));
    }
    return names;
  }
};

}  // namespace

// The interface type decides before the model is looked at. USB rules a drive out even beside ATA,
// but only in upper case, so usb SCSI passes. A null, missing or non-string model adds nothing,
// while an empty string counts as a model and leaves its bare semicolon. The line feed is written
// even when no drive qualifies.
TEST_F(DiskModelsTest, QualifyingDrivesGiveTheirModelsInDeliveryOrder) {
  struct Case {
    const char* name;
    std::vector<linux_platform::WmiObject> drives;
    const char* text;
  };
  const Case cases[] = {
      {"IDE then SCSI", {Drive(Str("IDE"), Str("A")), Drive(Str("SCSI"), Str("B"))}, "A;B;\n"},
      {"SATA and ATA", {Drive(Str("SATA"), Str("S")), Drive(Str("ATA"), Str("T"))}, "S;T;\n"},
      {"USB", {Drive(Str("USB"), Str("SanDisk Ultra USB Device"))}, "\n"},
      {"USB and ATA", {Drive(Str("USB ATA"), Str("Bridge"))}, "\n"},
      {"none of the words", {Drive(Str("1394"), Str("FireWire Disk"))}, "\n"},
      {"lower case", {Drive(Str("ide"), Str("a")), Drive(Str("scsi"), Str("b"))}, "\n"},
      {"lower-case usb does not pass over", {Drive(Str("usb SCSI"), Str("C"))}, "C;\n"},
      {"null model", {Drive(Str("IDE"), Null())}, "\n"},
      {"model whose string is null", {Drive(Str("IDE"), NullString())}, "\n"},
      {"model of another type", {Drive(Str("IDE"), Int(7))}, "\n"},
      {"missing model", {Object({{"InterfaceType", Str("IDE")}})}, "\n"},
      {"empty model", {Drive(Str("IDE"), Str(""))}, ";\n"},
      {"missing interface", {Object({{"Model", Str("M")}})}, "\n"},
      {"interface of another type", {Drive(Int(3), Str("M"))}, "\n"},
      {"no drive", {}, "\n"},
  };
  for (const Case& c : cases) {
    Use(Drives(c.drives));
    const Outcome outcome = Run();
    EXPECT_EQ(outcome.text, c.text) << c.name;
    EXPECT_TRUE(outcome.result) << c.name;
    EXPECT_EQ(outcome.uninitialize, 1u) << c.name;
    EXPECT_EQ(outcome.outstanding, "") << c.name;
    EXPECT_TRUE(outcome.guard_intact) << c.name;
  }
}

TEST_F(DiskModelsTest, TheMixedDrivesFixtureListsTheThreeQualifyingModels) {
  Use(linux_platform::LoadProfileFile(ProfilePath("fixtures/wmi-mixed-drives.json")));
  const Outcome outcome = Run();
  // The second of the two semicolons at the end belongs to the third model, which is an empty
  // string.
  EXPECT_EQ(outcome.text, "WDC WD10EZEX-08WN4A0;Samsung SSD 970 EVO 1TB;;\n");
  EXPECT_EQ(outcome.outstanding, "");
  // More objects are released than models listed, so drives that are passed over must be released
  // too.
  EXPECT_EQ(test_harness::CountCalls("IWbemClassObject::Release"), 10u);
}

TEST_F(DiskModelsTest, TheModelIsReadOnlyForADriveThatQualifies) {
  Use(Drives({Drive(Str("USB"), Str("Stick")), Drive(Str("1394"), Str("F")), Drive(Str("IDE"), Str("A"))}));
  ASSERT_EQ(Run().text, "A;\n");
  EXPECT_EQ(PropertiesRead(), (std::vector<std::string>{"InterfaceType", "InterfaceType", "InterfaceType", "Model"}));
  // One clear for each of the four reads, three interface types and one model, so a drive that is
  // passed over has its value cleared as well.
  EXPECT_EQ(test_harness::CountCalls("VariantClear"), 4u);
}

// An entry takes 21 characters with its semicolon, so twelve take 252 and the line feed makes 253.
// The thirteenth is left out whole instead of being cut, and the place for the line feed stays
// free.
TEST_F(DiskModelsTest, FortyQualifyingDrivesFillTheSectionWithWholeModelsAndTheLineFeed) {
  Use(Drives(std::vector<linux_platform::WmiObject>(40, Drive(Str("IDE"), Str("WDC WD10EZEX-08WN4A0")))));
  const Outcome outcome = Run();
  std::string twelve;
  for (int i = 0; i < 12; ++i) twelve += "WDC WD10EZEX-08WN4A0;";
  EXPECT_EQ(outcome.text, twelve + "\n");
  EXPECT_EQ(outcome.text.size(), 253u);
  EXPECT_TRUE(outcome.guard_intact);
  EXPECT_TRUE(outcome.result);
  // The walk still runs to its end and releases every drive.
  EXPECT_EQ(test_harness::CountCalls("IWbemClassObject::Release"), 40u);
  EXPECT_EQ(outcome.outstanding, "");
}

// Without a connection the text is empty, with no bare line feed, and the result is false. That
// tells this case from a query that ran and found no drive. COM is still left once, on this path
// too.
TEST_F(DiskModelsTest, AFailedConnectionLeavesNoLineAtAll) {
  Use(Drives({Drive(Str("IDE"), Str("A"))}));
  test_harness::FailEvery("CoInitializeSecurity", static_cast<uint32_t>(E_OUTOFMEMORY));
  const Outcome outcome = Run();
  EXPECT_EQ(outcome.text, "");
  EXPECT_FALSE(outcome.result);
  EXPECT_EQ(outcome.uninitialize, 1u);
  EXPECT_EQ(outcome.outstanding, "");
}

// Next fails on every call, so a walk that skipped errors and tried again would never end. A
// failed walk still counts as a query that ran: both results are true, the OS section stays empty
// and the disk section gets its line feed.
TEST_F(DiskModelsTest, AFirstNextThatFailsEndsBothWalksAtOnce) {
  linux_platform::Machine m = TypicalMachine();
  Use(m);
  test_harness::FailEvery("IEnumWbemClassObject::Next", static_cast<uint32_t>(WBEM_E_FAILED));
  const Outcome os = RunQuery(QueryOsCaption, kOsSectionSize);
  EXPECT_EQ(os.text, "");
  EXPECT_TRUE(os.result);
  // Installing the machine again starts the counts afresh, which is why a single uninitialize is
  // expected below.
  Use(m);
  test_harness::FailEvery("IEnumWbemClassObject::Next", static_cast<uint32_t>(WBEM_E_FAILED));
  const Outcome disks = Run();
  EXPECT_EQ(disks.text, "\n");
  EXPECT_TRUE(disks.result);
  EXPECT_EQ(disks.uninitialize, 1u);
  EXPECT_EQ(disks.outstanding, "");
}

// The report enters COM before each WMI section and each query leaves it.
// Where COM stays alive in the process between the two (the host's thread
// is in an apartment of its own, or the platform keeps the process's
// security), the second query's CoInitializeSecurity is too late; the
// query goes on under the security already set, and the disk-model line
// is still there.
TEST_F(DiskModelsTest, TheSecondSectionOfAReportRunsUnderTheSecurityAlreadySet) {
  struct Case {
    const char* name;
    linux_platform::ComModel com;
    const char* os_text;
    const char* disk_text;
    bool disk_result;
  };
  linux_platform::ComModel sta;
  sta.thread_apartment = linux_platform::HostApartment::SingleThreaded;
  linux_platform::ComModel outlives;
  outlives.security_outlives_com = true;
  const Case cases[] = {
      {"no COM before the report", linux_platform::ComModel{}, "Microsoft Windows 10 Pro\n", "WDC WD10EZEX-08WN4A0;\n", true},
      {"host thread in an apartment", sta, "Microsoft Windows 10 Pro\n", "WDC WD10EZEX-08WN4A0;\n", true},
      {"security kept in the process", outlives, "Microsoft Windows 10 Pro\n", "WDC WD10EZEX-08WN4A0;\n", true},
  };
  for (const Case& c : cases) {
    linux_platform::Machine m = TypicalMachine();
    m.desktop.com = c.com;
    Use(m);
    const Outcome os = RunQuery(QueryOsCaption, kOsSectionSize);
    // No Use stands between the two queries, so this one meets the COM and security state the
    // first one left. The uninitialize count of 2 is one for each query.
    const Outcome disks = Run();
    EXPECT_EQ(os.text, c.os_text) << c.name;
    EXPECT_TRUE(os.result) << c.name;
    EXPECT_EQ(disks.text, c.disk_text) << c.name;
    EXPECT_EQ(disks.result, c.disk_result) << c.name;
    EXPECT_EQ(disks.uninitialize, 2u) << c.name;
    EXPECT_EQ(disks.outstanding, "") << c.name;
  }
}

TEST_F(DiskModelsTest, TheSampleDesktopHasItsOsLineAndItsDiskModelLine) {
  Use(linux_platform::LoadProfileFile(ProfilePath("sample-desktop.json")));
  EXPECT_EQ(RunQuery(QueryOsCaption, kOsSectionSize).text, "Microsoft Windows 10 Pro\n");
  EXPECT_EQ(Run().text, "WDC WD10EZEX-08WN4A0;\n");
  // Checked after both queries, so a leftover of either one shows here.
  EXPECT_EQ(test_harness::Outstanding(), "");
}
