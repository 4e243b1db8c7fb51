#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "disk/descriptor_string.h"

namespace {

constexpr int32_t kAt = 40;  // where the string stands in the answer
constexpr unsigned char kGuard = 0xEE;

// The work buffer with guard bytes behind its 64 bytes.
struct WorkBuffer {
  unsigned char bytes[kDescriptorTextRoom + 16];
  WorkBuffer() {
    std::memset(bytes, 0, kDescriptorTextRoom);
    std::memset(bytes + kDescriptorTextRoom, kGuard, 16);
  }
  char* text() { return reinterpret_cast<char*>(bytes); }
  bool guards_intact() const {
    for (size_t i = kDescriptorTextRoom; i < sizeof bytes; ++i) {
      if (bytes[i] != kGuard) return false;
    }
    return true;
  }
};

std::string Decode(const std::string& source, int32_t swap, WorkBuffer* work = nullptr) {
  std::vector<char> answer(kDescriptorBufferSize, 0);
  std::memcpy(answer.data() + kAt, source.data(), source.size());
  WorkBuffer local;
  WorkBuffer& w = work != nullptr ? *work : local;
  char* result = DecodeDescriptorString(answer.data(), kAt, swap, w.text());
  EXPECT_EQ(result, w.text()) << "returns the destination";
  EXPECT_TRUE(w.guards_intact()) << "wrote past the work buffer for '" << source << "'";
  return result;
}

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

struct DecodeCase {
  std::string source;
  int32_t swap;
  std::string result;
};

}  // namespace

TEST(DescriptorString, DecodesTheTableOfCases) {
  const DecodeCase cases[] = {
      {"2020202057442d57", 0, "WD-W"},
      {"2020202057442d57", 1, "DWW-"},
      {"4142", 0, "AB"},
      {"4142", 1, "BA"},
      {"41424", 0, "AB"},
      {"5a5a", 0, "ZZ"},
      {"1234ABCD", 0, "1234ABCD"},
      {"WD-WCAV12345678", 1, "DWW-AC1V3254768"},
      {"ABCDE", 1, "BADCE"},
      {"Z", 1, "Z"},
      {"A", 0, ""},
      {"A", 1, ""},
      {"4100", 0, "A"},
      {"4100", 1, ""},
      {"  4142", 0, ""},
      {"  AB  ", 0, "AB"},
      {std::string("AB\x01" "CD"), 0, ""},
      {Repeat("20", 16), 0, std::string(16, ' ')},
      // Uppercase digits and a blank inside a pair (a blank counts as 0).
      {"5A5A", 0, "ZZ"},
      {"4 42", 0, "@B"},
      // A tab counts as the digit 0 too, but is not printable.
      {"\t0AB", 0, ""},
      {"41\t0", 0, "A"},
      // A swapped pair count stops at the produced bytes: "ABC" keeps C last.
      {"414243", 1, "BAC"},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(Decode(c.source, c.swap), c.result) << "source '" << c.source << "' swap " << c.swap;
  }
}

TEST(DescriptorString, LeavesWhatTheDecodingWroteBehindTheTerminator) {
  // 21 printable characters and then one that is not: the plain copy is
  // dropped, but the characters it copied stay behind the terminator.
  WorkBuffer w;
  EXPECT_EQ(Decode(std::string("ABCDEFGHIJKLMNOPQRSTU\x7F"), 1, &w), "");
  EXPECT_EQ(w.bytes[19], 'T');
  EXPECT_EQ(w.bytes[20], 'U');

  // Trimming moves the text forward and leaves the old tail.
  WorkBuffer t;
  EXPECT_EQ(Decode("  AB", 0, &t), "AB");
  EXPECT_EQ(std::string(t.text(), 5), std::string("AB\0B\0", 5));
}

TEST(DescriptorString, KeepsTheFirst63BytesOfALongerText) {
  // Plain text, hexadecimal text, and hexadecimal text whose pairs go bad
  // only after the 63rd byte (so it is copied plainly after all).
  const DecodeCase cases[] = {
      {std::string(100, 'X'), 0, std::string(63, 'X')},
      {Repeat("41", 100), 0, std::string(63, 'A')},
      {Repeat("41", 70) + "01", 0, Repeat("41", 32).substr(0, 63)},
      {std::string(100, 'X') + "\x01", 0, ""},
      // The exchange works on the 63 kept bytes: the last one has no partner.
      {Repeat("AB", 40), 1, Repeat("BA", 31) + "A"},
  };
  for (const DecodeCase& c : cases) {
    WorkBuffer w;
    const std::string result = Decode(c.source, c.swap, &w);
    EXPECT_EQ(result, c.result) << "source of " << c.source.size() << " characters";
    EXPECT_EQ(w.bytes[63], 0) << "the last byte of the work buffer is the terminator";
  }
}

TEST(DescriptorString, AnOffsetOutsideTheAnswerNamesNoString) {
  std::vector<char> answer(kDescriptorBufferSize, 'Q');
  for (int32_t offset : {static_cast<int32_t>(kDescriptorBufferSize), static_cast<int32_t>(kDescriptorBufferSize) + 1,
                         0x7FFFFFFF, -1, -1024}) {
    WorkBuffer w;
    std::memset(w.bytes, 'w', kDescriptorTextRoom);
    DecodeDescriptorString(answer.data(), offset, 1, w.text());
    EXPECT_EQ(w.bytes[0], 0) << offset;
    EXPECT_EQ(w.bytes[1], 'w') << "only the terminator is written, offset " << offset;
  }
}

TEST(DescriptorString, AStringThatRunsToTheEndOfTheAnswerEndsThere) {
  // An answer of exactly 1024 bytes whose last 24 hold a string without
  // NUL; and the same with the bytes behind a smaller bound readable but
  // not part of the answer.
  std::vector<char> answer(kDescriptorBufferSize, 0);
  std::memset(answer.data() + 1000, 'K', 24);
  WorkBuffer w;
  EXPECT_EQ(std::string(DecodeDescriptorString(answer.data(), 1000, 0, w.text())), std::string(24, 'K'));
  WorkBuffer last;
  EXPECT_EQ(std::string(DecodeDescriptorString(answer.data(), 1023, 0, last.text())), "K");

  // Behind the bound stand a printable byte and a byte that is not
  // printable; reading either would change the result.
  const char bounded[] = "ABCD" "Y\x01";
  for (size_t bound : {size_t{4}, size_t{5}}) {
    WorkBuffer b;
    DecodeDescriptorString(bounded, 0, 0, b.text(), bound);
    EXPECT_EQ(std::string(b.text()), bound == 4 ? "ABCD" : "ABCDY") << bound;
  }
}
