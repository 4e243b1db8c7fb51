// The export SYS_GetUserPCInfo: the report goes straight into the caller's
// buffer, behind the text already there.
#include "platform_api.h"
#include "probe/velquor_probe.h"
#include "velquor.h"

extern "C" VELQUOR_API int VELQUOR_CALL SYS_GetUserPCInfo(char* report) {
  if (report == nullptr) return -1;
  const ExportCallScope call_scope;
  CVelquor probe;
  probe.CollectUserPCInfo(report);
  return 0;
}
