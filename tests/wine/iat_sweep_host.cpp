// The fault sweep on the real DLL and Wine's real services: the DLL's
// import table is patched so that, for each export, its first platform
// call fails, then its second, and so on to its last. Each run must still
// answer 0, write nothing outside the caller's buffers, and leave the
// process with as many open handles as before it.
//
// A path that a failure opens up may be the first in the process to use
// some service, and Wine may then keep a handle of its own for the rest of
// the process. So when a run leaves one handle more, it runs once again
// with the same failure: a leak adds a handle every time, Wine's own
// set-up only the first time. Such set-ups are counted and bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "../unit/robustness/guarded_buffer.h"
#include "failing_imports.h"
#include "process_measures.h"
#include "wine_support.h"

#include <iphlpapi.h>

namespace {

const char kNetworkKey[] = "SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}";
const char kClassKey[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}";

// Wine's registry has no network keys, so the adapter look-ups would stop
// at their first key. For the sweep to reach every registry call, each of
// Wine's adapters gets a connection on a PCI bus (wired) and a physical
// driver instance while the suite runs. Only keys that were not there are
// made, and they are removed again deepest first; the other hosts wait
// meanwhile (the ctest resource lock on the prefix's registry).
class NetworkKeys {
 public:
  void Write() {
    ULONG size = 0;
    if (GetAdaptersInfo(nullptr, &size) != ERROR_BUFFER_OVERFLOW) return;
    std::vector<IP_ADAPTER_INFO> records(size / sizeof(IP_ADAPTER_INFO) + 1);
    size = static_cast<ULONG>(records.size() * sizeof(IP_ADAPTER_INFO));
    if (GetAdaptersInfo(records.data(), &size) != ERROR_SUCCESS) return;
    int instance = 0;
    for (const IP_ADAPTER_INFO* a = records.data(); a != nullptr; a = a->Next) {
      const std::string connection = std::string(kNetworkKey) + "\\" + a->AdapterName + "\\Connection";
      SetText(connection, "PnpInstanceID", "PCI\\VEN_8086&DEV_15BC&SUBSYS_15BC8086&REV_10\\3&11583659&0&FE");
      SetNumber(connection, "MediaSubType", 1);
      char number[8];
      std::snprintf(number, sizeof number, "%04d", instance++);
      const std::string driver = std::string(kClassKey) + "\\" + number;
      SetText(driver, "NetCfgInstanceId", a->AdapterName);
      SetNumber(driver, "Characteristics", 0x84);
    }
  }
  void Remove() {
    for (auto it = created_.rbegin(); it != created_.rend(); ++it) RegDeleteKeyA(HKEY_LOCAL_MACHINE, it->c_str());
    created_.clear();
  }

 private:
  // Makes each missing key of `path`, remembering it, and opens the last.
  HKEY Open(const std::string& path) {
    size_t end = 0;
    HKEY key = nullptr;
    while (end != std::string::npos) {
      end = path.find('\\', end + 1);
      const std::string part = path.substr(0, end);
      HKEY existing = nullptr;
      if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, part.c_str(), 0, KEY_READ, &existing) == ERROR_SUCCESS) {
        RegCloseKey(existing);
      } else {
        HKEY made = nullptr;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, part.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &made, nullptr) !=
            ERROR_SUCCESS) {
          return nullptr;
        }
        RegCloseKey(made);
        created_.push_back(part);
      }
    }
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_SET_VALUE, &key);
    return key;
  }
  void SetText(const std::string& path, const char* name, const std::string& text) {
    if (HKEY key = Open(path)) {
      RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>(text.size() + 1));
      RegCloseKey(key);
    }
  }
  void SetNumber(const std::string& path, const char* name, DWORD number) {
    if (HKEY key = Open(path)) {
      RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
      RegCloseKey(key);
    }
  }

  std::vector<std::string> created_;
};

NetworkKeys network_keys;

// Handles that Wine may keep for itself over one export's sweep.
constexpr int kWineSetUpBound = 2;

struct ExportCall {
  const char* name;
  // Calls the export with buffers of exactly the documented room; false
  // when a byte outside them changed or its answer was not 0.
  bool (*run)(std::string& answer);
};

bool RunSerial(std::string& answer) {
  GuardedBuffer serial(64), model(64);
  const int result = Dll().HD_GetHDSerial(serial.data(), model.data());
  answer = serial.Text() + " / " + model.Text();
  return result == 0 && serial.GuardsIntact() && model.GuardsIntact() && serial.UntouchedBehindText() &&
         model.UntouchedBehindText();
}

