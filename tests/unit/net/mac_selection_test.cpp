// The primary MAC selection (ReadMacAddress, HD_GetMACAddr) and the
// fallback (ReadPhysicalMacAddress): which adapter's address they write,
// which registry keys they open and close, and how they read the list.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "net_machine.h"
#include "probe/velquor_probe.h"
#include "profile/profile.h"
#include "platform_fixture.h"
#include "velquor.h"

using namespace nettest;

namespace {

// One machine and what a selection must make of it. The trace is compared as a whole, so a right
// address reached through an additional key opening still fails the case.
struct SelectionCase {
  const char* what;
  std::function<void(NetMachine&)> machine;
  std::string mac;
  Lines trace;
};

// The buffer is filled with 'x' so that the returned text can end only where HD_GetMACAddr put a
// terminator; an empty result thus proves a NUL written at index 0. The return value is 0 whether
// or not an adapter was found.
std::string RunHdGetMacAddr() {
  char mac[64];
  std::memset(mac, 'x', sizeof mac);
  EXPECT_EQ(HD_GetMACAddr(mac), 0);
  return mac;
}

}  // namespace

class MacSelectionTest : public PlatformTest {};

// A wired PCI adapter ends the walk, while a wireless one is only remembered and replaced by a
// later one. With kA wireless and kB wired both are asked and kB wins; with the two swapped, kA
// wins and the trace holds nothing about kB.
TEST_F(MacSelectionTest, ThePrimarySelectionTakesTheFirstWiredPciAdapterElseTheLastWirelessOne) {
  const SelectionCase cases[] = {
      {"wired after wireless", [](NetMachine& m) { m.Adapter(kA, 71).Adapter(kB, 6).Pci(kA, 2).Pci(kB, 1); },
       kMacB, ConnectionWalk(Join({AskedPciAndSubType(kA), AskedPciAndSubType(kB)}))},
      {"wired before wireless: the wireless one is not looked at",
       [](NetMachine& m) { m.Adapter(kA, 6).Adapter(kB, 71).Pci(kA, 1).Pci(kB, 2); }, kMacA,
       ConnectionWalk(AskedPciAndSubType(kA))},
      {"two wireless: the later one",
       [](NetMachine& m) { m.Adapter(kA, 71).Adapter(kB, 71).Pci(kA, 2).Pci(kB, 2); }, kMacB,
       ConnectionWalk(Join({AskedPciAndSubType(kA), AskedPciAndSubType(kB)}))},
      {"the subtype decides over the type: 2 with type 6 is wireless",
       [](NetMachine& m) { m.Adapter(kA, 6).Adapter(kB, 6).Pci(kA, 2).Pci(kB, 2); }, kMacB,
       ConnectionWalk(Join({AskedPciAndSubType(kA), AskedPciAndSubType(kB)}))},
      {"subtype 0 with type 6 is skipped", [](NetMachine& m) { m.Adapter(kA, 6).Pci(kA, 0); }, "",
       ConnectionWalk(AskedPciAndSubType(kA))},
      {"subtype 3 with type 71 is skipped, a later wireless one is taken",
       [](NetMachine& m) { m.Adapter(kA, 71).Adapter(kB, 71).Pci(kA, 3).Pci(kB, 2); }, kMacB,
       ConnectionWalk(Join({AskedPciAndSubType(kA), AskedPciAndSubType(kB)}))},
      {"no subtype, type 6: chosen and the walk ends",
       [](NetMachine& m) { m.Adapter(kA, 6).Adapter(kB, 6).Pci(kA).Pci(kB, 1); }, kMacA,
       ConnectionWalk(AskedPciAndSubType(kA))},
      {"no subtype, type 71: taken for the time being",
       [](NetMachine& m) { m.Adapter(kA, 71).Adapter(kB, 23).Pci(kA).Pci(kB); }, kMacA,
       ConnectionWalk(Join({AskedPciAndSubType(kA), AskedPciAndSubType(kB)}))},
      {"no subtype, type 71, then a wired one",
       [](NetMachine& m) { m.Adapter(kA, 71).Adapter(kB, 6).Pci(kA).Pci(kB); }, kMacB,
       ConnectionWalk(Join({AskedPciAndSubType(kA), AskedPciAndSubType(kB)}))},
      {"no subtype, another type (PPP): skipped", [](NetMachine& m) { m.Adapter(kA, 23).Pci(kA); }, "",
       ConnectionWalk(AskedPciAndSubType(kA))},
      {"not on a PCI bus: never chosen, its subtype never read",
       [](NetMachine& m) { m.Adapter(kA, 6).Adapter(kB, 71).NotPci(kA, 1).Pci(kB, 2); }, kMacB,
       ConnectionWalk(Join({AskedPci(kA), AskedPciAndSubType(kB)}))},
      {"only adapters off the PCI bus",
       [](NetMachine& m) { m.Adapter(kA, 6).Adapter(kB, 6).NotPci(kA, 1).NotPci(kB, 1); }, "",
       ConnectionWalk(Join({AskedPci(kA), AskedPci(kB)}))},
      {"an adapter without registry keys is passed over",
       [](NetMachine& m) {
         // Only kB gets keys. The connections key therefore exists and the walk goes on after kA's
         // failed opening, unlike the next case, where the connections key itself is absent and
         // one failure settles every adapter.
         m.Adapter(kA, 6).Adapter(kB, 6).Pci(kB, 1);
       },
       kMacB, ConnectionWalk(Join({NotAnswered(kA), AskedPciAndSubType(kB)}))},
      {"no network keys at all: one failed opening for the whole walk",
       [](NetMachine& m) { m.Adapter(kA, 6).Adapter(kB, 71); }, "",
       NoConnectionsKey()},
      {"address length 0 still gives the first six bytes",
       [](NetMachine& m) { m.Adapter(kA, 6, 0).Pci(kA, 1); }, kMacA, ConnectionWalk(AskedPciAndSubType(kA))},
      {"address length 200 still gives the first six bytes",
       [](NetMachine& m) { m.Adapter(kA, 6, 200).Pci(kA, 1); }, kMacA, ConnectionWalk(AskedPciAndSubType(kA))},
      {"an all-zero address is written as it is",
       [](NetMachine& m) { m.AdapterWithAddress(kA, {0, 0, 0, 0, 0, 0}, 6, 6).Pci(kA, 1); }, "00-00-00-00-00-00",
       ConnectionWalk(AskedPciAndSubType(kA))},
      {"no adapters, no keys: the one failed opening, and no list read", [](NetMachine&) {}, "",
       NoConnectionsKey()},
  };
  // Each case gets a fresh NetMachine, and the trace compared is that of this run alone.
  // Outstanding() is checked per case so that a leaked key or buffer is reported under the case
  // that caused it.
  for (const SelectionCase& c : cases) {
    NetMachine m;
    c.machine(m);
    Use(m.machine);
    EXPECT_EQ(RunHdGetMacAddr(), c.mac) << c.what;
    EXPECT_EQ(RegistryTrace(), c.trace) << c.what;
    EXPECT_EQ(test_harness::Outstanding(), "") << c.what;
  }
}

