/*
 * Turns text and binary records the kernel, udev and the system's files give into values, without
 * touching a file itself: each parser takes a view of bytes already read. Most follow one path:
 * cut out a line, trim it, check its form strictly, and answer nothing rather than a half-read
 * value. The line walker, field splitter and digit reader at the top serve most of the text
 * parsers, while the binary ones check each length before they slice. No state is kept between
 * calls. Results that are views point into the caller's buffer, which must outlive them; the
 * others own their text.
 */
#include "live/kernel_parsers.h"

#include <algorithm>
#include <limits>

#include "probe/utf8_sequence.h"

namespace linux_platform::live {
namespace {

// Space and the bytes 0x09 to 0x0D (tab, line feed, vertical tab, form feed, carriage return),
// whatever the locale.
bool IsBlank(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value 0 to 15, or -1 for any other character, so callers test for a negative before they use
// it.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The whole text must be digits of `base`: a sign, a blank or an empty text gives nothing, which
// lets callers pass slices without checking them first.
std::optional<uint64_t> Digits(std::string_view text, unsigned base) {
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    const int digit = HexValue(c);
    if (digit < 0 || static_cast<unsigned>(digit) >= base) return std::nullopt;
    // Tested before multiplying, since unsigned arithmetic would wrap unnoticed. In base 10, after
    // 1844674407370955161 a digit 5 gives exactly the largest 64-bit value and passes; a digit 6
    // lowers the bound to 1844674407370955160 and is refused.
    if (value > (std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(digit)) / base) return std::nullopt;
    value = value * base + static_cast<uint64_t>(digit);
  }
  return value;
}

// Splits at blanks, as the kernel separates the fields of a table line:
// into `fields`, which one vector serves for every line of a file.
void Fields(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  if (fields.capacity() == 0) fields.reserve(8);  // a line of mounts has six
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // Blanks at the end of a line leave `start` at the end too, so they add no empty field.
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
}

// Hands `visit` each line without its newline until it returns false. Empty lines in between are
// visited; a newline that ends the text makes no extra empty line, and a last line without one is
// still visited.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (!visit(line)) return;
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

// Undoes the escapes by which the mount table keeps blanks out of its fields: `\040` becomes 0*64
// + 4*8 + 0 = 32, a space. A backslash not followed by three fitting digits is copied as it
// stands. Call it after the line is split, or the blanks it restores would split the field.
std::string UnescapeOctal(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string_view digits = field.substr(i + 1, 3);
      // A first digit of at most 3 keeps the value within one byte: `\377` is 255.
      if (digits.size() == 3 && digits[0] >= '0' && digits[0] <= '3' && digits[1] >= '0' && digits[1] <= '7' &&
          digits[2] >= '0' && digits[2] <= '7') {
        out.push_back(static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0')));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

}  // namespace

// Without a newline find gives npos, and substr then takes the whole text.
std::string_view FirstLine(std::string_view text) { return text.substr(0, text.find('\n')); }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Only the first line counts: when it is blank the answer is nothing, even if later lines hold
// text.
std::optional<std::string> TrimmedValue(std::string_view text) {
  const std::string_view value = TrimBlanks(FirstLine(text));
  if (value.empty()) return std::nullopt;
  return std::string(value);
}

// Hexadecimal needs the prefix and at least one digit: "0x1af4" gives 6900, while "0x" alone goes
// to the decimal reading and fails at the x. A leading zero does not mean octal: "010" is ten.
std::optional<uint64_t> ParseNumber(std::string_view text) {
  const std::string_view value = TrimBlanks(FirstLine(text));
  if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) return Digits(value.substr(2), 16);
  return Digits(value, 10);
}

// "8:16" gives 8 and 16. A second colon lands in the minor part, where Digits refuses it.
std::optional<std::pair<uint32_t, uint32_t>> ParseDeviceNumber(std::string_view text) {
  const std::string_view value = TrimBlanks(FirstLine(text));
  const size_t colon = value.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto major = Digits(value.substr(0, colon), 10);
  const auto minor = Digits(value.substr(colon + 1), 10);
  // Digits answers in 64 bits, so both numbers are bounded before the casts, which would otherwise
  // drop their high bits.
  if (!major || !minor || *major > UINT32_MAX || *minor > UINT32_MAX) return std::nullopt;
  return std::make_pair(static_cast<uint32_t>(*major), static_cast<uint32_t>(*minor));
}

// Takes pairs of hexadecimal digits joined by single colons, between 1 and 32 bytes of them.
std::optional<std::vector<uint8_t>> ParseHardwareAddress(std::string_view text) {
  const std::string_view value = TrimBlanks(FirstLine(text));
  std::vector<uint8_t> bytes;
  // "52:54:00:12:34:56" has 17 characters, and 17 / 3 + 1 = 6 bytes. The cap keeps an overlong
  // text, refused below anyway, from reserving room by its size.
  bytes.reserve(std::min<size_t>(value.size() / 3 + 1, 33));  // "xx:" a byte
  size_t i = 0;
  while (i < value.size()) {
    if (i + 2 > value.size()) return std::nullopt;
    const int high = HexValue(value[i]), low = HexValue(value[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    i += 2;
    if (i == value.size()) break;
    if (value[i] != ':') return std::nullopt;
    ++i;
    // A colon must be followed by another byte, so "52:54:" is refused.
    if (i == value.size()) return std::nullopt;
  }
  if (bytes.empty() || bytes.size() > 32) return std::nullopt;
  return bytes;
}

std::optional<std::string> ParseVpdSerial(std::string_view record) {
  // Byte 1 is the page's code and bytes 2 and 3 its length, high byte first. At least four bytes
  // must be there, or the subtraction below would wrap.
  if (record.size() < 4 || static_cast<uint8_t>(record[1]) != 0x80) return std::nullopt;
  const size_t length = static_cast<size_t>(static_cast<uint8_t>(record[2])) << 8 | static_cast<uint8_t>(record[3]);
  // The length the record claims must lie within the bytes read; bytes beyond it are ignored.
  if (length > record.size() - 4) return std::nullopt;
  std::string_view serial = record.substr(4, length);
  // Drives pad the field with NULs as well as blanks.
  const size_t nul = serial.find('\0');
  if (nul != std::string_view::npos) serial = serial.substr(0, nul);
  serial = TrimBlanks(serial);
  if (serial.empty()) return std::nullopt;
  return std::string(serial);
}

namespace {

// The characters of `count` bytes of IDENTIFY words: two a word, the first
// in its high byte (the second byte of the little-endian word).
std::optional<std::string> IdentityString(std::string_view words) {
  std::string text;
  // The bytes "BADC" give "ABCD". The bound leaves out an odd last byte, which has no partner to
  // swap with.
  for (size_t i = 0; i + 1 < words.size(); i += 2) {
    text.push_back(words[i + 1]);
    text.push_back(words[i]);
  }
  const size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  const std::string_view value = TrimBlanks(text);
  if (value.empty()) return std::nullopt;
  // One character outside printable ASCII discards the whole string rather than being dropped from
  // it.
  for (char c : value) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return std::nullopt;
  }
  return std::string(value);
}

}  // namespace

std::optional<AtaIdentity> ParseAtaInformationPage(std::string_view record) {
  constexpr size_t kIdentifyOffset = 60, kIdentifySize = 512;
  // The identify data ends at 60 + 512 = 572 bytes, so a shorter record is refused before anything
  // is sliced from it.
  if (record.size() < kIdentifyOffset + kIdentifySize || static_cast<uint8_t>(record[1]) != 0x89) return std::nullopt;
  const size_t length = static_cast<size_t>(static_cast<uint8_t>(record[2])) << 8 | static_cast<uint8_t>(record[3]);
  // The page's own length leaves out its four header bytes: it must be at least 568 to cover the
  // identify data.
  if (length + 4 < kIdentifyOffset + kIdentifySize) return std::nullopt;
  const std::string_view identify = record.substr(kIdentifyOffset, kIdentifySize);
  AtaIdentity identity;
  // Offsets are counted in 16-bit words: the serial takes 20 bytes from word 10, the model 40
  // bytes from word 27.
  identity.serial = IdentityString(identify.substr(10 * 2, 20));
  identity.model = IdentityString(identify.substr(27 * 2, 40));
  // One of the two is enough; the other stays absent.
  if (!identity.serial && !identity.model) return std::nullopt;
  return identity;
}

// Decodes `\x` and two hexadecimal digits to one byte and copies an incomplete escape as it
// stands. Trimming comes after decoding, so encoded padding goes too: `Disk\x20A\x20\x20` gives
// "Disk A".
std::optional<std::string> DecodeUdevValue(std::string_view value) {
  std::string text;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 3 < value.size() && value[i + 1] == 'x' && HexValue(value[i + 2]) >= 0 &&
        HexValue(value[i + 3]) >= 0) {
      text.push_back(static_cast<char>(HexValue(value[i + 2]) * 16 + HexValue(value[i + 3])));
      i += 3;
      continue;
    }
    text.push_back(value[i]);
  }
  const std::string_view trimmed = TrimBlanks(text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

std::optional<std::string> ParseUdevProperty(std::string_view entry, std::string_view key) {
  std::optional<std::string> found;
  ForEachLine(entry, [&](std::string_view line) {
    // The property's line is "E:", the key, "=" and at least one character. Checking the size
    // first keeps the index of the "=" in range, and a line with nothing after the "=" is passed
    // over.
    if (line.size() > key.size() + 3 && line.substr(0, 2) == "E:" && line.substr(2, key.size()) == key &&
        line[2 + key.size()] == '=') {
      const std::string_view value = TrimBlanks(line.substr(3 + key.size()));
      if (!value.empty()) found = std::string(value);
      // The first line that matches ends the search, even when its value is only blanks and the
      // answer is nothing.
      return false;
    }
    return true;
  });
  return found;
}

std::optional<std::string> ParseOsReleaseValue(std::string_view text, std::string_view key) {
  std::optional<std::string> found;
  ForEachLine(text, [&](std::string_view line) {
    line = TrimBlanks(line);
    // The "=" must follow the key directly, so a search for ID does not stop at ID_LIKE.
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != '=') return true;
    std::string_view raw = line.substr(key.size() + 1);
    std::string value;
    // A malformed value turns this false, and the line then leaves the answer of an earlier line
    // as it was. A well-formed empty value clears that answer instead.
    bool ok = true;
    if (!raw.empty() && (raw.front() == '"' || raw.front() == '\'')) {
      const char quote = raw.front();
      size_t i = 1;
      bool closed = false;
      for (; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == quote) {
          closed = true;
          break;
        }
        // Inside double quotes a backslash escapes $ " \ and `.
        if (quote == '"' && c == '\\' && i + 1 < raw.size() &&
            (raw[i + 1] == '$' || raw[i + 1] == '"' || raw[i + 1] == '\\' || raw[i + 1] == '`')) {
          value.push_back(raw[++i]);
          continue;
        }
        value.push_back(c);
      }
      // Only blanks may follow the closing quote. `closed` is tested first for a reason: without a
      // closing quote `i` equals the size, and substr from one beyond it would throw.
      ok = closed && TrimBlanks(raw.substr(i + 1)).empty();
    } else {
      value = std::string(raw);
      for (char c : value) {
        // Unquoted, these characters would mean something to a shell, so the value is refused
        // instead of being taken literally.
        if (IsBlank(c) || c == '"' || c == '\'' || c == '\\' || c == '$' || c == '`') ok = false;
      }
    }
    // A later assignment overrides an earlier one, as when the shell reads it.
    if (ok) found = value.empty() ? std::nullopt : std::optional<std::string>(value);
    return true;
  });
  return found;
}

std::vector<MountEntry> ParseMounts(std::string_view text) {
  std::vector<MountEntry> mounts;
  mounts.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);  // one a line
  std::vector<std::string_view> fields;
  ForEachLine(text, [&](std::string_view line) {
    Fields(line, fields);
    // Fields past the third are ignored and lines with fewer are skipped. Unescaping waits until
    // here, so a mount point such as `/mnt/my\040disk` stays one field.
    if (fields.size() >= 3) mounts.push_back({UnescapeOctal(fields[0]), UnescapeOctal(fields[1]), UnescapeOctal(fields[2])});
    return true;
  });
  return mounts;
}

// "1920x1080" and "1920x1080i" both give 1920 and 1080. A missing number on either side of the x
// leaves Digits an empty text, which it refuses.
std::optional<std::pair<int32_t, int32_t>> ParseDrmMode(std::string_view text) {
  const std::string_view line = TrimBlanks(FirstLine(text));
  const size_t x = line.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  std::string_view height = line.substr(x + 1);
  size_t digits = 0;
  while (digits < height.size() && IsDigit(height[digits])) ++digits;
  // An interlaced mode is written with an "i" behind its height.
  if (digits != height.size() && !(digits + 1 == height.size() && height[digits] == 'i')) return std::nullopt;
  const auto w = Digits(line.substr(0, x), 10);
  const auto h = Digits(height.substr(0, digits), 10);
  if (!w || !h || *w > INT32_MAX || *h > INT32_MAX) return std::nullopt;
  return std::make_pair(static_cast<int32_t>(*w), static_cast<int32_t>(*h));
}

namespace {

// The number of the first vendor line at or after `pos` (a line that
// begins with four lower-case hexadecimal digits and two blanks) and where
// that line begins; nothing when the vendors end first (at a line of
// another list: "C 02  Network controller") or the text does.
std::optional<std::pair<uint16_t, size_t>> NextVendorLine(std::string_view ids, size_t pos) {
  if (pos != 0) {
    // Searching from the byte before `pos` lets a line that begins exactly at `pos` count; from
    // the middle of a line, the search moves on to the next one.
    pos = ids.find('\n', pos - 1);
    if (pos == std::string_view::npos) return std::nullopt;
    ++pos;
  }
  while (pos < ids.size()) {
    const char c = ids[pos];
    // Device lines (a tab first), comments and empty lines lie between vendors and are stepped
    // over.
    if (c != '\t' && c != '#' && c != '\n') {
      if (pos + 6 > ids.size() || ids.compare(pos + 4, 2, "  ") != 0) return std::nullopt;
      const auto number = Digits(ids.substr(pos, 4), 16);
      // The blanks alone do not tell the lists apart: "C 02  Network controller" has two blanks in
      // the same place, and it is "C 02" failing as a number that ends the vendors.
      if (!number) return std::nullopt;
      return std::make_pair(static_cast<uint16_t>(*number), pos);
    }
    pos = ids.find('\n', pos);
    if (pos == std::string_view::npos) return std::nullopt;
    ++pos;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FindIdsName(std::string_view ids, uint16_t vendor, uint16_t device) {
  // The vendors are listed in the order of their numbers (a whole PCI list
  // is 1.3 MB, where a walk over every line costs a millisecond): halve the
  // part of the text that can hold the vendor's line until it is small,
  // then look for the line in it.
  size_t low = 0, high = ids.size();
  // The vendor's line, if there is one, begins at or after `low` and before `high`; each branch
  // keeps this true and shrinks the range, so the loop ends.
  while (high - low > 4096) {
    const size_t middle = low + (high - low) / 2;
    const auto next = NextVendorLine(ids, middle);
    if (!next || next->second >= high || next->first > vendor) {
      high = middle;  // no vendor's line begins between the middle and `next`
    } else if (next->first < vendor) {
      // One byte past the start of a smaller vendor's line is enough: NextVendorLine goes on from
      // there to a later line.
      low = next->second + 1;
    } else {
      // Found: the range shrinks to the one byte where the line begins, which ends the loop and
      // leaves the scan below a single candidate.
      low = next->second;
      high = next->second + 1;
    }
  }
  std::optional<size_t> start;
  // Starting one byte past each line found moves on to the next vendor, and `high` keeps the scan
  // within the part left.
  for (auto line = NextVendorLine(ids, low); line && line->second < high; line = NextVendorLine(ids, line->second + 1)) {
    if (line->first == vendor) {
      start = line->second;
      break;
    }
  }
  if (!start) return std::nullopt;
  std::string_view rest = ids.substr(*start);
  const std::string_view vendor_line = FirstLine(rest);
  // Four digits and two blanks come before the name, so a line of six characters has none.
  if (vendor_line.size() <= 6) return std::nullopt;
  const std::string_view vendor_name = TrimBlanks(vendor_line.substr(6));
  // The last line may lack a newline, in which case size + 1 would reach beyond the text.
  rest.remove_prefix(std::min(rest.size(), vendor_line.size() + 1));
  std::optional<std::string> name;
  // Gives the vendor's and the device's names joined by a space; when the vendor is listed but the
  // device is not, the answer is nothing.
  ForEachLine(rest, [&](std::string_view line) {
    if (line.empty() || line[0] == '#') return true;
    if (line[0] != '\t') return false;  // the vendor's devices have all been seen
    // Two tabs begin an entry below a device, not a device. Eight characters are the tab, four
    // digits, two blanks and one character of a name.
    if (line.size() < 8 || line[1] == '\t') return true;
    // Digits gives nothing for a malformed number, and an empty optional equals no device number.
    if (Digits(line.substr(1, 4), 16) == device && line[5] == ' ' && line[6] == ' ') {
      const std::string_view device_name = TrimBlanks(line.substr(7));
      name.emplace();
      name->reserve(vendor_name.size() + 1 + device_name.size());
      name->append(vendor_name).append(1, ' ').append(device_name);
      return false;
    }
    return true;
  });
  return name;
}

// Each line holds a mount point, escaped as in the mount table, and three decimal numbers: total,
// free to the caller, free in all. The first line for the mount point whose numbers all parse
// wins; one with a bad number is passed over.
std::optional<SpaceAnswer> FindSpaceAnswer(std::string_view text, std::string_view mount_point) {
  std::optional<SpaceAnswer> found;
  std::vector<std::string_view> fields;
  ForEachLine(text, [&](std::string_view line) {
    Fields(line, fields);
    if (fields.size() != 4 || UnescapeOctal(fields[0]) != mount_point) return true;
    const auto total = Digits(fields[1], 10), free_to_caller = Digits(fields[2], 10), total_free = Digits(fields[3], 10);
    if (total && free_to_caller && total_free) found = SpaceAnswer{*total, *free_to_caller, *total_free};
    return !found;
  });
  return found;
}

// Gives the payload of the first attribute of this type as a view into `attributes`. A payload may
// itself be a list of attributes, so the result can be searched again, as ParseLinkDump does.
std::optional<std::string_view> FindNetlinkAttribute(std::string_view attributes, uint16_t type) {
  while (attributes.size() >= 4) {
    const auto byte = [&](size_t i) { return static_cast<uint16_t>(static_cast<uint8_t>(attributes[i])); };
    const size_t length = static_cast<size_t>(byte(0) | byte(1) << 8);
    // The two highest bits of the type are flags (nested, byte order), which must not take part in
    // the comparison.
    const uint16_t attribute_type = static_cast<uint16_t>((byte(2) | byte(3) << 8) & 0x3FFF);
    // The length counts its own four-byte header: a smaller one would make the payload's size
    // below wrap, and a larger one than the rest would read past the end.
    if (length < 4 || length > attributes.size()) return std::nullopt;
    if (attribute_type == type) return attributes.substr(4, length - 4);
    // Attributes begin at multiples of four bytes: one of length 9 is followed by the next at 12.
    // The last may come without its padding, so the end is tested before moving on.
    const size_t padded = (length + 3) & ~size_t{3};
    if (padded >= attributes.size()) return std::nullopt;
    attributes.remove_prefix(padded);
  }
  return std::nullopt;
}

// Walks a buffer of netlink messages and gives one entry for each new-link message long enough for
// both headers. A length that cannot be right ends the walk, and the links gathered before it are
// kept.
std::vector<LinkFacts> ParseLinkDump(std::string_view messages) {
  // The numbers of the kernel's rtnetlink interface (linux/rtnetlink.h,
  // linux/if_link.h), spelt out so that older headers do not matter.
  constexpr uint16_t kNewLink = 16;  // RTM_NEWLINK
  constexpr uint16_t kIfName = 3, kLinkInfo = 18, kPermAddress = 54;  // IFLA_*
  constexpr uint16_t kInfoKind = 1;                                  // IFLA_INFO_KIND
  constexpr size_t kHeader = 16, kInfoHeader = 16;  // nlmsghdr, ifinfomsg
  std::vector<LinkFacts> links;
  const auto u16 = [](std::string_view b, size_t i) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[i]) | static_cast<uint8_t>(b[i + 1]) << 8);
  };
  const auto u32 = [&](std::string_view b, size_t i) {
    // Widened before the shift: a 16-bit value promotes to int, where shifting a high half of
    // 0x8000 or more by 16 would reach the sign bit.
    return static_cast<uint32_t>(u16(b, i)) | static_cast<uint32_t>(u16(b, i + 2)) << 16;
  };
  // Names arrive with a terminating NUL, which must not become part of the string.
  const auto text = [](std::string_view payload) {
    return std::string(payload.substr(0, payload.find('\0')));
  };
  while (messages.size() >= kHeader) {
    const size_t length = u32(messages, 0);
    if (length < kHeader || length > messages.size()) break;
    const std::string_view message = messages.substr(0, length);
    // The type follows the four length bytes. Messages of other types are stepped over, not taken
    // for the end.
    if (u16(message, 4) == kNewLink && length >= kHeader + kInfoHeader) {
      LinkFacts link;
      // The interface's index lies four bytes into the second header.
      link.ifindex = u32(message, kHeader + 4);
      const std::string_view attributes = message.substr(kHeader + kInfoHeader);
      if (const auto name = FindNetlinkAttribute(attributes, kIfName)) link.name = text(*name);
      if (const auto info = FindNetlinkAttribute(attributes, kLinkInfo)) {
        // The kind is nested: it is an attribute inside the link-info attribute's payload.
        if (const auto kind = FindNetlinkAttribute(*info, kInfoKind)) link.kind = text(*kind);
      }
      // A longer address than 32 bytes is left out, but the link itself is still listed.
      if (const auto address = FindNetlinkAttribute(attributes, kPermAddress); address && address->size() <= 32) {
        link.permanent_address.assign(address->begin(), address->end());
      }
      links.push_back(std::move(link));
    }
    const size_t padded = (length + 3) & ~size_t{3};
    if (padded >= messages.size()) break;
    messages.remove_prefix(padded);
  }
  return links;
}

// Matches name and form character by character: "0000:00:1f.2" fits. Hexadecimal letters must be
// small, and the function after the dot is one digit from 0 to 7.
bool IsPciAddress(std::string_view name) {
  static constexpr char kForm[] = "hhhh:hh:hh.f";
  if (name.size() != sizeof kForm - 1) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    switch (kForm[i]) {
      case 'h':
        if (!IsDigit(c) && !(c >= 'a' && c <= 'f')) return false;
        break;
      case 'f':
        if (c < '0' || c > '7') return false;
        break;
      default:
        if (c != kForm[i]) return false;
    }
  }
  return true;
}

