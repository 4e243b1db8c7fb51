// The modeled registry's key tree: names compared with ASCII letters
// folded and nothing else, keys of many subkeys found through their index
// in any letter case, edits made to `subkeys` directly still seen, and
// values stored as the registry holds them.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "machine/machine_network.h"

using linux_platform::RegistryKey;
using linux_platform::SameRegistryName;

namespace {

struct NamePair {
  std::string a, b;
  bool same;
};

// "%04u", as the adapter class's subkeys are named.
std::string ClassSubkey(unsigned n) {
  char text[16];
  std::snprintf(text, sizeof text, "%04u", n);
  return text;
}

std::string AdapterKey(unsigned n) {
  char text[48];
  std::snprintf(text, sizeof text, "{A1E2B3C4-0000-4000-8000-%012X}", n);
  return text;
}

}  // namespace

TEST(RegistryModel, NamesAreTheSameWithAsciiLettersFoldedAndNothingElse) {
  const NamePair cases[] = {
      {"Connection", "CONNECTION", true},
      {"PnpInstanceID", "pnpinstanceid", true},
      {"", "", true},
      {"A", "a", true},
      {"Z", "z", true},
      // Neighbours of the letters whose codes differ by 0x20 as the letters' do.
      {"[", "{", false},
      {"@", "`", false},
      {"^", "~", false},
      // Letters beyond ASCII keep their case, as they do for the platform's
      // key names, whatever the host's locale.
      {"\xC4", "\xE4", false},
      // Differences at every place of a name of one to seventeen bytes: in
      // its first eight, its second and its last.
      {"{A1E2B3C4-0000-4000-8000-00000000000A}", "{a1e2b3c4-0000-4000-8000-00000000000a}", true},
      {"{A1E2B3C4-0000-4000-8000-00000000000A}", "{A1E2B3C4-0000-4000-8000-00000000000B}", false},
      {"abcdefg", "abcdefh", false},
      {"abcdefgh", "abcdefgH", true},
      {"abcdefgh", "abcdefgi", false},
      {"abcdefghi", "ABCDEFGHI", true},
      {"abcdefghi", "abcdefghj", false},
      {"abcdefghijklmnopq", "abcdefghijklmnopr", false},
      {"bcdefghijklmnopq", "acdefghijklmnopq", false},
      {"abc", "abcd", false},
  };
  for (const NamePair& c : cases) {
    EXPECT_EQ(SameRegistryName(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(SameRegistryName(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
}

TEST(RegistryModel, AKeyOfManySubkeysFindsEachInAnyLetterCaseAndMakesNoneTwice) {
  RegistryKey root;
  root.Key("SYSTEM\\Class");
  root.Key("SYSTEM\\Network");
  // Taken once both are made: making a key moves its siblings.
  RegistryKey& classes = root.Key("SYSTEM\\Class");
  RegistryKey& connections = root.Key("SYSTEM\\Network");
  constexpr unsigned kCount = 3000;
  for (unsigned n = 0; n < kCount; ++n) {
    classes.Key(ClassSubkey(n)).SetNumber("Number", n);
    connections.Key(AdapterKey(n) + "\\Connection").SetNumber("Number", n);
  }
  ASSERT_EQ(classes.subkeys.size(), kCount);
  ASSERT_EQ(connections.subkeys.size(), kCount);
  for (unsigned n = 0; n < kCount; ++n) {
    // In the order they were made.
    ASSERT_EQ(classes.subkeys[n].name, ClassSubkey(n));
    ASSERT_EQ(connections.subkeys[n].name, AdapterKey(n));
    std::string lower = AdapterKey(n);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const RegistryKey* adapter = connections.FindSubkey(lower);
    ASSERT_NE(adapter, nullptr) << lower;
    EXPECT_EQ(adapter, &connections.subkeys[n]);
    const RegistryKey* connection = adapter->FindSubkey("CONNECTION");
    ASSERT_NE(connection, nullptr);
    const linux_platform::RegistryValue* number = connection->FindValue("number");
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->data, (std::vector<uint8_t>{static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), 0, 0}));
    EXPECT_EQ(classes.FindSubkey(ClassSubkey(n)), &classes.subkeys[n]);
    // Made again in another letter case, it is the same key.
    EXPECT_EQ(&connections.Key(lower), &connections.subkeys[n]);
  }
  EXPECT_EQ(connections.subkeys.size(), kCount);
  EXPECT_EQ(classes.FindSubkey(ClassSubkey(kCount)), nullptr);
  EXPECT_EQ(connections.FindSubkey(AdapterKey(kCount)), nullptr);
  EXPECT_EQ(connections.FindSubkey("{A1E2B3C4-0000-4000-8000-00000000000}"), nullptr);  // one digit short
}

TEST(RegistryModel, SubkeysEditedDirectlyAreStillFound) {
  RegistryKey key;
  for (unsigned n = 0; n < 20; ++n) key.Key(ClassSubkey(n));
  // Added past Key(): found all the same.
  key.subkeys.emplace_back().name = "Properties";
  ASSERT_NE(key.FindSubkey("properties"), nullptr);
  EXPECT_EQ(key.FindSubkey("properties"), &key.subkeys.back());
  EXPECT_EQ(&key.Key("PROPERTIES"), &key.subkeys.back());
  EXPECT_EQ(key.subkeys.size(), 21u);
  // Emptied and filled again: the old names are gone, the new ones found.
  key.subkeys.clear();
  EXPECT_EQ(key.FindSubkey("0003"), nullptr);
  for (unsigned n = 100; n < 120; ++n) key.Key(ClassSubkey(n));
  EXPECT_EQ(key.FindSubkey("0003"), nullptr);
  ASSERT_NE(key.FindSubkey("0117"), nullptr);
  EXPECT_EQ(key.FindSubkey("0117")->name, "0117");
  // A second subkey of a name, put there directly: the first is the one found.
  key.subkeys.emplace_back().name = "0105";
  EXPECT_EQ(key.FindSubkey("0105"), &key.subkeys[5]);
  EXPECT_EQ(&key.Key("0105"), &key.subkeys[5]);
  EXPECT_EQ(key.subkeys.size(), 21u);
}

TEST(RegistryModel, ValuesAreStoredAsTheRegistryHoldsThemAndReplacedByName) {
  RegistryKey key;
  key.SetText("Name", "wlan0").SetText("Empty", "").SetNumber("MediaSubType", 0x01020304).SetBytes("Raw", {7, 8});
  ASSERT_EQ(key.values.size(), 4u);
  EXPECT_EQ(key.values[0].second.type, 1u);  // REG_SZ, with its NUL
  EXPECT_EQ(key.values[0].second.data, (std::vector<uint8_t>{'w', 'l', 'a', 'n', '0', 0}));
  EXPECT_EQ(key.values[1].second.data, (std::vector<uint8_t>{0}));
  EXPECT_EQ(key.values[2].second.type, 4u);  // REG_DWORD, little-endian
  EXPECT_EQ(key.values[2].second.data, (std::vector<uint8_t>{4, 3, 2, 1}));
  EXPECT_EQ(key.values[3].second.type, 3u);  // REG_BINARY
  key.SetText("NAME", "eth0");
  ASSERT_EQ(key.values.size(), 4u);
  EXPECT_EQ(key.values[0].first, "Name");
  EXPECT_EQ(key.values[0].second.data, (std::vector<uint8_t>{'e', 't', 'h', '0', 0}));
  EXPECT_EQ(key.FindValue("mediasubtype"), &key.values[2].second);
  EXPECT_EQ(key.FindValue("Absent"), nullptr);
}
