/*
 * Chooses the machine for the Linux build by handing either a profile or a live tree to
 * linux_platform, and turns whatever machine is current there back into profile text.
 */
#include <filesystem>
#include <system_error>

#include "machine_choice.h"
#include "machine_option.h"
#include "profile/profile.h"

namespace fs = std::filesystem;

namespace {

std::string LoadProfile(const std::string& path) {
  std::error_code error;
  // The error_code overload does not throw; a path that cannot be examined counts as no folder and
  // goes on to the loader.
  if (fs::is_directory(path, error)) return path + ": is a folder, not a profile file";
  try {
    linux_platform::UseMachine(linux_platform::LoadProfileFile(path));
    return "";
  } catch (const linux_platform::ProfileError& e) {
    std::string message = e.what();
    // One line, whatever the parser's message holds.
    for (char& c : message) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    return message;
  }
}

std::string UseRoot(const std::string& root) {
  std::error_code error;
  if (!fs::is_directory(root, error)) return root + ": not a folder";
  linux_platform::UseLiveMachine(root);
  return "";
}

}  // namespace

std::string SelectMachine(const std::optional<std::string>& profile, const std::optional<std::string>& root) {
  if (profile) return LoadProfile(*profile);
  if (root) return UseRoot(*root);
  // With neither option nothing is set, and the library keeps the machine it uses by itself.
  return "";
}

std::string CaptureMachine(std::string& error) {
  // Clears what an earlier call may have left, since the caller takes a non-empty error as
  // failure.
  error.clear();
  return linux_platform::WriteProfileText(linux_platform::CurrentMachine(), "Captured by velquor capture");
}
