// The tree held in memory that the hostile-tree tests, the fuzzer and the
// benchmarks read the live source through: what it answers about each
// kind of node, how it counts the paths it was asked about that were not
// resolved first, what a copy shares, and folders of many entries.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "live/memory_file_tree.h"

namespace {

using linux_platform::live::NodeKind;

// A small machine's corner: a folder with files and a link, and a sibling
// whose name begins with the first one's.
MemoryFileTree Corner() {
  MemoryFileTree tree;
  tree.AddFile("/sys/class/net/eth0/address", "00:1a:2b:3c:4d:5e\n");
  tree.AddFile("/sys/class/net/eth0/type", "1\n");
  tree.AddLink("/sys/class/net/eth0/device", "../../../0000:00:1f.6");
  tree.AddFile("/sys/class/net0/type", "2\n");
  tree.AddFolder("/sys/devices");
  return tree;
}

TEST(MemoryFileTree, AnswersEachKindOfNodeAndReadsWithinTheLimit) {
  MemoryFileTree tree = Corner();
  tree.AddFailingFile("/sys/class/net/eth0/flags");
  tree.AddEndlessFile("/sys/class/net/eth0/carrier");
  tree.AddSpecial("/dev/zero");
  struct Case {
    const char* path;
    NodeKind kind;
  };
  for (const Case& c : {Case{"/", NodeKind::Folder}, Case{"/sys/class/net/eth0", NodeKind::Folder},
                        Case{"/sys/class/net/eth0/address", NodeKind::File}, Case{"/sys/class/net/eth0/flags", NodeKind::File},
                        Case{"/sys/class/net/eth0/carrier", NodeKind::File}, Case{"/sys/class/net/eth0/device", NodeKind::Link},
                        Case{"/dev/zero", NodeKind::Special}, Case{"/sys/class/net/eth1", NodeKind::Missing},
                        Case{"/sys/class/net/eth0/address/x", NodeKind::Missing}, Case{"/sys/class/net/eth0/device/vendor", NodeKind::Missing},
                        Case{"/sys/class/net0/type", NodeKind::File}, Case{"/sys/class/ne", NodeKind::Missing}}) {
    EXPECT_EQ(tree.Kind(c.path), c.kind) << c.path;
  }
  EXPECT_EQ(tree.LinkTarget("/sys/class/net/eth0/device"), "../../../0000:00:1f.6");
  EXPECT_EQ(tree.LinkTarget("/sys/class/net/eth0/type"), std::nullopt);

  EXPECT_EQ(tree.ReadFile("/sys/class/net/eth0/address", 18), "00:1a:2b:3c:4d:5e\n");
  EXPECT_EQ(tree.bytes_read(), 18u);
  EXPECT_EQ(tree.ReadFile("/sys/class/net/eth0/address", 17), std::nullopt);
  EXPECT_EQ(tree.last_read_limit(), 17u);
  for (const char* unreadable : {"/sys/class/net/eth0/flags", "/sys/class/net/eth0/carrier", "/dev/zero",
                                 "/sys/class/net/eth0/device", "/sys/class/net/eth0", "/sys/class/net/eth1"}) {
    EXPECT_EQ(tree.ReadFile(unreadable, 1u << 30), std::nullopt) << unreadable;
  }
  EXPECT_EQ(tree.bytes_read(), 18u);  // an endless file hands out nothing
  EXPECT_EQ(tree.Names("/sys/class/net/eth0"),
            (std::vector<std::string>{"address", "type", "device", "flags", "carrier"}));
  EXPECT_EQ(tree.Names("/sys/class/net/eth0/type"), std::nullopt);
}

TEST(MemoryFileTree, CountsEveryPathAskedAboutThatIsNotResolved) {
  MemoryFileTree tree = Corner();
  tree.AddFile("/a//b", "made through an empty name\n");  // a tree may hold what no resolved path names
  struct Case {
    const char* path;
    bool resolved;
    NodeKind kind;
  };
  // In an order in which each path shares a folder with the one before, so
  // that a walk resumed from the last one still judges every name.
  for (const Case& c : {Case{"/sys/class/net/eth0/type", true, NodeKind::File},
                        Case{"/sys/class/net/eth0/./type", false, NodeKind::Missing},
                        Case{"/sys/class/net/eth0/../net0", false, NodeKind::Missing},
                        Case{"/sys/class/net/eth0/", false, NodeKind::Missing},
                        Case{"/sys/class/net/eth0", true, NodeKind::Folder},
                        Case{"/sys/class//net/eth0", false, NodeKind::Missing},
                        Case{"/sys/class/net/eth0/address", true, NodeKind::File},
                        Case{"/sys/missing/../class", false, NodeKind::Missing},
                        Case{"/sys/missing/.hidden/..more", true, NodeKind::Missing},
                        Case{"/a//b", false, NodeKind::File},
                        Case{"/a/.", false, NodeKind::Missing},
                        Case{"/", true, NodeKind::Folder},
                        Case{"//", false, NodeKind::Missing},
                        Case{"", false, NodeKind::Missing},
                        Case{"sys/class", false, NodeKind::Missing},
                        Case{"/sys/class/net0/type", true, NodeKind::File}}) {
    const uint64_t before = tree.unresolved_paths();
    EXPECT_EQ(tree.Kind(c.path), c.kind) << c.path;
    EXPECT_EQ(tree.unresolved_paths() - before, c.resolved ? 0u : 1u) << c.path;
  }
}

TEST(MemoryFileTree, AChangeAfterAQuestionIsSeenByTheNext) {
  MemoryFileTree tree = Corner();
  EXPECT_EQ(tree.Kind("/sys/class/net/eth0/type"), NodeKind::File);
  tree.AddFile("/sys/class/net", "a file where the folder was\n");
  EXPECT_EQ(tree.Kind("/sys/class/net/eth0/type"), NodeKind::Missing);
  EXPECT_EQ(tree.Kind("/sys/class/net"), NodeKind::File);
  tree.AddFile("/sys/class/net/eth0/type", "1\n");  // a file on the way becomes a folder again
  EXPECT_EQ(tree.Kind("/sys/class/net"), NodeKind::Folder);
  EXPECT_EQ(tree.Names("/sys/class/net/eth0"), (std::vector<std::string>{"type"}));
  EXPECT_EQ(tree.Kind("/sys/class/net0/type"), NodeKind::File);
}

TEST(MemoryFileTree, AnswersAlikeInAnyOrderOfQuestions) {
  // The live source asks about each folder on the way to a path, then
  // about the path, then about its siblings and its device's folder.
  MemoryFileTree tree = Corner();
  const std::vector<std::pair<const char*, NodeKind>> answers = {
      {"/sys/class/net/eth0/address", NodeKind::File}, {"/sys", NodeKind::Folder},
      {"/sys/class", NodeKind::Folder},                {"/sys/class/net", NodeKind::Folder},
      {"/sys/class/net/eth0", NodeKind::Folder},       {"/sys/class/net/eth0/type", NodeKind::File},
      {"/sys/class/net0", NodeKind::Folder},           {"/sys/class/net/eth0/device", NodeKind::Link},
      {"/sys/class/ne", NodeKind::Missing},            {"/sys/devices", NodeKind::Folder},
      {"/sys/class/net/eth0/address", NodeKind::File}, {"/sys/class/net0/type", NodeKind::File}};
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < answers.size(); ++i) {
      // Forwards, then backwards.
      const auto& [path, kind] = answers[pass == 0 ? i : answers.size() - 1 - i];
      EXPECT_EQ(tree.Kind(path), kind) << path << " on pass " << pass;
    }
  }
  EXPECT_EQ(tree.unresolved_paths(), 0u);
}

