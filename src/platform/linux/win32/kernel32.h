// kernel32 as the Linux platform layer models it: the calls the library makes, with the
// records they take. Implementations live in win32/kernel32_*.cpp.
#pragma once

#include "win32/win_types.h"

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

// Excludes the terminating NUL, so a buffer for the longest name needs 16 chars.
#define MAX_COMPUTERNAME_LENGTH 15

#define GENERIC_READ 0x80000000UL
#define GENERIC_WRITE 0x40000000UL
// Share modes are bits to be combined, read with write making 3, while the dispositions below are
// alternatives where 3 is OPEN_EXISTING. Swapped arguments would still compile.
#define FILE_SHARE_READ 0x00000001UL
#define FILE_SHARE_WRITE 0x00000002UL
#define FILE_SHARE_DELETE 0x00000004UL
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000UL

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

// The numbers do not follow urgency: idle (0x40) is greater than normal (0x20), so compare classes
// for equality, not order.
#define NORMAL_PRIORITY_CLASS 0x00000020UL
#define IDLE_PRIORITY_CLASS 0x00000040UL
#define HIGH_PRIORITY_CLASS 0x00000080UL
#define REALTIME_PRIORITY_CLASS 0x00000100UL

#define HEAP_ZERO_MEMORY 0x00000008UL

#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800UL

// Neither 0 nor 1 stands for a usable drive, so testing a drive type for non-zero would let a
// missing root through.
#define DRIVE_UNKNOWN 0
#define DRIVE_NO_ROOT_DIR 1
#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4
#define DRIVE_CDROM 5
#define DRIVE_RAMDISK 6

#define CP_ACP 0
#define CP_UTF8 65001

// Intel is 0, so a SYSTEM_INFO that was zeroed and never filled reads as an Intel machine, not as
// PROCESSOR_ARCHITECTURE_UNKNOWN.
#define PROCESSOR_ARCHITECTURE_INTEL 0
#define PROCESSOR_ARCHITECTURE_ARM 5
#define PROCESSOR_ARCHITECTURE_IA64 6
#define PROCESSOR_ARCHITECTURE_AMD64 9
#define PROCESSOR_ARCHITECTURE_ARM64 12
#define PROCESSOR_ARCHITECTURE_UNKNOWN 0xFFFF

// Declared without a body: callers can pass a null pointer, but cannot create one of these records
// from this header.
struct _SECURITY_ATTRIBUTES;
typedef _SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
struct _OVERLAPPED;
typedef _OVERLAPPED* LPOVERLAPPED;

typedef struct _OSVERSIONINFOA {
  // The caller sets this to the record's size before GetVersionExA: five 4-byte fields and 128
  // chars make 148.
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
} OSVERSIONINFOA, *POSVERSIONINFOA, *LPOSVERSIONINFOA;

typedef struct _SYSTEM_INFO {
  // Both views share the same four bytes. On a little-endian machine, architecture 9 with
  // wReserved 0 reads as dwOemId 9.
  union {
    DWORD dwOemId;
    struct {
      WORD wProcessorArchitecture;
      WORD wReserved;
    };
  };
  DWORD dwPageSize;
  LPVOID lpMinimumApplicationAddress;
  LPVOID lpMaximumApplicationAddress;
  DWORD_PTR dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
} SYSTEM_INFO, *LPSYSTEM_INFO;

extern "C" {
// Errors and diagnostics
DWORD WINAPI GetLastError();
// The code is kept per thread, and a later call may replace it, so read it straight after the
// failure.
void WINAPI SetLastError(DWORD code);
void WINAPI OutputDebugStringA(LPCSTR text);

// Library entry and modules
BOOL WINAPI DisableThreadLibraryCalls(HMODULE module);
// Takes no reference on the module, so its result must not be given to FreeLibrary, unlike one
// from LoadLibraryExA.
HMODULE WINAPI GetModuleHandleA(LPCSTR name);
// Modules of the system folder only; each load is freed with FreeLibrary.
HMODULE WINAPI LoadLibraryExA(LPCSTR name, HANDLE file, DWORD flags);
BOOL WINAPI FreeLibrary(HMODULE module);
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name);

// Computer name
BOOL WINAPI GetComputerNameA(LPSTR buffer, LPDWORD size);

// Devices
HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                          DWORD disposition, DWORD flags, HANDLE templateFile);
BOOL WINAPI DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out,
                            DWORD outSize, LPDWORD returned, LPOVERLAPPED overlapped);
BOOL WINAPI CloseHandle(HANDLE handle);
BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA info);
HANDLE WINAPI GetCurrentProcess();
BOOL WINAPI SetPriorityClass(HANDLE process, DWORD priorityClass);
DWORD WINAPI GetPriorityClass(HANDLE process);

// Heap
HANDLE WINAPI GetProcessHeap();
LPVOID WINAPI HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
BOOL WINAPI HeapFree(HANDLE heap, DWORD flags, LPVOID memory);

// Drives
DWORD WINAPI GetLogicalDriveStringsA(DWORD size, LPSTR buffer);
UINT WINAPI GetDriveTypeA(LPCSTR root);
BOOL WINAPI GetDiskFreeSpaceExA(LPCSTR root, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER total,
                                PULARGE_INTEGER totalFree);

// System information
void WINAPI GetSystemInfo(LPSYSTEM_INFO info);
void WINAPI GetNativeSystemInfo(LPSYSTEM_INFO info);

// Text
int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b);
// A textLength of -1 reads up to the NUL and counts it; a wideLength of 0 only asks for the room
// needed, so "abc" gives 4.
int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int textLength,
                               LPWSTR wide, int wideLength);
int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength,
                               LPSTR text, int textLength, LPCSTR defaultChar, LPBOOL usedDefault);
}
