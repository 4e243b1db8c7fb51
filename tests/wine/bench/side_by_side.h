// Two builds of the library in one process, each export beside the other
// and beside its own calls replayed by the host (floor_calls.h), on three
// states of the network registry: Wine's own (no network keys), the connection keys Windows has
// (every adapter a wired PCI connection), and a class key of driver
// instances with no PCI connection, where the signature's fallback asks
// about each adapter. For each state it also checks that both builds give
// the same answers: return values, texts and debugger lines.
#pragma once

#include "velquor_library.h"

// `class_subkeys`: the size of the class key in the fallback state. False
// when the prefix has network keys already or they cannot be written, or
// when an answer differs.
bool RunSideBySide(const VelquorLibrary& now, const VelquorLibrary& before, int class_subkeys, int rounds);
