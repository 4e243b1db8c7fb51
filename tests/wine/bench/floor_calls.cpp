/*
 * Asks Windows directly for the computer name, a disk serial, a MAC address, the signature input
 * and the PC report. The adapter walks share an AdapterList, which owns the linked records, and a
 * Connections, which holds one registry key for the length of a walk. PrimaryWalk notes its PCI
 * answers by position, so that the second walk in FloorSignatureInput can reuse them before it
 * turns to ClassKey. DiskChain runs its device passes in a fixed order, because the earlier ones
 * mark the drives that later ones skip.
 */
#include "floor_calls.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <iphlpapi.h>
#include <ntddscsi.h>
#include <winioctl.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "host_sections.h"

namespace {

const char kConnectionsKey[] = "SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}";
const char kClassKey[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}";
constexpr ULONG kFirstRoom = 16 * sizeof(IP_ADAPTER_INFO);
constexpr int kDevices = 16;

// The adapter list in a heap buffer: one call when 16 records hold it.
class AdapterList {
 public:
  AdapterList() {
    ULONG size = kFirstRoom;
    buffer_ = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size);
    ULONG result = GetAdaptersInfo(static_cast<IP_ADAPTER_INFO*>(buffer_), &size);
    // On overflow the call has written the size it needs into `size`, so the second buffer is made
    // from that. There is one retry: if the list grows again in between, first_ stays null.
    if (result == ERROR_BUFFER_OVERFLOW) {
      HeapFree(GetProcessHeap(), 0, buffer_);
      buffer_ = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size);
      result = GetAdaptersInfo(static_cast<IP_ADAPTER_INFO*>(buffer_), &size);
    }
    // Any result but success leaves first_ null, and callers test for that before they walk. The
    // records point at one another inside buffer_, so they live just as long as this object.
    first_ = result == ERROR_SUCCESS ? static_cast<IP_ADAPTER_INFO*>(buffer_) : nullptr;
  }
  ~AdapterList() { HeapFree(GetProcessHeap(), 0, buffer_); }
  // A copy would free the same heap block a second time.
  AdapterList(const AdapterList&) = delete;
  AdapterList& operator=(const AdapterList&) = delete;
  const IP_ADAPTER_INFO* first() const { return first_; }

 private:
  void* buffer_ = nullptr;
  IP_ADAPTER_INFO* first_ = nullptr;
};

// The network connections key of one walk, opened at its first question
// and closed at its end; where it is missing, one failed open.
class Connections {
 public:
  ~Connections() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  bool KeyMissing() {
    if (!opened_) {
      // Set before the open is tried, so that a failure is remembered too: later questions find
      // opened_ true and key_ null and answer without touching the registry.
      opened_ = true;
      if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kConnectionsKey, 0, KEY_READ, &key_) != ERROR_SUCCESS) key_ = nullptr;
    }
    return key_ == nullptr;
  }
  // "PnpInstanceID" of the adapter's connection, and (for a PCI one, when
  // asked for) "MediaSubType", through one opening of its key.
  bool Ask(const char* adapter, bool want_subtype, bool& has_subtype, uint32_t& subtype) {
    has_subtype = false;
    // 248 characters of name, 11 of "\Connection" and the closing zero make 260, exactly the size
    // of `path`, so the snprintf below cannot cut the path short.
    if (KeyMissing() || std::strlen(adapter) > 248) return false;
    char path[260] = {};
    std::snprintf(path, sizeof path, "%s\\Connection", adapter);
    HKEY connection = nullptr;
    if (RegOpenKeyExA(key_, path, 0, KEY_READ, &connection) != ERROR_SUCCESS) return false;
    char data[260] = {};
    DWORD type = 0, size = sizeof data;
    // A missing value, or one longer than the 260 bytes of `data`, makes the query fail and counts
    // as not PCI. The comparison looks at the first three characters alone.
    const bool pci =
        RegQueryValueExA(connection, "PnpInstanceID", nullptr, &type, reinterpret_cast<BYTE*>(data), &size) ==
            ERROR_SUCCESS &&
        std::strncmp(data, "PCI", 3) == 0;
    if (pci && want_subtype) {
      // The buffer still holds the instance ID and `size` its length, so both are set back. After
      // the clearing, a value of fewer than four bytes reads as if padded with zeros.
      std::memset(data, 0, sizeof data);
      size = sizeof data;
      if (RegQueryValueExA(connection, "MediaSubType", nullptr, &type, reinterpret_cast<BYTE*>(data), &size) ==
          ERROR_SUCCESS) {
        has_subtype = true;
        std::memcpy(&subtype, data, sizeof subtype);
      }
    }
    RegCloseKey(connection);
    // A PCI adapter without a subtype still answers true; has_subtype stays false and sends the
    // caller to the adapter's own type.
    return pci;
  }

 private:
  HKEY key_ = nullptr;
  bool opened_ = false;
};

