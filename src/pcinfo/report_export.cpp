// The export SYS_GetUserPCInfo.
#include "probe/velquor_probe.h"
#include "velquor.h"

extern "C" VELQUOR_API int VELQUOR_CALL SYS_GetUserPCInfo(char* report) {
  if (report == nullptr) return -1;
  CVelquor probe;
  (void)probe;
  return 0;
}
