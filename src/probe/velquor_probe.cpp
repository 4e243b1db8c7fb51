#include "probe/velquor_probe.h"

#include <cstring>

CVelquor::CVelquor() {
  // Every field starts as the empty text; nothing is probed yet.
  std::memset(DiskSerial, 0, sizeof DiskSerial);
  std::memset(DiskModel, 0, sizeof DiskModel);
  std::memset(MacAddress, 0, sizeof MacAddress);
  std::memset(ComputerName, 0, sizeof ComputerName);
}

// Destruction releases nothing: the object owns no resource beyond a call.
CVelquor::~CVelquor() = default;
