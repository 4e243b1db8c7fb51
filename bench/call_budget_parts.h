// The needed calls of each subsystem, for call_budget.cpp.
#pragma once

#include <string>
#include <vector>

#include "call_tally.h"
#include "machine/machine.h"

// The disk serial chain (HD_GetHDSerial, and the disk half of HD_Velquor).
CallTally DiskChainCalls(const linux_platform::Machine& machine, const std::vector<std::string>& debug_messages);

// The primary MAC selection, and the MAC text it leaves ("" when none).
CallTally PrimaryMacCalls(const linux_platform::Machine& machine, std::string* mac_text);
// HD_GetMACAddr: the primary selection when nothing follows it.
CallTally PrimaryAloneCalls(const linux_platform::Machine& machine);
// The fallback MAC selection of the signature, after the primary one: over
// the primary selection's list and connection answers when it had a list.
CallTally FallbackMacCalls(const linux_platform::Machine& machine);

// The PC report.
CallTally ReportCalls(const linux_platform::Machine& machine);
