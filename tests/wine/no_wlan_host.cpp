// A host process on a system without the WLAN client library, as Windows
// Server is without its Wireless LAN Service feature: ctest starts it with
// wlanapi.dll made unavailable (VELQUOR_WINE_MISSING_DLLS=wlanapi, which
// scripts/wine-run.sh turns into WINEDLLOVERRIDES=wlanapi=d). The DLL must
// still load, every export must answer 0, and the report's network section
// must be what it is when the WLAN service refuses.
#include "failing_imports.h"
#include "wine_support.h"

#include <iphlpapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../unit/robustness/guarded_buffer.h"

namespace {

// The first adapter's description, as Wine's own GetAdaptersInfo gives it
// to this process; empty when there is no adapter.
std::string FirstAdapterDescription() {
  ULONG size = 0;
  if (GetAdaptersInfo(nullptr, &size) != ERROR_BUFFER_OVERFLOW) return {};
  std::vector<unsigned char> buffer(size);
  auto* list = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
  if (GetAdaptersInfo(list, &size) != ERROR_SUCCESS) return {};
  return std::string(list->Description, strnlen(list->Description, sizeof list->Description));
}

std::string Report() {
  GuardedBuffer buffer(4515);
  buffer.data()[0] = '\0';  // the empty text: the report alone
  EXPECT_EQ(Dll().SYS_GetUserPCInfo(buffer.data()), 0);
  EXPECT_TRUE(buffer.GuardsIntact());
  EXPECT_TRUE(buffer.UntouchedBehindText());
  return buffer.Text();
}

}  // namespace

TEST(NoWlanLibrary, TheSystemFolderHasNoWlanClientLibraryForThisProcess) {
  // Without this the tests below would prove nothing.
  HMODULE wlan = LoadLibraryExA("wlanapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  EXPECT_EQ(wlan, nullptr);
  if (wlan != nullptr) FreeLibrary(wlan);
  EXPECT_EQ(GetModuleHandleA("wlanapi.dll"), nullptr);
}

TEST(NoWlanLibrary, TheDllLoadsAndEveryExportAnswers) {
  ASSERT_NE(Dll().module, nullptr);
  GuardedBuffer serial(64), model(64), mac(18), name(16), signature(33);
  EXPECT_EQ(Dll().HD_GetHDSerial(serial.data(), model.data()), 0);
  EXPECT_EQ(Dll().HD_GetMACAddr(mac.data()), 0);
  EXPECT_EQ(Dll().HD_GetComputerName(name.data()), 0);
  EXPECT_EQ(Dll().HD_Velquor(signature.data()), 0);
  for (const GuardedBuffer* b : {&serial, &model, &mac, &name, &signature}) {
    EXPECT_TRUE(b->GuardsIntact());
    EXPECT_TRUE(b->UntouchedBehindText());
  }
  char host_name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = sizeof host_name;
  ASSERT_TRUE(GetComputerNameA(host_name, &size));
  EXPECT_EQ(name.Text(), host_name);
  EXPECT_EQ(signature.Text().size(), 32u);
  EXPECT_NE(Report().find("Screen resolution: "), std::string::npos);
}

TEST(NoWlanLibrary, AWiredFirstAdapterGivesLanAndItsDescription) {
  // Wine's adapters are the Linux interfaces, all wired by their names.
  const std::string description = FirstAdapterDescription();
  ASSERT_FALSE(description.empty()) << "Wine shows no adapter";
  ASSERT_EQ(description.find("Wireless"), std::string::npos);
  const std::vector<std::string> lines = Lines(Report());
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()), (std::vector<std::string>{"LAN", description}));
}

TEST(NoWlanLibrary, AWirelessFirstAdapterGivesWlanWithNoSsid) {
  // The first adapter is presented to the DLL as a wireless one; the
  // library it then needs is missing, as when the service refuses.
  failing_imports::Install(Dll().module);
  failing_imports::FailCallNumber(0);
  failing_imports::PresentFirstAdapterAsWireless(true);
  const std::vector<std::string> lines = Lines(Report());
  failing_imports::PresentFirstAdapterAsWireless(false);
  const std::vector<std::string> calls = failing_imports::Calls();
  failing_imports::Uninstall();

  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "WLAN");
  // user32, ole32 and oleaut32 load and are freed at the report's end; the
  // WLAN client library's load fails and leaves nothing to free.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "LoadLibraryExA"), 4);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "FreeLibrary"), 3);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "WlanOpenHandle"), 0);
  EXPECT_EQ(failing_imports::OutstandingLoads(), 0);
}
