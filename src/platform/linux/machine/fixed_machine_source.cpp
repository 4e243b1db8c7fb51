// A machine given whole: every reading answers with it, every area filled.
#include "machine/machine_source.h"

namespace linux_platform {
namespace {

class FixedReading : public MachineReading {
 public:
  explicit FixedReading(std::shared_ptr<const Machine> machine) : machine_(std::move(machine)) {}
  // The area is ignored, since the machine is complete before the first reading.
  std::shared_ptr<const Machine> With(ModelArea) override { return machine_; }
  std::shared_ptr<const Machine> WithEverything() override { return machine_; }

 private:
  std::shared_ptr<const Machine> machine_;
};

class FixedSource : public MachineSource {
 public:
  explicit FixedSource(std::shared_ptr<const Machine> machine) : machine_(std::move(machine)) {}
  // Each reading shares ownership of the one machine without copying it, so a reading and the
  // models it hands out outlive the source.
  std::unique_ptr<MachineReading> Read() const override { return std::make_unique<FixedReading>(machine_); }

 private:
  std::shared_ptr<const Machine> machine_;
};

}  // namespace

std::shared_ptr<const MachineSource> FixedMachineSource(std::shared_ptr<const Machine> machine) {
  // The const Machine behind the pointer is what lets many readings share it.
  return std::make_shared<const FixedSource>(std::move(machine));
}

}  // namespace linux_platform
