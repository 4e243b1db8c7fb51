/*
 * Times one Win32 call, or a short open-and-close sequence, per table row and prints the medians.
 * The row lambda runs each piece of work through MedianOver and adds the result at once, so rows
 * appear in the order they are measured. The lock row bypasses it because its time must be divided
 * first.
 */
#include "single_calls.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <iphlpapi.h>
#include <objbase.h>
#include <winioctl.h>

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "bench_table.h"

namespace {

// Each round is timed separately, so one slow round moves the median little, where it would pull a
// mean upward.
double MedianOver(int rounds, const std::function<void()>& work) {
  std::vector<double> times;
  for (int r = 0; r < rounds; ++r) times.push_back(TimeMicroseconds(work));
  return Median(times);
}

// Callers pass 0 as access, which is enough to query a device's properties without asking to read
// or write the disk.
HANDLE OpenDrive(const char* name, DWORD access) {
  return CreateFileA(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

void PrintSingleCallCosts(int rounds) {
  BenchTable table({"platform call", "microseconds"});
  auto row = [&](const char* what, const std::function<void()>& work) {
    table.Row({what, Micros(MedianOver(rounds, work))});
  };
  row("GetComputerNameA", [] {
    char name[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD size = sizeof name;
    GetComputerNameA(name, &size);
  });
  row("GetAdaptersInfo (size query)", [] {
    // A null buffer with size 0 makes the call report the needed length, without filling in an
    // adapter list.
    ULONG size = 0;
    GetAdaptersInfo(nullptr, &size);
  });
  row("RegOpenKeyExA + RegCloseKey (key that exists)", [] {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control", 0, KEY_READ, &key) == ERROR_SUCCESS) {
      RegCloseKey(key);
    }
  });
  row("RegOpenKeyExA (key that is missing)", [] {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\VelquorBenchMissing", 0, KEY_READ, &key) == ERROR_SUCCESS) {
      RegCloseKey(key);
    }
  });
  row("CreateFileA on a drive that is missing (`\\\\.\\PhysicalDrive15`)", [] {
    HANDLE h = OpenDrive("\\\\.\\PhysicalDrive15", 0);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  });
  row("CreateFileA + CloseHandle on `\\\\.\\PhysicalDrive0`", [] {
    HANDLE h = OpenDrive("\\\\.\\PhysicalDrive0", 0);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  });
  // Opened once outside the timed lambda, so the next row holds the control request alone, without
  // the cost of opening and closing.
  HANDLE drive = OpenDrive("\\\\.\\PhysicalDrive0", 0);
  row("DeviceIoControl IOCTL_STORAGE_QUERY_PROPERTY", [drive] {
    STORAGE_PROPERTY_QUERY query = {};
    unsigned char answer[1024] = {};
    DWORD returned = 0;
    DeviceIoControl(drive, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, answer, sizeof answer, &returned,
                    nullptr);
  });
  if (drive != INVALID_HANDLE_VALUE) CloseHandle(drive);
  row("OutputDebugStringA (no debugger attached)", [] { OutputDebugStringA("velquor bench\n"); });
  row("CoInitialize + CoUninitialize (thread without COM)", [] {
    // S_FALSE also counts as success and needs its own CoUninitialize, hence SUCCEEDED and not a
    // comparison with S_OK.
    if (SUCCEEDED(CoInitialize(nullptr))) CoUninitialize();
  });
  // The kind of lock that serialises the report's WMI sections, built with
  // the same runtime as the DLL; a report takes it twice. One pair is below
  // the clock's resolution, so the row times 10,000 pairs and divides.
  static std::recursive_mutex wmi_kind_lock;
  constexpr int kPairs = 10000;
  const double pairs = MedianOver(rounds, [] {
    for (int i = 0; i < kPairs; ++i) {
      wmi_kind_lock.lock();
      wmi_kind_lock.unlock();
    }
  });
  char per_pair[32];
  // Four decimals keep a tiny quotient visible: a median of 250 microseconds for the 10,000 pairs
  // prints as 0.0250.
  std::snprintf(per_pair, sizeof per_pair, "%.4f", pairs / kPairs);
  table.Row({"std::recursive_mutex lock + unlock, uncontended (the WMI lock's kind; twice per report)", per_pair});
  table.Print("Single platform calls on this platform (medians)");
}
