#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GMD5Digest.h"
#include "ProcessSupport.h"
#include "OutsideJudges.h"

namespace {
std::string Hex(const GBuffer& b) {
    return GHexEncode(b, true).Str();
}
}  // namespace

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
