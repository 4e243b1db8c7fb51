// Windows: `velquor capture` reads this machine into a profile for
// --machine. It asks what the library asks, with the same calls and the
// same requests, each fact once, and writes down what came back; a call
// that fails is written as the failure the library would meet (a drive
// that does not open, a storage query or SMART call that is refused, a
// registry key that refuses to open), so that a replay takes the same path.
//
// It uses the library's plain records and constants, never its code: the
// tool links only the DLL.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "capture.h"
#include "disk/descriptor_string.h"
#include "disk/disk_records.h"
#include "net/adapter_registry.h"
#include "platform_api.h"
#include "text_decoding.h"

namespace {

using Json = nlohmann::ordered_json;

// Writes bytes as two-digit hex with one space between them, the form the profile uses for raw
// data: 00 1A 2B becomes "00 1A 2B". A count of zero gives an empty string. The four characters of
// the pair hold the space, two digits and the final NUL.
std::string HexBytes(const unsigned char* bytes, size_t count) {
  std::string text;
  char pair[4];
  for (size_t i = 0; i < count; ++i) {
    std::snprintf(pair, sizeof pair, i == 0 ? "%02X" : " %02X", bytes[i]);
    text += pair;
  }
  return text;
}

// Owns a handle from CreateFileA.
class Device {
 public:
  explicit Device(HANDLE handle) : handle_(handle) {}
  ~Device() {
    if (valid()) CloseHandle(handle_);
  }
  // Copying is forbidden because two owners of one handle would close it twice.
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  // CreateFileA reports failure as INVALID_HANDLE_VALUE, not as null. The destructor relies on
  // this test, so a Device made from a failed open closes nothing.
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Owns a registry key handle and closes it on leaving scope. Call Open once per object: a second
// successful Open would overwrite the handle without closing the first.
class Key {
 public:
  Key() = default;
  ~Key() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  // ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_FILE_NOT_FOUND...
  LONG Open(HKEY parent, const char* path) { return RegOpenKeyExA(parent, path, 0, KEY_READ, &key_); }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// ---- system ----

Json System() {
  Json out = Json::object();
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  // The size goes in as the buffer's full length, terminator included. If the call fails, the name
  // is written as an empty text and the capture goes on.
  DWORD size = sizeof name;
  out["computer_name"] = GetComputerNameA(name, &size) ? Utf8FromAnsi(name) : "";
  OSVERSIONINFOA version;
  std::memset(&version, 0, sizeof version);
  // GetVersionExA rejects a structure whose size field is not set. Its result is not looked at:
  // after a failure the zeros from the memset are what the profile gets.
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExA(&version);
  out["platform_id"] = version.dwPlatformId;
  out["major_version"] = version.dwMajorVersion;
  out["minor_version"] = version.dwMinorVersion;
  out["build_number"] = version.dwBuildNumber;
  out["ansi_code_page"] = GetACP();
  return out;
}

// ---- storage ----

Json IdentifyWords(const unsigned char* record) {
  // Joins each pair of record bytes into a 16-bit word with the low byte first, so the bytes 5A 04
  // become 0x045A, written as 1114. The record must hold at least twice kIdentifyWords bytes.
  Json words = Json::array();
  for (int i = 0; i < kIdentifyWords; ++i) words.push_back(record[2 * i] | (record[2 * i + 1] << 8));
  return Json{{"words", words}};
}

// The storage query, as strategy 1 sends it on a drive opened without rights.
void ReadDescriptor(HANDLE device, Json& drive) {
  STORAGE_PROPERTY_QUERY query;
  std::memset(&query, 0, sizeof query);
  query.PropertyId = StorageDeviceProperty;
  query.QueryType = PropertyStandardQuery;
  alignas(STORAGE_DEVICE_DESCRIPTOR) unsigned char descriptor[kDescriptorBufferSize];
  std::memset(descriptor, 0, sizeof descriptor);
  DWORD returned = 0;
  if (!DeviceIoControl(device, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, descriptor, sizeof descriptor,
                       &returned, nullptr)) {
    return;  // no descriptor: the query fails
  }
  // Only the bytes the driver says it filled are kept, and the count is capped at the buffer size
  // so that HexBytes never reads past the array.
  drive["descriptor"] = {{"bytes", HexBytes(descriptor, returned < sizeof descriptor ? returned : sizeof descriptor)}};
}

// SMART_GET_VERSION, then the IDENTIFY that strategy 2 sends for it.
void ReadSmart(HANDLE device, int number, Json& drive) {
  GETVERSIONINPARAMS version;
  std::memset(&version, 0, sizeof version);
  DWORD returned = 0;
  if (!DeviceIoControl(device, SMART_GET_VERSION, nullptr, 0, &version, sizeof version, &returned, nullptr)) {
    drive["smart_version"] = {{"fails", true}};
    return;
  }
  drive["smart_version"] = {{"fails", false}, {"version", version.bVersion}, {"revision", version.bRevision},
                            {"ide_device_map", version.bIDEDeviceMap}, {"capabilities", version.fCapabilities}};
  SENDCMDINPARAMS request;
  unsigned char answer[kSmartAnswerSize];
  std::memset(&request, 0, sizeof request);
  std::memset(answer, 0, sizeof answer);
  request.cBufferSize = kIdentifyBytes;
  request.irDriveRegs.bSectorCountReg = 1;
  request.irDriveRegs.bSectorNumberReg = 1;
  // The lowest bit of the drive number selects master or slave through bit 4 of the drive/head
  // register. Drive 3 gives (3 & 1) << 4 = 0x10 on top of the base, drive 2 gives nothing extra.
  request.irDriveRegs.bDriveHeadReg = static_cast<BYTE>(kDriveHeadBase | ((number & 1) << 4));
  // Bits 4 to 7 of the device map mark ATAPI devices, one bit for each drive. With a map of 0x21
  // and drive 1, 0x21 >> 1 is 0x10, so the drive is ATAPI and gets the packet form of IDENTIFY;
  // drive 0 of the same map gets the plain one.
  const bool atapi = ((version.bIDEDeviceMap >> number) & 0x10) != 0;
  request.irDriveRegs.bCommandReg = atapi ? kIdentifyPacketDevice : kIdentifyDevice;
  request.bDriveNumber = static_cast<BYTE>(number);
  // The input structure ends in a one-byte placeholder for data, which is left out of the size
  // because this command sends none. The answer begins with a driver status header, so the
  // IDENTIFY record starts at bBuffer.
  if (!DeviceIoControl(device, SMART_RCV_DRIVE_DATA, &request, sizeof request - 1, answer, sizeof answer, &returned,
                       nullptr)) {
    return;  // no identify: the call fails
  }
  drive["identify"] = IdentifyWords(answer + offsetof(SENDCMDOUTPARAMS, bBuffer));
}

// Tries each drive number in turn and skips those that open neither way. A gap does not end the
// search: with drives 0 and 2 present, both are written under their own numbers.
Json PhysicalDrives() {
  Json drives = Json::array();
  for (int number = 0; number < kDeviceNumbers; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "\\\\.\\PhysicalDrive%d", number);
    // An access mask of 0 is enough for the storage query and often succeeds where read and write
    // access needs administrator rights. Both opens are tried and recorded separately, since
    // either can fail alone and each feeds a different query.
    Device plain(CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    Device writable(CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr));
    if (!plain.valid() && !writable.valid()) continue;
    Json drive = {{"number", number}, {"opens_without_rights", plain.valid()},
                  {"opens_read_write", writable.valid()}};
    if (plain.valid()) ReadDescriptor(plain.get(), drive);
    if (writable.valid()) ReadSmart(writable.get(), number, drive);
    drives.push_back(drive);
  }
  return drives;
}

// The miniport's identify request of strategy 3, for drives 0 and 1.
Json ScsiPorts() {
  // The request and the answer share one buffer that starts with the SRB_IO_CONTROL header. The
  // header takes 28 bytes, so the command starts at byte 28. In the answer a 16-byte driver header
  // comes first, which puts the IDENTIFY record at byte 44.
  constexpr size_t kCommandAt = sizeof(SRB_IO_CONTROL);
  constexpr DWORD kRequestSize = sizeof(SRB_IO_CONTROL) + sizeof(SENDCMDINPARAMS) - 1;
  constexpr DWORD kBufferSize = sizeof(SRB_IO_CONTROL) + kMiniportAnswerSize;
  constexpr size_t kIdentifyAt = kCommandAt + offsetof(SENDCMDOUTPARAMS, bBuffer);
  Json ports = Json::array();
  for (int number = 0; number < kDeviceNumbers; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "\\\\.\\Scsi%d:", number);
    Device port(CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr));
    if (!port.valid()) continue;
    Json drives = Json::array();
    for (int drive = 0; drive < 2; ++drive) {
      alignas(SRB_IO_CONTROL) unsigned char buffer[kBufferSize];
      std::memset(buffer, 0, sizeof buffer);
      SRB_IO_CONTROL srb;
      std::memset(&srb, 0, sizeof srb);
      srb.HeaderLength = sizeof(SRB_IO_CONTROL);
      // The signature is exactly eight characters and has no room for a NUL, hence a memcpy of the
      // field's size and not a string copy.
      std::memcpy(srb.Signature, "SCSIDISK", sizeof srb.Signature);
      srb.Timeout = kMiniportTimeoutSeconds;
      srb.ControlCode = kMiniportIdentify;
      srb.Length = kMiniportAnswerSize;
      std::memcpy(buffer, &srb, sizeof srb);
      SENDCMDINPARAMS command;
      std::memset(&command, 0, sizeof command);
      command.irDriveRegs.bCommandReg = kIdentifyDevice;
      command.bDriveNumber = static_cast<BYTE>(drive);
      // The command is built in a structure of its own and copied in behind the header, again
      // without its one-byte data placeholder. This must come before the call, which overwrites
      // the same buffer with the answer.
      std::memcpy(buffer + kCommandAt, &command, sizeof(SENDCMDINPARAMS) - 1);
      DWORD returned = 0;
      Json entry = {{"drive", drive}};
      if (!DeviceIoControl(port.get(), IOCTL_SCSI_MINIPORT, buffer, kRequestSize, buffer, kBufferSize, &returned,
                           nullptr)) {
        entry["fails"] = true;
      } else {
        // A call that succeeds without a model leaves "fails" false and no "identify", which keeps
        // an empty position apart from a refused request.
        entry["fails"] = false;
        // Byte 54 of the record is the model's first: 0 when no drive answered.
        if (buffer[kIdentifyAt + 54] != 0) entry["identify"] = IdentifyWords(buffer + kIdentifyAt);
      }
      drives.push_back(entry);
    }
    ports.push_back({{"number", number}, {"drives", drives}});
  }
  return ports;
}

