// The plain steps of the MAC selections: the MAC text, the media rules,
// the fallback's length rule, and how registry bytes become a text or a
// number.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/adapter_media.h"
#include "net/mac_text.h"
#include "net/registry_value_decoding.h"

TEST(MacText, SixBytesAsUpperCaseHexPairsJoinedByHyphens) {
  struct Case {
    std::vector<unsigned char> address;
    const char* text;
  };
  // The last case passes eight bytes: FormatMacText is given no address length and takes the first
  // six. The second case has bytes above 0x7F, which must still give two digits each.
  const Case cases[] = {
      {{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, "00-1A-2B-3C-4D-5E"},
      {{0xff, 0xfe, 0xab, 0xcd, 0xef, 0x80}, "FF-FE-AB-CD-EF-80"},
      {{0, 0, 0, 0, 0, 0}, "00-00-00-00-00-00"},
      {{1, 2, 3, 4, 5, 6, 0x77, 0x88}, "01-02-03-04-05-06"},
  };
  for (const Case& c : cases) {
    char text[64];
    std::memset(text, '#', sizeof text);
    FormatMacText(c.address.data(), text, sizeof text);
    // 17 characters and the terminator make 18 bytes, indexes 0 to 17; the '#' at index 18 must
    // survive.
    EXPECT_EQ(std::string(text, 18), std::string(c.text) + '\0');
    EXPECT_EQ(text[18], '#');
    EXPECT_EQ(std::strlen(text), kMacTextLength);
  }
  const unsigned char address[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  char small[6];
  std::memset(small, '#', sizeof small);
  // The room counts the terminator: of 5 bytes, four go to "00-1" and the fifth to the NUL, and
  // index 5 keeps its '#'.
  FormatMacText(address, small, 5);
  EXPECT_EQ(std::string(small, 6), std::string("00-1\0#", 6));
}

TEST(AdapterMediaRules, SubtypeOneIsWiredTwoWirelessAndTheTypeCountsOnlyWithoutOne) {
  EXPECT_EQ(MediaFromSubType(1), AdapterMedia::Wired);
  EXPECT_EQ(MediaFromSubType(2), AdapterMedia::Wireless);
  // 6 and 71 mean something only as a type, never as a subtype. 0x101 has a low byte of 1, so it
  // would pass as wired if the value were cut to one byte.
  for (uint32_t other : {0u, 3u, 6u, 71u, 0x101u, 0xFFFFFFFFu}) {
    EXPECT_EQ(MediaFromSubType(other), AdapterMedia::Neither) << other;
  }
  EXPECT_EQ(MediaFromType(6), AdapterMedia::Wired);
  EXPECT_EQ(MediaFromType(71), AdapterMedia::Wireless);
  // The reverse check: the subtype values 1 and 2 mean nothing as a type.
  for (uint32_t other : {0u, 1u, 2u, 23u, 24u, 131u}) EXPECT_EQ(MediaFromType(other), AdapterMedia::Neither) << other;
}

TEST(AdapterMediaRules, TheFallbackWritesAnAddressOfSixToEightBytes) {
  for (uint32_t length = 0; length <= 10; ++length) {
    EXPECT_EQ(FallbackAddressQualifies(length), length >= 6 && length <= 8) << length;
  }
  EXPECT_FALSE(FallbackAddressQualifies(0xFFFFFFFFu));
}

TEST(RegistryValueDecoding, ATextEndsAtItsSizeAndAFullBufferLosesItsLastByte) {
  struct Case {
    uint32_t reported;
    size_t nulAt;
  };
  // The NUL goes to index min(reported, 259). 5 gives index 5; 260 would give index 260, outside
  // the room, so the byte at 259 is given up; 4000, more than the room itself, ends at 259 too.
  const Case cases[] = {{0, 0}, {5, 5}, {259, 259}, {260, 259}, {4000, 259}};
  for (const Case& c : cases) {
    // One byte more than the room passed below, as a guard. The 'P' filling holds no zero, so
    // strlen finds exactly the NUL that TerminateTextValue wrote.
    char buffer[261];
    std::memset(buffer, 'P', sizeof buffer);
    TerminateTextValue(buffer, 260, c.reported);
    EXPECT_EQ(std::strlen(buffer), c.nulAt) << c.reported;
    EXPECT_EQ(buffer[260], 'P') << c.reported << ": wrote past the room";
  }
}

TEST(RegistryValueDecoding, ANumberTakesUpToFourLittleEndianBytesAndZeroFillsTheRest) {
  const unsigned char bytes[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
  // Size 0 gives 0 whatever the bytes hold, and size 8 gives the same number as size 4: the bytes
  // from the fifth on are ignored.
  EXPECT_EQ(NumberFromValueBytes(bytes, 0), 0u);
  EXPECT_EQ(NumberFromValueBytes(bytes, 1), 0x01u);
  EXPECT_EQ(NumberFromValueBytes(bytes, 2), 0x0201u);
  EXPECT_EQ(NumberFromValueBytes(bytes, 3), 0x030201u);
  EXPECT_EQ(NumberFromValueBytes(bytes, 4), 0x04030201u);
  EXPECT_EQ(NumberFromValueBytes(bytes, 8), 0x04030201u);
}
