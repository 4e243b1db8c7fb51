// MD5 message digest (RFC 1321).
//
// Written for this library from the algorithm as RFC 1321 describes it.
// The compression function is spelled out step by step rather than driven
// by tables and loops: with every rotation amount and message index a
// constant, the compiler keeps A, B, C and D in registers and folds each
// message word load into the addition that uses it, which is what makes a
// plain C++ MD5 come close to a hand-written assembly one.
#include "sign/md5.h"

#include <cstddef>
#include <cstring>

namespace {

// Whether the host stores a 32-bit word least significant byte first, as
// MD5 does. Then a word is read from a block with one unaligned load;
// elsewhere it is put together from its four bytes.
#if defined(__BYTE_ORDER__) && defined(__ORDER_LITTLE_ENDIAN__)
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define VELQUOR_MD5_LITTLE_ENDIAN_HOST 1
#endif
#elif defined(_WIN32) || defined(_M_X64) || defined(_M_IX86) || defined(_M_ARM64)
// Windows runs little-endian on every processor it supports.
#define VELQUOR_MD5_LITTLE_ENDIAN_HOST 1
#endif

// The pad that step 3.1 of RFC 1321 puts behind the message: one bit, then
// zeros. Final takes 1 to 64 bytes of it. Only ever read.
const unsigned char kPadding[64] = {0x80};

inline uint32_t LoadLittleEndian32(const unsigned char* p) {
#if defined(VELQUOR_MD5_LITTLE_ENDIAN_HOST)
    // memcpy rather than a cast: the block has no alignment promise and a
    // cast would break the aliasing rules; the compiler turns this into a
    // single load.
    uint32_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
#else
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
#endif
}

inline void StoreLittleEndian32(unsigned char* p, uint32_t word) {
    p[0] = static_cast<unsigned char>(word);
    p[1] = static_cast<unsigned char>(word >> 8);
    p[2] = static_cast<unsigned char>(word >> 16);
    p[3] = static_cast<unsigned char>(word >> 24);
}

// Every shift amount below is a constant between 4 and 23, so this never
// shifts by 32 and compiles to one rotate instruction.
inline uint32_t RotateLeft(uint32_t x, unsigned s) {
    return (x << s) | (x >> (32U - s));
}

// One step of each round. `k` is the index of the message word, `s` the
// rotation, `t` the step constant.
//
// The auxiliary functions are written so that the freshest value, b, comes
// in as late as possible; each step waits on the one before it through b,
// so that chain is what sets the speed:
//   F(b,c,d) = (b & c) | (~b & d)  as  ((c ^ d) & b) ^ d
//   G(b,c,d) = (b & d) | (c & ~d)  as  (c & ~d) + (b & d); the two halves
//              share no bit, so | and + agree, and the half without b can
//              be added to a while b is still being computed
//   H(b,c,d) = b ^ c ^ d           as  (c ^ d) ^ b
//   I(b,c,d) = c ^ (b | ~d)
#define VELQUOR_MD5_WORD(k) LoadLittleEndian32(block + 4 * (k))

#define VELQUOR_MD5_STEP_F(a, b, c, d, k, s, t)                         \
    a += VELQUOR_MD5_WORD(k) + static_cast<uint32_t>(t);                \
    a += (((c) ^ (d)) & (b)) ^ (d);                                     \
    a = RotateLeft(a, s) + (b)

#define VELQUOR_MD5_STEP_G(a, b, c, d, k, s, t)                         \
    a += VELQUOR_MD5_WORD(k) + static_cast<uint32_t>(t) + (~(d) & (c)); \
    a += (d) & (b);                                                     \
    a = RotateLeft(a, s) + (b)

#define VELQUOR_MD5_STEP_H(a, b, c, d, k, s, t)                         \
    a += VELQUOR_MD5_WORD(k) + static_cast<uint32_t>(t);                \
    a += ((c) ^ (d)) ^ (b);                                             \
    a = RotateLeft(a, s) + (b)

#define VELQUOR_MD5_STEP_I(a, b, c, d, k, s, t)                         \
    a += VELQUOR_MD5_WORD(k) + static_cast<uint32_t>(t);                \
    a += (c) ^ ((b) | ~(d));                                            \
    a = RotateLeft(a, s) + (b)

// Runs the compression function over `blocks` consecutive 64-byte blocks.
// The chaining value stays in locals from one block to the next, so a long
// input does not go through memory between blocks.
void TransformBlocks(uint32_t state[4], const unsigned char* data, std::size_t blocks) {
    uint32_t a = state[0];
    uint32_t b = state[1];
    uint32_t c = state[2];
    uint32_t d = state[3];

    for (; blocks != 0; --blocks, data += 64) {
        const unsigned char* const block = data;
        const uint32_t aa = a;
        const uint32_t bb = b;
        const uint32_t cc = c;
        const uint32_t dd = d;

        // Round 1: message words in order.
        VELQUOR_MD5_STEP_F(a, b, c, d, 0, 7, 0xd76aa478);
        VELQUOR_MD5_STEP_F(d, a, b, c, 1, 12, 0xe8c7b756);
        VELQUOR_MD5_STEP_F(c, d, a, b, 2, 17, 0x242070db);
        VELQUOR_MD5_STEP_F(b, c, d, a, 3, 22, 0xc1bdceee);
        VELQUOR_MD5_STEP_F(a, b, c, d, 4, 7, 0xf57c0faf);
        VELQUOR_MD5_STEP_F(d, a, b, c, 5, 12, 0x4787c62a);
        VELQUOR_MD5_STEP_F(c, d, a, b, 6, 17, 0xa8304613);
        VELQUOR_MD5_STEP_F(b, c, d, a, 7, 22, 0xfd469501);
        VELQUOR_MD5_STEP_F(a, b, c, d, 8, 7, 0x698098d8);
        VELQUOR_MD5_STEP_F(d, a, b, c, 9, 12, 0x8b44f7af);
        VELQUOR_MD5_STEP_F(c, d, a, b, 10, 17, 0xffff5bb1);
        VELQUOR_MD5_STEP_F(b, c, d, a, 11, 22, 0x895cd7be);
        VELQUOR_MD5_STEP_F(a, b, c, d, 12, 7, 0x6b901122);
        VELQUOR_MD5_STEP_F(d, a, b, c, 13, 12, 0xfd987193);
        VELQUOR_MD5_STEP_F(c, d, a, b, 14, 17, 0xa679438e);
        VELQUOR_MD5_STEP_F(b, c, d, a, 15, 22, 0x49b40821);

        // Round 2: word 1, then every fifth.
        VELQUOR_MD5_STEP_G(a, b, c, d, 1, 5, 0xf61e2562);
        VELQUOR_MD5_STEP_G(d, a, b, c, 6, 9, 0xc040b340);
        VELQUOR_MD5_STEP_G(c, d, a, b, 11, 14, 0x265e5a51);
        VELQUOR_MD5_STEP_G(b, c, d, a, 0, 20, 0xe9b6c7aa);
        VELQUOR_MD5_STEP_G(a, b, c, d, 5, 5, 0xd62f105d);
        VELQUOR_MD5_STEP_G(d, a, b, c, 10, 9, 0x02441453);
        VELQUOR_MD5_STEP_G(c, d, a, b, 15, 14, 0xd8a1e681);
        VELQUOR_MD5_STEP_G(b, c, d, a, 4, 20, 0xe7d3fbc8);
        VELQUOR_MD5_STEP_G(a, b, c, d, 9, 5, 0x21e1cde6);
        VELQUOR_MD5_STEP_G(d, a, b, c, 14, 9, 0xc33707d6);
        VELQUOR_MD5_STEP_G(c, d, a, b, 3, 14, 0xf4d50d87);
        VELQUOR_MD5_STEP_G(b, c, d, a, 8, 20, 0x455a14ed);
        VELQUOR_MD5_STEP_G(a, b, c, d, 13, 5, 0xa9e3e905);
        VELQUOR_MD5_STEP_G(d, a, b, c, 2, 9, 0xfcefa3f8);
        VELQUOR_MD5_STEP_G(c, d, a, b, 7, 14, 0x676f02d9);
        VELQUOR_MD5_STEP_G(b, c, d, a, 12, 20, 0x8d2a4c8a);

        // Round 3: word 5, then every third.
        VELQUOR_MD5_STEP_H(a, b, c, d, 5, 4, 0xfffa3942);
        VELQUOR_MD5_STEP_H(d, a, b, c, 8, 11, 0x8771f681);
        VELQUOR_MD5_STEP_H(c, d, a, b, 11, 16, 0x6d9d6122);
        VELQUOR_MD5_STEP_H(b, c, d, a, 14, 23, 0xfde5380c);
        VELQUOR_MD5_STEP_H(a, b, c, d, 1, 4, 0xa4beea44);
        VELQUOR_MD5_STEP_H(d, a, b, c, 4, 11, 0x4bdecfa9);
        VELQUOR_MD5_STEP_H(c, d, a, b, 7, 16, 0xf6bb4b60);
        VELQUOR_MD5_STEP_H(b, c, d, a, 10, 23, 0xbebfbc70);
        VELQUOR_MD5_STEP_H(a, b, c, d, 13, 4, 0x289b7ec6);
        VELQUOR_MD5_STEP_H(d, a, b, c, 0, 11, 0xeaa127fa);
        VELQUOR_MD5_STEP_H(c, d, a, b, 3, 16, 0xd4ef3085);
        VELQUOR_MD5_STEP_H(b, c, d, a, 6, 23, 0x04881d05);
        VELQUOR_MD5_STEP_H(a, b, c, d, 9, 4, 0xd9d4d039);
        VELQUOR_MD5_STEP_H(d, a, b, c, 12, 11, 0xe6db99e5);
        VELQUOR_MD5_STEP_H(c, d, a, b, 15, 16, 0x1fa27cf8);
        VELQUOR_MD5_STEP_H(b, c, d, a, 2, 23, 0xc4ac5665);

        // Round 4: word 0, then every seventh.
        VELQUOR_MD5_STEP_I(a, b, c, d, 0, 6, 0xf4292244);
        VELQUOR_MD5_STEP_I(d, a, b, c, 7, 10, 0x432aff97);
        VELQUOR_MD5_STEP_I(c, d, a, b, 14, 15, 0xab9423a7);
        VELQUOR_MD5_STEP_I(b, c, d, a, 5, 21, 0xfc93a039);
        VELQUOR_MD5_STEP_I(a, b, c, d, 12, 6, 0x655b59c3);
        VELQUOR_MD5_STEP_I(d, a, b, c, 3, 10, 0x8f0ccc92);
        VELQUOR_MD5_STEP_I(c, d, a, b, 10, 15, 0xffeff47d);
        VELQUOR_MD5_STEP_I(b, c, d, a, 1, 21, 0x85845dd1);
        VELQUOR_MD5_STEP_I(a, b, c, d, 8, 6, 0x6fa87e4f);
        VELQUOR_MD5_STEP_I(d, a, b, c, 15, 10, 0xfe2ce6e0);
        VELQUOR_MD5_STEP_I(c, d, a, b, 6, 15, 0xa3014314);
        VELQUOR_MD5_STEP_I(b, c, d, a, 13, 21, 0x4e0811a1);
        VELQUOR_MD5_STEP_I(a, b, c, d, 4, 6, 0xf7537e82);
        VELQUOR_MD5_STEP_I(d, a, b, c, 11, 10, 0xbd3af235);
        VELQUOR_MD5_STEP_I(c, d, a, b, 2, 15, 0x2ad7d2bb);
        VELQUOR_MD5_STEP_I(b, c, d, a, 9, 21, 0xeb86d391);

        a += aa;
        b += bb;
        c += cc;
        d += dd;
    }

    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
}

#undef VELQUOR_MD5_STEP_I
#undef VELQUOR_MD5_STEP_H
#undef VELQUOR_MD5_STEP_G
#undef VELQUOR_MD5_STEP_F
#undef VELQUOR_MD5_WORD

// Zeroes `size` bytes in a way the optimiser may not drop. A context that
// dies right after Md5Final (as the one in Md5HexOfText does) would
// otherwise lose its wipe as a dead store, and the point of the wipe is that
// no trace of the hashed text stays behind in memory.
void WipeBytes(void* p, std::size_t size) {
    // memset called through a volatile pointer: the compiler has to read
    // the pointer at run time, cannot know what it calls, and so has to
    // keep the call, while the zeroing itself stays a fast memset.
    void* (*const volatile zeroFill)(void*, int, std::size_t) = std::memset;
    zeroFill(p, 0, size);
}

}  // namespace

