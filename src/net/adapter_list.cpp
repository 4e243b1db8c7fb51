#include "net/adapter_list.h"

const IP_ADAPTER_INFO* ReadAdapterList(HeapBuffer& list) {
  if (!list.allocate(kFirstAdapterListRoom)) return nullptr;
  ULONG size = kFirstAdapterListRoom;
  ULONG result = GetAdaptersInfo(list.as<IP_ADAPTER_INFO>(), &size);
  if (result == ERROR_BUFFER_OVERFLOW) {
    if (!list.allocate(size)) return nullptr;
    result = GetAdaptersInfo(list.as<IP_ADAPTER_INFO>(), &size);
  }
  if (result != ERROR_SUCCESS) {
    list.reset();
    return nullptr;
  }
  return list.as<IP_ADAPTER_INFO>();
}

const IP_ADAPTER_INFO* ReadAdapterListAfterSizeQuery(HeapBuffer& list) {
  ULONG size = 0;
  if (GetAdaptersInfo(nullptr, &size) == ERROR_BUFFER_OVERFLOW) list.allocate(size);
  // The second call is made even when there is no buffer; without one it
  // cannot succeed, and the selection then has no list.
  const ULONG result = GetAdaptersInfo(list.as<IP_ADAPTER_INFO>(), &size);
  if (result != ERROR_SUCCESS || !list) {
    list.reset();
    return nullptr;
  }
  return list.as<IP_ADAPTER_INFO>();
}
