// The real DLL's PC report under Wine, line by line against what this host
// process gets from Wine's own services at the same moment: the screen,
// the processor, WMI's operating system and disk drives, the display
// devices, the drives' space (in the same single-precision arithmetic),
// the first adapter and the WLAN service.
#include "wine_support.h"
#include "wmi_expectations.h"

#include <iphlpapi.h>
#include <wlanapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string ScreenLine() {
  char line[64];
  std::snprintf(line, sizeof line, "Screen resolution: %d*%d", GetSystemMetrics(SM_CXSCREEN),
                GetSystemMetrics(SM_CYSCREEN));
  return line;
}

std::string WordSizeLine() {
  SYSTEM_INFO info = {};
  GetNativeSystemInfo(&info);
  const WORD a = info.wProcessorArchitecture;
  return a == PROCESSOR_ARCHITECTURE_AMD64 || a == PROCESSOR_ARCHITECTURE_IA64 ? "64 bits" : "32 bits";
}

std::vector<std::string> DisplayLines() {
  std::vector<std::string> lines;
  DISPLAY_DEVICEA device = {};
  device.cb = sizeof device;
  for (DWORD i = 0; EnumDisplayDevicesA(nullptr, i, &device, 0); ++i) {
    const std::string name(device.DeviceName, strnlen(device.DeviceName, sizeof device.DeviceName));
    if (name.find("Display1") == std::string::npos && name.find("DISPLAY1") == std::string::npos) continue;
    // A line holds 126 characters of the name at most.
    lines.push_back(std::string(device.DeviceString, strnlen(device.DeviceString, 126)));
  }
  return lines;
}

float Gigabytes(ULONGLONG bytes) {
  float value = static_cast<float>(bytes);
  for (int i = 0; i < 3; ++i) value *= 0.0009765625f;
  return value;
}

std::string DiskSpaceLine() {
  char drives[512] = {};
  const DWORD written = GetLogicalDriveStringsA(sizeof drives, drives);
  float total = 0.0f, free = 0.0f;
  for (const char* root = drives; written < sizeof drives && *root != '\0'; root += std::strlen(root) + 1) {
    if (GetDriveTypeA(root) != DRIVE_FIXED) continue;
    ULARGE_INTEGER toCaller = {}, bytes = {}, totalFree = {};
    if (!GetDiskFreeSpaceExA(root, &toCaller, &bytes, &totalFree)) continue;
    total += Gigabytes(bytes.QuadPart);
    free += Gigabytes(toCaller.QuadPart);
  }
  char line[128];
  std::snprintf(line, sizeof line, "Hard disk, total space:%0.1fGB, free space:%0.1fGB", static_cast<double>(total),
                static_cast<double>(free));
  return line;
}

// The SSID of the first network in sight, if the service shows one.
std::vector<std::string> SsidLines() {
  HANDLE client = nullptr;
  DWORD version = 0;
  if (WlanOpenHandle(1, nullptr, &version, &client) != ERROR_SUCCESS) return {};
  std::vector<std::string> lines;
  PWLAN_INTERFACE_INFO_LIST interfaces = nullptr;
  if (WlanEnumInterfaces(client, nullptr, &interfaces) == ERROR_SUCCESS) {
    for (DWORD i = 0; i < interfaces->dwNumberOfItems && lines.empty(); ++i) {
      PWLAN_AVAILABLE_NETWORK_LIST networks = nullptr;
      if (WlanGetAvailableNetworkList(client, &interfaces->InterfaceInfo[i].InterfaceGuid, 0, nullptr, &networks) !=
          ERROR_SUCCESS) {
        continue;
      }
      if (networks->dwNumberOfItems > 0) {
        const DOT11_SSID& ssid = networks->Network[0].dot11Ssid;
        const size_t n = ssid.uSSIDLength < 32 ? ssid.uSSIDLength : 32;
        const std::string bytes(reinterpret_cast<const char*>(ssid.ucSSID), n);
        lines.push_back(bytes.substr(0, bytes.find('\0')));
      }
      WlanFreeMemory(networks);
    }
    WlanFreeMemory(interfaces);
  }
  WlanCloseHandle(client, nullptr);
  return lines;
}

