// The shipped library keeps nothing from one call to the next: resident
// memory stays within 1 MB over 100,000 calls of each export on the live
// machine (libVelquor.so) and on the virtio VM's tree, and over 10,000 calls
// (100 bytes a call would show) on every other Linux fixture tree (the
// replay library, told the tree). Memory, not time: no figure here is a
// duration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "library_exports.h"

namespace {

constexpr long kAllowedGrowth = 1L << 20;  // 1 MB
constexpr int kLongRun = 100000;
constexpr int kShortRun = 10000;
// The machines of the long runs: this one, and one tree of the fixtures.
bool LongRun(const std::string& machine) { return machine == "live" || machine == "virtio-vm"; }
// Calls before the first measurement: the allocator's pools, the thread's
// tables and the lazily bound symbols reach their size.
constexpr int kWarmUp = 1000;

struct Case {
  std::string machine;  // "live", or a fixture tree's name
  int export_index = 0;
};

void PrintTo(const Case& c, std::ostream* out) { *out << ExportName(c.export_index) << " on " << c.machine; }

std::vector<Case> Cases() {
  std::vector<std::string> machines = {"live"};
  std::vector<std::string> trees;
  for (const auto& entry : std::filesystem::directory_iterator(VELQUOR_LINUX_FIXTURES_DIR)) {
    if (entry.is_directory()) trees.push_back(entry.path().filename().string());
  }
  std::sort(trees.begin(), trees.end());
  machines.insert(machines.end(), trees.begin(), trees.end());
  std::vector<Case> cases;
  for (const std::string& machine : machines) {
    for (int i = 0; i < kExportCount; ++i) cases.push_back({machine, i});
  }
  return cases;
}

LibraryExports LibraryFor(const std::string& machine) {
  if (machine == "live") return LoadLibraryExports(VELQUOR_PRODUCT_LIBRARY);
  LibraryExports replay = LoadLibraryExports(VELQUOR_REPLAY_LIBRARY);
  char reason[256] = "";
  const std::string root = std::string(VELQUOR_LINUX_FIXTURES_DIR) + "/" + machine;
  EXPECT_EQ(replay.use_linux_root(root.c_str(), reason, sizeof reason), 0) << reason;
  return replay;
}

class LibraryMemory : public ::testing::TestWithParam<Case> {};

TEST_P(LibraryMemory, StaysFlatOverManyCalls) {
  const Case& c = GetParam();
  const LibraryExports library = LibraryFor(c.machine);
  for (int i = 0; i < kWarmUp; ++i) ASSERT_EQ(CallExport(library, c.export_index), 0);
  const long before = ResidentBytes();
  ASSERT_GT(before, 0);
  const int calls = LongRun(c.machine) ? kLongRun : kShortRun;
  for (int i = 0; i < calls; ++i) ASSERT_EQ(CallExport(library, c.export_index), 0);
  const long after = ResidentBytes();
  EXPECT_LE(after - before, kAllowedGrowth)
      << ExportName(c.export_index) << " on " << c.machine << ": " << before << " bytes before, " << after
      << " after " << calls << " calls";
}

// The product library has no replay entries.
TEST(LibraryMemory, TheProductLibraryHasNoReplayEntries) {
  const LibraryExports product = LoadLibraryExports(VELQUOR_PRODUCT_LIBRARY);
  EXPECT_EQ(product.use_profile, nullptr);
  EXPECT_EQ(product.use_linux_root, nullptr);
  const LibraryExports replay = LoadLibraryExports(VELQUOR_REPLAY_LIBRARY);
  EXPECT_NE(replay.use_profile, nullptr);
  EXPECT_NE(replay.use_linux_root, nullptr);
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = info.param.machine + "_" + ExportName(info.param.export_index);
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryMachine, LibraryMemory, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
