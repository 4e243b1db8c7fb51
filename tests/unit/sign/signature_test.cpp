/*
 * Checks the signature from its input text up to the finished digest: disk serial and MAC text are
 * joined with a bar, hashed with MD5 and returned as 32 hex digits. The first tests call
 * ComposeSignatureInput and Md5HexOfText directly. The fixture tests run HD_Velquor, mostly after
 * Use has put a described machine or a loaded profile in place. Because the digest hides its
 * input, they rebuild the expected text and hash it themselves. Some also read the harness's call
 * log to pin how often and in what order the platform was asked.
 */
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "sign/md5.h"
#include "profile/profile.h"
#include "sign/signature_input.h"
#include "platform_fixture.h"
#include "velquor.h"

namespace {

struct InputCase {
  std::string serial;
  std::string mac;
  std::string input;
};

// Filling the buffer with 'x' first means that each zero byte found afterwards was written by
// ComposeSignatureInput. The last byte must be zero for short inputs too, so a terminator right
// after the text would not be enough.
std::string Compose(const std::string& serial, const std::string& mac) {
  char input[kSignatureInputSize];
  std::memset(input, 'x', sizeof input);
  ComposeSignatureInput(serial.c_str(), mac.c_str(), input);
  EXPECT_EQ(input[kSignatureInputSize - 1], '\0');
  return input;
}

}  // namespace

TEST(SignatureInput, JoinsSerialAndMacWithABar) {
  // The bar stays even when one or both sides are empty. The longest case has 63 + 1 + 63 = 127
  // characters and needs a 128th byte for the terminator.
  const InputCase cases[] = {
      {"Z1X2C3V4", "00-1A-2B-3C-4D-5E", "Z1X2C3V4|00-1A-2B-3C-4D-5E"},
      {"", "00-1A-2B-3C-4D-5E", "|00-1A-2B-3C-4D-5E"},
      {"", "", "|"},
      {"WD-WCAV12345678", "", "WD-WCAV12345678|"},
      {std::string(63, 'S'), std::string(63, 'M'), std::string(63, 'S') + "|" + std::string(63, 'M')},
  };
  for (const InputCase& c : cases) EXPECT_EQ(Compose(c.serial, c.mac), c.input) << c.serial << "|" << c.mac;
  // 8 characters of serial, the bar and 17 of MAC text make 26; without the serial 18 remain.
  EXPECT_EQ(Compose("Z1X2C3V4", "00-1A-2B-3C-4D-5E").size(), 26u);
  EXPECT_EQ(Compose("", "00-1A-2B-3C-4D-5E").size(), 18u);
}

TEST(SignatureInput, TheWorkedExampleDigests) {
  EXPECT_EQ(Md5HexOfText("|"), "b99834bc19bbad24580b3adfa04fb947");
  EXPECT_EQ(Md5HexOfText("Z1X2C3V4|00-1A-2B-3C-4D-5E"), "af7649ea4148d7960bd4baee1f01de7a");
}

class SignatureTest : public PlatformTest {};

TEST_F(SignatureTest, AMachineWithNeitherSerialNorAdapterSignsTheBarAlone) {
  char signature[33];
  std::memset(signature, 'x', sizeof signature);
  ASSERT_EQ(HD_Velquor(signature), 0);
  // Comparing all 33 characters also checks the terminator at index 32, which held an 'x' before
  // the call.
  EXPECT_EQ(std::string(signature, 33), std::string("b99834bc19bbad24580b3adfa04fb947") + '\0');
}

// ---- The MAC text of the signature: primary selection, else fallback ----

#include <functional>

#include "net/net_machine.h"

namespace {

// The function adds adapters to an empty machine, and the text describes the case in failure
// messages.
struct FallbackCase {
  const char* what;
  std::function<void(nettest::NetMachine&)> machine;
  std::string mac;        // the MAC text the signature input ends with
  bool fallback_runs;     // the physical adapter search ran
};

}  // namespace

