// Windows: the texts of the library are in the code page that GetACP names.
#include <vector>

#include "text_decoding.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

std::string Utf8FromAnsi(const std::string& bytes) {
  if (bytes.empty()) return "";
  const UINT codePage = GetACP();
  const int length = static_cast<int>(bytes.size());
  const int wideLength = MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
  if (wideLength <= 0) return "";
  std::vector<wchar_t> wide(static_cast<size_t>(wideLength));
  MultiByteToWideChar(codePage, 0, bytes.data(), length, wide.data(), wideLength);
  return Utf8FromWide(std::wstring(wide.data(), wide.size()));
}
