/*
 * Feeds JSON profiles to the loader and checks both outcomes. A bad text or an absent file must
 * raise ProfileError, and a good file must yield a Machine with the expected values. UseMachine
 * sets the machine that CurrentMachine reads back, so one test installs a known machine and then
 * watches that a throwing load does not replace it.
 */
#include <gtest/gtest.h>

#include "standin/profile.h"
#include "standin_fixture.h"

namespace {

struct BadProfile {
  const char* text;
  const char* message;  // the whole message, file and key included
};

}  // namespace

TEST(ProfileLoader, RefusesABadProfileNamingTheFileAndTheKey) {
  // The limits are probed one step past their edge: 16 letters where 15 fit, 4294967296 (2^32)
  // against 4294967295, 9 address bytes where 8 fit. Array elements are named by index from 0.
  const BadProfile cases[] = {
      {R"({"sytem": {}})", "bad.json: sytem: unknown key"},
      {R"({"system": {"computer_nam": "PC"}})", "bad.json: system.computer_nam: unknown key"},
      {R"({"system": {"computer_name": 7}})", "bad.json: system.computer_name: expected a string"},
      {R"({"system": {"computer_name": "ABCDEFGHIJKLMNOP"}})",
       "bad.json: system.computer_name: a computer name has at most 15 characters"},
      {R"({"system": {"platform_id": -1}})", "bad.json: system.platform_id: expected an unsigned number"},
      {R"({"system": {"platform_id": 4294967296}})",
       "bad.json: system.platform_id: value 4294967296 is above 4294967295"},
      {R"({"system": []})", "bad.json: system: expected an object"},
      {R"({"network": {"adapters": [{"name": "{A}", "address": "00 1A 2"}]}})",
       "bad.json: network.adapters[0].address: odd number of hexadecimal digits"},
      {R"({"network": {"adapters": [{"name": "{A}", "address": "00 11 22 33 44 55 66 77 88"}]}})",
       "bad.json: network.adapters[0].address: an address has at most 8 bytes"},
      {R"({"network": {"adapters": [{"description": "no name"}]}})", "bad.json: network.adapters[0].name: missing"},
      {R"({"network": {"adapters": [{"name": "{A}", "kind": 1}]}})",
       "bad.json: network.adapters[0].kind: unknown key"},
      {R"([1, 2])", "bad.json: (top): expected an object"},
  };
  for (const BadProfile& c : cases) {
    // A load that returns must be failed by hand, since nothing else would notice it. After a
    // ProfileError the loop goes on to the next case.
    try {
      standin::LoadProfileText(c.text, "bad.json");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const standin::ProfileError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.text;
    }
  }
}

TEST(ProfileLoader, RefusesTextThatIsNotJson) {
  try {
    standin::LoadProfileText("{\"system\": ", "cut.json");
    ADD_FAILURE();
  } catch (const standin::ProfileError& e) {
    // rfind from position 0 can match at the start alone, so this is a prefix test that leaves the
    // parser's own wording open.
    EXPECT_EQ(std::string(e.what()).rfind("cut.json: not valid JSON: ", 0), 0u) << e.what();
  }
  EXPECT_THROW(standin::LoadProfileFile("no-such-profile.json"), standin::ProfileError);
}

TEST(ProfileLoader, AFailedLoadLeavesTheModeledMachineAsItWas) {
  standin::Machine m;
  m.system.computer_name = "KEPT";
  standin::UseMachine(m);
  // The new name is valid and the adapter has no name. The load throws while UseMachine's argument
  // is being evaluated, so that call never takes place.
  EXPECT_THROW(standin::UseMachine(standin::LoadProfileText(
                   R"({"system": {"computer_name": "NEW"}, "network": {"adapters": [{}]}})", "half.json")),
               standin::ProfileError);
  EXPECT_EQ(standin::CurrentMachine().system.computer_name, "KEPT");
}

TEST(ProfileLoader, ReadsTheSampleDesktop) {
  const standin::Machine m = standin::LoadProfileFile(ProfilePath("sample-desktop.json"));
  EXPECT_EQ(m.system.computer_name, "VELQUOR-DESK");
  EXPECT_EQ(m.system.platform_id, 2u);
  // An assertion, because the lines below index both adapters.
  ASSERT_EQ(m.network.adapters.size(), 2u);
  EXPECT_EQ(m.network.adapters[0].address_length, 6u);
  EXPECT_EQ(m.network.adapters[0].address[5], 0x5E);
  EXPECT_EQ(m.network.adapters[1].type, 71u);
}
