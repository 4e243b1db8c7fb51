// The driver instances under the network adapter class key that carry the
// physical-adapter flag, read at most once for a whole walk over the
// adapter list. It answers each adapter's question exactly as
// CVelquor::IsPhysicalAdapter does, which rescans the key on every call.
#pragma once

#include <cstdint>
#include <vector>

#include "net/adapter_registry.h"
#include "platform/unique_hkey.h"
#include "platform_api.h"

class CVelquor;

class PhysicalInstanceScan {
 public:
  PhysicalInstanceScan() = default;
  PhysicalInstanceScan(const PhysicalInstanceScan&) = delete;
  PhysicalInstanceScan& operator=(const PhysicalInstanceScan&) = delete;

  // Does a driver instance whose "NetCfgInstanceId" names the adapter
  // (letter case ignored, by lstrcmpiA) carry NCF_PHYSICAL? The class key
  // is read from where the last question left it, only as far as this
  // question needs; the flagged instances met on the way are kept for the
  // next questions. Should memory for them run out, this and every later
  // question go to `probe`'s own scan.
  bool NamesPhysicalAdapter(CVelquor& probe, const char* adapterName);

 private:
  struct InstanceId {
    char text[kRegistryTextRoom];
  };
  enum class State { NotOpened, Scanning, Done, PerQuestion };

  void OpenClassKey();
  // Reads the instance numbered next_ and moves on; true with its id when
  // it has a readable "Characteristics" with NCF_PHYSICAL and a readable
  // "NetCfgInstanceId". Closes the class key after the last number.
  bool ReadNextInstance(InstanceId& id);

  State state_ = State::NotOpened;
  UniqueHkey adapterClass_;
  DWORD count_ = 0;
  DWORD next_ = 0;
  std::vector<InstanceId> physical_;
};
