#include <cstdlib>

#include "machine_option.h"
#include "standin/control.h"
#include "standin/profile.h"

#ifndef VELQUOR_SAMPLE_PROFILE
#define VELQUOR_SAMPLE_PROFILE ""
#endif

std::string SelectMachine(const std::string& profile_path) {
  try {
    standin::UseMachine(standin::LoadProfileFile(profile_path));
    return "";
  } catch (const standin::ProfileError& e) {
    return e.what();
  }
}

std::string DefaultMachineProfile() {
  const char* chosen = std::getenv(standin::kMachineVariable);
  if (chosen != nullptr && *chosen != '\0') return chosen;
  return VELQUOR_SAMPLE_PROFILE;
}

bool MachineOptionSupported() { return true; }
