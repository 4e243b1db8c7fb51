// A registry value's bytes, kept in place up to kInPlace and in a block of
// their own beyond: every size on either side of that line holds exactly
// the bytes it was given, through copies, moves, growth and shrinking.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "machine/machine_network.h"
#include "machine/registry_bytes.h"

using linux_platform::RegistryBytes;
using linux_platform::RegistryKey;

namespace {

constexpr size_t kInPlace = RegistryBytes::kInPlace;

// `count` bytes that differ from their neighbours, starting at `first`.
std::vector<uint8_t> Pattern(size_t count, uint8_t first = 1) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(first + 7 * i);
  return bytes;
}

std::vector<uint8_t> AsVector(const RegistryBytes& bytes) { return std::vector<uint8_t>(bytes.begin(), bytes.end()); }

const size_t kSizes[] = {0, 1, 4, kInPlace - 1, kInPlace, kInPlace + 1, 2 * kInPlace + 3, 300};

TEST(RegistryBytes, EverySizeHoldsItsBytesThroughCopiesAndMoves) {
  for (const size_t size : kSizes) {
    const std::vector<uint8_t> expected = Pattern(size);
    RegistryBytes bytes(expected);
    EXPECT_EQ(bytes.size(), size);
    EXPECT_EQ(bytes.empty(), size == 0);
    EXPECT_EQ(AsVector(bytes), expected) << size;

    RegistryBytes copy(bytes);
    EXPECT_EQ(AsVector(copy), expected) << size;
    RegistryBytes assigned(Pattern(size + 5, 99));  // replaced by a copy of another size
    assigned = bytes;
    EXPECT_EQ(AsVector(assigned), expected) << size;

    RegistryBytes moved(std::move(copy));
    EXPECT_EQ(AsVector(moved), expected) << size;
    EXPECT_TRUE(copy.empty()) << size;  // NOLINT: a moved-from value is empty
    RegistryBytes move_assigned(Pattern(kInPlace + 9, 50));
    move_assigned = std::move(moved);
    EXPECT_EQ(AsVector(move_assigned), expected) << size;

    // The originals are untouched by what became of their copies.
    copy = Pattern(3, 200);
    EXPECT_EQ(AsVector(bytes), expected) << size;
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes, assigned);
  }
}

TEST(RegistryBytes, GrowingAndShrinkingKeepTheBytesBeforeAndFillTheNewOnes) {
  for (const size_t from : kSizes) {
    for (const size_t to : kSizes) {
      RegistryBytes bytes(Pattern(from));
      bytes.resize(to, 0xEE);
      std::vector<uint8_t> expected = Pattern(from);
      expected.resize(to, 0xEE);
      EXPECT_EQ(AsVector(bytes), expected) << from << " -> " << to;
    }
  }
  RegistryBytes pushed;
  std::vector<uint8_t> expected;
  for (size_t i = 0; i < 3 * kInPlace; ++i) {
    pushed.push_back(static_cast<uint8_t>(i * 3));
    expected.push_back(static_cast<uint8_t>(i * 3));
    ASSERT_EQ(AsVector(pushed), expected) << i;
  }
  pushed.assign(kInPlace + 1, 'X');
  EXPECT_EQ(AsVector(pushed), std::vector<uint8_t>(kInPlace + 1, 'X'));
  pushed.assign(2, 'Y');
  EXPECT_EQ(AsVector(pushed), (std::vector<uint8_t>{'Y', 'Y'}));
  pushed = {1, 2, 3, 4};
  EXPECT_EQ(AsVector(pushed), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(RegistryBytes, EqualOnlyWithTheSameBytes) {
  const RegistryBytes four{1, 0, 0, 0};
  EXPECT_EQ(four, (std::vector<uint8_t>{1, 0, 0, 0}));
  EXPECT_NE(four, (std::vector<uint8_t>{1, 0, 0}));
  EXPECT_NE(four, (std::vector<uint8_t>{1, 0, 0, 1}));
  EXPECT_NE(four, RegistryBytes{});
  EXPECT_EQ(RegistryBytes{}, std::vector<uint8_t>{});
  EXPECT_EQ(RegistryBytes(Pattern(300)), RegistryBytes(Pattern(300)));
  EXPECT_NE(RegistryBytes(Pattern(300)), RegistryBytes(Pattern(300, 2)));
}

TEST(RegistryBytes, TextsOfEveryLengthAreStoredWithTheirNul) {
  for (const size_t size : kSizes) {
    const std::string text(size, 'a');
    RegistryKey key;
    key.SetText("Value", "previous text, longer than the room kept in place for short ones");
    key.SetText("Value", text);
    std::vector<uint8_t> expected(text.begin(), text.end());
    expected.push_back(0);
    EXPECT_EQ(AsVector(key.FindValue("Value")->data), expected) << size;
    EXPECT_EQ(key.FindValue("Value")->type, 1u);
  }
}

}  // namespace