TEST_F(SignatureTest, TheFallbackRunsOnlyOnAnEmptyOrAllZeroMacText) {
  using namespace nettest;
  // The cases built on these bytes differ in the last argument, the length: with 6 the fallback
  // writes the zeros again, with 0 it writes nothing and the text already there stays.
  const std::vector<uint8_t> zeros(8, 0);
  const FallbackCase cases[] = {
      {"a wired PCI adapter: no fallback, even where it would choose another",
       [](NetMachine& m) { m.Adapter(kA, 6).Adapter(kB, 6).Pci(kA, 1).Instance("0000", kB, 0x4); }, kMacA,
       false},
      {"no PCI adapter: the fallback walks to the end, the last one stays",
       [](NetMachine& m) { m.Adapter(kA, 6).Adapter(kB, 6).NotPci(kA, 1).NotPci(kB, 1); }, kMacB, true},
      {"the fallback stops at the first physical adapter",
       [](NetMachine& m) {
         // None of the three is on the PCI bus, and the class key marks the second as physical.
         // The walk must end there, or the third would overwrite its text as in the case before.
         m.Adapter(kA, 6).Adapter(kB, 6).Adapter(kC, 6).NotPci(kA).NotPci(kB).NotPci(kC).Instance("0000", kB, 0x4);
       },
       kMacB, true},
      {"an all-zero primary text: the fallback runs and, stopping at that same PCI adapter, gives zeros again",
       [&](NetMachine& m) { m.AdapterWithAddress(kA, zeros, 6, 6).Adapter(kB, 6).Pci(kA, 1); },
       "00-00-00-00-00-00", true},
      {"an all-zero primary text and no adapter with a usable length: the zeros stay",
       [&](NetMachine& m) { m.AdapterWithAddress(kA, zeros, 6, 0).Pci(kA, 1); }, "00-00-00-00-00-00", true},
      {"an all-zero primary text from a wireless PCI adapter: the fallback stops there at once",
       [&](NetMachine& m) {
         // The second adapter is marked physical, so its address would show in the digest if the
         // walk went past the wireless one.
         m.AdapterWithAddress(kA, zeros, 71, 0).Adapter(kB, 6).Pci(kA, 2).NotPci(kB).Instance("0000", kB, 0x4);
       },
       "00-00-00-00-00-00", true},
      {"an empty primary text: an adapter of length 0 writes nothing, the next physical one ends the walk",
       [&](NetMachine& m) {
         m.AdapterWithAddress(kA, zeros, 6, 0).Adapter(kB, 6).NotPci(kA).NotPci(kB).Instance("0000", kB, 0x4);
       },
       kMacB, true},
      {"no adapter at all", [](NetMachine&) {}, "", true},
  };
  for (const FallbackCase& c : cases) {
    // A new machine for each case keeps adapters from piling up, and the exact call counts below
    // need a call log that starts afresh too.
    NetMachine m;
    c.machine(m);
    Use(m.machine);
    char signature[33];
    ASSERT_EQ(HD_Velquor(signature), 0) << c.what;
    // These machines give no disk serial, so the signed text begins with the bar, and a wrongly
    // chosen adapter shows as another digest.
    EXPECT_EQ(std::string(signature), Md5HexOfText(("|" + c.mac).c_str())) << c.what;
    // The primary selection reads the list in one call (up to 16 records);
    // the fallback walks that list, and asks for the size and reads only
    // when the primary selection had none.
    const bool no_list = m.machine.network.adapters.empty();
    EXPECT_EQ(test_harness::CountCalls("GetAdaptersInfo"), 1u + (c.fallback_runs && no_list ? 2 : 0)) << c.what;
    EXPECT_EQ(test_harness::Outstanding(), "") << c.what;
  }
}

