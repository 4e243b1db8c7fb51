// The live source under trees built to attack it: links that lead out of
// the root, the same root spelled several ways, facts that cannot be read
// (a read error, an empty or endless file, a FIFO), and many interfaces.
// Each tree is built twice where the disk can hold it: in memory, and as
// real files and links in a temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "live/kernel_files.h"
#include "live/live_answers.h"
#include "live/memory_file_tree.h"
#include "live/live.h"
#include "platform_fixture.h"
#include "velquor.h"

namespace fs = std::filesystem;

namespace {

// One entry of a tree: what it is, where, and its text (a file's contents,
// a link's target).
enum class Entry { File, Link, Fifo, Failing, Endless };
struct Node {
  Entry entry;
  std::string path;
  std::string text;
};
using Tree = std::vector<Node>;

std::shared_ptr<MemoryFileTree> InMemory(const Tree& tree) {
  auto memory = std::make_shared<MemoryFileTree>();
  for (const Node& n : tree) {
    switch (n.entry) {
      case Entry::File: memory->AddFile(n.path, n.text); break;
      case Entry::Link: memory->AddLink(n.path, n.text); break;
      case Entry::Fifo: memory->AddSpecial(n.path); break;
      case Entry::Failing: memory->AddFailingFile(n.path); break;
      case Entry::Endless: memory->AddEndlessFile(n.path); break;
    }
  }
  return memory;
}

// A temporary folder holding a tree, removed with it.
class FolderTree {
 public:
  FolderTree() {
    char pattern[] = "velquor-hostile-XXXXXX";
    const std::string base = (fs::temp_directory_path() / pattern).string();
    std::vector<char> name(base.begin(), base.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) std::abort();
    root_ = name.data();
  }
  ~FolderTree() {
    std::error_code error;
    fs::remove_all(root_, error);
  }
  FolderTree(const FolderTree&) = delete;
  FolderTree& operator=(const FolderTree&) = delete;

