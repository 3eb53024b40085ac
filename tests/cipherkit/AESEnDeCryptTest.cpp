/*
 * Runs the AES stream in CBC mode by pulling whole inputs through it with ReadAll. Ciphertext from
 * one pass is fed back for the other direction, and one case compares it with the output of the
 * openssl tool. The stream takes ownership of its source, so Crypt wraps the input in a new memory
 * stream on each call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GAESEnDeCrypt.h"
#include "GCipherkitLayer.h"
#include "GException.h"
#include "ProcessSupport.h"
#include "OutsideJudges.h"

namespace {
const GBuffer kKey("0123456789abcdef");

GBuffer Crypt(const GBuffer& input, int direction, const GBuffer& key = kKey) {
    GAESEnDeCrypt stream(std::make_unique<GMemoryInStream>(input), key, direction, GAESEnDeCrypt::kModeCBC);
    return stream.ReadAll();
}

// 131 is odd, so the bytes (7, 138, 13, ...) run through 256 different values before they repeat.
GBuffer Sample(size_t size) {
    std::string s;
    for (size_t i = 0; i < size; ++i) s.push_back(static_cast<char>((i * 131 + 7) & 0xFF));
    return GBuffer(s);
}
}  // namespace

TEST(GAESEnDeCrypt, RoundTripsEveryLengthAroundBlockBoundaries) {
    for (size_t size : {0u, 1u, 15u, 16u, 17u, 4095u, 4096u, 10000u}) {
        GBuffer plain = Sample(size);
        GBuffer cipher = Crypt(plain, GAESEnDeCrypt::kEncrypt);
        // Padding adds 1 to 16 bytes, so 15 bytes give 16, while 16 give 32 and empty input gives
        // 16.
        EXPECT_EQ(cipher.GetSize(), (size / 16 + 1) * 16) << size;
        EXPECT_EQ(Crypt(cipher, GAESEnDeCrypt::kDecrypt), plain) << size;
    }
}

TEST(GAESEnDeCrypt, ResetAndCloneRepeatTheSameOutput) {
    GAESEnDeCrypt stream(std::make_unique<GMemoryInStream>(Sample(100)), kKey, 0, 1);
    GBuffer first = stream.ReadAll();
    ASSERT_TRUE(stream.Reset());
    EXPECT_EQ(stream.ReadAll(), first);
    // The clone is taken after the stream was read to its end, yet must deliver everything from
    // the start.
    auto clone = stream.Clone();
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->ReadAll(), first);
}

TEST(GAESEnDeCrypt, WrongKeyOrDamagedDataFailsWithGException) {
    GBuffer cipher = Crypt(Sample(64), GAESEnDeCrypt::kEncrypt);
    // A wrong key almost always gives bad padding; if it happens to pass, the data differs.
    try {
        EXPECT_NE(Crypt(cipher, GAESEnDeCrypt::kDecrypt, GBuffer("fedcba9876543210")), Sample(64));
    } catch (const GException& e) {
        EXPECT_EQ(e.GetExceptionID(), kGErrBadFormat);
    }
    // 64 bytes encrypt to 80; cutting to 77 leaves an incomplete last block.
    GBuffer truncated = cipher.SubBuffer(0, cipher.GetSize() - 3);
    EXPECT_THROW(Crypt(truncated, GAESEnDeCrypt::kDecrypt), GException);
}

TEST(GAESEnDeCrypt, RejectsBadArguments) {
    // Each line spoils one argument: the key length, the direction, then the IV length.
    EXPECT_THROW(GAESEnDeCrypt(std::make_unique<GMemoryInStream>(GBuffer("x")), GBuffer("short"), 0, 1), GException);
    EXPECT_THROW(GAESEnDeCrypt(std::make_unique<GMemoryInStream>(GBuffer("x")), kKey, 2, 1), GException);
    EXPECT_THROW(GAESEnDeCrypt(std::make_unique<GMemoryInStream>(GBuffer("x")), kKey, 0, 1, GBuffer("iv")), GException);
}

TEST(GAESEnDeCrypt, AgreesWithOpensslCommandLine) {
    RequireTools("openssl");
    GCipherkitLayer::Initialize();
    GBuffer plain = Sample(1000);
    auto dir = std::filesystem::temp_directory_path();
    auto in = dir / "cipherkit_plain.bin";
    // The unnamed stream is destroyed with this statement, which flushes and closes the file
    // before openssl reads it.
    std::ofstream(in, std::ios::binary) << plain.Str();
    const std::string keyHex = GHexEncode(kKey, true).Str();
    auto result = RunTestCommand("openssl enc -aes-128-cbc -K " + keyHex +
                                 " -iv 00000000000000000000000000000000 -in " + ShellQuote(in.string()));
    // Removed before the assertion, which would leave the test on failure and the file behind.
    std::filesystem::remove(in);
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, Crypt(plain, GAESEnDeCrypt::kEncrypt).Str());
    GCipherkitLayer::Finalize();
    GCipherkitLayer::Finalize();  // a stop without a start does nothing
    EXPECT_FALSE(GCipherkitLayer::IsInitialized());
}
