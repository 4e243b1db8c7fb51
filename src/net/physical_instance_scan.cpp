/*
 * Finds physical adapters by a scan that pauses and resumes. NamesPhysicalAdapter searches the ids
 * already kept, then reads further instances until one matches or the numbers run out. The
 * position stays in next_ between questions.
 */
#include "net/physical_instance_scan.h"

#include <cstring>
#include <new>

#include "probe/velquor_probe.h"

void PhysicalInstanceScan::OpenClassKey() {
  // Set before anything can fail, so both early returns leave a finished scan with no ids, which
  // answers false.
  state_ = State::Done;
  if (!OpenRegistryKey(HKEY_LOCAL_MACHINE, kAdapterClassKey, adapterClass_)) return;
  if (RegQueryInfoKeyA(adapterClass_.get(), nullptr, nullptr, nullptr, &count_, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
    count_ = kInstancesWhenCountUnknown;
  }
  if (count_ == 0) {
    adapterClass_.reset();
    return;
  }
  state_ = State::Scanning;
}

bool PhysicalInstanceScan::ReadNextInstance(InstanceId& id) {
  const DWORD number = next_++;
  bool physical = false;
  {
    char instanceName[kInstanceNameRoom];
    std::memset(instanceName, 0, sizeof instanceName);
    UniqueHkey instance;
    // The flag is read first: an instance without it cannot answer any
    // question, so its name need not be read at all.
    uint32_t characteristics = 0;
    physical = SUCCEEDED(StringCchPrintfA(instanceName, kInstanceNameRoom, "%04u", static_cast<unsigned>(number))) &&
               OpenRegistryKey(adapterClass_.get(), instanceName, instance) &&
               ReadNumberValue(instance.get(), "Characteristics", characteristics) &&
               (characteristics & kNcfPhysical) != 0 && ReadTextValue(instance.get(), "NetCfgInstanceId", id.text);
  }
  // The block above has closed the instance, so the subkey goes before its parent. With count_ 3,
  // reading number 2 makes next_ 3 and ends the scan.
  if (next_ >= count_) {
    adapterClass_.reset();
    state_ = State::Done;
  }
  return physical;
}

bool PhysicalInstanceScan::NamesPhysicalAdapter(CVelquor& probe, const char* adapterName) {
  if (adapterName == nullptr || *adapterName == '\0') return false;
  if (state_ == State::PerQuestion) return probe.IsPhysicalAdapter(adapterName);
  if (state_ == State::NotOpened) OpenClassKey();

  for (const InstanceId& known : physical_) {
    if (lstrcmpiA(known.text, adapterName) == 0) return true;
  }
  while (state_ == State::Scanning) {
    InstanceId id;
    // False only skips this number; the loop condition notices the end.
    if (!ReadNextInstance(id)) continue;
    try {
      physical_.push_back(id);
    } catch (const std::bad_alloc&) {
      // next_ has already passed the id that could not be kept, so resuming would miss it in later
      // questions.
      adapterClass_.reset();
      state_ = State::PerQuestion;
      return probe.IsPhysicalAdapter(adapterName);
    }
    if (lstrcmpiA(id.text, adapterName) == 0) return true;
  }
  return false;
}
