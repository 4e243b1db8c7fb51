/*
 * Formats the two parts into one bounded text, zeroing the bytes behind the terminator too.
 */
#include "sign/signature_input.h"

#include <cstdio>
#include <cstring>

void ComposeSignatureInput(const char* serial, const char* mac, char (&input)[kSignatureInputSize]) {
  std::memset(input, 0, sizeof input);
  std::snprintf(input, sizeof input, "%s|%s", serial, mac);
  input[kSignatureInputSize - 1] = '\0';
}
