// The conversions of a machine whose ANSI code page is UTF-8 (the live
// machine): CP_ACP is UTF-8 with the rules Windows has for CP_UTF8, and
// Windows-1252 may still be named.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform_api.h"
#include "profile/profile.h"
#include "platform_fixture.h"

namespace {

// Windows' last-error values for flags a conversion does not accept and for text it cannot
// translate.
constexpr DWORD kErrorInvalidFlags = 1004;
constexpr DWORD kErrorNoUnicodeTranslation = 1113;

class Utf8CodePage : public PlatformTest {
 protected:
  void SetUp() override {
    linux_platform::Machine machine;
    // 65001 is the number of CP_UTF8, so CP_ACP in the tests of this fixture means UTF-8.
    machine.system.ansi_code_page = 65001;
    Use(machine);
  }
};

// Converts in the usual two steps: a call without a buffer gives the size, and a second call must
// fill exactly that many characters. The length is passed explicitly, so no terminating NUL is
// counted or returned. Zero is the failure result, reported as a marker text that matches none of
// the expected values.
std::wstring Decoded(const std::string& bytes, DWORD flags = 0) {
  const int size = MultiByteToWideChar(CP_ACP, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (size == 0) return L"<failed>";
  std::vector<WCHAR> wide(static_cast<size_t>(size), L'x');
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, flags, bytes.data(), static_cast<int>(bytes.size()), wide.data(), size), size);
  return std::wstring(wide.data(), wide.size());
}

// The same two steps in the other direction. The default character and the used-default flag stay
// null because a UTF-8 conversion refuses both, as a later test checks.
std::string Encoded(const std::wstring& wide) {
  const int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  if (size == 0) return "<failed>";
  std::vector<char> text(static_cast<size_t>(size), 'x');
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr),
            size);
  return std::string(text.data(), text.size());
}

// Builds text from raw code values, one wide character each, which relies on a wchar_t wide enough
// for 0x1F600. It also allows surrogates and values past U+10FFFF, which are not valid characters.
std::wstring Wide(std::initializer_list<uint32_t> codes) {
  std::wstring wide;
  for (uint32_t code : codes) wide.push_back(static_cast<wchar_t>(code));
  return wide;
}

}  // namespace

