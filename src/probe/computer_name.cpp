// The computer name: ReadComputerName and the export HD_GetComputerName.
#include <cstring>

#include "platform_api.h"
#include "probe/debug_channel.h"
#include "probe/text.h"
#include "probe/velquor_probe.h"
#include "velquor.h"

char* CVelquor::ReadComputerName() {
  char name[500];
  std::memset(name, 0, sizeof name);
  DWORD size = sizeof name;
  if (!GetComputerNameA(name, &size)) {
    WriteDebugNumber("GetComputerName Error  %d\n", static_cast<int>(GetLastError()));
  }
  // After a failure the platform has written no name, so the field gets the
  // empty text. The platform's names have at most 15 characters; the copy
  // is bounded all the same, in case a longer one ever comes back.
  name[sizeof name - 1] = '\0';
  CopyBounded(ComputerName, name);
  return ComputerName;
}

extern "C" VELQUOR_API int VELQUOR_CALL HD_GetComputerName(char* name) {
  if (name == nullptr) return -1;
  const ExportCallScope call_scope;
  CVelquor probe;
  // The probe's field has 64 bytes, the caller's buffer 16: the platform's
  // names have at most 15 characters, and the copy is bounded by the
  // caller's room whatever the field holds.
  CopyToCallerBuffer(name, VELQUOR_COMPUTER_NAME_BUFFER_SIZE, probe.ReadComputerName());
  return 0;
}
