/*
 * Measures how the time of HD_Velquor rises with the number of subkeys under a registry class key.
 * The run takes a baseline without the key, creates it, times a plain open and close for
 * comparison, then adds instances size by size and takes a median at each. Each row sets the time
 * against a calculated number of registry calls. The key is deleted at the end, also when adding
 * instances failed part way.
 */
#include "class_key_growth.h"

#include <iphlpapi.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench_clock.h"
#include "bench_table.h"
#include "network_keys.h"

namespace {

const char kClassKey[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}";
const char kConnectionsKey[] = "SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}";

// Adds driver instances `from` to `to` - 1 of an unrelated, virtual device.
bool AddInstances(HKEY adapter_class, int from, int to) {
  // The caller passes the count already present as `from`, so going from 10 to 100 creates 0010 to
  // 0099. A failure leaves the earlier ones for the caller to delete.
  for (int i = from; i < to; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d", i);
    HKEY instance = nullptr;
    if (RegCreateKeyExA(adapter_class, name, 0, nullptr, 0, KEY_WRITE, nullptr, &instance, nullptr) != ERROR_SUCCESS) {
      return false;
    }
    char id[64];
    // The index in the last four hexadecimal digits keeps the ids distinct up to 65535.
    std::snprintf(id, sizeof id, "{7C4D2E91-0A3B-4F5C-8D6E-00000000%04X}", i);
    const DWORD characteristics = 0x9;
    RegSetValueExA(instance, "NetCfgInstanceId", 0, REG_SZ, reinterpret_cast<const BYTE*>(id),
                   static_cast<DWORD>(std::strlen(id) + 1));
    RegSetValueExA(instance, "Characteristics", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&characteristics),
                   sizeof characteristics);
    RegCloseKey(instance);
  }
  return true;
}

int AdapterCount() {
  // The first call has no buffer and asks for the size. Any answer but an overflow, such as that
  // there are no adapters, counts as 0.
  ULONG size = 0;
  if (GetAdaptersInfo(nullptr, &size) != ERROR_BUFFER_OVERFLOW) return 0;
  std::string buffer(size, '\0');
  auto* list = reinterpret_cast<IP_ADAPTER_INFO*>(&buffer[0]);
  if (GetAdaptersInfo(list, &size) != ERROR_SUCCESS) return 0;
  int count = 0;
  for (const IP_ADAPTER_INFO* a = list; a != nullptr; a = a->Next) ++count;
  return count;
}

double MedianSignature(const VelquorLibrary& velquor, int rounds) {
  std::vector<double> times;
  for (int r = 0; r < rounds; ++r) {
    char signature[64];
    times.push_back(TimeMicroseconds([&] { velquor.HD_Velquor(signature); }));
  }
  return Median(times);
}

// One registry call on this platform: opening and closing a key that exists.
double MedianRegistryCall(int rounds) {
  std::vector<double> times;
  // A single call is short, so it gets twenty times the samples; each sample covers an open and a
  // close and is halved to give one call.
  for (int r = 0; r < rounds * 20; ++r) {
    times.push_back(TimeMicroseconds([] {
                      HKEY key = nullptr;
                      if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kClassKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
                        RegCloseKey(key);
                      }
                    }) /
                    2.0);
  }
  return Median(times);
}

}  // namespace

bool RunClassKeyGrowth(const VelquorLibrary& velquor, const std::vector<int>& sizes, int rounds) {
  // This must come before anything is created, because the run ends by deleting the whole class
  // key.
  if (RegistryKeyExists(kClassKey) || RegistryKeyExists(kConnectionsKey)) {
    std::fprintf(stderr, "the network keys exist in this prefix already; the growth run leaves them alone\n");
    return false;
  }
  const int adapters = AdapterCount();
  // The baseline has to be taken before the key is created below.
  const double without_key = MedianSignature(velquor, rounds);

  HKEY adapter_class = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kClassKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &adapter_class, nullptr) !=
      ERROR_SUCCESS) {
    std::fprintf(stderr, "cannot make the network class key\n");
    return false;
  }
  const double registry_call = MedianRegistryCall(rounds);

  BenchTable table({"class subkeys", "registry calls needed", "HD_Velquor", "per registry call added",
                    "multiple of no class key"});
  // No connection key: one failing open of the connections key for the
  // whole walk; the fallback's one reading of the class key is one failing
  // open more.
  const long long calls_without_key = 2LL;
  table.Row({"no class key", std::to_string(calls_without_key), Micros(without_key), "-", "1x"});
  bool made = true;
  int present = 0;
  for (int size : sizes) {
    // Sizes must ascend, since instances are only added and `present` carries the count from one
    // size to the next.
    made = made && AddInstances(adapter_class, present, size);
    if (!made) break;
    present = size;
    // The one failing open of the connections key; then, once, the class
    // key's open, subkey count and close, and per instance an open, the
    // read of "Characteristics" (none of them physical) and the close.
    const long long calls = 1LL + 3LL + 3LL * size;
    // From 1000 instances on, a fifth of the rounds is enough work, rounded up so that at least
    // one remains: 20 become 4, and 1 stays 1.
    const double took = MedianSignature(velquor, size >= 1000 ? (rounds + 4) / 5 : rounds);
    // For 100 instances `calls` is 304, so the extra time is spread over 302 calls. The divisor is
    // 2 + 3 * size and cannot be zero.
    const double per_call = (took - without_key) / static_cast<double>(calls - calls_without_key);
    table.Row({std::to_string(size), std::to_string(calls), Micros(took), Micros(per_call), Ratio(took, without_key)});
  }
  // The handle is closed first, because a registry key is not removed while a handle to it is
  // open.
  RegCloseKey(adapter_class);
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, kClassKey);

  char title[160];
  std::snprintf(title, sizeof title,
                "HD_Velquor as the network class key grows (%d adapter%s, none a PCI connection; "
                "one registry open or close takes %s us here)",
                adapters, adapters == 1 ? "" : "s", Micros(registry_call).c_str());
  table.Print(title);
  if (!made) std::fprintf(stderr, "could not add the driver instances\n");
  // A key left behind also counts as failure, as it would make the next run refuse to start.
  return made && !RegistryKeyExists(kClassKey);
}
