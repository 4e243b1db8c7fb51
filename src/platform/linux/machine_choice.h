// Which machine the calls answer for, chosen on purpose: by the replay
// library's entries, the tool's --machine and --root, the tests and the
// fuzzers. Nobody chooses in the product library, which answers for the
// machine it runs on.
#pragma once

#include <string>

#include "live/live.h"
#include "machine/machine.h"

namespace linux_platform {

// Answers for `machine` from now on, and returns the state that the calls
// change (priority class, COM security, adapters added later) to its start.
void UseMachine(const Machine& machine);
// A copy of the machine being answered for, with every area read.
Machine CurrentMachine();

}  // namespace linux_platform
