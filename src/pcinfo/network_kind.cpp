// AppendNetworkKind: "LAN" and the first adapter's description, or "WLAN"
// and the first wireless network in sight.
#include "net/adapter_list.h"
#include "pcinfo/report_sections.h"
#include "pcinfo/report_text.h"
#include "platform/heap_buffer.h"
#include "platform_api.h"
#include "probe/text.h"
#include "probe/velquor_probe.h"

void CVelquor::AppendNetworkKind(char* section) {
  // The first buffer holds 16 records; a longer list gets one more try
  // with the size the platform asked for.
  ULONG size = kFirstAdapterListRoom;
  HeapBuffer list;
  if (!list.allocate(size)) return;
  ULONG result = GetAdaptersInfo(list.as<IP_ADAPTER_INFO>(), &size);
  if (result == ERROR_BUFFER_OVERFLOW) {
    list.reset();
    if (!list.allocate(size)) return;
    result = GetAdaptersInfo(list.as<IP_ADAPTER_INFO>(), &size);
  }
  if (result != ERROR_SUCCESS) return;

  // Only the first adapter is looked at.
  const IP_ADAPTER_INFO* first = list.as<IP_ADAPTER_INFO>();
  if (DescribesWirelessAdapter(first->Description, sizeof first->Description)) {
    AppendBounded(section, kNetworkSectionSize, "WLAN\n");
    AppendWlanSsid(section);
  } else {
    AppendLanLines(section, kNetworkSectionSize, first->Description, sizeof first->Description);
  }
}