bool RunMac(std::string& answer) {
  GuardedBuffer buffer(18);
  const int result = Dll().HD_GetMACAddr(buffer.data());
  answer = buffer.Text();
  return result == 0 && buffer.GuardsIntact() && buffer.UntouchedBehindText();
}

bool RunName(std::string& answer) {
  GuardedBuffer buffer(16);
  const int result = Dll().HD_GetComputerName(buffer.data());
  answer = buffer.Text();
  return result == 0 && buffer.GuardsIntact() && buffer.UntouchedBehindText();
}

bool RunSignature(std::string& answer) {
  GuardedBuffer buffer(33);
  const int result = Dll().HD_Velquor(buffer.data());
  answer = buffer.Text();
  return result == 0 && buffer.GuardsIntact() && buffer.UntouchedBehindText() && answer.size() == 32;
}

bool RunReport(std::string& answer) {
  const std::string caller_text = "Host notes: ";
  GuardedBuffer buffer(caller_text.size() + 4515, caller_text);
  const int result = Dll().SYS_GetUserPCInfo(buffer.data());
  answer = buffer.Text();
  return result == 0 && buffer.GuardsIntact() && buffer.UntouchedBehindText() &&
         answer.compare(0, caller_text.size(), caller_text) == 0;
}

// The report once more with a wireless first adapter, so that the sweep
// reaches the WLAN client library: its loading, the look-up of its calls
// and the calls themselves.
bool RunReportWirelessFirst(std::string& answer) {
  failing_imports::PresentFirstAdapterAsWireless(true);
  const bool ok = RunReport(answer);
  failing_imports::PresentFirstAdapterAsWireless(false);
  return ok;
}

const ExportCall kExports[] = {
    {"HD_GetHDSerial", RunSerial},
    {"HD_GetMACAddr", RunMac},
    {"HD_GetComputerName", RunName},
    {"HD_Velquor", RunSignature},
    {"SYS_GetUserPCInfo", RunReport},
    {"SYS_GetUserPCInfo_WirelessFirstAdapter", RunReportWirelessFirst},
};

// Installs the failing stand-ins for one suite and takes them out again.
void InstallFailingImports() {
  network_keys.Write();
  const std::vector<std::string> patched = failing_imports::Install(Dll().module);
  std::cout << "[ patched  ] " << patched.size() << " imports:";
  for (const std::string& name : patched) std::cout << ' ' << name;
  std::cout << "\n";
}

void UninstallFailingImports() {
  failing_imports::Uninstall();
  network_keys.Remove();
}

class IatSweep : public ::testing::TestWithParam<ExportCall> {
 protected:
  static void SetUpTestSuite() { InstallFailingImports(); }
  static void TearDownTestSuite() { UninstallFailingImports(); }
};

class WirelessBranch : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InstallFailingImports(); }
  static void TearDownTestSuite() { UninstallFailingImports(); }
};

}  // namespace

TEST_P(IatSweep, EachPlatformCallFailingInTurnLeavesNoHandleOpen) {
  const ExportCall& call = GetParam();
  std::string answer;
  // A first run lets Wine set up what it keeps for the process (COM, WMI).
  failing_imports::FailCallNumber(0);
  ASSERT_TRUE(call.run(answer)) << answer;
  failing_imports::FailCallNumber(0);
  ASSERT_TRUE(call.run(answer)) << answer;
  const std::vector<std::string> clean_calls = failing_imports::Calls();
  ASSERT_FALSE(clean_calls.empty());
  const HandleCount before = CountOpenHandles();
  uint64_t handles = before.count;
  int wine_set_ups = 0;

  for (uint64_t k = 1; k <= clean_calls.size(); ++k) {
    failing_imports::FailCallNumber(k);
    const bool ok = call.run(answer);
    SCOPED_TRACE("call " + std::to_string(k) + " (" + clean_calls[k - 1] + ") failing, answer \"" + answer + "\"");
    EXPECT_TRUE(ok);
    EXPECT_EQ(failing_imports::FailedCall(), clean_calls[k - 1]);
    EXPECT_EQ(failing_imports::OutstandingLoads(), 0) << "a module the DLL loaded is still loaded";
    const uint64_t after = CountOpenHandles().count;
    if (after != handles) {
      failing_imports::FailCallNumber(k);
      EXPECT_TRUE(call.run(answer));
      EXPECT_EQ(CountOpenHandles().count, after) << "the same failure again took another handle: a leak";
      handles = after;
      ++wine_set_ups;
    }
    if (HasFailure()) break;
  }
  EXPECT_LE(wine_set_ups, kWineSetUpBound);
  EXPECT_LE(handles, before.count + kWineSetUpBound);
  failing_imports::FailCallNumber(0);
  std::cout << "[ sweep    ] " << call.name << ": " << clean_calls.size() << " faults injected; handles counted by "
            << before.measure << ": " << before.count << " before, " << handles << " after (" << wine_set_ups
            << " kept by Wine on a path first taken)\n";
  RecordProperty("faults_injected", static_cast<int>(clean_calls.size()));
}

