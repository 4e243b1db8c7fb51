// The export HD_GetHDSerial.
#include "probe/text.h"
#include "platform_api.h"
#include "probe/velquor_probe.h"
#include "velquor.h"

// The probe's fields fit the caller's buffers whole: no serial or model is
// ever cut on its way out.
static_assert(CVelquor::kFieldSize <= VELQUOR_SERIAL_BUFFER_SIZE && CVelquor::kFieldSize <= VELQUOR_MODEL_BUFFER_SIZE,
              "a disk field larger than the caller's buffer");

extern "C" VELQUOR_API int VELQUOR_CALL HD_GetHDSerial(char* serial, char* model) {
  if (serial == nullptr || model == nullptr) return -1;
  const ExportCallScope call_scope;
  CVelquor probe;
  CopyToCallerBuffer(serial, VELQUOR_SERIAL_BUFFER_SIZE, probe.ReadHardDiskSerial());
  CopyToCallerBuffer(model, VELQUOR_MODEL_BUFFER_SIZE, probe.DiskModel);
  return 0;
}
