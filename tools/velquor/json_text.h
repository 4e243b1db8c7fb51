// A small writer for the tool's one JSON object. Texts from the library are
// 8-bit; valid UTF-8 passes as it is, and any other byte above 0x7F is
// written as the code point of the same value.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

std::string JsonQuote(const std::string& text);

class JsonObjectWriter {
 public:
  explicit JsonObjectWriter(FILE* out);
  void String(const char* key, const std::string& value);
  void StringList(const char* key, const std::vector<std::string>& values);
  void Close();

 private:
  void Key(const char* key);
  FILE* out_;
  bool first_ = true;
};
