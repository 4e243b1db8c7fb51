// The two entries of the replay library (libVelquorReplay.so): a program
// that loads it on purpose makes its exports answer for a machine profile
// or for a Linux tree (a fixture or a copy of another machine's files).
// The product library has neither entry and answers for the machine it
// runs on alone.
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "machine_choice.h"
#include "profile/profile.h"
#include "velquor.h"

namespace {

// One line, at most reasonRoom - 1 bytes and a NUL; nothing at all when
// there is no room or no buffer.
void WriteReason(char* reason, int room, std::string text) {
  if (reason == nullptr || room <= 0) return;
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  const size_t length = std::min(text.size(), static_cast<size_t>(room) - 1);
  std::memcpy(reason, text.data(), length);
  reason[length] = '\0';
}

}  // namespace

extern "C" {

VELQUOR_API int VELQUOR_CALL VelquorReplay_UseProfile(const char* profilePath, char* reason, int reasonRoom) {
  if (profilePath == nullptr || *profilePath == '\0') {
    WriteReason(reason, reasonRoom, "no profile named");
    return -1;
  }
  std::error_code error;
  if (std::filesystem::is_directory(profilePath, error)) {
    WriteReason(reason, reasonRoom, std::string(profilePath) + ": is a folder, not a profile file");
    return -1;
  }
  try {
    linux_platform::UseMachine(linux_platform::LoadProfileFile(profilePath));
    return 0;
  } catch (const linux_platform::ProfileError& e) {
    WriteReason(reason, reasonRoom, e.what());
  } catch (const std::exception& e) {
    WriteReason(reason, reasonRoom, std::string(profilePath) + ": " + e.what());
  }
  return -1;
}

VELQUOR_API int VELQUOR_CALL VelquorReplay_UseLinuxRoot(const char* rootPath, char* reason, int reasonRoom) {
  if (rootPath == nullptr || *rootPath == '\0') {
    WriteReason(reason, reasonRoom, "no root folder named");
    return -1;
  }
  std::error_code error;
  if (!std::filesystem::is_directory(rootPath, error)) {
    WriteReason(reason, reasonRoom, std::string(rootPath) + ": not a folder");
    return -1;
  }
  try {
    linux_platform::UseLiveMachine(rootPath);
    return 0;
  } catch (const std::exception& e) {
    WriteReason(reason, reasonRoom, std::string(rootPath) + ": " + e.what());
  }
  return -1;
}

}  // extern "C"