TEST_F(MacSelectionTest, HdGetMacAddrCopiesEighteenBytesOrOne) {
  for (const bool found : {true, false}) {
    NetMachine m;
    m.Adapter(kA, 6);
    // Without this key no adapter qualifies, and the selection answers with an empty text.
    if (found) m.Pci(kA, 1);
    Use(m.machine);
    char mac[32];
    std::memset(mac, 'x', sizeof mac);
    EXPECT_EQ(HD_GetMACAddr(mac), 0);
    // Found: 17 characters and the NUL, so index 18 must still be 'x'. Not found: a single NUL, so
    // index 1 must be. A caller's buffer of 18 bytes is therefore enough.
    const std::string written = found ? std::string(kMacA) + '\0' : std::string(1, '\0');
    EXPECT_EQ(std::string(mac, written.size()), written);
    EXPECT_EQ(mac[written.size()], 'x') << "wrote past the text";
  }
}

// A case about how the list is fetched, used for both selections. Each entry of adapterCalls holds
// the buffer as "ptr" or "null" and the size on entry, so the number of entries is also the number
// of calls allowed.
struct ListCase {
  const char* what;
  std::function<void(NetMachine&)> machine;
  std::vector<std::vector<std::string>> adapterCalls;  // GetAdaptersInfo's arguments, call by call
  std::vector<std::string> heapSizes;                   // HeapAlloc's sizes
  std::string mac;
};

