// Each export writes into buffers of exactly the room the public header
// documents (64 and 64, 18, 16, 33, the caller's text plus 4515) and not a
// byte beyond: not past the end, and not behind the text's terminator.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>

#include "probe/text.h"
#include "robustness/export_runs.h"
#include "robustness/guarded_buffer.h"
#include "robustness/machine_answers.h"
#include "sign/md5.h"
#include "test_harness/control.h"
#include "velquor.h"

namespace {

class CallerBuffers : public ::testing::TestWithParam<size_t> {
 protected:
  const MachineAnswers& answers() const { return ProfilesUnderTest()[GetParam()]; }
};

}  // namespace

TEST_P(CallerBuffers, EveryExportWritesItsAnswerAndNothingElse) {
  linux_platform::UseMachine(LoadMachine(answers()));
  const struct {
    Export exported;
    std::vector<std::string> texts;
  } cases[] = {
      {Export::Serial, {answers().serial, answers().model}},
      {Export::Mac, {answers().mac}},
      {Export::ComputerName, {answers().computer_name}},
      {Export::Signature, {Md5HexOfText((answers().serial + "|" + answers().mac).c_str())}},
      {Export::Report, {answers().report}},
  };
  for (const auto& c : cases) {
    const ExportRun run = RunExport(c.exported);
    EXPECT_EQ(run.result, 0) << ExportName(c.exported);
    EXPECT_EQ(run.texts, c.texts) << ExportName(c.exported);
    EXPECT_TRUE(run.guards_intact) << ExportName(c.exported);
    EXPECT_TRUE(run.untouched_behind_text) << ExportName(c.exported);
    EXPECT_TRUE(run.caller_text_kept) << ExportName(c.exported);
    EXPECT_EQ(test_harness::Outstanding(), "") << ExportName(c.exported);
  }
}

// The longest answers each export can give fill its buffer to the last
// byte: a 63-character serial and model, a 15-character computer name, a
// report whose sections are all cut at their room.
TEST(CallerBuffersAtTheirLimit, TheLongestAnswersFillTheDocumentedRoomExactly) {
  linux_platform::Machine machine;
  machine.system.computer_name = "ABCDEFGHIJKLMNO";
  linux_platform::PhysicalDriveModel drive;
  linux_platform::DescriptorModel descriptor;
  descriptor.product = std::string(100, 'P');
  descriptor.serial = std::string(100, 'S');
  drive.descriptor = descriptor;
  machine.storage.physical_drives[0] = drive;
  linux_platform::AdapterModel adapter;
  adapter.name = "{A}";
  adapter.description = std::string(131, 'D');
  machine.network.adapters.push_back(adapter);
  machine.desktop.screen = {-2000000000, -2000000000};
  for (int i = 0; i < 24; ++i) {
    linux_platform::DisplayDeviceModel display;
    display.name = "\\\\.\\DISPLAY1" + std::to_string(i);
    display.description = std::string(127, static_cast<char>('a' + i % 26));
    machine.desktop.displays.push_back(display);
  }
  for (char letter = 'C'; letter <= 'Z'; ++letter) {
    linux_platform::DriveModel d;
    d.letter = letter;
    d.total_bytes = d.free_bytes_to_caller = UINT64_MAX;
    machine.desktop.drives.push_back(d);
  }
  linux_platform::WmiValue caption{linux_platform::WmiValue::Type::String, std::string(300, 'C'), 0};
  machine.desktop.wmi.classes.push_back({"Win32_OperatingSystem", {{{{"Caption", caption}, {"CSDVersion", caption}}}}});
  linux_platform::WmiClass disks{"Win32_DiskDrive", {}};
  for (int i = 0; i < 30; ++i) {
    disks.instances.push_back({{{"InterfaceType", {linux_platform::WmiValue::Type::String, "SCSI", 0}},
                                {"Model", {linux_platform::WmiValue::Type::String, std::string(40, 'M'), 0}}}});
  }
  machine.desktop.wmi.classes.push_back(disks);
  linux_platform::UseMachine(machine);

  const ExportRun serial = RunExport(Export::Serial);
  EXPECT_EQ(serial.texts, (std::vector<std::string>{std::string(63, 'S'), std::string(63, 'P')}));
  const ExportRun name = RunExport(Export::ComputerName);
  EXPECT_EQ(name.texts, std::vector<std::string>{"ABCDEFGHIJKLMNO"});
  const ExportRun report = RunExport(Export::Report);
  // Each line and section cut at its room: the screen line at 31
  // characters, the caption at 126 and its line feed, each adapter name at
  // 126 in its 128-byte line, the display section at the eight whole lines
  // that fit its 1024 bytes, the disk models at the six whole entries that
  // fit 256 bytes.
  std::string expected = "Screen resolution: -2000000000\n64 bits\n" + std::string(126, 'C') + "\n";
  for (int i = 0; i < 8; ++i) expected += std::string(126, static_cast<char>('a' + i)) + "\n";
  expected += "Hard disk, total space:412316860416.0GB, free space:412316860416.0GB\n";
  for (int i = 0; i < 6; ++i) expected += std::string(40, 'M') + ";";
  expected += "\nLAN\n" + std::string(131, 'D') + "\n";
  EXPECT_EQ(report.texts[0], expected);
  EXPECT_LE(report.texts[0].size(), 4514u);
  for (const ExportRun& run : {serial, name, report, RunExport(Export::Mac), RunExport(Export::Signature)}) {
    EXPECT_EQ(run.result, 0);
    EXPECT_TRUE(run.guards_intact) << Describe(run);
    EXPECT_TRUE(run.untouched_behind_text) << Describe(run);
  }
  EXPECT_EQ(test_harness::Outstanding(), "");
}

