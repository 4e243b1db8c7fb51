// The three registry look-ups that classify an adapter: what they answer,
// which keys they open, read and close, and in which order.
#include <cstdint>
#include <functional>
#include <string>

#include "net_machine.h"
#include "probe/velquor_probe.h"
#include "platform_fixture.h"

using namespace nettest;

namespace {

// A text value of exactly 260 bytes with no terminator.
std::vector<uint8_t> Unterminated260(const std::string& start) {
  std::string text = start;
  // A start shorter than 260 bytes is padded and a longer one would be cut. "PCI\VEN_8086" has 12
  // characters, so 248 X follow it and no byte of the text is zero.
  text.resize(260, 'X');
  // The iterators span the 260 characters alone; the null that std::string keeps behind them is
  // not copied.
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace

class AdapterClassificationTest : public PlatformTest {
 protected:
  // One probe serves all the cases of a test, so a result or handle kept from one call could show
  // up in the next case.
  CVelquor probe;
};

// The trace is compared as a whole, so a key opened too often, or a step in another order, fails a
// case even where the answer is right.
struct PciCase {
  const char* what;
  std::function<void(NetMachine&)> keys;
  bool expected;
  Lines trace;
};

// The comparison covers three bytes and no separator, which is why "PCIE_ROOT" and a bare "PCI"
// count too. A text of 304 characters begins with PCI as well, but it does not fit the 260 bytes,
// so the read fails and the answer is false. Its trace is that of a successful read, since the
// failure comes from the read itself.
TEST_F(AdapterClassificationTest, IsPciConnectionLooksAtTheFirstThreeBytesOfPnpInstanceIdInExactCase) {
  auto withId = [](const std::string& id) {
    // The id is captured by copy: the string that the reference names is a temporary, gone by the
    // time the loop runs this function.
    return [id](NetMachine& m) { m.Connection(kA).SetText("PnpInstanceID", id); };
  };
  const PciCase cases[] = {
      {"PCI and a backslash", withId("PCI\\VEN_10EC&DEV_8168"), true, PciCheck(kA)},
      {"PCI and another character", withId("PCIE_ROOT"), true, PciCheck(kA)},
      {"exactly PCI", withId("PCI"), true, PciCheck(kA)},
      {"pci in lower case", withId("pci\\ven_10ec"), false, PciCheck(kA)},
      {"Pci in mixed case", withId("Pci\\VEN_10EC"), false, PciCheck(kA)},
      {"ROOT", withId("ROOT\\NET\\0000"), false, PciCheck(kA)},
      {"USB", withId("USB\\VID_0BDA&PID_8153"), false, PciCheck(kA)},
      {"PC only", withId("PC"), false, PciCheck(kA)},
      {"empty", withId(""), false, PciCheck(kA)},
      {"a 260-byte text without a terminator",
       [](NetMachine& m) { m.Connection(kA).SetBytes("PnpInstanceID", Unterminated260("PCI\\VEN_8086"), 1); },
       true, PciCheck(kA)},
      {"a text too large for 260 bytes",
       [](NetMachine& m) { m.Connection(kA).SetText("PnpInstanceID", "PCI\\" + std::string(300, 'V')); }, false,
       PciCheck(kA)},
      {"no PnpInstanceID value", [](NetMachine& m) { m.Connection(kA).SetNumber("MediaSubType", 1); }, false,
       PciCheck(kA)},
      {"no Connection key",
       [](NetMachine& m) { m.machine.registry.local_machine.Key(kNetworkKey).Key(kA).SetText("x", "y"); }, false,
       PciCheck(kA, Reach::NoConnectionKey)},
      {"a Connection key whose opening is refused",
       [](NetMachine& m) {
         // The connection would pass as PCI if its key opened, so only the refusal can make the
         // answer false. The expected trace is the one for a key that does not exist.
         m.Pci(kA);
         m.Connection(kA).open_refused = true;
       },
       false, PciCheck(kA, Reach::NoConnectionKey)},
      {"no network connections key", [](NetMachine&) {}, false, PciCheck(kA, Reach::NoNetworkKey)},
      {"a network connections key whose opening is refused",
       [](NetMachine& m) {
         // The same check one level higher: the connection below is complete, but the look-up has
         // to stop at the network key and not try the path beneath it.
         m.Pci(kA);
         m.machine.registry.local_machine.Key(kNetworkKey).open_refused = true;
       },
       false, PciCheck(kA, Reach::NoNetworkKey)},
  };
  for (const PciCase& c : cases) {
    NetMachine m;
    c.keys(m);
    // Each expected trace covers a single call, so the record has to begin empty for every case;
    // Use is the only step between two cases that can see to that.
    Use(m.machine);
    EXPECT_EQ(probe.IsPciConnection(kA.c_str()), c.expected) << c.what;
    EXPECT_EQ(RegistryTrace(), c.trace) << c.what;
    EXPECT_EQ(test_harness::Outstanding(), "") << c.what;
  }
}

TEST_F(AdapterClassificationTest, ANullNameIsNoPciConnectionAndTouchesNothing) {
  EXPECT_FALSE(probe.IsPciConnection(nullptr));
  // 77 stands for "not written": a look-up that cleared the out value before failing would leave 0
  // and be noticed.
  uint32_t subType = 77;
  EXPECT_FALSE(probe.ReadMediaSubType(nullptr, &subType));
  EXPECT_FALSE(probe.ReadMediaSubType(kA.c_str(), nullptr));
  EXPECT_EQ(subType, 77u);
  EXPECT_TRUE(test_harness::Calls().empty());
}

// The limit is inclusive: 248 is looked up, 249 and 259 are refused. The connection is made under
// each name, so a refusal cannot be mistaken for a key that is missing.
TEST_F(AdapterClassificationTest, ANameOf248CharactersIsLookedUpAndOneOf249IsRefusedWithoutTheSubkey) {
  const std::string longest(248, 'N');
  for (const std::string& name : {longest, longest + "N", std::string(259, 'N')}) {
    NetMachine m;
    m.Pci(name, 1);
    Use(m.machine);
    const bool fits = name.size() <= 248;
    const Reach reach = fits ? Reach::Value : Reach::NameTooLong;

    EXPECT_EQ(probe.IsPciConnection(name.c_str()), fits) << name.size();
    EXPECT_EQ(RegistryTrace(), PciCheck(name, reach)) << name.size();

    // This drops the calls recorded for the first look-up, so that the next trace holds the second
    // one alone. The machine stays in use: the subtype 1 read below still comes from it.
    test_harness::Reset();
    uint32_t subType = 77;
    EXPECT_EQ(probe.ReadMediaSubType(name.c_str(), &subType), fits) << name.size();
    EXPECT_EQ(subType, fits ? 1u : 77u) << name.size();
    EXPECT_EQ(RegistryTrace(), SubTypeRead(name, reach)) << name.size();
    EXPECT_EQ(test_harness::Outstanding(), "") << name.size();
  }
}

struct SubTypeCase {
  const char* what;
  std::function<void(linux_platform::RegistryKey&)> value;
  bool read;
  uint32_t expected;  // the out value afterwards; it starts at 77
};

// Bytes 02 01 give 0x02 + 0x01 * 256 = 0x0102, and a value of no bytes is still a successful read,
// of 0. The text "2" is stored as the byte 0x32 and a terminator, hence 0x32. Only a missing value
// or one over 260 bytes fails, and then the out value stays 77.
TEST_F(AdapterClassificationTest, ReadMediaSubTypeTakesFourLittleEndianBytesAndZeroFillsAShortValue) {
  const SubTypeCase cases[] = {
      {"the number 2", [](linux_platform::RegistryKey& k) { k.SetNumber("MediaSubType", 2); }, true, 2},
      {"the number 1", [](linux_platform::RegistryKey& k) { k.SetNumber("MediaSubType", 1); }, true, 1},
      {"the number 0x01020304", [](linux_platform::RegistryKey& k) { k.SetNumber("MediaSubType", 0x01020304); }, true,
       0x01020304},
      {"one byte 01", [](linux_platform::RegistryKey& k) { k.SetBytes("MediaSubType", {0x01}); }, true, 1},
      {"two bytes 02 01", [](linux_platform::RegistryKey& k) { k.SetBytes("MediaSubType", {0x02, 0x01}); }, true, 0x0102},
      {"no bytes at all", [](linux_platform::RegistryKey& k) { k.SetBytes("MediaSubType", {}); }, true, 0},
      {"eight bytes: the first four count",
       [](linux_platform::RegistryKey& k) { k.SetBytes("MediaSubType", {2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 11); }, true,
       2},
      {"the text \"2\": its bytes, not its meaning", [](linux_platform::RegistryKey& k) { k.SetText("MediaSubType", "2"); },
       true, 0x32},
      {"letter case of the value name", [](linux_platform::RegistryKey& k) { k.SetNumber("mediasubtype", 2); }, true, 2},
      {"a value larger than 260 bytes",
       [](linux_platform::RegistryKey& k) { k.SetBytes("MediaSubType", std::vector<uint8_t>(261, 1)); }, false, 77},
      {"no MediaSubType value", [](linux_platform::RegistryKey&) {}, false, 77},
  };
  for (const SubTypeCase& c : cases) {
    NetMachine m;
    // Without a number, Pci leaves MediaSubType out; the last case depends on that, as it adds
    // nothing and expects the read to fail.
    m.Pci(kA);
    c.value(m.Connection(kA));
    Use(m.machine);
    uint32_t subType = 77;
    EXPECT_EQ(probe.ReadMediaSubType(kA.c_str(), &subType), c.read) << c.what;
    EXPECT_EQ(subType, c.expected) << c.what;
    // One trace fits every case: a value that is missing or too large changes the answer but not
    // the keys opened and closed around the read.
    EXPECT_EQ(RegistryTrace(), SubTypeRead(kA)) << c.what;
    EXPECT_EQ(test_harness::Outstanding(), "") << c.what;
  }
}

TEST_F(AdapterClassificationTest, ReadMediaSubTypeWithoutTheKeysLeavesTheOutValue) {
  NetMachine m;
  // Naming a key is enough to make it. The network key therefore exists and the look-up fails one
  // level further down, at the connection.
  m.machine.registry.local_machine.Key(kNetworkKey);
  Use(m.machine);
  uint32_t subType = 77;
  EXPECT_FALSE(probe.ReadMediaSubType(kA.c_str(), &subType));
  EXPECT_EQ(subType, 77u);
  EXPECT_EQ(RegistryTrace(), SubTypeRead(kA, Reach::NoConnectionKey));
}

struct PhysicalCase {
  const char* what;
  std::function<void(NetMachine&)> keys;
  const char* name;
  bool expected;
  Lines trace;
};

// The scan tries 0000, 0001 and so on below the number of subkeys. It reads NetCfgInstanceId
// first, and Characteristics only if the id names the adapter in any letter case. The bit 0x4 ends
// the scan with true, so 0x84 counts and 0x1 does not; after 0x1 the scan goes on. With subkeys
// 0000 and 0002 the count is 2, so 0002 is not reached.
TEST_F(AdapterClassificationTest, IsPhysicalAdapterScansTheNumberedInstancesBelowTheCount) {
  const std::string lower = "{a0000000-0000-0000-0000-00000000000a}";
  const PhysicalCase cases[] = {
      {"the instance naming the adapter has 0x84",
       [](NetMachine& m) { m.Instance("0000", kB, 0x84).Instance("0001", kA, 0x84); }, kA.c_str(), true,
       ClassScan(Join({InstanceIdRead("0000"), InstanceNamed("0001")}))},
      {"NetCfgInstanceId in other letter case", [&](NetMachine& m) { m.Instance("0000", lower, 0x4); }, kA.c_str(),
       true, ClassScan(InstanceNamed("0000"))},
      {"0x1 lets the scan go on to a later instance of the same name",
       [](NetMachine& m) { m.Instance("0000", kA, 0x1).Instance("0001", kB, 0x4).Instance("0002", kA, 0x4); },
       kA.c_str(), true, ClassScan(Join({InstanceNamed("0000"), InstanceIdRead("0001"), InstanceNamed("0002")}))},
      {"only 0x1: the scan runs out",
       [](NetMachine& m) { m.Instance("0000", kA, 0x1).Instance("0001", kB, 0x4); }, kA.c_str(), false,
       ClassScan(Join({InstanceNamed("0000"), InstanceIdRead("0001")}))},
      {"a missing number is skipped",
       [](NetMachine& m) {
         // Two subkeys make the count 2, which lets the scan reach 0001. With 0001 alone the count
         // would be 1 and the scan would end after 0000.
         m.Instance("0001", kA, 0x4);
         m.ClassKey().Key("Properties");  // counted, never opened by name
       },
       kA.c_str(), true, ClassScan(Join({InstanceMissing("0000"), InstanceNamed("0001")}))},
      {"a numbered subkey at the count is never looked at",
       [](NetMachine& m) { m.Instance("0000", kB, 0x4).Instance("0002", kA, 0x4); }, kA.c_str(), false,
       ClassScan(Join({InstanceIdRead("0000"), InstanceMissing("0001")}))},
      {"an instance whose opening is refused is skipped",
       [](NetMachine& m) {
         // Both instances match, so the trace is what shows that the answer came from 0001. The
         // refused key still adds to the count; otherwise 0001 would lie beyond it.
         m.Instance("0000", kA, 0x4).Instance("0001", kA, 0x4);
         m.ClassKey().Key("0000").open_refused = true;
       },
       kA.c_str(), true, ClassScan(Join({InstanceMissing("0000"), InstanceNamed("0001")}))},
      {"an instance without NetCfgInstanceId is skipped",
       [](NetMachine& m) {
         // The bit 0x4 alone does not make a match. The read of the id is tried, fails, and the
         // scan moves on without asking for Characteristics.
         m.ClassKey().Key("0000").SetNumber("Characteristics", 0x4);
         m.Instance("0001", kA, 0x4);
       },
       kA.c_str(), true, ClassScan(Join({InstanceIdRead("0000"), InstanceNamed("0001")}))},
      {"an instance without Characteristics is skipped",
       [](NetMachine& m) {
         m.ClassKey().Key("0000").SetText("NetCfgInstanceId", kA);
         m.Instance("0001", kA, 0x4);
       },
       kA.c_str(), true, ClassScan(Join({InstanceNamed("0000"), InstanceNamed("0001")}))},
      {"Characteristics larger than four bytes does not count",
       [](NetMachine& m) {
         // The first four bytes would read as 4 and pass, so a false answer shows that an
         // oversized value is rejected and not cut short.
         m.ClassKey().Key("0000").SetText("NetCfgInstanceId", kA).SetBytes("Characteristics", {4, 0, 0, 0, 0}, 3);
       },
       kA.c_str(), false, ClassScan(InstanceNamed("0000"))},
      {"Characteristics of two bytes 04 00 counts", 
       [](NetMachine& m) {
         m.ClassKey().Key("0000").SetText("NetCfgInstanceId", kA).SetBytes("Characteristics", {4, 0}, 3);
       },
       kA.c_str(), true, ClassScan(InstanceNamed("0000"))},
      {"a class key without subkeys answers at once", [](NetMachine& m) { m.ClassKey(); }, kA.c_str(), false,
       ClassScan({})},
      {"no class key", [](NetMachine&) {}, kA.c_str(), false, {"open HKLM CLASS"}},
      {"a class key whose opening is refused",
       [](NetMachine& m) {
         // The class key is the first thing opened, so a refusal there leaves a trace of one line,
         // with nothing to close.
         m.Instance("0000", kA, 0x4);
         m.ClassKey().open_refused = true;
       },
       kA.c_str(), false, {"open HKLM CLASS"}},
  };
  for (const PhysicalCase& c : cases) {
    NetMachine m;
    c.keys(m);
    Use(m.machine);
    EXPECT_EQ(probe.IsPhysicalAdapter(c.name), c.expected) << c.what;
    EXPECT_EQ(RegistryTrace(), c.trace) << c.what;
    EXPECT_EQ(test_harness::Outstanding(), "") << c.what;
  }
}

TEST_F(AdapterClassificationTest, AnEmptyOrNullNameIsNoPhysicalAdapterWithoutTouchingTheRegistry) {
  NetMachine m;
  // An instance with an empty id and the bit 0x4 would match an empty name, so the name has to be
  // turned away before any scan begins.
  m.Instance("0000", "", 0x4);
  Use(m.machine);
  EXPECT_FALSE(probe.IsPhysicalAdapter(""));
  EXPECT_FALSE(probe.IsPhysicalAdapter(nullptr));
  EXPECT_TRUE(test_harness::Calls().empty());
}

TEST_F(AdapterClassificationTest, ACountThatCannotBeReadScans0000To0099) {
  // 0099 is the last number tried, so an adapter there is found, while one at 0100 is missed
  // although its key exists.
  for (const std::string last : {"0099", "0100"}) {
    NetMachine m;
    m.Instance(last, kA, 0x4);
    m.ClassKey().subkey_count_unreadable = true;
    Use(m.machine);
    Lines instances;
    // These are the misses from 0000 to 0098; 0099 is added after the loop because its outcome
    // depends on the case.
    for (int i = 0; i < 99; ++i) {
      char number[8];
      std::snprintf(number, sizeof number, "%04d", i);
      instances = Join({instances, InstanceMissing(number)});
    }
    instances = Join({instances, last == "0099" ? InstanceNamed("0099") : InstanceMissing("0099")});
    EXPECT_EQ(probe.IsPhysicalAdapter(kA.c_str()), last == "0099") << last;
    EXPECT_EQ(RegistryTrace(), ClassScan(instances)) << last;
    // One opening of the class key and 100 of instances, 0000 to 0099, make 101 in both cases.
    EXPECT_EQ(test_harness::CountCalls("RegOpenKeyExA"), 101u) << last;
  }
}

TEST_F(AdapterClassificationTest, AnUnterminatedInstanceIdIsCutTo259BytesBeforeTheComparison) {
  // The 260th byte gives way to the terminator, so the id compares as its
  // first 259 bytes.
  const std::string name(259, 'N');
  for (const auto& [what, id, expected] :
       std::vector<std::tuple<const char*, std::string, bool>>{{"260th byte cut", name + "Z", true},
                                                              {"first 259 differ", std::string(258, 'N') + "ZZ", false}}) {
    NetMachine m;
    // Both ids are 260 bytes long. The first is 259 N and a Z, and the cut removes the Z. The
    // second has 258 N and two Z, so one Z survives as byte 259, where the name has an N.
    m.ClassKey().Key("0000").SetBytes("NetCfgInstanceId", std::vector<uint8_t>(id.begin(), id.end()), 1)
        .SetNumber("Characteristics", 0x4);
    Use(m.machine);
    EXPECT_EQ(probe.IsPhysicalAdapter(name.c_str()), expected) << what;
    // Characteristics is read only after a match, so the trace for the differing id ends with the
    // id.
    EXPECT_EQ(RegistryTrace(), ClassScan(expected ? InstanceNamed("0000") : InstanceIdRead("0000"))) << what;
  }
}