TEST_F(SignatureTest, TheFallbackAsksNothingTwice) {
  // Three adapters off the PCI bus; the class key names them in turn, only
  // the last one physical, with an unrelated instance in between.
  using namespace nettest;
  NetMachine m;
  m.Adapter(kA).Adapter(kB).Adapter(kC).NotPci(kA).NotPci(kB).NotPci(kC);
  // 0x84 contains the bit 0x4 used for physical adapters above, 0x1 does not. "{other}" is
  // physical but names none of the three adapters, so it cannot end the walk.
  m.Instance("0000", kA, 0x1).Instance("0001", kB, 0x1).Instance("0002", "{other}", 0x84).Instance("0003", kC, 0x84);
  Use(m.machine);
  char signature[33];
  ASSERT_EQ(HD_Velquor(signature), 0);
  EXPECT_EQ(std::string(signature), Md5HexOfText((std::string("|") + kMacC).c_str()));

  // Indexing a map with a name that was not logged gives 0, so a missing call fails the comparison
  // instead of throwing.
  std::map<std::string, int> opened, read;
  for (const test_harness::Call& call : test_harness::Calls()) {
    // Argument 1 is the subkey name here and the value name in the query below; the key handle
    // before it is ignored, so equal names under different keys add up.
    if (call.name == "RegOpenKeyExA") ++opened[call.args.at(1)];
    if (call.name == "RegQueryValueExA") ++read[call.args.at(1)];
  }
  EXPECT_EQ(test_harness::CountCalls("GetAdaptersInfo"), 1u);
  // Each connection once, by the primary selection; the class key and
  // each instance once, by the fallback.
  for (const std::string& adapter : {kA, kB, kC}) EXPECT_EQ(opened[adapter + "\\Connection"], 1) << adapter;
  EXPECT_EQ(read["PnpInstanceID"], 3);
  EXPECT_EQ(opened[kClassKey], 1);
  for (const char* instance : {"0000", "0001", "0002", "0003"}) EXPECT_EQ(opened[instance], 1) << instance;
  // The flags are read for all four instances, since they decide whether an instance's name is
  // needed at all.
  EXPECT_EQ(read["Characteristics"], 4);
  // Only the two physical instances' names are read, and compared with
  // the adapters asked about: A with both, B with both, C with the two.
  EXPECT_EQ(read["NetCfgInstanceId"], 2);
  EXPECT_EQ(test_harness::CountCalls("lstrcmpiA"), 6u);
  EXPECT_EQ(test_harness::Outstanding(), "");
}

TEST_F(SignatureTest, TheSampleDesktopSignsItsDiskSerialAndWiredAdapter) {
  Use(linux_platform::LoadProfileFile(ProfilePath("sample-desktop.json")));
  char serial[64], model[64], mac[18], signature[33];
  ASSERT_EQ(HD_GetHDSerial(serial, model), 0);
  ASSERT_EQ(HD_GetMACAddr(mac), 0);
  EXPECT_STREQ(serial, "DWW-AC1V3254768");
  EXPECT_STREQ(mac, "00-1A-2B-3C-4D-5E");
  // Drops the calls logged by the two direct queries above, which would otherwise confuse the
  // order check. The profile has to stay in place for HD_Velquor.
  test_harness::Reset();
  ASSERT_EQ(HD_Velquor(signature), 0);
  // The literal pins the value itself, the next check the text it was made from.
  EXPECT_STREQ(signature, "4e3280a14f6bebfc2ca330269f53a281");
  EXPECT_EQ(Md5HexOfText("DWW-AC1V3254768|00-1A-2B-3C-4D-5E"), signature);
  // The network probes run before the disk probe.
  const auto names = test_harness::CallNames();
  const auto first_disk = std::find(names.begin(), names.end(), "GetVersionExA");
  const auto last_adapters = std::find(names.rbegin(), names.rend(), "GetAdaptersInfo");
  // Without this stop, a missing GetVersionExA would count as the end of the log and pass the
  // comparison below.
  ASSERT_NE(first_disk, names.end());
  // base() points one past the last GetAdaptersInfo: if that call is at index 4, the left side is
  // 5 and GetVersionExA must be at index 6 or later.
  EXPECT_LT(std::distance(names.begin(), last_adapters.base()), std::distance(names.begin(), first_disk));
}

TEST_F(SignatureTest, TheSameMachineAlwaysGivesTheSameSignature) {
  Use(linux_platform::LoadProfileFile(ProfilePath("sample-desktop.json")));
  char first[33], second[33];
  ASSERT_EQ(HD_Velquor(first), 0);
  ASSERT_EQ(HD_Velquor(second), 0);
  EXPECT_STREQ(first, second);
  // The buffers start uninitialised, so a length of 32 shows that the call wrote the terminator.
  EXPECT_EQ(std::strlen(first), 32u);
  EXPECT_EQ(std::string(first).find_first_not_of("0123456789abcdef"), std::string::npos);
}
