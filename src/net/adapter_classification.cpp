// The registry look-ups that classify one adapter, named by the adapter
// name of its list record: is its connection a PCI device, which media
// subtype does the connection record, and does its driver instance carry
// the physical-adapter flag. Every failure answers false; every key opened
// is closed before returning, a subkey before its parent (each subkey's
// owner is declared after its parent's).
#include <cstdint>
#include <cstring>

#include "net/adapter_connections.h"
#include "net/adapter_registry.h"
#include "net/registry_value_decoding.h"
#include "platform_api.h"
#include "probe/velquor_probe.h"

bool CVelquor::IsPciConnection(const char* adapterName) {
  // One question: the connections key is opened for it alone.
  return AdapterConnections().Ask(adapterName, AdapterConnections::Want::PciOnly).pci;
}

bool CVelquor::ReadMediaSubType(const char* adapterName, uint32_t* subType) {
  // A null name or out value answers false before any key is opened.
  if (adapterName == nullptr || subType == nullptr) return false;
  UniqueHkey connections;
  UniqueHkey connection;
  if (!OpenAdapterConnection(adapterName, connections, connection)) return false;
  char data[kRegistryTextRoom];
  uint32_t size = 0;
  if (!ReadTextValue(connection.get(), "MediaSubType", data, &size)) return false;
  *subType = NumberFromValueBytes(reinterpret_cast<const unsigned char*>(data), size);
  return true;
}

bool CVelquor::IsPhysicalAdapter(const char* adapterName) {
  if (adapterName == nullptr || *adapterName == '\0') return false;
  UniqueHkey adapterClass;
  if (!OpenRegistryKey(HKEY_LOCAL_MACHINE, kAdapterClassKey, adapterClass)) return false;

  DWORD instances = 0;
  if (RegQueryInfoKeyA(adapterClass.get(), nullptr, nullptr, nullptr, &instances, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
    instances = kInstancesWhenCountUnknown;
  }

  // Only the numbered names below the count are tried. The scan goes on
  // past an instance that names the adapter without the flag: a later one
  // with the same name may still carry it.
  bool physical = false;
  for (DWORD i = 0; i < instances && !physical; ++i) {
    char instanceName[kInstanceNameRoom];
    std::memset(instanceName, 0, sizeof instanceName);
    if (FAILED(StringCchPrintfA(instanceName, kInstanceNameRoom, "%04u", static_cast<unsigned>(i)))) continue;
    UniqueHkey instance;
    if (!OpenRegistryKey(adapterClass.get(), instanceName, instance)) continue;
    char instanceId[kRegistryTextRoom];
    if (!ReadTextValue(instance.get(), "NetCfgInstanceId", instanceId)) continue;
    if (lstrcmpiA(instanceId, adapterName) != 0) continue;
    uint32_t characteristics = 0;
    const bool read = ReadNumberValue(instance.get(), "Characteristics", characteristics);
    instance.reset();
    physical = read && (characteristics & kNcfPhysical) != 0;
  }
  return physical;
}
