// Placeholder until the adapter selection lands: no adapter qualifies.
#include "probe/velquor_probe.h"

const char* CVelquor::ReadMacAddress() { return MacAddress; }
char* CVelquor::ReadPhysicalMacAddress() { return MacAddress; }
