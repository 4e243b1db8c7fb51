// Every platform call of one HD_GetHDSerial made to fail in turn: the
// export still answers 0 with two terminated texts, and nothing is left
// open, whichever call it was.
#include <cstring>

#include "disk_machines.h"
#include "platform_api.h"
#include "profile/profile.h"
#include "platform_fixture.h"
#include "velquor.h"

using namespace disk_test;

namespace {

// Strategies 1 to 3 find nothing and strategy 4 finds the serial, so a
// clean run goes through every NT route.
linux_platform::Machine EveryNtRoute() {
  linux_platform::Machine m = NtMachine();
  linux_platform::PhysicalDriveModel drive0 = SmartOnlyDrive(Identify("", "BLANK"), 0x11);
  drive0.descriptor = Descriptor("PRODUCT", "X-12");  // "-X21" after the exchange
  m.storage.physical_drives[0] = drive0;
  m.storage.physical_drives[1] = SmartOnlyDrive(Identify("SMART1", "FOUND"), 0x00);
  linux_platform::ScsiPortModel port;
  port.drives[0].identify = Identify("", "NO SERIAL");
  port.drives[1].fails = true;
  m.storage.scsi_ports[0] = port;
  return m;
}

linux_platform::Machine LegacyDriver() {
  linux_platform::Machine m = LegacyMachine();
  m.storage.legacy_port.opens = true;
  m.storage.legacy_port.channel_present = {1, 1, 0, 0};
  m.storage.legacy_port.drive_present = {1, 0, 1, 0, 0, 0, 0, 0};
  m.storage.legacy_port.identify[0] = Identify("-BAD", "M");
  m.storage.legacy_port.identify[2] = Identify("LEGACY2", "OLD");
  m.storage.priority_class = HIGH_PRIORITY_CLASS;
  return m;
}

struct Machine {
  const char* name;
  linux_platform::Machine machine;
  std::string serial;  // of a clean run
};

}  // namespace

class DiskFaultSweepTest : public PlatformTest {};

TEST_F(DiskFaultSweepTest, EachCallFailingInTurnLeavesNothingOpen) {
  const Machine machines[] = {
      {"every NT route", EveryNtRoute(), "SMART1"},
      {"legacy driver", LegacyDriver(), "LEGACY2"},
      {"sample desktop", linux_platform::LoadProfileFile(ProfilePath("sample-desktop.json")), "DWW-AC1V3254768"},
      {"no disk", NtMachine(), ""},
  };
  for (const Machine& m : machines) {
    Use(m.machine);
    char serial[64], model[64];
    ASSERT_EQ(HD_GetHDSerial(serial, model), 0);
    ASSERT_EQ(std::string(serial), m.serial) << m.name;
    const size_t clean_calls = test_harness::Calls().size();
    ASSERT_GT(clean_calls, 0u);

    for (uint64_t k = 1; k <= clean_calls; ++k) {
      Use(m.machine);
      test_harness::FailCallNumber(k, ERROR_GEN_FAILURE);
      std::memset(serial, 'x', sizeof serial);
      std::memset(model, 'x', sizeof model);
      EXPECT_EQ(HD_GetHDSerial(serial, model), 0) << m.name << ", call " << k;
      EXPECT_NE(std::memchr(serial, '\0', sizeof serial), nullptr) << m.name << ", call " << k;
      EXPECT_NE(std::memchr(model, '\0', sizeof model), nullptr) << m.name << ", call " << k;
      EXPECT_EQ(test_harness::Outstanding(), "") << m.name << ", call " << k;

      const auto calls = test_harness::Calls();
      ASSERT_GE(calls.size(), k) << m.name;
      const test_harness::Call& failed = calls[k - 1];
      // The process ends in the class it had; only a failure of the last
      // switch back leaves another, and a class that could not be read
      // ends as the normal one.
      const bool switch_back_failed = failed.name == "SetPriorityClass" && failed.args[1] != "0x100";
      const DWORD expected_class =
          failed.name == "GetPriorityClass" ? NORMAL_PRIORITY_CLASS : m.machine.storage.priority_class;
      if (m.machine.system.platform_id != 2 && !switch_back_failed) {
        EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), expected_class)
            << m.name << ", call " << k << " " << failed.name;
      }
    }
  }
}
