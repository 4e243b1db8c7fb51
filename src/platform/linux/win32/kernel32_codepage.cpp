// kernel32: MultiByteToWideChar and WideCharToMultiByte.
//
// The ANSI code page (CP_ACP) is the modeled machine's: Windows-1252, the
// code page of western-European Windows, unless the machine says UTF-8
// (65001), as the live machine does. The code page may also be named by its
// number; another code page is refused.
//
// Windows-1252: bytes 0x00 to 0x7F and 0xA0 to 0xFF are the code points of
// the same value; 0x80 to 0x9F carry the typographic characters of the code
// page (0x80 is U+20AC, 0x96 is U+2013...), and the five bytes the code page
// leaves undefined stand for the C1 controls of the same value, as on
// Windows. A wide character that the code page cannot represent becomes the
// default character, '?' unless the caller names one. Unlike Windows, the
// platform layer knows no "best fit" (Windows turns some characters, such as
// U+0100, into a similar letter): every character outside the code page
// becomes the default character.
//
// UTF-8, with the rules Windows has for CP_UTF8: each ill-formed piece of
// the input (a byte that starts no sequence, or the longest start of a
// sequence that breaks off) decodes to U+FFFD, or fails the call with
// ERROR_NO_UNICODE_TRANSLATION under MB_ERR_INVALID_CHARS; a wide character
// that is a surrogate or beyond U+10FFFF encodes as U+FFFD, or fails under
// WC_ERR_INVALID_CHARS. There is no default character: a caller that names
// one or asks whether it was used gets ERROR_INVALID_PARAMETER, and flags
// other than those two ERROR_INVALID_FLAGS.
//
// A wide character is one wchar_t, 32 bits on Linux, so a character beyond
// U+FFFF is one character here (one default character in Windows-1252, one
// wide character out of four UTF-8 bytes).
//
// Both calls follow the platform's protocol: a length of -1 takes the text
// up to and including its NUL; an output size of 0 asks for the size
// needed; an output buffer that is too small gets what fits (whole
// characters), and the call answers 0 with ERROR_INSUFFICIENT_BUFFER.
#include <cstring>
#include <string>
#include <vector>

#include "win32/runtime.h"

using namespace linux_platform::runtime;

namespace {

constexpr DWORD kErrorInvalidFlags = 1004;
constexpr DWORD kMbPrecomposed = 0x1;
constexpr DWORD kMbErrInvalidChars = 0x8;
constexpr DWORD kWcNoBestFitChars = 0x400;

// Code points of the bytes 0x80 to 0x9F.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

WCHAR ToWide(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return static_cast<WCHAR>(kHighControls[byte - 0x80]);
  return static_cast<WCHAR>(byte);
}

// The byte of a wide character, or -1 when the code page lacks it.
int ToByte(WCHAR wide) {
  const auto code = static_cast<uint32_t>(wide);
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<int>(code);
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == code) return 0x80 + i;
  }
  return -1;
}

constexpr UINT kWindows1252 = 1252;
constexpr UINT kUtf8 = 65001;
constexpr DWORD kErrorNoUnicodeTranslation = 1113;
constexpr DWORD kWcErrInvalidChars = 0x80;
constexpr WCHAR kReplacement = 0xFFFD;

// The code page a call converts in, or 0 when it names one not modeled.
UINT CodePageOf(UINT codePage) {
  const UINT ansi = Model(ModelArea::System)->system.ansi_code_page;
  if (codePage == CP_ACP || codePage == ansi) return ansi;
  if (codePage == kWindows1252) return kWindows1252;
  return 0;
}

// The length of the UTF-8 sequence at text[0] (of `size` bytes), or 0 when
// it is ill-formed; `maximal` gets the length of its longest well-formed
// start, which decodes to one U+FFFD.
size_t Utf8Sequence(const unsigned char* text, size_t size, uint32_t& code, size_t& maximal) {
  const unsigned char lead = text[0];
  maximal = 1;
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return 0;
  }
  for (size_t k = 1; k < length; ++k) {
    if (k >= size) return 0;
    const unsigned char c = text[k];
    if (k == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF)) return 0;
    code = code << 6 | (c & 0x3F);
    maximal = k + 1;
  }
  return length;
}

// The UTF-8 bytes of a wide character, U+FFFD's for one that is no
// Unicode scalar value; false for such a one.
bool AppendUtf8(WCHAR wide, std::string& out) {
  auto code = static_cast<uint32_t>(wide);
  const bool valid = code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
  if (!valid) code = kReplacement;
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | code >> 6));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | code >> 12));
    out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | code >> 18));
    out.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
  return valid;
}

std::string NarrowArgument(LPCSTR text, int length) {
  if (text == nullptr) return "null";
  if (length < 0) return Text(text);
  return std::string(text, static_cast<size_t>(length));
}

