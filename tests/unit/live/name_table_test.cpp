// The table a reading finds its memos in by name, and the hash it takes:
// every item added is found again by its name alone, through every growth
// of the table, and a name never added is found nowhere, whatever its hash
// meets on the way.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <memory_resource>
#include <set>
#include <string>
#include <string_view>

#include "live/name_table.h"
#include "live/text_hash.h"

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

TEST(TextHash, EveryByteOfATextCounts) {
  // A byte changed anywhere, in the words taken whole or in the tail,
  // changes the hash; so does a byte more.
  for (size_t length = 0; length <= 40; ++length) {
    const std::string text(length, 'a');
    const size_t hash = linux_platform::live::TextHash(text);
    EXPECT_EQ(linux_platform::live::TextHash(std::string(text)), hash);
    EXPECT_NE(linux_platform::live::TextHash(text + "a"), hash) << length;
    for (size_t at = 0; at < length; ++at) {
      std::string other = text;
      other[at] = 'b';
      EXPECT_NE(linux_platform::live::TextHash(other), hash) << length << " " << at;
    }
  }
}

TEST(TextHash, PathsThatBeginAlikeSpreadOverTheLowBits) {
  // A table takes the low bits: the paths of a machine's devices, which
  // share their first forty bytes, must not crowd into a few slots. At
  // random, 4,096 keys take about 2,589 of 4,096 slots.
  std::set<size_t> slots;
  for (int i = 0; i < 4096; ++i) {
    char path[64];
    std::snprintf(path, sizeof path, "/sys/devices/pci0000:00/0000:%02x:%02x.%x/net", i >> 8, (i >> 3) & 0x1F, i & 7);
    slots.insert(linux_platform::live::TextHash(path) & 4095);
  }
  EXPECT_GT(slots.size(), 2400u);
}

}  // namespace
