// Profile texts that the fuzzer found the loader mishandling: each is
// refused as a whole with a ProfileError that names the file, like any
// other bad profile.
#include <gtest/gtest.h>

#include <string>

#include "profile/profile.h"

TEST(ProfileInput, ANumberBeyondTheRangeOfADoubleIsRefusedAsNotValidJson) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"system": {"platform_id": 1E400}})",
       "huge.json: line 1, column 28: not valid JSON in system.platform_id: the number 1E400 is out of range"},
      {R"({"network": {"adapters": [{"name": "{A}", "type": -1e999}]}})",
       "huge.json: line 1, column 51: not valid JSON in network.adapters[0].type: the number -1e999 is out of "
       "range"},
  };
  for (const auto& c : cases) {
    try {
      linux_platform::LoadProfileText(c.text, "huge.json");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const linux_platform::ProfileError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.text;
    }
  }
}
