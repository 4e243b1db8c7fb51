// The export HD_Velquor.
#include "probe/text.h"
#include "probe/velquor_probe.h"
#include "velquor.h"

extern "C" VELQUOR_API int VELQUOR_CALL HD_Velquor(char* signature) {
  if (signature == nullptr) return -1;
  CVelquor probe;
  CopyToCallerBuffer(signature, "");
  return 0;
}
