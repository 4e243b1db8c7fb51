// Character classes of the C locale, as the disk texts are judged: the same
// answer whatever locale the host process has set. Bytes 0x80 to 0xFF
// belong to none of the classes.
#pragma once

inline bool IsCBlank(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }
inline bool IsCPrintable(unsigned char c) { return c >= 0x20 && c <= 0x7E; }
inline bool IsCDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool IsCLetterOrDigit(unsigned char c) {
  return IsCDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
inline unsigned char ToCLower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}
