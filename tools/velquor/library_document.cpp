#include "library_document.h"

#include <vector>

std::optional<nlohmann::json> ReadLibraryDocument(LibraryDocumentCall call, int first_room) {
  int room = first_room;
  // The document may grow between two calls (a new adapter, say); a few
  // tries are enough.
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::vector<char> buffer(static_cast<size_t>(room), '\0');
    const int result = call(buffer.data(), room);
    if (result < 0) return std::nullopt;
    if (result > 0) {
      room = result;
      continue;
    }
    nlohmann::json document = nlohmann::json::parse(buffer.data(), nullptr, false);
    if (!document.is_object()) return std::nullopt;
    return document;
  }
  return std::nullopt;
}

std::string BytesOf(const nlohmann::json& value) {
  if (!value.is_string()) return std::string();
  // nlohmann-json gives each character as UTF-8: U+0000 to U+007F in one
  // byte, U+0080 to U+00FF in two (C2 or C3, then the low six bits).
  const std::string& utf8 = value.get_ref<const std::string&>();
  std::string bytes;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
      bytes.push_back(static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F)));
      ++i;
    } else {
      bytes.push_back(static_cast<char>(c));
    }
  }
  return bytes;
}

std::optional<std::string> BytesOrNone(const nlohmann::json& value) {
  if (value.is_null()) return std::nullopt;
  return BytesOf(value);
}