TEST(MemoryFileTree, ACopySharesNothingThatEitherChanges) {
  MemoryFileTree original = Corner();
  EXPECT_EQ(original.Kind("/sys/class/net/eth0/type"), NodeKind::File);
  MemoryFileTree copy(original);
  copy.AddFile("/sys/class/net/eth0/type", "772\n");
  copy.AddLink("/sys/class/net/lo", "../../devices/virtual/net/lo");
  original.AddFile("/sys/devices/new", "\n");

  EXPECT_EQ(original.ReadFile("/sys/class/net/eth0/type", 100), "1\n");
  EXPECT_EQ(copy.ReadFile("/sys/class/net/eth0/type", 100), "772\n");
  EXPECT_EQ(original.Names("/sys/class/net"), (std::vector<std::string>{"eth0"}));
  EXPECT_EQ(copy.Names("/sys/class/net"), (std::vector<std::string>{"eth0", "lo"}));
  EXPECT_EQ(original.Kind("/sys/devices/new"), NodeKind::File);
  EXPECT_EQ(copy.Kind("/sys/devices/new"), NodeKind::Missing);
  // What neither changed, both still answer.
  EXPECT_EQ(copy.ReadFile("/sys/class/net/eth0/address", 100), "00:1a:2b:3c:4d:5e\n");
  EXPECT_EQ(original.ReadFile("/sys/class/net0/type", 100), "2\n");
}

