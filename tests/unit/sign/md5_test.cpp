// Tests of the library's MD5 digest. OpenSSL serves as the reference
// implementation here, and only here: the library itself does not use it.
#include "sign/md5.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

void StartContext(Md5Context* ctx) {
    ctx->state[0] = 0x67452301U;
    ctx->state[1] = 0xefcdab89U;
    ctx->state[2] = 0x98badcfeU;
    ctx->state[3] = 0x10325476U;
    ctx->count[0] = 0;
    ctx->count[1] = 0;
}

// Hex text built independently of Md5DigestToHex, so that a fault there
// cannot hide in both sides of a comparison.
std::string ReferenceHex(const unsigned char* digest, std::size_t size) {
    std::string text;
    char pair[3];
    for (std::size_t i = 0; i < size; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        text += pair;
    }
    return text;
}

std::string OpenSslMd5Hex(const unsigned char* data, std::size_t size) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    if (EVP_Digest(data, size, digest, &digestSize, EVP_md5(), nullptr) != 1 ||
        digestSize != 16) {
        ADD_FAILURE() << "OpenSSL MD5 failed";
        return std::string();
    }
    return ReferenceHex(digest, digestSize);
}

std::string OpenSslMd5Hex(const Bytes& data) { return OpenSslMd5Hex(data.data(), data.size()); }

// Digest of `data` fed to Md5Update in pieces whose sizes cycle through
// `pieces`; an empty `pieces` means one call with everything.
std::string OurMd5Hex(const Bytes& data, const std::vector<uint32_t>& pieces = {}) {
    Md5Context ctx;
    StartContext(&ctx);
    if (pieces.empty()) {
        Md5Update(&ctx, data.data(), static_cast<uint32_t>(data.size()));
    } else {
        std::size_t offset = 0;
        std::size_t next = 0;
        while (offset < data.size()) {
            std::size_t piece = pieces[next++ % pieces.size()];
            if (piece > data.size() - offset) {
                piece = data.size() - offset;
            }
            Md5Update(&ctx, data.data() + offset, static_cast<uint32_t>(piece));
            offset += piece;
        }
    }
    unsigned char digest[16];
    Md5Final(digest, &ctx);
    return ReferenceHex(digest, sizeof digest);
}

// Deterministic bytes; with `textSafe` none of them is zero, so the result
// can also go through Md5HexOfText as a text.
Bytes PatternBytes(std::size_t size, bool textSafe) {
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char value = static_cast<unsigned char>((i * 131U + 7U) ^ (i >> 8));
        data[i] = (textSafe && value == 0) ? 0x5A : value;
    }
    return data;
}

std::string AsText(const Bytes& data) {
    return std::string(reinterpret_cast<const char*>(data.data()), data.size());
}

std::string DigestOfState(const Md5Context& ctx) {
    unsigned char digest[16];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            digest[4 * i + j] = static_cast<unsigned char>(ctx.state[i] >> (8 * j));
        }
    }
    return ReferenceHex(digest, sizeof digest);
}

TEST(Md5Test, Rfc1321TestSuite) {
    struct Case {
        const char* text;
        const char* hex;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890"
         "1234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Md5HexOfText(c.text), c.hex);
    }
}

TEST(Md5Test, NullTextIsTheEmptyText) {
    EXPECT_EQ(Md5HexOfText(nullptr), "d41d8cd98f00b204e9800998ecf8427e");
}

// Lengths around the block and padding boundaries: 55 bytes leave room for
// the bit count in the same block, 56 to 63 need a second one, 64 is one
// whole block from the input plus a padding block.
TEST(Md5Test, LengthsAroundBlockBoundariesMatchOpenSsl) {
    const std::size_t lengths[] = {0,   1,   55,  56,  57,   63,   64,   65,
                                   119, 120, 127, 128, 129,  191,  1000, 4103};
    for (std::size_t length : lengths) {
        SCOPED_TRACE(length);
        const Bytes data = PatternBytes(length, true);
        const std::string expected = OpenSslMd5Hex(data);
        EXPECT_EQ(OurMd5Hex(data), expected);
        EXPECT_EQ(Md5HexOfText(AsText(data).c_str()), expected);
    }
}

