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
}

namespace {

// Runs the library's function inside one exported call of the stand-in.
// Only the report, which shows devices' names, reads the ids lists.
enum class Names { Read, Skipped };

template <typename... Args>
int InExportCall(Names names, int (*library)(Args...), Args... args) {
  const standin::runtime::ExportCall call(names == Names::Read);
  return call.ready() ? library(args...) : -1;
}

}  // namespace

extern "C" {
VELQUOR_API int VELQUOR_CALL HD_GetHDSerial(char* serial, char* model) {
  return InExportCall(Names::Skipped, VelquorCall_HD_GetHDSerial, serial, model);
}
VELQUOR_API int VELQUOR_CALL HD_GetMACAddr(char* mac) { return InExportCall(Names::Skipped, VelquorCall_HD_GetMACAddr, mac); }
VELQUOR_API int VELQUOR_CALL HD_GetComputerName(char* name) {
  return InExportCall(Names::Skipped, VelquorCall_HD_GetComputerName, name);
}
VELQUOR_API int VELQUOR_CALL HD_Velquor(char* signature) { return InExportCall(Names::Skipped, VelquorCall_HD_Velquor, signature); }
VELQUOR_API int VELQUOR_CALL SYS_GetUserPCInfo(char* report) {
  return InExportCall(Names::Read, VelquorCall_SYS_GetUserPCInfo, report);
}
}
