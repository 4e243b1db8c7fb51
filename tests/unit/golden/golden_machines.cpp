#include "golden/golden_machines.h"

#include <cstdio>

#include "bench_machines.h"
#include "net/net_machine.h"
#include "profile/profile.h"
#include "platform_fixture.h"

using nettest::kA;
using nettest::kB;
using nettest::kC;
using nettest::NetMachine;

namespace {

// kA, kB and kC in lower case: the class key may spell an adapter name so.
std::string LowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

std::string Number(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d", n);
  return text;
}

// Three adapters that are no PCI connection, so that the signature falls
// back and asks about each driver instance.
NetMachine ThreeVirtualAdapters() {
  NetMachine m;
  m.Adapter(kA).Adapter(kB).Adapter(kC);
  m.NotPci(kA).NotPci(kB).NotPci(kC);
  return m;
}

std::vector<GoldenMachine> FallbackMachines() {
  std::vector<GoldenMachine> machines;
  {
    // The first instance naming kB lacks the flag; a later one, spelt in
    // lower case, carries it.
    NetMachine m = ThreeVirtualAdapters();
    m.Instance("0000", kB, 0x1).Instance("0001", kA, 0x1).Instance("0002", LowerCase(kB), 0x84);
    machines.push_back({"code: fallback, later instance with the same name is physical", m.machine});
  }
  {
    // Nothing physical: the walk runs out and keeps the last address.
    NetMachine m = ThreeVirtualAdapters();
    m.Instance("0000", kA, 0x1).Instance("0001", kB, 0x9).Instance("0002", kC, 0x1);
    machines.push_back({"code: fallback, no physical instance", m.machine});
  }
  {
    // Reads that fail: an instance that refuses to open, a name too long
    // for its buffer, an instance without "Characteristics", a gap in the
    // numbers, and a number at the count that is never looked at.
    NetMachine m = ThreeVirtualAdapters();
    m.Instance("0000", kA, 0x84);
    m.ClassKey().Key("0000").open_refused = true;
    m.Instance("0001", kB + std::string(300, 'x'), 0x84);
    m.ClassKey().Key("0002").SetText("NetCfgInstanceId", kB);
    m.Instance("0004", kB, 0x84);
    m.Instance("0005", kA, 0x84);
    machines.push_back({"code: fallback, failing reads", m.machine});
  }
  {
    // The count cannot be read: 0000 to 0099 are tried, 0120 is not.
    NetMachine m = ThreeVirtualAdapters();
    m.Instance("0050", kB, 0x84).Instance("0120", kA, 0x84);
    m.ClassKey().subkey_count_unreadable = true;
    machines.push_back({"code: fallback, subkey count unreadable", m.machine});
  }
  {
    NetMachine m = ThreeVirtualAdapters();
    m.ClassKey();
    machines.push_back({"code: fallback, class key without subkeys", m.machine});
  }
  {
    NetMachine m = ThreeVirtualAdapters();
    m.Instance("0000", kB, 0x84);
    m.ClassKey().open_refused = true;
    machines.push_back({"code: fallback, class key refused", m.machine});
  }
  {
    // The primary selection finds a wired PCI adapter whose address is all
    // zeros; the fallback stops at it again, after a physical adapter
    // with an address length of 0.
    NetMachine m;
    m.AdapterWithAddress(kA, {0, 0, 0, 0, 0, 0}, 6, 6).AdapterWithAddress(kB, {1, 2, 3, 4, 5, 6}, 6, 0).Adapter(kC);
    m.NotPci(kB).Pci(kA, 1).NotPci(kC);
    m.Instance("0000", kB, 0x84);
    machines.push_back({"code: fallback after an all-zero PCI address", m.machine});
  }
  {
    // The first adapter has an empty name; a wireless PCI adapter comes
    // later, then a wired one with the subtype 0.
    NetMachine m;
    m.Adapter("").Adapter(kA, 71).Adapter(kB, 6);
    m.Pci(kA, 2).Pci(kB, 0);
    machines.push_back({"code: wireless PCI adapter, empty first name", m.machine});
  }
  return machines;
}

// `count` adapters, all wired on PCI but for the last, which is the only
// one with a readable subtype: lists around the first buffer's room.
GoldenMachine ListOf(int count) {
  NetMachine m;
  for (int n = 0; n < count; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "{D0000000-0000-0000-0000-0000000000%02X}", n);
    m.Adapter(name, n == count - 1 ? 6 : 71);
    if (n == count - 1) {
      m.Pci(name, 1);
    } else {
      m.NotPci(name);
    }
    m.Instance(Number(n), name, n == count - 1 ? 0x84 : 0x1);
  }
  return {"code: list of " + std::to_string(count) + " adapters", m.machine};
}

}  // namespace

std::vector<std::string> GoldenProfileFiles() {
  return {"sample-desktop.json",
          "rich-workstation.json",
          "rich-server.json",
          "rich-laptop-wlan.json",
          "fixtures/disk-admin-only.json",
          "fixtures/disk-legacy-platform.json",
          "fixtures/disk-raw-records.json",
          "fixtures/net-odd-registry-values.json",
          "fixtures/report-wireless-laptop.json",
          "fixtures/wmi-mixed-drives.json",
          "fixtures/wmi-typed-values.json",
          "fixtures/report-server-without-wlan-library.json"};
}

std::vector<GoldenMachine> GoldenMachines() {
  std::vector<GoldenMachine> machines;
  for (const std::string& file : GoldenProfileFiles()) {
    machines.push_back({"profile: " + file, linux_platform::LoadProfileFile(ProfilePath(file))});
  }
  machines.push_back({"bench: large", LargeMachine()});
  machines.push_back({"bench: large, USB NIC", LargeMachineWithUsbAdapter()});
  machines.push_back({"bench: large, no disk serial", LargeMachineWithoutDiskSerial()});
  for (const auto& [adapters, subkeys] : {std::pair{1, 10}, {8, 50}, {16, 100}, {33, 30}}) {
    machines.push_back({"bench: fallback " + std::to_string(adapters) + "x" + std::to_string(subkeys),
                        FallbackMachine(adapters, subkeys)});
  }
  for (GoldenMachine& m : FallbackMachines()) machines.push_back(std::move(m));
  for (int count : {1, 2, 16, 17}) machines.push_back(ListOf(count));
  return machines;
}
