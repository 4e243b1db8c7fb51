// The live machine: on Linux the stand-in answers, by default, for the
// machine it runs on. Each exported call reads the kernel's files once
// (sysfs, proc, os-release, the PCI ids), below a root folder, into the
// same machine model that profiles fill; the library's code cannot tell
// which source fed it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "standin/machine.h"

namespace standin {

namespace live {
class FileTree;  // standin/src/live/file_tree.h
}

// Environment variable naming the root folder below which the live source
// reads every file ("/" when unset). Tests point it at a fixture tree.
inline constexpr const char* kLinuxRootVariable = "VELQUOR_LINUX_ROOT";

// The root that kLinuxRootVariable names, else "/".
std::string DefaultLinuxRoot();

// Makes the stand-in answer from the live machine below `root`, read anew
// for every exported call (and for every platform call made outside one).
void UseLiveMachine(const std::string& root);
// One complete reading of the live machine below `root`.
Machine ReadLiveMachine(const std::string& root);
// The same over another tree of files (one held in memory, say).
void UseLiveTree(std::shared_ptr<live::FileTree> tree);
Machine ReadLiveTree(std::shared_ptr<live::FileTree> tree);

// How often each file (its path on the machine, below the root) was read
// since the counts were last cleared.
std::map<std::string, uint64_t> LiveFileReads();
void ClearLiveFileReads();

// What the library's exports meet when the machine cannot be set up: the
// profile that VELQUOR_MACHINE names cannot be loaded. Empty when all is
// well. The exports then answer -1 and write nothing.
std::string MachineLoadError();

}  // namespace standin
