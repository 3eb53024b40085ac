/*
 * Checks pure functions through tables of inputs and expected results, without a connection. The
 * first half covers the path helpers that split, join, normalize and relate server paths. The
 * second half covers how a component result and the last reply become one error id, and how the
 * tracker reads the kind of server from the greeting lines. To cover a new case, add a row to the
 * table concerned.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GNComponentFTP.h"
#include "GNFtpPath.h"

using namespace GNFtpPath;

// A trailing slash is ignored when a folder remains, so "/a/b/" gives "/a" and "b". With nothing
// else to split off, as in "a/" or "/", the whole text is the name. The root folder is "/" with
// either flag.
TEST(FtpPath, FolderAndName) {
    struct Case {
        const char* path;
        const char* folder;
        const char* folderWithSlash;
        const char* name;
    } cases[] = {
        {"/a/b", "/a", "/a/", "b"}, {"/a", "/", "/", "a"}, {"a/", "", "", "a/"}, {"/a/b/", "/a", "/a/", "b"},
        {"", "", "", ""},           {"/", "", "", "/"},    {"x", "", "", "x"},   {"a/b c", "a", "a/", "b c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetFolder(c.path, false), c.folder) << c.path;
        EXPECT_EQ(GetFolder(c.path, true), c.folderWithSlash) << c.path;
        EXPECT_EQ(GetName(c.path), c.name) << c.path;
    }
}

TEST(FtpPath, JoinNormalizeResolveMakeRelative) {
    EXPECT_EQ(Normalize("/a/./b/../c/"), "/a/c");
    // Steps above the root are discarded and the result is made absolute, so both ".." vanish and
    // x ends up under "/".
    EXPECT_EQ(Normalize("../../x"), "/x");
    EXPECT_EQ(Normalize(""), "/");
    EXPECT_EQ(Join("", "x"), "x");
    EXPECT_EQ(Join("/a/", "x"), "/a/x");
    EXPECT_EQ(Join("/a", ""), "/a");
    // An absolute second part replaces the first instead of being appended to it.
    EXPECT_EQ(Join("/a", "/y"), "/y");
    EXPECT_EQ(Resolve("x", "/a"), "/a/x");
    EXPECT_EQ(Resolve("/y", "/a"), "/y");
    EXPECT_EQ(Resolve("..", "/a/b"), "/a");
    EXPECT_TRUE(IsAbsolute("/"));
    EXPECT_FALSE(IsAbsolute("a/"));
    EXPECT_FALSE(IsAbsolute(""));
    struct Case {
        const char* path;
        const char* base;
        const char* relative;
    } cases[] = {
        {"/a/b", "/a/c", "../b"}, {"/a/b", "/a", "b"},       {"/a", "/a", ""},       {"x/y", "/a", "x/y"},
        {"/a/b/", "/a", "b"},     {"/x", "/a/b", "../../x"}, {"/ab", "/a", "../ab"},  // a name that only begins like
                                                                                      // the base is no child of it
    };
    // Whole parts are compared, not characters. From "/a/b" to "/x" nothing is shared, so two
    // steps go up and then x follows; a path that is not absolute comes back unchanged.
    for (const Case& c : cases) EXPECT_EQ(MakeRelative(c.path, c.base), c.relative) << c.path << " " << c.base;
}

// There is always one part more than there are slashes: "a//b/" has three slashes and gives four
// parts.
TEST(FtpPath, SplitKeepsEmptyParts) {
    // Empty parts mark a leading slash (the root), doubled and trailing slashes.
    struct Case {
        const char* path;
        std::vector<std::string> parts;
    } cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"/", {"", ""}},
        {"/a/b", {"", "a", "b"}},
        {"a//b/", {"a", "", "b", ""}},
        {"./..", {".", ".."}},
    };
    for (const Case& c : cases) EXPECT_EQ(Split(c.path), c.parts) << c.path;
}

TEST(FtpErrors, MapFTPErrorTable) {
    using Imp = GNComponentFTPConnectionImp;
    // For result 141 the reply code in the last line decides, and 425 also depends on passive:
    // 10111174 with it, 10111110 without. Result 999 has no id of its own, so kind picks one: 1
    // gives 10111004, while 7 falls through to 10111001.
    struct Case {
        int result;
        int kind;
        const char* last;
        bool passive;
        int32_t id;
    } cases[] = {
        {100, 0, "", false, 10111118},
        {105, 0, "", false, 10111001},
        {10091, 0, "", false, 10111001},
        {142, 0, "", false, 10111111},
        {148, 0, "", false, 10111190},
        {201, 2, "", false, 10111010},
        {301, 0, "", false, 10111135},
        {302, 0, "", false, 10111023},
        {1120, 0, "", false, 10111132},
        {10036, 0, "", false, 10111063},
        {10061, 1, "", false, 10111088},
        {10071, 0, "", false, 10111098},
        {11001, 1, "", false, 10111101},
        {11004, 1, "", false, 10111104},
        {141, 0, "FTP protocol error: 550 No such file", false, 10111027},
        {141, 0, "FTP protocol error: 450 busy", false, 10111027},
        {141, 2, "FTP protocol error: 530 Login incorrect.", false, 10111026},
        {141, 0, "FTP protocol error: 425 Can't open", true, 10111174},
        {141, 0, "FTP protocol error: 425 Can't open", false, 10111110},
        {141, 0, "FTP protocol error: 502 Not implemented", false, 10111031},
        {141, 0, "FTP protocol error: 553 Not allowed", false, 10111052},
        {141, 0, "FTP protocol error: 554 Bad REST", false, 10111203},
        {141, 0, "", false, 10111110},
        {999, 1, "", false, 10111004},
        {999, 2, "", false, 10111026},
        {999, 3, "", false, 10111057},
        {999, 4, "", false, 10111035},
        {999, 5, "", false, 10111006},
        {999, 7, "", false, 10111001},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Imp::MapFTPError(c.result, c.kind, false, c.last, c.passive), c.id) << c.result << " " << c.last;
    EXPECT_EQ(Imp::MapFTPError(0, 0, true, "", false), 10111172) << "every result while aborted";
    // Without the abort flag this call would give 10111026 for the 530 reply; the flag outranks
    // both the reply and the kind.
    EXPECT_EQ(Imp::MapFTPError(141, 2, true, "FTP protocol error: 530 x", false), 10111172);
}

TEST(FtpErrors, ServerKindFromTheGreeting) {
    // The value -2 means that no 220 line has been seen yet, -1 that the greeting named no known
    // product. Upper and lower case are not told apart.
    struct Case {
        std::vector<const char*> lines;
        int32_t kind;
    } cases[] = {
        {{"220 Microsoft FTP Service"}, 3},
        {{"220 MICROSOFT ftp SERVICE ready"}, 3},
        {{"220---------- Welcome to Pure-FTPd [privsep] [TLS] ----------"}, 1},
        {{"220 Cerberus FTP Server"}, 0},
        {{"220 Rumpus ready"}, 2},
        {{"220 pyftpdlib 1.5.7 ready."}, -1},
        {{"331 Username ok", "220 Pure-FTPd"}, 1},    // only a 220 line counts
        {{"220 plain server", "220 Pure-FTPd"}, -1},  // only the first 220 line counts
        {{}, -2},
    };
    for (const Case& c : cases) {
        // The first 220 line settles the kind for good, so each case needs its own tracker.
        ServerIDTracker tracker;
        for (const char* line : c.lines) tracker.LogLine(line);
        EXPECT_EQ(tracker.GetKind(), c.kind) << (c.lines.empty() ? "" : c.lines.back());
    }
}