// `count` adapters off the PCI bus, behind what the machine has already.
NetMachine& Fillers(NetMachine& m, int count) {
  // The names differ in their last two hex digits, so they stay distinct for up to 256 fillers.
  // Being off the PCI bus, they lengthen the list without ever being chosen by the primary
  // selection.
  for (int n = 0; n < count; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "{F0000000-0000-0000-0000-0000000000%02X}", n);
    m.Adapter(name).NotPci(name);
  }
  return m;
}

TEST_F(MacSelectionTest, ThePrimarySelectionReadsUpToSixteenRecordsInOneCallAndAsksOnceMoreBeyond) {
  // The first buffer holds 16 * 704 = 11264 bytes, and 17 records need 11968. In the growing case
  // the second call offers 11968, but by then 18 records need 12672, so it fails as well and the
  // answer is empty although kA would have qualified.
  const ListCase cases[] = {
      {"one record", [](NetMachine& m) { m.Adapter(kA).Pci(kA, 1); }, {{"ptr", "11264"}}, {"11264"}, kMacA},
      {"two records fit the first buffer as well",
       [](NetMachine& m) { m.Adapter(kA, 71).Adapter(kB).Pci(kA, 2).Pci(kB, 1); }, {{"ptr", "11264"}}, {"11264"},
       kMacB},
      {"sixteen records fill it", [](NetMachine& m) { Fillers(m.Adapter(kC).Pci(kC, 1), 15); }, {{"ptr", "11264"}},
       {"11264"}, kMacC},
      {"seventeen take a second call with the size reported",
       [](NetMachine& m) { Fillers(m, 16).Adapter(kC).Pci(kC, 1); }, {{"ptr", "11264"}, {"ptr", "11968"}},
       {"11264", "11968"}, kMacC},
      {"a list that grows between the calls gives up without a third",
       [](NetMachine& m) { Fillers(m.Adapter(kA).Pci(kA, 1), 16).AdapterAddedLater(kC); },
       {{"ptr", "11264"}, {"ptr", "11968"}}, {"11264", "11968"}, ""},
      {"a list that grows after a first call that fitted is not seen",
       [](NetMachine& m) { m.Adapter(kA, 71).AdapterAddedLater(kB).Pci(kA, 2).Pci(kB, 1); }, {{"ptr", "11264"}},
       {"11264"}, kMacA},
      {"no adapters: the platform's ERROR_NO_DATA",
       [](NetMachine& m) { m.machine.registry.local_machine.Key(kNetworkKey); }, {{"ptr", "11264"}}, {"11264"}, ""},
      {"no network connections key: no adapter could qualify, and the list is not read",
       [](NetMachine& m) { m.Adapter(kA).Adapter(kB); }, {}, {}, ""},
  };
  for (const ListCase& c : cases) {
    NetMachine m;
    c.machine(m);
    Use(m.machine);
    EXPECT_EQ(RunHdGetMacAddr(), c.mac) << c.what;
    std::vector<std::vector<std::string>> adapterCalls;
    std::vector<std::string> heapSizes;
    // The recorded calls also contain the registry's, so the two kinds wanted here are picked out
    // by name, in the order they were made.
    for (const test_harness::Call& call : test_harness::Calls()) {
      if (call.name == "GetAdaptersInfo") adapterCalls.push_back(call.args);
      if (call.name == "HeapAlloc") {
        EXPECT_EQ(call.args.at(1), "0x8") << c.what << ": zero-filled";
        heapSizes.push_back(call.args.at(2));
      }
    }
    EXPECT_EQ(adapterCalls, c.adapterCalls) << c.what;
    EXPECT_EQ(heapSizes, c.heapSizes) << c.what;
    // One free for each allocation, also when the second GetAdaptersInfo failed and both buffers
    // had to be given back.
    EXPECT_EQ(test_harness::CountCalls("HeapFree"), heapSizes.size()) << c.what;
    EXPECT_EQ(test_harness::Outstanding(), "") << c.what;
  }
}

