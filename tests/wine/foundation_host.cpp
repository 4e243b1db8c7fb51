// The real DLL under Wine: it loads, exports exactly the functions of
// velquor.def by name, follows the null-pointer convention and answers the computer name
// that Wine itself gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "wine_support.h"

TEST(Foundation, ExportsExactlyTheFunctionsOfTheExportList) {
  std::vector<std::string> names = ExportedNames(Dll().module);
  std::sort(names.begin(), names.end());
  // The names of velquor.def, which the build writes out for this host.
  std::vector<std::string> listed = {
#include "velquor_exports.inc"
  };
  // Both lists are sorted because the comparison is by position; a missing, extra or repeated name
  // then shows as a difference.
  std::sort(listed.begin(), listed.end());
  // The fixed count catches a function added to or dropped from the list and the DLL together,
  // which the comparison alone would pass.
  EXPECT_EQ(listed.size(), 7u);
  EXPECT_EQ(names, listed);
}

TEST(Foundation, TheComputerNameIsWhatWineAnswers) {
  char expected[MAX_COMPUTERNAME_LENGTH + 1] = {};
  // Goes in as the buffer's room and comes back as the name's length without the terminator, which
  // is what strlen is compared with below.
  DWORD size = sizeof expected;
  ASSERT_TRUE(GetComputerNameA(expected, &size));

  char name[16];
  // With no zero byte in the buffer beforehand, the terminator that the checks rely on has to come
  // from the DLL.
  std::memset(name, 'x', sizeof name);
  ASSERT_EQ(Dll().HD_GetComputerName(name), 0);
  EXPECT_STREQ(name, expected);
  EXPECT_EQ(std::strlen(name), size);
}

TEST(Foundation, NullBuffersGiveMinusOneAndLeaveTheOtherBufferAlone) {
  char buffer[64];
  std::memset(buffer, 'k', sizeof buffer);
  EXPECT_EQ(Dll().HD_GetHDSerial(buffer, nullptr), -1);
  EXPECT_EQ(Dll().HD_GetHDSerial(nullptr, buffer), -1);
  // One check covers both calls, since the same buffer was passed first as the serial and then as
  // the model.
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(64, 'k'));
  EXPECT_EQ(Dll().HD_GetMACAddr(nullptr), -1);
  EXPECT_EQ(Dll().HD_GetComputerName(nullptr), -1);
  EXPECT_EQ(Dll().HD_Velquor(nullptr), -1);
  EXPECT_EQ(Dll().SYS_GetUserPCInfo(nullptr), -1);
}

TEST(Foundation, CarriesAVersionResource) {
  char path[MAX_PATH] = {};
  // Asking the loaded module for its path makes the test read the resource of the very DLL under
  // test.
  ASSERT_GT(GetModuleFileNameA(Dll().module, path, MAX_PATH), 0u);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, info.data()));
  char* product = nullptr;
  UINT length = 0;
  // VerQueryValueA returns pointers into info, so that vector must outlive product and fixed.
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\StringFileInfo\\040904B0\\ProductName",
                             reinterpret_cast<void**>(&product), &length));
  EXPECT_STREQ(product, "libVelquor");
  VS_FIXEDFILEINFO* fixed = nullptr;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  // The high word is the major version: 0x00010002 would be 1.2 and pass, so minor versions may
  // change freely.
  EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), 1);
}
