#include "live/kernel_parsers.h"

#include <limits>

namespace linux_platform::live {
namespace {

bool IsBlank(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<uint64_t> Digits(std::string_view text, unsigned base) {
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    const int digit = HexValue(c);
    if (digit < 0 || static_cast<unsigned>(digit) >= base) return std::nullopt;
    if (value > (std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(digit)) / base) return std::nullopt;
    value = value * base + static_cast<uint64_t>(digit);
  }
  return value;
}

// Splits at blanks, as the kernel separates the fields of a table line.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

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

std::string UnescapeOctal(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string_view digits = field.substr(i + 1, 3);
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

std::string_view FirstLine(std::string_view text) { return text.substr(0, text.find('\n')); }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::string> TrimmedValue(std::string_view text) {
  const std::string_view value = TrimBlanks(FirstLine(text));
  if (value.empty()) return std::nullopt;
  return std::string(value);
}

std::optional<uint64_t> ParseNumber(std::string_view text) {
  const std::string_view value = TrimBlanks(FirstLine(text));
  if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) return Digits(value.substr(2), 16);
  return Digits(value, 10);
}

std::optional<std::pair<uint32_t, uint32_t>> ParseDeviceNumber(std::string_view text) {
  const std::string_view value = TrimBlanks(FirstLine(text));
  const size_t colon = value.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto major = Digits(value.substr(0, colon), 10);
  const auto minor = Digits(value.substr(colon + 1), 10);
  if (!major || !minor || *major > UINT32_MAX || *minor > UINT32_MAX) return std::nullopt;
  return std::make_pair(static_cast<uint32_t>(*major), static_cast<uint32_t>(*minor));
}

std::optional<std::vector<uint8_t>> ParseHardwareAddress(std::string_view text) {
  const std::string_view value = TrimBlanks(FirstLine(text));
  std::vector<uint8_t> bytes;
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
    if (i == value.size()) return std::nullopt;
  }
  if (bytes.empty() || bytes.size() > 32) return std::nullopt;
  return bytes;
}

std::optional<std::string> ParseVpdSerial(std::string_view record) {
  if (record.size() < 4 || static_cast<uint8_t>(record[1]) != 0x80) return std::nullopt;
  const size_t length = static_cast<size_t>(static_cast<uint8_t>(record[2])) << 8 | static_cast<uint8_t>(record[3]);
  if (length > record.size() - 4) return std::nullopt;
  std::string_view serial = record.substr(4, length);
  // Drives pad the field with NULs as well as blanks.
  const size_t nul = serial.find('\0');
  if (nul != std::string_view::npos) serial = serial.substr(0, nul);
  serial = TrimBlanks(serial);
  if (serial.empty()) return std::nullopt;
  return std::string(serial);
}

std::optional<std::string> ParseUdevProperty(std::string_view entry, std::string_view key) {
  std::optional<std::string> found;
  ForEachLine(entry, [&](std::string_view line) {
    if (line.size() > key.size() + 3 && line.substr(0, 2) == "E:" && line.substr(2, key.size()) == key &&
        line[2 + key.size()] == '=') {
      const std::string_view value = TrimBlanks(line.substr(3 + key.size()));
      if (!value.empty()) found = std::string(value);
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
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != '=') return true;
    std::string_view raw = line.substr(key.size() + 1);
    std::string value;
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
      ok = closed && TrimBlanks(raw.substr(i + 1)).empty();
    } else {
      value = std::string(raw);
      for (char c : value) {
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
  ForEachLine(text, [&](std::string_view line) {
    const std::vector<std::string_view> fields = Fields(line);
    if (fields.size() >= 3) mounts.push_back({UnescapeOctal(fields[0]), UnescapeOctal(fields[1]), UnescapeOctal(fields[2])});
    return true;
  });
  return mounts;
}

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

std::optional<std::string> FindIdsName(std::string_view ids, uint16_t vendor, uint16_t device) {
  std::optional<std::string> vendor_name;
  std::optional<std::string> name;
  ForEachLine(ids, [&](std::string_view line) {
    if (line.empty() || line[0] == '#') return true;
    if (line[0] != '\t') {
      if (vendor_name) return false;  // the vendor's devices have all been seen
      // The device classes follow the vendors at the end of the list.
      if (line.size() > 1 && line[0] == 'C' && line[1] == ' ') return false;
      if (line.size() > 6 && Digits(line.substr(0, 4), 16) == vendor && line[4] == ' ' && line[5] == ' ') {
        vendor_name = std::string(TrimBlanks(line.substr(6)));
      }
      return true;
    }
    if (!vendor_name || line.size() < 8 || line[1] == '\t') return true;
    if (Digits(line.substr(1, 4), 16) == device && line[5] == ' ' && line[6] == ' ') {
      name = *vendor_name + " " + std::string(TrimBlanks(line.substr(7)));
      return false;
    }
    return true;
  });
  return name;
}

std::optional<SpaceAnswer> FindSpaceAnswer(std::string_view text, std::string_view mount_point) {
  std::optional<SpaceAnswer> found;
  ForEachLine(text, [&](std::string_view line) {
    const std::vector<std::string_view> fields = Fields(line);
    if (fields.size() != 4 || UnescapeOctal(fields[0]) != mount_point) return true;
    const auto total = Digits(fields[1], 10), free_to_caller = Digits(fields[2], 10), total_free = Digits(fields[3], 10);
    if (total && free_to_caller && total_free) found = SpaceAnswer{*total, *free_to_caller, *total_free};
    return !found;
  });
  return found;
}

std::optional<std::string_view> FindNetlinkAttribute(std::string_view attributes, uint16_t type) {
  while (attributes.size() >= 4) {
    const auto byte = [&](size_t i) { return static_cast<uint16_t>(static_cast<uint8_t>(attributes[i])); };
    const size_t length = static_cast<size_t>(byte(0) | byte(1) << 8);
    const uint16_t attribute_type = static_cast<uint16_t>((byte(2) | byte(3) << 8) & 0x3FFF);
    if (length < 4 || length > attributes.size()) return std::nullopt;
    if (attribute_type == type) return attributes.substr(4, length - 4);
    const size_t padded = (length + 3) & ~size_t{3};
    if (padded >= attributes.size()) return std::nullopt;
    attributes.remove_prefix(padded);
  }
  return std::nullopt;
}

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
  return digit_before;
}

std::string ValidUtf8(std::string_view text) {
  std::string out(text);
  size_t i = 0;
  while (i < out.size()) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(out[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (lead < 0x80) {
      length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    bool valid = length != 0 && i + length <= out.size();
    for (size_t k = 1; valid && k < length; ++k) {
      const unsigned char c = byte(i + k);
      valid = k == 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
    }
    if (!valid) {
      out[i++] = '?';
      continue;
    }
    i += length;
  }
  return out;
}

std::string NetbiosName(std::string_view host_name) {
  std::string_view label = TrimBlanks(FirstLine(host_name));
  label = label.substr(0, label.find('.'));
  std::string name;
  for (char c : label.substr(0, 15)) name.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  return ValidUtf8(name);
}

}  // namespace linux_platform::live
