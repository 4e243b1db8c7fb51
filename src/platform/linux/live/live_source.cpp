// The live machine as a source: each reading is one Snapshot below the root.
#include "live/live.h"

#include "live/live_snapshot.h"

namespace linux_platform {
namespace {

class LiveReading : public MachineReading {
 public:
  LiveReading(const std::string& root, DeviceNames names) : snapshot_(root, names == DeviceNames::Read) {}
  LiveReading(std::shared_ptr<live::FileTree> tree, DeviceNames names)
      : snapshot_(std::move(tree), names == DeviceNames::Read) {}
  std::shared_ptr<const Machine> With(ModelArea area) override { return snapshot_.With(area); }
  std::shared_ptr<const Machine> WithEverything() override { return snapshot_.WithEverything(); }

 private:
  live::Snapshot snapshot_;
};

// The folder on disk is opened anew for every reading (its root resolved
// again); a tree given whole is read as it is.
class LiveSource : public MachineSource {
 public:
  explicit LiveSource(std::string root) : root_(std::move(root)) {}
  explicit LiveSource(std::shared_ptr<live::FileTree> tree) : tree_(std::move(tree)) {}
  std::unique_ptr<MachineReading> Read(DeviceNames names) const override {
    if (tree_) return std::make_unique<LiveReading>(tree_, names);
    return std::make_unique<LiveReading>(root_, names);
  }

 private:
  std::string root_;
  std::shared_ptr<live::FileTree> tree_;
};

}  // namespace

std::shared_ptr<const MachineSource> LiveMachineSource(const std::string& root) {
  return std::make_shared<const LiveSource>(root);
}

Machine ReadLiveMachine(const std::string& root) { return live::Snapshot(root).TakeEverything(); }

std::shared_ptr<const MachineSource> LiveTreeSource(std::shared_ptr<live::FileTree> tree) {
  return std::make_shared<const LiveSource>(std::move(tree));
}

Machine ReadLiveTree(std::shared_ptr<live::FileTree> tree) {
  return live::Snapshot(std::move(tree)).TakeEverything();
}

}  // namespace linux_platform