bool IsPci(Connections& connections, const char* adapter) {
  bool has_subtype = false;
  uint32_t subtype = 0;
  // Passing false for want_subtype saves the second registry query; the two locals are there for
  // the signature of Ask.
  return connections.Ask(adapter, false, has_subtype, subtype);
}

std::string MacText(const IP_ADAPTER_INFO& a) {
  // Six pairs of digits, five dashes and the closing zero: 12 + 5 + 1 = 18.
  char text[18];
  std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", a.Address[0], a.Address[1], a.Address[2],
                a.Address[3], a.Address[4], a.Address[5]);
  return text;
}

// The primary selection's walk; the PCI answers it had, adapter by adapter.
std::string PrimaryWalk(const IP_ADAPTER_INFO* first, Connections& connections, std::vector<bool>& pci) {
  std::string mac;
  // A wired adapter ends the walk, while a wireless one is a candidate that a later match
  // replaces. With a wireless A, a wired B and then C, the answer is B's address and C is not
  // asked about. With two wireless adapters and no wired one, the second wins.
  for (const IP_ADAPTER_INFO* a = first; a != nullptr; a = a->Next) {
    bool has_subtype = false;
    uint32_t subtype = 0;
    // One entry goes in for each adapter visited, PCI or not, so that entry i belongs to the i-th
    // adapter of the list; FloorSignatureInput relies on that.
    pci.push_back(connections.Ask(a->AdapterName, true, has_subtype, subtype));
    if (!pci.back()) continue;
    bool wired = false, wireless = false;
    // The subtype outranks the adapter's type where it exists: a subtype of 3 makes the adapter
    // neither wired nor wireless, even if its type is 6.
    if (has_subtype) {
      wired = subtype == 1;
      wireless = subtype == 2;
    } else {
      wired = a->Type == 6;
      wireless = a->Type == 71;
    }
    if (wired || wireless) mac = MacText(*a);
    if (wired) break;
  }
  return mac;
}

// The class key read once, as far as the questions need it.
class ClassKey {
 public:
  ~ClassKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  bool NamesPhysical(const char* adapter) {
    // An empty name would match an instance whose ID text is empty.
    if (*adapter == '\0') return false;
    if (!opened_) Open();
    // IDs that earlier calls read are searched first, then reading goes on where it stopped. If
    // the first adapter was found in subkey 0002, a question about another one begins at 0003 and
    // opens no subkey twice.
    for (const std::string& id : physical_) {
      if (lstrcmpiA(id.c_str(), adapter) == 0) return true;
    }
    // ReadNext closes the key after the last subkey, and the null key_ ends this loop. A false
    // answer from it means a subkey to pass over, not the end.
    while (key_ != nullptr) {
      std::string id;
      if (!ReadNext(id)) continue;
      physical_.push_back(id);
      if (lstrcmpiA(id.c_str(), adapter) == 0) return true;
    }
    return false;
  }

