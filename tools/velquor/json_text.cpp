/*
 * Writes a flat JSON object straight to a stream, key by key, without building it in memory. The
 * constructor opens the brace, String and StringList each add a member through Key, and Close has
 * to come last to end the object. JsonQuote escapes keys and values alike.
 */
#include "json_text.h"

namespace {

// Length of the UTF-8 sequence at text[i], or 0 when it is not one.
size_t Utf8SequenceLength(const std::string& text, size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  size_t length = 0;
  // Bytes 80 to C1 and F5 to FF cannot begin a well-formed sequence and give 0, as does ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  else return 0;
  // Must precede the loop, which would otherwise read past the end of a text cut off inside a
  // character.
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

std::string JsonQuote(const std::string& text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    char escape[8];
    switch (c) {
      // `continue` goes on with the next byte of the text, skipping the general cases below the
      // switch.
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      default: break;
    }
    if (c < 0x20) {
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (size_t length = Utf8SequenceLength(text, i)) {
      out.append(text, i, length);
      // One less than the length, as the loop adds the last step: for C3 A9 the length is 2 and
      // `i` moves by 1 here.
      i += length - 1;
    } else {
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    }
  }
  out += "\"";
  return out;
}

JsonObjectWriter::JsonObjectWriter(FILE* out) : out_(out) { std::fputs("{", out_); }

void JsonObjectWriter::Key(const char* key) {
  // The comma is written before a member, not after it, so the last one needs no special care.
  std::fputs(first_ ? "\n  " : ",\n  ", out_);
  first_ = false;
  std::fprintf(out_, "%s: ", JsonQuote(key).c_str());
}

void JsonObjectWriter::String(const char* key, const std::string& value) {
  Key(key);
  std::fputs(JsonQuote(value).c_str(), out_);
}

void JsonObjectWriter::StringList(const char* key, const std::vector<std::string>& values) {
  Key(key);
  std::fputs("[", out_);
  for (size_t i = 0; i < values.size(); ++i) {
    std::fprintf(out_, "%s%s", i == 0 ? "" : ", ", JsonQuote(values[i]).c_str());
  }
  std::fputs("]", out_);
}

// With no members the braces stay together as {}.
void JsonObjectWriter::Close() { std::fputs(first_ ? "}\n" : "\n}\n", out_); }