Json Storage() {
  Json out = Json::object();
  out["physical_drives"] = PhysicalDrives();
  out["scsi_ports"] = ScsiPorts();
  // The legacy port driver exists only outside the NT family, where the
  // library asks for it; a 64-bit tool runs on the NT family alone.
  out["legacy_port"] = {{"opens", false}};
  // This is the priority class of the capturing process itself, read at the moment of capture.
  out["priority_class"] = GetPriorityClass(GetCurrentProcess());
  return out;
}

// ---- network and registry ----

Json Adapters(std::vector<std::string>& names) {
  Json out = Json::array();
  ULONG size = 0;
  std::vector<unsigned char> buffer;
  // The first call passes no buffer and only learns the size. The list can grow before the next
  // call, which then reports an overflow and a new size, so the read is repeated up to three
  // times.
  ULONG status = GetAdaptersInfo(nullptr, &size);
  for (int attempt = 0; attempt < 3 && status == ERROR_BUFFER_OVERFLOW && size > 0; ++attempt) {
    buffer.assign(size, 0);
    status = GetAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data()), &size);
  }
  if (status != ERROR_SUCCESS || buffer.empty()) return out;
  for (auto* a = reinterpret_cast<const IP_ADAPTER_INFO*>(buffer.data()); a != nullptr; a = a->Next) {
    names.push_back(a->AdapterName);
    out.push_back({{"name", Utf8FromAnsi(a->AdapterName)}, {"description", Utf8FromAnsi(a->Description)},
                   {"address", HexBytes(a->Address, 8)}, {"address_length", a->AddressLength},
                   {"type", a->Type}});
  }
  return out;
}

