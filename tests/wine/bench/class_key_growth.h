// HD_Velquor on the real registry as the network adapter class key grows.
//
// Where no adapter's connection is a PCI device (Wine's registry has no
// network connection keys), the signature's fallback asks about each
// adapter's driver instance, and one reading of the class key answers
// every question. This
// fills the class key with driver instances of other devices, times the
// signature at each size and removes the key again; it refuses to touch a
// class key that is there already.
#pragma once

#include <vector>

#include "velquor_library.h"

// Prints a Markdown table; false when the class key could not be made or
// was there before.
bool RunClassKeyGrowth(const VelquorLibrary& velquor, const std::vector<int>& sizes, int rounds);
