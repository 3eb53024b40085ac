// A file digest kept inside the file: filled in once under a key, it matches the file as
// written and no longer matches a file changed afterwards (a byte changed, bytes appended,
// the digest moved), a digest computed anew after a change (the code no longer fits it), or
// another key; a file holding a placeholder twice is not filled in.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <sstream>

#include "GADocFileDigest.h"
#include "ProcessSupport.h"

namespace fs = std::filesystem;

namespace {
std::string ReadDigestFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteDigestFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

struct Names {
    std::string length, digest, code;
};

// The three names as the file holds them after the fill.
Names FilledNames(const std::string& bytes) {
    std::smatch length, digest, code;
    EXPECT_TRUE(std::regex_search(bytes, length, std::regex("/FileLength /(L[0-9]{20})")));
    EXPECT_TRUE(std::regex_search(bytes, digest, std::regex("/FileDigest /(D[0-9a-f]{64})")));
    EXPECT_TRUE(std::regex_search(bytes, code, std::regex("/FileCode /(M[0-9a-f]{64})")));
    return {length.size() > 1 ? length[1].str() : "", digest.size() > 1 ? digest[1].str() : "",
            code.size() > 1 ? code[1].str() : ""};
}

const std::string kKey = "k3y of this site: 32 bytes long!";
const std::string kOtherKey = "another site's key, as long too.";

// The SHA-256 (by sha256sum) of the bytes without the 64 digits after each of the names.
std::string OutsideDigestWithout(const fs::path& scratch, std::string bytes, const Names& names) {
    for (const std::string* name : {&names.digest, &names.code}) {
        const size_t at = bytes.find("/" + *name);
        EXPECT_NE(at, std::string::npos);
        bytes.erase(at + 2, 64);
    }
    WriteDigestFile(scratch, bytes);
    const GTestCommandResult sum = RunTestCommand("sha256sum " + ShellQuote(scratch.string()));
    EXPECT_EQ(sum.exitCode, 0);
    return sum.output.substr(0, 64);
}
}  // namespace

TEST(FileDigest, MatchesOnlyTheFileItWasFilledInFor) {
    const fs::path file = fs::path(::testing::TempDir()) / "digest.pdf";
    const std::string body = "%PDF-1.7\n1 0 obj\n<< /FileLength /" + GAFileDigest::LengthPlaceholder() +
                             " /FileDigest /" + GAFileDigest::DigestPlaceholder() + " /FileCode /" +
                             GAFileDigest::CodePlaceholder() + " /Length 0 >>\nstream\n\nendstream\nendobj\n%%EOF\n";
    WriteDigestFile(file, body);
    ASSERT_TRUE(GAFileDigest::Fill(file.string(), kKey));
    const std::string filled = ReadDigestFile(file);
    ASSERT_EQ(filled.size(), body.size());
    const Names names = FilledNames(filled);
    const std::string& length = names.length;
    const std::string& digest = names.digest;
    const std::string& code = names.code;
    EXPECT_EQ(length, "L" + std::string(20 - std::to_string(body.size()).size(), '0') + std::to_string(body.size()));
    // The digest is the SHA-256 of the file but its own digits and the code's.
    EXPECT_EQ(digest.substr(1), OutsideDigestWithout(fs::path(::testing::TempDir()) / "digest.rest", filled, names));

    // A sender who changes the file and computes its length and digest anew, as anyone can.
    const auto forged = [&](std::string b) {
        b.replace(5, 3, "1.4");
        const std::string sum = OutsideDigestWithout(fs::path(::testing::TempDir()) / "forged.rest", b, names);
        return b.replace(b.find(digest) + 1, 64, sum);
    };
    struct Case {
        const char* name;
        std::function<std::string(std::string)> change;
        bool matches;
    } cases[] = {
        {"the file as filled in", [](std::string b) { return b; }, true},
        {"a byte changed and the digest computed anew", forged, false},
        {"the code's bytes changed", [c = code](std::string b) {
             const size_t at = b.find(c);
             b[at + 1] = b[at + 1] == '0' ? '1' : '0';
             return b;
         }, false},
        {"a byte changed", [](std::string b) { return b.replace(5, 3, "1.4"); }, false},
        {"an update appended", [](std::string b) { return b + "2 0 obj\n<< >>\nendobj\n%%EOF\n"; }, false},
        {"the digest's bytes changed", [d = digest](std::string b) {
             const size_t at = b.find(d);
             b[at + 1] = b[at + 1] == '0' ? '1' : '0';
             return b;
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteDigestFile(file, c.change(filled));
        EXPECT_EQ(GAFileDigest::Matches(file.string(), length, digest, code, kKey), c.matches);
        // Under another key nothing matches, the file as filled in included.
        EXPECT_FALSE(GAFileDigest::Matches(file.string(), length, digest, code, kOtherKey));
    }
    // The code stands for the recorded names only: the names of the forged file do not pass.
    const std::string forgedBytes = forged(filled);
    WriteDigestFile(file, forgedBytes);
    const Names forgedNames = FilledNames(forgedBytes);
    EXPECT_FALSE(GAFileDigest::Matches(file.string(), forgedNames.length, forgedNames.digest, forgedNames.code, kKey));
    // The placeholders themselves never match, and two placeholders are not filled in; nor
    // is a file without a key.
    WriteDigestFile(file, body);
    EXPECT_FALSE(GAFileDigest::Matches(file.string(), length, GAFileDigest::DigestPlaceholder(), code, kKey));
    EXPECT_FALSE(GAFileDigest::Matches(file.string(), length, digest, GAFileDigest::CodePlaceholder(), kKey));
    EXPECT_FALSE(GAFileDigest::Fill(file.string(), std::string()));
    EXPECT_EQ(ReadDigestFile(file), body);
    WriteDigestFile(file, body + body);
    EXPECT_FALSE(GAFileDigest::Fill(file.string(), kKey));
    EXPECT_EQ(ReadDigestFile(file), body + body);
    fs::remove(file);
}
