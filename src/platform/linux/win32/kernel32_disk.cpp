// kernel32: disk devices and their I/O controls, the version of the
// operating system, and the priority class of the process.
//
// The devices are the modeled machine's physical drives, SCSI ports and
// legacy port driver (machine_storage.h). DeviceIoControl works as the
// platform's buffered I/O does: the input is read in full first (input and
// output may be one buffer), the answer is built apart and then as much of
// it as the output holds is copied back, and the sizes the caller passed
// are checked the way the platform's drivers check them.
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "win32/runtime.h"

using namespace linux_platform;
using namespace linux_platform::runtime;

namespace {

// Error codes that only the disk drivers give.
constexpr DWORD kErrorInvalidFunction = 1;
constexpr DWORD kErrorNoAccess = 998;
constexpr DWORD kErrorIoDevice = 1117;
constexpr DWORD kErrorRevisionMismatch = 1306;

// The miniport's identify request (SRB_IO_CONTROL.ControlCode) and the
// signature that addresses the disk miniport.
constexpr ULONG kMiniportIdentify = 0x1B0501;
constexpr char kMiniportSignature[8] = {'S', 'C', 'S', 'I', 'D', 'I', 'S', 'K'};

// The legacy port driver's one control code, and the size of its record.
constexpr DWORD kLegacyReadPorts = 1;
constexpr size_t kLegacyRecordSize = 4108;

constexpr const char* kPhysicalDrive = "PhysicalDrive";
constexpr const char* kScsiPort = "Scsi";
constexpr const char* kLegacyPort = "LegacyPort";

// ---- Access rights of open device handles -----------------------------------
// The handle table only knows what a handle was opened on; the rights it
// was opened with live here, for the access that each control code needs.

// Each thread's own, as the handles are.
thread_local std::unordered_map<uintptr_t, DWORD> rights;

void RememberRights(HANDLE h, DWORD access) {
  // Handles are never reused, so entries of closed handles are only dead
  // weight: drop them now and then.
  if (rights.size() > 64) {
    for (auto it = rights.begin(); it != rights.end();) {
      it = LookupHandle(reinterpret_cast<HANDLE>(it->first)) ? std::next(it) : rights.erase(it);
    }
  }
  rights[reinterpret_cast<uintptr_t>(h)] = access;
}

DWORD RightsOf(HANDLE h) {
  auto it = rights.find(reinterpret_cast<uintptr_t>(h));
  return it == rights.end() ? 0 : it->second;
}

// ---- Priority class of the process --------------------------------------------

const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
// 0 until SetPriorityClass changes it: then the model's class holds.
std::atomic<uint32_t> priority_class{0};

const bool registered = [] {
  RegisterStateReset([] { priority_class = 0; });
  return true;
}();

uint32_t CurrentPriorityClass() {
  (void)registered;
  const uint32_t set = priority_class.load();
  return set != 0 ? set : Model(ModelArea::Storage)->storage.priority_class;
}

bool IsPriorityClass(DWORD value) {
  switch (value) {
    case IDLE_PRIORITY_CLASS:
    case 0x00004000:  // BELOW_NORMAL_PRIORITY_CLASS
    case NORMAL_PRIORITY_CLASS:
    case 0x00008000:  // ABOVE_NORMAL_PRIORITY_CLASS
    case HIGH_PRIORITY_CLASS:
    case REALTIME_PRIORITY_CLASS:
      return true;
    default:
      return false;
  }
}

std::string ProcessText(HANDLE h) { return h == kCurrentProcess ? "current process" : HandleText(h); }

// ---- Device names ---------------------------------------------------------------

struct DeviceName {
  std::string kind;
  int index = 0;
};

// "\\.\PhysicalDrive<n>", "\\.\Scsi<n>:" and "\\.\IDE21201.VXD", in any
// case, as the platform compares device names.
std::optional<DeviceName> ParseDeviceName(const char* name) {
  if (name == nullptr || std::strncmp(name, "\\\\.\\", 4) != 0) return std::nullopt;
  const char* rest = name + 4;
  auto number = [](const char* digits, const char** end) -> int {
    int value = 0, count = 0;
    while (*digits >= '0' && *digits <= '9' && count < 4) value = value * 10 + (*digits++ - '0'), ++count;
    *end = digits;
    return count == 0 ? -1 : value;
  };
  const size_t drive_prefix = std::strlen(kPhysicalDrive);
  if (strncasecmp(rest, kPhysicalDrive, drive_prefix) == 0) {
    const char* end = nullptr;
    const int n = number(rest + drive_prefix, &end);
    if (n < 0 || *end != '\0') return std::nullopt;
    return DeviceName{kPhysicalDrive, n};
  }
  const size_t port_prefix = std::strlen(kScsiPort);
  if (strncasecmp(rest, kScsiPort, port_prefix) == 0) {
    const char* end = nullptr;
    const int n = number(rest + port_prefix, &end);
    if (n < 0 || std::strcmp(end, ":") != 0) return std::nullopt;
    return DeviceName{kScsiPort, n};
  }
  if (strcasecmp(rest, "IDE21201.VXD") == 0) return DeviceName{kLegacyPort, 0};
  return std::nullopt;
}

// ---- Laying out what the devices answer -----------------------------------------

std::vector<uint8_t> IdentifyBytes(const IdentifyModel& identify) {
  std::array<uint16_t, 256> words{};
  if (identify.words) {
    words = *identify.words;
  } else {
    auto put = [&words](const std::string& text, int first, int count) {
      std::string padded = text.substr(0, static_cast<size_t>(count) * 2);
      padded.resize(static_cast<size_t>(count) * 2, ' ');
      for (int i = 0; i < count; ++i) {
        words[first + i] = static_cast<uint16_t>(static_cast<uint8_t>(padded[2 * i]) << 8 |
                                                 static_cast<uint8_t>(padded[2 * i + 1]));
      }
    };
    put(identify.serial, 10, 10);
    put(identify.model, 27, 20);
  }
  std::vector<uint8_t> bytes(IDENTIFY_BUFFER_SIZE);
  for (size_t i = 0; i < words.size(); ++i) {
    bytes[2 * i] = static_cast<uint8_t>(words[i] & 0xFF);  // little-endian, as the drive sends it
    bytes[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
  }
  return bytes;
}

std::vector<uint8_t> DescriptorBytes(const DescriptorModel& d) {
  if (d.bytes) return *d.bytes;
  STORAGE_DEVICE_DESCRIPTOR header;
  std::memset(&header, 0, sizeof header);
  std::vector<uint8_t> strings;
  auto place = [&strings](const std::string& text) -> DWORD {
    if (text.empty()) return 0;
    const DWORD offset = static_cast<DWORD>(sizeof(STORAGE_DEVICE_DESCRIPTOR) + strings.size());
    strings.insert(strings.end(), text.begin(), text.end());
    strings.push_back(0);
    return offset;
  };
  header.VendorIdOffset = place(d.vendor);
  header.ProductIdOffset = place(d.product);
  header.ProductRevisionOffset = place(d.revision);
  header.SerialNumberOffset = place(d.serial);
  header.Version = sizeof(STORAGE_DEVICE_DESCRIPTOR);
  header.Size = static_cast<DWORD>(sizeof(STORAGE_DEVICE_DESCRIPTOR) + strings.size());
  header.RemovableMedia = d.removable ? 1 : 0;
  header.BusType = static_cast<STORAGE_BUS_TYPE>(d.bus_type);
  std::vector<uint8_t> bytes(sizeof header);
  std::memcpy(bytes.data(), &header, sizeof header);
  bytes.insert(bytes.end(), strings.begin(), strings.end());
  return bytes;
}

// ---- The control codes ------------------------------------------------------------

// One buffered request: the input as the caller passed it, the room of the
// output, and the answer to copy back (or the error to fail with).
struct Request {
  DWORD code = 0;
  std::vector<uint8_t> input;
  DWORD output_size = 0;
  std::vector<uint8_t> answer;
  DWORD error = 0;

  bool Fail(DWORD e) {
    error = e;
    return false;
  }
};

bool QueryStorageProperty(const PhysicalDriveModel& drive, Request& r) {
  if (r.input.size() < sizeof(STORAGE_PROPERTY_QUERY)) return r.Fail(ERROR_INVALID_PARAMETER);
  STORAGE_PROPERTY_QUERY query;
  std::memcpy(&query, r.input.data(), sizeof query);
  if (query.PropertyId != StorageDeviceProperty) return r.Fail(ERROR_NOT_SUPPORTED);
  if (query.QueryType != PropertyStandardQuery) return r.Fail(ERROR_INVALID_PARAMETER);
  if (!drive.descriptor) return r.Fail(kErrorInvalidFunction);
  if (r.output_size < sizeof(STORAGE_DESCRIPTOR_HEADER)) return r.Fail(ERROR_INSUFFICIENT_BUFFER);
  // A longer descriptor than the output holds is cut, and the call succeeds.
  r.answer = DescriptorBytes(*drive.descriptor);
  return true;
}

bool SmartVersion(const PhysicalDriveModel& drive, Request& r) {
  const SmartVersionModel& v = drive.smart_version;
  if (v.fails) return r.Fail(ERROR_NOT_SUPPORTED);
  if (r.output_size < sizeof(GETVERSIONINPARAMS)) return r.Fail(ERROR_INSUFFICIENT_BUFFER);
  GETVERSIONINPARAMS answer;
  std::memset(&answer, 0, sizeof answer);
  answer.bVersion = v.version;
  answer.bRevision = v.revision;
  answer.bIDEDeviceMap = v.ide_device_map;
  answer.fCapabilities = v.capabilities;
  r.answer.resize(sizeof answer);
  std::memcpy(r.answer.data(), &answer, sizeof answer);
  return true;
}

// The SENDCMDOUTPARAMS of an IDENTIFY command: the record, or no data and
// a driver error when no drive answered.
std::vector<uint8_t> IdentifyAnswer(const IdentifyModel* identify) {
  std::vector<uint8_t> answer(sizeof(SENDCMDOUTPARAMS) - 1 + IDENTIFY_BUFFER_SIZE, 0);
  SENDCMDOUTPARAMS header;
  std::memset(&header, 0, sizeof header);
  if (identify != nullptr) {
    header.cBufferSize = IDENTIFY_BUFFER_SIZE;
    const std::vector<uint8_t> record = IdentifyBytes(*identify);
    std::memcpy(answer.data() + offsetof(SENDCMDOUTPARAMS, bBuffer), record.data(), record.size());
  } else {
    header.DriverStatus.bDriverError = SMART_NO_IDE_DEVICE;
  }
  std::memcpy(answer.data(), &header, offsetof(SENDCMDOUTPARAMS, bBuffer));
  return answer;
}

bool SmartReceiveDriveData(const PhysicalDriveModel& drive, Request& r) {
  // The disk driver accepts a request without its one-byte bBuffer.
  if (r.input.size() < sizeof(SENDCMDINPARAMS) - 1) return r.Fail(ERROR_INVALID_PARAMETER);
  SENDCMDINPARAMS request;
  std::memset(&request, 0, sizeof request);
  std::memcpy(&request, r.input.data(), sizeof(SENDCMDINPARAMS) - 1);
  const BYTE command = request.irDriveRegs.bCommandReg;
  if (command == SMART_CMD) return r.Fail(ERROR_NOT_SUPPORTED);
  if (command != ID_CMD && command != ATAPI_ID_CMD) return r.Fail(ERROR_INVALID_PARAMETER);
  if (r.output_size < sizeof(SENDCMDOUTPARAMS) - 1 + IDENTIFY_BUFFER_SIZE) {
    return r.Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  // The drive is the one the handle was opened on; bDriveNumber is not used.
  if (!drive.identify) return r.Fail(ERROR_NOT_SUPPORTED);
  r.answer = IdentifyAnswer(&*drive.identify);
  return true;
}

bool MiniportIdentify(const ScsiPortModel& port, Request& r) {
  if (r.input.size() < sizeof(SRB_IO_CONTROL)) return r.Fail(ERROR_INVALID_PARAMETER);
  SRB_IO_CONTROL srb;
  std::memcpy(&srb, r.input.data(), sizeof srb);
  if (srb.HeaderLength != sizeof(SRB_IO_CONTROL)) return r.Fail(kErrorRevisionMismatch);
  const uint64_t length = static_cast<uint64_t>(srb.HeaderLength) + srb.Length;
  // The port driver works in one system buffer as large as the larger of
  // the two sizes; the request must fit in it.
  if (r.input.size() < length && r.output_size < length) return r.Fail(ERROR_INSUFFICIENT_BUFFER);
  if (std::memcmp(srb.Signature, kMiniportSignature, sizeof srb.Signature) != 0 ||
      srb.ControlCode != kMiniportIdentify) {
    return r.Fail(kErrorInvalidFunction);
  }
  if (srb.Length < sizeof(SENDCMDOUTPARAMS) - 1 + IDENTIFY_BUFFER_SIZE) return r.Fail(ERROR_INSUFFICIENT_BUFFER);

  std::vector<uint8_t> system(static_cast<size_t>(length), 0);
  std::copy_n(r.input.begin(), std::min(r.input.size(), system.size()), system.begin());
  SENDCMDINPARAMS request;
  std::memcpy(&request, system.data() + sizeof(SRB_IO_CONTROL), sizeof(SENDCMDINPARAMS) - 1);
  const BYTE command = request.irDriveRegs.bCommandReg;
  if (command != ID_CMD && command != ATAPI_ID_CMD) return r.Fail(ERROR_NOT_SUPPORTED);

  const IdentifyModel* identify = nullptr;
  if (request.bDriveNumber < port.drives.size()) {
    const MiniportDriveModel& drive = port.drives[request.bDriveNumber];
    if (drive.fails) return r.Fail(kErrorIoDevice);
    if (drive.identify) identify = &*drive.identify;
  }
  srb.ReturnCode = 0;
  std::memcpy(system.data(), &srb, sizeof srb);
  const std::vector<uint8_t> answer = IdentifyAnswer(identify);
  std::copy(answer.begin(), answer.end(), system.begin() + sizeof(SRB_IO_CONTROL));
  r.answer = std::move(system);
  return true;
}

bool LegacyReadPorts(const LegacyPortModel& driver, Request& r) {
  if (r.code != kLegacyReadPorts) return r.Fail(kErrorInvalidFunction);
  if (r.output_size < kLegacyRecordSize) return r.Fail(ERROR_INSUFFICIENT_BUFFER);
  // ChannelPresent (bytes 0-3), DrivePresent (4-11), then one IDENTIFY
  // record of 512 bytes per drive position.
  std::vector<uint8_t> record(kLegacyRecordSize, 0);
  std::copy(driver.channel_present.begin(), driver.channel_present.end(), record.begin());
  std::copy(driver.drive_present.begin(), driver.drive_present.end(), record.begin() + 4);
  for (size_t i = 0; i < driver.identify.size(); ++i) {
    if (!driver.identify[i]) continue;
    const std::vector<uint8_t> bytes = IdentifyBytes(*driver.identify[i]);
    std::copy(bytes.begin(), bytes.end(), record.begin() + 12 + i * IDENTIFY_BUFFER_SIZE);
  }
  r.answer = std::move(record);
  return true;
}

bool Dispatch(const Machine& machine, const HandleTarget& target, Request& r) {
  const StorageModel& storage = machine.storage;
  const bool in_range = target.index >= 0 && target.index < StorageModel::kDevices;
  if (target.kind == kPhysicalDrive && in_range && storage.physical_drives[target.index]) {
    const PhysicalDriveModel& drive = *storage.physical_drives[target.index];
    switch (r.code) {
      case IOCTL_STORAGE_QUERY_PROPERTY: return QueryStorageProperty(drive, r);
      case SMART_GET_VERSION: return SmartVersion(drive, r);
      case SMART_RCV_DRIVE_DATA: return SmartReceiveDriveData(drive, r);
      default: return r.Fail(kErrorInvalidFunction);
    }
  }
  if (target.kind == kScsiPort && in_range && storage.scsi_ports[target.index]) {
    if (r.code != IOCTL_SCSI_MINIPORT) return r.Fail(kErrorInvalidFunction);
    return MiniportIdentify(*storage.scsi_ports[target.index], r);
  }
  if (target.kind == kLegacyPort && storage.legacy_port.opens) return LegacyReadPorts(storage.legacy_port, r);
  // The device went away with the machine it belonged to.
  return r.Fail(ERROR_GEN_FAILURE);
}

}  // namespace

extern "C" {

HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                          DWORD disposition, DWORD flags, HANDLE templateFile) {
  PlatformCall call("CreateFileA", [&] {
    return CallArgs{Text(name), Hex(access), Num(share), Ptr(security), Num(disposition), Hex(flags),
                    Ptr(templateFile)};
  });
  if (auto error = call.fault()) {
    SetLastError(*error);
    return INVALID_HANDLE_VALUE;
  }
  const std::optional<DeviceName> device = ParseDeviceName(name);
  if (!device) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  const auto model = Model(ModelArea::Storage);
  const StorageModel& storage = model->storage;
  const bool in_range = device->index >= 0 && device->index < StorageModel::kDevices;
  const bool wants_rights = (access & (GENERIC_READ | GENERIC_WRITE)) != 0;

  if (device->kind == kLegacyPort) {
    // A driver of the older platforms: they do not look at the disposition.
    if (!storage.legacy_port.opens) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
  } else {
    const bool exists = in_range && (device->kind == kPhysicalDrive ? storage.physical_drives[device->index].has_value()
                                                                    : storage.scsi_ports[device->index].has_value());
    if (disposition != OPEN_EXISTING) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
    }
    if (!exists) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
    if (device->kind == kPhysicalDrive) {
      const PhysicalDriveModel& drive = *storage.physical_drives[device->index];
      if (wants_rights ? !drive.opens_read_write : !drive.opens_without_rights) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
      }
    }
  }
  HANDLE h = OpenHandle(HandleTarget{device->kind, device->index});
  RememberRights(h, access);
  return h;
}

