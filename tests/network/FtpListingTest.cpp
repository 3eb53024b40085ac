/*
 * Feeds hand-built component events into GNComponentMyFTP and checks what comes out, with no
 * server involved. Listing events gather as records, short names can correct them, and
 * DeliverEntries turns the result into a GNFtpItemTable. Trail and transfer events go straight to
 * whichever log listener or progressor is attached at that moment, so attaching, detaching and
 * completing are part of what is checked. The fixture loads the network library before each test
 * body creates a component and unloads it after that component is gone.
 */
#include <gtest/gtest.h>

#include "GNComponentFTP.h"
#include "GNException.h"
#include "GNNetworkLayer.h"
#include "GProgress.h"

namespace {
namespace TARVEX_UNITY_ID {
// A wrapper over the real component, fed with listing events directly.
struct FtpListing : ::testing::Test {
    void SetUp() override { LoadNetworkLibrary(GPathName(TARVEX_NET_LIBRARY_DIR)); }
    void TearDown() override { UnloadNetworkLibrary(); }

    // The entry only points into the arguments, and even the size is the address of a parameter.
    // All of it is gone once Feed returns, so the component has to copy what it wants to keep.
    static void Feed(GNComponentMyFTP& ftp, const std::string& line, const std::string& name, bool dir, int64_t size,
                     const std::string& time) {
        NetCompFtpDirEntry e{line.c_str(), name.c_str(), dir ? 1 : 0, &size, time.c_str()};
        ftp.ParseListingEntry(e);
    }
    // A short listing carries names alone: the line and the name are the same text, the size
    // pointer is null and the time is empty.
    static void Short(GNComponentMyFTP& ftp, const std::string& name) {
        NetCompFtpDirEntry e{name.c_str(), name.c_str(), 0, nullptr, ""};
        ftp.CollectShortName(e);
    }
    // Keeps the table's order, so a comparison checks the sequence of the entries as well as the
    // set.
    static std::vector<std::string> Names(const GNFtpItemTable& t) {
        std::vector<std::string> names;
        for (size_t i = 0; i < t.GetItems().GetCount(); ++i) names.push_back(t.GetItems()[i].name);
        return names;
    }
};

struct LogLines : GNFtpConnectionLog {
    std::vector<std::string> lines;
    void LogLine(const char* text) override { lines.push_back(text); }
};
}  // namespace TARVEX_UNITY_ID
}  // namespace
using namespace TARVEX_UNITY_ID;

TEST_F(FtpListing, FolderLinesAndTimesInNames) {
    GNComponentMyFTP ftp;
    // The event itself says "folder", no directory and no time. The expected name Work and time
    // "Jan 12 10:30" can come only from the text of the line.
    Feed(ftp, "drwxr-xr-x folder 0 Jan 12 10:30 Work", "folder", false, 0, "");
    Feed(ftp, "drwxr-xr-x folder 0 Jan 12 10:30 ", "x", true, 0, "");  // no name
    Feed(ftp, "drwxr-xr-x folder 0", "x", true, 0, "");                // too few tokens
    // The time of day has slipped into the name: "10:30 " moves over to "Jan 12", which leaves
    // report.pdf.
    Feed(ftp, "-rw-r--r-- 1 u g 9 Jan 12 10:30 report.pdf", "10:30 report.pdf", false, 9, "Jan 12");
    Feed(ftp, "-rw-r--r-- 1 u g 9 Jan 12 2024 12:00", "12:00", false, 9, "Jan 12");  // short: kept
    const auto& r = ftp.GetRecords();
    // Lines that cannot be used still become records, marked hidden, so five events give five
    // records.
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].name, "Work");
    EXPECT_EQ(r[0].time, "Jan 12 10:30");
    EXPECT_FALSE(r[0].hidden);
    EXPECT_TRUE(r[1].hidden);
    EXPECT_TRUE(r[2].hidden);
    EXPECT_EQ(r[3].name, "report.pdf");
    EXPECT_EQ(r[3].time, "Jan 12 10:30");
    EXPECT_EQ(r[4].name, "12:00");
}

TEST_F(FtpListing, SpecialEntriesAreDeliveredOnlyWhenHiddenAreShown) {
    for (int show : {0, 1}) {
        GNComponentMyFTP ftp;
        // The argument runs opposite to show: 0 is passed where all four entries are expected, 1
        // where only a.txt is.
        ftp.SetShowHidden(show ? 0 : 1);
        Feed(ftp, "drwxr-xr-x 2 u g 0 Jan 12 10:30 .", ".", true, 0, "Jan 12 10:30");
        Feed(ftp, "drwxr-xr-x 2 u g 0 Jan 12 10:30 ..", "..", true, 0, "Jan 12 10:30");
        Feed(ftp, "-rw-r--r-- 1 u g 4 Jan 12 10:30 ._a.txt", "._a.txt", false, 4, "Jan 12 10:30");
        Feed(ftp, "-rw-r--r-- 1 u g 4 Jan 12 10:30 a.txt", "a.txt", false, 4, "Jan 12 10:30");
        GNFtpItemTable table;
        ftp.DeliverEntries(table);
        std::vector<std::string> expected =
            show ? std::vector<std::string>{".", "..", "._a.txt", "a.txt"} : std::vector<std::string>{"a.txt"};
        EXPECT_EQ(Names(table), expected) << show;
    }
}

