// The floor of each export on a given machine: the fewest platform calls
// that give the same answers (texts, return values, debugger lines), worked
// out from the machine's model by following the steps the behaviour
// prescribes (which devices, keys, values and objects it must look at, in
// which order, and where it may stop) and asking the platform nothing
// twice that it has answered within the call, independently of the
// library's code.
//
// Only calls that reach the platform are counted; formatting into local
// buffers and copying are not, except wsprintfA, through which the adapter
// look-ups build the connection path (the stand-in records it, and not
// StringCchPrintfA). GetProcessHeap is not counted: the heap handle is the
// process's one default heap, which a caller may fetch once or per
// allocation.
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
