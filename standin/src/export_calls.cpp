// The exports as a host sees them on Linux (the list: src/velquor.def). Each one brackets the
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
int VelquorCall_HD_ExplainVelquor(char* explanation, int room);
int VelquorCall_SYS_GetUserPCFields(char* fields, int room);
}

namespace {

// Runs the library's function inside one exported call of the stand-in.
template <typename... Args>
int InExportCall(int (*library)(Args...), Args... args) {
  const standin::runtime::ExportCall call;
  return call.ready() ? library(args...) : -1;
}

}  // namespace

extern "C" {
VELQUOR_API int VELQUOR_CALL HD_GetHDSerial(char* serial, char* model) {
  return InExportCall(VelquorCall_HD_GetHDSerial, serial, model);
}
VELQUOR_API int VELQUOR_CALL HD_GetMACAddr(char* mac) { return InExportCall(VelquorCall_HD_GetMACAddr, mac); }
VELQUOR_API int VELQUOR_CALL HD_GetComputerName(char* name) {
  return InExportCall(VelquorCall_HD_GetComputerName, name);
}
VELQUOR_API int VELQUOR_CALL HD_Velquor(char* signature) { return InExportCall(VelquorCall_HD_Velquor, signature); }
VELQUOR_API int VELQUOR_CALL SYS_GetUserPCInfo(char* report) {
  return InExportCall(VelquorCall_SYS_GetUserPCInfo, report);
}
VELQUOR_API int VELQUOR_CALL HD_ExplainVelquor(char* explanation, int room) {
  return InExportCall(VelquorCall_HD_ExplainVelquor, explanation, room);
}
VELQUOR_API int VELQUOR_CALL SYS_GetUserPCFields(char* fields, int room) {
  return InExportCall(VelquorCall_SYS_GetUserPCFields, fields, room);
}
}
