/*
 * Checks how profile text and files become a modeled machine, and what happens when they cannot.
 * Bad texts are loaded under a made-up file name and the complete error message is compared, from
 * the key's path to the line and column for broken JSON. A further test shows that a load that
 * throws leaves the installed machine alone, and the last one reads a sample profile from disk and
 * spot-checks its fields.
 */
#include <gtest/gtest.h>

#include "profile/profile.h"
#include "platform_fixture.h"

namespace {

struct BadProfile {
  const char* text;
  const char* message;  // the whole message, file and key included
};

}  // namespace

TEST(ProfileLoader, RefusesABadProfileNamingTheFileTheKeyAndWhatIsWrong) {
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
      // Not JSON: the line and column where the reading stopped, the key
      // it was in, and what it found there.
      {"{\"system\": ",
       "bad.json: line 1, column 12: not valid JSON in system: the text ends before the document does"},
      {"", "bad.json: line 1, column 1: not valid JSON: the text ends before the document does"},
      {"{\n  \"system\": {\n    \"computer_name\": x\n  }\n}",
       "bad.json: line 3, column 22: not valid JSON in system.computer_name: unexpected 'x'"},
      {R"({"system": {"computer_name": "A",}})",
       "bad.json: line 1, column 34: not valid JSON in system: unexpected '}'"},
      {R"({"network": {"adapters": [{"name": "{A}"}, {"name" "{B}"}]}})",
       "bad.json: line 1, column 52: not valid JSON in network.adapters[1].name: unexpected '\"{B}\"'"},
      {"[1, 2, }", "bad.json: line 1, column 8: not valid JSON in [2]: unexpected '}'"},
      {"{\"system\": {\"computer_name\": \"A\nB\"}}",
       "bad.json: line 1, column 32: not valid JSON in system.computer_name: unexpected byte 0x0A"},
      {"{} x", "bad.json: line 1, column 4: not valid JSON: unexpected 'x'"},
  };
  for (const BadProfile& c : cases) {
    try {
      linux_platform::LoadProfileText(c.text, "bad.json");
      // Reached only when the load did not throw. Without it, a bad profile that was accepted
      // would pass unnoticed, since the comparison sits in the handler.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const linux_platform::ProfileError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.text;
    }
  }
  EXPECT_THROW(linux_platform::LoadProfileFile("no-such-profile.json"), linux_platform::ProfileError);
}

TEST(ProfileLoader, AFailedLoadLeavesTheModeledMachineAsItWas) {
  linux_platform::Machine m;
  m.system.computer_name = "KEPT";
  linux_platform::UseMachine(m);
  // The new name is valid and comes before the faulty adapter, which has no name. A loader that
  // wrote into the current machine as it read would leave "NEW" behind. Here the exception leaves
  // while the argument is still being evaluated, so the outer UseMachine is not called.
  EXPECT_THROW(linux_platform::UseMachine(linux_platform::LoadProfileText(
                   R"({"system": {"computer_name": "NEW"}, "network": {"adapters": [{}]}})", "half.json")),
               linux_platform::ProfileError);
  EXPECT_EQ(linux_platform::CurrentMachine().system.computer_name, "KEPT");
}

TEST(ProfileLoader, ReadsTheSampleDesktop) {
  const linux_platform::Machine m = linux_platform::LoadProfileFile(ProfilePath("sample-desktop.json"));
  EXPECT_EQ(m.system.computer_name, "VELQUOR-DESK");
  EXPECT_EQ(m.system.platform_id, 2u);
  // Stops the test on a wrong count, because the lines below index both adapters.
  ASSERT_EQ(m.network.adapters.size(), 2u);
  EXPECT_EQ(m.network.adapters[0].address_length, 6u);
  // Index 5 is the last byte of the six-byte address, so a shortened or shifted address would show
  // here.
  EXPECT_EQ(m.network.adapters[0].address[5], 0x5E);
  EXPECT_EQ(m.network.adapters[1].type, 71u);
}
