// The five exports as a host sees them on Linux. Each one brackets the
// library's own function (built under the name with "VelquorCall_" in
// front) with one exported call of the stand-in: the live machine is read
// once for the call, and when the machine cannot be set up at all (the
// profile that VELQUOR_MACHINE names cannot be loaded) every export
// answers -1 and writes nothing, so that the host can tell.
#include "runtime.h"
#include "velquor.h"

extern "C" {
int VelquorCall_HD_GetHDSerial(char* serial, char* model);
int VelquorCall_HD_GetMACAddr(char* mac);
int VelquorCall_HD_GetComputerName(char* name);
int VelquorCall_HD_Velquor(char* signature);
int VelquorCall_SYS_GetUserPCInfo(char* report);

VELQUOR_API int VELQUOR_CALL HD_GetHDSerial(char* serial, char* model) {
  const standin::runtime::ExportCall call;
  return call.ready() ? VelquorCall_HD_GetHDSerial(serial, model) : -1;
}

VELQUOR_API int VELQUOR_CALL HD_GetMACAddr(char* mac) {
  const standin::runtime::ExportCall call;
  return call.ready() ? VelquorCall_HD_GetMACAddr(mac) : -1;
}

VELQUOR_API int VELQUOR_CALL HD_GetComputerName(char* name) {
  const standin::runtime::ExportCall call;
  return call.ready() ? VelquorCall_HD_GetComputerName(name) : -1;
}

VELQUOR_API int VELQUOR_CALL HD_Velquor(char* signature) {
  const standin::runtime::ExportCall call;
  return call.ready() ? VelquorCall_HD_Velquor(signature) : -1;
}

VELQUOR_API int VELQUOR_CALL SYS_GetUserPCInfo(char* report) {
  const standin::runtime::ExportCall call;
  return call.ready() ? VelquorCall_SYS_GetUserPCInfo(report) : -1;
}
}