 private:
  void Open() {
    opened_ = true;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kClassKey, 0, KEY_READ, &key_) != ERROR_SUCCESS) {
      key_ = nullptr;
      return;
    }
    if (RegQueryInfoKeyA(key_, nullptr, nullptr, nullptr, &count_, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS) {
      // Without a count, the names 0000 to 0099 are tried; those that don't exist merely fail to
      // open.
      count_ = 100;
    }
    // ReadNext tests for the end after its read, so an empty key has to be closed here or 0000
    // would still be tried.
    if (count_ == 0) Close();
  }
  void Close() {
    RegCloseKey(key_);
    key_ = nullptr;
  }
  bool ReadNext(std::string& id) {
    char name[16];
    // Subkeys are named by four decimal digits, the third one "0002". The number moves on even
    // when the open fails, which is why the search is bound to end.
    std::snprintf(name, sizeof name, "%04u", static_cast<unsigned>(next_++));
    HKEY instance = nullptr;
    bool physical = false;
    if (RegOpenKeyExA(key_, name, 0, KEY_READ, &instance) == ERROR_SUCCESS) {
      DWORD flags = 0, type = 0, size = sizeof flags;
      // Bit 0x4 marks a physical adapter: 0x84 has it and passes, 0x1 and 0x9 don't.
      if (RegQueryValueExA(instance, "Characteristics", nullptr, &type, reinterpret_cast<BYTE*>(&flags), &size) ==
              ERROR_SUCCESS &&
          (flags & 0x4) != 0) {
        char text[260] = {};
        // One byte is held back so that the text ends in a zero even when the stored string has
        // none.
        size = sizeof text - 1;
        physical = RegQueryValueExA(instance, "NetCfgInstanceId", nullptr, &type, reinterpret_cast<BYTE*>(text),
                                    &size) == ERROR_SUCCESS;
        id = text;
      }
      RegCloseKey(instance);
    }
    if (next_ >= count_) Close();
    return physical;
  }

  HKEY key_ = nullptr;
  bool opened_ = false;
  DWORD count_ = 0, next_ = 0;
  std::vector<std::string> physical_;
};

HANDLE OpenDevice(const char* name, DWORD access, DWORD share) {
  return CreateFileA(name, access, share, nullptr, OPEN_EXISTING, 0, nullptr);
}

void DebugLine(const char* format, int value) {
  char line[128];
  std::snprintf(line, sizeof line, format, value);
  OutputDebugStringA(line);
}