struct NoListCase {
  const char* what;
  std::function<void()> fault;
};

// ReadMacAddress has two kinds of empty-handed answers: without a list it returns an empty text
// that lies outside the probe, and with a list in which nothing qualifies it returns the
// MacAddress field as it stands.
TEST_F(MacSelectionTest, WithoutAListThePrimarySelectionGivesAConstantEmptyTextAndLeavesTheField) {
  const NoListCase cases[] = {
      {"the first buffer is refused", [] { test_harness::FailOccurrence("HeapAlloc", 1, 8); }},
      {"the second buffer is refused", [] { test_harness::FailOccurrence("HeapAlloc", 2, 8); }},
      {"the first GetAdaptersInfo fails", [] { test_harness::FailOccurrence("GetAdaptersInfo", 1, 31); }},
      {"the second GetAdaptersInfo fails", [] { test_harness::FailOccurrence("GetAdaptersInfo", 2, 31); }},
  };
  for (const NoListCase& c : cases) {
    // Seventeen records: one more than the first buffer holds.
    NetMachine m;
    // Two adapters and 15 fillers: without the seventeenth record there would be no second
    // allocation or call for two of the faults to hit. kB is wired and on the PCI bus, so any list
    // that was read after all would show as kMacB.
    Fillers(m.Adapter(kA, 71).Adapter(kB).Pci(kA, 2).Pci(kB, 1), 15);
    Use(m.machine);
    // The fault is set after the machine, just before the run, so that its occurrence number
    // refers to this run: 2 is the retry with the larger buffer.
    c.fault();
    CVelquor probe;
    // A text that no selection can produce, so any write to the field shows.
    std::strcpy(probe.MacAddress, "KEPT");
    const char* text = probe.ReadMacAddress();
    EXPECT_STREQ(text, "") << c.what;
    EXPECT_NE(text, probe.MacAddress) << c.what;
    EXPECT_STREQ(probe.MacAddress, "KEPT") << c.what;
    // ReadMacAddress turns to the registry only when it has a list. HD_GetMACAddr opens the
    // connections key first and reads no list if that fails, as the "no network connections key"
    // case above shows.
    EXPECT_EQ(RegistryTrace(), Lines{}) << c.what;
    EXPECT_EQ(test_harness::Outstanding(), "") << c.what;
  }
  // With a list, the field itself comes back, also when nothing qualified.
  NetMachine m;
  // The list is read but its one adapter is off the PCI bus. The caller gets the old content of
  // the field back, where HD_GetMACAddr gives an empty text for such a machine.
  m.Adapter(kA).NotPci(kA, 1);
  Use(m.machine);
  CVelquor probe;
  std::strcpy(probe.MacAddress, "KEPT");
  EXPECT_EQ(probe.ReadMacAddress(), probe.MacAddress);
  EXPECT_STREQ(probe.MacAddress, "KEPT");
}

