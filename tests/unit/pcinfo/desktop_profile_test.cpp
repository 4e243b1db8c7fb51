// The "desktop" section of machine profiles: what the report's stand-in
// calls answer from.
#include <gtest/gtest.h>

#include "report_machines.h"
#include "profile/profile.h"
#include "platform_fixture.h"

using namespace report_test;

class DesktopProfileTest : public PlatformTest {};

TEST_F(DesktopProfileTest, TheSampleDesktopGivesTheTypicalReport) {
  Use(linux_platform::LoadProfileFile(ProfilePath("sample-desktop.json")));
  const std::string report = Report();
  // Searching backwards from position 0 can match only at the very start, so this checks the
  // report's first lines. The middle part is searched for with a leading line break, so the
  // graphics name must begin a line.
  EXPECT_EQ(report.rfind("Screen resolution: 1920*1080\n64 bits\n", 0), 0u) << report;
  EXPECT_NE(report.find("\nNVIDIA GeForce GTX 1660\nHard disk, total space:931.5GB, free space:402.3GB\n"),
            std::string::npos)
      << report;
  // The expected ending is 40 characters long, and the number must change with the text. A report
  // shorter than that makes substr throw.
  EXPECT_EQ(report.substr(report.size() - 40), "LAN\nIntel(R) Ethernet Connection I219-V\n");
  const linux_platform::Machine m = linux_platform::CurrentMachine();
  // The profile has a wireless interface with a network in range, and the report above still ends
  // with the wired adapter.
  ASSERT_EQ(m.desktop.wlan.interfaces.size(), 1u);
  ASSERT_EQ(m.desktop.wlan.interfaces[0].networks.size(), 1u);
  // data1 holds the first eight digits of the GUID text as one number; data4[7] is its last byte.
  EXPECT_EQ(m.desktop.wlan.interfaces[0].guid.data1, 0x9E8D7C6Bu);
  EXPECT_EQ(m.desktop.wlan.interfaces[0].guid.data4[7], 0x1A);
}

TEST_F(DesktopProfileTest, TheWirelessLaptopFixtureGivesWlanAndItsFirstNetwork) {
  Use(linux_platform::LoadProfileFile(ProfilePath("fixtures/report-wireless-laptop.json")));
  const std::string report = Report();
  EXPECT_EQ(report.rfind("Screen resolution: 2560*1440\n64 bits\nIntel(R) Iris(R) Xe Graphics\n"
                         "Hard disk, total space:1031.3GB, free space:981.3GB\n",
                         0),
            0u)
      << report;
  // The ending is 15 characters long. Only the first network's name appears; the second one is
  // checked below in the model.
  EXPECT_EQ(report.substr(report.size() - 15), "WLAN\nCafeGuest\n");
  const linux_platform::Machine m = linux_platform::CurrentMachine();
  ASSERT_EQ(m.desktop.drives.size(), 4u);
  // Type 5 is DRIVE_CDROM, here a drive that cannot be read.
  EXPECT_EQ(m.desktop.drives[2].type, 5u);
  EXPECT_FALSE(m.desktop.drives[2].readable);
  // 60 GB, counted as 60 * 1024 * 1024 * 1024 bytes.
  EXPECT_EQ(m.desktop.drives[3].total_free_bytes, 64424509440u);
  // An SSID is a run of bytes, not a C string: the zero in the middle must survive loading, and
  // all five bytes count.
  EXPECT_EQ(m.desktop.wlan.interfaces[0].networks[1].ssid, (std::vector<uint8_t>{'H', 'o', 0, 'm', 'e'}));
  // The comparison also demands that a value is present, since an unset optional differs from 0.
  // In SYSTEM_INFO 0 means x86, yet the report above says 64 bits.
  EXPECT_EQ(m.desktop.processor.system_info_architecture, std::optional<uint16_t>(0));
}

