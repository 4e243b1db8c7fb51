// Choosing the machine. This is the one place that knows both the live
// source and the runtime that asks for a source: the layers below it know
// only the MachineSource interface.
#include "machine_choice.h"

#include "live/live.h"
#include "machine/machine_source.h"
#include "win32/runtime.h"
#include "win32/source_choice.h"

namespace linux_platform {

const MachineSource& DefaultSource() {
  // Never destroyed: calls may come during exit.
  static const auto* live = new std::shared_ptr<const MachineSource>(LiveMachineSource("/"));
  return **live;
}

void UseMachine(const Machine& machine) { ChooseSource(FixedMachineSource(std::make_shared<const Machine>(machine))); }

void UseLiveMachine(const std::string& root) { ChooseSource(LiveMachineSource(root)); }

void UseLiveTree(std::shared_ptr<live::FileTree> tree) { ChooseSource(LiveTreeSource(std::move(tree))); }

Machine CurrentMachine() { return *runtime::Model(); }

}  // namespace linux_platform