TEST_F(Utf8CodePage, BytesDecodeAsUtf8AndEachIllFormedPieceIsOneReplacementCharacter) {
  struct Case {
    std::string bytes;
    std::wstring wide;
  };
  // How many U+FFFD appear depends on how far a sequence was still well-formed. E2 82 is a proper
  // start, so the two bytes give one replacement before the x. C0 can start nothing and the AF
  // after it stands alone, giving two. ED may not be followed by A0, nor F4 by 90, so each byte of
  // those sequences is replaced separately. The literal "a\xFF" "b" is split because b would
  // otherwise be read as another hexadecimal digit.
  const Case cases[] = {
      {"Debian GNU/Linux", L"Debian GNU/Linux"},
      {"Caf\xC3\xA9 \xE2\x82\xAC", L"Caf\u00e9 \u20ac"},
      {"\xE4\xB8\xAD", L"\u4e2d"},
      {"\xF0\x9F\x98\x80", Wide({0x1F600})},                    // beyond U+FFFF: one wide character
      {"a\xFF" "b", Wide({'a', 0xFFFD, 'b'})},                   // a byte that starts nothing
      {"\x80", Wide({0xFFFD})},                                  // a lone continuation byte
      {"\xC3", Wide({0xFFFD})},                                  // a sequence cut off by the end
      {"\xE2\x82x", Wide({0xFFFD, 'x'})},                        // a broken-off start: one U+FFFD
      {"\xC0\xAF", Wide({0xFFFD, 0xFFFD})},                      // an overlong form
      {"\xED\xA0\x80", Wide({0xFFFD, 0xFFFD, 0xFFFD})},          // a surrogate
      {"\xF4\x90\x80\x80", Wide({0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD})},  // beyond U+10FFFF
      {"Caf\xE9", Wide({'C', 'a', 'f', 0xFFFD})},                // Windows-1252 is not UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(Decoded(c.bytes), c.wide) << c.bytes;
}

TEST_F(Utf8CodePage, WideCharactersEncodeAsUtf8AndANonScalarValueAsTheReplacementCharacter) {
  struct Case {
    std::wstring wide;
    std::string bytes;
  };
  // The third case walks the edges of the encoded lengths: 0x7F takes one byte, 0x80 and 0x7FF
  // two, 0x800 and 0xFFFF three. The emoji takes four. EF BF BD is U+FFFD itself in UTF-8, written
  // in place of a value that has no encoding.
  const Case cases[] = {
      {L"Microsoft Windows 11 Pro", "Microsoft Windows 11 Pro"},
      {L"Caf\u00e9 \u20ac \u4e2d", "Caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD"},
      {Wide({0x7F, 0x80, 0x7FF, 0x800, 0xFFFF}), "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
      {Wide({0x1F600}), "\xF0\x9F\x98\x80"},
      {Wide({0xD800}), "\xEF\xBF\xBD"},           // a surrogate
      {Wide({'a', 0x110000}), "a\xEF\xBF\xBD"},   // beyond U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(Encoded(c.wide), c.bytes) << c.bytes;
}

TEST_F(Utf8CodePage, TheFlagsAndTheDefaultCharacterAreThoseWindowsAllowsForUtf8) {
  WCHAR wide[8] = {};
  char text[8] = {};
  BOOL used = FALSE;
  const std::wstring surrogate = Wide({'a', 0xDC00});
  // Each call breaks one rule and has ample room for its output, so a small buffer cannot be the
  // cause of failure. The calls are kept as functions so that the loop can clear the last error
  // just before making each one.
  const struct {
    const char* what;
    std::function<int()> call;
    DWORD error;
  } cases[] = {
      {"MB_ERR_INVALID_CHARS on ill-formed bytes", [&] { return MultiByteToWideChar(CP_ACP, 0x8, "a\xFF", 2, wide, 8); },
       kErrorNoUnicodeTranslation},
      {"MB_PRECOMPOSED", [&] { return MultiByteToWideChar(CP_ACP, 0x1, "a", 1, wide, 8); }, kErrorInvalidFlags},
      {"WC_ERR_INVALID_CHARS on a surrogate",
       [&] { return WideCharToMultiByte(CP_ACP, 0x80, surrogate.c_str(), 2, text, 8, nullptr, nullptr); },
       kErrorNoUnicodeTranslation},
      {"WC_NO_BEST_FIT_CHARS", [&] { return WideCharToMultiByte(CP_ACP, 0x400, L"a", 1, text, 8, nullptr, nullptr); },
       kErrorInvalidFlags},
      {"a default character", [&] { return WideCharToMultiByte(CP_ACP, 0, L"a", 1, text, 8, "#", nullptr); },
       ERROR_INVALID_PARAMETER},
      {"the used-default flag asked for", [&] { return WideCharToMultiByte(CP_ACP, 0, L"a", 1, text, 8, nullptr, &used); },
       ERROR_INVALID_PARAMETER},
      {"a code page that is neither the machine's nor 1252",
       [&] { return MultiByteToWideChar(936, 0, "a", 1, wide, 8); }, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    // Without this, an error left by the previous case could satisfy the check when the call
    // itself set none.
    SetLastError(0);
    EXPECT_EQ(c.call(), 0) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  // Well-formed input passes the checks, by CP_ACP or by number.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0x8, "\xC3\xA9", 2, wide, 8), 1);
  // The two bytes C3 A9 became the single character U+00E9, with the strict flag set.
  EXPECT_EQ(wide[0], static_cast<WCHAR>(0xE9));
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0x80, L"\u00e9", 1, text, 8, nullptr, nullptr), 2);
  // Windows-1252 named by its number is still Windows-1252.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "\xE9\x80", 2, wide, 8), 2);
  // In Windows-1252 each byte is a character of its own: E9 is é and 80 is the euro sign. As UTF-8
  // both would be ill-formed.
  EXPECT_EQ(std::wstring(wide, 2), L"\u00e9\u20ac");
}

TEST_F(Utf8CodePage, ABufferThatIsTooSmallGetsTheWholeCharactersThatFit) {
  char text[8] = "zzzzzzz";
  // A length of -1 means up to and including the NUL: one byte for a, two for é and one for the
  // NUL make 4.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"a\u00e9", -1, nullptr, 0, nullptr, nullptr), 4);
  // After a, one byte of room is left and é needs two, so it is left out whole. The call returns
  // 0, yet the a has been written.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"a\u00e9", -1, text, 2, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::string(text), "azzzzzz");  // not the first byte of the é
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"a\u00e9", -1, text, 4, nullptr, nullptr), 4);
  EXPECT_EQ(std::string(text), "a\xC3\xA9");

  WCHAR wide[4] = {L'x', L'x', L'x', L'x'};
  // Five bytes hold two characters, é and €, and the NUL makes the count 3.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xC3\xA9\xE2\x82\xAC", -1, nullptr, 0), 3);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xC3\xA9\xE2\x82\xAC", -1, wide, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // Both characters fit and only the NUL did not, so the text is compared by explicit length
  // instead of being read to a terminator.
  EXPECT_EQ(std::wstring(wide, 2), L"\u00e9\u20ac");
}

TEST(AnsiCodePageProfileKey, Is1252Or65001AndIsWrittenBack) {
  // A profile that does not name the code page gets 1252.
  EXPECT_EQ(linux_platform::LoadProfileText("{}", "p.json").system.ansi_code_page, 1252u);
  const linux_platform::Machine utf8 = linux_platform::LoadProfileText(R"({"system": {"ansi_code_page": 65001}})", "p.json");
  EXPECT_EQ(utf8.system.ansi_code_page, 65001u);
  EXPECT_NE(linux_platform::WriteProfileText(utf8).find("\"ansi_code_page\": 65001"), std::string::npos);
  EXPECT_NE(linux_platform::WriteProfileText(linux_platform::Machine{}).find("\"ansi_code_page\": 1252"), std::string::npos);
  // 936 and 0 are numbers of the right kind but not among the two allowed. The quoted "65001" is
  // refused for its type, although its digits spell an allowed value.
  const struct {
    const char* text;
    const char* message;
  } bad[] = {
      {R"({"system": {"ansi_code_page": 936}})", "p.json: system.ansi_code_page: the ANSI code page is 1252 or 65001"},
      {R"({"system": {"ansi_code_page": 0}})", "p.json: system.ansi_code_page: the ANSI code page is 1252 or 65001"},
      {R"({"system": {"ansi_code_page": "65001"}})", "p.json: system.ansi_code_page: expected an unsigned number"},
  };
  for (const auto& c : bad) {
    try {
      linux_platform::LoadProfileText(c.text, "p.json");
      // Runs only if the load returned, so an accepted value counts as a failure.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const linux_platform::ProfileError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}