// Accepts a bus number, a dash and port numbers joined by dots: "1-2.4" passes. "usb1" has no
// dash, and "1-2:1.0" fails at its colon.
bool IsUsbDeviceName(std::string_view name) {
  const size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos) return false;
  for (char c : name.substr(0, dash)) {
    if (!IsDigit(c)) return false;
  }
  bool digit_before = false;
  for (char c : name.substr(dash + 1)) {
    if (IsDigit(c)) {
      digit_before = true;
    } else if (c == '.' && digit_before) {
      digit_before = false;
    } else {
      return false;
    }
  }
  // False when nothing follows the dash or the name ends in a dot.
  return digit_before;
}

// Replaces each byte that begins no valid sequence with "?" and tries again at the next byte. The
// size never changes, so `bytes` stays valid while `out` is written to.
std::string ValidUtf8(std::string_view text) {
  std::string out(text);
  const auto* bytes = reinterpret_cast<const unsigned char*>(out.data());
  for (size_t i = 0; i < out.size();) {
    const size_t length = Utf8SequenceLength(bytes + i, out.size() - i);
    if (length == 0) {
      out[i++] = '?';
      continue;
    }
    i += length;
  }
  return out;
}

namespace {

// The upper-case letter of a small letter, as Windows' case table has it
// for the Latin, Greek and Cyrillic alphabets; every other character is
// its own. Each pair here is written in the same number of UTF-8 bytes.
uint32_t UpperCase(uint32_t c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // à to þ, not ÷
  // Its capital lies outside the block: subtracting 0x20 as above would give 0xDF, a different
  // letter.
  if (c == 0xFF) return 0x178;                               // ÿ
  const bool odd = (c & 1) != 0;
  // The gaps between these ranges are deliberate for the parity rule: 0x130, 0x131, 0x138 and
  // 0x149 are not halves of such pairs and stay as they are.
  if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
    return odd ? c - 1 : c;  // Latin Extended-A: capital even, small odd
  }
  // Here the parity is reversed, capital odd and small even: 0x13A gives 0x139.
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return odd ? c : c - 1;
  if ((c >= 0x3B1 && c <= 0x3C1) || (c >= 0x3C3 && c <= 0x3CB)) return c - 0x20;  // α to ϋ
  // Both small sigmas share one capital; subtracting 0x20 here would give 0x3A2, which is no
  // letter.
  if (c == 0x3C2) return 0x3A3;                                                      // final sigma
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;  // а to я
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;  // ѐ to џ
  return c;
}

