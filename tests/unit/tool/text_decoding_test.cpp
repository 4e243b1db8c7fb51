// The tool's JSON texts: each decoded from the code page it was written in.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "json_output.h"
#include "platform_fixture.h"
#include "text_decoding.h"

namespace {

struct Decoding {
  std::string bytes;
  std::string utf8;
};

std::string Written(const nlohmann::ordered_json& object) {
  FILE* file = std::tmpfile();
  WriteJson(file, object);
  std::string text(static_cast<size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  text.resize(std::fread(&text[0], 1, text.size(), file));
  std::fclose(file);
  return text;
}

}  // namespace

class ToolTextDecoding : public PlatformTest {};

TEST_F(ToolTextDecoding, AnsiTextsAreReadInTheModeledMachinesCodePage) {
  const Decoding cases[] = {
      {"Intel(R) Ethernet", "Intel(R) Ethernet"},
      {"caf\xE9", "caf\xC3\xA9"},                       // é
      {"\x80 \x96 \x9F", "\xE2\x82\xAC \xE2\x80\x93 \xC5\xB8"},  // € – Ÿ
      {"\x81\x8D", "\xC2\x81\xC2\x8D"},                  // the undefined bytes: C1 controls
      {"\xC3\xA9", "\xC3\x83\xC2\xA9"},                  // two 1252 bytes, not one UTF-8 character
      {"", ""},
  };
  for (const Decoding& c : cases) EXPECT_EQ(Utf8FromAnsi(c.bytes), c.utf8) << c.bytes;
}

TEST_F(ToolTextDecoding, OnAMachineWhoseCodePageIsUtf8AnsiTextsAreReadAsUtf8) {
  linux_platform::Machine machine;
  machine.system.ansi_code_page = 65001;
  Use(machine);
  const Decoding cases[] = {
      {"Intel Corporation Wireless 8265 / 8275", "Intel Corporation Wireless 8265 / 8275"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"caf\xE9", "caf\xEF\xBF\xBD"},  // not UTF-8: the replacement character
  };
  for (const Decoding& c : cases) EXPECT_EQ(Utf8FromAnsi(c.bytes), c.utf8) << c.bytes;
}

TEST_F(ToolTextDecoding, TheDiskChainsMessageIsReadFromCodePage936) {
  EXPECT_EQ(Utf8FromDebugMessage("\xCE\xDE\xB7\xA8\xBB\xF1\xC8\xA1\xB5\xBD\xD3\xB2\xC5\xCC\xD0\xF2\xC1\xD0\xBA\xC5"),
            "无法获取到硬盘序列号");
  EXPECT_EQ(Utf8FromDebugMessage("ReadPhysicalDriveInNTWithZeroRights ret:0"),
            "ReadPhysicalDriveInNTWithZeroRights ret:0");
  // Any other text of those bytes is the ANSI code page's.
  EXPECT_EQ(Utf8FromDebugMessage("\xCE\xDE"), "\xC3\x8E\xC3\x9E");
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["debug"] = DebugJson({"ReadPhysicalDriveInNTUsingSmart ret:0",
                               "\xCE\xDE\xB7\xA8\xBB\xF1\xC8\xA1\xB5\xBD\xD3\xB2\xC5\xCC\xD0\xF2\xC1\xD0\xBA\xC5"});
  EXPECT_EQ(Written(object),
            "{\n"
            "  \"debug\": [\n"
            "    \"ReadPhysicalDriveInNTUsingSmart ret:0\",\n"
            "    \"无法获取到硬盘序列号\"\n"
            "  ],\n"
            "  \"format_version\": 2\n"
            "}\n");
}

TEST_F(ToolTextDecoding, AnSsidIsUtf8WhenItIsValidUtf8) {
  const Decoding cases[] = {
      {"CaféWiFi", "CaféWiFi"},
      {"Caf\xE9", "Caf\xC3\xA9"},     // not UTF-8: the ANSI code page
      {"\xF0\x9F\x93\xB6", "\xF0\x9F\x93\xB6"},
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // a surrogate in UTF-8 form is not valid UTF-8
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                   // nor is an overlong form
  };
  for (const Decoding& c : cases) EXPECT_EQ(Utf8FromSsid(c.bytes), c.utf8) << c.bytes;
}

TEST_F(ToolTextDecoding, WideTextsBecomeUtf8) {
  EXPECT_EQ(Utf8FromWide(L"A\u00E9\u20AC"), "A\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(Utf8FromWide(std::wstring(1, static_cast<wchar_t>(0x1F4F6))), "\xF0\x9F\x93\xB6");
  EXPECT_EQ(Utf8FromWide(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
}
