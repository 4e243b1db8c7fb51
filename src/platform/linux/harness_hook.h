// The one way from the platform layer to a test harness (the recorder, the
// fault plan, the resource counters). The product attaches none: then each
// platform call checks one null pointer and does nothing else, and the
// argument texts are never built. A harness attaches itself once, before
// the calls it watches (src/test_harness/).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace linux_platform {

// What the calls acquire and release, for the harness's counters.
enum class Resource {
  Handle,        // CreateFileA
  RegistryKey,   // RegOpenKeyExA
  HeapBuffer,    // HeapAlloc
  ComReference,  // every COM object reference, AddRef included
  ComInitialisation,
  String,        // BSTR from SysAllocString
  WlanHandle,    // WlanOpenHandle
  WlanMemory,    // lists the WLAN service allocated
  Module,        // a load of a module by LoadLibraryExA, freed by FreeLibrary
};

using CallArgs = std::vector<std::string>;

struct HarnessHook {
  // A platform call begins. Returns the call's number; `fault` gets the
  // error the call must fail with, if any.
  uint64_t (*begin_call)(const char* name, CallArgs&& args, std::optional<uint32_t>& fault);
  // Input bytes the call was handed (a request record, for instance).
  void (*attach_data)(uint64_t call_number, const void* data, size_t size);
  void (*acquire)(Resource r);
  void (*release)(Resource r);
  // A text handed to OutputDebugStringA.
  void (*debug_message)(const char* text);
  // A file the live source read (its path on the machine, below the root).
  void (*file_read)(const std::string& path);
};

namespace harness_link {
extern std::atomic<const HarnessHook*> attached;
}

// The attached harness, or null (always null in the product).
inline const HarnessHook* AttachedHarness() { return harness_link::attached.load(std::memory_order_acquire); }
// Attaches a harness (null detaches). The hook must outlive every call.
void AttachHarness(const HarnessHook* hook);

}  // namespace linux_platform
