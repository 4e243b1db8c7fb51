// The input of the live-tree fuzzers: a small machine laid out as sysfs
// lays it out (a SATA disk, a wired and a wireless PCI adapter, a DRM
// card, mounts, os-release, the PCI ids, the fixture answers of statvfs
// and nl80211), reshaped line by line:
//
//   f PATH<TAB>TEXT   a file (TEXT with \n, \t, \\ and \xHH escapes)
//   l PATH<TAB>TARGET a link, relative or absolute
//   d PATH            a folder
//   e PATH            a file whose reads fail (EIO)
//   z PATH            a file that never ends
//   p PATH            a FIFO or device
//   n COUNT           COUNT more PCI Ethernet interfaces (at most 24)
//
// Each entry replaces what was at its path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "live/memory_file_tree.h"

// The tree of this input: one tree, given the base machine's nodes again
// for every input and then reshaped, so that its buffers stay from input
// to input. It holds until the next input.
const std::shared_ptr<MemoryFileTree>& InputTree(const uint8_t* data, size_t size);
