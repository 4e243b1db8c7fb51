// Needed calls of the PC report, section by section, after the loads of
// user32, ole32 and oleaut32 (one each per report, with their calls looked
// up; the three frees at the end):
//
//   screen        GetSystemMetrics twice
//   word size     GetModuleHandleA, GetProcAddress, then GetNativeSystemInfo
//                 (GetSystemInfo where kernel32 lacks it)
//   OS, disks     CoInitialize; one WMI query (below) when the thread is in
//                 COM; CoUninitialize when CoInitialize succeeded (a thread
//                 of the multithreaded apartment owes none)
//   display       EnumDisplayDevicesA for each device and once more
//   disk space    GetLogicalDriveStringsA twice around a heap buffer;
//                 GetDriveTypeA per drive, GetDiskFreeSpaceExA per fixed one
//   network       the adapter list, 16 records at first (a second buffer and call for a
//                 longer list); for a wireless first adapter the WLAN
//                 client library loaded and its five calls looked up, then
//                 the service: open, list interfaces, one network list per
//                 interface up to the first with a network, free, close;
//                 then the library freed
//
// One WMI query: CoInitializeSecurity (an answer that the process's
// security is in place already, RPC_E_TOO_LATE, lets the query go on under
// it); CoCreateInstance; the namespace
// string around ConnectServer; CoSetProxyBlanket; the language and query
// strings, each widened once, around ExecQuery; per object one Next, per
// property read one Get and one VariantClear and, for a text, the size
// query of WideCharToMultiByte, a heap buffer of exactly that size, the
// conversion into it and the buffer's release, and the object's Release; the Next that ends the walk; three Releases.
#include <algorithm>
#include <cstring>

#include "call_budget_parts.h"

using linux_platform::Machine;
using linux_platform::WmiObject;
using linux_platform::WmiValue;

namespace {

constexpr size_t kOneRecord = 704;
constexpr size_t kFirstRoom = 16 * kOneRecord;

const WmiValue* Property(const WmiObject& object, const char* name) {
  for (const auto& [property, value] : object.properties) {
    if (property == name) return &value;
  }
  return nullptr;
}

bool IsText(const WmiValue* value) { return value != nullptr && value->type == WmiValue::Type::String; }

// One property read, and whether it gave a text.
bool ReadProperty(const WmiObject& object, const char* name, CallTally& calls) {
  Add(calls, "IWbemClassObject::Get");
  Add(calls, "VariantClear");
  const bool text = IsText(Property(object, name));
  if (text) {
    Add(calls, "WideCharToMultiByte", 2);
    Add(calls, "HeapAlloc");
    Add(calls, "HeapFree");
  }
  return text;
}

const std::vector<WmiObject>* Instances(const Machine& m, const std::string& class_name) {
  for (const auto& c : m.desktop.wmi.classes) {
    if (c.name == class_name) return &c.instances;
  }
  return nullptr;
}

// A disk whose interface text names a fixed bus and not USB has its model read.
bool ModelIsRead(const WmiObject& disk) {
  const WmiValue* kind = Property(disk, "InterfaceType");
  if (!IsText(kind) || kind->text.find("USB") != std::string::npos) return false;
  for (const char* bus : {"IDE", "SCSI", "SATA", "ATA"}) {
    if (kind->text.find(bus) != std::string::npos) return true;
  }
  return false;
}

void WmiQueryCalls(const Machine& m, const std::string& class_name, CallTally& calls) {
  Add(calls, "CoInitializeSecurity");
  Add(calls, "CoCreateInstance");
  Add(calls, "SysAllocString", 3);
  Add(calls, "SysFreeString", 3);
  Add(calls, "IWbemLocator::ConnectServer");
  Add(calls, "CoSetProxyBlanket");
  Add(calls, "MultiByteToWideChar", 2);
  Add(calls, "IWbemServices::ExecQuery");
  Add(calls, "IEnumWbemClassObject::Next");  // the one that ends the walk
  Add(calls, "IWbemServices::Release");
  Add(calls, "IWbemLocator::Release");
  Add(calls, "IEnumWbemClassObject::Release");
  const std::vector<WmiObject>* instances = Instances(m, class_name);
  if (instances == nullptr) return;
  for (const WmiObject& object : *instances) {
    Add(calls, "IEnumWbemClassObject::Next");
    Add(calls, "IWbemClassObject::Release");
    if (class_name == "Win32_OperatingSystem") {
      ReadProperty(object, "Caption", calls);
      ReadProperty(object, "CSDVersion", calls);
    } else {
      ReadProperty(object, "InterfaceType", calls);
      if (ModelIsRead(object)) ReadProperty(object, "Model", calls);
    }
  }
}

void WlanCalls(const Machine& m, CallTally& calls) {
  const auto& wlan = m.desktop.wlan;
  // The library is loaded for the section and its five calls looked up
  // (up to the first that is missing); what was loaded is freed at the end.
  Add(calls, "LoadLibraryExA");
  if (!wlan.library_present) return;
  const char* const looked_up[] = {"WlanOpenHandle", "WlanEnumInterfaces", "WlanGetAvailableNetworkList",
                                   "WlanFreeMemory", "WlanCloseHandle"};
  bool complete = true;
  for (const char* name : looked_up) {
    Add(calls, "GetProcAddress");
    if (std::find(wlan.missing_calls.begin(), wlan.missing_calls.end(), name) != wlan.missing_calls.end()) {
      complete = false;
      break;
    }
  }
  Add(calls, "FreeLibrary");
  if (!complete) return;
  Add(calls, "WlanOpenHandle");
  if (!wlan.service_running) return;
  Add(calls, "WlanEnumInterfaces");
  Add(calls, "WlanCloseHandle");
  Add(calls, "WlanFreeMemory");  // the interface list
  for (const auto& interface : wlan.interfaces) {
    Add(calls, "WlanGetAvailableNetworkList");
    Add(calls, "WlanFreeMemory");
    const bool in_sight = interface.changing_networks.empty() ? !interface.networks.empty()
                                                              : !interface.changing_networks.front().empty();
    if (in_sight) return;
  }
}

}  // namespace