// Every copy into a caller's buffer is bounded by the room the header
// documents, not by what the library's own field happens to hold.
TEST(CallerBuffersAtTheirLimit, ACopyIntoACallersBufferNeverPassesItsRoom) {
  const struct {
    size_t room;
    std::string text;
    std::string written;
  } cases[] = {
      {VELQUOR_COMPUTER_NAME_BUFFER_SIZE, "DESKTOP-4F2K9QZ", "DESKTOP-4F2K9QZ"},  // 15 characters: all of it
      {VELQUOR_COMPUTER_NAME_BUFFER_SIZE, std::string(63, 'N'), std::string(15, 'N')},  // a full 64-byte field
      {VELQUOR_MAC_BUFFER_SIZE, "00-1A-2B-3C-4D-5E", "00-1A-2B-3C-4D-5E"},
      {VELQUOR_SIGNATURE_BUFFER_SIZE, std::string(40, 'f'), std::string(32, 'f')},
      {VELQUOR_SERIAL_BUFFER_SIZE, "", ""},
      {1, "abc", ""},
  };
  for (const auto& c : cases) {
    GuardedBuffer buffer(c.room);
    CopyToCallerBuffer(buffer.data(), buffer.room(), c.text.c_str());
    EXPECT_EQ(buffer.Text(), c.written) << c.text;
    EXPECT_TRUE(buffer.GuardsIntact()) << c.text;
    EXPECT_TRUE(buffer.UntouchedBehindText()) << c.text;
  }
}

TEST(CallerBuffersAtTheirLimit, AComputerNameLongerThanThePlatformGivesIsCutAtTheCallersRoom) {
  // The platform's names have at most 15 characters; a longer one fills
  // the probe's 64-byte field, and the caller's 16 bytes still hold.
  linux_platform::Machine machine;
  machine.system.computer_name = std::string(40, 'L');
  linux_platform::UseMachine(machine);
  const ExportRun name = RunExport(Export::ComputerName);
  EXPECT_EQ(name.result, 0);
  EXPECT_EQ(name.texts, std::vector<std::string>{std::string(15, 'L')});
  EXPECT_TRUE(name.guards_intact) << Describe(name);
  EXPECT_TRUE(name.untouched_behind_text) << Describe(name);
}

INSTANTIATE_TEST_SUITE_P(OnEveryProfile, CallerBuffers, ::testing::Range<size_t>(0, ProfilesUnderTest().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           std::string name;
                           const std::string& profile = ProfilesUnderTest()[info.param].profile;
                           for (char c : profile.substr(0, profile.find('.'))) name += std::isalnum(c) ? c : '_';
                           return name;
                         });
