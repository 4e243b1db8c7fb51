// Which source the calls answer from. The product chooses none and answers
// for the machine it runs on (DefaultSource); the replay entries, the tool
// and the tests choose one on purpose (machine_choice.h).
#pragma once

#include <memory>

namespace linux_platform {

class MachineSource;

// Null until a source is chosen.
std::shared_ptr<const MachineSource> ChosenSource();
// Chooses the source and returns the calls' process state to its start.
void ChooseSource(std::shared_ptr<const MachineSource> source);
// The live machine below "/". Defined above this layer, where the live
// source is known (machine_choice.cpp).
const MachineSource& DefaultSource();

}  // namespace linux_platform