void Md5Transform(Md5Context* ctx, const unsigned char block[64]) {
    TransformBlocks(ctx->state, block, 1);
}

void Md5Update(Md5Context* ctx, const unsigned char* input, uint32_t length) {
    if (length == 0) {
        // Nothing to count or keep; returning here also spares memcpy a
        // possibly null source.
        return;
    }

    // Bytes already waiting in the buffer.
    uint32_t index = (ctx->count[0] >> 3) & 0x3FU;

    // The bit count is 64 bits kept as two words; n * 8 may carry out of
    // the low one, and n >> 29 is the part of n * 8 above 32 bits.
    const uint32_t bits = length << 3;
    ctx->count[0] += bits;
    if (ctx->count[0] < bits) {
        ++ctx->count[1];
    }
    ctx->count[1] += length >> 29;

    const uint32_t part = 64U - index;
    uint32_t offset = 0;
    if (length >= part) {
        // Complete the waiting block and fold it in, then fold whole blocks
        // straight from the input, without copying them.
        std::memcpy(&ctx->buffer[index], input, part);
        TransformBlocks(ctx->state, ctx->buffer, 1);
        offset = part;

        const uint32_t wholeBlocks = (length - offset) / 64U;
        TransformBlocks(ctx->state, input + offset, wholeBlocks);
        offset += wholeBlocks * 64U;
        index = 0;
    }

    // What is left is shorter than the free room behind `index`: either
    // length < 64 - index, or fewer than 64 bytes with index 0.
    std::memcpy(&ctx->buffer[index], input + offset, length - offset);
}

