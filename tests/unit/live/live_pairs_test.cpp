// The same machine in two states that must not change its signature: the
// disks probed in the other order, a USB disk plugged in, Docker's and a
// VPN's interfaces added, the kernel's pseudo-devices, a randomised Wi-Fi
// address, a bonded adapter. Each pair is a fixture tree and a copy of it
// with the change made the way the kernel shows it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "live/live_answers.h"
#include "live/live.h"
#include "platform_fixture.h"

namespace fs = std::filesystem;

namespace {

// A copy of a fixture tree to change.
class Tree {
 public:
  Tree(const std::string& kind, const std::string& copy_name) : root_(fs::path(::testing::TempDir()) / copy_name) {
    fs::remove_all(root_);
    fs::copy(FixtureRoot(kind), root_, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
  ~Tree() { fs::remove_all(root_); }
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  std::string root() const { return root_.string(); }
  void Write(const std::string& path, const std::string& text) const {
    fs::create_directories((root_ / path.substr(1)).parent_path());
    std::ofstream(root_ / path.substr(1), std::ios::binary | std::ios::trunc) << text;
  }
  // A link as sysfs has them: `target` relative to the link's folder.
  void Link(const std::string& target, const std::string& path) const {
    fs::create_directories((root_ / path.substr(1)).parent_path());
    fs::remove(root_ / path.substr(1));
    fs::create_symlink(target, root_ / path.substr(1));
  }
  void Remove(const std::string& path) const { fs::remove_all(root_ / path.substr(1)); }

 private:
  fs::path root_;
};

std::string RelativeTo(const std::string& from_dir, const std::string& to) {
  return fs::path(to).lexically_relative(from_dir).string();
}

// The ATA Information page (0x89) as libata writes it, with the drive's
// IDENTIFY words at byte 60: each word's two characters, high byte first.
std::string AtaInformationPage(const std::string& serial, const std::string& model) {
  std::string page(572, '\0');
  page[1] = '\x89';
  page[2] = '\x02';
  page[3] = '\x38';
  page.replace(8, 8, "linux   ");
  page.replace(16, 16, "libata          ");
  page[56] = '\xEC';
  const auto put = [&](size_t word, std::string text, size_t bytes) {
    text.resize(bytes, ' ');
    for (size_t i = 0; i < bytes; i += 2) {
      page[60 + word * 2 + i] = text[i + 1];
      page[60 + word * 2 + i + 1] = text[i];
    }
  };
  put(10, serial, 20);
  put(27, model, 40);
  return page;
}

// A SATA disk on AHCI port `port` (ata<port>, host<port-1>), named `name`
// with the device number 8:`minor`, and two partitions.
void AddSataDisk(const Tree& t, int port, const std::string& name, int minor, const std::string& serial,
                 const std::string& model) {
  const std::string host = std::to_string(port - 1);
  const std::string scsi = "/sys/devices/pci0000:00/0000:00:17.0/ata" + std::to_string(port) + "/host" + host +
                           "/target" + host + ":0:0/" + host + ":0:0:0";
  const std::string block = scsi + "/block/" + name;
  std::string model16 = model.substr(0, 16);
  model16.resize(16, ' ');
  t.Write(scsi + "/model", model16 + "\n");
  t.Write(scsi + "/vendor", "ATA     \n");
  std::string serial20 = serial;
  serial20.resize(20, ' ');
  t.Write(scsi + "/vpd_pg80", std::string("\x00\x80\x00\x14", 4) + serial20);
  t.Write(scsi + "/vpd_pg89", AtaInformationPage(serial, model));
  t.Write(block + "/dev", "8:" + std::to_string(minor) + "\n");
  t.Write(block + "/removable", "0\n");
  t.Link("../../../" + host + ":0:0:0", block + "/device");
  t.Link(RelativeTo("/sys/block", block), "/sys/block/" + name);
  t.Link(RelativeTo("/sys/class/block", block), "/sys/class/block/" + name);
  for (int p = 1; p <= 2; ++p) {
    const std::string part = name + std::to_string(p);
    t.Write(block + "/" + part + "/dev", "8:" + std::to_string(minor + p) + "\n");
    t.Write(block + "/" + part + "/partition", std::to_string(p) + "\n");
    t.Link(RelativeTo("/sys/class/block", block + "/" + part), "/sys/class/block/" + part);
  }
}

// The desktop's own disk taken out, so that each case puts its disks on
// the ports it wants.
void RemoveDesktopDisk(const Tree& t) {
  t.Remove("/sys/devices/pci0000:00/0000:00:17.0/ata1/host0");
  for (const char* link : {"/sys/block/sda", "/sys/class/block/sda", "/sys/class/block/sda1", "/sys/class/block/sda2"}) {
    t.Remove(link);
  }
}

// A virtual interface of /sys/devices/virtual/net with what rtnetlink says of it.
void AddVirtualInterface(const Tree& t, const std::string& name, int ifindex, int type, const std::string& address,
                         const std::string& flags, const std::string& kind) {
  const std::string dir = "/sys/devices/virtual/net/" + name;
  t.Write(dir + "/ifindex", std::to_string(ifindex) + "\n");
  t.Write(dir + "/iflink", std::to_string(ifindex) + "\n");
  t.Write(dir + "/type", std::to_string(type) + "\n");
  t.Write(dir + "/address", address + "\n");
  t.Write(dir + "/flags", flags + "\n");
  t.Write(dir + "/uevent", "INTERFACE=" + name + "\nIFINDEX=" + std::to_string(ifindex) + "\n");
  t.Link("../../devices/virtual/net/" + name, "/sys/class/net/" + name);
  t.Write("/.fixture/rtnetlink/" + name + "/kind", kind + "\n");
}

const char kDesktopMounts[] =
    "/dev/%s2 / ext4 rw,relatime,errors=remount-ro 0 0\n"
    "tmpfs /run tmpfs rw,nosuid,nodev,size=3275860k,mode=755 0 0\n"
    "/dev/%s1 /boot/efi vfat rw,relatime,fmask=0077,dmask=0077 0 0\n"
    "/dev/%s1 /srv/archive ext4 rw,relatime 0 0\n";

std::string DesktopMounts(const char* system, const char* archive) {
  char text[512];
  std::snprintf(text, sizeof text, kDesktopMounts, system, system, archive);
  return text;
}

struct Pair {
  const char* what;
  const char* kind;  // the fixture both trees start from
  std::function<void(const Tree&)> both;
  std::function<void(const Tree&)> changed;
  const char* serial;  // what both trees give
  const char* mac;     // the MAC the signature is made with
  bool same_report;    // the change touches nothing the report shows
};

const Pair kPairs[] = {
    {"two SATA disks, probed in the other order: sda and sdb swap names and numbers", "sata-desktop",
     [](const Tree& t) { RemoveDesktopDisk(t); },
     nullptr, "S3Z1NB0K123456X", "00-1A-2B-3C-4D-5E", true},
    {"an external USB disk plugged in (not removable, named sda before the NVMe disk)", "nvme-laptop", nullptr,
     [](const Tree& t) {
       const std::string scsi = "/sys/devices/pci0000:00/0000:00:14.0/usb2/2-2/2-2:1.0/host4/target4:0:0/4:0:0:0";
       const std::string block = scsi + "/block/sda";
       t.Write(scsi + "/model", "Elements 25A2   \n");
       t.Write(scsi + "/vendor", "WD      \n");
       t.Write(scsi + "/vpd_pg80", std::string("\x00\x80\x00\x0c", 4) + "575833314133");
       t.Write(block + "/dev", "8:0\n");
       t.Write(block + "/removable", "0\n");
       t.Link("../../../4:0:0:0", block + "/device");
       t.Write(block + "/sda1/dev", "8:1\n");
       t.Write(block + "/sda1/partition", "1\n");
       t.Link(RelativeTo("/sys/block", block), "/sys/block/sda");
       t.Link(RelativeTo("/sys/class/block", block), "/sys/class/block/sda");
       t.Link(RelativeTo("/sys/class/block", block + "/sda1"), "/sys/class/block/sda1");
     },
     "S4EVNF0M123456", "8C-C6-81-AA-BB-CC", false},
    {"Docker's bridge and a veth, a tun and a WireGuard interface added", "virtio-vm", nullptr,
     [](const Tree& t) {
       AddVirtualInterface(t, "docker0", 3, 1, "02:42:5e:7a:01:9c", "0x1003", "bridge");
       AddVirtualInterface(t, "veth3c1a2b4", 5, 1, "9e:21:47:c0:33:5d", "0x1003", "veth");
       AddVirtualInterface(t, "tun0", 6, 65534, "", "0x1091", "tun");
       AddVirtualInterface(t, "wg0", 7, 65534, "", "0x91", "wireguard");
     },
     "QM-ROOT-0001", "52-54-00-12-34-56", true},
    {"the kernel's pseudo-devices, made before the NIC (ifb, dummy, tunnel fallback devices)", "virtio-vm", nullptr,
     [](const Tree& t) {
       const std::string nic = "/sys/devices/pci0000:00/0000:00:03.0/virtio1/net/enp0s3";
       t.Write(nic + "/ifindex", "8\n");
       AddVirtualInterface(t, "ifb0", 2, 1, "d2:82:f0:85:47:5d", "0x82", "ifb");
       AddVirtualInterface(t, "ifb1", 3, 1, "96:72:89:58:9f:7a", "0x83", "ifb");
       AddVirtualInterface(t, "dummy0", 4, 1, "6a:f1:02:3b:9c:11", "0x83", "dummy");
       AddVirtualInterface(t, "tunl0", 5, 768, "0.0.0.0", "0xc1", "ipip");
       AddVirtualInterface(t, "gretap0", 6, 1, "00:00:00:00:00:00", "0x1003", "gretap");
       AddVirtualInterface(t, "sit0", 7, 776, "0.0.0.0", "0xc1", "sit");
     },
     "QM-ROOT-0001", "52-54-00-12-34-56", true},
    {"a Wi-Fi address randomised by NetworkManager", "nvme-laptop", nullptr,
     [](const Tree& t) {
       t.Write("/sys/devices/pci0000:00/0000:00:14.3/net/wlp0s20f3/address", "3a:9f:c2:5d:81:07\n");
       t.Write("/sys/devices/pci0000:00/0000:00:14.3/net/wlp0s20f3/addr_assign_type", "3\n");
     },
     "S4EVNF0M123456", "8C-C6-81-AA-BB-CC", true},
    {"the wired adapter enslaved to a bond that gave it another address (a kernel without IFLA_PERM_ADDRESS)",
     "sata-desktop", nullptr,
     [](const Tree& t) {
       const std::string nic = "/sys/devices/pci0000:00/0000:00:1f.6/net/eno1";
       t.Write(nic + "/address", "00:1b:21:aa:bb:01\n");
       t.Write(nic + "/flags", "0x1803\n");
       t.Write(nic + "/bonding_slave/perm_hwaddr", "00:1a:2b:3c:4d:5e\n");
       t.Remove("/.fixture/rtnetlink/eno1");
       AddVirtualInterface(t, "bond0", 6, 1, "00:1b:21:aa:bb:01", "0x1403", "bond");
     },
     "S3Z1NB0K123456X", "00-1A-2B-3C-4D-5E", true},
    {"docker0 and a veth beside the adapters of a board without PCI", "pi-board", nullptr,
     [](const Tree& t) {
       AddVirtualInterface(t, "docker0", 4, 1, "02:42:5e:7a:01:9c", "0x1003", "bridge");
       AddVirtualInterface(t, "veth3c1a2b4", 6, 1, "9e:21:47:c0:33:5d", "0x1003", "veth");
     },
     "0x1d2c3b4a", "DC-A6-32-01-02-03", true},
};

class LivePairs : public PlatformTest {};

TEST_F(LivePairs, EachChangeKeepsTheSignature) {
  for (const Pair& pair : kPairs) {
    SCOPED_TRACE(pair.what);
    Tree before(pair.kind, "velquor-pair-before");
    Tree after(pair.kind, "velquor-pair-after");
    if (pair.both) {
      pair.both(before);
      pair.both(after);
    }
    if (pair.changed) {
      pair.changed(after);
    } else {
      // The probe-order pair: the same two disks, the names and numbers swapped.
      AddSataDisk(before, 1, "sda", 0, "S3Z1NB0K123456X", "Samsung SSD 860 EVO 500GB");
      AddSataDisk(before, 3, "sdb", 16, "WD-WCC4E1234567", "WDC WD40EFRX-68N32N0");
      before.Write("/proc/self/mounts", DesktopMounts("sda", "sdb"));
      AddSataDisk(after, 1, "sdb", 16, "S3Z1NB0K123456X", "Samsung SSD 860 EVO 500GB");
      AddSataDisk(after, 3, "sda", 0, "WD-WCC4E1234567", "WDC WD40EFRX-68N32N0");
      after.Write("/proc/self/mounts", DesktopMounts("sdb", "sda"));
    }
    linux_platform::UseLiveMachine(before.root());
    const LiveAnswers a = CallEveryExport();
    linux_platform::UseLiveMachine(after.root());
    const LiveAnswers b = CallEveryExport();
    EXPECT_EQ(a.serial, pair.serial);
    EXPECT_EQ(b.serial, pair.serial);
    EXPECT_EQ(a.signature, Md5Hex(std::string(pair.serial) + "|" + pair.mac));
    EXPECT_EQ(b.signature, a.signature);
    EXPECT_EQ(b.model, a.model);
    EXPECT_EQ(b.mac, a.mac);
    if (pair.same_report) {
      EXPECT_EQ(b.report, a.report);
    }
  }
}

// Which disk comes first when the root filesystem lies on device-mapper
// or md, and an NVMe disk whose texts only its controller has.
struct DiskOrderCase {
  const char* what;
  std::function<void(const Tree&)> make;
  const char* serial;
  const char* model;
};

void AddDeviceMapper(const Tree& t, const std::string& name, int minor, const std::vector<std::string>& slaves) {
  const std::string dir = "/sys/devices/virtual/block/" + name;
  t.Write(dir + "/dev", (name.rfind("md", 0) == 0 ? "9:" : "254:") + std::to_string(minor) + "\n");
  t.Write(dir + "/removable", "0\n");
  for (const std::string& slave : slaves) {
    // slaves/sdb2 -> ../../../../pci0000:00/.../block/sdb/sdb2, as the kernel links it
    t.Link("../../../../pci0000:00/0000:00:17.0/" + slave, dir + "/slaves/" + slave.substr(slave.rfind('/') + 1));
  }
  t.Link("../devices/virtual/block/" + name, "/sys/block/" + name);
  t.Link("../../devices/virtual/block/" + name, "/sys/class/block/" + name);
}

std::string AtaPartition(int port, const std::string& disk, int partition) {
  const std::string host = std::to_string(port - 1);
  return "ata" + std::to_string(port) + "/host" + host + "/target" + host + ":0:0/" + host + ":0:0:0/block/" + disk +
         "/" + disk + std::to_string(partition);
}

class LiveDiskOrder : public PlatformTest {};

TEST_F(LiveDiskOrder, TheDiskBelowTheRootComesFirst) {
  const DiskOrderCase cases[] = {
      {"the root on LVM over the second disk: it comes before the lower serial",
       [](const Tree& t) {
         AddSataDisk(t, 1, "sda", 0, "A000DATA", "WDC WD40EFRX-68N32N0");
         AddSataDisk(t, 2, "sdb", 16, "S3Z1NB0K123456X", "Samsung SSD 860 EVO 500GB");
         AddDeviceMapper(t, "dm-0", 0, {AtaPartition(2, "sdb", 2)});
         t.Write("/dev/dm-0", "");
         t.Link("../dm-0", "/dev/mapper/vg-root");
         t.Write("/proc/self/mounts", "/dev/mapper/vg-root / ext4 rw,relatime 0 0\n/dev/sda1 /srv ext4 rw 0 0\n");
       },
       "S3Z1NB0K123456X", "Samsung SSD 860 EVO 500GB"},
      {"the root on an md mirror of both disks: the lower serial of the two",
       [](const Tree& t) {
         AddSataDisk(t, 1, "sda", 0, "ZZ99MIRROR", "ST4000VN008-2DR166");
         AddSataDisk(t, 2, "sdb", 16, "ZA11MIRROR", "ST4000VN008-2DR166");
         AddSataDisk(t, 3, "sdc", 32, "A000SCRATCH", "WDC WD40EFRX-68N32N0");
         AddDeviceMapper(t, "md0", 0, {AtaPartition(1, "sda", 1), AtaPartition(2, "sdb", 1)});
         t.Write("/proc/self/mounts", "/dev/md0 / ext4 rw,relatime 0 0\n");
       },
       "ZA11MIRROR", "ST4000VN008-2DR166"},
      {"no root on a disk, no mount from one: internal disks by serial",
       [](const Tree& t) {
         AddSataDisk(t, 1, "sda", 0, "S3Z1NB0K123456X", "Samsung SSD 860 EVO 500GB");
         AddSataDisk(t, 2, "sdb", 16, "A000DATA", "WDC WD40EFRX-68N32N0");
         t.Write("/proc/self/mounts", "rootfs / rootfs rw 0 0\n");
       },
       "A000DATA", "WDC WD40EFRX-68N32N0"},
      {"an NVMe namespace behind native multipath: the texts of the subsystem's controller",
       [](const Tree& t) {
         t.Write("/proc/self/mounts", "/dev/nvme0n1p2 / ext4 rw 0 0\n");
         const std::string ctrl = "/sys/devices/pci0000:00/0000:00:06.0/0000:04:00.0/nvme/nvme0";
         t.Write(ctrl + "/serial", "S4EVNF0M123456      \n");
         t.Write(ctrl + "/model", "Samsung SSD 970 EVO Plus 1TB            \n");
         const std::string head = "/sys/devices/virtual/nvme-subsystem/nvme-subsys0/nvme0n1";
         t.Write(head + "/dev", "259:0\n");
         t.Write(head + "/removable", "0\n");
         t.Write(head + "/nvme0n1p2/dev", "259:2\n");
         t.Write(head + "/nvme0n1p2/partition", "2\n");
         t.Link("../../../pci0000:00/0000:00:06.0/0000:04:00.0/nvme/nvme0",
                "/sys/devices/virtual/nvme-subsystem/nvme-subsys0/nvme0");
         t.Link("../../devices/pci0000:00/0000:00:06.0/0000:04:00.0/nvme/nvme0", "/sys/class/nvme/nvme0");
         t.Link("../devices/virtual/nvme-subsystem/nvme-subsys0/nvme0n1", "/sys/block/nvme0n1");
         t.Link("../../devices/virtual/nvme-subsystem/nvme-subsys0/nvme0n1", "/sys/class/block/nvme0n1");
         t.Link("../../devices/virtual/nvme-subsystem/nvme-subsys0/nvme0n1/nvme0n1p2", "/sys/class/block/nvme0n1p2");
       },
       "S4EVNF0M123456", "Samsung SSD 970 EVO Plus 1TB"},
  };
  for (const DiskOrderCase& c : cases) {
    SCOPED_TRACE(c.what);
    Tree tree("sata-desktop", "velquor-disk-order");
    RemoveDesktopDisk(tree);
    c.make(tree);
    linux_platform::UseLiveMachine(tree.root());
    const LiveAnswers a = CallEveryExport();
    EXPECT_EQ(a.serial, c.serial);
    EXPECT_EQ(a.model, c.model);
    test_harness::Reset();
  }
}

}  // namespace