// Each adapter visited overwrites the field if its address length is 6 to 8, and the one that
// stops the walk is no exception. With kA of length 6 off the bus and kB of length 0 on it, kA's
// address is written, kB stops the walk without writing, and kA's stays.
TEST_F(MacSelectionTest, TheFallbackStopsAtTheFirstPciOrPhysicalAdapterWritingEachQualifyingAddress) {
  const SelectionCase cases[] = {
      {"a first adapter on the PCI bus ends the walk at once",
       [](NetMachine& m) { m.Adapter(kA).Adapter(kB).Pci(kA).Pci(kB).Instance("0000", kB, 0x4); }, kMacA,
       ConnectionWalk(AskedPci(kA))},
      {"physical, not PCI: asked only after the PCI check said no",
       [](NetMachine& m) {
         // The flag that counts as physical is 0x4. 0x84 contains it and 0x1 does not, so the walk
         // passes kA and stops at kB.
         m.Adapter(kA).Adapter(kB).NotPci(kA).NotPci(kB).Instance("0000", kA, 0x1).Instance("0001", kB, 0x84);
       },
       kMacB,
       // One reading of the class key answers for both adapters.
       ConnectionWalk(
           Join({AskedPci(kA), Deeper(ClassScan(Join({InstanceFlagsRead("0000"), InstancePhysical("0001")}))),
                 AskedPci(kB)}))},
      {"NetCfgInstanceId in other letter case stops the walk",
       [](NetMachine& m) {
         // No connection keys exist here, so the stop rests on the class key alone. If the
         // comparison minded letter case, the walk would go on and end with kB's address.
         m.Adapter(kA).Adapter(kB).Instance("0000", "{a0000000-0000-0000-0000-00000000000a}", 0x4);
       },
       kMacA, Join({NoConnectionsKey(), ClassScan(InstancePhysical("0000"))})},
      {"the walk runs out: the last adapter's address",
       [](NetMachine& m) { m.Adapter(kA).Adapter(kB).NotPci(kA).NotPci(kB).ClassKey(); }, kMacB,
       ConnectionWalk(Join({AskedPci(kA), Deeper(ClassScan({})), AskedPci(kB)}))},
      {"length 0 at the stop keeps the earlier address",
       [](NetMachine& m) { m.Adapter(kA, 6, 6).Adapter(kB, 6, 0).NotPci(kA).Pci(kB).ClassKey(); }, kMacA,
       ConnectionWalk(Join({AskedPci(kA), Deeper(ClassScan({})), AskedPci(kB)}))},
      {"length 9 at the stop keeps the earlier address",
       [](NetMachine& m) { m.Adapter(kA, 6, 6).Adapter(kB, 6, 9).NotPci(kA).Pci(kB).ClassKey(); }, kMacA,
       ConnectionWalk(Join({AskedPci(kA), Deeper(ClassScan({})), AskedPci(kB)}))},
      {"length 5 does not qualify",
       [](NetMachine& m) { m.Adapter(kA, 6, 7).Adapter(kB, 6, 5).NotPci(kA).Pci(kB).ClassKey(); }, kMacA,
       ConnectionWalk(Join({AskedPci(kA), Deeper(ClassScan({})), AskedPci(kB)}))},
      {"length 8: only the first six bytes",
       [](NetMachine& m) { m.AdapterWithAddress(kA, {1, 2, 3, 4, 5, 6, 7, 8}, 6, 8).Pci(kA); },
       "01-02-03-04-05-06", ConnectionWalk(AskedPci(kA))},
      {"no adapter qualifies: the field keeps what it held",
       [](NetMachine& m) { m.Adapter(kA, 6, 0).Adapter(kB, 6, 9).Pci(kA); }, "00-00-00-00-00-00", ConnectionWalk(AskedPci(kA))},
      {"no adapters", [](NetMachine&) {}, "00-00-00-00-00-00", {}},
  };
  for (const SelectionCase& c : cases) {
    NetMachine m;
    c.machine(m);
    Use(m.machine);
    CVelquor probe;
    // The field needs a known content, because the last two cases expect it back untouched: a walk
    // in which no address qualifies writes nothing, not even an empty text.
    std::strcpy(probe.MacAddress, "00-00-00-00-00-00");
    EXPECT_EQ(probe.ReadPhysicalMacAddress(), probe.MacAddress) << c.what;
    EXPECT_STREQ(probe.MacAddress, c.mac.c_str()) << c.what;
    EXPECT_EQ(RegistryTrace(), c.trace) << c.what;
    EXPECT_EQ(test_harness::Outstanding(), "") << c.what;
  }
}