std::vector<std::string> NetworkLines() {
  ULONG size = 0;
  if (GetAdaptersInfo(nullptr, &size) != ERROR_BUFFER_OVERFLOW) return {};
  std::vector<unsigned char> buffer(size);
  auto* list = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
  if (GetAdaptersInfo(list, &size) != ERROR_SUCCESS) return {};
  const std::string description(list->Description, strnlen(list->Description, sizeof list->Description));
  if (description.find("Wireless") != std::string::npos || description.find("\xCE\xDE\xCF\xDF") != std::string::npos) {
    std::vector<std::string> lines = {"WLAN"};
    for (const std::string& ssid : SsidLines()) lines.push_back(ssid);
    return lines;
  }
  return {"LAN", description};
}

// The report's lines in their order.
std::vector<std::string> ExpectedLines() {
  std::vector<std::string> lines = {ScreenLine(), WordSizeLine()};
  for (const std::string& line : Lines(wmi_expectations::ExpectedOsCaptionText())) lines.push_back(line);
  for (const std::string& line : DisplayLines()) lines.push_back(line);
  lines.push_back(DiskSpaceLine());
  for (const std::string& line : Lines(wmi_expectations::ExpectedDiskModelText())) lines.push_back(line);
  for (const std::string& line : NetworkLines()) lines.push_back(line);
  return lines;
}

std::string DllReport(const char* before = "") {
  std::vector<char> buffer(std::strlen(before) + 4515, '\0');
  std::strcpy(buffer.data(), before);
  EXPECT_EQ(Dll().SYS_GetUserPCInfo(buffer.data()), 0);
  return buffer.data();
}

// The drives' free space moves while other programs write: the DLL's lines
// must be what Wine answered right before the call or right after it.
void ExpectLinesOfTheMoment(const std::function<std::string()>& makeReport) {
  const std::vector<std::string> before = ExpectedLines();
  const std::string report = makeReport();
  const std::vector<std::string> after = ExpectedLines();
  if (Lines(report) != before) {
    EXPECT_EQ(Lines(report), after) << report;
  }
}

// A report made on a thread of its own, with the COM state given to it.
std::string ReportOnThread(bool multithreaded) {
  std::string report;
  std::thread worker([&] {
    if (multithreaded) {
      ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    }
    report = DllReport();
    if (multithreaded) {
      // Still in the multithreaded apartment: the report owed and paid no
      // CoUninitialize of its own.
      EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE) << "the report left the apartment";
      CoUninitialize();
      CoUninitialize();
    } else {
      // The thread leaves the call in the COM state it came in: in none, so
      // that entering COM now is a first time.
      EXPECT_EQ(CoInitialize(nullptr), S_OK) << "the report left the thread inside an apartment";
      CoUninitialize();
    }
  });
  worker.join();
  return report;
}

}  // namespace

TEST(PcInfoReport, EveryLineIsWhatWineAnswersInTheSameProcess) {
  ExpectLinesOfTheMoment([] { return DllReport(); });
  const std::string report = DllReport();
  EXPECT_EQ(report.find('\r'), std::string::npos) << "lines end with a line feed alone";
  EXPECT_LE(report.size(), 4514u);
}

TEST(PcInfoReport, EachThreadLeavesTheCallInTheComStateItCameIn) {
  ExpectLinesOfTheMoment([] { return ReportOnThread(false); });
}

// A .NET thread-pool thread, say: both WMI lines come from the
// multithreaded apartment, equal to Wine's own WMI.
TEST(PcInfoReport, AThreadOfTheMultithreadedApartmentGetsTheWholeReport) {
  ExpectLinesOfTheMoment([] { return ReportOnThread(true); });
}

TEST(PcInfoReport, WineShowsItsOwnOperatingSystemDiskAndAFirstAdapterOnLan) {
  // What the notes on Wine lead one to expect; the comparisons above hold
  // whatever Wine answers, this one documents the typical headless prefix.
  const std::vector<std::string> lines = Lines(DllReport());
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0].rfind("Screen resolution: ", 0), 0u);
  EXPECT_EQ(lines[1], "64 bits");
  EXPECT_FALSE(lines[2].empty()) << "the operating-system caption";
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& line) { return line.find("Wine Disk Drive;") != std::string::npos; }),
            lines.end());
  const std::vector<std::string> network = NetworkLines();
  if (!network.empty()) {
    EXPECT_EQ(network[0], "LAN") << "Wine's WLAN service lists no interface";
  }
}

TEST(PcInfoReport, TheReportFollowsTheCallersText) {
  const std::string report = DllReport("host text|");
  ASSERT_EQ(report.rfind("host text|Screen resolution: ", 0), 0u) << report;
  ExpectLinesOfTheMoment([] { return DllReport("host text|").substr(10); });
}