INSTANTIATE_TEST_SUITE_P(EveryExport, IatSweep, ::testing::ValuesIn(kExports),
                         [](const ::testing::TestParamInfo<ExportCall>& info) { return info.param.name; });

TEST_F(WirelessBranch, LoadsTheWlanLibraryFromTheSystemFolderAndFreesItBeforeReturning) {
  // This host does not import the WLAN client library, so only the DLL's
  // own load can bring it into the process.
  ASSERT_EQ(GetModuleHandleA("wlanapi.dll"), nullptr);
  failing_imports::FailCallNumber(0);
  std::string answer;
  ASSERT_TRUE(RunReportWirelessFirst(answer)) << answer;
  // Wine's WLAN service opens and lists no interface: "WLAN" alone.
  EXPECT_EQ(answer.substr(answer.size() - 6), "\nWLAN\n") << answer;

  // The report loads user32, ole32 and oleaut32 first, and frees them at
  // its end; the WLAN client library is the last load.
  std::vector<std::string> calls = failing_imports::Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "LoadLibraryExA"), 4);
  const auto load = std::find(calls.rbegin(), calls.rend(), "LoadLibraryExA").base() - 1;
  ASSERT_NE(load + 1, calls.begin());
  EXPECT_EQ(std::vector<std::string>(load, calls.end()),
            (std::vector<std::string>{"LoadLibraryExA", "GetProcAddress", "GetProcAddress", "GetProcAddress",
                                      "GetProcAddress", "GetProcAddress", "WlanOpenHandle", "WlanEnumInterfaces",
                                      "WlanCloseHandle", "FreeLibrary", "HeapFree", "FreeLibrary", "FreeLibrary",
                                      "FreeLibrary"}))
      << "the library is freed right after its last call, before the adapter list";
  EXPECT_EQ(failing_imports::OutstandingLoads(), 0);
  EXPECT_EQ(GetModuleHandleA("wlanapi.dll"), nullptr) << "the DLL left the WLAN client library loaded";
}

TEST_F(WirelessBranch, AWlanLibraryThatCannotBeHadLeavesWlanAlone) {
  // Failing the load, or the look-up of any one of the five calls, is a
  // WLAN service that refuses: the section is "WLAN" with no SSID, and
  // nothing stays loaded.
  failing_imports::FailCallNumber(0);
  std::string answer;
  ASSERT_TRUE(RunReportWirelessFirst(answer));
  const std::vector<std::string> clean = failing_imports::Calls();
  // The WLAN client library is the report's last load (user32, ole32 and
  // oleaut32 come first, freed at the report's end).
  const size_t load =
      static_cast<size_t>(std::find(clean.rbegin(), clean.rend(), "LoadLibraryExA").base() - 1 - clean.begin());
  ASSERT_LT(load + 5, clean.size());
  for (size_t k = load + 1; k <= load + 6; ++k) {
    failing_imports::FailCallNumber(k);
    ASSERT_TRUE(RunReportWirelessFirst(answer));
    SCOPED_TRACE("call " + std::to_string(k) + " (" + failing_imports::FailedCall() + ") failing");
    EXPECT_EQ(answer.substr(answer.size() - 6), "\nWLAN\n");
    const std::vector<std::string> calls = failing_imports::Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "WlanOpenHandle"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "FreeLibrary"), k == load + 1 ? 3 : 4);
    EXPECT_EQ(failing_imports::OutstandingLoads(), 0);
  }
  failing_imports::FailCallNumber(0);
  EXPECT_EQ(GetModuleHandleA("wlanapi.dll"), nullptr);
}