// The named values of an open key, with their types and bytes as stored.
Json Values(HKEY key, const std::vector<const char*>& names) {
  Json values = Json::object();
  for (const char* name : names) {
    DWORD type = REG_NONE;
    DWORD size = 0;
    // The first query asks only for type and size. A value that is missing, or that has grown by
    // the second query, is left out of the result.
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) continue;
    // The extra byte keeps the buffer non-empty for a value of size zero, so that the second query
    // always gets a real pointer. The count written is the one the second query returns, not the
    // buffer's size.
    std::vector<unsigned char> data(size + 1, 0);
    DWORD read = size;
    if (RegQueryValueExA(key, name, nullptr, &type, data.data(), &read) != ERROR_SUCCESS) continue;
    values[name] = {{"bytes", HexBytes(data.data(), read)}, {"type", type}};
  }
  return values;
}

// A key as the profile writes it: refused, or its values.
Json KeyAt(HKEY parent, const std::string& path, const std::vector<const char*>& values, bool& found) {
  Key key;
  const LONG opened = key.Open(parent, path.c_str());
  // A key that refuses to open still exists, so it counts as found and is written as refused. Any
  // other failure sets found to false, and the caller leaves the key out.
  found = opened == ERROR_SUCCESS || opened == ERROR_ACCESS_DENIED;
  if (opened == ERROR_ACCESS_DENIED) return Json{{"open_refused", true}};
  if (opened != ERROR_SUCCESS) return Json::object();
  Json out = Json::object();
  Json read = Values(key.get(), values);
  if (!read.empty()) out["values"] = read;
  return out;
}

