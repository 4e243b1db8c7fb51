// An IDENTIFY record kept in a block of its own: absent or present, it
// copies, moves and assigns as std::optional does, and a copy never shares
// the record it came from.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "machine/heap_optional.h"
#include "machine/machine_storage.h"

using linux_platform::HeapOptional;
using linux_platform::IdentifyModel;
using Record = std::array<uint16_t, 256>;

namespace {

Record Numbered(uint16_t first) {
  Record record{};
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint16_t>(first + i);
  return record;
}

TEST(HeapOptional, CopiesHoldTheirOwnRecord) {
  HeapOptional<Record> words = Numbered(10);
  ASSERT_TRUE(words.has_value());
  HeapOptional<Record> copy(words);
  HeapOptional<Record> assigned;
  assigned = words;
  (*copy)[0] = 1;
  assigned->at(255) = 2;
  EXPECT_EQ(*words, Numbered(10));  // untouched by what became of its copies
  EXPECT_EQ((*copy)[0], 1);
  EXPECT_EQ((*copy)[1], 11);
  EXPECT_EQ((*assigned)[255], 2);

  const HeapOptional<Record>& same = words;
  words = same;  // a copy onto itself keeps the record
  EXPECT_EQ(*words, Numbered(10));
}

TEST(HeapOptional, AbsentAndPresentTakeEachOthersPlace) {
  HeapOptional<Record> words;
  EXPECT_FALSE(words);
  const HeapOptional<Record> absent = words;
  EXPECT_FALSE(absent);

  words = Numbered(3);  // into an absent one
  EXPECT_EQ(*words, Numbered(3));
  words = Numbered(7);  // over a present one
  EXPECT_EQ(*words, Numbered(7));

  HeapOptional<Record> moved(std::move(words));
  EXPECT_EQ(*moved, Numbered(7));
  moved = absent;
  EXPECT_FALSE(moved);
  moved = Numbered(5);
  moved = std::nullopt;
  EXPECT_FALSE(moved.has_value());
}

TEST(HeapOptional, AnIdentifyModelCopiesItsRecord) {
  IdentifyModel identify{"S1", "M1", Numbered(100)};
  IdentifyModel copy = identify;
  identify.words = std::nullopt;
  ASSERT_TRUE(copy.words);
  EXPECT_EQ(*copy.words, Numbered(100));
  EXPECT_EQ(copy.serial, "S1");
}

}  // namespace