void Md5Final(unsigned char digest[16], Md5Context* ctx) {
    // The message length, taken before the padding changes it.
    unsigned char bitCount[8];
    StoreLittleEndian32(bitCount, ctx->count[0]);
    StoreLittleEndian32(bitCount + 4, ctx->count[1]);

    // Pad to 56 bytes past a block boundary, so that the 8 count bytes end
    // the last block exactly: 1 to 64 bytes of padding.
    const uint32_t index = (ctx->count[0] >> 3) & 0x3FU;
    const uint32_t padLength = (index < 56U) ? (56U - index) : (120U - index);
    Md5Update(ctx, kPadding, padLength);
    Md5Update(ctx, bitCount, sizeof bitCount);

    for (int i = 0; i < 4; ++i) {
        StoreLittleEndian32(digest + 4 * i, ctx->state[i]);
    }

    WipeBytes(ctx, sizeof *ctx);
}

std::string Md5DigestToHex(const unsigned char digest[16]) {
    static const char kDigits[] = "0123456789abcdef";
    char text[32];
    for (int i = 0; i < 16; ++i) {
        text[2 * i] = kDigits[digest[i] >> 4];
        text[2 * i + 1] = kDigits[digest[i] & 0x0F];
    }
    return std::string(text, sizeof text);
}

std::string Md5HexOfText(const char* text) {
    Md5Context ctx;
    ctx.state[0] = 0x67452301U;
    ctx.state[1] = 0xefcdab89U;
    ctx.state[2] = 0x98badcfeU;
    ctx.state[3] = 0x10325476U;
    ctx.count[0] = 0;
    ctx.count[1] = 0;

    if (text != nullptr) {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
        std::size_t remaining = std::strlen(text);
        // The byte count of Md5Update is 32 bits wide. Any text the library
        // hashes goes in with one call; a longer one would go in pieces,
        // which gives the same digest.
        const std::size_t kMaxPiece = 0x80000000U;
        while (remaining != 0) {
            const std::size_t piece = (remaining < kMaxPiece) ? remaining : kMaxPiece;
            Md5Update(&ctx, bytes, static_cast<uint32_t>(piece));
            bytes += piece;
            remaining -= piece;
        }
    }

    unsigned char digest[16];
    Md5Final(digest, &ctx);
    return Md5DigestToHex(digest);
}
