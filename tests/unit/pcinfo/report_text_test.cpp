// The report's text-building steps, without a platform.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pcinfo/report_text.h"

namespace {

// A buffer filled with a marker beyond what a step may write.
struct Guarded {
  // Clears the first room bytes and leaves eight marker bytes behind them. A step that writes past
  // its room changes the markers, and one that fills the room without a terminator makes text()
  // run on into them.
  explicit Guarded(size_t room) : bytes(room + 8, '#') { std::memset(bytes.data(), 0, room); }
  char* data() { return bytes.data(); }
  std::string text() const { return bytes.data(); }
  std::string tail(size_t room) const { return std::string(bytes.data() + room, 8); }
  std::string bytes;
};

}  // namespace

// The 32 bytes hold 31 characters and the terminator. The label takes 19 and the line feed one,
// which leaves 11 for width, star and height. 99999*99999 uses exactly 11, 123456*12345 needs 12
// and loses its last digit, and the smallest int fills all 11 by itself, so star and height
// vanish.
TEST(ReportText, ScreenLineKeepsTheWidthThenTheHeightAndAlwaysEndsWithALineFeed) {
  struct Case {
    int width, height;
    const char* line;
  };
  const Case cases[] = {
      {1920, 1080, "Screen resolution: 1920*1080\n"},
      {0, 0, "Screen resolution: 0*0\n"},
      {99999, 99999, "Screen resolution: 99999*99999\n"},  // ten digits: the longest pair that fits
      {123456, 12345, "Screen resolution: 123456*1234\n"},  // cut at the end, 31 characters
      {-2147483647 - 1, -2147483647 - 1, "Screen resolution: -2147483648\n"},
  };
  for (const Case& c : cases) {
    Guarded line(32);
    FormatScreenLine(line.data(), 32, c.width, c.height);
    EXPECT_EQ(line.text(), c.line) << c.width << "*" << c.height;
    EXPECT_LE(line.text().size(), 31u);
    EXPECT_EQ(line.tail(32), std::string(8, '#'));
  }
}

TEST(ReportText, OnlyX64AndItaniumAreSixtyFourBits) {
  const struct {
    unsigned architecture;
    const char* text;
  } cases[] = {{9, "64 bits\n"}, {6, "64 bits\n"}, {0, "32 bits\n"},     {5, "32 bits\n"},
               {12, "32 bits\n"}, {1, "32 bits\n"}, {0xFFFF, "32 bits\n"}};
  for (const auto& c : cases) EXPECT_STREQ(WordSizeText(c.architecture), c.text) << c.architecture;
}

// The match is a substring and not a whole name, so DISPLAY10 and DISPLAY19 count as well. Two
// spellings are accepted, DISPLAY1 and Display1; all lower case is not.
TEST(ReportText, TheFirstDisplayIsFoundByCaseSensitiveSubstrings) {
  const struct {
    const char* name;
    bool matches;
  } cases[] = {
      {"\\\\.\\DISPLAY1", true},  {"\\\\.\\Display1", true},  {"\\\\.\\DISPLAY10", true},
      {"\\\\.\\DISPLAY19", true}, {"\\\\.\\DISPLAY2", false}, {"\\\\.\\display1", false},
      {"\\\\.\\DISPLAY", false},  {"DISPLAY1\\Monitor0", true}, {"", false},
  };
  for (const auto& c : cases) {
    char field[32] = {};
    std::strncpy(field, c.name, sizeof field - 1);
    EXPECT_EQ(NamesFirstDisplay(field, sizeof field), c.matches) << c.name;
  }
  // A name that fills the whole field is read within it.
  char full[40];
  std::memset(full, 'x', sizeof full);
  std::memcpy(full + 24, "DISPLAY1", 8);  // bytes 24..31: inside the 32-byte field
  EXPECT_TRUE(NamesFirstDisplay(full, 32));
  // Bytes 24..31 now read DISPxxxx and the whole word sits at 32..39, just behind the field. A
  // search that ran on past the given size would find it.
  std::memcpy(full + 28, "xxxxDISPLAY1", 12);  // starts inside, ends outside
  EXPECT_FALSE(NamesFirstDisplay(full, 32));
}

// The 128 bytes must hold text, line feed and terminator, so at most 126 characters of text fit.
// Of 127 characters the last one is dropped, so that the line feed keeps its place.
TEST(ReportText, ALineIsCutSoThatItStillEndsWithALineFeed) {
  const std::string name127(127, 'N');
  char field[128];
  std::memcpy(field, name127.c_str(), 128);
  Guarded line(128);
  FormatLine(line.data(), 128, field, sizeof field);
  EXPECT_EQ(line.text(), std::string(126, 'N') + "\n");
  EXPECT_EQ(line.tail(128), std::string(8, '#'));

  // 126 characters still fit whole; a field without terminator is read within its size.
  std::memset(field, 'M', sizeof field);
  field[126] = '\0';
  Guarded fits(128);
  FormatLine(fits.data(), 128, field, sizeof field);
  EXPECT_EQ(fits.text(), std::string(126, 'M') + "\n");
  std::memset(field, 'U', sizeof field);
  Guarded unterminated(128);
  FormatLine(unterminated.data(), 128, field, sizeof field);
  EXPECT_EQ(unterminated.text(), std::string(126, 'U') + "\n");
}

// A line that does not fit is refused whole and the section stays as it was. After 8 and 7
// characters the terminator takes the sixteenth byte, so even a two-character line returns false.
TEST(ReportText, WholeLinesOnlyAreAppended) {
  Guarded section(16);
  EXPECT_TRUE(AppendWholeLine(section.data(), 16, "abcdefg\n"));  // 8
  EXPECT_TRUE(AppendWholeLine(section.data(), 16, "hijklm\n"));   // 15: full
  EXPECT_FALSE(AppendWholeLine(section.data(), 16, "n\n"));
  EXPECT_EQ(section.text(), "abcdefg\nhijklm\n");
  EXPECT_EQ(section.tail(16), std::string(8, '#'));
}