TEST_F(MacSelectionTest, TheFallbackAsksForTheSizeFirstWithoutABuffer) {
  // Two records are reported as 1408, and exactly that is allocated. With no adapters the size
  // stays 0, so nothing is allocated and the second call again passes null. In the growing case
  // 704 bytes are offered when two records already need 1408, and the walk is given up.
  const ListCase cases[] = {
      {"two records", [](NetMachine& m) { m.Adapter(kA).Adapter(kB).Pci(kA); },
       {{"null", "0"}, {"ptr", "1408"}}, {"1408"}, kMacA},
      {"no adapters: asked twice, with no buffer either time", [](NetMachine&) {}, {{"null", "0"}, {"null", "0"}},
       {}, "KEPT"},
      {"a list that grows between the calls", [](NetMachine& m) { m.Adapter(kA).AdapterAddedLater(kB).Pci(kA); },
       {{"null", "0"}, {"ptr", "704"}}, {"704"}, "KEPT"},
  };
  for (const ListCase& c : cases) {
    NetMachine m;
    c.machine(m);
    Use(m.machine);
    CVelquor probe;
    std::strcpy(probe.MacAddress, "KEPT");
    // The fallback returns the field itself in each of these cases, also without a list; it has no
    // separate empty text as ReadMacAddress does.
    EXPECT_EQ(probe.ReadPhysicalMacAddress(), probe.MacAddress) << c.what;
    EXPECT_STREQ(probe.MacAddress, c.mac.c_str()) << c.what;
    std::vector<std::vector<std::string>> adapterCalls;
    std::vector<std::string> heapSizes;
    for (const test_harness::Call& call : test_harness::Calls()) {
      if (call.name == "GetAdaptersInfo") adapterCalls.push_back(call.args);
      if (call.name == "HeapAlloc") heapSizes.push_back(call.args.at(2));
    }
    EXPECT_EQ(adapterCalls, c.adapterCalls) << c.what;
    EXPECT_EQ(heapSizes, c.heapSizes) << c.what;
    EXPECT_EQ(test_harness::Outstanding(), "") << c.what;
  }

  // A refused buffer: the second call goes without one and the field stays.
  NetMachine m;
  m.Adapter(kA).Pci(kA);
  Use(m.machine);
  test_harness::FailEvery("HeapAlloc", 8);
  CVelquor probe;
  std::strcpy(probe.MacAddress, "KEPT");
  EXPECT_STREQ(probe.ReadPhysicalMacAddress(), "KEPT");
  std::vector<std::vector<std::string>> adapterCalls;
  for (const test_harness::Call& call : test_harness::Calls()) {
    if (call.name == "GetAdaptersInfo") adapterCalls.push_back(call.args);
  }
  // The second call passes on the 704 reported by the first, although there is no buffer to go
  // with it. It can only fail again, which is what keeps the field as it was.
  EXPECT_EQ(adapterCalls, (std::vector<std::vector<std::string>>{{"null", "0"}, {"null", "704"}}));
}

// A machine that takes every step of both selections: a size retry, an
// adapter off the PCI bus, a wireless and a wired PCI adapter, and a
// fallback that has to scan the class key.
NetMachine EveryStep() {
  NetMachine m;
  m.Adapter(kA, 6).Adapter(kB, 71).Adapter(kC, 6);
  // The primary selection passes kA, remembers the wireless kB and ends at the wired kC. The
  // fallback already stops at kA: it is off the PCI bus, but entry 0001 names it with flag 0x4
  // set, and the scan has to pass kB's entry 0000 to get there. The size retry is the fallback's,
  // since three records fit the primary's first buffer.
  m.NotPci(kA, 1).Pci(kB, 2).Pci(kC, 1);
  m.Instance("0000", kB, 0x84).Instance("0001", kA, 0x84);
  return m;
}

// One selection to be run again and again. The run takes no state from an earlier one, as the
// probe is made anew inside it; clean is the answer expected when no call fails.
struct FaultRun {
  const char* what;
  std::function<std::string()> run;
  std::string clean;
};

