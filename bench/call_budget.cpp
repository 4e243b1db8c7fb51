/*
 * Picks the call model that fits an export and returns its tally of platform calls. The signature
 * joins the MAC and disk models, and the heap handle is added last, once the whole tally is known.
 */
#include "call_budget.h"

#include "call_budget_parts.h"

const char* ExportName(Export e) {
  switch (e) {
    case Export::ComputerName: return "HD_GetComputerName";
    case Export::DiskSerial: return "HD_GetHDSerial";
    case Export::MacAddress: return "HD_GetMACAddr";
    case Export::Signature: return "HD_Velquor";
    case Export::Report: return "SYS_GetUserPCInfo";
  }
  // Reached only by a value outside the enumerators.
  return "?";
}

CallTally NeededCalls(Export e, const linux_platform::Machine& machine, const std::vector<std::string>& debug_messages) {
  CallTally needed;
  switch (e) {
    case Export::ComputerName:
      Add(needed, "GetComputerNameA");
      break;
    case Export::DiskSerial:
      needed = DiskChainCalls(machine, debug_messages);
      break;
    case Export::MacAddress:
      needed = PrimaryAloneCalls(machine);
      break;
    case Export::Signature: {
      std::string mac;
      needed = PrimaryMacCalls(machine, &mac);
      // The fallback's calls count only when the primary walk found no address or an all-zero one,
      // so the walk must come first.
      if (mac.empty() || mac == "00-00-00-00-00-00") Add(needed, FallbackMacCalls(machine));
      Add(needed, DiskChainCalls(machine, debug_messages));
      break;
    }
    case Export::Report:
      needed = ReportCalls(machine);
      break;
  }
  // The process heap's handle, fetched once by a call that allocates: the
  // library keeps nothing from one call to the next.
  if (needed.count("HeapAlloc") != 0) Add(needed, "GetProcessHeap");
  return needed;
}
