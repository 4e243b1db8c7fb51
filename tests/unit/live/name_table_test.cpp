// The table a reading finds its memos in by name: every item added is
// found again by its name alone, through every growth of the table, and a
// name never added is found nowhere, whatever its hash meets on the way.
#include <gtest/gtest.h>

#include <deque>
#include <memory_resource>
#include <string>
#include <string_view>

#include "live/name_table.h"

namespace {

struct Item {
  std::string_view name;
  int number = 0;
};

using Table = linux_platform::live::NameTable<Item, &Item::name>;

TEST(NameTable, EveryItemIsFoundByItsNameThroughEveryGrowth) {
  std::pmr::monotonic_buffer_resource arena;
  Table table(&arena);
  EXPECT_EQ(table.Find("eth0"), nullptr);  // nothing yet: no slots either
  std::deque<std::string> names;          // stays where it is as it grows
  std::deque<Item> items;
  for (int n = 0; n < 5000; ++n) {
    names.push_back("eth" + std::to_string(n));
    items.push_back(Item{names.back(), n});
    table.Add(&items.back());
    ASSERT_EQ(table.size(), static_cast<size_t>(n + 1));
    // The first and the newest stay found while the table grows.
    ASSERT_EQ(table.Find("eth0"), &items.front()) << n;
    ASSERT_EQ(table.Find(names.back()), &items.back()) << n;
  }
  for (const Item& item : items) {
    const Item* found = table.Find(std::string(item.name));  // another copy of the name
    ASSERT_NE(found, nullptr) << item.name;
    EXPECT_EQ(found->number, item.number);
  }
  for (const char* missing : {"", "eth", "eth5000", "eth-1", "Eth1", "eth1 ", "eth01"}) {
    EXPECT_EQ(table.Find(missing), nullptr) << missing;
  }
}

TEST(NameTable, RoomMadeAheadKeepsWhatItHolds) {
  std::pmr::monotonic_buffer_resource arena;
  Table table(&arena);
  Item a{"a", 1}, b{"b", 2}, empty{"", 3};
  table.Add(&a);
  table.Add(&empty);
  table.Reserve(10000);
  table.Reserve(3);  // less than it has room for: nothing changes
  table.Add(&b);
  EXPECT_EQ(table.Find("a"), &a);
  EXPECT_EQ(table.Find("b"), &b);
  EXPECT_EQ(table.Find(""), &empty);
  EXPECT_EQ(table.Find("c"), nullptr);
  EXPECT_EQ(table.size(), 3u);
}

}  // namespace
