// The export HD_GetHDSerial.
#include "probe/text.h"
#include "probe/velquor_probe.h"
#include "velquor.h"

extern "C" VELQUOR_API int VELQUOR_CALL HD_GetHDSerial(char* serial, char* model) {
  if (serial == nullptr || model == nullptr) return -1;
  CVelquor probe;
  CopyToCallerBuffer(serial, probe.ReadHardDiskSerial());
  CopyToCallerBuffer(model, probe.DiskModel);
  return 0;
}
