// velquor capture --redact: each identifying text of a profile becomes a
// pseudonym of its shape, what the rules read stays, and one text gets one
// pseudonym everywhere.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "redaction.h"

namespace {

using Json = nlohmann::ordered_json;

// A fixed secret gives the same pseudonyms on each run, so the checks below do not depend on
// chance.
const RedactionKey kKey = RedactionKeyFromSecret("a secret of the test");

// Each character's class: digits 9, upper-case letters A, lower-case a,
// hexadecimal digits of a GUID x; anything else as it is.
std::string Shape(const std::string& text, bool hex = false) {
  // The hexadecimal test comes first, so with `hex` set a digit and a letter A to F of either case
  // all become x: "{3F1a" gives "{xxxx". Without it "BOB-LAPTOP7" gives "AAA-AAAAAA9". The loop
  // variable is unsigned because the cctype functions are undefined for negative values.
  std::string shape;
  for (unsigned char c : text) {
    if (hex && std::isxdigit(c)) shape.push_back('x');
    else if (std::isdigit(c)) shape.push_back('9');
    else if (std::isupper(c)) shape.push_back('A');
    else if (std::islower(c)) shape.push_back('a');
    else shape.push_back(static_cast<char>(c));
  }
  return shape;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Writes upper-case pairs with one blank between them, so "WD" gives "57 44". `pair` just holds a
// blank, two digits and the terminator; without the unsigned cast a byte above 0x7F would be
// sign-extended to eight digits.
std::string HexOf(const std::string& bytes) {
  std::string out;
  char pair[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(pair, sizeof pair, i == 0 ? "%02X" : " %02X", static_cast<unsigned char>(bytes[i]));
    out += pair;
  }
  return out;
}

// The inverse of HexOf. Each pair starts three characters after the last, and the bound admits the
// final pair, which has no blank behind it: "57 44" is read at 0 and 3.
std::string BytesOf(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 3) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// The key that holds the adapters in both registry branches. It names a class and no single
// adapter, so redaction must leave it alone.
const char kNet[] = "{4D36E972-E325-11CE-BFC1-08002BE10318}";

// A profile in the long form that velquor capture writes.
Json Profile() {
  // The head is 32 bytes long, so the serial lies at bytes 32 to 41 and its terminator at 42. The
  // disk serial test reads it back by these positions.
  std::string descriptor(32, '\0');
  descriptor[24] = 32;         // SerialNumberOffset
  descriptor += "57442D3132";  // "WD-12" in hexadecimal pairs
  descriptor.push_back('\0');
  Json words = Json::array();
  for (int i = 0; i < 256; ++i) words.push_back(0);
  // Each word holds two characters, the first in the high byte: 'W' and 'D' make 0x5744. The
  // serial thus reads as two blanks and then "WD-7".
  words[10] = (' ' << 8) | ' ';
  words[11] = ('W' << 8) | 'D';
  words[12] = ('-' << 8) | '7';
  // The raw string is closed and reopened to splice in the computed bytes and words. The first
  // adapter's GUID is in lower case here and in upper case under wlan, and its address has two
  // bytes more than address_length says.
  Json profile = Json::parse(R"({
    "description": "Bob's laptop",
    "system": {"computer_name": "BOB-LAPTOP7"},
    "storage": {"physical_drives": [{"number": 0, "descriptor": {"bytes": ")" + HexOf(descriptor) + R"("},
                                     "identify": {"words": )" + words.dump() + R"(}}]},
    "network": {"adapters": [
      {"name": "{3f1a2b4c-5d6e-4f70-8192-a3b4c5d6e7f8}", "description": "Intel(R) Wireless-AC 9560",
       "address": "A0 B1 C2 D3 E4 F5 07 08", "address_length": 6, "type": 71},
      {"name": "{00000000-0000-0000-0000-000000000001}", "description": "WAN Miniport",
       "address": "00 00 00 00 00 00 00 00", "address_length": 6, "type": 6}]},
    "registry": {},
    "desktop": {"wlan": {"interfaces": [{"guid": "{3F1A2B4C-5D6E-4F70-8192-A3B4C5D6E7F8}",
                                         "description": "Intel(R) Wireless-AC 9560",
                                         "networks": [{"ssid_bytes": "48 6F 6D 65 2D 31 00 C3 A9"}]}]},
                "wmi": {"classes": {"Win32_OperatingSystem": [{"Caption": "Microsoft Windows 10 Pro"}]}}}
  })");
  Json connection;
  // The terminator is appended by hand, because a std::string made from a literal ends before it,
  // while the stored registry value includes it.
  connection["values"]["PnpInstanceID"] = {
      {"bytes", HexOf(std::string("PCI\\VEN_8086&DEV_A370\\3&11583659&0&A3") + '\0')}, {"type", 1}};
  connection["values"]["MediaSubType"] = {{"bytes", "02 00 00 00"}, {"type", 4}};
  Json instance;
  // The same GUID once more, now in mixed case, so the pseudonym has to be found whatever the
  // spelling.
  instance["values"]["NetCfgInstanceId"] = {
      {"bytes", HexOf(std::string("{3F1a2B4c-5D6E-4F70-8192-A3B4C5D6E7F8}") + '\0')}, {"type", 1}};
  Json& root = profile["registry"]["HKEY_LOCAL_MACHINE"];
  root["keys"]["Network"]["keys"][kNet]["keys"]["{3F1A2B4C-5D6E-4F70-8192-A3B4C5D6E7F8}"]["keys"]["Connection"] =
      connection;
  root["keys"]["Class"]["keys"][kNet]["keys"]["0000"] = instance;
  return profile;
}

TEST(Redaction, SipHashGivesTheReferenceDigest) {
  // The reference vector: key 00..0F, message 00..0E.
  std::string message;
  // Fifteen bytes make one full 8-byte block and a tail of seven, so both paths of the hash are
  // run. They are pushed one at a time because the first is zero and would end a C string.
  for (int i = 0; i < 15; ++i) message.push_back(static_cast<char>(i));
  EXPECT_EQ(SipHash24({0x0706050403020100ULL, 0x0F0E0D0C0B0A0908ULL}, message), 0xA129CA6149BE45E5ULL);
}

TEST(Redaction, TextsKeepTheirShapeAndWhatTheRulesRead) {
  const Json in = Profile();
  const Json out = RedactProfile(in, kKey);
  struct Case {
    const char* what;
    std::string before, after;
    bool hex;
  };
  const auto adapter = [](const Json& p, size_t i, const char* key) {
    return p["network"]["adapters"][i][key].get<std::string>();
  };
  const Case cases[] = {
      {"computer name", in["system"]["computer_name"], out["system"]["computer_name"], false},
      {"adapter name", adapter(in, 0, "name"), adapter(out, 0, "name"), true},
      {"adapter description", adapter(in, 0, "description"), adapter(out, 0, "description"), false},
      {"WLAN interface GUID", in["desktop"]["wlan"]["interfaces"][0]["guid"],
       out["desktop"]["wlan"]["interfaces"][0]["guid"], true},
  };
  // Both checks are needed: an unchanged text would pass the first, and a text of any other form
  // would pass the second.
  for (const Case& c : cases) {
    EXPECT_EQ(Shape(c.after, c.hex), Shape(c.before, c.hex)) << c.what;
    EXPECT_NE(c.after, c.before) << c.what;
  }
  const std::string description = adapter(out, 0, "description");
  // In "Intel(R) Wireless-AC 9560" the word starts at 9 and the "(R)" at 5. The next check pins
  // the two parentheses and lets the letter between them change.
  EXPECT_EQ(description.substr(9, 8), "Wireless") << "the report's word stays where it was";
  EXPECT_EQ(description.substr(5, 3), "(" + description.substr(6, 1) + ")");
  EXPECT_EQ(out["description"], "Captured by velquor capture --redact");
  EXPECT_EQ(out["desktop"]["wmi"], in["desktop"]["wmi"]) << "the caption is kept";
}

TEST(Redaction, OneAdapterNameGetsOnePseudonymLetterCaseAside) {
  const Json out = RedactProfile(Profile(), kKey);
  const std::string listed = out["network"]["adapters"][0]["name"];
  const Json& network = out["registry"]["HKEY_LOCAL_MACHINE"]["keys"]["Network"]["keys"];
  // Indexing a const JSON object by an absent key is undefined in nlohmann::json, so the key's
  // presence is asserted before it is used.
  ASSERT_TRUE(network.contains(kNet)) << "the class GUID stays";
  const Json& connections = network[kNet]["keys"];
  ASSERT_EQ(connections.size(), 1u);
  // The key name is itself a pseudonym and cannot be looked up, so the one entry is taken from the
  // front; the size check above makes that valid.
  const std::string key_name = connections.begin().key();
  EXPECT_EQ(Upper(key_name), Upper(listed));
  EXPECT_EQ(key_name, Upper(key_name)) << "an upper-case name stays upper-case";
  EXPECT_EQ(Upper(listed) == listed, false) << "a lower-case name stays lower-case: " << listed;
  EXPECT_EQ(Shape(listed, true), Shape(Profile()["network"]["adapters"][0]["name"], true));
  const Json& instances = out["registry"]["HKEY_LOCAL_MACHINE"]["keys"]["Class"]["keys"][kNet]["keys"];
  const std::string instance = BytesOf(instances["0000"]["values"]["NetCfgInstanceId"]["bytes"]);
  // A GUID in braces has 38 characters, so index 38 is the terminator, which must survive.
  EXPECT_EQ(Upper(instance.substr(0, 38)), Upper(listed));
  EXPECT_EQ(instance[38], '\0');
  EXPECT_EQ(Upper(out["desktop"]["wlan"]["interfaces"][0]["guid"].get<std::string>()), Upper(listed));
}

TEST(Redaction, PnpInstanceKeepsItsBusAndHardwareId) {
  const Json out = RedactProfile(Profile(), kKey);
  const Json& connection = out["registry"]["HKEY_LOCAL_MACHINE"]["keys"]["Network"]["keys"][kNet]["keys"];
  const Json& values = connection.begin().value()["keys"]["Connection"]["values"];
  const std::string pnp = BytesOf(values["PnpInstanceID"]["bytes"]);
  const std::string before = std::string("PCI\\VEN_8086&DEV_A370\\3&11583659&0&A3") + '\0';
  // Equal sizes are asserted first, since substr throws when its start lies past the end.
  ASSERT_EQ(pnp.size(), before.size());
  // The first 22 characters are "PCI\VEN_8086&DEV_A370\", the bus and the hardware id. What
  // follows belongs to the single device and must change while keeping its shape.
  EXPECT_EQ(pnp.substr(0, 22), before.substr(0, 22));
  EXPECT_EQ(Shape(pnp.substr(22)), Shape(before.substr(22)));
  EXPECT_NE(pnp, before);
  EXPECT_EQ(values["MediaSubType"]["bytes"], "02 00 00 00");
}

TEST(Redaction, AddressesAreReplacedUnlessZero) {
  const Json out = RedactProfile(Profile(), kKey);
  const std::string first = out["network"]["adapters"][0]["address"];
  // Six bytes take 6 * 2 digits and 5 blanks, 17 characters; the rest is the two bytes beyond
  // address_length.
  EXPECT_NE(first.substr(0, 17), "A0 B1 C2 D3 E4 F5");
  EXPECT_EQ(first.substr(17), " 07 08") << "bytes past the address length stay";
  EXPECT_EQ(out["network"]["adapters"][1]["address"], "00 00 00 00 00 00 00 00");
}

TEST(Redaction, DiskSerialsKeepTheirShapeInEachForm) {
  const Json out = RedactProfile(Profile(), kKey);
  // The descriptor's hexadecimal serial still decodes, to a text of the same shape.
  const std::string bytes = BytesOf(out["storage"]["physical_drives"][0]["descriptor"]["bytes"]);
  // These ten digits stand without blanks, so the loop below steps by two where BytesOf steps by
  // three.
  const std::string hex = bytes.substr(32, 10);
  std::string decoded;
  for (size_t i = 0; i < hex.size(); i += 2) decoded.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  EXPECT_EQ(Shape(decoded), "AA-99");
  EXPECT_NE(decoded, "WD-12");
  EXPECT_EQ(Shape(hex, true), "xxxxxxxxxx");
  EXPECT_EQ(bytes[42], '\0');
  // IDENTIFY words 10 to 19, blanks kept.
  const Json& words = out["storage"]["physical_drives"][0]["identify"]["words"];
  EXPECT_EQ(words[10], (' ' << 8) | ' ');
  // The characters are unpacked high byte first, as Profile packed them. Word 12 was "-7", so its
  // high byte must still be the hyphen.
  const int w11 = words[11], w12 = words[12];
  EXPECT_EQ(Shape(std::string{char(w11 >> 8), char(w11 & 0xFF), char(w12 >> 8), char(w12 & 0xFF)}), "AA-9");
  EXPECT_EQ(w12 >> 8, '-');
}

TEST(Redaction, SsidKeepsItsLengthAndZeroBytes) {
  const Json out = RedactProfile(Profile(), kKey);
  const std::string ssid = BytesOf(out["desktop"]["wlan"]["interfaces"][0]["networks"][0]["ssid_bytes"]);
  // The input is "Home-1", a zero byte and the two bytes C3 A9, nine in all.
  ASSERT_EQ(ssid.size(), 9u);
  EXPECT_EQ(Shape(ssid.substr(0, 6)), "Aaaa-9");
  EXPECT_NE(ssid.substr(0, 6), "Home-1");
  EXPECT_EQ(ssid[6], '\0');
  EXPECT_EQ(Shape(ssid.substr(7)), "aa") << "bytes above 0x7F become ASCII letters";
}

TEST(Redaction, TheKeyDecidesThePseudonyms) {
  const Json in = Profile();
  // The key is derived anew from the same secret, so equality shows that the result rests on key
  // and input alone. The next lines vary the key and compare the system section, which holds the
  // computer name.
  EXPECT_EQ(RedactProfile(in, kKey), RedactProfile(in, RedactionKeyFromSecret("a secret of the test")));
  EXPECT_NE(RedactProfile(in, kKey)["system"], RedactProfile(in, RedactionKeyFromSecret("another"))["system"]);
  EXPECT_NE(RedactProfile(in, RandomRedactionKey())["system"], RedactProfile(in, RandomRedactionKey())["system"]);
}

}  // namespace
