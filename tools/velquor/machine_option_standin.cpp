#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "machine_option.h"
#include "standin/control.h"
#include "standin/profile.h"

// Where the sample profile lies: in the installed tree, relative to the
// folder of the tool's own executable, and in the source tree of the build.
#ifndef VELQUOR_PROFILES_FROM_BINDIR
#define VELQUOR_PROFILES_FROM_BINDIR "../share/velquor/profiles"
#endif
#ifndef VELQUOR_SOURCE_PROFILES_DIR
#define VELQUOR_SOURCE_PROFILES_DIR ""
#endif

namespace fs = std::filesystem;

namespace {

constexpr const char* kSampleProfile = "sample-desktop.json";

bool IsFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// The installed copy first, so that an installed tool never depends on the
// build's sources; "" when neither copy is there.
std::string SampleProfile() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    const fs::path installed = self.parent_path() / VELQUOR_PROFILES_FROM_BINDIR / kSampleProfile;
    if (IsFile(installed)) return installed.lexically_normal().string();
  }
  const std::string source_dir = VELQUOR_SOURCE_PROFILES_DIR;
  if (!source_dir.empty() && IsFile(fs::path(source_dir) / kSampleProfile)) {
    return (fs::path(source_dir) / kSampleProfile).string();
  }
  return "";
}

std::string LoadProfile(const std::string& path) {
  std::error_code error;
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
  if (chosen != nullptr && *chosen != '\0') {
    const std::string error = LoadProfile(chosen);
    return error.empty() ? "" : error + " (from " + standin::kMachineVariable + ")";
  }
  const std::string sample = SampleProfile();
  if (sample.empty()) return "the sample machine profile is not installed; name one with --machine PROFILE";
  return LoadProfile(sample);
}
