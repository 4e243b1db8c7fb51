#include "failing_imports.h"

#include <iphlpapi.h>
#include <objbase.h>
#include <oleauto.h>
#include <wlanapi.h>

#include <cstring>
#include <mutex>

#include "iat_patch.h"

namespace failing_imports {
namespace {

std::mutex mutex;
// Counted from 1. With 0 no call fails, because ShouldFail compares only after adding to the log,
// when its size is at least 1.
uint64_t fail_number = 0;
// Doubles as the call counter: its size is the number of the latest call.
std::vector<std::string> calls;
std::string failed_call;
bool wireless_first = false;
// Signed, and not reset by FailCallNumber, so a test has to compare the values before and after a
// run.
int64_t outstanding_loads = 0;

// Returns a copy of the flag, so the adapter record is edited without holding the lock.
bool WirelessFirst() {
  std::lock_guard<std::mutex> lock(mutex);
  return wireless_first;
}

void CountLoad(int64_t change) {
  std::lock_guard<std::mutex> lock(mutex);
  outstanding_loads += change;
}

// Counts the call; true when it is the one to fail.
bool ShouldFail(const char* name) {
  std::lock_guard<std::mutex> lock(mutex);
  calls.emplace_back(name);
  // With fail_number 3 the first two calls see sizes 1 and 2 and pass, the third sees 3 and fails,
  // and the fourth sees 4 and passes. So at most one call fails until FailCallNumber clears the
  // log.
  if (calls.size() != fail_number) return false;
  failed_call = name;
  return true;
}

template <typename Fn>
struct Real {
  Fn fn = nullptr;
};

// decltype takes the signature and calling convention from the platform's own declaration without
// evaluating the name, so the slots for the WLAN calls create no link-time need for that library.
#define VELQUOR_REAL(name) Real<decltype(&::name)> real_##name

VELQUOR_REAL(CreateFileA);
VELQUOR_REAL(DeviceIoControl);
VELQUOR_REAL(CloseHandle);
VELQUOR_REAL(GetVersionExA);
VELQUOR_REAL(SetPriorityClass);
VELQUOR_REAL(GetPriorityClass);
VELQUOR_REAL(GetComputerNameA);
VELQUOR_REAL(GetLogicalDriveStringsA);
VELQUOR_REAL(GetDriveTypeA);
VELQUOR_REAL(GetDiskFreeSpaceExA);
VELQUOR_REAL(GetModuleHandleA);
VELQUOR_REAL(GetProcAddress);
VELQUOR_REAL(LoadLibraryExA);
VELQUOR_REAL(FreeLibrary);
VELQUOR_REAL(MultiByteToWideChar);
VELQUOR_REAL(WideCharToMultiByte);
VELQUOR_REAL(HeapAlloc);
VELQUOR_REAL(HeapFree);
VELQUOR_REAL(RegOpenKeyExA);
VELQUOR_REAL(RegQueryValueExA);
VELQUOR_REAL(RegQueryInfoKeyA);
VELQUOR_REAL(RegCloseKey);
VELQUOR_REAL(GetAdaptersInfo);
// These four slots are filled by WlanEntry, not by Install.
VELQUOR_REAL(WlanOpenHandle);
VELQUOR_REAL(WlanEnumInterfaces);
VELQUOR_REAL(WlanGetAvailableNetworkList);
VELQUOR_REAL(WlanCloseHandle);
VELQUOR_REAL(GetSystemMetrics);
VELQUOR_REAL(EnumDisplayDevicesA);
VELQUOR_REAL(CoInitialize);
VELQUOR_REAL(CoInitializeSecurity);
VELQUOR_REAL(CoCreateInstance);
VELQUOR_REAL(CoSetProxyBlanket);
VELQUOR_REAL(SysAllocString);
VELQUOR_REAL(VariantClear);

#undef VELQUOR_REAL

// ---- kernel32 ----------------------------------------------------------------

HANDLE WINAPI FailingCreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                 DWORD disposition, DWORD flags, HANDLE templateFile) {
  if (ShouldFail("CreateFileA")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  return real_CreateFileA.fn(name, access, share, security, disposition, flags, templateFile);
}

BOOL WINAPI FailingDeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                                   LPDWORD returned, LPOVERLAPPED overlapped) {
  if (ShouldFail("DeviceIoControl")) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  return real_DeviceIoControl.fn(device, code, in, inSize, out, outSize, returned, overlapped);
}

BOOL WINAPI FailingCloseHandle(HANDLE handle) {
  const bool fail = ShouldFail("CloseHandle");
  const BOOL closed = real_CloseHandle.fn(handle);
  if (!fail) return closed;
  // Set after the real call, which could otherwise overwrite the last error the caller is meant to
  // see.
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

BOOL WINAPI FailingGetVersionExA(LPOSVERSIONINFOA info) {
  if (ShouldFail("GetVersionExA")) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return real_GetVersionExA.fn(info);
}

BOOL WINAPI FailingSetPriorityClass(HANDLE process, DWORD priorityClass) {
  if (ShouldFail("SetPriorityClass")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return real_SetPriorityClass.fn(process, priorityClass);
}

DWORD WINAPI FailingGetPriorityClass(HANDLE process) {
  if (ShouldFail("GetPriorityClass")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  return real_GetPriorityClass.fn(process);
}

BOOL WINAPI FailingGetComputerNameA(LPSTR buffer, LPDWORD size) {
  if (ShouldFail("GetComputerNameA")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return real_GetComputerNameA.fn(buffer, size);
}

DWORD WINAPI FailingGetLogicalDriveStringsA(DWORD size, LPSTR buffer) {
  if (ShouldFail("GetLogicalDriveStringsA")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  return real_GetLogicalDriveStringsA.fn(size, buffer);
}

UINT WINAPI FailingGetDriveTypeA(LPCSTR root) {
  // GetDriveTypeA has no separate error result; DRIVE_UNKNOWN is its answer for a type it cannot
  // determine.
  if (ShouldFail("GetDriveTypeA")) return DRIVE_UNKNOWN;
  return real_GetDriveTypeA.fn(root);
}

BOOL WINAPI FailingGetDiskFreeSpaceExA(LPCSTR root, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER total,
                                       PULARGE_INTEGER totalFree) {
  if (ShouldFail("GetDiskFreeSpaceExA")) {
    SetLastError(ERROR_NOT_READY);
    return FALSE;
  }
  return real_GetDiskFreeSpaceExA.fn(root, freeToCaller, total, totalFree);
}

HMODULE WINAPI FailingGetModuleHandleA(LPCSTR name) {
  if (ShouldFail("GetModuleHandleA")) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return real_GetModuleHandleA.fn(name);
}

HMODULE WINAPI FailingLoadLibraryExA(LPCSTR name, HANDLE file, DWORD flags) {
  if (ShouldFail("LoadLibraryExA")) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  HMODULE module = real_LoadLibraryExA.fn(name, file, flags);
  // Loading a module that is already in memory counts as well: each successful load adds a
  // reference that needs its own FreeLibrary.
  if (module != nullptr) CountLoad(+1);
  return module;
}

BOOL WINAPI FailingFreeLibrary(HMODULE module) {
  const bool fail = ShouldFail("FreeLibrary");
  const BOOL freed = real_FreeLibrary.fn(module);
  // Follows the real result, not the reported one. A load brings the count to 1, and a free that
  // is made to fail still brings it back to 0 while the caller gets FALSE, so an injected failure
  // does not look like a leak.
  if (freed) CountLoad(-1);
  if (!fail) return freed;
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

// Defined with the WLAN stand-ins below.
FARPROC WlanEntry(const char* name, FARPROC real);

FARPROC WINAPI FailingGetProcAddress(HMODULE module, LPCSTR name) {
  if (ShouldFail("GetProcAddress")) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  // The name can be an ordinal in disguise: ordinal 17 arrives as the pointer value 17, whose high
  // word is 0, and comparing it as a string would read an invalid address. Such lookups get the
  // real result, and a null result stays null, so the caller still sees that the function is
  // absent.
  const FARPROC real = real_GetProcAddress.fn(module, name);
  // The DLL finds the WLAN client library's calls by name; it gets the
  // failing stand-in of each, which goes on to the real entry.
  return real != nullptr && HIWORD(reinterpret_cast<ULONG_PTR>(name)) != 0 ? WlanEntry(name, real) : real;
}

int WINAPI FailingMultiByteToWideChar(UINT codePage, DWORD flags, LPCCH text, int length, LPWSTR wide,
                                      int wideLength) {
  // A caller that asks for the length first and converts afterwards makes two counted calls, so
  // each step can be failed on its own.
  if (ShouldFail("MultiByteToWideChar")) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return real_MultiByteToWideChar.fn(codePage, flags, text, length, wide, wideLength);
}

int WINAPI FailingWideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH wide, int wideLength, LPSTR text,
                                      int length, LPCCH defaultChar, LPBOOL usedDefault) {
  if (ShouldFail("WideCharToMultiByte")) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return real_WideCharToMultiByte.fn(codePage, flags, wide, wideLength, text, length, defaultChar, usedDefault);
}

LPVOID WINAPI FailingHeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
  // No last error is set, since HeapAlloc does not set one when it fails. The log in ShouldFail
  // allocates memory too, but does not come back here as long as the patched module is not the one
  // that holds this code.
  if (ShouldFail("HeapAlloc")) return nullptr;
  return real_HeapAlloc.fn(heap, flags, bytes);
}

BOOL WINAPI FailingHeapFree(HANDLE heap, DWORD flags, LPVOID memory) {
  const bool fail = ShouldFail("HeapFree");
  const BOOL freed = real_HeapFree.fn(heap, flags, memory);
  if (!fail) return freed;
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// ---- advapi32 ----------------------------------------------------------------

LSTATUS WINAPI FailingRegOpenKeyExA(HKEY parent, LPCSTR path, DWORD options, REGSAM access, PHKEY key) {
  if (ShouldFail("RegOpenKeyExA")) return ERROR_ACCESS_DENIED;
  return real_RegOpenKeyExA.fn(parent, path, options, access, key);
}

LSTATUS WINAPI FailingRegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                       LPDWORD size) {
  if (ShouldFail("RegQueryValueExA")) return ERROR_ACCESS_DENIED;
  return real_RegQueryValueExA.fn(key, name, reserved, type, data, size);
}

LSTATUS WINAPI FailingRegQueryInfoKeyA(HKEY key, LPSTR className, LPDWORD classSize, LPDWORD reserved,
                                       LPDWORD subKeys, LPDWORD maxSubKeyLength, LPDWORD maxClassLength,
                                       LPDWORD values, LPDWORD maxValueNameLength, LPDWORD maxValueLength,
                                       LPDWORD securityDescriptorSize, PFILETIME lastWrite) {
  if (ShouldFail("RegQueryInfoKeyA")) return ERROR_ACCESS_DENIED;
  return real_RegQueryInfoKeyA.fn(key, className, classSize, reserved, subKeys, maxSubKeyLength, maxClassLength,
                                  values, maxValueNameLength, maxValueLength, securityDescriptorSize, lastWrite);
}

LSTATUS WINAPI FailingRegCloseKey(HKEY key) {
  const bool fail = ShouldFail("RegCloseKey");
  const LSTATUS closed = real_RegCloseKey.fn(key);
  return fail ? ERROR_INVALID_HANDLE : closed;
}

// ---- iphlpapi ----------------------------------------------------------------

ULONG WINAPI FailingGetAdaptersInfo(PIP_ADAPTER_INFO list, PULONG size) {
  if (ShouldFail("GetAdaptersInfo")) return ERROR_NOT_SUPPORTED;
  const ULONG result = real_GetAdaptersInfo.fn(list, size);
  // The usual first call, which only asks for the size, does not succeed and passes through
  // untouched. Only a filled list is edited, and only its first record.
  if (result == ERROR_SUCCESS && list != nullptr && WirelessFirst()) {
    // Clears the whole field so that no tail of a longer description stays behind the new text.
    // The copy below is unbounded, so kWirelessDescription has to fit the field together with its
    // terminating null.
    std::memset(list->Description, 0, sizeof list->Description);
    std::strcpy(list->Description, kWirelessDescription);
  }
  return result;
}

// ---- wlanapi, found through GetProcAddress ------------------------------------

DWORD WINAPI FailingWlanOpenHandle(DWORD clientVersion, PVOID reserved, PDWORD negotiatedVersion,
                                   PHANDLE client) {
  if (ShouldFail("WlanOpenHandle")) return ERROR_SERVICE_NOT_ACTIVE;
  return real_WlanOpenHandle.fn(clientVersion, reserved, negotiatedVersion, client);
}

DWORD WINAPI FailingWlanEnumInterfaces(HANDLE client, PVOID reserved, PWLAN_INTERFACE_INFO_LIST* list) {
  if (ShouldFail("WlanEnumInterfaces")) return ERROR_ACCESS_DENIED;
  return real_WlanEnumInterfaces.fn(client, reserved, list);
}

DWORD WINAPI FailingWlanGetAvailableNetworkList(HANDLE client, const GUID* interfaceGuid, DWORD flags,
                                                PVOID reserved, PWLAN_AVAILABLE_NETWORK_LIST* list) {
  if (ShouldFail("WlanGetAvailableNetworkList")) return ERROR_ACCESS_DENIED;
  return real_WlanGetAvailableNetworkList.fn(client, interfaceGuid, flags, reserved, list);
}

DWORD WINAPI FailingWlanCloseHandle(HANDLE client, PVOID reserved) {
  const bool fail = ShouldFail("WlanCloseHandle");
  const DWORD closed = real_WlanCloseHandle.fn(client, reserved);
  return fail ? ERROR_INVALID_HANDLE : closed;
}

// WlanFreeMemory cannot fail, and goes to the real entry unchanged.
struct WlanStand {
  // Compared with letter case, as GetProcAddress itself does with export names.
  const char* name;
  void* replacement;
  // Address of the slot's pointer, with its type erased so that slots of different signatures fit
  // in one table.
  void** real;
};

// For WlanOpenHandle this builds the text "WlanOpenHandle", the address of FailingWlanOpenHandle
// and the address of real_WlanOpenHandle.fn, so the three names have to follow that pattern.
#define VELQUOR_WLAN_STAND(name) \
  { #name, reinterpret_cast<void*>(&Failing##name), reinterpret_cast<void**>(&real_##name.fn) }

const WlanStand kWlanStands[] = {
    VELQUOR_WLAN_STAND(WlanOpenHandle),
    VELQUOR_WLAN_STAND(WlanEnumInterfaces),
    VELQUOR_WLAN_STAND(WlanGetAvailableNetworkList),
    VELQUOR_WLAN_STAND(WlanCloseHandle),
};

#undef VELQUOR_WLAN_STAND

FARPROC WlanEntry(const char* name, FARPROC real) {
  for (const WlanStand& stand : kWlanStands) {
    if (std::strcmp(stand.name, name) != 0) continue;
    std::lock_guard<std::mutex> lock(mutex);
    *stand.real = reinterpret_cast<void*>(real);
    return reinterpret_cast<FARPROC>(stand.replacement);
  }
  // Names outside the table get their real address. That includes functions from kStands:
  // CreateFileA obtained through GetProcAddress would be neither counted nor failed.
  return real;
}

// ---- user32 ------------------------------------------------------------------

int WINAPI FailingGetSystemMetrics(int index) {
  // For some indices 0 is also a valid answer, so the caller may not be able to tell the failure
  // from a real value.
  if (ShouldFail("GetSystemMetrics")) return 0;
  return real_GetSystemMetrics.fn(index);
}

BOOL WINAPI FailingEnumDisplayDevicesA(LPCSTR device, DWORD index, PDISPLAY_DEVICEA record, DWORD flags) {
  // FALSE also marks the end of the enumeration, so a failure at index 1 looks like a machine with
  // one display device.
  if (ShouldFail("EnumDisplayDevicesA")) return FALSE;
  return real_EnumDisplayDevicesA.fn(device, index, record, flags);
}

// ---- ole32 and oleaut32 ------------------------------------------------------

HRESULT WINAPI FailingCoInitialize(LPVOID reserved) {
  // The real function is skipped, so this call leaves no initialization that a CoUninitialize
  // would have to balance.
  if (ShouldFail("CoInitialize")) return E_FAIL;
  return real_CoInitialize.fn(reserved);
}

HRESULT WINAPI FailingCoInitializeSecurity(PSECURITY_DESCRIPTOR descriptor, LONG count,
                                           SOLE_AUTHENTICATION_SERVICE* services, void* reserved1, DWORD level,
                                           DWORD impersonation, void* list, DWORD capabilities, void* reserved3) {
  if (ShouldFail("CoInitializeSecurity")) return E_FAIL;
  return real_CoInitializeSecurity.fn(descriptor, count, services, reserved1, level, impersonation, list,
                                      capabilities, reserved3);
}

HRESULT WINAPI FailingCoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object) {
  if (ShouldFail("CoCreateInstance")) {
    // Clears the output as COM expects on failure, so a caller that releases any non-null pointer
    // does not use a stale one.
    if (object != nullptr) *object = nullptr;
    return E_FAIL;
  }
  return real_CoCreateInstance.fn(clsid, outer, context, iid, object);
}

HRESULT WINAPI FailingCoSetProxyBlanket(IUnknown* proxy, DWORD authentication, DWORD authorization,
                                        OLECHAR* principal, DWORD level, DWORD impersonation,
                                        RPC_AUTH_IDENTITY_HANDLE identity, DWORD capabilities) {
  if (ShouldFail("CoSetProxyBlanket")) return E_FAIL;
  return real_CoSetProxyBlanket.fn(proxy, authentication, authorization, principal, level, impersonation, identity,
                                   capabilities);
}

BSTR WINAPI FailingSysAllocString(const OLECHAR* text) {
  if (ShouldFail("SysAllocString")) return nullptr;
  return real_SysAllocString.fn(text);
}

HRESULT WINAPI FailingVariantClear(VARIANTARG* value) {
  const bool fail = ShouldFail("VariantClear");
  const HRESULT cleared = real_VariantClear.fn(value);
  return fail ? E_FAIL : cleared;
}

// One row per imported function. The library is part of the key because a module's import table is
// grouped by library.
struct Stand {
  const char* library;
  const char* name;
  void* replacement;
  void** real;
};

#define VELQUOR_STAND(library, name) \
  { library, #name, reinterpret_cast<void*>(&Failing##name), reinterpret_cast<void**>(&real_##name.fn) }

const Stand kStands[] = {
    VELQUOR_STAND("kernel32.dll", CreateFileA),
    VELQUOR_STAND("kernel32.dll", DeviceIoControl),
    VELQUOR_STAND("kernel32.dll", CloseHandle),
    VELQUOR_STAND("kernel32.dll", GetVersionExA),
    VELQUOR_STAND("kernel32.dll", SetPriorityClass),
    VELQUOR_STAND("kernel32.dll", GetPriorityClass),
    VELQUOR_STAND("kernel32.dll", GetComputerNameA),
    VELQUOR_STAND("kernel32.dll", GetLogicalDriveStringsA),
    VELQUOR_STAND("kernel32.dll", GetDriveTypeA),
    VELQUOR_STAND("kernel32.dll", GetDiskFreeSpaceExA),
    VELQUOR_STAND("kernel32.dll", GetModuleHandleA),
    VELQUOR_STAND("kernel32.dll", GetProcAddress),
    VELQUOR_STAND("kernel32.dll", LoadLibraryExA),
    VELQUOR_STAND("kernel32.dll", FreeLibrary),
    VELQUOR_STAND("kernel32.dll", MultiByteToWideChar),
    VELQUOR_STAND("kernel32.dll", WideCharToMultiByte),
    VELQUOR_STAND("kernel32.dll", HeapAlloc),
    VELQUOR_STAND("kernel32.dll", HeapFree),
    VELQUOR_STAND("advapi32.dll", RegOpenKeyExA),
    VELQUOR_STAND("advapi32.dll", RegQueryValueExA),
    VELQUOR_STAND("advapi32.dll", RegQueryInfoKeyA),
    VELQUOR_STAND("advapi32.dll", RegCloseKey),
    VELQUOR_STAND("iphlpapi.dll", GetAdaptersInfo),
    VELQUOR_STAND("user32.dll", GetSystemMetrics),
    VELQUOR_STAND("user32.dll", EnumDisplayDevicesA),
    VELQUOR_STAND("ole32.dll", CoInitialize),
    VELQUOR_STAND("ole32.dll", CoInitializeSecurity),
    VELQUOR_STAND("ole32.dll", CoCreateInstance),
    VELQUOR_STAND("ole32.dll", CoSetProxyBlanket),
    VELQUOR_STAND("oleaut32.dll", SysAllocString),
    VELQUOR_STAND("oleaut32.dll", VariantClear),
};

#undef VELQUOR_STAND

// Null while nothing is installed. There is room for one module at a time, as the real_ slots are
// shared too.
HMODULE patched_module = nullptr;

}  // namespace

std::vector<std::string> Install(HMODULE module) {
  std::vector<std::string> patched;
  for (const Stand& stand : kStands) {
    if (PatchImport(module, stand.library, stand.name, stand.replacement, stand.real)) {
      patched.push_back(std::string(stand.library) + "!" + stand.name);
    }
  }
  patched_module = module;
  return patched;
}

void Uninstall() {
  if (patched_module == nullptr) return;
  for (const Stand& stand : kStands) {
    if (*stand.real != nullptr) RestoreImport(patched_module, stand.library, stand.name, *stand.real);
  }
  patched_module = nullptr;
}

// Clearing the log is what restarts the count at 1. A test can cover every call of a run by
// passing 1, 2, 3 and so on, until FailedCall stays empty because the run made fewer calls than
// the number. The wireless switch and the load count are left as they are.
void FailCallNumber(uint64_t number) {
  std::lock_guard<std::mutex> lock(mutex);
  fail_number = number;
  calls.clear();
  failed_call.clear();
}

// Returns a copy, so the caller can read it while further calls are being logged.
std::vector<std::string> Calls() {
  std::lock_guard<std::mutex> lock(mutex);
  return calls;
}

std::string FailedCall() {
  std::lock_guard<std::mutex> lock(mutex);
  return failed_call;
}

// Stays in force until it is switched off.
void PresentFirstAdapterAsWireless(bool on) {
  std::lock_guard<std::mutex> lock(mutex);
  wireless_first = on;
}

int64_t OutstandingLoads() {
  std::lock_guard<std::mutex> lock(mutex);
  return outstanding_loads;
}

}  // namespace failing_imports