// A missing library must not stop the report: the connection type is still written, and no network
// name follows it.
TEST_F(DesktopProfileTest, AServerWithoutTheWlanLibraryGivesWlanWithNoSsid) {
  Use(linux_platform::LoadProfileFile(ProfilePath("fixtures/report-server-without-wlan-library.json")));
  EXPECT_FALSE(linux_platform::CurrentMachine().desktop.wlan.library_present);
  const std::string report = Report();
  // The seven characters include the blank line before "WLAN", and nothing comes after its line
  // break.
  EXPECT_EQ(report.substr(report.size() - 7), "\n\nWLAN\n") << report;
  size_t wlan_loads = 0;
  for (const test_harness::Call& call : test_harness::Calls()) {
    // Adds 1 for each load of this library. The name is tested first, so the argument is looked at
    // only for LoadLibraryExA calls.
    wlan_loads += call.name == "LoadLibraryExA" && call.args[0] == "wlanapi.dll";
  }
  // The library is tried once and not again after the failure, and no wireless function is called
  // without it.
  EXPECT_EQ(wlan_loads, 1u);
  EXPECT_EQ(test_harness::CountCalls("WlanOpenHandle"), 0u);
}

TEST_F(DesktopProfileTest, RefusesABadDesktopSectionNamingTheKey) {
  // Several cases sit just past a limit: 2147483648 is one above the largest signed 32-bit number,
  // 65536 one above 16 bits, and the SSID has 33 characters where 32 are allowed. The GUID text
  // lacks one digit in its last group. Paths into arrays carry the index, as in drives[0].letter.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"desktop": {"screen": {"width": 2147483648}}})",
       "bad.json: desktop.screen.width: value 2147483648 is out of range"},
      {R"({"desktop": {"screen": {"depth": 32}}})", "bad.json: desktop.screen.depth: unknown key"},
      {R"({"desktop": {"processor": {"architecture": 65536}}})",
       "bad.json: desktop.processor.architecture: value 65536 is above 65535"},
      {R"({"desktop": {"displays": [{"name": "\\\\.\\DISPLAY1", "colour": 1}]}})",
       "bad.json: desktop.displays[0].colour: unknown key"},
      {R"({"desktop": {"displays": [{"description": "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"}]}})",
       "bad.json: desktop.displays[0].description: a device string has at most 127 characters"},
      {R"({"desktop": {"drives": [{"type": "fixed"}]}})", "bad.json: desktop.drives[0].letter: missing"},
      {R"({"desktop": {"drives": [{"letter": "CD"}]}})", "bad.json: desktop.drives[0].letter: expected one letter A to Z"},
      {R"({"desktop": {"drives": [{"letter": "C", "type": "floppy"}]}})",
       "bad.json: desktop.drives[0].type: expected one of unknown, no_root_dir, removable, fixed, remote, cdrom, ramdisk"},
      {R"({"desktop": {"wlan": {"interfaces": [{"guid": "{9E8D7C6B-5A49-4382-9170-6F5E4D3C2B1}"}]}}})",
       "bad.json: desktop.wlan.interfaces[0].guid: expected a GUID text such as {00000000-0000-0000-0000-000000000000}"},
      {R"({"desktop": {"wlan": {"interfaces": [{"guid": "{9E8D7C6B-5A49-4382-9170-6F5E4D3C2B1A}", "networks": [{"ssid": "012345678901234567890123456789012"}]}]}}})",
       "bad.json: desktop.wlan.interfaces[0].networks[0].ssid: an SSID has at most 32 bytes"},
      {R"({"desktop": {"wlan": {"running": true}}})", "bad.json: desktop.wlan.running: unknown key"},
      {R"({"desktop": {"wlan": {"library_present": 0}}})",
       "bad.json: desktop.wlan.library_present: expected true or false"},
      {R"({"desktop": {"wlan": {"missing_calls": "WlanOpenHandle"}}})",
       "bad.json: desktop.wlan.missing_calls: expected an array"},
      {R"({"desktop": {"wlan": {"missing_calls": ["WlanConnect"]}}})",
       "bad.json: desktop.wlan.missing_calls[0]: expected one of WlanOpenHandle, WlanEnumInterfaces, "
       "WlanGetAvailableNetworkList, WlanFreeMemory, WlanCloseHandle"},
      {R"({"desktop": {"wlan": {"missing_calls": ["WlanOpenHandle", "WlanOpenHandle"]}}})",
       "bad.json: desktop.wlan.missing_calls[1]: listed twice"},
  };
  for (const auto& c : cases) {
    try {
      linux_platform::LoadProfileText(c.text, "bad.json");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const linux_platform::ProfileError& e) {
      // The whole message must match, so a case also fails when the right error is reported for
      // the wrong key.
      EXPECT_EQ(std::string(e.what()), c.message) << c.text;
    }
  }
}
