// Which adapter the explanation names for the hashed MAC, and by which
// rule: one machine per rule of the two selections.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "library_document.h"
#include "net/net_machine.h"
#include "platform_fixture.h"
#include "velquor.h"

namespace {

using nettest::kA;
using nettest::kB;
using nettest::kC;
using nettest::NetMachine;

// One machine and the explanation expected for it. The adapter that stopped the fallback has its
// own field because it need not be the adapter whose address was hashed. The rule is null only in
// the row that names no adapter.
struct RuleCase {
  const char* what;
  std::function<void(NetMachine&)> build;
  const char* mac;                  // the hashed MAC text
  std::string adapter;              // the adapter named for it ("" for none)
  int position;
  const char* rule;
  bool fallback_ran;
  std::string stop;                 // where the fallback's walk stopped ("" for none)
};

class ExplanationRules : public PlatformTest {};

TEST_F(ExplanationRules, NameTheAdapterAndTheRuleThatTookIt) {
  // Positions count from 0 in the order of the Adapter calls. In the first row the wireless kA
  // stands first, yet the wired kB at position 1 is named. With two wireless adapters of subtype 2
  // the later one wins. In the "fallback-before-stop" row the walk stops at kB, which has no
  // usable address, so the name and MAC are kA's while the stop is kB's.
  const RuleCase cases[] = {
      {"a wired PCI adapter by its media subtype, before a wireless one",
       [](NetMachine& m) { m.Adapter(kA, 71).Adapter(kB).Pci(kA, 2).Pci(kB, 1); }, nettest::kMacB, kB, 1,
       "pci-wired-media-subtype", false, ""},
      {"a wired PCI adapter by its type, without a subtype",
       [](NetMachine& m) { m.Adapter(kA).Adapter(kB).NotPci(kA).Pci(kB); }, nettest::kMacB, kB, 1,
       "pci-wired-adapter-type", false, ""},
      {"the last wireless PCI adapter by its subtype",
       [](NetMachine& m) { m.Adapter(kA, 71).Adapter(kB, 71).Pci(kA, 2).Pci(kB, 2); }, nettest::kMacB, kB, 1,
       "pci-wireless-media-subtype", false, ""},
      {"a wireless PCI adapter by its type",
       [](NetMachine& m) { m.Adapter(kA, 71).Pci(kA); }, nettest::kMacA, kA, 0, "pci-wireless-adapter-type", false,
       ""},
      {"no PCI adapter: the fallback stops at a physical adapter",
       [](NetMachine& m) { m.Adapter(kA).Adapter(kB).NotPci(kA).NotPci(kB).Instance("0000", kB, 0x4); },
       nettest::kMacB, kB, 1, "fallback-physical-adapter", true, kB},
      {"the fallback stops at a PCI connection that the primary selection passed over (subtype 0)",
       [](NetMachine& m) { m.Adapter(kA).Adapter(kB).NotPci(kA).Pci(kB, 0); }, nettest::kMacB, kB, 1,
       "fallback-pci-connection", true, kB},
      {"the adapter it stops at has no usable address: the one before it",
       [](NetMachine& m) { m.Adapter(kA).Adapter(kB, 6, 0).NotPci(kA).Pci(kB, 0); }, nettest::kMacA, kA, 0,
       "fallback-before-stop", true, kB},
      {"nothing stops the walk: the last address that qualified",
       [](NetMachine& m) { m.Adapter(kA).Adapter(kB).Adapter(kC, 6, 9).NotPci(kA).NotPci(kB).NotPci(kC); },
       nettest::kMacB, kB, 1, "fallback-end-of-list", true, ""},
      {"no adapter at all", [](NetMachine&) {}, "", "", 0, nullptr, true, ""},
  };
  for (const RuleCase& c : cases) {
    // A new machine for each row, since the builders add adapters to whatever is already there.
    NetMachine m;
    c.build(m);
    Use(m.machine);
    char buffer[VELQUOR_EXPLANATION_BUFFER_SIZE];
    // A fatal check, because parsing a buffer that holds no document would throw and end the
    // remaining rows without naming this one.
    ASSERT_EQ(HD_ExplainVelquor(buffer, sizeof buffer), 0) << c.what;
    const nlohmann::json e = nlohmann::json::parse(buffer);
    EXPECT_EQ(BytesOf(e["mac"]), c.mac) << c.what;
    EXPECT_EQ(e["fallback_ran"].get<bool>(), c.fallback_ran) << c.what;
    const nlohmann::json& adapter = e["mac_adapter"];
    // An empty name means that the document must hold null. This branch also keeps the null rule
    // of that row away from the string comparison below.
    if (c.adapter.empty()) {
      EXPECT_TRUE(adapter.is_null()) << c.what;
    } else {
      // Must be fatal: indexing a const JSON value that is not an object is not allowed, so the
      // fields may be read only after this.
      ASSERT_TRUE(adapter.is_object()) << c.what;
      EXPECT_EQ(BytesOf(adapter["name"]), c.adapter) << c.what;
      EXPECT_EQ(adapter["position"].get<int>(), c.position) << c.what;
      EXPECT_EQ(BytesOf(adapter["rule"]), c.rule) << c.what;
    }
    // Separate from fallback_ran, because a fallback that reaches the end of the list ran without
    // stopping anywhere.
    if (c.stop.empty()) {
      EXPECT_TRUE(e["fallback_stop"].is_null()) << c.what;
    } else {
      EXPECT_EQ(BytesOf(e["fallback_stop"]["name"]), c.stop) << c.what;
    }
  }
}

// The document's strings are its bytes, one character each, in plain
// ASCII: a serial of code-page bytes and a quote comes back byte for byte.
TEST_F(ExplanationRules, CarriesEveryByteInAsciiText) {
  NetMachine m;
  m.Adapter(kA).Pci(kA, 1);
  Use(m.machine);
  char buffer[VELQUOR_EXPLANATION_BUFFER_SIZE];
  ASSERT_EQ(HD_ExplainVelquor(buffer, sizeof buffer), 0);
  // The cast matters where char is signed. There a byte such as 0xCE would be negative and pass as
  // less than 0x80.
  for (const char* c = buffer; *c != '\0'; ++c) EXPECT_LT(static_cast<unsigned char>(*c), 0x80);
  const std::string text = buffer;
  EXPECT_NE(text.find("\"description\":\""), std::string::npos);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. It
  // fixes the order of the first keys as well as the null strategy of a machine that gave no disk
  // serial.
  EXPECT_EQ(text.rfind("{\"format\":1,\"disk\":{\"serial\":\"\",\"model\":\"\",\"strategy\":null,\"messages\":[", 0), 0u);
  EXPECT_NE(text.find("\"\\u00ce\\u00de\\u00b7\\u00a8"), std::string::npos) << "the code-page-936 message, byte by byte";
}

TEST_F(ExplanationRules, RefuseANullBufferOrANegativeRoomAndProbeNothing) {
  char buffer[16];
  EXPECT_EQ(HD_ExplainVelquor(nullptr, 16), -1);
  EXPECT_EQ(SYS_GetUserPCFields(nullptr, 16), -1);
  EXPECT_EQ(HD_ExplainVelquor(buffer, -1), -1);
  EXPECT_EQ(SYS_GetUserPCFields(buffer, -1), -1);
  // The arguments are refused before the first platform call, so a wrong call leaves no trace in
  // the record.
  EXPECT_TRUE(Names().empty());
}

}  // namespace
