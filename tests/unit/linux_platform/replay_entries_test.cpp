// The replay library's two entries: they choose the machine on purpose,
// and a refusal gives -1 and one bounded line, and leaves the machine as
// it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform_fixture.h"
#include "velquor.h"

namespace {

class ReplayEntries : public PlatformTest {};

// Asks through the library's own entry, so the tests see which machine that library now answers
// for instead of inspecting the model directly.
std::string Name() {
  char name[VELQUOR_COMPUTER_NAME_BUFFER_SIZE];
  EXPECT_EQ(HD_GetComputerName(name), 0);
  return name;
}

TEST_F(ReplayEntries, AProfileOrATreeIsAnsweredFor) {
  char reason[64] = "untouched";
  ASSERT_EQ(VelquorReplay_UseProfile(ProfilePath("sample-desktop.json").c_str(), reason, sizeof reason), 0);
  EXPECT_EQ(Name(), "VELQUOR-DESK");
  char signature[VELQUOR_SIGNATURE_BUFFER_SIZE];
  ASSERT_EQ(HD_Velquor(signature), 0);
  // Pins the signature for the sample profile: a change to the way it is computed, or to profile
  // values it draws on, shows up here.
  EXPECT_STREQ(signature, "4e3280a14f6bebfc2ca330269f53a281");

  const std::string tree = std::string(VELQUOR_LINUX_FIXTURES_DIR) + "/sata-desktop";
  // Replaces the profile's machine with one read from a folder tree. The same reason buffer is
  // passed to both entries, so the check at the end covers both successes.
  ASSERT_EQ(VelquorReplay_UseLinuxRoot(tree.c_str(), reason, sizeof reason), 0);
  EXPECT_EQ(Name(), "VELQUOR-TOWER");
  EXPECT_STREQ(reason, "untouched") << "no reason is written on success";
}

TEST_F(ReplayEntries, ARefusalSaysWhyInOneBoundedLine) {
  // Installs a known machine for the refusals below to leave in place. A null reason with no room
  // is accepted when the call succeeds.
  ASSERT_EQ(VelquorReplay_UseProfile(ProfilePath("sample-desktop.json").c_str(), nullptr, 0), 0);
  const std::string missing = std::string(VELQUOR_PROFILES_DIR) + "/no-such-profile.json";
  // An existing file that is not a folder, which is what the tree entry must tell apart from a
  // missing path.
  const std::string not_json = std::string(VELQUOR_PROFILES_DIR) + "/../README.md";
  struct Case {
    const char* what;
    // Both entries share this signature, so one loop can put each refusal through the same buffer
    // checks.
    int (*entry)(const char*, char*, int);
    const char* path;
    std::string reason;
  } cases[] = {
      {"a missing profile", VelquorReplay_UseProfile, missing.c_str(), missing + ": cannot be read"},
      {"a folder as a profile", VelquorReplay_UseProfile, VELQUOR_PROFILES_DIR,
       std::string(VELQUOR_PROFILES_DIR) + ": is a folder, not a profile file"},
      {"no profile", VelquorReplay_UseProfile, nullptr, "no profile named"},
      {"an empty profile name", VelquorReplay_UseProfile, "", "no profile named"},
      {"a missing tree", VelquorReplay_UseLinuxRoot, missing.c_str(), missing + ": not a folder"},
      {"a file as a tree", VelquorReplay_UseLinuxRoot, not_json.c_str(), not_json + ": not a folder"},
      {"no tree", VelquorReplay_UseLinuxRoot, nullptr, "no root folder named"},
  };
  for (const Case& c : cases) {
    char reason[512];
    // The filler holds no NUL, so the comparison below depends on the entry writing its own
    // terminator.
    std::memset(reason, 'x', sizeof reason);
    EXPECT_EQ(c.entry(c.path, reason, sizeof reason), -1) << c.what;
    EXPECT_EQ(std::string(reason), c.reason) << c.what;
    EXPECT_EQ(Name(), "VELQUOR-DESK") << c.what << ": the machine stays";

    // Cut to the room given, with its NUL; nothing at all without room.
    char small[8];
    std::memset(small, 'x', sizeof small);
    // Room for 5 means four characters and the NUL. "no profile named" becomes "no p", a NUL, and
    // three x's that must survive because they lie beyond the stated room.
    EXPECT_EQ(c.entry(c.path, small, 5), -1) << c.what;
    EXPECT_EQ(std::string(small, 8), c.reason.substr(0, 4) + std::string(1, '\0') + "xxx") << c.what;
    std::memset(small, 'x', sizeof small);
    // With room for one, only the NUL is written.
    EXPECT_EQ(c.entry(c.path, small, 1), -1) << c.what;
    EXPECT_EQ(std::string(small, 2), std::string(1, '\0') + "x") << c.what;
    std::memset(small, 'x', sizeof small);
    // Zero room, negative room and a null buffer still return -1, and the filler checked
    // afterwards shows that none of them wrote a byte.
    EXPECT_EQ(c.entry(c.path, small, 0), -1) << c.what;
    EXPECT_EQ(c.entry(c.path, small, -3), -1) << c.what;
    EXPECT_EQ(c.entry(c.path, nullptr, 64), -1) << c.what;
    EXPECT_EQ(std::string(small, 8), "xxxxxxxx") << c.what;
  }
}

TEST_F(ReplayEntries, AFileThatIsNotAProfileIsNamedWithWhereReadingStopped) {
  char reason[512];
  const std::string not_json = std::string(VELQUOR_PROFILES_DIR) + "/../README.md";
  ASSERT_EQ(VelquorReplay_UseProfile(not_json.c_str(), reason, sizeof reason), -1);
  EXPECT_EQ(std::strchr(reason, '\n'), nullptr) << reason;
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test. The parser's wording after the position is left open.
  EXPECT_EQ(std::string(reason).rfind(not_json + ": line 1, column 1: ", 0), 0u) << reason;
}

}  // namespace
