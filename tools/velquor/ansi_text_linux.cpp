// Linux: the modeled machine answers for its own ANSI code page, which the
// platform layer's MultiByteToWideChar decodes (Windows-1252 unless the profile
// says otherwise, UTF-8 for the live machine).
#include <vector>

#include "platform_api.h"
#include "text_decoding.h"

std::string Utf8FromAnsi(const std::string& bytes) {
  if (bytes.empty()) return "";
  const int length = static_cast<int>(bytes.size());
  const int wideLength = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
  if (wideLength <= 0) return "";
  std::vector<WCHAR> wide(static_cast<size_t>(wideLength));
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, wide.data(), wideLength);
  return Utf8FromWide(std::wstring(wide.data(), wide.size()));
}
