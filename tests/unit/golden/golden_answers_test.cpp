// Every export on every golden machine gives byte for byte the answers
// frozen in answers.inc: the texts and return values callers see, the
// debugger lines, and nothing left acquired.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "golden/golden_answers.h"
#include "golden/golden_machines.h"
#include "platform_fixture.h"

namespace {

std::string Show(const GoldenAnswer& a) {
  std::string out = "result " + std::to_string(a.result) + "\n";
  for (const std::string& t : a.texts) out += "  text [" + t + "]\n";
  for (const std::string& d : a.debug_lines) out += "  debugger [" + d + "]\n";
  out += a.buffers_clean ? "  buffers clean\n" : "  buffers touched\n";
  if (!a.outstanding.empty()) out += "  left acquired: " + a.outstanding + "\n";
  return out;
}

TEST(GoldenAnswers, EveryExportOnEveryMachineAnswersAsFrozen) {
  const std::vector<GoldenAnswer> current = CurrentAnswers();
  if (const char* path = std::getenv("VELQUOR_GOLDEN_WRITE")) {
    std::ofstream(path) << AsTableSource(current);
    GTEST_SKIP() << "wrote the table to " << path;
  }
  const std::vector<GoldenAnswer>& frozen = FrozenAnswers();
  ASSERT_EQ(current.size(), frozen.size());
  for (size_t i = 0; i < current.size(); ++i) {
    EXPECT_TRUE(current[i] == frozen[i]) << frozen[i].exported << " on " << frozen[i].machine << "\nnow:\n"
                                         << Show(current[i]) << "frozen:\n"
                                         << Show(frozen[i]);
  }
}

// No profile is left out of the table.
TEST(GoldenAnswers, CoverEveryProfileFile) {
  std::set<std::string> on_disk;
  const std::filesystem::path root(VELQUOR_PROFILES_DIR);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().extension() == ".json") on_disk.insert(entry.path().lexically_relative(root).generic_string());
  }
  const std::vector<std::string> listed = GoldenProfileFiles();
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), on_disk);
}

}  // namespace
