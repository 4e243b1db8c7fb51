// The parts of a machine's model, as the Windows-shaped calls ask for them.
// A profile's machine has them all; the live source reads only those that
// a call asks for.
#pragma once

namespace linux_platform {

enum class ModelArea { System, Storage, Network, Processor, Display, Drives, Wmi, Wlan, Com };

}  // namespace linux_platform
