// The live machine: on Linux the library answers for the machine it runs
// on. Each exported call reads the kernel's files once (sysfs, proc,
// os-release, the PCI ids), below a root folder ("/" for the product), into
// the same machine model that profiles fill; the library's code cannot tell
// which source fed it.
#pragma once

#include <memory>
#include <string>

#include "machine/machine.h"
#include "machine/machine_source.h"

namespace linux_platform {

namespace live {
class FileTree;  // live/file_tree.h
}

// The live machine below `root`, read anew for every exported call.
std::shared_ptr<const MachineSource> LiveMachineSource(const std::string& root);

// Makes the calls answer for the live machine below `root` (a fixture
// tree, say), read anew for every exported call (and for every platform
// call made outside one).
void UseLiveMachine(const std::string& root);
// One complete reading of the live machine below `root`.
Machine ReadLiveMachine(const std::string& root);
// The same over another tree of files (one held in memory, say).
std::shared_ptr<const MachineSource> LiveTreeSource(std::shared_ptr<live::FileTree> tree);
void UseLiveTree(std::shared_ptr<live::FileTree> tree);
Machine ReadLiveTree(std::shared_ptr<live::FileTree> tree);

}  // namespace linux_platform