CallTally ReportCalls(const Machine& m) {
  CallTally calls;
  const auto& desktop = m.desktop;

  // user32, ole32 and oleaut32 are not imported (a host that never asks
  // for the report should not pay for loading them): each is loaded once
  // per report, its calls looked up once, and freed at the end.
  Add(calls, "LoadLibraryExA", 3);
  Add(calls, "GetProcAddress", 2 + 5 + 3);
  Add(calls, "FreeLibrary", 3);

  Add(calls, "GetSystemMetrics", 2);

  Add(calls, "GetModuleHandleA");
  Add(calls, "GetProcAddress");
  Add(calls, desktop.processor.has_native_system_info ? "GetNativeSystemInfo" : "GetSystemInfo");

  // On a thread of the multithreaded apartment CoInitialize answers
  // RPC_E_CHANGED_MODE: the queries run there, and nothing is owed.
  const bool owes = desktop.com.thread_apartment != linux_platform::HostApartment::MultiThreaded;

  Add(calls, "CoInitialize");
  WmiQueryCalls(m, "Win32_OperatingSystem", calls);
  if (owes) Add(calls, "CoUninitialize");

  Add(calls, "EnumDisplayDevicesA", desktop.displays.size() + 1);

  Add(calls, "GetLogicalDriveStringsA", 2);
  Add(calls, "HeapAlloc");
  Add(calls, "HeapFree");
  for (const auto& drive : desktop.drives) {
    Add(calls, "GetDriveTypeA");
    if (drive.type == 3) Add(calls, "GetDiskFreeSpaceExA");
  }

  Add(calls, "CoInitialize");
  WmiQueryCalls(m, "Win32_DiskDrive", calls);
  if (owes) Add(calls, "CoUninitialize");

  const auto& adapters = m.network.adapters;
  Add(calls, "HeapAlloc");
  Add(calls, "GetAdaptersInfo");
  Add(calls, "HeapFree");
  if (adapters.size() * kOneRecord > kFirstRoom) {
    Add(calls, "HeapFree");
    Add(calls, "HeapAlloc");
    Add(calls, "GetAdaptersInfo");
  }
  if (!adapters.empty()) {
    const std::string& description = adapters.front().description;
    if (description.find("Wireless") != std::string::npos || description.find("\xCE\xDE\xCF\xDF") != std::string::npos) {
      WlanCalls(m, calls);
    }
  }
  return calls;
}
