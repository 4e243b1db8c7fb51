/*
 * Chooses the machine through the standin platform: a given profile wins, then the profile named
 * by an environment variable, then the live machine at the default root.
 */
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "machine_option.h"
#include "test_harness/control.h"
#include "live/live.h"
#include "profile/profile.h"

namespace fs = std::filesystem;

namespace {

std::string LoadProfile(const std::string& path) {
  std::error_code error;
  // Without this check a folder would reach the profile loader; the error_code overload reports
  // trouble as false instead of throwing.
  if (fs::is_directory(path, error)) return path + ": is a folder, not a profile file";
  try {
    standin::UseMachine(standin::LoadProfileFile(path));
    return "";
  } catch (const standin::ProfileError& e) {
    std::string message = e.what();
    // One line, whatever the parser's message holds.
    for (char& c : message) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    return message;
  }
}

}  // namespace

std::string SelectMachine(const std::optional<std::string>& profile) {
  if (profile) return LoadProfile(*profile);
  const char* chosen = std::getenv(standin::kMachineVariable);
  // A variable that is set but empty counts as not set.
  if (chosen != nullptr && *chosen != '\0') {
    const std::string error = LoadProfile(chosen);
    // The variable's name is added because the user gave no path on the command line that the
    // message could refer to.
    return error.empty() ? "" : error + " (from " + standin::kMachineVariable + ")";
  }
  standin::UseLiveMachine(standin::DefaultLinuxRoot());
  return "";
}

std::string CaptureMachine(std::string& error) {
  error.clear();
  return standin::WriteProfileText(standin::CurrentMachine(), "Captured by velquor capture");
}
