/*
 * Checks how the words of an IDENTIFY record become the serial and model texts of a probe, without
 * a platform or a device. Put and RecordOf build records the way a drive stores them, with the
 * first character of a pair in the high byte. The tests go from extracting a range of words,
 * through the rule that accepts or refuses a serial, to what happens when the probe already holds
 * one.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "probe/velquor_probe.h"

namespace {

using Record = std::array<uint32_t, 256>;

// Writes `text` into words first.. of the record, two characters a word,
// the first in the high byte, filled up with blanks to `words` words.
void Put(Record& r, int first, int words, const std::string& text) {
  std::string padded = text;
  // Also cuts a text that is too long, so a serial beyond 20 characters cannot spill into the
  // words behind its field.
  padded.resize(static_cast<size_t>(words) * 2, ' ');
  for (int i = 0; i < words; ++i) {
    r[first + i] = static_cast<uint32_t>(static_cast<unsigned char>(padded[2 * i])) << 8 |
                   static_cast<unsigned char>(padded[2 * i + 1]);
  }
}

Record RecordOf(const std::string& serial, const std::string& model) {
  Record r{};
  Put(r, 10, 10, serial);
  Put(r, 27, 20, model);
  return r;
}

struct StoreCase {
  const char* why;
  Record record;
  std::string serial;  // what DiskSerial holds afterwards
  std::string model;
};

}  // namespace

TEST(IdentifyStrings, ExtractDropsEverySpaceAndEveryZeroByte) {
  CVelquor probe;
  Record r{};
  r[10] = 0x0041;  // a high byte of 0, then A
  r[11] = 0x2042;  // a space, then B
  r[12] = 0x0920;  // a tab passes, a space does not
  r[13] = 0x4300;
  char text[64];
  std::memset(text, 'x', sizeof text);
  // The last word counts: 10 to 13 are four words, giving A, B, a tab and C.
  EXPECT_EQ(probe.ExtractIdentifyString(r.data(), 10, 13, text), 0);
  EXPECT_EQ(std::string(text), "AB\tC");

  std::memset(text, 'x', sizeof text);
  probe.ExtractIdentifyString(r.data(), 10, 10, text);
  // Comparing two characters shows the terminator directly behind the A, where the filling would
  // otherwise leave an x.
  EXPECT_EQ(std::string(text, 2), std::string("A\0", 2));

  const Record blanks = RecordOf("", "");
  probe.ExtractIdentifyString(blanks.data(), 10, 19, text);
  EXPECT_EQ(std::string(text), "");
}

TEST(IdentifyStrings, StoresASerialThatPassesAndItsModel) {
  // A refused serial leaves the model empty too, though the call still returns 0, so callers have
  // to look at DiskSerial. A hyphen in front passes in the row of 20 characters and fails in the
  // one of 19.
  const StoreCase cases[] = {
      {"blanks in front are dropped, and the model's inner blank too", RecordOf("     WD-WCAV12345678",
                                                                               "WDC WD5000AAKS-00V1A0"),
       "WD-WCAV12345678", "WDCWD5000AAKS-00V1A0"},
      {"a serial of blanks only", RecordOf("", "SOME MODEL"), "", ""},
      {"20 characters, a hyphen first, a letter twentieth", RecordOf("-12345678901234567-Z", "M"),
       "-12345678901234567-Z", "M"},
      {"19 characters with a hyphen first", RecordOf("-12345678901234567Z", "M"), "", ""},
      {"a digit first", RecordOf("9-", "M2"), "9-", "M2"},
      {"a byte above 0x7F first is no letter", RecordOf("\xC4X", "M"), "", ""},
  };
  for (const StoreCase& c : cases) {
    CVelquor probe;
    EXPECT_EQ(probe.StoreIdentifyStrings(c.record.data()), 0);
    EXPECT_EQ(std::string(probe.DiskSerial), c.serial) << c.why;
    EXPECT_EQ(std::string(probe.DiskModel), c.model) << c.why;
  }
}

// The new record would pass on its own, so only the stored serial keeps it out.
TEST(IdentifyStrings, NeverReplacesASerialThatIsThere) {
  CVelquor probe;
  std::strcpy(probe.DiskSerial, "FIRST");
  std::strcpy(probe.DiskModel, "FIRST MODEL");
  const Record r = RecordOf("SECOND", "SECOND MODEL");
  probe.StoreIdentifyStrings(r.data());
  EXPECT_EQ(std::string(probe.DiskSerial), "FIRST");
  EXPECT_EQ(std::string(probe.DiskModel), "FIRST MODEL");
}
