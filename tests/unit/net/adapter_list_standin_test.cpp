// The stand-in's GetAdaptersInfo: a chain of 704-byte records laid out in
// the caller's buffer, the size protocol, and a list that grows after the
// first call.
#include <cstring>
#include <string>
#include <vector>

#include "net_machine.h"
#include "platform_api.h"
#include "platform_fixture.h"

using namespace nettest;

class AdapterListStandinTest : public PlatformTest {};

TEST_F(AdapterListStandinTest, LaysOutAChainOfRecordsInTheCallersBuffer) {
  NetMachine m;
  m.Adapter(kA, 6).AdapterWithAddress(kB, {1, 2, 3, 4, 5, 6, 7, 8}, 71, 8);
  Use(m.machine);
  // Three records' room for two adapters: the chain takes bytes 0 to 1407, and bytes 1408 to 2111
  // must still hold 0xEE at the end, so an overrun shows.
  std::vector<unsigned char> buffer(3 * 704, 0xEE);
  ULONG size = static_cast<ULONG>(buffer.size());
  auto* first = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
  ASSERT_EQ(GetAdaptersInfo(first, &size), static_cast<ULONG>(ERROR_SUCCESS));
  EXPECT_EQ(size, 3u * 704u) << "the size is left as the caller gave it";

  // Next is an absolute pointer into the caller's own buffer. The chain therefore holds only while
  // the buffer stays where it is; a copy of the bytes would still point into the old storage.
  ASSERT_EQ(first->Next, reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data() + 704));
  const IP_ADAPTER_INFO* second = first->Next;
  EXPECT_EQ(second->Next, nullptr);
  EXPECT_STREQ(first->AdapterName, kA.c_str());
  EXPECT_STREQ(first->Description, ("adapter " + kA).c_str());
  EXPECT_EQ(first->AddressLength, 6u);
  // Eight bytes are compared although AddressLength is 6: the length does not cut off what the
  // record's address field holds behind it.
  EXPECT_EQ(std::vector<unsigned char>(first->Address, first->Address + 8),
            (std::vector<unsigned char>{0x0A, 0x1A, 0x2A, 0x3A, 0x4A, 0x5A, 0x6A, 0x7A}));
  EXPECT_EQ(first->Type, 6u);
  EXPECT_STREQ(second->AdapterName, kB.c_str());
  EXPECT_EQ(second->AddressLength, 8u);
  EXPECT_EQ(second->Address[7], 8);
  EXPECT_EQ(second->Type, 71u);
  // Nothing is written past the two records.
  EXPECT_EQ(std::vector<unsigned char>(buffer.begin() + 1408, buffer.end()), std::vector<unsigned char>(704, 0xEE));
}

TEST_F(AdapterListStandinTest, AMissingOrShortBufferAnswers111WithTheSizeNeeded) {
  NetMachine m;
  m.Adapter(kA).Adapter(kB);
  Use(m.machine);
  ULONG size = 0;
  EXPECT_EQ(GetAdaptersInfo(nullptr, &size), static_cast<ULONG>(ERROR_BUFFER_OVERFLOW));
  EXPECT_EQ(size, 1408u);
  // One byte less than 2 * 704. One whole record would fit, but the list is written completely or
  // not at all, which the 0xEE comparison below shows.
  std::vector<unsigned char> buffer(1407, 0xEE);
  // The first call left 1408 here; without this line the call would claim one byte more than the
  // vector has.
  size = 1407;
  EXPECT_EQ(GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &size),
            static_cast<ULONG>(ERROR_BUFFER_OVERFLOW));
  EXPECT_EQ(size, 1408u);
  EXPECT_EQ(buffer, std::vector<unsigned char>(1407, 0xEE));
  EXPECT_EQ(GetAdaptersInfo(nullptr, nullptr), static_cast<ULONG>(ERROR_INVALID_PARAMETER));
  // The arguments are recorded as they were on entry: "0" and "1407", although both calls went on
  // to set the size to 1408.
  EXPECT_EQ(test_harness::Calls()[0].args, (std::vector<std::string>{"null", "0"}));
  EXPECT_EQ(test_harness::Calls()[1].args, (std::vector<std::string>{"ptr", "1407"}));
}

TEST_F(AdapterListStandinTest, NoAdaptersAnswerNoDataAndAFaultAnswersItsCode) {
  // No machine is set here, so the list is empty. The buffer has room for one record, so the
  // answer cannot come from a lack of space.
  ULONG size = 704;
  std::vector<unsigned char> buffer(704);
  EXPECT_EQ(GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &size),
            static_cast<ULONG>(ERROR_NO_DATA));
  test_harness::FailEvery("GetAdaptersInfo", 31);
  EXPECT_EQ(GetAdaptersInfo(nullptr, &size), 31u);
}

TEST_F(AdapterListStandinTest, TheListGrowsAfterTheFirstCallUntilANewMachineIsSet) {
  NetMachine m;
  m.Adapter(kA).AdapterAddedLater(kB).AdapterAddedLater(kC);
  // The second round sets the same machine again and must see 704 first, not 2112: the growth is
  // counted from the setting of the machine.
  for (int round = 0; round < 2; ++round) {
    Use(m.machine);
    ULONG size = 0;
    EXPECT_EQ(GetAdaptersInfo(nullptr, &size), static_cast<ULONG>(ERROR_BUFFER_OVERFLOW));
    EXPECT_EQ(size, 704u) << round;
    // Back to 0, so that the second call is a plain size question again. Both later adapters
    // appear together: 3 * 704 = 2112.
    size = 0;
    EXPECT_EQ(GetAdaptersInfo(nullptr, &size), static_cast<ULONG>(ERROR_BUFFER_OVERFLOW));
    EXPECT_EQ(size, 3u * 704u) << round;
  }
}
