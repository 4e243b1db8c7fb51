// A JSON document written into a caller's buffer of fixed room. Nothing is
// ever written past the room; the writer counts on after the room is full,
// so that the caller can be told how many bytes the whole document needs.
//
// The document is plain ASCII. The library's texts are bytes (in the ANSI
// code page, an SSID in its own encoding), and a string carries each byte
// as the character of the same number, U+0000 to U+00FF: a byte below 0x20
// or from 0x7F on, and the quote and the backslash, are written as \u00XX
// or \" and \\. A host gets the bytes back by encoding the string as
// Latin-1.
#pragma once

#include <cstddef>

class JsonText {
 public:
  JsonText(char* to, size_t room);
  JsonText(const JsonText&) = delete;
  JsonText& operator=(const JsonText&) = delete;

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // The name of the next member of the object being written.
  void Key(const char* name);

  void String(const char* text);                   // up to its NUL
  void String(const char* bytes, size_t length);  // exactly these bytes
  void Integer(long long value);
  void Boolean(bool value);
  void Null();
  // A number given as its decimal text ("931.5"), written as it is.
  void Number(const char* digits);

  // Ends the document with its NUL. True when it fitted the room whole;
  // otherwise the buffer holds the empty text (when it has a byte at all).
  bool Finish();
  // Bytes the whole document needs, its NUL included.
  size_t Needed() const { return length_ + 1; }

 private:
  void Put(char c);
  void Put(const char* text);
  void BeforeValue();
  void Quoted(const char* bytes, size_t length);

  char* to_;
  size_t room_;
  size_t length_ = 0;
  // One flag per open object or array: whether a member came already.
  static constexpr int kMaxDepth = 16;
  bool has_member_[kMaxDepth] = {};
  int depth_ = 0;
  bool after_key_ = false;
};