// The connection key of each adapter in the list: its PnpInstanceID and
// MediaSubType, the two values the rules read.
Json ConnectionKeys(const std::vector<std::string>& names) {
  Key connections;
  const LONG opened = connections.Open(HKEY_LOCAL_MACHINE, kNetworkConnectionsKey);
  if (opened == ERROR_ACCESS_DENIED) return Json{{"open_refused", true}};
  // A null result tells Registry to leave the key out altogether. That differs from an empty
  // object, which stands for a key that opened but had nothing to record below it.
  if (opened != ERROR_SUCCESS) return nullptr;
  Json keys = Json::object();
  for (const std::string& name : names) {
    bool found = false;
    Json key = KeyAt(connections.get(), name + "\\Connection", {"PnpInstanceID", "MediaSubType"}, found);
    // The whole relative path is one member name, backslash included, and no object is nested for
    // the adapter. A name that appears twice in the list is written once.
    if (found && !keys.contains(name + "\\Connection")) keys[name + "\\Connection"] = key;
  }
  Json out = Json::object();
  if (!keys.empty()) out["keys"] = keys;
  return out;
}

// The class key: its subkey count and the numbered instances below it,
// with the NetCfgInstanceId and Characteristics the rules read. Subkeys
// with other names ("Properties") count too, so their names are kept.
Json ClassKey() {
  Key adapter_class;
  const LONG opened = adapter_class.Open(HKEY_LOCAL_MACHINE, kAdapterClassKey);
  if (opened == ERROR_ACCESS_DENIED) return Json{{"open_refused", true}};
  if (opened != ERROR_SUCCESS) return nullptr;
  Json out = Json::object();
  DWORD count = 0;
  const bool counted = RegQueryInfoKeyA(adapter_class.get(), nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  // Without a count the profile says so, and the numbered subkeys are probed up to a fixed limit
  // instead.
  if (!counted) {
    out["subkey_count_unreadable"] = true;
    count = kInstancesWhenCountUnknown;
  }
  Json keys = Json::object();
  // Opens the instances by their four-digit names, "0000", "0001" and so on, rather than by
  // enumeration. A number without a key is skipped and does not end the loop.
  for (DWORD i = 0; i < count; ++i) {
    char number[8];
    std::snprintf(number, sizeof number, "%04u", static_cast<unsigned>(i));
    bool found = false;
    Json key = KeyAt(adapter_class.get(), number, {"NetCfgInstanceId", "Characteristics"}, found);
    if (found) keys[number] = key;
  }
  if (counted) {
    // Fills up to the reported count with the names not yet held. With a count of 3 and subkeys
    // "0000", "0001" and "Properties", the loop above finds two, and this one adds "Properties" as
    // an empty object and stops. It is skipped when the count was unreadable, as there is no real
    // total to reach.
    for (DWORD i = 0; keys.size() < count; ++i) {
      char name[256];
      DWORD length = sizeof name;
      if (RegEnumKeyExA(adapter_class.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        break;
      }
      if (!keys.contains(name)) keys[name] = Json::object();
    }
  }
  if (!keys.empty()) out["keys"] = keys;
  return out;
}

// Expects the names that Adapters collected. Both keys are stored by their full path directly
// under the root, and one that could not be found is absent.
Json Registry(const std::vector<std::string>& adapter_names) {
  Json keys = Json::object();
  const Json connections = ConnectionKeys(adapter_names);
  if (!connections.is_null()) keys[kNetworkConnectionsKey] = connections;
  const Json adapter_class = ClassKey();
  if (!adapter_class.is_null()) keys[kAdapterClassKey] = adapter_class;
  Json root = Json::object();
  if (!keys.empty()) root["keys"] = keys;
  return Json{{"HKEY_LOCAL_MACHINE", root}};
}

// ---- desktop ----

Json Processor() {
  SYSTEM_INFO info;
  std::memset(&info, 0, sizeof info);
  GetSystemInfo(&info);
  Json out = Json::object();
  using NativeInfo = void(WINAPI*)(LPSYSTEM_INFO);
  NativeInfo native = nullptr;
  // The call is looked up at run time, so its absence can be recorded instead of stopping the tool
  // from loading. GetModuleHandleA adds no reference to the module, so there is nothing to free.
  if (HMODULE kernel = GetModuleHandleA("kernel32")) {
    native = reinterpret_cast<NativeInfo>(reinterpret_cast<void*>(GetProcAddress(kernel, "GetNativeSystemInfo")));
  }
  if (native != nullptr) {
    SYSTEM_INFO native_info;
    std::memset(&native_info, 0, sizeof native_info);
    native(&native_info);
    out["architecture"] = native_info.wProcessorArchitecture;
    // The plain call describes the processor as the process sees it, the native one the real
    // machine. A 32-bit process on x64 Windows gets 0 from the first and 9 from the second, and
    // then both are written; when they agree, one is enough.
    if (native_info.wProcessorArchitecture != info.wProcessorArchitecture) {
      out["system_info_architecture"] = info.wProcessorArchitecture;
    }
  } else {
    out["architecture"] = info.wProcessorArchitecture;
  }
  out["has_native_system_info"] = native != nullptr;
  return out;
}

// Reads a fixed-size character field up to its NUL or its full room, whichever comes first, so a
// field filled to the last byte is not overrun.
std::string Field(const char* text, size_t room) { return Utf8FromAnsi(std::string(text, strnlen(text, room))); }

Json Displays() {
  Json out = Json::array();
  DISPLAY_DEVICEA device;
  std::memset(&device, 0, sizeof device);
  device.cb = sizeof device;
  // The index rises until the call fails, which marks the end of the list. The structure is
  // cleared and its size set again after each device, so no text of one device can remain in the
  // next.
  for (DWORD index = 0; EnumDisplayDevicesA(nullptr, index, &device, 0); ++index) {
    out.push_back({{"name", Field(device.DeviceName, sizeof device.DeviceName)},
                   {"description", Field(device.DeviceString, sizeof device.DeviceString)},
                   {"state_flags", device.StateFlags},
                   {"id", Field(device.DeviceID, sizeof device.DeviceID)},
                   {"key", Field(device.DeviceKey, sizeof device.DeviceKey)}});
    std::memset(&device, 0, sizeof device);
    device.cb = sizeof device;
  }
  return out;
}

const char* DriveTypeName(UINT type) {
  static const char* const names[] = {"unknown", "no_root_dir", "removable", "fixed", "remote", "cdrom", "ramdisk"};
  // The table follows the order of the DRIVE_ constants, so DRIVE_FIXED, which is 3, gives
  // "fixed". The bound must match the number of names.
  return type < 7 ? names[type] : "unknown";
}

// The space of the fixed drives, the only ones the report asks about.
Json Drives() {
  Json out = Json::array();
  const DWORD size = GetLogicalDriveStringsA(0, nullptr);
  if (size == 0) return out;
  std::vector<char> list(size + 1, '\0');
  if (GetLogicalDriveStringsA(size, list.data()) == 0) return out;
  // The list is a run of NUL-terminated roots closed by an empty one. Each step skips one root and
  // its NUL, four characters for C:\, and the walk ends on the empty string.
  for (const char* root = list.data(); *root != '\0'; root += std::strlen(root) + 1) {
    const UINT type = GetDriveTypeA(root);
    Json drive = {{"letter", std::string(1, root[0])}, {"type", DriveTypeName(type)}};
    ULARGE_INTEGER to_caller{}, total{}, total_free{};
    // The type is tested first, so the space call is never made for a removable, optical or
    // network drive. Such drives, and fixed ones whose query fails, are written as not readable
    // with zero sizes.
    const bool readable = type == DRIVE_FIXED && GetDiskFreeSpaceExA(root, &to_caller, &total, &total_free);
    drive["readable"] = readable;
    drive["total_bytes"] = readable ? total.QuadPart : 0;
    drive["free_bytes_to_caller"] = readable ? to_caller.QuadPart : 0;
    drive["total_free_bytes"] = readable ? total_free.QuadPart : 0;
    out.push_back(drive);
  }
  return out;
}

// Gives the usual registry form of a GUID in upper case with braces. That is 38 characters, which
// with the NUL fits the buffer of 40.
std::string GuidText(const GUID& g) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned long>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

// Stores the address of one export, or null with the name added to the missing list. The caller
// must pass a pointer type that matches the function's real signature, because the cast checks
// nothing.
template <typename Entry>
bool FindCall(HMODULE module, const char* name, Entry& entry, Json& missing) {
  const FARPROC found = GetProcAddress(module, name);
  entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(found));
  if (found == nullptr) missing.push_back(name);
  return found != nullptr;
}

// The WLAN client library as the report loads it, its interfaces and the
// networks each has in sight.
Json Wlan() {
  using OpenHandle = DWORD(WINAPI*)(DWORD, PVOID, PDWORD, PHANDLE);
  using EnumInterfaces = DWORD(WINAPI*)(HANDLE, PVOID, PWLAN_INTERFACE_INFO_LIST*);
  using GetNetworks = DWORD(WINAPI*)(HANDLE, const GUID*, DWORD, PVOID, PWLAN_AVAILABLE_NETWORK_LIST*);
  using FreeMemory = VOID(WINAPI*)(PVOID);
  using CloseClient = DWORD(WINAPI*)(HANDLE, PVOID);

  Json out = Json::object();
  HMODULE module = LoadLibraryExA("wlanapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  out["library_present"] = module != nullptr;
  if (module == nullptr) return out;
  Json missing = Json::array();
  OpenHandle open_handle = nullptr;
  EnumInterfaces enum_interfaces = nullptr;
  GetNetworks get_networks = nullptr;
  FreeMemory free_memory = nullptr;
  CloseClient close_client = nullptr;
  bool complete = FindCall(module, "WlanOpenHandle", open_handle, missing);
  // The non-short-circuiting &= makes each lookup run even after one has failed, so that the
  // profile lists all the missing calls and not just the first.
  complete &= FindCall(module, "WlanEnumInterfaces", enum_interfaces, missing);
  complete &= FindCall(module, "WlanGetAvailableNetworkList", get_networks, missing);
  complete &= FindCall(module, "WlanFreeMemory", free_memory, missing);
  complete &= FindCall(module, "WlanCloseHandle", close_client, missing);
  if (!missing.empty()) out["missing_calls"] = missing;
  Json interfaces = Json::array();
  HANDLE client = nullptr;
  DWORD negotiated = 0;
  const bool opened = complete && open_handle(1, nullptr, &negotiated, &client) == ERROR_SUCCESS;
  // The service counts as stopped only when it was asked and the open failed. If a call is
  // missing, the service was never asked, and "missing_calls" already explains the empty interface
  // list.
  out["service_running"] = !complete || opened;
  if (opened) {
    PWLAN_INTERFACE_INFO_LIST list = nullptr;
    if (enum_interfaces(client, nullptr, &list) == ERROR_SUCCESS && list != nullptr) {
      for (DWORD i = 0; i < list->dwNumberOfItems; ++i) {
        const WLAN_INTERFACE_INFO& info = list->InterfaceInfo[i];
        Json networks = Json::array();
        PWLAN_AVAILABLE_NETWORK_LIST found = nullptr;
        if (get_networks(client, &info.InterfaceGuid, 0, nullptr, &found) == ERROR_SUCCESS && found != nullptr) {
          for (DWORD n = 0; n < found->dwNumberOfItems; ++n) {
            const DOT11_SSID& ssid = found->Network[n].dot11Ssid;
            const ULONG length = ssid.uSSIDLength;
            // An SSID is at most 32 bytes and may hold any values, so it is written as hex, not
            // text. A reported length of 40 would give 32 bytes plus "ssid_length" 40, which keeps
            // the odd length without reading past the array.
            Json network = {{"ssid_bytes", HexBytes(ssid.ucSSID, length < 32 ? length : 32)}};
            if (length > 32) network["ssid_length"] = length;
            networks.push_back(network);
          }
        }
        if (found != nullptr) free_memory(found);
        std::wstring description(info.strInterfaceDescription,
                                 wcsnlen(info.strInterfaceDescription, WLAN_MAX_NAME_LENGTH));
        interfaces.push_back({{"guid", GuidText(info.InterfaceGuid)}, {"description", Utf8FromWide(description)},
                              {"networks", networks}});
      }
    }
    // The lists belong to the WLAN library and go back through its own free function. This has to
    // happen before FreeLibrary, after which the function pointers are no longer valid.
    if (list != nullptr) free_memory(list);
    close_client(client, nullptr);
  }
  out["interfaces"] = interfaces;
  FreeLibrary(module);
  return out;
}

// One property as Get hands it out; absent when Get fails or the type is
// none the profile knows (the report reads texts alone).
bool WmiValue(IWbemClassObject* object, const wchar_t* name, Json& value) {
  VARIANT v;
  VariantInit(&v);
  if (FAILED(object->Get(name, 0, &v, nullptr, nullptr))) return false;
  bool known = true;
  switch (v.vt) {
    case VT_BSTR:
      // A string with a null pointer becomes an object holding "bstr": null, so that it stays
      // distinct from VT_NULL, which is a plain null. SysStringLen takes the stored length, so
      // characters after an embedded NUL are kept.
      value = v.bstrVal == nullptr ? Json{{"bstr", nullptr}}
                                   : Json(Utf8FromWide(std::wstring(v.bstrVal, SysStringLen(v.bstrVal))));
      break;
    case VT_NULL: value = nullptr; break;
    case VT_I4: value = static_cast<int32_t>(v.lVal); break;
    case VT_BOOL: value = v.boolVal != VARIANT_FALSE; break;
    default: known = false;
  }
  // Releases the string that Get allocated, and must follow the switch, which copies from it. The
  // value is left untouched when the result is false.
  VariantClear(&v);
  return known;
}

// The instances of one class and the properties the report reads of them,
// asked as the report asks; a failed step leaves the class without any.
Json WmiInstances(IWbemServices* services, const wchar_t* query, const std::vector<const wchar_t*>& properties) {
  Json instances = Json::array();
  BSTR language = SysAllocString(L"WQL");
  BSTR text = SysAllocString(query);
  IEnumWbemClassObject* results = nullptr;
  const HRESULT asked =
      language && text ? services->ExecQuery(language, text, WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                                             nullptr, &results)
                       : E_OUTOFMEMORY;
  // The query has taken what it needs by the time ExecQuery returns, so both strings are freed
  // before the result is checked. SysFreeString accepts null, which covers a failed allocation.
  SysFreeString(language);
  SysFreeString(text);
  if (FAILED(asked) || results == nullptr) return instances;
  for (;;) {
    IWbemClassObject* object = nullptr;
    ULONG returned = 0;
    // The walk ends on any answer other than one delivered object, be it the end of the results or
    // an error. Instances read before that point are kept.
    if (results->Next(WBEM_INFINITE, 1, &object, &returned) != WBEM_S_NO_ERROR || returned == 0) break;
    Json instance = Json::object();
    for (const wchar_t* property : properties) {
      Json value;
      if (WmiValue(object, property, value)) instance[Utf8FromWide(property)] = value;
    }
    instances.push_back(instance);
    object->Release();
  }
  results->Release();
  return instances;
}

Json Wmi() {
  Json classes = Json::object();
  const HRESULT entered = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // The result is ignored on purpose of order alone: if the process already has COM security set,
  // the call fails and the queries below still run under the existing settings.
  CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr,
                       EOAC_NONE, nullptr);
  IWbemLocator* locator = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                 reinterpret_cast<void**>(&locator)))) {
    IWbemServices* services = nullptr;
    BSTR resource = SysAllocString(L"ROOT\\CIMV2");
    if (resource && SUCCEEDED(locator->ConnectServer(resource, nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                                     &services)) &&
        services != nullptr) {
      CoSetProxyBlanket(services, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                        RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
      // Each class is entered once the connection stands, even with an empty list. When no
      // connection is made, "classes" stays empty, so the two cases look different in the profile.
      classes["Win32_OperatingSystem"] =
          WmiInstances(services, L"SELECT * FROM Win32_OperatingSystem", {L"Caption", L"CSDVersion"});
      classes["Win32_DiskDrive"] =
          WmiInstances(services, L"SELECT * FROM Win32_DiskDrive", {L"InterfaceType", L"Model"});
      services->Release();
    }
    SysFreeString(resource);
    locator->Release();
  }
  // Only a successful entry is balanced, and S_FALSE counts as success. If the thread was already
  // in another kind of apartment, the call failed and must not be undone here. All interfaces are
  // released by this point, as COM requires.
  if (SUCCEEDED(entered)) CoUninitialize();
  return Json{{"classes", classes}};
}

