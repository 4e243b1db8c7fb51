/*
 * Brings the tool's texts to UTF-8 by three routes: bytes of the ANSI code page, bytes that may
 * already be UTF-8, and wide strings. The byte routes fall back on Utf8FromAnsi when nothing more
 * exact applies. The wide route joins surrogate pairs itself and encodes each code point with
 * AppendUtf8.
 */
#include "text_decoding.h"

#include <cstdint>

#include "disk/no_serial_message.h"
#include "probe/utf8_sequence.h"

namespace {

// The disk chain's message of code page 936 (disk/no_serial_message.h) as
// it reads in UTF-8.
constexpr const char kNoSerialMessageUtf8[] =
    "\xE6\x97\xA0\xE6\xB3\x95\xE8\x8E\xB7\xE5\x8F\x96\xE5\x88\xB0\xE7\xA1\xAC\xE7\x9B\x98"
    "\xE5\xBA\x8F\xE5\x88\x97\xE5\x8F\xB7";
// Ten times three bytes, plus the closing zero, makes 31.
static_assert(sizeof kNoSerialMessageUtf8 == 31, "ten characters of three bytes each");

// Expects a code point that Utf8FromWide has already checked, neither a surrogate nor above
// 0x10FFFF. For example, 0x20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(uint32_t code, std::string& out) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string Utf8FromDebugMessage(const std::string& bytes) {
  // The whole message must match; with even one byte more it is decoded as ANSI text.
  if (bytes == kNoSerialMessage) return kNoSerialMessageUtf8;
  return Utf8FromAnsi(bytes);
}

std::string Utf8FromSsid(const std::string& bytes) { return Utf8FromToolText(bytes); }

std::string Utf8FromToolText(const std::string& bytes) {
  // Validity is tested first because UTF-8 read as another code page would come out garbled. A
  // lone E9 byte is not valid UTF-8, so it goes to the ANSI route.
  return IsValidUtf8(bytes) ? bytes : Utf8FromAnsi(bytes);
}

bool IsValidUtf8(const std::string& bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  for (size_t i = 0; i < bytes.size();) {
    const size_t length = Utf8SequenceLength(data + i, bytes.size() - i);
    // Stopping at zero also keeps the loop from standing still. An empty text counts as valid.
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string Utf8FromWide(const std::wstring& wide) {
  std::string out;
  for (size_t i = 0; i < wide.size(); ++i) {
    uint32_t unit = static_cast<uint32_t>(wide[i]);
    if (sizeof(wchar_t) == 2) unit &= 0xFFFF;
    // The length test comes before wide[i + 1] is read, so a high surrogate at the very end is
    // treated as a lone one.
    if (IsHighSurrogate(unit) && i + 1 < wide.size() &&
        IsLowSurrogate(static_cast<uint32_t>(wide[i + 1]) & 0xFFFF)) {
      // The ++i consumes the low half, so it is not seen again as a lone surrogate. D83D DE00
      // gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      const uint32_t low = static_cast<uint32_t>(wide[++i]) & 0xFFFF;
      AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), out);
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit) || unit > 0x10FFFF) {
      AppendUtf8(0xFFFD, out);
    } else {
      AppendUtf8(unit, out);
    }
  }
  return out;
}