// The storage stack's descriptor of each drive; true when one gives a
// serial (the serial's decoding is no platform call and is left out). A
// drive that does not open while no serial is found is asked why, and one
// not found is left out of the later strategies.
bool DescriptorSerials(std::string& serial, bool (&missing)[kDevices]) {
  for (int drive = 0; drive < kDevices; ++drive) {
    char name[32];
    std::snprintf(name, sizeof name, "\\\\.\\PhysicalDrive%d", drive);
    // Access 0 asks for neither reading nor writing, which is enough for a property query and
    // needs no administrator rights.
    HANDLE device = OpenDevice(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (device == INVALID_HANDLE_VALUE) {
      // The marks serve the later passes, which run just when no serial turned up, so they are not
      // needed once one is found. The error is read at once, before another call can replace it.
      if (serial.empty()) {
        const DWORD error = GetLastError();
        missing[drive] = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
      }
      continue;
    }
    // All zeros is a valid request: the standard query for the device property.
    STORAGE_PROPERTY_QUERY query = {};
    alignas(8) char descriptor[1024] = {};
    DWORD returned = 0;
    if (DeviceIoControl(device, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, descriptor, sizeof descriptor,
                        &returned, nullptr)) {
      const auto* d = reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR*>(descriptor);
      // Offset 0 means that the drive reports no serial, and one beyond the buffer would point
      // outside it. The first serial found is kept, but the remaining drives are still opened and
      // queried.
      if (serial.empty() && d->SerialNumberOffset > 0 && d->SerialNumberOffset < sizeof descriptor) {
        serial = descriptor + d->SerialNumberOffset;
      }
    }
    CloseHandle(device);
  }
  return !serial.empty();
}

// SMART_GET_VERSION, then (with a device map) SMART_RCV_DRIVE_DATA, on each
// drive opened for reading and writing. The first SMART pass (`learn`)
// notes the drives that refused these rights or failed the version query;
// the second skips them, as it skips missing ones.
bool SmartSerials(DWORD share, const bool (&missing)[kDevices], bool (&smart_fails)[kDevices], bool learn) {
  for (int drive = 0; drive < kDevices; ++drive) {
    if (missing[drive] || (!learn && smart_fails[drive])) continue;
    char name[32];
    std::snprintf(name, sizeof name, "\\\\.\\PhysicalDrive%d", drive);
    HANDLE device = OpenDevice(name, GENERIC_READ | GENERIC_WRITE, share);
    if (device == INVALID_HANDLE_VALUE) {
      // Other open errors, a sharing conflict among them, are not noted, so the second pass tries
      // those drives again with its wider share mode.
      if (learn && GetLastError() == ERROR_ACCESS_DENIED) smart_fails[drive] = true;
      continue;
    }
    GETVERSIONINPARAMS version = {};
    DWORD returned = 0;
    const BOOL answered =
        DeviceIoControl(device, SMART_GET_VERSION, nullptr, 0, &version, sizeof version, &returned, nullptr);
    if (learn && !answered) smart_fails[drive] = true;
    if (answered && version.bIDEDeviceMap != 0) {
      SENDCMDINPARAMS request = {};
      unsigned char answer[sizeof(SENDCMDOUTPARAMS) + 512] = {};
      // SENDCMDINPARAMS ends in a one-byte placeholder for data, hence the - 1; the answer has 512
      // bytes of room for data after its own header.
      DeviceIoControl(device, SMART_RCV_DRIVE_DATA, &request, sizeof request - 1, answer, sizeof answer, &returned,
                      nullptr);
    }
    CloseHandle(device);
  }
  // The answers are not decoded here, so the chain goes on to its next strategy.
  return false;
}

bool ScsiSerials() {
  for (int port = 0; port < kDevices; ++port) {
    char name[32];
    std::snprintf(name, sizeof name, "\\\\.\\Scsi%d:", port);
    HANDLE device = OpenDevice(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (device == INVALID_HANDLE_VALUE) continue;
    for (int drive = 0; drive < 2; ++drive) {
      // One buffer serves both directions, so it is sized for the larger answer: the SRB header,
      // the output header and 512 bytes of data.
      unsigned char buffer[sizeof(SRB_IO_CONTROL) + sizeof(SENDCMDOUTPARAMS) + 512] = {};
      DWORD returned = 0;
      DeviceIoControl(device, IOCTL_SCSI_MINIPORT, buffer, sizeof(SRB_IO_CONTROL) + sizeof(SENDCMDINPARAMS) - 1,
                      buffer, sizeof buffer, &returned, nullptr);
    }
    CloseHandle(device);
  }
  return false;
}

std::string DiskChain() {
  OSVERSIONINFOA version = {};
  // GetVersionExA fails unless this size is filled in first.
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExA(&version);
  std::string serial;
  // DescriptorSerials fills `missing` and the first SmartSerials pass fills `smart_fails`, so both
  // must run before the last pass that reads them.
  bool missing[kDevices] = {};
  bool smart_fails[kDevices] = {};
  bool found = DescriptorSerials(serial, missing);
  DebugLine("ReadPhysicalDriveInNTWithZeroRights ret:%d", found);
  if (found) return serial;
  found = SmartSerials(FILE_SHARE_READ | FILE_SHARE_WRITE, missing, smart_fails, true);
  DebugLine("ReadPhysicalDriveInNTWithAdminRights ret:%d", found);
  if (found) return serial;
  found = ScsiSerials();
  DebugLine("ReadIdeDriveAsScsiDriveInNT ret:%d", found);
  if (found) return serial;
  found = SmartSerials(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, missing, smart_fails, false);
  DebugLine("ReadPhysicalDriveInNTUsingSmart ret:%d", found);
  if (!found) OutputDebugStringA("\xCE\xDE\xB7\xA8\xBB\xF1\xC8\xA1\xB5\xBD\xD3\xB2\xC5\xCC\xD0\xF2\xC1\xD0\xBA\xC5");
  return serial;
}

}  // namespace

std::string FloorComputerName() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = sizeof name;
  GetComputerNameA(name, &size);
  return name;
}

