// The whole modeled machine that the platform layer answers from. Tests build one
// in code or load it from a JSON profile (src/platform/linux/profile/profile.h).
#pragma once

#include "machine/machine_desktop.h"
#include "machine/machine_network.h"
#include "machine/machine_storage.h"
#include "machine/machine_system.h"

namespace linux_platform {

struct Machine {
  SystemModel system;
  StorageModel storage;
  NetworkModel network;
  RegistryModel registry;
  DesktopModel desktop;
};

}  // namespace linux_platform
