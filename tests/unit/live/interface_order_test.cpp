// The order of the adapters the live source lists: built-in PCI devices
// before the other buses and USB, wired before wireless, then by the
// device's path, then the virtual interfaces by name; and the order of a
// folder's names. Device paths share long beginnings (a bridge's
// functions), so the order must hold where they first differ well past it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "live/kernel_files.h"
#include "live/live_snapshot.h"
#include "live/memory_file_tree.h"
#include "live/ordering_head.h"
#include "live/system_queries.h"

namespace live = linux_platform::live;

namespace {

// An interface below `device` (empty: a virtual one), laid out as sysfs
// lays it out, with its class link.
void AddInterface(MemoryFileTree& tree, const std::string& name, const std::string& device, bool wireless,
                  int ifindex) {
  const std::string folder =
      (device.empty() ? std::string("/sys/devices/virtual") : device) + "/net/" + name;
  tree.AddFile(folder + "/ifindex", std::to_string(ifindex) + "\n");
  tree.AddFile(folder + "/type", "1\n");
  tree.AddFile(folder + "/address", "02:00:00:00:00:" + std::to_string(10 + ifindex) + "\n");
  if (!device.empty()) tree.AddLink(folder + "/device", "../../../" + device.substr(device.rfind('/') + 1));
  if (wireless) tree.AddFolder(folder + "/wireless");
  tree.AddLink("/sys/class/net/" + name, "../.." + folder.substr(4));
}

std::vector<std::string> NamesInOrder(const std::shared_ptr<MemoryFileTree>& tree) {
  live::KernelFiles files(tree);
  live::SystemQueries queries(files);
  std::vector<std::string> names;
  for (const live::InterfaceFacts& facts : live::ReadInterfaces(files, queries, false)) names.push_back(facts.name);
  return names;
}

}  // namespace

TEST(InterfaceOrder, BusThenWiredThenDevicePathThenVirtualByName) {
  const std::string bridge = "/sys/devices/pci0000:00/0000:00:1c.0";
  auto tree = std::make_shared<MemoryFileTree>();
  // Listed by name, which is not the order wanted.
  AddInterface(*tree, "a-usb", "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0", false, 2);
  AddInterface(*tree, "b-wifi", "/sys/devices/pci0000:00/0000:00:14.3", true, 3);
  AddInterface(*tree, "c-port1", bridge + "/0000:02:00.1", false, 4);
  AddInterface(*tree, "z-port0", bridge + "/0000:02:00.0", false, 5);
  AddInterface(*tree, "e-onboard", "/sys/devices/pci0000:00/0000:00:1f.6", false, 6);
  AddInterface(*tree, "f-soc", "/sys/devices/platform/soc/fe300000.ethernet", false, 7);
  AddInterface(*tree, "veth1", "", false, 8);
  AddInterface(*tree, "docker0", "", false, 9);
  AddInterface(*tree, "veth0", "", false, 10);
  // Two functions below a port of the bridge: their paths agree far past
  // the eight bytes that settle most comparisons.
  AddInterface(*tree, "y-port10", bridge + "/0000:02:00.0/0000:03:00.10", false, 11);
  AddInterface(*tree, "x-port9", bridge + "/0000:02:00.0/0000:03:00.9", false, 12);

  EXPECT_EQ(NamesInOrder(tree),
            (std::vector<std::string>{"z-port0", "y-port10", "x-port9", "c-port1", "e-onboard", "b-wifi", "f-soc",
                                      "a-usb", "docker0", "veth0", "veth1"}));
}

TEST(InterfaceOrder, NamesSortByTheirBytesWhateverTheirLength) {
  std::vector<std::string> names = {"wlan10", "wlan1", "eth0", "", "wlan0", "wlan100000000", "wlan10000000",
                                    "enp0s31f6", "Eth0", "wlan1000000\xff", "wlan"};
  std::vector<std::string> expected = names;
  std::sort(expected.begin(), expected.end());
  live::SortNames(names);
  EXPECT_EQ(names, expected);
  EXPECT_EQ(expected.front(), "");
  EXPECT_EQ(expected.back(), "wlan1000000\xff");
}

TEST(InterfaceOrder, TheOrderingHeadOrdersAsTheBytesFromItsOffset) {
  EXPECT_EQ(live::OrderingHead("ab"), 0x6162000000000000u);
  EXPECT_EQ(live::OrderingHead("/sys/devices/x", 13), 0x7800000000000000u);
  EXPECT_EQ(live::OrderingHead("short", 9), 0u);
  EXPECT_LT(live::OrderingHead("wlan1"), live::OrderingHead("wlan10"));
  EXPECT_LT(live::OrderingHead("wlan1\x7f"), live::OrderingHead("wlan1\x80"));  // bytes count unsigned
  const std::vector<std::string> paths = {"/sys/devices/pci0000:00/0000:00:1c.0", "/sys/devices/pci0000:00/0000:00:1f.6",
                                          "", "/sys/devices/pci0000:00/0000:00:14.3"};
  EXPECT_EQ(live::SharedBeginning(paths, [](const std::string& p) { return std::string_view(p); }),
            std::string("/sys/devices/pci0000:00/0000:00:1").size());
}