std::string WideArgument(LPCWSTR wide, int length) {
  if (wide == nullptr) return "null";
  if (length < 0) return Text(wide);
  const std::wstring part(wide, static_cast<size_t>(length));
  return Text(part.c_str());
}

int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

}  // namespace

extern "C" {

int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int textLength, LPWSTR wide,
                               int wideLength) {
  PlatformCall call("MultiByteToWideChar", [&] {
    return CallArgs{Num(codePage), Hex(flags), NarrowArgument(text, textLength), SignedNum(textLength), Ptr(wide),
                    SignedNum(wideLength)};
  });
  if (auto error = call.fault()) return Fail(*error);
  const UINT page = CodePageOf(codePage);
  if (page == 0) return Fail(ERROR_INVALID_PARAMETER);
  const DWORD allowed = page == kUtf8 ? kMbErrInvalidChars : kMbPrecomposed | kMbErrInvalidChars;
  if ((flags & ~allowed) != 0) return Fail(kErrorInvalidFlags);
  if (text == nullptr || textLength == 0 || textLength < -1 || wideLength < 0 ||
      (wide == nullptr && wideLength != 0)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const size_t count = textLength == -1 ? std::strlen(text) + 1 : static_cast<size_t>(textLength);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  std::wstring converted;
  if (page == kUtf8) {
    for (size_t i = 0; i < count;) {
      uint32_t code = 0;
      size_t maximal = 1;
      const size_t length = Utf8Sequence(bytes + i, count - i, code, maximal);
      if (length == 0 && (flags & kMbErrInvalidChars) != 0) return Fail(kErrorNoUnicodeTranslation);
      converted.push_back(length == 0 ? kReplacement : static_cast<WCHAR>(code));
      i += length == 0 ? maximal : length;
    }
  } else {
    for (size_t i = 0; i < count; ++i) converted.push_back(ToWide(bytes[i]));
  }
  if (wideLength == 0) return static_cast<int>(converted.size());
  const size_t room = static_cast<size_t>(wideLength);
  for (size_t i = 0; i < converted.size() && i < room; ++i) wide[i] = converted[i];
  if (room < converted.size()) return Fail(ERROR_INSUFFICIENT_BUFFER);
  return static_cast<int>(converted.size());
}

int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR text,
                               int textLength, LPCSTR defaultChar, LPBOOL usedDefault) {
  PlatformCall call("WideCharToMultiByte", [&] {
    return CallArgs{Num(codePage), Hex(flags), WideArgument(wide, wideLength), SignedNum(wideLength), Ptr(text),
                    SignedNum(textLength), defaultChar == nullptr ? "null" : std::string(1, *defaultChar),
                    Ptr(usedDefault)};
  });
  if (auto error = call.fault()) return Fail(*error);
  const UINT page = CodePageOf(codePage);
  if (page == 0) return Fail(ERROR_INVALID_PARAMETER);
  if ((flags & ~(page == kUtf8 ? kWcErrInvalidChars : kWcNoBestFitChars)) != 0) return Fail(kErrorInvalidFlags);
  if (wide == nullptr || wideLength == 0 || wideLength < -1 || textLength < 0 ||
      (text == nullptr && textLength != 0)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if (page == kUtf8 && (defaultChar != nullptr || usedDefault != nullptr)) return Fail(ERROR_INVALID_PARAMETER);
  const size_t count = wideLength == -1 ? std::wcslen(wide) + 1 : static_cast<size_t>(wideLength);
  const char fallback = defaultChar != nullptr ? *defaultChar : '?';
  if (usedDefault != nullptr) *usedDefault = FALSE;
  // The converted text, and where each character's bytes end: a buffer
  // that is too small gets whole characters only.
  std::string converted;
  std::vector<size_t> ends;
  for (size_t i = 0; i < count; ++i) {
    if (page == kUtf8) {
      if (!AppendUtf8(wide[i], converted) && (flags & kWcErrInvalidChars) != 0) {
        return Fail(kErrorNoUnicodeTranslation);
      }
    } else {
      const int byte = ToByte(wide[i]);
      if (byte < 0 && usedDefault != nullptr) *usedDefault = TRUE;
      converted.push_back(byte < 0 ? fallback : static_cast<char>(byte));
    }
    ends.push_back(converted.size());
  }
  if (textLength == 0) return static_cast<int>(converted.size());
  const size_t room = static_cast<size_t>(textLength);
  size_t fits = 0;
  for (size_t end : ends) {
    if (end > room) break;
    fits = end;
  }
  std::memcpy(text, converted.data(), fits);
  if (room < converted.size()) return Fail(ERROR_INSUFFICIENT_BUFFER);
  return static_cast<int>(converted.size());
}

}  // extern "C"