TEST(MemoryFileTree, ATreeAssignedAnotherAnswersAsThatOneWhateverItWalkedBefore) {
  const MemoryFileTree original = Corner();
  MemoryFileTree tree = Corner();
  tree.AddFile("/sys/class/net/eth0/type", "772\n");
  tree.AddFolder("/sys/devices/new");
  // Walks and counts of its own: the last path found, an unresolved path, a read.
  EXPECT_EQ(tree.ReadFile("/sys/class/net/eth0/type", 100), "772\n");
  EXPECT_EQ(tree.Kind("/sys/devices/new"), NodeKind::Folder);
  EXPECT_EQ(tree.Kind("/sys/class/../class"), NodeKind::Missing);
  ASSERT_EQ(tree.unresolved_paths(), 1u);

  tree = original;
  EXPECT_EQ(tree.unresolved_paths(), 0u);
  EXPECT_EQ(tree.bytes_read(), 0u);
  EXPECT_EQ(tree.last_read_limit(), 0u);
  EXPECT_EQ(tree.ReadFile("/sys/class/net/eth0/type", 100), "1\n");
  EXPECT_EQ(tree.Kind("/sys/devices/new"), NodeKind::Missing);
  EXPECT_EQ(tree.Names("/sys/class/net"), (std::vector<std::string>{"eth0"}));
  // And it changes apart from the one it was assigned.
  tree.AddFile("/sys/class/net/eth0/type", "776\n");
  MemoryFileTree again(original);
  EXPECT_EQ(again.ReadFile("/sys/class/net/eth0/type", 100), "1\n");
  EXPECT_EQ(tree.ReadFile("/sys/class/net/eth0/type", 100), "776\n");
}

TEST(MemoryFileTree, AFolderCopiedFromAnotherTreeAnswersAlikeAndChangesApart) {
  const MemoryFileTree from = Corner();
  MemoryFileTree tree;
  tree.AddFile("/sys/devices/eth0", "a file the folder replaces\n");
  tree.AddCopy("/sys/devices/eth0", from, "/sys/class/net/eth0");
  tree.AddCopy("/sys/devices/nowhere", from, "/sys/class/net/eth1");
  tree.AddCopy("/sys/devices/nowhere2", from, "/sys/class/net/eth0/type/below");

  EXPECT_EQ(tree.Names("/sys/devices/eth0"), (std::vector<std::string>{"address", "type", "device"}));
  EXPECT_EQ(tree.ReadFile("/sys/devices/eth0/address", 100), "00:1a:2b:3c:4d:5e\n");
  EXPECT_EQ(tree.LinkTarget("/sys/devices/eth0/device"), "../../../0000:00:1f.6");
  EXPECT_EQ(tree.Names("/sys/devices"), (std::vector<std::string>{"eth0"}));
  tree.AddFile("/sys/devices/eth0/address", "02:00:00:00:00:01\n");
  EXPECT_EQ(tree.ReadFile("/sys/devices/eth0/address", 100), "02:00:00:00:00:01\n");
  MemoryFileTree unchanged(from);
  EXPECT_EQ(unchanged.ReadFile("/sys/class/net/eth0/address", 100), "00:1a:2b:3c:4d:5e\n");
}

TEST(MemoryFileTree, AFolderOfManyEntriesKeepsThemInTheOrderMadeAndFindsEach) {
  MemoryFileTree tree;
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) {
    names.push_back("wlan" + std::to_string(i));
    tree.AddFile("/sys/class/net/" + names.back() + "/ifindex", std::to_string(i + 2) + "\n");
  }
  tree.AddLink("/sys/class/net/wlan500", "../../devices/virtual/net/wlan500");  // replaced where it stands
  EXPECT_EQ(tree.Names("/sys/class/net"), names);
  for (int i = 0; i < 1000; ++i) {
    if (i == 500) continue;
    EXPECT_EQ(tree.ReadFile("/sys/class/net/" + names[i] + "/ifindex", 100), std::to_string(i + 2) + "\n") << names[i];
  }
  EXPECT_EQ(tree.Kind("/sys/class/net/wlan500"), NodeKind::Link);
  EXPECT_EQ(tree.Kind("/sys/class/net/wlan1000"), NodeKind::Missing);
  EXPECT_EQ(tree.Kind("/sys/class/net/wlan"), NodeKind::Missing);

  MemoryFileTree copy(tree);
  copy.AddFile("/sys/class/net/wlan1000/ifindex", "1002\n");
  EXPECT_EQ(copy.Kind("/sys/class/net/wlan1000/ifindex"), NodeKind::File);
  EXPECT_EQ(copy.Kind("/sys/class/net/wlan999/ifindex"), NodeKind::File);
  EXPECT_EQ(tree.Kind("/sys/class/net/wlan1000"), NodeKind::Missing);
  EXPECT_EQ(copy.Names("/sys/class/net")->size(), 1001u);
}

}  // namespace

