// The platform layer's loader: the WLAN client library comes from the system
// folder when the machine has it, each load counts until it is freed, and
// GetProcAddress finds only the calls the machine's library has.
#include "platform_api.h"
#include "profile/profile.h"
#include "platform_fixture.h"

namespace {

// The two codes tell a module that isn't loaded or can't be found from a loaded module that lacks
// the call asked for.
constexpr DWORD kModuleNotFound = 126;
constexpr DWORD kProcNotFound = 127;

}  // namespace

class ModuleLoaderTest : public PlatformTest {};

TEST_F(ModuleLoaderTest, EachLoadOfTheWlanLibraryCountsUntilItIsFreed) {
  HMODULE first = LoadLibraryExA("wlanapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  // Other case, no extension and no search flag: the name must still lead to the module already
  // loaded.
  HMODULE second = LoadLibraryExA("WLANAPI", nullptr, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(second, first) << "one module, loaded twice";
  // Looking a module up is not a load, so the count below stays at two.
  EXPECT_EQ(GetModuleHandleA("wlanapi.dll"), first);
  EXPECT_EQ(test_harness::Outstanding(), "loaded module: 2 outstanding\n");
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_NE(GetProcAddress(second, "WlanOpenHandle"), nullptr) << "one load is still held";
  EXPECT_TRUE(FreeLibrary(second));
  EXPECT_EQ(test_harness::Counter(test_harness::Resource::Module).acquired, 2u);
  EXPECT_EQ(test_harness::Counter(test_harness::Resource::Module).released, 2u);

  // Freed once too often, or never loaded: refused, and nothing counted.
  EXPECT_FALSE(FreeLibrary(first));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // kernel32 has a handle without having been loaded here, so there is no load to give back.
  EXPECT_FALSE(FreeLibrary(GetModuleHandleA("kernel32")));
  EXPECT_EQ(GetModuleHandleA("wlanapi.dll"), nullptr);
  // A stale handle fails as a missing module, not as a missing call, although the name is one the
  // library has.
  EXPECT_EQ(GetProcAddress(first, "WlanOpenHandle"), nullptr);
  EXPECT_EQ(GetLastError(), kModuleNotFound);
  EXPECT_EQ(test_harness::Counter(test_harness::Resource::Module).released, 2u);
  EXPECT_EQ(test_harness::Outstanding(), "");
}

TEST_F(ModuleLoaderTest, RefusesWhatTheSystemFolderDoesNotHold) {
  // The names that can't be found give the module error. A null name, a file handle that isn't
  // null and the flag 0x8 are bad arguments and give ERROR_INVALID_PARAMETER, the last two even
  // though the name itself is good. The handle value 4 merely has to be non-null.
  const struct {
    const char* name;
    HANDLE file;
    DWORD flags;
    DWORD error;
  } cases[] = {
      {"wlanapi2.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32, kModuleNotFound},
      {".\\wlanapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32, kModuleNotFound},  // not by a path
      {"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32, kModuleNotFound},
      {nullptr, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32, ERROR_INVALID_PARAMETER},
      {"wlanapi.dll", reinterpret_cast<HANDLE>(4), 0, ERROR_INVALID_PARAMETER},
      {"wlanapi.dll", nullptr, 0x8, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LoadLibraryExA(c.name, c.file, c.flags), nullptr) << (c.name ? c.name : "null");
    EXPECT_EQ(GetLastError(), c.error) << (c.name ? c.name : "null");
  }

  linux_platform::Machine server;
  // The name and flags below succeed on a default machine, so this setting alone causes the
  // refusal. A refused load must not count as acquired.
  server.desktop.wlan.library_present = false;
  Use(server);
  EXPECT_EQ(LoadLibraryExA("wlanapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32), nullptr);
  EXPECT_EQ(GetLastError(), kModuleNotFound);
  EXPECT_EQ(test_harness::Counter(test_harness::Resource::Module).acquired, 0u);
}

TEST_F(ModuleLoaderTest, GetProcAddressFindsTheCallsTheLibraryHas) {
  linux_platform::Machine m;
  // Takes one call out of the library; the others must still resolve.
  m.desktop.wlan.missing_calls = {"WlanGetAvailableNetworkList"};
  Use(m);
  HMODULE wlan = LoadLibraryExA("wlanapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  ASSERT_NE(wlan, nullptr);
  // GetProcAddress returns a generic function pointer type, so both sides are cast to void* to
  // compare addresses. The lookup has to give the platform layer's own function.
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(wlan, "WlanOpenHandle")), reinterpret_cast<void*>(&WlanOpenHandle));
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(wlan, "WlanCloseHandle")),
            reinterpret_cast<void*>(&WlanCloseHandle));
  // The module is loaded here, so the error is the one for a missing call.
  EXPECT_EQ(GetProcAddress(wlan, "WlanGetAvailableNetworkList"), nullptr);
  EXPECT_EQ(GetLastError(), kProcNotFound);
  EXPECT_EQ(GetProcAddress(wlan, "GetNativeSystemInfo"), nullptr) << "a kernel32 call is not in this library";
  // The reverse of the check above: a WLAN call is not found through kernel32, even while the WLAN
  // library is loaded.
  EXPECT_EQ(GetProcAddress(GetModuleHandleA("kernel32"), "WlanOpenHandle"), nullptr);

  // Every call can be made to fail; a failing FreeLibrary still gives the
  // load back, as CloseHandle gives back its handle.
  test_harness::FailEvery("FreeLibrary", 5);
  EXPECT_FALSE(FreeLibrary(wlan));
  EXPECT_EQ(GetLastError(), 5u);
  // The plan would go on failing each later FreeLibrary, so it is dropped as soon as its error has
  // been read.
  test_harness::ClearFaults();
  EXPECT_EQ(test_harness::Outstanding(), "");
  // The load at the start of this test was the first occurrence, so 2 hits the next one, which
  // must fail with error 8 and leave the acquired count at 1.
  test_harness::FailOccurrence("LoadLibraryExA", 2, 8);
  EXPECT_EQ(LoadLibraryExA("wlanapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32), nullptr);
  EXPECT_EQ(GetLastError(), 8u);
  EXPECT_EQ(test_harness::Counter(test_harness::Resource::Module).acquired, 1u);
  std::vector<test_harness::Call> loads;
  for (const test_harness::Call& c : test_harness::Calls()) {
    if (c.name == "LoadLibraryExA") loads.push_back(c);
  }
  ASSERT_EQ(loads.size(), 2u);
  // Arguments are recorded as text: the null file as "null" and the search flag in hex. A failed
  // call is recorded like any other, with its failed mark set.
  EXPECT_EQ(loads[1].args, (std::vector<std::string>{"wlanapi.dll", "null", "0x800"}));
  EXPECT_FALSE(loads[0].failed);
  EXPECT_TRUE(loads[1].failed);
}

TEST_F(ModuleLoaderTest, AProfileSaysWhetherTheLibraryIsThereAndWhichCallsItLacks) {
  // What a profile may not say is in desktop_profile_test.cpp.
  const linux_platform::Machine m = linux_platform::LoadProfileText(
      R"({"desktop": {"wlan": {"library_present": false, "missing_calls": ["WlanFreeMemory", "WlanCloseHandle"]}}})",
      "server.json");
  EXPECT_FALSE(m.desktop.wlan.library_present);
  EXPECT_EQ(m.desktop.wlan.missing_calls, (std::vector<std::string>{"WlanFreeMemory", "WlanCloseHandle"}));
  // A profile that says nothing about the library leaves it present.
  EXPECT_TRUE(linux_platform::LoadProfileText("{}", "empty.json").desktop.wlan.library_present);
}

TEST_F(ModuleLoaderTest, AWlanCallThroughAFreedLibraryEndsTheProcess) {
  // As on the platform, where the freed module's code is gone: a library
  // that frees the module before its last WLAN call cannot pass a test.
  HMODULE wlan = LoadLibraryExA("wlanapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  ASSERT_NE(wlan, nullptr);
  DWORD version = 0;
  HANDLE client = nullptr;
  // Shows that the same call works while the module is loaded, so the death below can only come
  // from the free.
  ASSERT_EQ(WlanOpenHandle(1, nullptr, &version, &client), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(WlanCloseHandle(client, nullptr), static_cast<DWORD>(ERROR_SUCCESS));
  FreeLibrary(wlan);
  // EXPECT_DEATH runs the call in a child process, so this test lives on to try the second one.
  // The message is matched as a pattern against what the child writes to stderr.
  EXPECT_DEATH(WlanOpenHandle(1, nullptr, &version, &client),
               "libVelquor: WlanOpenHandle called while wlanapi.dll is not loaded");
  // Even a null pointer, with nothing to free, needs the library to be loaded.
  EXPECT_DEATH(WlanFreeMemory(nullptr), "libVelquor: WlanFreeMemory called while wlanapi.dll is not loaded");
}

TEST_F(ModuleLoaderTest, TheReportsLibrariesLoadFromTheSystemFolderAndCountUntilFreed) {
  // Each row holds the name to load, the name the recorder shows for the module, and calls it must
  // offer.
  const struct {
    const char* library;
    const char* shown;
    std::vector<const char*> calls;
  } cases[] = {
      {"user32.dll", "user32", {"GetSystemMetrics", "EnumDisplayDevicesA"}},
      {"ole32.dll", "ole32",
       {"CoInitialize", "CoInitializeSecurity", "CoCreateInstance", "CoSetProxyBlanket", "CoUninitialize"}},
      {"oleaut32.dll", "oleaut32", {"SysAllocString", "SysFreeString", "VariantClear"}},
  };
  for (const auto& c : cases) {
    // Each library starts on a fresh machine with fresh records; otherwise the list of frees
    // checked at the end would also hold those of the rows before.
    Use(linux_platform::Machine{});
    HMODULE module = LoadLibraryExA(c.library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    ASSERT_NE(module, nullptr) << c.library;
    EXPECT_EQ(GetModuleHandleA(c.library), module) << c.library;
    for (const char* call : c.calls) EXPECT_NE(GetProcAddress(module, call), nullptr) << c.library << " " << call;
    // Each module offers its own calls only, so a WLAN name must not resolve through these.
    EXPECT_EQ(GetProcAddress(module, "WlanOpenHandle"), nullptr) << c.library;
    EXPECT_EQ(test_harness::Outstanding(), "loaded module: 1 outstanding\n") << c.library;
    EXPECT_TRUE(FreeLibrary(module)) << c.library;
    EXPECT_EQ(test_harness::Outstanding(), "") << c.library;
    EXPECT_EQ(GetModuleHandleA(c.library), nullptr) << c.library << ": freed, no longer loaded";
    // A call that resolved a moment ago is no longer found once the only load is freed.
    EXPECT_EQ(GetProcAddress(module, c.calls[0]), nullptr) << c.library;
    // The recorder names the module each free gave back.
    std::vector<std::vector<std::string>> frees;
    for (const test_harness::Call& call : test_harness::Calls()) {
      if (call.name == "FreeLibrary") frees.push_back(call.args);
    }
    // Exactly one free with one argument: for "user32.dll" the list is {{"user32"}}, without the
    // extension.
    EXPECT_EQ(frees, (std::vector<std::vector<std::string>>{{c.shown}})) << c.library;
  }
}