TEST(Md5Test, PiecewiseUpdatesGiveTheOneCallDigest) {
    const Bytes data = PatternBytes(1031, false);
    const std::string oneCall = OurMd5Hex(data);
    ASSERT_EQ(oneCall, OpenSslMd5Hex(data));

    const std::vector<std::vector<uint32_t>> piecePatterns = {
        {1},          // byte by byte
        {63},         // always one short of a block
        {64},         // exactly one block per call
        {65},         // one past a block
        {7, 13, 100}, // odd sizes ending in the middle of blocks
        {0, 5, 0, 59},  // empty calls in between
        {55, 9, 200}, // fill up to the count position, then to the boundary
        {1030, 1},    // all but the last byte, then the last byte
    };
    for (const std::vector<uint32_t>& pieces : piecePatterns) {
        std::string name;
        for (uint32_t piece : pieces) {
            name += std::to_string(piece) + " ";
        }
        SCOPED_TRACE("pieces: " + name);
        EXPECT_EQ(OurMd5Hex(data, pieces), oneCall);
    }
}

TEST(Md5Test, ContextIsAllZeroAfterFinal) {
    const std::size_t lengths[] = {0, 3, 56, 64, 100};
    for (std::size_t length : lengths) {
        SCOPED_TRACE(length);
        Md5Context ctx;
        std::memset(&ctx, 0xA5, sizeof ctx);  // no zero byte to begin with
        StartContext(&ctx);
        const Bytes data = PatternBytes(length, false);
        Md5Update(&ctx, data.data(), static_cast<uint32_t>(data.size()));
        unsigned char digest[16];
        Md5Final(digest, &ctx);

        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&ctx);
        for (std::size_t i = 0; i < sizeof ctx; ++i) {
            ASSERT_EQ(bytes[i], 0) << "context byte " << i;
        }
        EXPECT_EQ(ReferenceHex(digest, sizeof digest), OpenSslMd5Hex(data));
    }
}

TEST(Md5Test, ContextLayoutIsStateCountBuffer) {
    EXPECT_EQ(offsetof(Md5Context, state), 0U);
    EXPECT_EQ(offsetof(Md5Context, count), 16U);
    EXPECT_EQ(offsetof(Md5Context, buffer), 24U);
    EXPECT_EQ(sizeof(Md5Context), 88U);
}

TEST(Md5Test, UpdateCountsBitsWithCarryIntoTheHighWord) {
    Md5Context ctx;
    StartContext(&ctx);
    const Bytes data = PatternBytes(200, false);

    Md5Update(&ctx, data.data(), 3);
    EXPECT_EQ(ctx.count[0], 24U);
    EXPECT_EQ(ctx.count[1], 0U);
    EXPECT_EQ(std::memcmp(ctx.buffer, data.data(), 3), 0);

    // 2^32 - 512 bits so far (a whole number of blocks): 64 more bytes make
    // exactly 2^32 bits.
    StartContext(&ctx);
    ctx.count[0] = 0xFFFFFE00U;
    Md5Update(&ctx, data.data(), 64);
    EXPECT_EQ(ctx.count[0], 0U);
    EXPECT_EQ(ctx.count[1], 1U);

    // A length of 0 changes nothing and does not read the input.
    Md5Update(&ctx, nullptr, 0);
    EXPECT_EQ(ctx.count[0], 0U);
    EXPECT_EQ(ctx.count[1], 1U);
}

// Md5Transform on a block padded by hand gives the RFC digest of "abc".
TEST(Md5Test, TransformOfAPaddedBlock) {
    unsigned char block[64] = {'a', 'b', 'c', 0x80};
    block[56] = 24;  // bit count, low byte first
    Md5Context ctx;
    StartContext(&ctx);
    std::memset(ctx.buffer, 0x11, sizeof ctx.buffer);
    Md5Transform(&ctx, block);
    EXPECT_EQ(DigestOfState(ctx), "900150983cd24fb0d6963f7d28e17f72");
    // Only the chaining value changes.
    EXPECT_EQ(ctx.count[0], 0U);
    EXPECT_EQ(ctx.count[1], 0U);
    EXPECT_EQ(ctx.buffer[0], 0x11);
    EXPECT_EQ(ctx.buffer[63], 0x11);
}

