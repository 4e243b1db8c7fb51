// One exported call of the library: while it lasts, the chosen machine is
// read once (the live machine's files, area by area as the calls ask) and
// every platform call on this thread answers from that reading. Nested
// scopes share the outer one's. The reading belongs to the call alone and
// is gone when it returns.
#pragma once

#include <memory>

namespace linux_platform {

class MachineReading;
class MachineSource;

class ExportCallScope {
 public:
  ExportCallScope();
  ~ExportCallScope();
  ExportCallScope(const ExportCallScope&) = delete;
  ExportCallScope& operator=(const ExportCallScope&) = delete;

 private:
  std::shared_ptr<const MachineSource> source_;
  std::unique_ptr<MachineReading> reading_;
};

}  // namespace linux_platform

// The name the library's exports use on both platforms.
using ExportCallScope = linux_platform::ExportCallScope;
