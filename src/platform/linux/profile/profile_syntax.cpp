#include "profile_syntax.h"

#include <cctype>
#include <vector>

#include "profile_node.h"

namespace linux_platform {
namespace {

// Follows the reading key by key, so that a problem can say where it is in
// the terms of the other profile messages ("network.adapters[1].type"),
// and keeps the line and column where the reading stopped.
class SyntaxWalk : public nlohmann::json_sax<Json> {
 public:
  explicit SyntaxWalk(const std::string& text) : text_(text) {}

  std::string problem;
  size_t line = 0;  // 1-based, as editors count
  size_t column = 0;

  // The key being read: an object's key while its value is open, an
  // array's item while it is open, else the next item of the array.
  std::string Path() const {
    std::string path;
    for (const Frame& frame : frames_) {
      if (frame.array) {
        path += "[" + std::to_string(frame.open ? frame.items - 1 : frame.items) + "]";
      } else if (frame.open) {
        path += (path.empty() ? "" : ".") + frame.key;
      }
    }
    return path;
  }

  bool null() override { return Value(false); }
  bool boolean(bool) override { return Value(false); }
  bool number_integer(number_integer_t) override { return Value(false); }
  bool number_unsigned(number_unsigned_t) override { return Value(false); }
  bool number_float(number_float_t, const string_t&) override { return Value(false); }
  bool string(string_t&) override { return Value(false); }
  bool binary(binary_t&) override { return Value(false); }
  bool start_object(std::size_t) override { return Open(false); }
  bool start_array(std::size_t) override { return Open(true); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool key(string_t& key) override {
    frames_.back().key = key;
    frames_.back().open = true;
    return true;
  }

  // `byte` counts the bytes read, the one that stopped the reading
  // included; it lies beyond the text when the text ran out.
  bool parse_error(std::size_t byte, const std::string& last_token,
                   const nlohmann::detail::exception& error) override {
    const size_t stop = byte == 0 ? 0 : byte - 1;
    line = 1;
    column = 1;
    for (size_t i = 0; i < stop && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    if (dynamic_cast<const nlohmann::detail::out_of_range*>(&error) != nullptr) {
      // Read as a number, but beyond what a double holds.
      problem = "the number " + last_token + " is out of range";
      // The position is that of the number's last digit.
      if (column > last_token.size()) column -= last_token.size() - 1;
    } else if (stop >= text_.size()) {
      problem = "the text ends before the document does";
    } else {
      // The reading stops at the last byte of the token that may not stand
      // there (or at a byte that no token may hold); the message points at
      // the token's first byte.
      const size_t start = TokenStart(stop);
      column -= stop - start;
      problem = "unexpected " + ShownToken(text_.substr(start, stop + 1 - start));
    }
    return false;
  }

 private:
  struct Frame {
    bool array = false;
    bool open = false;  // a value (object) or an item (array) is being read
    size_t items = 0;   // items begun so far (array)
    std::string key;
  };

  bool Value(bool container) {
    if (frames_.empty()) return true;
    Frame& top = frames_.back();
    if (top.array) ++top.items;
    top.open = container;
    return true;
  }
  bool Open(bool array) {
    Value(true);
    Frame frame;
    frame.array = array;
    frames_.push_back(frame);
    return true;
  }
  bool Close() {
    frames_.pop_back();
    if (!frames_.empty()) frames_.back().open = false;
    return true;
  }

  static std::string Shown(unsigned char c) {
    if (c >= 0x20 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
    static const char kHex[] = "0123456789ABCDEF";
    return std::string("byte 0x") + kHex[c >> 4] + kHex[c & 0xF];
  }

  static bool IsWordByte(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '+' || c == '-';
  }

  // Where the token that ends at `last` begins: a text from its opening
  // quote, a word or number from its first character, else the one byte.
  size_t TokenStart(size_t last) const {
    if (text_[last] == '"') {
      for (size_t i = last; i > 0; --i) {
        if (text_[i - 1] == '"' && (i < 2 || text_[i - 2] != '\\')) return i - 1;
      }
      return last;
    }
    size_t start = last;
    while (start > 0 && IsWordByte(text_[last]) && IsWordByte(text_[start - 1])) --start;
    return start;
  }

  static std::string ShownToken(const std::string& token) {
    if (token.size() == 1) return Shown(static_cast<unsigned char>(token[0]));
    constexpr size_t kShownLength = 24;
    return "'" + (token.size() <= kShownLength ? token : token.substr(0, kShownLength) + "...") + "'";
  }

  const std::string& text_;
  std::vector<Frame> frames_;
};

}  // namespace

void CheckProfileSyntax(const std::string& text, const std::string& source) {
  SyntaxWalk walk(text);
  if (Json::sax_parse(text, &walk, nlohmann::detail::input_format_t::json, true, false)) return;
  const std::string path = walk.Path();
  throw ProfileError(source + ": line " + std::to_string(walk.line) + ", column " + std::to_string(walk.column) +
                     ": not valid JSON" + (path.empty() ? "" : " in " + path) + ": " + walk.problem);
}

}  // namespace linux_platform
