// The live machine as a source: each reading is one Snapshot below the root.
#include "live/live.h"

#include "live/live_snapshot.h"

namespace linux_platform {
namespace {

class LiveReading : public MachineReading {
 public:
  explicit LiveReading(const std::string& root) : snapshot_(root) {}
  std::shared_ptr<const Machine> With(ModelArea area) override { return snapshot_.With(area); }
  std::shared_ptr<const Machine> WithEverything() override { return snapshot_.WithEverything(); }

 private:
  live::Snapshot snapshot_;
};

class LiveSource : public MachineSource {
 public:
  explicit LiveSource(std::string root) : root_(std::move(root)) {}
  std::unique_ptr<MachineReading> Read() const override { return std::make_unique<LiveReading>(root_); }

 private:
  std::string root_;
};

}  // namespace

std::shared_ptr<const MachineSource> LiveMachineSource(const std::string& root) {
  return std::make_shared<const LiveSource>(root);
}

Machine ReadLiveMachine(const std::string& root) { return *live::Snapshot(root).WithEverything(); }

}  // namespace linux_platform
