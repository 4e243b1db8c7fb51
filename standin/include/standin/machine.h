// The whole modeled machine that the stand-in answers from. Tests build one
// in code or load it from a JSON profile (standin/include/standin/profile.h).
#pragma once

#include "standin/machine_desktop.h"
#include "standin/machine_network.h"
#include "standin/machine_storage.h"
#include "standin/machine_system.h"

namespace standin {

struct Machine {
  SystemModel system;
  StorageModel storage;
  NetworkModel network;
  RegistryModel registry;
  DesktopModel desktop;
};

}  // namespace standin
