#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GCryptoLibrary.h"
#include "GMD5Digest.h"
#include "ProcessSupport.h"
#include "OutsideJudges.h"

namespace {
std::string Hex(const GBuffer& b) {
    return GHexEncode(b, true).Str();
}
}  // namespace

// The crypto library costs a process start nothing until something digests (every test case
// runs in a process of its own).
TEST(GMD5Digest, CryptoLibraryIsLoadedByTheFirstDigest) {
    EXPECT_FALSE(GCryptoLibrary::IsLoaded());
    GMD5Digest digest;
    EXPECT_TRUE(GCryptoLibrary::IsLoaded());
    digest.Update(GBuffer("abc"));
    EXPECT_EQ(Hex(digest.Finish()), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(&GCryptoLibrary::Get(), &GCryptoLibrary::Get());
}

TEST(GMD5Digest, KnownDigests) {
    EXPECT_EQ(Hex(GMD5Digest::DigestToBuffer(GBuffer(""))), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Hex(GMD5Digest::DigestToBuffer(GBuffer("abc"))), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(GMD5Digest, IncrementalEqualsWholeAndIsReusable) {
    GMD5Digest digest;
    digest.Update(GBuffer("a"));
    digest.Update(GBuffer("bc"));
    EXPECT_EQ(Hex(digest.Finish()), "900150983cd24fb0d6963f7d28e17f72");
    digest.Update(GBuffer(""));
    EXPECT_EQ(Hex(digest.Finish()), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(GMD5Digest, AgreesWithOpensslOnBinaryData) {
    RequireTools("openssl");
    std::string data;
    for (int i = 0; i < 3000; ++i) data.push_back(static_cast<char>((i * 37) & 0xFF));
    auto path = std::filesystem::temp_directory_path() / "digestkit_md5_input.bin";
    std::ofstream(path, std::ios::binary) << data;
    auto result = RunTestCommand("openssl dgst -md5 -r " + ShellQuote(path.string()));
    std::filesystem::remove(path);
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output.substr(0, 32), Hex(GMD5Digest::DigestToBuffer(GBuffer(data))));
}