// The names start at offset 36 in both full lines. The short name "my file.txt" ends the first
// line exactly there, so it replaces "file.txt", which starts at 39.
TEST_F(FtpListing, TheShortListingRepairsNamesWithSpaces) {
    GNComponentMyFTP ftp;
    // A component that split the names at the first space; the columns are aligned.
    Feed(ftp, "-rw-r--r-- 1 u g     5 Jan 12 10:30 my file.txt", "file.txt", false, 5, "Jan 12 10:30");
    Feed(ftp, "-rw-r--r-- 1 u g    12 Jan 12 10:30 b.txt", "b.txt", false, 12, "Jan 12 10:30");
    Short(ftp, "my file.txt");
    Short(ftp, "b.txt");
    GNFtpItemTable table;
    ftp.DeliverEntries(table);
    EXPECT_EQ(Names(table), (std::vector<std::string>{"my file.txt", "b.txt"}));
    EXPECT_EQ(table.GetItems()[1].size, 12);

    // When a line does not end in a short name at the column, nothing is changed.
    GNComponentMyFTP other;
    // This line alone could be repaired as above, but c.txt has no short name to match, so the
    // first name stays "file.txt" too.
    Feed(other, "-rw-r--r-- 1 u g     5 Jan 12 10:30 my file.txt", "file.txt", false, 5, "Jan 12 10:30");
    Feed(other, "-rw-r--r-- 1 u g    12 Jan 12 10:30 c.txt", "c.txt", false, 12, "Jan 12 10:30");
    Short(other, "my file.txt");
    GNFtpItemTable kept;
    other.DeliverEntries(kept);
    EXPECT_EQ(Names(kept), (std::vector<std::string>{"file.txt", "c.txt"}));
}

TEST_F(FtpListing, TheTrailMasksThePassword) {
    GNComponentMyFTP ftp;
    NetCompFtpTrail pass{0, "PASS s3cret"}, user{0, "USER bob"}, empty{0, ""};
    EXPECT_EQ(ftp.OnTrail(&pass), 0) << "no listener: nothing to do";
    LogLines log;
    ftp.AddLogListener(&log);
    ftp.OnTrail(&pass);
    ftp.OnTrail(&user);
    ftp.OnTrail(&empty);
    // The log is declared after the component and is destroyed before it, so it is taken off while
    // both exist.
    ftp.RemoveLogListener(&log);
    ftp.OnTrail(&user);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"PASS ********", "USER bob"}));
}

// The separator is added only when needed: none for an empty folder, no second one after "/", one
// after "/x".
TEST_F(FtpListing, ItemFullPath) {
    EXPECT_EQ((GNFtpItem{false, "a", "", 0}.GetFullPath()), "a");
    EXPECT_EQ((GNFtpItem{false, "a", "/", 0}.GetFullPath()), "/a");
    EXPECT_EQ((GNFtpItem{false, "a", "/x", 0}.GetFullPath()), "/x/a");
}

namespace {
namespace TARVEX_UNITY_ID {
// Records the integer count at each change and ignores the double that is passed in.
struct CountsSeen : GProgressor {
    std::vector<int64_t> values;
    void ValueChanged(double) override { values.push_back(GetCurrentValue()); }
};
// The byte count is a running total, not an increment: 100 and then 250 must show as 100 and 250,
// not 350.
void Transfer(GNComponentMyFTP& ftp, int64_t bytes) {
    NetCompFtpTransfer e{1, bytes};
    ftp.OnTransfer(&e);
}
}  // namespace TARVEX_UNITY_ID
}  // namespace

TEST_F(FtpListing, TransferEventsReachTheProgressorFromItsBase) {
    GNComponentMyFTP ftp;
    Transfer(ftp, 10);  // nothing attached: no work

    CountsSeen fresh;
    ftp.SetProgressor(&fresh);
    EXPECT_EQ(fresh.GetMaximum(), 2147483647) << "a progressor without maximum gets the largest 32-bit value";
    Transfer(ftp, 100);
    Transfer(ftp, 250);
    EXPECT_EQ(fresh.values, (std::vector<int64_t>{100, 250})) << "base 0 for a progressor without value";
    ftp.CompleteProgress();
    EXPECT_EQ(fresh.GetCurrentValue(), 2147483647);
    EXPECT_EQ(ftp.GetProgressor(), nullptr);
    Transfer(ftp, 300);
    // The three values are 100, 250 and the maximum set by completion; the event with 300 adds
    // none.
    EXPECT_EQ(fresh.values.size(), 3u) << "detached after completion";

    CountsSeen started;
    started.SetMaximum(5000);
    started.SetCurrentValue(400);
    // Drops whatever the two setters above recorded, so that only transfer events are compared.
    started.values.clear();
    ftp.SetProgressor(&started);
    EXPECT_EQ(started.GetMaximum(), 5000) << "a given maximum stays";
    Transfer(ftp, 50);
    // The value present when the progressor is attached is the base: 400 + 50 = 450.
    EXPECT_EQ(started.values, (std::vector<int64_t>{450}));
    // Detaching is not completing: the value stays at 450 and does not jump to 5000.
    ftp.SetProgressor(nullptr);
    ftp.CompleteProgress();  // nothing attached: nothing to complete
    EXPECT_EQ(started.GetCurrentValue(), 450);
}

TEST(FtpUploadURL, PathOfTheURL) {
    struct Case {
        const char* url;
        const char* path;
    } cases[] = {{"ftp://host:21/dir/file.pdf", "dir/file.pdf"},
                 {"ftp://host/file.pdf", "file.pdf"},
                 {"ftp://user@host/a/b/c.pdf", "a/b/c.pdf"},
                 {"/a/b.pdf", "b.pdf"},  // the first part is the host
                 {"host/x.pdf", "x.pdf"},
                 {"file.pdf", "file.pdf"},
                 {"ftp://host", "host"},
                 {"", ""}};
    for (const Case& k : cases) EXPECT_EQ(GNComponentFTPConnectionImp::PathOfURL(k.url), k.path) << k.url;
}