Json Desktop() {
  Json out = Json::object();
  out["screen"] = {{"width", GetSystemMetrics(SM_CXSCREEN)}, {"height", GetSystemMetrics(SM_CYSCREEN)}};
  out["processor"] = Processor();
  out["displays"] = Displays();
  out["drives"] = Drives();
  out["wlan"] = Wlan();
  // The apartment and the COM security are the host's: a capture is
  // replayed as a host that has done neither.
  out["com"] = {{"thread_apartment", "none"}};
  out["wmi"] = Wmi();
  return out;
}

}  // namespace

// Runs the sections one after another and joins them into one JSON text. A read that fails becomes
// part of the profile and does not stop the capture, so the error text is only cleared here.
std::string CaptureLiveMachine(std::string& error) {
  error.clear();
  Json top = Json::object();
  top["description"] = "Captured by velquor capture";
  top["system"] = System();
  top["storage"] = Storage();
  std::vector<std::string> names;
  // Must come before the registry section: Adapters fills the names from which Registry derives
  // the connection keys, and with an empty list no connection key would be looked up.
  top["network"] = {{"adapters", Adapters(names)}};
  top["registry"] = Registry(names);
  top["desktop"] = Desktop();
  // Invalid UTF-8 is replaced by U+FFFD in the output; with the default handler, dump would throw
  // on it and the whole capture would be lost.
  return top.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}
