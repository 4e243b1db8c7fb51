// The registry keys the live source makes from many interfaces: one class
// subkey per adapter, numbered as "%04u" numbers them past four digits too,
// and one connection key per adapter, each with its own values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "live/live_snapshot.h"
#include "net/network_registry_names.h"

namespace {

using linux_platform::RegistryKey;
using linux_platform::RegistryValue;

// Drops exactly one trailing byte, so the data must end in a single NUL. The guard covers null and
// empty data, because end() - 1 on an empty vector is undefined, and a missing value then shows up
// as a readable mismatch.
std::string TextOf(const RegistryValue* value) {
  if (value == nullptr || value->data.empty()) return "<absent>";
  return std::string(value->data.begin(), value->data.end() - 1);  // without its NUL
}

}  // namespace

TEST(FillNetwork, NumbersTheClassSubkeysPastFourDigitsAndKeysEachAdapter) {
  // Indices run from 0 to 10000, so exactly one adapter needs a fifth digit.
  constexpr unsigned kCount = 10001;
  std::vector<linux_platform::live::InterfaceFacts> interfaces(kCount);
  for (unsigned i = 0; i < kCount; ++i) {
    interfaces[i].name = "wlan" + std::to_string(i);
    interfaces[i].wireless = true;
    // The Characteristics check below relies on this parity: adapter 10 is on PCI and expects 4,
    // adapter 7 has no bus and expects 1.
    interfaces[i].bus = i % 2 == 0 ? linux_platform::live::DeviceBus::Pci : linux_platform::live::DeviceBus::None;
    interfaces[i].instance_id = "PCI\\VEN_8086&DEV_2723\\" + std::to_string(i);
  }
  linux_platform::Machine machine;
  linux_platform::live::FillNetwork(interfaces, machine);

  // The size checks are fatal because the loop indexes these vectors up to 10000.
  ASSERT_EQ(machine.network.adapters.size(), kCount);
  const RegistryKey& classes = machine.registry.local_machine.Key(kAdapterClassKey);
  const RegistryKey& connections = machine.registry.local_machine.Key(kNetworkConnectionsKey);
  ASSERT_EQ(classes.subkeys.size(), kCount);
  ASSERT_EQ(connections.subkeys.size(), kCount);
  const struct {
    unsigned adapter;
    const char* subkey;
  } numbered[] = {{0, "0000"}, {7, "0007"}, {10, "0010"}, {999, "0999"}, {9999, "9999"}, {10000, "10000"}};
  for (const auto& c : numbered) {
    // Position and name must both match. As text "10000" sorts right after "1000", so this pins
    // the adapters' order rather than a sorted one.
    EXPECT_EQ(classes.subkeys[c.adapter].name, c.subkey);
    const RegistryKey* instance = classes.FindSubkey(c.subkey);
    ASSERT_NE(instance, nullptr) << c.subkey;
    // This name joins the two trees: it is the class subkey's NetCfgInstanceId and also the
    // connection key's own name.
    const std::string& adapter_name = machine.network.adapters[c.adapter].name;
    EXPECT_EQ(TextOf(instance->FindValue("NetCfgInstanceId")), adapter_name);
    const RegistryValue* characteristics = instance->FindValue("Characteristics");
    ASSERT_NE(characteristics, nullptr);
    // Physical (0x4) for a device on a bus, virtual (0x1) otherwise.
    EXPECT_EQ(characteristics->data, (std::vector<uint8_t>{c.adapter % 2 == 0 ? uint8_t{4} : uint8_t{1}, 0, 0, 0}));

    const RegistryKey* adapter = connections.FindSubkey(adapter_name);
    ASSERT_NE(adapter, nullptr) << adapter_name;
    const RegistryKey* connection = adapter->FindSubkey("Connection");
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(TextOf(connection->FindValue("Name")), interfaces[c.adapter].name);
    EXPECT_EQ(TextOf(connection->FindValue("PnpInstanceID")), interfaces[c.adapter].instance_id);
    EXPECT_EQ(connection->FindValue("MediaSubType")->data, (std::vector<uint8_t>{2, 0, 0, 0}));  // wireless
  }
  // Numbering starts at zero, so 10001 adapters end at "10000".
  EXPECT_EQ(classes.FindSubkey("10001"), nullptr);
}
