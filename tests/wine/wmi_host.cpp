// Wine's COM and WMI as the report's two WMI sections meet them: the
// apartment answers of CoInitialize, what CoInitializeSecurity answers
// when a process calls it again, the properties that Win32_OperatingSystem
// and Win32_DiskDrive hand out and their types, and how a property that is
// missing and the end of the results look.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "wine_support.h"
#include "wmi_expectations.h"

namespace {

HRESULT SetProcessSecurity() {
  return CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT, RPC_C_IMP_LEVEL_IMPERSONATE,
                              nullptr, EOAC_NONE, nullptr);
}

std::string Hex(HRESULT value) {
  char text[16];
  wsprintfA(text, "0x%08lX", static_cast<unsigned long>(value));
  return text;
}

}  // namespace

TEST(WineCom, CoInitializeEntersAnApartmentOnceAndRefusesAThreadInTheMultithreadedOne) {
  std::thread plain([] {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    CoUninitialize();
  });
  plain.join();
  std::thread multithreaded([] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_EQ(Hex(CoInitialize(nullptr)), Hex(RPC_E_CHANGED_MODE));
    CoUninitialize();
  });
  multithreaded.join();
}

// On Windows the process's COM security is set once, and a later call
// answers RPC_E_TOO_LATE. Wine accepts every call: there, each of the
// report's two WMI sections sets it anew and both lines appear.
TEST(WineCom, CoInitializeSecuritySucceedsAgainInTheSameProcess) {
  std::thread reporter([] {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(Hex(SetProcessSecurity()), Hex(S_OK));
    EXPECT_EQ(Hex(SetProcessSecurity()), Hex(S_OK)) << "a second call in the same apartment";
    CoUninitialize();
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(Hex(SetProcessSecurity()), Hex(S_OK)) << "a call after the apartment was left and entered again";
    CoUninitialize();
  });
  reporter.join();
}

TEST(WineWmi, TheOperatingSystemHasAStringCaptionAndAServicePackStringOrNull) {
  const auto systems =
      wmi_expectations::QueryProperties(L"SELECT * FROM Win32_OperatingSystem", {L"Caption", L"CSDVersion", L"Nope"});
  ASSERT_EQ(systems.size(), 1u);
  const auto& os = systems[0];
  EXPECT_EQ(os[0].type, VT_BSTR);
  ASSERT_TRUE(os[0].has_text);
  EXPECT_FALSE(os[0].text.empty());
  EXPECT_TRUE(os[1].type == VT_BSTR || os[1].type == VT_NULL) << os[1].type;
  // A missing property: Get fails and leaves the value empty, which the
  // sections take as "no text" without looking at the result.
  EXPECT_EQ(Hex(os[2].result), Hex(WBEM_E_NOT_FOUND));
  EXPECT_EQ(os[2].type, VT_EMPTY);

  const std::string expected = wmi_expectations::ExpectedOsCaptionText();
  EXPECT_EQ(expected, os[0].text + os[1].text + "\n");
  EXPECT_LE(expected.size(), 127u);
}

TEST(WineWmi, DiskDrivesHaveStringInterfaceTypesAndModelsAndOneQualifies) {
  const auto drives =
      wmi_expectations::QueryProperties(L"SELECT * FROM Win32_DiskDrive", {L"InterfaceType", L"Model"});
  ASSERT_FALSE(drives.empty());
  std::string models;
  for (const auto& drive : drives) {
    EXPECT_EQ(drive[0].type, VT_BSTR);
    EXPECT_EQ(drive[1].type, VT_BSTR);
    if (drive[0].text.find("IDE") != std::string::npos) models += drive[1].text + ";";
  }
  EXPECT_FALSE(models.empty()) << "no drive on an IDE interface";
  EXPECT_EQ(wmi_expectations::ExpectedDiskModelText(), models + "\n");
}

TEST(WineWmi, TheWalkEndsWithNextHandingOutNoObject) {
  std::thread walker([] {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    IWbemLocator* locator = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                               reinterpret_cast<void**>(&locator)),
              S_OK);
    BSTR resource = SysAllocString(L"ROOT\\CIMV2");
    IWbemServices* services = nullptr;
    ASSERT_EQ(locator->ConnectServer(resource, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services), S_OK);
    SysFreeString(resource);
    EXPECT_EQ(CoSetProxyBlanket(services, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                                RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE),
              S_OK);
    BSTR language = SysAllocString(L"WQL");
    BSTR query = SysAllocString(L"SELECT * FROM Win32_OperatingSystem");
    IEnumWbemClassObject* results = nullptr;
    ASSERT_EQ(services->ExecQuery(language, query, WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr,
                                  &results),
              S_OK);
    SysFreeString(language);
    SysFreeString(query);
    IWbemClassObject* object = nullptr;
    ULONG returned = 0;
    EXPECT_EQ(results->Next(static_cast<LONG>(WBEM_INFINITE), 1, &object, &returned), WBEM_S_NO_ERROR);
    EXPECT_EQ(returned, 1u);
    if (object != nullptr) object->Release();
    object = nullptr;
    returned = 7;
    EXPECT_EQ(results->Next(static_cast<LONG>(WBEM_INFINITE), 1, &object, &returned), WBEM_S_FALSE);
    EXPECT_EQ(returned, 0u);
    EXPECT_EQ(object, nullptr);
    results->Release();
    services->Release();
    locator->Release();
    CoUninitialize();
  });
  walker.join();
}

TEST(WineWmi, TheAnsiConversionAsksForTheSizeWithTheNulIncluded) {
  const wchar_t* caption = L"Microsoft Windows 10 Pro";
  const int size = WideCharToMultiByte(CP_ACP, 0, caption, -1, nullptr, 0, nullptr, nullptr);
  EXPECT_EQ(size, 25);
  char text[25];
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, caption, -1, text, size, nullptr, nullptr), size);
  EXPECT_STREQ(text, "Microsoft Windows 10 Pro");
}