  // False for the entries a disk cannot hold (read errors, endless files).
  bool Write(const Tree& tree) {
    for (const Node& n : tree) {
      const fs::path at = root_ + n.path;
      fs::create_directories(at.parent_path());
      switch (n.entry) {
        case Entry::File: std::ofstream(at, std::ios::binary) << n.text; break;
        case Entry::Link: fs::create_symlink(n.text, at); break;
        case Entry::Fifo:
          if (::mkfifo(at.c_str(), 0600) != 0) return false;
          break;
        case Entry::Failing:
        case Entry::Endless: return false;
      }
    }
    return true;
  }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
};

// What the tree gives, read in memory and, where it can be, from disk: the
// two must agree.
template <typename Answer>
void ExpectBothTrees(const Tree& tree, const std::function<Answer()>& ask, const Answer& want) {
  const auto memory = InMemory(tree);
  linux_platform::UseLiveTree(memory);
  EXPECT_EQ(ask(), want) << "in memory";
  EXPECT_EQ(memory->unresolved_paths(), 0u);
  FolderTree folder;
  if (folder.Write(tree)) {
    linux_platform::UseLiveMachine(folder.root());
    EXPECT_EQ(ask(), want) << "on disk";
  }
}

std::string ComputerName() {
  char name[VELQUOR_COMPUTER_NAME_BUFFER_SIZE] = {};
  HD_GetComputerName(name);
  return name;
}

std::string Mac() {
  char mac[VELQUOR_MAC_BUFFER_SIZE] = {};
  HD_GetMACAddr(mac);
  return mac;
}

class HostileTree : public PlatformTest {};

struct LinkCase {
  const char* what;
  Tree tree;
  std::string name;  // what HD_GetComputerName answers
};

const char kHostName[] = "/proc/sys/kernel/hostname";

TEST_F(HostileTree, EveryLinkIsResolvedInsideTheRootAsChrootWould) {
  const Node inner_passwd{Entry::File, "/etc/passwd", "inside:x:0:0\n"};
  const LinkCase cases[] = {
      {"a plain host name", {{Entry::File, kHostName, "desk.example\n"}}, "DESK"},
      {"an absolute link reads the tree's own file", {{Entry::Link, kHostName, "/etc/passwd"}, inner_passwd},
       "INSIDE:X:0:0"},
      {"an absolute link to a file the tree lacks", {{Entry::Link, kHostName, "/etc/passwd"}}, ""},
      {"a relative link climbing past the root stops at it",
       {{Entry::Link, kHostName, "../../../../../../../etc/passwd"}, inner_passwd}, "INSIDE:X:0:0"},
      {"a relative link climbing past the root, to a file the tree lacks",
       {{Entry::Link, kHostName, "../../../../../../../etc/passwd"}}, ""},
      {"a folder on the way links out of the root",
       {{Entry::Link, "/proc/sys", "/etc"}, {Entry::File, "/etc/kernel/hostname", "within\n"}}, "WITHIN"},
      {"a folder on the way links to the host's root", {{Entry::Link, "/proc/sys", "../../../../../../.."},
                                                         {Entry::File, "/kernel/hostname", "top\n"}}, "TOP"},
      {"two links leading to each other", {{Entry::Link, kHostName, "hostname2"},
                                           {Entry::Link, "/proc/sys/kernel/hostname2", "hostname"}}, ""},
      {"a link to itself", {{Entry::Link, kHostName, "hostname"}}, ""},
      {"a link to the root folder", {{Entry::Link, kHostName, "/"}}, ""},
      {"a file taken for a folder", {{Entry::Link, kHostName, "/etc/passwd/.."}, inner_passwd}, ""},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectBothTrees<std::string>(c.tree, ComputerName, c.name);
  }
}

TEST_F(HostileTree, ALinkLoopLongerThanTheKernelFollowsIsNoFile) {
  // The host name's link, then a chain of `chain` links to a file: 40 links
  // in all are followed, as the kernel follows them; a 41st is a loop.
  for (const auto& [chain, name] : {std::pair{39, std::string("END")}, std::pair{40, std::string()}}) {
    SCOPED_TRACE(chain);
    Tree tree = {{Entry::Link, kHostName, "/l/0"}, {Entry::File, "/l/" + std::to_string(chain), "end\n"}};
    for (int i = 0; i < chain; ++i) tree.push_back({Entry::Link, "/l/" + std::to_string(i), std::to_string(i + 1)});
    ExpectBothTrees<std::string>(tree, ComputerName, name);
  }
}

// A PCI wired interface eth0 whose address file the case chooses, and a
// PCI wireless wlan0 whose address reads well.
Tree TwoAdapters(const Node& eth0_address) {
  const std::string eth0 = "/sys/devices/pci0000:00/0000:00:1f.6/net/eth0";
  const std::string wlan0 = "/sys/devices/pci0000:00/0000:00:14.3/net/wlan0";
  Tree tree = {
      {Entry::Link, "/sys/class/net/eth0", "../../devices/pci0000:00/0000:00:1f.6/net/eth0"},
      {Entry::Link, eth0 + "/device", "../../../0000:00:1f.6"},
      {Entry::File, eth0 + "/ifindex", "2\n"},
      {Entry::File, eth0 + "/type", "1\n"},
      {Entry::Link, "/sys/class/net/wlan0", "../../devices/pci0000:00/0000:00:14.3/net/wlan0"},
      {Entry::Link, wlan0 + "/device", "../../../0000:00:14.3"},
      {Entry::Link, wlan0 + "/phy80211", "../../ieee80211/phy0"},
      {Entry::File, "/sys/devices/pci0000:00/0000:00:14.3/ieee80211/phy0/index", "0\n"},
      {Entry::File, wlan0 + "/ifindex", "3\n"},
      {Entry::File, wlan0 + "/type", "1\n"},
      {Entry::File, wlan0 + "/address", "a0:b1:c2:d3:e4:f5\n"},
  };
  Node address = eth0_address;
  address.path = eth0 + "/address";
  tree.push_back(address);
  return tree;
}

struct AddressCase {
  const char* what;
  Node address;  // its path is filled in
  std::string mac;
  std::vector<std::string> adapters;  // their descriptions, in order
};

std::vector<std::string> AdapterDescriptions() {
  std::vector<std::string> names;
  for (const auto& adapter : linux_platform::CurrentMachine().network.adapters) names.push_back(adapter.description);
  return names;
}

TEST_F(HostileTree, AnAddressThatCannotBeReadLeavesItsAdapterOutRatherThanGivingZeros) {
  const AddressCase cases[] = {
      {"an address that reads", {Entry::File, "", "00:1a:2b:3c:4d:5e\n"}, "00-1A-2B-3C-4D-5E", {"eth0", "wlan0"}},
      {"a read error (EIO)", {Entry::Failing, "", ""}, "A0-B1-C2-D3-E4-F5", {"wlan0"}},
      {"an empty file", {Entry::File, "", ""}, "A0-B1-C2-D3-E4-F5", {"wlan0"}},
      {"NUL bytes", {Entry::File, "", std::string(4096, '\0')}, "A0-B1-C2-D3-E4-F5", {"wlan0"}},
      {"an endless file", {Entry::Endless, "", ""}, "A0-B1-C2-D3-E4-F5", {"wlan0"}},
      {"a FIFO nobody writes to", {Entry::Fifo, "", ""}, "A0-B1-C2-D3-E4-F5", {"wlan0"}},
      {"a link to the host's /dev/zero", {Entry::Link, "", "/dev/zero"}, "A0-B1-C2-D3-E4-F5", {"wlan0"}},
      {"a link to a folder", {Entry::Link, "", "."}, "A0-B1-C2-D3-E4-F5", {"wlan0"}},
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectBothTrees<std::string>(TwoAdapters(c.address), Mac, c.mac);
    ExpectBothTrees<std::vector<std::string>>(TwoAdapters(c.address), AdapterDescriptions, c.adapters);
  }
}

TEST_F(HostileTree, AnInterfaceWithoutAHardwareAddressByNatureIsStillListed) {
  // A tunnel: the kernel writes an empty line, and there is no device.
  Tree tree = TwoAdapters({Entry::File, "", "00:1a:2b:3c:4d:5e\n"});
  tree.push_back({Entry::File, "/sys/devices/virtual/net/tun0/ifindex", "4\n"});
  tree.push_back({Entry::File, "/sys/devices/virtual/net/tun0/type", "65534\n"});
  tree.push_back({Entry::File, "/sys/devices/virtual/net/tun0/address", "\n"});
  tree.push_back({Entry::Link, "/sys/class/net/tun0", "../../devices/virtual/net/tun0"});
  linux_platform::UseLiveTree(InMemory(tree));
  const linux_platform::Machine m = linux_platform::CurrentMachine();
  ASSERT_EQ(m.network.adapters.size(), 3u);
  EXPECT_EQ(m.network.adapters[2].description, "tun0");
  EXPECT_EQ(m.network.adapters[2].address_length, 0u);
  EXPECT_EQ(Mac(), "00-1A-2B-3C-4D-5E");
}

// A file longer than its limit is absent: one that never ends is asked for
// with the limit (so that a tree reads at most one byte past it), and a
// file of exactly the limit is read whole where one a byte longer is not,
// in memory and on disk.
TEST_F(HostileTree, AFileLongerThanItsLimitIsAbsent) {
  using linux_platform::live::KernelFiles;
  auto endless = InMemory({{Entry::Endless, kHostName, ""}});
  KernelFiles endless_files(endless);
  EXPECT_FALSE(endless_files.Read(kHostName).has_value());
  EXPECT_EQ(endless->last_read_limit(), KernelFiles::kSmallFileLimit);
  EXPECT_EQ(endless->bytes_read(), 0u);

  const size_t limit = KernelFiles::kSmallFileLimit;
  const Tree sizes = {{Entry::File, "/at-limit", std::string(limit, 'a')},
                      {Entry::File, "/past-limit", std::string(limit + 1, 'b')}};
  FolderTree folder;
  ASSERT_TRUE(folder.Write(sizes));
  for (const std::shared_ptr<linux_platform::live::FileTree>& tree :
       {std::shared_ptr<linux_platform::live::FileTree>(InMemory(sizes)), linux_platform::live::OpenDiskTree(folder.root())}) {
    KernelFiles files(tree);
    const auto& whole = files.Read("/at-limit");
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(std::string_view(*whole), std::string(limit, 'a'));
    EXPECT_FALSE(files.Read("/past-limit").has_value());
  }
}

TEST_F(HostileTree, OneRootHoweverItIsSpelled) {
  FolderTree links;
  const std::string fixture = FixtureRoot("sata-desktop");
  fs::create_directory_symlink(fixture, links.root() + "/to-fixture");
  fs::create_directory_symlink("/", links.root() + "/to-root");
  struct Spellings {
    std::string plain;
    std::vector<std::string> others;
  };
  const Spellings roots[] = {
      {fixture, {fixture + "/", fixture + "//", fixture + "/.", fixture + "/sys/..", fixture + "/./sys/../",
                 links.root() + "/to-fixture", links.root() + "/to-fixture/"}},
      {"/", {"/.", "//", "/sys/..", "/./proc/../", links.root() + "/to-root"}},
  };
  for (const Spellings& root : roots) {
    linux_platform::UseLiveMachine(root.plain);
    const LiveAnswers want = CallEveryExport();
    for (const std::string& other : root.others) {
      SCOPED_TRACE(other);
      linux_platform::UseLiveMachine(other);
      LiveAnswers got = CallEveryExport();
      EXPECT_EQ(got.serial, want.serial);
      EXPECT_EQ(got.model, want.model);
      EXPECT_EQ(got.mac, want.mac);
      EXPECT_EQ(got.computer_name, want.computer_name);
      EXPECT_EQ(got.signature, want.signature);
      EXPECT_EQ(got.debug, want.debug);
      // The running system's free space moves between two reports.
      if (root.plain != "/") {
        EXPECT_EQ(got.report, want.report);
      }
      EXPECT_EQ(linux_platform::ReadLiveMachine(other).desktop.drives.size(),
                linux_platform::ReadLiveMachine(root.plain).desktop.drives.size());
    }
  }
}

}  // namespace