// Writes the shortest UTF-8 form: 0xC9 becomes 0xC0 | 3 and 0x80 | 9, the bytes C3 89.
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | c >> 6));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | c >> 12));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | c >> 18));
    out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

// Takes the first label of the host name in capitals, cut to 15 bytes: "web-01.lan" gives
// "WEB-01". An empty first label gives an empty name.
std::string NetbiosName(std::string_view host_name) {
  std::string_view label = TrimBlanks(FirstLine(host_name));
  label = label.substr(0, label.find('.'));
  // Made valid before decoding: the loop trusts each lead byte for the length of its character and
  // reads that many bytes without checking the end.
  const std::string valid = ValidUtf8(label);
  constexpr size_t kLongest = 15;  // bytes of a NetBIOS name
  std::string name;
  size_t i = 0;
  while (i < valid.size()) {
    const auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(valid[k])); };
    const uint32_t lead = byte(i);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The masks strip the length marker from the lead byte; each following byte then adds six
    // bits.
    uint32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (size_t k = 1; k < length; ++k) c = c << 6 | (byte(i + k) & 0x3F);
    std::string character;
    AppendUtf8(character, UpperCase(c));
    // With 14 bytes kept, a two-byte letter would make 16, so the name ends at 14. Later, shorter
    // characters are not pulled forward to fill the gap.
    if (name.size() + character.size() > kLongest) break;  // never half a character
    name += character;
    i += length;
  }
  return name;
}

}  // namespace linux_platform::live
