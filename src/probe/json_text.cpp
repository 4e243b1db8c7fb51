/*
 * Streams a JSON document into a fixed buffer in one pass. Each key or value first goes through
 * BeforeValue, which places the commas, and all document text goes through Put, which counts every
 * byte but stores only those that fit. Finish must come last, since it writes the terminator.
 */
#include "probe/json_text.h"

#include <cstdio>
#include <cstring>

JsonText::JsonText(char* to, size_t room) : to_(to), room_(room) {
  if (to_ != nullptr && room_ > 0) to_[0] = '\0';
}

// With room 4, three characters are stored; a fourth is only counted, so Needed() then returns 5.
void JsonText::Put(char c) {
  // The last byte of the room is kept for the NUL.
  if (to_ != nullptr && length_ + 1 < room_) to_[length_] = c;
  ++length_;
}

void JsonText::Put(const char* text) {
  while (*text != '\0') Put(*text++);
}

void JsonText::BeforeValue() {
  // A value right behind its key takes no comma: Key has already placed any the pair needs.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (depth_ > 0) {
    if (has_member_[depth_ - 1]) Put(',');
    has_member_[depth_ - 1] = true;
  }
}

void JsonText::BeginObject() {
  BeforeValue();
  Put('{');
  if (depth_ < kMaxDepth) has_member_[depth_++] = false;
}

void JsonText::EndObject() {
  if (depth_ > 0) --depth_;
  Put('}');
}

void JsonText::BeginArray() {
  BeforeValue();
  Put('[');
  if (depth_ < kMaxDepth) has_member_[depth_++] = false;
}

void JsonText::EndArray() {
  if (depth_ > 0) --depth_;
  Put(']');
}

void JsonText::Key(const char* name) {
  BeforeValue();
  Quoted(name, std::strlen(name));
  Put(':');
  after_key_ = true;
}

void JsonText::String(const char* text) { String(text, text == nullptr ? 0 : std::strlen(text)); }

void JsonText::String(const char* bytes, size_t length) {
  BeforeValue();
  Quoted(bytes, length);
}

void JsonText::Quoted(const char* bytes, size_t length) {
  static const char kHex[] = "0123456789abcdef";
  Put('"');
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '"' || c == '\\') {
      Put('\\');
      Put(static_cast<char>(c));
    } else if (c < 0x20 || c >= 0x7F) {
      Put("\\u00");
      Put(kHex[c >> 4]);
      Put(kHex[c & 0x0F]);
    } else {
      Put(static_cast<char>(c));
    }
  }
  Put('"');
}

void JsonText::Integer(long long value) {
  BeforeValue();
  char digits[24];
  std::snprintf(digits, sizeof digits, "%lld", value);
  Put(digits);
}

void JsonText::Boolean(bool value) {
  BeforeValue();
  Put(value ? "true" : "false");
}

void JsonText::Null() {
  BeforeValue();
  Put("null");
}

void JsonText::Number(const char* digits) {
  BeforeValue();
  Put(digits);
}

bool JsonText::Finish() {
  // A document cut short would be broken JSON, so the first byte is overwritten instead.
  const bool fits = length_ + 1 <= room_;
  if (to_ != nullptr && room_ > 0) to_[fits ? length_ : 0] = '\0';
  return fits;
}
