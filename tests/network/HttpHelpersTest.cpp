// The HTTP client's pure helpers (error mapping, status line, form strings, progress) and
// the resume bookkeeping on files in a folder of the test's own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "GNComponentHTTP.h"
#include "GNComponentHTTPResumer.h"
#include "NetworkTestSupport.h"

namespace fs = std::filesystem;

namespace {
namespace TARVEX_UNITY_ID {

using nettest::ReadBytes;
using nettest::WriteBytes;

// One row of the mapping table: code and state are the two arguments, id is the message id
// expected back.
struct MapCase {
    int32_t code, state, id;
};

// The state matters only for some codes: 301 gives 10111016 with state 5 but 10111010 with states
// 3 and 1. Several codes may share an id, as 135 and 10035 do. The last entries, 10035 + 37 =
// 10072, 271 and 1, all expect 10111001, so a new mapping must leave that result for codes like
// these.
TEST(HttpErrorMapping, ComponentCodesGiveTheirMessageIds) {
    const MapCase cases[] = {
        {100, 3, 10111118},   {101, 3, 10111109},        {102, 3, 10111003},   {107, 3, 10111122},
        {1119, 3, 10111122},  {118, 3, 10111105},        {135, 3, 10111062},   {10035, 3, 10111062},
        {151, 1, 10111145},   {153, 3, 10111107},        {155, 3, 10111117},   {201, 3, 10111010},
        {301, 5, 10111016},   {301, 3, 10111010},        {301, 1, 10111010},   {302, 2, 10111119},
        {303, 3, 10111188},   {1120, 3, 10111132},       {10004, 3, 10111116}, {10022, 3, 10111030},
        {10036, 3, 10111063}, {10060, 3, 10111087},      {10061, 3, 10111088}, {10071, 3, 10111098},
        {10091, 3, 10111144}, {10093, 3, 10111100},      {11001, 3, 10111101}, {11004, 3, 10111104},
        {11005, 3, 10111001}, {10035 + 37, 3, 10111001}, {271, 3, 10111001},   {1, 3, 10111001},
    };
    for (const MapCase& c : cases)
        EXPECT_EQ(MapHTTPErrorCode(c.code, c.state), c.id) << "code " << c.code << " state " << c.state;
}

// The number is taken from between the brackets wherever they stand in the text, so a prefix such
// as "socket: " does no harm. The wording can outweigh the number: "Operation would block" gives
// 135 although its brackets hold 10061. Missing, reversed or unclosed brackets and a bracketed
// word give 0.
TEST(HttpErrorMapping, ResultFromLastErrorText) {
    const std::pair<const char*, int32_t> cases[] = {
        {"[10061] Connection refused", 10061},
        {"socket: [11001] lookup", 11001},
        {"Operation would block [10061]", 135},
        {"no brackets here", 0},
        {"[abc] not a number", 0},
        {"] before [ only", 0},
        {"[", 0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ResultFromErrorText(c.first), c.second) << c.first;
}

// The outputs start with values no good line would give, so a parser that returns true without
// filling them is noticed. The version loses a trailing zero: "HTTP/1.0" is expected as "1", while
// "HTTP/1.1" stays "1.1".
TEST(HttpStatusLine, ParsesVersionCodeAndReason) {
    GString version("v"), reason("r");
    int32_t code = -7;
    EXPECT_TRUE(ParseStatusLine(GBuffer("HTTP/1.1 404 Not Found"), version, code, reason));
    EXPECT_EQ(version.GetUTF8(), "1.1");
    EXPECT_EQ(code, 404);
    EXPECT_EQ(reason.GetUTF8(), "Not Found");
    EXPECT_TRUE(ParseStatusLine(GBuffer("HTTP/1.0 200 OK"), version, code, reason));
    EXPECT_EQ(version.GetUTF8(), "1");
    EXPECT_EQ(code, 200);

    // Each line breaks one rule: no text at all, version 0.9, codes above and below the accepted
    // range (700 and 99), no reason, a reason of "*", another protocol, and a version that is no
    // number.
    const char* refused[] = {"",
                             "HTTP/0.9 200 OK",
                             "HTTP/1.1 700 X",
                             "HTTP/1.1 99 Low",
                             "HTTP/1.1 200",
                             "HTTP/1.1 200 *",
                             "FTP/1.1 200 OK",
                             "HTTP/x 200 OK"};
    // The outputs are made anew for each line, so a refused line that overwrites one of them
    // cannot hide behind the pass before it. A refusal must leave version, code and reason as the
    // caller had them.
    for (const char* line : refused) {
        GString v("keep"), r("keep");
        int32_t c = -1;
        EXPECT_FALSE(ParseStatusLine(GBuffer(line), v, c, r)) << line;
        EXPECT_EQ(v.GetUTF8(), "keep") << line;
        EXPECT_EQ(r.GetUTF8(), "keep") << line;
        EXPECT_EQ(c, -1) << line;
    }
}

// Keys and values are joined as they are: the space in "b c" and the & in "2&" come out unchanged.
// A caller whose values may hold separators has to encode them before the call. No pairs give an
// empty string, and a single pair gets no trailing &.
TEST(HttpFormString, JoinsPairsWithoutEncoding) {
    EXPECT_EQ(BuildFormString({}).Str(), "");
    EXPECT_EQ(BuildFormString({{GBuffer("a"), GBuffer("1")}}).Str(), "a=1");
    EXPECT_EQ(BuildFormString({{GBuffer("a"), GBuffer("1")}, {GBuffer("b c"), GBuffer("2&")}}).Str(), "a=1&b c=2&");
}

// The result is the first value plus the given percent of the room up to the second, with the
// fraction cut off. From 25 to 100 the room is 75, and 50 percent of it is 37.5, so 25 + 37 = 62.
// The rows with 2147483647 need a product wider than 32 bits, since 2147483647 * 50 does not fit.
TEST(HttpProgress, ValueFromPercent) {
    EXPECT_EQ(GNProgressValue(0, 2147483647, 50), 1073741823);
    EXPECT_EQ(GNProgressValue(0, 2147483647, 100), 2147483647);
    EXPECT_EQ(GNProgressValue(25, 100, 50), 25 + 37);
    EXPECT_EQ(GNProgressValue(100, 100, 30), 130) << "no room left: the percent is added";
    EXPECT_EQ(GNProgressValue(0, 0, 40), 40);
}

// ---- the resume bookkeeping ----

class HttpResumer : public ::testing::Test {
protected:
    // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
    // array and not a pointer to a literal. A fatal failure here keeps the test body from running
    // without a folder.
    void SetUp() override {
        char pattern[] = "/tmp/httpresumeXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fFolder = pattern;
    }
    void TearDown() override { fs::remove_all(fFolder); }
    // Counts the entries directly in the folder; a download with its partial file and its info
    // file makes 2.
    size_t FileCount() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(fFolder), fs::directory_iterator()));
    }
    // An earlier download of `url`: a partial file with `have` bytes and its info file.
    fs::path Earlier(const std::string& url, const std::string& length, size_t have) {
        // Both files share one stem, which is how the info is tied to its partial file. The name
        // is fixed, so a second call within a test reuses the same pair.
        fs::path partial = fFolder / "HTTPDownload_abc123";
        WriteBytes(partial, std::string(have, 'p'));
        WriteBytes(fFolder / "HTTPDownload_abc123.txt", url + "\r\n" + length);
        return partial;
    }
    fs::path fFolder;
};

