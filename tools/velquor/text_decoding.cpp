#include "text_decoding.h"

#include <cstdint>

namespace {

// "无法获取到硬盘序列号" (the disk serial could not be read), as the disk
// chain writes it in code page 936 and as it reads in UTF-8.
constexpr const char kNoSerialMessage936[] =
    "\xCE\xDE\xB7\xA8\xBB\xF1\xC8\xA1\xB5\xBD\xD3\xB2\xC5\xCC\xD0\xF2\xC1\xD0\xBA\xC5";
constexpr const char kNoSerialMessageUtf8[] =
    "\xE6\x97\xA0\xE6\xB3\x95\xE8\x8E\xB7\xE5\x8F\x96\xE5\x88\xB0\xE7\xA1\xAC\xE7\x9B\x98"
    "\xE5\xBA\x8F\xE5\x88\x97\xE5\x8F\xB7";
static_assert(sizeof kNoSerialMessage936 == 21, "ten characters of two bytes each");
static_assert(sizeof kNoSerialMessageUtf8 == 31, "ten characters of three bytes each");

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
  if (bytes == kNoSerialMessage936) return kNoSerialMessageUtf8;
  return Utf8FromAnsi(bytes);
}

std::string Utf8FromSsid(const std::string& bytes) { return Utf8FromToolText(bytes); }

std::string Utf8FromToolText(const std::string& bytes) {
  return IsValidUtf8(bytes) ? bytes : Utf8FromAnsi(bytes);
}

bool IsValidUtf8(const std::string& bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    size_t length = 0;
    uint32_t code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07;
    } else {
      return false;
    }
    if (i + length > bytes.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and code points beyond U+10FFFF.
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF))) return false;
    if (code >= 0xD800 && code <= 0xDFFF) return false;
    i += length;
  }
  return true;
}

std::string Utf8FromWide(const std::wstring& wide) {
  std::string out;
  for (size_t i = 0; i < wide.size(); ++i) {
    uint32_t unit = static_cast<uint32_t>(wide[i]);
    if (sizeof(wchar_t) == 2) unit &= 0xFFFF;
    if (IsHighSurrogate(unit) && i + 1 < wide.size() &&
        IsLowSurrogate(static_cast<uint32_t>(wide[i + 1]) & 0xFFFF)) {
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
