// The text that the machine signature digests: the disk serial, a bar and
// the MAC text ("Z1X2C3V4|00-1A-2B-3C-4D-5E"), at most 127 characters.
#pragma once

constexpr int kSignatureInputSize = 128;

// Builds "serial|mac" into a zero-filled 128-byte text; byte 127 is always
// the terminator. Both parts come from 64-byte fields, so they always fit.
void ComposeSignatureInput(const char* serial, const char* mac, char (&input)[kSignatureInputSize]);
