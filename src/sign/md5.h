// MD5 message digest (RFC 1321), the library's own.
//
// The machine signature is an MD5 digest, and the library depends on
// nothing beyond the C++ standard library, so the digest lives here.
// Results are those of RFC 1321 for every input.
//
// A context serves one digest: set `state` to the four initial values and
// `count` to zero, feed it with any number of Md5Update calls, finish it
// with one Md5Final. Md5HexOfText does all of that for a NUL-terminated
// text. No function here keeps state of its own, so digests on different
// contexts may run on different threads at once.
#ifndef VELQUOR_SIGN_MD5_H
#define VELQUOR_SIGN_MD5_H

#include <cstdint>
#include <string>

// The running state of one digest.
struct Md5Context {
    // Chaining value A, B, C, D. At the start 0x67452301, 0xefcdab89,
    // 0x98badcfe, 0x10325476.
    uint32_t state[4];
    // Message length in bits, modulo 2^64, low word first. At the start 0.
    uint32_t count[2];
    // Input bytes that do not yet fill a block. Needs no initial value.
    unsigned char buffer[64];
};

// Takes `length` bytes from `input` into the context. With `length` 0 the
// context is left as it is and `input` may be null.
void Md5Update(Md5Context* ctx, const unsigned char* input, uint32_t length);

// Pads the message, appends its bit count, writes the 16-byte digest (A, B,
// C, D, each least significant byte first), then sets every byte of the
// context to zero.
void Md5Final(unsigned char digest[16], Md5Context* ctx);

// The compression function: folds one 64-byte block into `ctx->state`.
// `count` and `buffer` are not touched.
void Md5Transform(Md5Context* ctx, const unsigned char block[64]);

// The 16 digest bytes in order, each as two lower-case hexadecimal digits.
std::string Md5DigestToHex(const unsigned char digest[16]);

// The digest of the bytes of `text` before its terminator, as 32 lower-case
// hexadecimal digits. A null pointer is taken as the empty text.
std::string Md5HexOfText(const char* text);

#endif  // VELQUOR_SIGN_MD5_H
