// The stand-in's registry: keys opened by path in any letter case and
// counted, the platform's error codes, values read within the caller's
// size, the subkey count, and the profile section that describes the tree.
#include <cstring>
#include <string>

#include "net_machine.h"
#include "platform_api.h"
#include "profile/profile.h"
#include "platform_fixture.h"

using namespace nettest;

namespace {

// Key returns the same node for the same path, so the three calls with kClassKey put three subkeys
// under one key: two numbered and one named. The tests below rely on that count and on the value
// sizes of 13, 4 and 3 bytes.
linux_platform::Machine Tree() {
  linux_platform::Machine m;
  linux_platform::RegistryKey& net = m.registry.local_machine.Key(kNetworkKey);
  net.Key("{A}\\Connection")
      .SetText("PnpInstanceID", "PCI\\VEN_8086")
      .SetNumber("MediaSubType", 2)
      .SetBytes("Raw", {1, 2, 3});
  // The refusal sits on "Connection" alone; "{R}" above it can still be opened.
  net.Key("{R}\\Connection").open_refused = true;
  m.registry.local_machine.Key(kClassKey).Key("0000");
  m.registry.local_machine.Key(kClassKey).Key("0001");
  m.registry.local_machine.Key(kClassKey).Key("Properties");
  m.registry.local_machine.Key("SYSTEM\\Unreadable").subkey_count_unreadable = true;
  return m;
}

// A failed opening is reported with the path, but the test goes on with whatever handle came back.
// The caller closes the key.
HKEY Open(HKEY parent, const std::string& path) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(parent, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS) << path;
  return key;
}

}  // namespace

class RegistryStandinTest : public PlatformTest {
 protected:
  // Every test starts from a newly built tree, so no test sees another's changes.
  void SetUp() override { Use(Tree()); }
};

TEST_F(RegistryStandinTest, OpensKeysByPathInAnyLetterCaseAndCountsThem) {
  // The path differs from kNetworkKey only in letter case, and the second opening goes on from the
  // handle of the first. The log checked below keeps the caller's spelling, not that of the tree.
  HKEY net = Open(HKEY_LOCAL_MACHINE, "system\\CURRENTCONTROLSET\\control\\network\\{4d36e972-e325-11ce-bfc1-08002be10318}");
  HKEY connection = Open(net, "{a}\\connection");
  EXPECT_EQ(test_harness::Counter(test_harness::Resource::RegistryKey).acquired, 2u);
  EXPECT_EQ(test_harness::Outstanding(), "registry key: 2 outstanding\n");
  EXPECT_EQ(RegCloseKey(connection), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(net), ERROR_SUCCESS);
  EXPECT_EQ(test_harness::Outstanding(), "");
  // Four calls: two openings and two closings. 0x20019 is KEY_READ in hexadecimal, and the handles
  // show as key:1 and key:2 in the order they were opened.
  const auto calls = test_harness::Calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].args, (std::vector<std::string>{"HKLM",
                                                     "system\\CURRENTCONTROLSET\\control\\network\\"
                                                     "{4d36e972-e325-11ce-bfc1-08002be10318}",
                                                     "0", "0x20019"}));
  EXPECT_EQ(calls[1].args, (std::vector<std::string>{"key:1", "{a}\\connection", "0", "0x20019"}));
  EXPECT_EQ(calls[2].args, (std::vector<std::string>{"key:2"}));
  EXPECT_EQ(calls[3].args, (std::vector<std::string>{"key:1"}));
}

// The expected lines of the other tests depend on this numbering: an instance opened after another
// was closed is key:2 again.
TEST_F(RegistryStandinTest, AKeyTakesTheLowestFreeNumber) {
  HKEY first = Open(HKEY_LOCAL_MACHINE, "SYSTEM");
  HKEY second = Open(HKEY_LOCAL_MACHINE, "SYSTEM");
  RegCloseKey(first);
  HKEY third = Open(HKEY_LOCAL_MACHINE, "SYSTEM");
  // Closing the first key frees number 1 while the second still holds number 2, so the third
  // opening gets the very same handle value as the first.
  EXPECT_EQ(third, first);
  RegCloseKey(second);
  RegCloseKey(third);
  EXPECT_EQ(RegistryTrace(), (Lines{"open HKLM SYSTEM", "open HKLM SYSTEM", "close key:1", "open HKLM SYSTEM",
                                    "close key:2", "close key:1"}));
}

struct OpenCase {
  std::string path;
  LSTATUS expected;
};

