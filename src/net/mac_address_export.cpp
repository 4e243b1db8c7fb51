// The export HD_GetMACAddr: the primary selection alone, with no fallback,
// so the text may be empty or "00-00-00-00-00-00".
#include "net/mac_selections.h"
#include "probe/text.h"
#include "platform_api.h"
#include "probe/velquor_probe.h"
#include "velquor.h"

extern "C" VELQUOR_API int VELQUOR_CALL HD_GetMACAddr(char* mac) {
  if (mac == nullptr) return -1;
  const ExportCallScope call_scope;
  CVelquor probe;
  // ReadMacAddress, but for a list that cannot change the answer.
  CopyToCallerBuffer(mac, VELQUOR_MAC_BUFFER_SIZE, MacSelections(probe).PrimaryAlone());
  return 0;
}
