// kernel32: MultiByteToWideChar and WideCharToMultiByte.
//
// The modeled machine's ANSI code page (CP_ACP) is Windows-1252, the code
// page of western-European Windows; 1252 may also be named. Bytes 0x00 to
// 0x7F and 0xA0 to 0xFF are the code points of the same value; 0x80 to
// 0x9F carry the typographic characters of the code page (0x80 is U+20AC,
// 0x96 is U+2013...), and the five bytes the code page leaves undefined
// stand for the C1 controls of the same value, as on Windows.
//
// A wide character that the code page cannot represent becomes the default
// character, '?' unless the caller names one. Unlike Windows, the stand-in
// knows no "best fit" (Windows turns some characters, such as U+0100, into
// a similar letter): every character outside the code page becomes the
// default character. A wide character is one wchar_t, 32 bits on Linux, so
// a character beyond U+FFFF is one character here and gives one default
// character.
//
// Both calls follow the platform's protocol: a length of -1 takes the text
// up to and including its NUL; an output size of 0 asks for the size
// needed; an output buffer that is too small gets what fits, and the call
// answers 0 with ERROR_INSUFFICIENT_BUFFER.
#include <cstring>
#include <string>

#include "runtime.h"

using namespace standin::runtime;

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

bool IsAnsiCodePage(UINT codePage) { return codePage == CP_ACP || codePage == 1252; }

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
  PlatformCall call("MultiByteToWideChar", {Num(codePage), Hex(flags), NarrowArgument(text, textLength),
                                            SignedNum(textLength), Ptr(wide), SignedNum(wideLength)});
  if (auto error = call.fault()) return Fail(*error);
  if (!IsAnsiCodePage(codePage)) return Fail(ERROR_INVALID_PARAMETER);
  if ((flags & ~(kMbPrecomposed | kMbErrInvalidChars)) != 0) return Fail(kErrorInvalidFlags);
  if (text == nullptr || textLength == 0 || textLength < -1 || wideLength < 0 ||
      (wide == nullptr && wideLength != 0)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const size_t count = textLength == -1 ? std::strlen(text) + 1 : static_cast<size_t>(textLength);
  if (wideLength == 0) return static_cast<int>(count);
  const size_t room = static_cast<size_t>(wideLength);
  for (size_t i = 0; i < count && i < room; ++i) wide[i] = ToWide(static_cast<unsigned char>(text[i]));
  if (room < count) return Fail(ERROR_INSUFFICIENT_BUFFER);
  return static_cast<int>(count);
}

int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR text,
                               int textLength, LPCSTR defaultChar, LPBOOL usedDefault) {
  PlatformCall call("WideCharToMultiByte",
                    {Num(codePage), Hex(flags), WideArgument(wide, wideLength), SignedNum(wideLength), Ptr(text),
                     SignedNum(textLength), defaultChar == nullptr ? "null" : std::string(1, *defaultChar),
                     Ptr(usedDefault)});
  if (auto error = call.fault()) return Fail(*error);
  if (!IsAnsiCodePage(codePage)) return Fail(ERROR_INVALID_PARAMETER);
  if ((flags & ~kWcNoBestFitChars) != 0) return Fail(kErrorInvalidFlags);
  if (wide == nullptr || wideLength == 0 || wideLength < -1 || textLength < 0 ||
      (text == nullptr && textLength != 0)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const size_t count = wideLength == -1 ? std::wcslen(wide) + 1 : static_cast<size_t>(wideLength);
  const char fallback = defaultChar != nullptr ? *defaultChar : '?';
  if (usedDefault != nullptr) *usedDefault = FALSE;
  // One byte per character in this code page: the size needed is the count.
  const size_t room = textLength == 0 ? 0 : static_cast<size_t>(textLength);
  for (size_t i = 0; i < count; ++i) {
    const int byte = ToByte(wide[i]);
    if (byte < 0 && usedDefault != nullptr) *usedDefault = TRUE;
    if (i < room) text[i] = byte < 0 ? fallback : static_cast<char>(byte);
  }
  if (textLength == 0) return static_cast<int>(count);
  if (room < count) return Fail(ERROR_INSUFFICIENT_BUFFER);
  return static_cast<int>(count);
}

}  // extern "C"
