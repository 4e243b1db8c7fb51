/*
 * Refuses both options and capture with a one-line error; without an option SelectMachine succeeds
 * and has nothing to set up.
 */
#include "machine_option.h"

std::string SelectMachine(const std::optional<std::string>& profile, const std::optional<std::string>& root) {
  if (profile) {
    return "--machine is only available in the Linux build; on Windows the tool describes this machine";
  }
  if (root) return "--root is only available in the Linux build; on Windows the tool describes this machine";
  return "";
}

std::string CaptureMachine(std::string& error) {
  error = "capture is only available in the Linux build";
  return "";
}
