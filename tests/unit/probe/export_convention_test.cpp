/*
 * Checks the convention the exports share: a null buffer gives -1 before any platform call, and
 * valid buffers give 0 even on a machine with nothing in it. The library's entry point is called
 * directly as well, once for each reason the loader can pass.
 */
#include <cstring>
#include <functional>

#include "platform_api.h"
#include "platform_fixture.h"
#include "velquor.h"

// Declares the entry point so that the tests can call it in the loader's place; linkage and
// calling convention must match its definition.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);

namespace {

struct NullCase {
  const char* name;
  // A std::function, because the lambdas for the serial and model pairs capture the local buffers,
  // which a plain function pointer cannot hold.
  std::function<int()> call;
};

}  // namespace

class ExportConventionTest : public PlatformTest {};

TEST_F(ExportConventionTest, ANullBufferGivesMinusOneAndNoPlatformCall) {
  char a[64], b[64];
  const NullCase cases[] = {
      {"HD_GetHDSerial(null, model)", [&] { return HD_GetHDSerial(nullptr, b); }},
      {"HD_GetHDSerial(serial, null)", [&] { return HD_GetHDSerial(a, nullptr); }},
      {"HD_GetHDSerial(null, null)", [&] { return HD_GetHDSerial(nullptr, nullptr); }},
      {"HD_GetMACAddr", [&] { return HD_GetMACAddr(nullptr); }},
      {"HD_GetComputerName", [&] { return HD_GetComputerName(nullptr); }},
      {"HD_Velquor", [&] { return HD_Velquor(nullptr); }},
      {"SYS_GetUserPCInfo", [&] { return SYS_GetUserPCInfo(nullptr); }},
  };
  for (const NullCase& c : cases) {
    // Starts a fresh record, and the refills below restore both buffers, so no case is judged by
    // what an earlier one did.
    test_harness::Reset();
    std::memset(a, 'a', sizeof a);
    std::memset(b, 'b', sizeof b);
    EXPECT_EQ(c.call(), -1) << c.name;
    EXPECT_TRUE(test_harness::Calls().empty()) << c.name << " made a platform call";
    // Where one pointer of a pair is null, the other buffer must stay unwritten too. The length is
    // given because the fill leaves no NUL.
    EXPECT_EQ(std::string(a, sizeof a), std::string(64, 'a')) << c.name;
    EXPECT_EQ(std::string(b, sizeof b), std::string(64, 'b')) << c.name;
  }
}

TEST_F(ExportConventionTest, EveryExportAnswersZeroOnAnEmptyMachine) {
  // The report buffer goes in zeroed, the others with whatever bytes they hold; just the return
  // values are checked.
  char serial[64], model[64], mac[18], name[16], signature[33], report[4515] = "";
  EXPECT_EQ(HD_GetHDSerial(serial, model), 0);
  EXPECT_EQ(HD_GetMACAddr(mac), 0);
  EXPECT_EQ(HD_GetComputerName(name), 0);
  EXPECT_EQ(HD_Velquor(signature), 0);
  EXPECT_EQ(SYS_GetUserPCInfo(report), 0);
}

TEST_F(ExportConventionTest, TheEntryTurnsOffThreadNotificationsOnAttachOnly) {
  int marker = 0;
  auto* module = reinterpret_cast<HINSTANCE>(&marker);
  const DWORD reasons[] = {DLL_PROCESS_ATTACH, DLL_THREAD_ATTACH, DLL_THREAD_DETACH, DLL_PROCESS_DETACH};
  for (DWORD reason : reasons) {
    // Without this the call recorded for the process attach would be counted against the three
    // later reasons.
    test_harness::Reset();
    EXPECT_EQ(DllMain(module, reason, nullptr), TRUE) << reason;
    if (reason == DLL_PROCESS_ATTACH) {
      EXPECT_EQ(Names(), (std::vector<std::string>{"DisableThreadLibraryCalls"}));
    } else {
      EXPECT_TRUE(Names().empty()) << reason;
    }
  }
  // TRUE even when the platform refuses.
  test_harness::Reset();
  test_harness::FailEvery("DisableThreadLibraryCalls", 5);
  // FALSE on process attach would make the loader give up the load, so a refused
  // DisableThreadLibraryCalls must not change the answer.
  EXPECT_EQ(DllMain(module, DLL_PROCESS_ATTACH, nullptr), TRUE);
}