// Dividing by 2^30 only changes the exponent of these floats, so exact comparison is sound here.
// The one rounding happens when the byte count becomes a float.
TEST(ReportText, GigabytesAreSinglePrecisionThirdsOfKibi) {
  EXPECT_EQ(GigabytesOf(0), 0.0f);
  EXPECT_EQ(GigabytesOf(1073741824ULL), 1.0f);
  // 10^12 becomes the float 999999995904, which is 931.322...GB.
  EXPECT_EQ(GigabytesOf(1000000000000ULL), 999999995904.0f / 1073741824.0f);
  // The count is rounded to a float first: 2^24 + 1 bytes is 2^24 bytes.
  EXPECT_EQ(GigabytesOf(16777217ULL), GigabytesOf(16777216ULL));
  // The largest count rounds up to 2^64 as a float, and 2^64 / 2^30 is 2^34.
  EXPECT_EQ(GigabytesOf(UINT64_MAX), 17179869184.0f);
}

TEST(ReportText, DiskSpaceLineHasOneDecimal) {
  const struct {
    float total, free;
    const char* line;
  } cases[] = {
      {0.0f, 0.0f, "Hard disk, total space:0.0GB, free space:0.0GB\n"},
      {GigabytesOf(1000000000000ULL), GigabytesOf(1000000000000ULL),
       "Hard disk, total space:931.3GB, free space:931.3GB\n"},
      {931.5235f, 402.2833f, "Hard disk, total space:931.5GB, free space:402.3GB\n"},
  };
  for (const auto& c : cases) {
    char line[128];
    std::memset(line, '#', sizeof line);
    FormatDiskSpaceLine(line, sizeof line, c.total, c.free);
    EXPECT_STREQ(line, c.line);
  }
  char line[128];
  // The largest float prints as 39 digits, a point and one decimal, 41 characters. Two of them and
  // 41 characters of fixed text make 123, which still fits the 128 bytes with its terminator.
  FormatDiskSpaceLine(line, sizeof line, 3.4028235e38f, 3.4028235e38f);
  EXPECT_EQ(std::strlen(line), 123u);
}

// Either spelling is enough, but it must be there in full: the three-byte case ends inside the
// second two-byte character and is refused. Wi-Fi alone does not count as wireless.
TEST(ReportText, WirelessIsTheEnglishWordOrTheChineseBytes) {
  const struct {
    const char* description;
    bool wireless;
  } cases[] = {
      {"Intel(R) Wireless-AC 9560 160MHz", true},
      {"Intel(R) Wi-Fi 6 AX201 160MHz", false},
      {"Realtek wireless LAN", false},  // case-sensitive
      {"\xCE\xDE\xCF\xDF\xCD\xF8\xBF\xA8", true},  // "wireless network card" in code page 936
      {"\xCE\xDE\xCF", false},
      {"Intel(R) Ethernet Connection I219-V", false},
      {"", false},
  };
  for (const auto& c : cases) {
    char field[132] = {};
    std::strncpy(field, c.description, sizeof field - 1);
    EXPECT_EQ(DescribesWirelessAdapter(field, sizeof field), c.wireless) << c.description;
  }
}

TEST(ReportText, LanLinesCarryTheDescriptionReadWithinItsField) {
  char field[132];
  std::memset(field, 'D', sizeof field);  // no terminator: 132 characters read
  Guarded section(2048);
  AppendLanLines(section.data(), 2048, field, sizeof field);
  EXPECT_EQ(section.text(), "LAN\n" + std::string(132, 'D') + "\n");
}

TEST(ReportText, TheSsidIsCopiedWithinItsFieldAndEndsAtAZeroByte) {
  const unsigned char ssid[32] = {'H', 'o', 'm', 'e', 0, 'X', 'Y'};
  unsigned char full[32];
  std::memset(full, 'S', sizeof full);
  const struct {
    const unsigned char* bytes;
    uint32_t length;
    std::string staged;
  } cases[] = {
      {ssid, 4, "Home"},
      {ssid, 0, ""},
      {ssid, 7, "Home"},  // a zero byte inside ends the text
      {full, 32, std::string(32, 'S')},
      {full, 200, std::string(32, 'S')},  // a length beyond the field is cut to it
      {full, 0xFFFFFFFF, std::string(32, 'S')},
  };
  for (const auto& c : cases) {
    Guarded staging(128);
    // Old content must not show through: even for length 0 the text is empty only if the step
    // writes its own terminator. The fill stops at 128 to leave the markers intact.
    std::memset(staging.data(), 'z', 128);
    StageSsid(staging.data(), 128, c.bytes, 32, c.length);
    EXPECT_EQ(staging.text(), c.staged) << c.length;
    EXPECT_EQ(staging.tail(128), std::string(8, '#'));
  }
}

// The size includes room for a terminator, so at most size - 1 characters are taken: 12 bytes of w
// add 11. An empty section leaves the caller's text unchanged.
TEST(ReportText, ASectionIsAppendedBehindTheCallersTextWithinItsRoom) {
  char report[64] = "caller:";
  char section[12];
  std::memset(section, 'w', sizeof section);  // no terminator in its room
  AppendSection(report, section, sizeof section);
  EXPECT_STREQ(report, "caller:wwwwwwwwwww");
  AppendSection(report, "", 4);
  EXPECT_STREQ(report, "caller:wwwwwwwwwww");
}
