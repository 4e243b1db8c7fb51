// The two MAC selections. ReadMacAddress keeps to adapters whose connection
// is a PCI device and takes the first wired one, else the last wireless
// one. ReadPhysicalMacAddress, the fallback, walks every adapter and stops
// at the first that is a PCI connection or a physical adapter, writing
// each qualifying address on its way.
#include "net/adapter_list.h"
#include "net/adapter_media.h"
#include "platform/heap_buffer.h"
#include "probe/velquor_probe.h"

namespace {

// Returned instead of MacAddress when there is no adapter list to walk.
const char kNoAdapterList[] = "";

}  // namespace

const char* CVelquor::ReadMacAddress() {
  HeapBuffer list;
  const IP_ADAPTER_INFO* first = ReadAdapterListFromOneRecord(list);
  if (first == nullptr) return kNoAdapterList;

  for (const IP_ADAPTER_INFO* adapter = first; adapter != nullptr; adapter = adapter->Next) {
    if (!IsPciConnection(adapter->AdapterName)) continue;
    uint32_t subType = 0;
    // A subtype that was read decides alone; the record's type counts only
    // when there is none.
    const AdapterMedia media = ReadMediaSubType(adapter->AdapterName, &subType) ? MediaFromSubType(subType)
                                                                                : MediaFromType(adapter->Type);
    if (media == AdapterMedia::Neither) continue;
    // The first six address bytes, whatever AddressLength says: the record
    // always holds eight.
    FormatMacAddress(adapter->Address);
    if (media == AdapterMedia::Wired) break;
  }
  return MacAddress;
}

char* CVelquor::ReadPhysicalMacAddress() {
  HeapBuffer list;
  const IP_ADAPTER_INFO* first = ReadAdapterListAfterSizeQuery(list);
  if (first == nullptr) return MacAddress;

  for (const IP_ADAPTER_INFO* adapter = first; adapter != nullptr; adapter = adapter->Next) {
    // Written before the stop test: the walk ends on the MAC text of the
    // adapter it stopped at, or of the nearest earlier one that qualified.
    if (FallbackAddressQualifies(adapter->AddressLength)) FormatMacAddress(adapter->Address);
    if (IsPciConnection(adapter->AdapterName) || IsPhysicalAdapter(adapter->AdapterName)) break;
  }
  return MacAddress;
}
