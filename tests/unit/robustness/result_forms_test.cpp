// The forms the fault sweep accepts as degraded answers: they must accept
// exactly what a failure can leave, so the sweep can fail.
#include <gtest/gtest.h>

#include "robustness/result_forms.h"

TEST(ResultForms, MacAndSignatureTexts) {
  EXPECT_TRUE(IsMacText("00-1A-2B-3C-4D-5E"));
  // One lower-case digit is enough to fail: the length of 17 and the hyphens are right here, but
  // IsMacText takes only 0-9 and A-F between them.
  EXPECT_FALSE(IsMacText("00-1a-2B-3C-4D-5E"));
  EXPECT_FALSE(IsMacText("00-1A-2B-3C-4D-5E-"));
  EXPECT_FALSE(IsMacText("00-1A-2B-3C-4D"));
  EXPECT_FALSE(IsMacText(""));
  // MacTextOf prints the first six bytes, so the last two, 0x6F and 0x70, must not appear in the
  // text.
  const uint8_t address[8] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x6F, 0x70};
  EXPECT_EQ(MacTextOf(address), "00-1A-2B-3C-4D-5E");

  EXPECT_TRUE(IsSignatureText("b99834bc19bbad24580b3adfa04fb947"));
  EXPECT_FALSE(IsSignatureText("B99834BC19BBAD24580B3ADFA04FB947"));
  // 31 digits, one short of the 32 that IsSignatureText asks for before it looks at any character.
  EXPECT_FALSE(IsSignatureText("b99834bc19bbad24580b3adfa04fb94"));
  EXPECT_FALSE(IsSignatureText(""));
}

TEST(ResultForms, ReportLinesEndWithALineFeed) {
  // Two feeds in a row give an empty line, while the feed at the very end opens no further one.
  EXPECT_EQ(ReportLines("a\n\nb\n"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(ReportLines("a\nb"), (std::vector<std::string>{"a", "b<no line feed>"}));
  EXPECT_TRUE(ReportLines("").empty());
}

TEST(ResultForms, ADegradedReportKeepsTheCleanLinesInOrder) {
  // The order matters: ReportFormProblem accepts a part of the operating-system text at index 2,
  // the third line here, and nowhere else.
  const std::string clean =
      "Screen resolution: 1920*1080\n64 bits\nMicrosoft Windows 10 Pro Service Pack 1\nIntel(R) UHD Graphics 630\n"
      "Hard disk, total space:931.5GB, free space:402.3GB\nST1000DM010;WDC WD20EZRZ;\nLAN\nIntel(R) Ethernet\n";
  // Disk figures may exceed the clean ones by 0.05 at most, so a total of 465.7 passes against
  // 931.5 and 931.6 fails. An empty third line fits because the empty text is a prefix of the
  // operating-system line. After "WDC WD20EZRZ;" it fails: the search has moved past the model
  // line, and neither LAN nor the Ethernet line admits an empty text.
  const struct {
    std::string degraded;
    std::string problem;
  } cases[] = {
      {clean, ""},
      {"Screen resolution: 1920*1080\n64 bits\n", ""},
      {"Screen resolution: 0*1080\n64 bits\nLAN\nIntel(R) Ethernet\n", ""},
      {"Screen resolution: 1920*0\n64 bits\nMicrosoft Windows 10 Pro\n", ""},
      {"Screen resolution: 1920*1080\n64 bits\n Service Pack 1\n", ""},
      {"Screen resolution: 1920*1080\n64 bits\n\nHard disk, total space:0.0GB, free space:0.0GB\n", ""},
      {"Screen resolution: 1920*1080\n64 bits\nHard disk, total space:465.7GB, free space:100.0GB\nST1000DM010;\n", ""},
      {"Screen resolution: 1920*1080\n64 bits\n\nWDC WD20EZRZ;\n", ""},
      {"Screen resolution: 1920*1080\n64 bits\nWDC WD20EZRZ;\n\n", "line 4 \"\" is not one of the clean lines in order"},
      {"Screen resolution: 1920*1080\n64 bits\nLAN\n", ""},
      {"Screen resolution: 1280*1080\n64 bits\n", "line 1 \"Screen resolution: 1280*1080\" is no screen line of "
                                                  "\"Screen resolution: 1920*1080\""},
      {"Screen resolution: 1920*1080\n", "the screen and word-size lines are missing"},
      {"Screen resolution: 1920*1080\n32 bits\n", "line 2 \"32 bits\" differs from \"64 bits\""},
      {"Screen resolution: 1920*1080\n64 bits\nLAN\nIntel(R) UHD Graphics 630\n",
       "line 4 \"Intel(R) UHD Graphics 630\" is not one of the clean lines in order"},
      {"Screen resolution: 1920*1080\n64 bits\nHard disk, total space:931.6GB, free space:402.3GB\n",
       "line 3 \"Hard disk, total space:931.6GB, free space:402.3GB\" is not one of the clean lines in order"},
      {"Screen resolution: 1920*1080\n64 bits\nWDC WD20EZRZ;ST1000DM010;\n",
       "line 3 \"WDC WD20EZRZ;ST1000DM010;\" is not one of the clean lines in order"},
      {"Screen resolution: 1920*1080\n64 bits\nWLAN\n", "line 3 \"WLAN\" is not one of the clean lines in order"},
      {"Screen resolution: 1920*1080\n64 bits\nLAN", "the report does not end with a line feed"},
      {"Screen resolution: 1920*1080\r\n64 bits\n", "the report holds a carriage return"},
  };
  // No failed call is named, so "32 bits" is refused where the clean report says "64 bits".
  for (const auto& c : cases) EXPECT_EQ(ReportFormProblem(clean, c.degraded), c.problem) << c.degraded;
}

TEST(ResultForms, AFailedSystemInformationCallLeavesTheArchitectureZero) {
  const std::string clean = "Screen resolution: 1920*1080\n64 bits\nLAN\nIntel(R) Ethernet\n";
  // Differs from the clean report in the word size alone, so the verdict rests on the name of the
  // failed call.
  const std::string degraded = "Screen resolution: 1920*1080\n32 bits\nLAN\nIntel(R) Ethernet\n";
  EXPECT_EQ(ReportFormProblem(clean, degraded, "GetNativeSystemInfo"), "");
  EXPECT_EQ(ReportFormProblem(clean, degraded, "GetSystemInfo"), "");
  EXPECT_EQ(ReportFormProblem(clean, degraded, "GetProcAddress"), "line 2 \"32 bits\" differs from \"64 bits\"");
}