// Final writes the count low word first, each word least significant byte
// first: a count of exactly 2^32 bits pads to 0x80, 55 zeros, then
// 00 00 00 00 01 00 00 00.
TEST(Md5Test, FinalEncodesTheHighCountWord) {
    Md5Context ctx;
    StartContext(&ctx);
    ctx.count[1] = 1;
    unsigned char digest[16];
    Md5Final(digest, &ctx);

    unsigned char block[64] = {0x80};
    block[60] = 1;
    Md5Context byHand;
    StartContext(&byHand);
    Md5Transform(&byHand, block);
    EXPECT_EQ(ReferenceHex(digest, sizeof digest), DigestOfState(byHand));
}

TEST(Md5Test, DigestToHexKeepsLeadingZeros) {
    struct Case {
        unsigned char digest[16];
        const char* hex;
    };
    const Case cases[] = {
        {{0x00, 0x0a, 0x01, 0x10, 0xff, 0xa0, 0x0f, 0xf0, 0x00, 0x00, 0x09, 0x90, 0xab, 0xcd,
          0xef, 0x12},
         "000a0110ffa00ff000000990abcdef12"},
        {{0}, "00000000000000000000000000000000"},
        {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
          0xff, 0xff},
         "ffffffffffffffffffffffffffffffff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(Md5DigestToHex(c.digest), c.hex);
    }
}

TEST(Md5Test, DigestToHexOfEveryByteValue) {
    for (int value = 0; value < 256; ++value) {
        unsigned char digest[16];
        for (int i = 0; i < 16; ++i) {
            digest[i] = static_cast<unsigned char>(value ^ (i * 17));
        }
        const std::string hex = Md5DigestToHex(digest);
        ASSERT_EQ(hex.size(), 32U);
        EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos) << hex;
        EXPECT_EQ(hex, ReferenceHex(digest, sizeof digest));
    }
}

TEST(Md5Test, RandomInputsMatchOpenSsl) {
    std::mt19937 random(20240611U);
    std::uniform_int_distribution<int> lengthOf(0, 300);
    std::uniform_int_distribution<int> byteOf(0, 255);
    std::uniform_int_distribution<int> pieceOf(1, 80);
    for (int round = 0; round < 3000; ++round) {
        Bytes data(static_cast<std::size_t>(lengthOf(random)));
        for (unsigned char& byte : data) {
            byte = static_cast<unsigned char>(byteOf(random));
        }
        const std::string expected = OpenSslMd5Hex(data);
        ASSERT_EQ(OurMd5Hex(data), expected) << "round " << round << ", length " << data.size();
        const std::vector<uint32_t> pieces = {static_cast<uint32_t>(pieceOf(random)),
                                              static_cast<uint32_t>(pieceOf(random))};
        ASSERT_EQ(OurMd5Hex(data, pieces), expected) << "round " << round << " in pieces";

        // The same bytes as a text, with zeros made non-zero.
        for (unsigned char& byte : data) {
            if (byte == 0) {
                byte = 1;
            }
        }
        ASSERT_EQ(Md5HexOfText(AsText(data).c_str()), OpenSslMd5Hex(data)) << "round " << round;
    }
}

TEST(Md5Test, SeveralMegabytesMatchOpenSsl) {
    const std::size_t size = 5 * 1024 * 1024 + 333;
    const Bytes data = PatternBytes(size, true);
    const std::string expected = OpenSslMd5Hex(data);
    EXPECT_EQ(OurMd5Hex(data), expected);
    EXPECT_EQ(OurMd5Hex(data, {4093, 65536, 1}), expected);
    EXPECT_EQ(Md5HexOfText(AsText(data).c_str()), expected);
}

}  // namespace