TEST_F(HttpResumer, NewDownloadMakesAPartialFileAndWritesItsInfo) {
    GBuffer url("http://h/a?x=1");
    {
        // The inner scope ends the resumer before the last count, so that count shows what its
        // destructor leaves behind.
        GNComponentHTTPResumer r(GPathName(fFolder), url);
        EXPECT_FALSE(r.IsResuming());
        ASSERT_FALSE(r.GetPartialFile().IsEmpty());
        EXPECT_EQ(r.GetPartialFile().GetLeaf().GetUTF8().rfind("HTTPDownload_", 0), 0u);
        EXPECT_TRUE(fs::exists(r.GetPartialFile().Path()));
        // Filled beforehand, so that the empty range below proves CheckResume clears it. True with
        // an empty range means the whole file is to be requested.
        GBuffer range("junk");
        EXPECT_TRUE(r.CheckResume(GNHTTPHeaders(), range));
        EXPECT_TRUE(range.IsEmpty());
        GNHTTPHeaders headers;
        headers.Set(GBuffer("Content-Length"), GBuffer("4000"));
        r.WriteInfo(headers);
        fs::path info = r.GetPartialFile().Path();
        info.replace_extension(".txt");
        EXPECT_EQ(ReadBytes(info), "http://h/a?x=1\r\n4000");
        EXPECT_EQ(r.Append("abc", 3), 3);
        EXPECT_EQ(FileCount(), 2u);
    }
    EXPECT_EQ(FileCount(), 2u) << "an unfinished download with an info file stays";
}

// Without a known length there is nothing to compare on a later attempt, so the destructor drops
// the partial file even though it already holds 3 bytes.
TEST_F(HttpResumer, WithoutInfoAnUnfinishedPartialFileIsRemoved) {
    {
        GNComponentHTTPResumer r(GPathName(fFolder), GBuffer("http://h/a"));
        r.WriteInfo(GNHTTPHeaders());  // no Content-Length: no info file
        EXPECT_EQ(r.Append("abc", 3), 3);
    }
    EXPECT_EQ(FileCount(), 0u);
}

