// Where the answers come from: a source gives one reading of a machine per
// exported call, and the reading fills the model area by area as the calls
// ask for them. The live source reads the running system (live/); a fixed
// source is a machine given whole (a profile, or one built in code).
#pragma once

#include <memory>

#include "machine/machine.h"
#include "machine/model_area.h"

namespace linux_platform {

class MachineReading {
 public:
  virtual ~MachineReading() = default;
  // The model with `area` filled in; it stays valid while it is held.
  virtual std::shared_ptr<const Machine> With(ModelArea area) = 0;
  virtual std::shared_ptr<const Machine> WithEverything() = 0;
};

class MachineSource {
 public:
  virtual ~MachineSource() = default;
  virtual std::unique_ptr<MachineReading> Read() const = 0;
};

// A source that answers every reading with this machine.
std::shared_ptr<const MachineSource> FixedMachineSource(std::shared_ptr<const Machine> machine);

}  // namespace linux_platform
