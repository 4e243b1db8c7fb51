// Each export's floor on this platform: the fewest platform calls that give
// the export's answers, made by the host itself in the same process, so
// that the time an export takes can be set beside the time those calls
// take. Each returns the facts that the calls gave, for a check that they
// are the export's own.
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
