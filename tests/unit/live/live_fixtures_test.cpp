// The live source over four machine trees: what each export answers, that
// a captured profile answers the same, and that one call reads no file
// twice.
#include <gtest/gtest.h>

#include <functional>

#include "live/live_answers.h"
#include "live/live.h"
#include "profile/profile.h"
#include "platform_fixture.h"
#include "velquor.h"

namespace {

const char kNoSerialMessage[] = "\xCE\xDE\xB7\xA8\xBB\xF1\xC8\xA1\xB5\xBD\xD3\xB2\xC5\xCC\xD0\xF2\xC1\xD0\xBA\xC5";

struct FixtureCase {
  const char* kind;
  const char* serial;
  const char* model;
  const char* mac;            // HD_GetMACAddr
  const char* signature_mac;  // what the signature is made with (the fallback's, when the primary finds none)
  const char* computer_name;
  const char* report;
};

const FixtureCase kCases[] = {
    {"sata-desktop", "S3Z1NB0K123456X", "Samsung SSD 860 EVO 500GB", "00-1A-2B-3C-4D-5E", "00-1A-2B-3C-4D-5E",
     "VELQUOR-TOWER",
     "Screen resolution: 1920*1080\n64 bits\nDebian GNU/Linux 12 (bookworm)\n"
     "NVIDIA Corporation TU116 [GeForce GTX 1660]\n"
     "Hard disk, total space:450.5GB, free space:200.5GB\nSamsung SSD 860 EVO 500GB;\n"
     "LAN\nIntel Corporation Ethernet Connection (7) I219-V\n"},
    {"nvme-laptop", "S4EVNF0M123456", "Samsung SSD 970 EVO Plus 1TB", "8C-C6-81-AA-BB-CC", "8C-C6-81-AA-BB-CC",
     "THINKPAD-X1-CAR",
     "Screen resolution: 2560*1600\n64 bits\nUbuntu 24.04.1 LTS\ni915\n"
     "Hard disk, total space:887.6GB, free space:391.9GB\nSamsung SSD 970 EVO Plus 1TB;\nWLAN\nCoffeeShop 5G\n"},
    {"virtio-vm", "QM-ROOT-0001", "", "52-54-00-12-34-56", "52-54-00-12-34-56", "BUILD-RUNNER-07",
     "Screen resolution: 1280*800\n32 bits\nFedora Linux 40 (Server Edition)\nRed Hat, Inc. Virtio 1.0 GPU\n"
     "Hard disk, total space:140.0GB, free space:78.0GB\n\nLAN\nRed Hat, Inc. Virtio 1.0 network device\n"},
    {"container", "", "", "", "02-42-AC-11-00-02", "3F2A9C1B7D4E",
     "Screen resolution: 0*0\n64 bits\nAlpine Linux v3.20\n"
     "Hard disk, total space:0.0GB, free space:0.0GB\n\nLAN\neth0\n"},
};

class LiveFixture : public PlatformTest, public ::testing::WithParamInterface<FixtureCase> {
 protected:
  void SetUp() override { linux_platform::UseLiveMachine(FixtureRoot(GetParam().kind)); }
};

TEST_P(LiveFixture, EveryExportAnswersForTheTree) {
  const FixtureCase& c = GetParam();
  const LiveAnswers a = CallEveryExport();
  for (int result : a.results) EXPECT_EQ(result, 0);
  EXPECT_EQ(a.serial, c.serial);
  EXPECT_EQ(a.model, c.model);
  EXPECT_EQ(a.mac, c.mac);
  EXPECT_EQ(a.computer_name, c.computer_name);
  EXPECT_EQ(a.signature, Md5Hex(std::string(c.serial) + "|" + c.signature_mac));
  EXPECT_EQ(a.report, c.report);
  std::vector<std::string> chain;
  if (*c.serial != '\0') {
    chain = {"ReadPhysicalDriveInNTWithZeroRights ret:1"};
  } else {
    chain = {"ReadPhysicalDriveInNTWithZeroRights ret:0", "ReadPhysicalDriveInNTWithAdminRights ret:0",
             "ReadIdeDriveAsScsiDriveInNT ret:0", "ReadPhysicalDriveInNTUsingSmart ret:0", kNoSerialMessage};
  }
  std::vector<std::string> debug = chain;  // HD_GetHDSerial, then HD_Velquor
  debug.insert(debug.end(), chain.begin(), chain.end());
  EXPECT_EQ(a.debug, debug);
}

TEST_P(LiveFixture, ACapturedProfileAnswersByteForByteAlike) {
  const LiveAnswers live = CallEveryExport();
  const std::string profile = linux_platform::WriteProfileText(linux_platform::ReadLiveMachine(FixtureRoot(GetParam().kind)));
  linux_platform::UseMachine(linux_platform::LoadProfileText(profile, "<captured>"));
  EXPECT_EQ(CallEveryExport(), live);
  // Written again from what it loaded, the profile is the same text.
  EXPECT_EQ(linux_platform::WriteProfileText(linux_platform::CurrentMachine()), profile);
}

TEST_P(LiveFixture, OneCallReadsNoFileTwice) {
  using Call = std::function<void()>;
  char serial[64], model[64], mac[18], name[16], signature[33];
  static char report[4515];
  const std::pair<const char*, Call> calls[] = {
      {"HD_GetHDSerial", [&] { HD_GetHDSerial(serial, model); }},
      {"HD_GetMACAddr", [&] { HD_GetMACAddr(mac); }},
      {"HD_GetComputerName", [&] { HD_GetComputerName(name); }},
      {"HD_Velquor", [&] { HD_Velquor(signature); }},
      {"SYS_GetUserPCInfo", [&] { report[0] = '\0', SYS_GetUserPCInfo(report); }},
  };
  for (const auto& [export_name, call] : calls) {
    test_harness::ClearLiveFileReads();
    call();
    const auto reads = test_harness::LiveFileReads();
    EXPECT_FALSE(reads.empty()) << export_name;
    for (const auto& [path, count] : reads) EXPECT_EQ(count, 1u) << export_name << " read " << path;
  }
}

INSTANTIATE_TEST_SUITE_P(Trees, LiveFixture, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FixtureCase>& info) {
                           std::string name = info.param.kind;
                           for (char& ch : name) ch = ch == '-' ? '_' : ch;
                           return name;
                         });

}  // namespace