// A first run without a fault counts the platform calls. Then the machine is set anew for each k
// from 1 to that count and call k alone is made to fail, so every call of the clean run has its
// turn.
TEST_F(MacSelectionTest, AFailureOfEachPlatformCallInTurnLeaksNothing) {
  const FaultRun runs[] = {
      {"HD_GetMACAddr", [] { return RunHdGetMacAddr(); }, kMacC},
      {"ReadPhysicalMacAddress",
       [] {
         CVelquor probe;
         return std::string(probe.ReadPhysicalMacAddress());
       },
       kMacA},
  };
  // A fault may change which adapter is chosen, or leave none, but the text must be one of these:
  // a mixed or half-written address is in no case an answer.
  const std::vector<std::string> possible = {"", kMacA, kMacB, kMacC};
  for (const FaultRun& r : runs) {
    Use(EveryStep().machine);
    EXPECT_EQ(r.run(), r.clean) << r.what;
    const size_t calls = test_harness::Calls().size();
    // Every step of the walk is there to fail (one opening of the
    // connections key serves all adapters).
    ASSERT_GT(calls, 15u) << r.what;
    for (size_t k = 1; k <= calls; ++k) {
      Use(EveryStep().machine);
      test_harness::FailCallNumber(k, 31);
      const std::string mac = r.run();
      const auto all = test_harness::Calls();
      // Up to call k the run is the same as the clean one, so call k must be reached; what follows
      // may be shorter or different. This has to be an ASSERT, because the next line indexes all[k
      // - 1].
      ASSERT_GE(all.size(), k) << r.what << " call " << k;
      // Proves that the fault really struck; otherwise the leak check below would pass without
      // having tested anything.
      EXPECT_TRUE(all[k - 1].failed) << r.what << " call " << k;
      EXPECT_NE(std::find(possible.begin(), possible.end(), mac), possible.end())
          << r.what << " with call " << k << " (" << all[k - 1].name << ") failing gave " << mac;
      EXPECT_EQ(test_harness::Outstanding(), "") << r.what << " with call " << k << " (" << all[k - 1].name
                                            << ") failing";
    }
  }
}

TEST_F(MacSelectionTest, TheSampleDesktopGivesItsWiredPciAdapter) {
  Use(linux_platform::LoadProfileFile(ProfilePath("sample-desktop.json")));
  EXPECT_EQ(RunHdGetMacAddr(), "00-1A-2B-3C-4D-5E");
  const std::string wired = "{3F1A2B4C-5D6E-4F70-8192-A3B4C5D6E7F8}";
  EXPECT_EQ(RegistryTrace(), ConnectionWalk(AskedPciAndSubType(wired)));

  // Clears the recorded calls but keeps the profile's machine in place, so the second trace holds
  // the fallback's calls only and no new Use is needed.
  test_harness::Reset();
  CVelquor probe;
  EXPECT_STREQ(probe.ReadPhysicalMacAddress(), "00-1A-2B-3C-4D-5E");
  EXPECT_EQ(RegistryTrace(), ConnectionWalk(AskedPci(wired)));
}

TEST_F(MacSelectionTest, OddRegistryValuesAreReadWithinTheirBuffers) {
  // A 260-byte PnpInstanceID without a terminator still begins with PCI;
  // one-byte MediaSubType values count as 2 and 1; a Connection key that
  // refuses opening is no PCI connection; a class key without a readable
  // count is scanned over 0000 to 0099, where 0042 names the first adapter
  // in other letter case.
  Use(linux_platform::LoadProfileFile(ProfilePath("fixtures/net-odd-registry-values.json")));
  const std::string b = "{B1E2B3C4-0000-4000-8000-00000000000B}";
  const std::string a = "{A1E2B3C4-0000-4000-8000-00000000000A}";
  const std::string c = "{C1E2B3C4-0000-4000-8000-00000000000C}";
  // Adapter b cannot be opened, a is wireless and is remembered, and c is wired and ends the walk,
  // so the answer is c's address.
  EXPECT_EQ(RunHdGetMacAddr(), "02-0C-0C-0C-0C-0C");
  EXPECT_EQ(RegistryTrace(),
            ConnectionWalk(Join({NotAnswered(b), AskedPciAndSubType(a), AskedPciAndSubType(c)})));

  test_harness::Reset();
  CVelquor probe;
  // The fallback stops at b, the first adapter: its Connection key refuses opening, so it is not
  // taken for PCI, but entry 0042 of the class key names it as physical.
  EXPECT_STREQ(probe.ReadPhysicalMacAddress(), "02-0B-0B-0B-0B-0B");
  Lines scan;
  // The expected scan covers 0000 to 0042: 42 missing entries and then the match. It ends there
  // and does not run on to 0099.
  for (int i = 0; i < 43; ++i) {
    char number[8];
    std::snprintf(number, sizeof number, "%04d", i);
    scan = Join({scan, i == 42 ? InstancePhysical(number) : InstanceMissing(number)});
  }
  EXPECT_EQ(RegistryTrace(), ConnectionWalk(Join({NotAnswered(b), Deeper(ClassScan(scan))})));
}

