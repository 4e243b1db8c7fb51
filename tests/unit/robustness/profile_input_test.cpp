// Profile texts that the fuzzer found the loader mishandling: each is
// refused as a whole with a ProfileError that names the file, like any
// other bad profile.
#include <gtest/gtest.h>

#include <string>

#include "standin/profile.h"

TEST(ProfileInput, ANumberBeyondTheRangeOfADoubleIsRefusedAsNotValidJson) {
  const char* texts[] = {
      R"({"system": {"platform_id": 1E400}})",
      R"({"network": {"adapters": [{"name": "{A}", "type": -1e999}]}})",
  };
  for (const char* text : texts) {
    try {
      standin::LoadProfileText(text, "huge.json");
      ADD_FAILURE() << "accepted: " << text;
    } catch (const standin::ProfileError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("huge.json: not valid JSON: ", 0), 0u) << e.what();
    }
  }
}
