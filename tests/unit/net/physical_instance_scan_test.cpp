// PhysicalInstanceScan, the fallback's one reading of the class key: for
// every question, in any order, the answer of IsPhysicalAdapter's own scan,
// with the class key opened at most once and each instance at most once.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "net/physical_instance_scan.h"
#include "net_machine.h"
#include "probe/velquor_probe.h"
#include "test_harness/control.h"
#include "platform_fixture.h"

using namespace nettest;

namespace {

class PhysicalInstanceScanTest : public PlatformTest {};

// Changes ASCII letters only, which is enough to make a GUID text that differs from the adapter's
// name in letter case alone.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

struct ScanCase {
  const char* what;
  std::function<void(NetMachine&)> classKey;
};

}  // namespace

// The expected answers come from IsPhysicalAdapter on the same machine, not from a table, so a new
// case needs only its class key. Each order of questions then gets a fresh scan object.
TEST_F(PhysicalInstanceScanTest, AnswersEveryQuestionAsTheScanPerAdapterDoes) {
  const ScanCase cases[] = {
      {"a later instance with the same name carries the flag",
       [](NetMachine& m) { m.Instance("0000", kA, 0x1).Instance("0001", kB, 0x9).Instance("0002", Lower(kA), 0x84); }},
      {"flags without NCF_PHYSICAL, and 0x4 alone",
       [](NetMachine& m) { m.Instance("0000", kA, 0x80).Instance("0001", kB, 0x4).Instance("0002", kC, 0x3); }},
      {"failing reads: refused instance, name too long, no flags, flags of 8 bytes",
       [](NetMachine& m) {
         m.Instance("0000", kA, 0x84);
         m.ClassKey().Key("0000").open_refused = true;
         // With 300 characters added the id cannot fit the 260-byte buffer, so its read fails
         // although the flags are good.
         m.Instance("0001", kB + std::string(300, 'x'), 0x84);
         m.ClassKey().Key("0002").SetText("NetCfgInstanceId", kC);
         m.Instance("0003", kB, 0x84);
         // Eight bytes under the number type 4 (REG_DWORD): the first four would read as 0x4, but
         // the value is larger than the 4 bytes offered.
         m.ClassKey().Key("0003").SetBytes("Characteristics", {4, 0, 0, 0, 0, 0, 0, 0}, 4);
         m.Instance("0004", kC, 0x84);
       }},
      {"gaps in the numbers, a named subkey, and a number at the count",
       [](NetMachine& m) {
         m.Instance("0001", kA, 0x84).Instance("0003", kB, 0x84);
         m.ClassKey().Key("Properties");
         // The named subkey counts as well, so the key has four subkeys and 0004 is the first
         // number past 0000 to 0003.
         m.Instance("0004", kC, 0x84);
       }},
      {"a count that cannot be read: 0000 to 0099",
       [](NetMachine& m) {
         m.Instance("0099", kA, 0x84).Instance("0100", kB, 0x84).Instance("0042", Lower(kC), 0x4);
         m.ClassKey().subkey_count_unreadable = true;
       }},
      {"no subkeys", [](NetMachine& m) { m.ClassKey(); }},
      {"a class key that refuses opening",
       [](NetMachine& m) {
         m.Instance("0000", kA, 0x84);
         m.ClassKey().open_refused = true;
       }},
      {"no class key", [](NetMachine&) {}},
  };
  // Forward, backward, then an empty, a repeated and an unknown name, and last a name in lower
  // case.
  const std::vector<std::vector<std::string>> orders = {
      {kA, kB, kC}, {kC, kB, kA}, {"", kB, kB, "{unknown}", kA, kC}, {Lower(kC), kA}};
  for (const ScanCase& c : cases) {
    NetMachine m;
    c.classKey(m);
    Use(m.machine);
    std::map<std::string, bool> expected;
    CVelquor probe;
    for (const auto& order : orders) {
      for (const std::string& name : order) expected[name] = probe.IsPhysicalAdapter(name.c_str());
    }
    for (const auto& order : orders) {
      // Drops the calls made for the expected answers, so the counts below belong to one scan
      // object alone.
      test_harness::Reset();
      {
        // The block ends before the counts are taken because a scan that was answered early still
        // holds the class key; its destruction must give the key back for Outstanding to be empty.
        PhysicalInstanceScan scan;
        for (const std::string& name : order) {
          EXPECT_EQ(scan.NamesPhysicalAdapter(probe, name.c_str()), expected[name]) << c.what << ": " << name;
        }
      }
      std::map<std::string, int> opened;
      for (const test_harness::Call& call : test_harness::Calls()) {
        if (call.name == "RegOpenKeyExA") ++opened[call.args.at(1)];
      }
      for (const auto& [path, times] : opened) EXPECT_EQ(times, 1) << c.what << ": " << path << " opened again";
      EXPECT_LE(test_harness::CountCalls("RegQueryInfoKeyA"), 1u) << c.what;
      EXPECT_EQ(test_harness::Outstanding(), "") << c.what;
    }
  }
}

TEST_F(PhysicalInstanceScanTest, AQuestionReadsOnlyAsFarAsItNeeds) {
  NetMachine m;
  m.Instance("0000", kA, 0x84).Instance("0001", kB, 0x1).Instance("0002", kC, 0x84);
  Use(m.machine);
  CVelquor probe;
  PhysicalInstanceScan scan;
  EXPECT_TRUE(scan.NamesPhysicalAdapter(probe, kA.c_str()));
  // The first instance answered: the class key stays open for the next
  // question, and nothing further has been read.
  EXPECT_EQ(RegistryTrace(), Join({{"open HKLM CLASS", "count key:1"}, InstancePhysical("0000")}));
  test_harness::Reset();
  EXPECT_TRUE(scan.NamesPhysicalAdapter(probe, kC.c_str()));
  // Reading resumes at 0001, whose flags 0x1 lack the physical bit, so its name is not read. 0002
  // is the last of three instances, and the class key is closed right after it.
  EXPECT_EQ(RegistryTrace(), Join({InstanceFlagsRead("0001"), InstancePhysical("0002"), {"close key:1"}}));
  // kA's name is compared, then the read goes on; kC's as well.
  EXPECT_EQ(test_harness::CountCalls("lstrcmpiA"), 2u);
  test_harness::Reset();
  EXPECT_FALSE(scan.NamesPhysicalAdapter(probe, kB.c_str()));
  EXPECT_EQ(RegistryTrace(), Lines{});
  // kB is compared with the two names kept, those of 0000 and 0002, and matches neither. No
  // registry call is needed, as the whole key has been read.
  EXPECT_EQ(test_harness::CountCalls("lstrcmpiA"), 2u);
}
