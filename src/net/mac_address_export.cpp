// The export HD_GetMACAddr.
#include "probe/text.h"
#include "probe/velquor_probe.h"
#include "velquor.h"

extern "C" VELQUOR_API int VELQUOR_CALL HD_GetMACAddr(char* mac) {
  if (mac == nullptr) return -1;
  CVelquor probe;
  CopyToCallerBuffer(mac, probe.MacAddress);
  return 0;
}
