// One reading keeps what it read: each file of a folder is read from the
// tree once however often it is asked for, in folders of a few files and
// of many (which the reading looks up by name otherwise than the few).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "live/kernel_files.h"
#include "live/memory_file_tree.h"

namespace {

using linux_platform::live::KernelFiles;
using linux_platform::live::NodeKind;

// A tree in memory that counts how often each path is asked what it is.
class CountingTree final : public linux_platform::live::FileTree {
 public:
  explicit CountingTree(std::shared_ptr<MemoryFileTree> tree) : tree_(std::move(tree)) {}
  NodeKind Kind(const std::string& path) override {
    ++kinds_asked[path];
    return tree_->Kind(path);
  }
  bool LinkTarget(const std::string& path, std::string& target) override { return tree_->LinkTarget(path, target); }
  bool ReadFile(const std::string& path, size_t limit, std::string& text) override {
    return tree_->ReadFile(path, limit, text);
  }
  std::optional<std::vector<std::string>> Names(const std::string& path) override { return tree_->Names(path); }
  std::optional<linux_platform::live::SpaceAnswer> Space(const std::string& path) override { return tree_->Space(path); }
  bool IsRunningSystem() const override { return false; }

  std::map<std::string, int> kinds_asked;

 private:
  std::shared_ptr<MemoryFileTree> tree_;
};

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

// Where a link resolves to is known once resolved: the files read in the
// folder it leads to (a device's ids) cost no second question about the
// folder, and read what they would have read.
TEST(KernelFilesMemo, AFolderResolvedToIsNotAskedAboutAgainWhenReadIn) {
  const std::string function = "/sys/devices/pci0000:00/0000:00:03.0";
  auto memory = std::make_shared<MemoryFileTree>();
  memory->AddLink("/sys/class/net/eth0", "../../devices/pci0000:00/0000:00:03.0/net/eth0");
  memory->AddLink(function + "/net/eth0/device", "../../../0000:00:03.0");
  memory->AddFile(function + "/vendor", "0x8086\n");
  memory->AddLink(function + "/net/eth0/vendor_link", "../../vendor");
  auto tree = std::make_shared<CountingTree>(memory);
  KernelFiles files(tree);

  EXPECT_EQ(files.Resolve("/sys/class/net/eth0/device"), function);
  // On the way through the interface's folder, and at the end of the device link.
  EXPECT_EQ(tree->kinds_asked[function], 2);
  const auto& vendor = files.Read(function + "/vendor");
  ASSERT_TRUE(vendor.has_value());
  EXPECT_EQ(std::string_view(*vendor), "0x8086\n");
  EXPECT_FALSE(files.Read(function + "/device").has_value());
  EXPECT_EQ(tree->kinds_asked[function], 2);
  EXPECT_EQ(tree->kinds_asked[function + "/vendor"], 1);

  // A link that resolves to a file leaves its folder to be resolved as any other.
  EXPECT_EQ(files.Resolve(function + "/net/eth0/vendor_link"), function + "/vendor");
  const auto& again = files.Read(function + "/net/eth0/vendor_link");
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(std::string_view(*again), "0x8086\n");
}

}  // namespace
