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
  // The adapter list as the MAC selection reads it: 16 records at first,
  // one more try with the size the platform asked for.
  HeapBuffer list;
  const IP_ADAPTER_INFO* first = ReadAdapterList(list);
  if (first == nullptr) return;

  // Only the first adapter is looked at.
  if (DescribesWirelessAdapter(first->Description, sizeof first->Description)) {
    AppendBounded(section, kNetworkSectionSize, "WLAN\n");
    AppendWlanSsid(section);
  } else {
    AppendLanLines(section, kNetworkSectionSize, first->Description, sizeof first->Description);
  }
}
