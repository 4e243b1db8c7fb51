// Placeholder until the reading strategies land: no disk answers.
#include <cstring>

#include "probe/velquor_probe.h"

char* CVelquor::ReadHardDiskSerial() {
  std::memset(DiskSerial, 0, sizeof DiskSerial);
  return DiskSerial;
}