TEST_F(RegistryStandinTest, AnOpenThatFailsAnswersThePlatformsCodeAndHoldsNothing) {
  // A missing first-level child, a missing key in the middle of a path, a refused key, and a
  // doubled backslash, whose empty part matches no key.
  const OpenCase cases[] = {
      {"SYSTEM\\Missing", ERROR_FILE_NOT_FOUND},
      {kNetworkKey + "\\{B}\\Connection", ERROR_FILE_NOT_FOUND},
      {kNetworkKey + "\\{R}\\Connection", ERROR_ACCESS_DENIED},
      {"SYSTEM\\\\CurrentControlSet", ERROR_FILE_NOT_FOUND},
  };
  for (const OpenCase& c : cases) {
    // The handle starts as a non-null value, so the null check below proves that a failed opening
    // clears it and does not merely leave it alone.
    HKEY key = reinterpret_cast<HKEY>(0x1234);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, c.path.c_str(), 0, KEY_READ, &key), c.expected) << c.path;
    EXPECT_EQ(key, nullptr) << c.path;
  }
  // The key above a refused one opens.
  HKEY above = Open(HKEY_LOCAL_MACHINE, kNetworkKey + "\\{R}");
  RegCloseKey(above);

  HKEY key = nullptr;
  // The handle value was never given out, so the parent is rejected before the path matters. A
  // null place for the result is a different error, even though the path exists.
  EXPECT_EQ(RegOpenKeyExA(reinterpret_cast<HKEY>(0x5008), "x", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
  // From here every opening answers the given code, even for a path that exists.
  test_harness::FailEvery("RegOpenKeyExA", 31);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM", 0, KEY_READ, &key), 31);
  // Only the opening of "{R}" counts as acquired; none of the failed ones does, so none needs a
  // close.
  EXPECT_EQ(test_harness::Counter(test_harness::Resource::RegistryKey).acquired, 1u);
}

TEST_F(RegistryStandinTest, ClosingGivesTheKeyBackEvenWhenTheCallIsMadeToFail) {
  // Closing the predefined root succeeds and releases nothing, as the count at the end shows.
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  HKEY key = Open(HKEY_LOCAL_MACHINE, "SYSTEM");
  // The root's close above was the first occurrence, so the second is the close of the opened key.
  test_harness::FailOccurrence("RegCloseKey", 2, 31);
  // The forced code is returned, yet the key is given back: nothing is outstanding, and a second
  // close finds an invalid handle. Code under test that ignores a failing close therefore leaves
  // no leak behind.
  EXPECT_EQ(RegCloseKey(key), 31);
  EXPECT_EQ(test_harness::Outstanding(), "");
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(test_harness::Counter(test_harness::Resource::RegistryKey).released, 1u);
}

struct ValueCase {
  const char* name;
  DWORD size;        // the caller's size
  LSTATUS expected;
  DWORD sizeAfter;
  DWORD type;        // 99 when none is reported
  std::string data;  // the buffer's first sizeAfter bytes on success
};

TEST_F(RegistryStandinTest, AValueIsReadWithinTheCallersSize) {
  // The text has 12 characters and a terminator, so 13 bytes fit exactly and 12 are one too few. A
  // value that does not fit still reports its type and the size it needs. A missing value leaves
  // both variables as the caller set them: 260 and 99.
  const ValueCase cases[] = {
      {"PnpInstanceID", 260, ERROR_SUCCESS, 13, REG_SZ, std::string("PCI\\VEN_8086\0", 13)},
      {"pnpinstanceid", 13, ERROR_SUCCESS, 13, REG_SZ, std::string("PCI\\VEN_8086\0", 13)},
      {"PnpInstanceID", 12, ERROR_MORE_DATA, 13, REG_SZ, ""},
      {"MediaSubType", 260, ERROR_SUCCESS, 4, REG_DWORD, std::string("\2\0\0\0", 4)},
      {"MediaSubType", 3, ERROR_MORE_DATA, 4, REG_DWORD, ""},
      {"Raw", 4, ERROR_SUCCESS, 3, REG_BINARY, "\1\2\3"},
      {"Missing", 260, ERROR_FILE_NOT_FOUND, 260, 99, ""},
  };
  HKEY net = Open(HKEY_LOCAL_MACHINE, kNetworkKey);
  HKEY connection = Open(net, "{A}\\Connection");
  for (const ValueCase& c : cases) {
    char buffer[300];
    // The filler makes each written byte visible. For "Raw" the buffer must still hold '#' at
    // index 3: the size of 4 leaves room, but no terminator is added to bytes.
    std::memset(buffer, '#', sizeof buffer);
    DWORD size = c.size;
    DWORD type = 99;
    EXPECT_EQ(RegQueryValueExA(connection, c.name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size),
              c.expected)
        << c.name << " " << c.size;
    EXPECT_EQ(size, c.sizeAfter) << c.name << " " << c.size;
    EXPECT_EQ(type, c.type) << c.name << " " << c.size;
    EXPECT_EQ(std::string(buffer, c.data.size()), c.data) << c.name << " " << c.size;
    // Nothing past the value, and nothing at all when it did not fit.
    EXPECT_EQ(buffer[c.data.size()], '#') << c.name << " " << c.size;
  }
  // Without a buffer the call only asks for the size, so a size of 0 on entry is no error and 13
  // comes back.
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(connection, "PnpInstanceID", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 13u);
  // A non-null reserved pointer is refused, and so is a buffer without a size, although the value
  // itself exists.
  DWORD reserved = 0;
  char buffer[16];
  size = sizeof buffer;
  EXPECT_EQ(RegQueryValueExA(connection, "Raw", &reserved, nullptr, reinterpret_cast<LPBYTE>(buffer), &size),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExA(connection, "Raw", nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExA(reinterpret_cast<HKEY>(0x5100), "Raw", nullptr, nullptr, nullptr, &size),
            ERROR_INVALID_HANDLE);
  RegCloseKey(connection);
  RegCloseKey(net);
  // Index 2 is the first read, after the two openings. The log keeps the size passed in, 260, and
  // not the 13 written back; pointers appear only as "null" or "ptr".
  EXPECT_EQ(test_harness::Calls()[2].args,
            (std::vector<std::string>{"key:2", "PnpInstanceID", "null", "ptr", "ptr", "260"}));
}

TEST_F(RegistryStandinTest, TheSubkeyCountIsGivenUnlessTheModelSaysItCannotBeRead) {
  HKEY classKey = Open(HKEY_LOCAL_MACHINE, kClassKey);
  HKEY unreadable = Open(HKEY_LOCAL_MACHINE, "SYSTEM\\Unreadable");
  // 77 is no count this tree has, so it shows whether the call wrote to the variable.
  DWORD count = 77;
  EXPECT_EQ(RegQueryInfoKeyA(classKey, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(count, 3u);  // every subkey, numbered or not
  // The longest name is "Properties" with 10 characters; the terminator is not counted.
  DWORD longest = 0;
  EXPECT_EQ(RegQueryInfoKeyA(classKey, nullptr, nullptr, nullptr, nullptr, &longest, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(longest, 10u);
  count = 77;
  // This key opens normally and only its count is refused. The variable keeps its 77, so a caller
  // must look at the result before using the count.
  EXPECT_EQ(RegQueryInfoKeyA(unreadable, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(count, 77u);
  EXPECT_EQ(RegQueryInfoKeyA(reinterpret_cast<HKEY>(0x5100), nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr),
            ERROR_INVALID_HANDLE);
  RegCloseKey(unreadable);
  RegCloseKey(classKey);
}

TEST(RegistryProfile, DescribesTheTreeWithTextsNumbersBytesAndRefusals) {
  // The loaded model is const and is walked with FindSubkey, which gives null for a key that is
  // not there.
  const linux_platform::Machine m = linux_platform::LoadProfileFile(ProfilePath("fixtures/net-odd-registry-values.json"));
  const linux_platform::RegistryKey& root = m.registry.local_machine;
  const linux_platform::RegistryKey* net = root.FindSubkey("SYSTEM");
  ASSERT_NE(net, nullptr);
  net = net->FindSubkey("currentcontrolset")->FindSubkey("Control")->FindSubkey("Network");
  ASSERT_NE(net, nullptr);
  const linux_platform::RegistryKey* a =
      net->FindSubkey("{4D36E972-E325-11CE-BFC1-08002BE10318}")
          ->FindSubkey("{A1E2B3C4-0000-4000-8000-00000000000A}")
          ->FindSubkey("Connection");
  ASSERT_NE(a, nullptr);
  const linux_platform::RegistryValue* id = a->FindValue("PnpInstanceID");
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(id->type, 1u);
  // The text fills 260 bytes and its last byte is not zero, so it reaches a reader with a 260-byte
  // buffer whole but without a terminator.
  ASSERT_EQ(id->data.size(), 260u);
  EXPECT_EQ(std::string(id->data.begin(), id->data.begin() + 4), "PCI\\");
  EXPECT_NE(id->data.back(), 0);
  // Type 3 is REG_BINARY: a single byte holding 2, unlike the four-byte number that SetNumber
  // writes.
  EXPECT_EQ(a->FindValue("MediaSubType")->type, 3u);
  EXPECT_EQ(a->FindValue("MediaSubType")->data, (std::vector<uint8_t>{2}));

  linux_platform::Machine sample = linux_platform::LoadProfileFile(ProfilePath("sample-desktop.json"));
  const linux_platform::RegistryKey& wired = sample.registry.local_machine.Key(kNetworkKey + "\\{3F1A2B4C-5D6E-4F70-8192-A3B4C5D6E7F8}\\Connection");
  // A plain number is stored as REG_DWORD, type 4, with its lowest byte first, so 1 becomes 1, 0,
  // 0, 0.
  EXPECT_EQ(wired.FindValue("MediaSubType")->data, (std::vector<uint8_t>{1, 0, 0, 0}));
  EXPECT_EQ(wired.FindValue("MediaSubType")->type, 4u);
  const std::string pnp = "PCI\\VEN_8086&DEV_15BC&SUBSYS_15BC8086&REV_10\\3&11583659&0&FE";
  // One byte more than the text's length is taken, because the stored value includes the
  // terminator.
  EXPECT_EQ(wired.FindValue("PnpInstanceID")->data, std::vector<uint8_t>(pnp.c_str(), pnp.c_str() + pnp.size() + 1));
}

// The message is compared whole, so a change of wording in the profile reader has to be repeated
// here.
struct BadRegistry {
  const char* text;
  const char* message;
};

TEST(RegistryProfile, RefusesABadTreeNamingTheKey) {
  // A message consists of the source name given to LoadProfileText, the dotted path down to the
  // faulty key, and the reason. The raw text's four backslashes are two after JSON decoding, which
  // leaves an empty part between A and B. 4294967296 is one above the largest 32-bit number.
  const BadRegistry cases[] = {
      {R"({"registry": {"HKEY_CURRENT_USER": {}}})", "bad.json: registry.HKEY_CURRENT_USER: unknown key"},
      {R"({"registry": {"HKEY_LOCAL_MACHINE": {"key": {}}}})", "bad.json: registry.HKEY_LOCAL_MACHINE.key: unknown key"},
      {R"({"registry": {"HKEY_LOCAL_MACHINE": {"keys": {"A\\\\B": {}}}}})",
       "bad.json: registry.HKEY_LOCAL_MACHINE.keys.A\\\\B: a key name has an empty part"},
      {R"({"registry": {"HKEY_LOCAL_MACHINE": {"keys": {"A": []}}}})",
       "bad.json: registry.HKEY_LOCAL_MACHINE.keys.A: expected an object"},
      {R"({"registry": {"HKEY_LOCAL_MACHINE": {"values": {"V": -1}}}})",
       "bad.json: registry.HKEY_LOCAL_MACHINE.values.V: expected an unsigned number"},
      {R"({"registry": {"HKEY_LOCAL_MACHINE": {"values": {"V": 4294967296}}}})",
       "bad.json: registry.HKEY_LOCAL_MACHINE.values.V: value 4294967296 is above 4294967295"},
      {R"({"registry": {"HKEY_LOCAL_MACHINE": {"values": {"V": true}}}})",
       "bad.json: registry.HKEY_LOCAL_MACHINE.values.V: expected a text, a number or an object with text, number "
       "or bytes"},
      {R"({"registry": {"HKEY_LOCAL_MACHINE": {"values": {"V": {"text": "a", "number": 1}}}}})",
       "bad.json: registry.HKEY_LOCAL_MACHINE.values.V: give exactly one of text, number and bytes"},
      {R"({"registry": {"HKEY_LOCAL_MACHINE": {"values": {"V": {"number": 1, "terminated": false}}}}})",
       "bad.json: registry.HKEY_LOCAL_MACHINE.values.V.terminated: unknown key"},
      {R"({"registry": {"HKEY_LOCAL_MACHINE": {"values": {"V": {"bytes": "0"}}}}})",
       "bad.json: registry.HKEY_LOCAL_MACHINE.values.V.bytes: odd number of hexadecimal digits"},
      {R"({"registry": {"HKEY_LOCAL_MACHINE": {"values": {"V": 1, "v": 2}}}})",
       "bad.json: registry.HKEY_LOCAL_MACHINE.values.v: this value is given twice (letter case aside)"},
      {R"({"registry": {"HKEY_LOCAL_MACHINE": {"keys": {"A": {"open_refused": 1}}}}})",
       "bad.json: registry.HKEY_LOCAL_MACHINE.keys.A.open_refused: expected true or false"},
  };
  for (const BadRegistry& c : cases) {
    try {
      linux_platform::LoadProfileText(c.text, "bad.json");
      // Reached only when the text loads without an error. An exception of another type is not
      // caught here and fails the test as well.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const linux_platform::ProfileError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.text;
    }
  }
}
