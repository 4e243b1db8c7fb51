// Placeholder until the WMI queries land: no connection is made.
#include "pcinfo/wmi_queries.h"

bool QueryOsCaption(char*) { return false; }
bool QueryDiskModels(char*) { return false; }