std::string FloorDiskSerial() { return DiskChain(); }

std::string FloorMacAddress() {
  // Without the connections key no adapter can qualify: no list is read.
  Connections connections;
  if (connections.KeyMissing()) return std::string();
  AdapterList list;
  // Filled by the walk but not read afterwards, as there is no second walk here.
  std::vector<bool> pci;
  return list.first() != nullptr ? PrimaryWalk(list.first(), connections, pci) : std::string();
}

std::string FloorSignatureInput() {
  std::string mac;
  {
    // The list is read before the connections key is tried, since the fallback below needs the
    // adapters even when that key is missing.
    AdapterList list;
    Connections connections;
    std::vector<bool> pci;
    if (list.first() != nullptr) mac = PrimaryWalk(list.first(), connections, pci);
    if (list.first() != nullptr && (mac.empty() || mac == "00-00-00-00-00-00")) {
      ClassKey physical;
      size_t i = 0;
      // Each usable address replaces the one before, and the walk stops after the first adapter
      // that is PCI or physical. With three adapters of which the second is physical, the second's
      // address results; if none qualifies, it is the last usable one in the list.
      for (const IP_ADAPTER_INFO* a = list.first(); a != nullptr; a = a->Next, ++i) {
        if (a->AddressLength >= 6 && a->AddressLength <= 8) mac = MacText(*a);
        const bool is_pci = i < pci.size() ? pci[i] : IsPci(connections, a->AdapterName);
        // The class key is opened at the first adapter that isn't PCI, and not at all if the first
        // one is.
        if (is_pci || physical.NamesPhysical(a->AdapterName)) break;
      }
    }
  }
  // The block above has freed the list and closed its keys before the disk calls begin. The bar is
  // written even when one side is empty.
  return DiskChain() + "|" + mac;
}

// user32, ole32 and oleaut32 loaded from the system folder for the
// report, their calls looked up, and freed at its end, as the library does.
class ReportLibraries {
 public:
  ReportLibraries() {
    const struct {
      const char* library;
      std::vector<const char*> calls;
    } wanted[] = {{"user32.dll", {"GetSystemMetrics", "EnumDisplayDevicesA"}},
                  {"ole32.dll",
                   {"CoInitialize", "CoInitializeSecurity", "CoCreateInstance", "CoSetProxyBlanket", "CoUninitialize"}},
                  {"oleaut32.dll", {"SysAllocString", "SysFreeString", "VariantClear"}}};
    for (const auto& w : wanted) {
      HMODULE module = LoadLibraryExA(w.library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
      // A library that doesn't load is passed over, so modules_ holds just the handles that the
      // destructor has to release.
      if (module == nullptr) continue;
      modules_.push_back(module);
      // The address is dropped: the lookup is made for its cost.
      for (const char* call : w.calls) GetProcAddress(module, call);
    }
  }
  ~ReportLibraries() {
    for (auto it = modules_.rbegin(); it != modules_.rend(); ++it) FreeLibrary(*it);
  }
  ReportLibraries(const ReportLibraries&) = delete;
  ReportLibraries& operator=(const ReportLibraries&) = delete;

 private:
  std::vector<HMODULE> modules_;
};

std::string FloorReport() {
  // Declared first so that the libraries stay loaded until the sections are written and the
  // adapter list is gone.
  const ReportLibraries libraries;
  std::string report = HostScreen() + HostWordSize() + HostOsCaption() + HostDisplayAdapter() + HostDiskSpace() +
                       HostDiskModels();
  AdapterList list;
  if (list.first() == nullptr) return report;
  // The head of the list alone decides between WLAN and LAN. The pointer leads into the list's
  // buffer and is good while `list` lives.
  const char* description = list.first()->Description;
  if (std::strstr(description, "Wireless") != nullptr || std::strstr(description, "\xCE\xDE\xCF\xDF") != nullptr) {
    return report + "WLAN\n" + HostWlanSsid();
  }
  return report + "LAN\n" + description + "\n";
}
