// Tests run the library over a machine built in code: each test sets its
// machine, and every test ends with nothing left open or owed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_harness/control.h"

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override { Use(linux_platform::Machine{}); }
  void TearDown() override { EXPECT_EQ(test_harness::Outstanding(), "") << "resources left open"; }

  // Sets the machine and clears the record.
  static void Use(const linux_platform::Machine& machine) { linux_platform::UseMachine(machine); }

  static std::vector<std::string> Names() { return test_harness::CallNames(); }
};

// The profiles shipped in the repository.
inline std::string ProfilePath(const std::string& name) { return std::string(VELQUOR_PROFILES_DIR) + "/" + name; }