// The constructor finds the earlier pair by its URL. With 1000 of 4000 bytes present, CheckResume
// gives the open range "1000-" and the percent is 1000 * 100 / 4000 = 25.
TEST_F(HttpResumer, EarlierPartialDownloadIsContinuedFromItsLength) {
    fs::path partial = Earlier("http://h/a", "4000", 1000);
    GNComponentHTTPResumer r(GPathName(fFolder), GBuffer("http://h/a"));
    ASSERT_TRUE(r.IsResuming());
    EXPECT_EQ(r.GetPartialFile().Path(), partial);
    GNHTTPHeaders headers;
    headers.Set(GBuffer("Content-Length"), GBuffer("4000"));
    GBuffer range;
    EXPECT_TRUE(r.CheckResume(headers, range));
    EXPECT_EQ(range.Str(), "1000-");
    EXPECT_EQ(r.GetResumedPercent(), 25);
    // The continued body announces the rest; the info keeps the whole length.
    GNHTTPHeaders rest;
    // Both ends of 1000-3999 count, so the rest is 3000 bytes. The whole length is the 4000 after
    // the slash; storing 3000 instead would make the next attempt look like a changed file.
    rest.Set(GBuffer("Content-Length"), GBuffer("3000"));
    rest.Set(GBuffer("Content-Range"), GBuffer("bytes 1000-3999/4000"));
    r.WriteInfo(rest);
    EXPECT_EQ(ReadBytes(fFolder / "HTTPDownload_abc123.txt"), "http://h/a\r\n4000");
    // The new bytes must land behind the 1000 old ones. Finish then puts the file under its local
    // name and leaves neither partial nor info file; it succeeds here with 1002 bytes, so it does
    // not compare against the announced 4000.
    EXPECT_EQ(r.Append("xy", 2), 2);
    fs::path local = fFolder / "out.bin";
    EXPECT_TRUE(r.Finish(GPathName(local)));
    EXPECT_EQ(ReadBytes(local), std::string(1000, 'p') + "xy");
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_FALSE(fs::exists(fFolder / "HTTPDownload_abc123.txt"));
}

// False from CheckResume means that nothing is left to fetch: the 4000 bytes present equal the
// announced length.
TEST_F(HttpResumer, CompletePartialFileNeedsNoRequest) {
    Earlier("http://h/a", "4000", 4000);
    GNComponentHTTPResumer r(GPathName(fFolder), GBuffer("http://h/a"));
    GNHTTPHeaders headers;
    headers.Set(GBuffer("Content-Length"), GBuffer("4000"));
    GBuffer range;
    EXPECT_FALSE(r.CheckResume(headers, range));
    EXPECT_EQ(r.GetResumedPercent(), 100);
}

TEST_F(HttpResumer, ChangedOrMissingLengthStartsAgain) {
    // A braced list in a range for needs one element type, and a bare nullptr would have a type of
    // its own, hence the casts. The null entry stands for a response without Content-Length.
    for (const char* announced : {static_cast<const char*>("5000"), static_cast<const char*>(nullptr)}) {
        fs::path partial = Earlier("http://h/a", "4000", 1000);
        GNComponentHTTPResumer r(GPathName(fFolder), GBuffer("http://h/a"));
        ASSERT_TRUE(r.IsResuming());
        GNHTTPHeaders headers;
        if (announced) headers.Set(GBuffer("Content-Length"), GBuffer(announced));
        GBuffer range("x");
        // Old bytes may not be joined to a file of another or unknown length. The resumer
        // therefore deletes the old pair, leaves the resuming state and goes on with a new, empty
        // partial file, while the answer stays true because a request is still needed.
        EXPECT_TRUE(r.CheckResume(headers, range));
        EXPECT_TRUE(range.IsEmpty());
        EXPECT_FALSE(r.IsResuming());
        EXPECT_FALSE(fs::exists(partial));
        EXPECT_FALSE(fs::exists(fFolder / "HTTPDownload_abc123.txt"));
        EXPECT_TRUE(fs::exists(r.GetPartialFile().Path())) << "a new partial file";
        EXPECT_EQ(fs::file_size(r.GetPartialFile().Path()), 0u);
    }
}

TEST_F(HttpResumer, InfoOfAnotherURLIsNoMatch) {
    Earlier("http://h/a?x=1", "4000", 1000);
    Earlier("http://h/a", "", 0);  // replaced below by a one-line info
    WriteBytes(fFolder / "HTTPDownload_abc123.txt", "http://h/a?x=1\r\n4000");
    // The two URLs differ only in the query value, so the match has to cover the whole URL;
    // comparing up to the question mark would continue the wrong file.
    GNComponentHTTPResumer r(GPathName(fFolder), GBuffer("http://h/a?x=2"));
    EXPECT_FALSE(r.IsResuming());
    WriteBytes(fFolder / "HTTPDownload_one.txt", "http://h/b");
    GNComponentHTTPResumer single(GPathName(fFolder), GBuffer("http://h/b"));
    EXPECT_FALSE(single.IsResuming()) << "an info file without its length is no match";
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
