// One reading keeps what it read: each file of a folder is read from the
// tree once however often it is asked for, in folders of a few files and
// of many (which the reading looks up by name otherwise than the few).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "live/kernel_files.h"
#include "live/memory_file_tree.h"

namespace {

using linux_platform::live::KernelFiles;

std::string Contents(size_t i) { return "value " + std::to_string(i) + "\n"; }

TEST(KernelFilesMemo, EachFileOfAFolderIsReadOnceHoweverManyTheFolderHolds) {
  for (const size_t count : {size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{40}}) {
    auto tree = std::make_shared<MemoryFileTree>();
    uint64_t bytes = 0;
    for (size_t i = 0; i < count; ++i) {
      tree->AddFile("/run/udev/data/b8:" + std::to_string(i), Contents(i));
      bytes += Contents(i).size();
    }
    tree->AddLink("/run/udev/data/latest", "b8:0");
    KernelFiles files(tree);
    for (int pass = 0; pass < 2; ++pass) {
      for (size_t k = 0; k < count; ++k) {
        // Forwards, then backwards: the folder's files in another order.
        const size_t i = pass == 0 ? k : count - 1 - k;
        const auto& text = files.Read("/run/udev/data/b8:" + std::to_string(i));
        ASSERT_TRUE(text.has_value()) << i << " of " << count;
        EXPECT_EQ(std::string_view(*text), Contents(i)) << i << " of " << count;
      }
      EXPECT_FALSE(files.Read("/run/udev/data/b8:" + std::to_string(count)).has_value()) << count;
      const auto& linked = files.Read("/run/udev/data/latest");
      ASSERT_TRUE(linked.has_value()) << count;
      EXPECT_EQ(std::string_view(*linked), Contents(0)) << count;
      // What the first pass read, and nothing more: the link's file once more, as its own name.
      EXPECT_EQ(tree->bytes_read(), bytes + Contents(0).size()) << count << " on pass " << pass;
    }
  }
}

// A reference to what was read holds while the reading reads more, in
// the same folder and in others.
TEST(KernelFilesMemo, WhatWasReadStaysWhereItIsWhileMoreIsRead) {
  auto tree = std::make_shared<MemoryFileTree>();
  for (size_t i = 0; i < 40; ++i) {
    tree->AddFile("/sys/a/f" + std::to_string(i), Contents(i));
    tree->AddFile("/sys/b" + std::to_string(i) + "/f", Contents(100 + i));
  }
  KernelFiles files(tree);
  std::vector<const std::optional<KernelFiles::Text>*> kept;
  for (size_t i = 0; i < 40; ++i) {
    kept.push_back(&files.Read("/sys/a/f" + std::to_string(i)));
    kept.push_back(&files.Read("/sys/b" + std::to_string(i) + "/f"));
  }
  for (size_t i = 0; i < 40; ++i) {
    ASSERT_TRUE(kept[2 * i]->has_value() && kept[2 * i + 1]->has_value()) << i;
    EXPECT_EQ(std::string_view(**kept[2 * i]), Contents(i));
    EXPECT_EQ(std::string_view(**kept[2 * i + 1]), Contents(100 + i));
    EXPECT_EQ(&files.Read("/sys/a/f" + std::to_string(i)), kept[2 * i]);
  }
}

}  // namespace
