#include "machine_option.h"

std::string SelectMachine(const std::string&) {
  return "--machine is only available in the Linux build; on Windows the tool describes this machine";
}
std::string DefaultMachineProfile() { return ""; }
bool MachineOptionSupported() { return false; }
