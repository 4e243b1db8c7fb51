// What the report's two WMI lines should say, worked out by the test host
// from the platform's own WMI in the same process, with the report's rules
// for the text: one line of "Caption" and "CSDVersion" per operating
// system; the "Model" of each drive whose "InterfaceType" holds "IDE",
// "SCSI", "SATA" or "ATA" and not "USB", each followed by ";", and a line
// feed. The queries run on a thread of their own in the multithreaded
// apartment and leave the process's COM security alone, so that the
// caller's thread and the library's own queries meet COM as they would
// without the test.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <wbemidl.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace wmi_expectations {

// One property as the platform's WMI gave it.
struct Property {
  HRESULT result = E_FAIL;   // what Get answered
  VARTYPE type = VT_EMPTY;   // the value's type
  bool has_text = false;     // a string with a non-null pointer
  std::string text;          // then its text in the ANSI code page, up to its first NUL
};

// The named properties of each result object of `query` (a WQL text), in
// delivery order; empty when the query cannot be made.
inline std::vector<std::vector<Property>> QueryProperties(const wchar_t* query,
                                                           const std::vector<const wchar_t*>& names) {
  std::vector<std::vector<Property>> objects;
  std::thread worker([&] {
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return;
    IWbemLocator* locator = nullptr;
    IWbemServices* services = nullptr;
    IEnumWbemClassObject* results = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                   reinterpret_cast<void**>(&locator)))) {
      BSTR resource = SysAllocString(L"ROOT\\CIMV2");
      const HRESULT connected =
          locator->ConnectServer(resource, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services);
      SysFreeString(resource);
      if (SUCCEEDED(connected)) {
        BSTR language = SysAllocString(L"WQL");
        BSTR text = SysAllocString(query);
        const HRESULT executed = services->ExecQuery(
            language, text, WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr, &results);
        SysFreeString(language);
        SysFreeString(text);
        while (SUCCEEDED(executed)) {
          IWbemClassObject* object = nullptr;
          ULONG returned = 0;
          results->Next(static_cast<LONG>(WBEM_INFINITE), 1, &object, &returned);
          if (returned == 0) break;
          std::vector<Property> properties;
          for (const wchar_t* name : names) {
            Property p;
            VARIANT value;
            VariantInit(&value);
            p.result = object->Get(name, 0, &value, nullptr, nullptr);
            p.type = V_VT(&value);
            if (V_VT(&value) == VT_BSTR && V_BSTR(&value) != nullptr) {
              p.has_text = true;
              const int size = WideCharToMultiByte(CP_ACP, 0, V_BSTR(&value), -1, nullptr, 0, nullptr, nullptr);
              if (size > 0) {
                std::vector<char> ansi(static_cast<size_t>(size));
                WideCharToMultiByte(CP_ACP, 0, V_BSTR(&value), -1, ansi.data(), size, nullptr, nullptr);
                p.text = ansi.data();
              }
            }
            VariantClear(&value);
            properties.push_back(p);
          }
          object->Release();
          objects.push_back(properties);
        }
      }
    }
    if (results != nullptr) results->Release();
    if (services != nullptr) services->Release();
    if (locator != nullptr) locator->Release();
    CoUninitialize();
  });
  worker.join();
  return objects;
}

// The operating-system section: at most 127 characters, a line cut where
// its line feed still fits.
inline std::string ExpectedOsCaptionText() {
  constexpr size_t kMostCharacters = 127;
  std::string text;
  for (const auto& os : QueryProperties(L"SELECT * FROM Win32_OperatingSystem", {L"Caption", L"CSDVersion"})) {
    std::string line = os[0].text + os[1].text;
    const size_t room = kMostCharacters - text.size();
    if (room == 0) break;
    if (line.size() > room - 1) line.resize(room - 1);
    text += line + "\n";
  }
  return text;
}

// The disk-model section: whole models only, within 255 characters with
// the final line feed.
inline std::string ExpectedDiskModelText() {
  constexpr size_t kMostCharacters = 255;
  std::string text;
  for (const auto& drive : QueryProperties(L"SELECT * FROM Win32_DiskDrive", {L"InterfaceType", L"Model"})) {
    if (!drive[0].has_text || !drive[1].has_text) continue;
    const std::string& kind = drive[0].text;
    if (kind.find("USB") != std::string::npos) continue;
    if (kind.find("IDE") == std::string::npos && kind.find("SCSI") == std::string::npos &&
        kind.find("SATA") == std::string::npos && kind.find("ATA") == std::string::npos) {
      continue;
    }
    if (text.size() + drive[1].text.size() + 1 > kMostCharacters - 1) break;
    text += drive[1].text + ";";
  }
  return text + "\n";
}

}  // namespace wmi_expectations