TEST(MemoryFileTree, NamesThatDifferInAnyOneByteAreToldApart) {
  // Names are compared a word at a time, the last word read where it
  // ends: a difference in any byte, of a name shorter or longer than a
  // word, must show. Each name is a file in one folder, and a folder of
  // its own in another, so that both the last name and a folder on the
  // way are compared.
  for (size_t length = 1; length <= 24; ++length) {
    const std::string name(length, 'n');
    MemoryFileTree tree;
    tree.AddFile("/one/" + name, "x");
    tree.AddFile("/two/" + name + "/f", "x");
    for (size_t at = 0; at < length; ++at) {
      std::string other = name;
      other[at] = 'm';
      EXPECT_EQ(tree.Kind("/one/" + other), NodeKind::Missing) << length << " " << at;
      EXPECT_EQ(tree.Kind("/two/" + other + "/f"), NodeKind::Missing) << length << " " << at;
      EXPECT_EQ(tree.Kind("/one/" + name), NodeKind::File) << length << " " << at;
      EXPECT_EQ(tree.Kind("/two/" + name + "/f"), NodeKind::File) << length << " " << at;
    }
  }
}

TEST(MemoryFileTree, ReadsAFileThroughItsLinksAsChrootWould) {
  MemoryFileTree tree;
  tree.AddFile("/sys/devices/pci0000:00/0000:00:1f.6/net/eth0/address", "00:1a:2b:3c:4d:5e\n");
  tree.AddLink("/sys/class/net/eth0", "../../devices/pci0000:00/0000:00:1f.6/net/eth0");
  tree.AddLink("/sys/class/net/abs", "/sys/class/net/eth0");
  tree.AddLink("/sys/class/net/up", "../../../../../../sys/class/net/eth0");  // climbs past the root
  tree.AddLink("/sys/class/net/out", "../../../../etc");
  tree.AddFile("/etc/address", "root\n");
  tree.AddLink("/sys/class/net/loop", "loop");
  tree.AddLink("/sys/class/net/hop1", "eth0");
  tree.AddLink("/sys/class/net/hop2", "hop1");
  tree.AddLink("/sys/class/net/empty", "");
  tree.AddFile("/sys/class/net/file", "x");
  tree.AddFailingFile("/sys/class/net/failing/address");
  tree.AddEndlessFile("/sys/class/net/endless/address");
  tree.AddSpecial("/sys/class/net/fifo/address");
  const std::string address = "00:1a:2b:3c:4d:5e\n";
  struct Case {
    const char* path;
    int most_links;
    std::optional<std::string> text;
  };
  for (const Case& c : {
           Case{"/sys/class/net/eth0/address", 1, address},
           Case{"/sys/class/net/abs/address", 2, address},
           Case{"/sys/class/net/abs/address", 1, std::nullopt},  // the second link is one too many
           Case{"/sys/class/net/up/address", 2, address},
           Case{"/sys/class/net/hop2/address", 3, address},
           Case{"/sys/class/net/hop2/address", 2, std::nullopt},
           Case{"//sys/./class/net//eth0/../eth0/address", 2, address},
           Case{"/sys/class/net/out/address", 1, "root\n"},  // ../ of the root is the root: /etc
           Case{"/sys/class/net/loop/address", 40, std::nullopt},
           Case{"/sys/class/net/empty/address", 40, std::nullopt},
           Case{"/sys/class/net/file/address", 40, std::nullopt},
           Case{"/sys/class/net/failing/address", 40, std::nullopt},
           Case{"/sys/class/net/endless/address", 40, std::nullopt},
           Case{"/sys/class/net/fifo/address", 40, std::nullopt},
           Case{"/sys/class/net/eth0", 40, std::nullopt},
           Case{"/sys/class/net/eth9/address", 40, std::nullopt},
       }) {
    EXPECT_EQ(tree.ReadFollowingLinks(c.path, 64, c.most_links), c.text) << c.path << " " << c.most_links;
  }
  EXPECT_EQ(tree.ReadFollowingLinks("/sys/class/net/eth0/address", address.size() - 1, 1), std::nullopt);
  // A resolution of its own: the tree counts it as no read and no question.
  EXPECT_EQ(tree.bytes_read(), 0u);
  EXPECT_EQ(tree.unresolved_paths(), 0u);
}