BOOL WINAPI DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                            LPDWORD returned, LPOVERLAPPED overlapped) {
  PlatformCall call("DeviceIoControl", [&] {
    return CallArgs{HandleText(device), Hex(code), Ptr(in), Num(inSize), Ptr(out), Num(outSize), Ptr(returned),
                    Ptr(overlapped)};
  });
  if (in != nullptr) call.Attach(in, inSize);
  if (auto error = call.fault()) {
    SetLastError(*error);
    return FALSE;
  }
  if ((in == nullptr && inSize != 0) || (out == nullptr && outSize != 0)) {
    SetLastError(kErrorNoAccess);
    return FALSE;
  }
  if (returned == nullptr && overlapped == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (returned != nullptr) *returned = 0;
  const std::optional<HandleTarget> target = LookupHandle(device);
  if (!target) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Bits 14 and 15 of the code: the rights the handle must have been opened with.
  const DWORD needed = (code >> 14) & 3;
  const DWORD held = RightsOf(device);
  if (((needed & FILE_READ_ACCESS) && !(held & GENERIC_READ)) ||
      ((needed & FILE_WRITE_ACCESS) && !(held & GENERIC_WRITE))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }

  Request r;
  r.code = code;
  if (in != nullptr) r.input.assign(static_cast<const uint8_t*>(in), static_cast<const uint8_t*>(in) + inSize);
  r.output_size = outSize;
  const auto model = Model(ModelArea::Storage);
  if (!Dispatch(*model, *target, r)) {
    SetLastError(r.error);
    return FALSE;
  }
  const DWORD copied = static_cast<DWORD>(std::min<size_t>(r.answer.size(), outSize));
  if (copied != 0) std::memcpy(out, r.answer.data(), copied);
  if (returned != nullptr) *returned = copied;
  return TRUE;
}

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA info) {
  PlatformCall call("GetVersionExA", [&] {
    return CallArgs{Ptr(info), info == nullptr ? "null" : Num(info->dwOSVersionInfoSize)};
  });
  if (auto error = call.fault()) {
    SetLastError(*error);
    return FALSE;
  }
  if (info == nullptr) {
    SetLastError(kErrorNoAccess);
    return FALSE;
  }
  // Only the plain record is modeled, not its longer EX form.
  if (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  const auto model = Model(ModelArea::System);
  const SystemModel& system = model->system;
  info->dwMajorVersion = system.major_version;
  info->dwMinorVersion = system.minor_version;
  info->dwBuildNumber = system.build_number;
  info->dwPlatformId = system.platform_id;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  return TRUE;
}

HANDLE WINAPI GetCurrentProcess() {
  // The platform's pseudo handle of the calling process; the call cannot fail.
  PlatformCall call("GetCurrentProcess", [&] { return CallArgs{}; });
  return kCurrentProcess;
}

BOOL WINAPI SetPriorityClass(HANDLE process, DWORD priorityClass) {
  PlatformCall call("SetPriorityClass", [&] { return CallArgs{ProcessText(process), Hex(priorityClass)}; });
  if (auto error = call.fault()) {
    SetLastError(*error);
    return FALSE;
  }
  if (process != kCurrentProcess) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!IsPriorityClass(priorityClass)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  (void)registered;
  priority_class = priorityClass;
  return TRUE;
}

DWORD WINAPI GetPriorityClass(HANDLE process) {
  PlatformCall call("GetPriorityClass", [&] { return CallArgs{ProcessText(process)}; });
  if (auto error = call.fault()) {
    SetLastError(*error);
    return 0;
  }
  if (process != kCurrentProcess) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return CurrentPriorityClass();
}

}  // extern "C"
