// Each export's platform calls, in the library's order, made by the host
// itself in the same process, so that the time an export takes can be set
// beside the time its calls take: the ratio is the library's overhead over
// its own calls (whether those calls are the fewest is for the floor of
// bench/call_budget.h to say). Each returns the facts that the calls gave,
// for a check that they are the export's own.
#pragma once

#include <string>

std::string FloorComputerName();   // GetComputerNameA
std::string FloorDiskSerial();     // the disk chain: GetVersionExA, each strategy over its devices
std::string FloorMacAddress();     // one adapter list, each connection as far as the walk goes
// The MAC text of the signature and the serial, joined by a bar: the MAC
// calls, the fallback's one reading of the class key when it runs, and
// the disk chain (the digest itself is no platform call).
std::string FloorSignatureInput();
// The report's sections, each by its own calls, the adapter list in one.
std::string FloorReport();