TEST_F(MacSelectionTest, CallsFromManyThreadsAtOnceEachGiveTheWiredAdapter) {
  Use(EveryStep().machine);
  // Sized before the threads start, so that no element moves. Thread t writes only elements t * 8
  // to t * 8 + 7, for instance 8 to 15 for thread 1, and so no lock is needed.
  std::vector<std::string> results(16 * 8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 16; ++t) {
    // t is copied because the loop changes it while the threads run; results is taken by reference
    // and outlives them, since they are joined below.
    threads.emplace_back([t, &results] {
      for (int i = 0; i < 8; ++i) {
        // Exactly the 17 characters and their terminator; one byte more written would run past the
        // array.
        char mac[18];
        HD_GetMACAddr(mac);
        results[t * 8 + i] = mac;
      }
    });
  }
  // The joins must come before the comparison, which reads what the threads write.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(results, std::vector<std::string>(16 * 8, kMacC));
}

TEST_F(MacSelectionTest, OneOpeningOfTheConnectionsKeyServesTheWholeWalk) {
  // Eight adapters off the PCI bus, and a machine without the network
  // connections key (as Wine has it): each walk opens the key once, or
  // fails to once, and builds no path through a formatting call.
  struct Case {
    const char* what;
    bool keys;
    // With keys, 9 openings are the connections key and eight Connection keys, each closed again;
    // the 8 queries are one per adapter, because the subtype is not read off the PCI bus. list
    // counts the calls outside the registry, with GetAdaptersInfo, HeapAlloc and HeapFree among
    // them.
    size_t opens, closes, queries, list;
  };
  // Without the connections key no adapter can qualify: HD_GetMACAddr's
  // answer is empty whatever the list holds, and it reads no list.
  const Case cases[] = {
      {"connection keys present", true, 1 + 8, 8 + 1, 8, 4},
      {"no network connections key", false, 1, 0, 0, 0},
  };
  const std::string names[] = {kA, kB, kC, "{D}", "{E}", "{F}", "{G}", "{H}"};
  for (const Case& c : cases) {
    NetMachine m;
    for (const std::string& name : names) {
      m.Adapter(name, 6);
      // Without this the adapter still has its record in the list, but the registry knows nothing
      // of it.
      if (c.keys) m.NotPci(name, 1);
    }
    Use(m.machine);
    EXPECT_EQ(RunHdGetMacAddr(), "") << c.what;
    EXPECT_EQ(test_harness::CountCalls("RegOpenKeyExA"), c.opens) << c.what;
    EXPECT_EQ(test_harness::CountCalls("RegCloseKey"), c.closes) << c.what;
    EXPECT_EQ(test_harness::CountCalls("RegQueryValueExA"), c.queries) << c.what;
    EXPECT_EQ(test_harness::CountCalls("wsprintfA"), 0u) << c.what;
    EXPECT_EQ(test_harness::CountCalls("GetAdaptersInfo"), c.list == 0 ? 0u : 1u) << c.what;
    // The total is exact, 4 + 9 + 9 + 8 = 30 with the keys and 1 without, so an additional
    // platform call of any other kind fails the test too.
    EXPECT_EQ(test_harness::Calls().size(), c.list + c.opens + c.closes + c.queries) << c.what << ": and the list's calls";
  }
}
