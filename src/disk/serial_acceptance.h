// Whether a reading method's serial text may be stored: it begins with a
// letter or digit, or byte 19 of its 64-byte work buffer is one (the
// twentieth character of a long serial, or whatever the decoding left
// behind the terminator). So an empty serial can pass, and be stored with
// its model; a later drive or method may still replace both. Every method
// stores through this one rule, and only while no serial is stored yet.
#pragma once

#include "disk/char_classes.h"

inline bool SerialWorkBufferPasses(const char (&serial)[64]) {
  return IsCLetterOrDigit(static_cast<unsigned char>(serial[0])) ||
         IsCLetterOrDigit(static_cast<unsigned char>(serial[19]));
}
