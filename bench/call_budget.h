// The floor of each export on a given machine: the fewest platform calls
// that give the same answers (texts, return values, debugger lines), worked
// out from the machine's model by following the steps the behaviour
// prescribes (which devices, keys, values and objects it must look at, in
// which order, and where it may stop) and asking the platform nothing
// twice that it has answered within the call, independently of the
// library's code.
//
// Only calls that reach the platform are counted; formatting into local
// buffers and copying are not. GetProcessHeap is counted once for a
// call that allocates: the heap handle is the process's one default heap,
// and a library that keeps nothing from one call to the next fetches it
// once per call. GetLastError is counted where an answer depends on
// it (why a drive did not open).
#pragma once

#include <string>
#include <vector>

#include "call_tally.h"
#include "machine/machine.h"

enum class Export { ComputerName, DiskSerial, MacAddress, Signature, Report };

const char* ExportName(Export e);

// `debug_messages`: what the export wrote to the debugger. The disk chain
// stops at the first strategy that finds a serial; whether a strategy finds
// one depends on decoding the drive's strings, which is not repeated here:
// its debugger line ("... ret:1") tells.
CallTally NeededCalls(Export e, const linux_platform::Machine& machine, const std::vector<std::string>& debug_messages);
