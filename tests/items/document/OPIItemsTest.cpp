// The OPI items: the visitors they append, their stored parameters, strictness and
// older-profile import, and compiled runs over a file with OPI information judged by qpdf.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include <cstdlib>

#include "DocumentItemRun.h"
#include "ItemClassesTest.h"
#include "ItemVisitorText.h"
#include "ItemVisitorText.h"
#include "GOActionRegistry.h"
#include "GOVActionsLayer.h"
#include "GOVCheckfixStrings.h"
#include "GOVOPIVisitors.h"
#include "GpetOPIItems.h"
#include "GpetProfileItemManager.h"
#include "GpetProfileUtilities.h"
#include "GpetVisitorList.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "ScopedLegacyKeys.h"
#include "OutsideJudges.h"
#include "ImageXObjectEntries.h"

namespace {
namespace TARVEX_UNITY_ID {

// Registers the three OPI item classes and the fixing switch with the fixture's item manager, then
// tests items made by the type numbers 108, 117 and 115. Five tests need no file: they compare
// visitor texts, stored forms, strictness, older-profile imports and summary ids with expected
// values. The last two write a small PDF with MakeOpiPdf, run a compiled profile over it and count
// findings by string id. The fix test also counts /OPI dictionaries with qpdf before and after the
// run, so the result is judged by a tool outside the program.
class OPIItems : public ItemClassesTest {
protected:
    // ItemClassesOf makes one item of each class to read its type. That happens in this
    // constructor, before SetUp initializes the visitors' layer and the actor, so the item
    // constructors must work without them.
    OPIItems()
        : ItemClassesTest(
              ItemClassesOf<FixingSwitchItem, GpetImagesOPI, GpetImagesIncompatibleOPI, GpetImagesOPIMissing>()) {}
};

// One page drawing an image with OPI 1.3 (twice), a form with OPI 2.0, an image with both
// versions and an image without OPI information.
std::string MakeOpiPdf(const std::string& path) {
    // The streams are added before the page because the page's resources need their object
    // numbers.
    PdfBuilder b;
    // 2 by 2 gray pixels of 8 bits take 4 bytes, which is the length of the data string.
    const int v13 = b.AddStream(
        ImageEntries(2, 2, "/DeviceGray", 8) +
            " /OPI << /1.3 << /Type /OPI /Version 1.3 /F (hires/photo.tif) /Size [2 2] /CropRect [0 0 2 2] /Position [0 0 0 2 2 2 2 0] >> >>",
        std::string(4, '\x80'));
    const int v20 = b.AddStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /OPI << /2.0 << /Type /OPI "
        "/Version 2.0 /F (art/logo.eps) /Size [10 10] >> >>",
        "0 0 10 10 re f\n");
    // Both versions sit in one /OPI dictionary, so this image adds one to the qpdf count and one
    // to the findings for any OPI, not two.
    const int both = b.AddStream(
        ImageEntries(1, 1, "/DeviceGray", 8) +
            " /OPI << /1.3 << /Type /OPI /Version 1.3 /F (a.tif) >> /2.0 << /Type /OPI /Version 2.0 /F (b.tif) >> >>",
        std::string(1, '\x40'));
    // The control object: it is drawn like the others but must never add to a count.
    const int plain = b.AddStream(ImageEntries(1, 1, "/DeviceGray", 8), std::string(1, '\x20'));
    // /A is drawn twice, so four draws use OPI objects while just three such objects exist. A
    // check that counted draws would report 4.
    b.AddPage("/MediaBox [0 0 300 300] /Resources << /XObject << /A " + std::to_string(v13) + " 0 R /B " +
                  std::to_string(v20) + " 0 R /C " + std::to_string(both) + " 0 R /D " + std::to_string(plain) +
                  " 0 R >> >>",
              "q 50 0 0 50 10 10 cm /A Do Q\nq 50 0 0 50 100 10 cm /A Do Q\nq 5 0 0 5 10 150 cm /B Do Q\n"
              "q 20 0 0 20 150 150 cm /C Do Q\nq 20 0 0 20 200 200 cm /D Do Q\n");
    return WrittenPdf(b, path);
}

// How many objects of a file carry an /OPI dictionary, as qpdf reads the file.
int CountOpiStreams(const std::string& path) {
    // The qdf form puts dictionary entries on lines of their own, and grep -c counts matching
    // lines, so a stream with an OPI dictionary counts once. Without object streams no object is
    // hidden from the text search.
    const std::string out =
        RunTestCommand("qpdf --qdf --object-streams=disable " + ShellQuote(path) + " - 2>/dev/null | grep -c '/OPI <<'")
            .output;
    // Empty output also reads as 0, so a 0 means something only after the same command has found
    // OPI in the input file.
    return std::atoi(out.c_str());
}

// For type 108 the fix replaces the check when the profile allows fixing; with fixing off the
// check visitors stay. ExpectDescribedVisitors passes true to CreateFixVisitors in both cases, so
// the fix list is the same. For type 117 the visitor's OpiType is the parameter plus one: 26019 at
// 2 gives OpiType=3, and 3 gives no visitors at all.
TEST_F(OPIItems, ItemsAppendTheirVisitorsByTheirParameters) {
    struct Case {
        const char* name;
        long type;
        std::vector<std::pair<long, GValue>> parameters;
        bool fixingEnabled;
        Strings checks, fixes;
    } cases[] = {
        {"OPI default", 108, {}, true, {"Select objects with OPI information", "Check OPI information OpiType=0"}, {}},
        {"OPI fix with fixing on",
         108,
         {{26018, GValue(true)}},
         true,
         {},
         {"Select objects with OPI information", "Remove OPI information"}},
        {"OPI fix with fixing off",
         108,
         {{26018, GValue(true)}},
         false,
         {"Select objects with OPI information", "Check OPI information OpiType=0"},
         {"Select objects with OPI information", "Remove OPI information"}},
        {"incompatible 0",
         117,
         {},
         true,
         {"Select objects with OPI information", "Check OPI information OpiType=1"},
         {}},
        {"incompatible 1",
         117,
         {{26019, GValue(1L)}},
         true,
         {"Select objects with OPI information", "Check OPI information OpiType=2"},
         {}},
        {"incompatible 2",
         117,
         {{26019, GValue(2L)}},
         true,
         {"Select objects with OPI information", "Check OPI information OpiType=3"},
         {}},
        {"incompatible 3", 117, {{26019, GValue(3L)}}, true, {}, {}},
        {"missing", 115, {}, true, {"Check OPI references"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemTestProfile profile(c.fixingEnabled);
        auto item = Make(c.type, c.parameters);
        ExpectDescribedVisitors(*item, &profile.Get(), c.checks, c.fixes);
    }
    EXPECT_EQ(Make(115)->GetCheckSelectionGroup(), kGpetGroupAll);
    EXPECT_EQ(Make(108)->GetCheckSelectionGroup(), kGpetGroupNone);
}

TEST_F(OPIItems, StoredParametersAndVisitorsComeBack) {
    GmProfile store;
    // The list holds the items until the loop ends; they are taken by reference because a
    // unique_ptr cannot be copied out of it.
    for (auto& item : {Make(108, {{26018, GValue(true)}}), Make(117, {{26019, GValue(2L)}}), Make(115)}) {
        EXPECT_TRUE(StoredFormComesBack(*item, store)) << item->GetID();
    }
    std::vector<std::unique_ptr<GOVisitorBase>> visitors;
    visitors.emplace_back(new GOVSelectObjectsWithOPI);
    visitors.emplace_back(new GOVCheckOPIType(3));
    visitors.emplace_back(new GOVChangeRemoveOPI);
    for (const auto& v : visitors) ExpectVisitorComesBack(*v, store);
}

// For type 117 the values 0 and 1 are both stricter than 2, but neither is stricter than the
// other. Equal values expect both strictness flags to be false. Type 108 counts as equal even with
// its fix on against off.
TEST_F(OPIItems, OnlyTheIncompatibleTypeItemComparesItsSetting) {
    GmProfile p;
    struct Case {
        long type;
        long a, b;  // 26019 (or 26018 as 0/1 for type 108)
        bool equal, aStricter, bStricter;
    } cases[] = {
        {117, 0, 2, false, true, false}, {117, 1, 2, false, true, false}, {117, 0, 1, false, false, false},
        {117, 2, 2, true, false, false}, {108, 1, 0, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + ": " + std::to_string(c.a) + " vs " + std::to_string(c.b));
        const long key = c.type == 117 ? 26019 : 26018;
        // The parameter must have the kind its item stores: a number for 26019, a flag for 26018.
        auto value = [&](long v) { return c.type == 117 ? GValue(v) : GValue(v != 0); };
        auto a = Make(c.type, {{key, value(c.a)}}), b = Make(c.type, {{key, value(c.b)}});
        ExpectItemComparison(*a, *b, p, p, c.equal, c.aStricter, c.bStricter);
    }
}

TEST_F(OPIItems, OlderProfilesAreImportedAndTheirKeysRemoved) {
    ScopedLegacyKeys legacyKeys;
    // Key 1024 switches the section. At "0" the import returns 0 and leaves the parameters off
    // even though the item's own keys are set, yet those keys are still removed.
    const LegacyImportCase cases[] = {
        {"OPI with fix",
         108,
         {{1024, "1"}, {27000, "1"}, {27200, "1"}, {27000 + ScopedLegacyKeys::kErrorOffset, "1"}},
         1,
         {{26018, GValue(true)}, {100004, GValue(1L)}},
         {27000, 27200, 27000 + ScopedLegacyKeys::kErrorOffset}},
        {"OPI section off",
         108,
         {{1024, "0"}, {27000, "1"}, {27200, "1"}},
         0,
         {{26018, GValue(false)}},
         {27000, 27200}},
        {"incompatible", 117, {{1024, "1"}, {27001, "1"}, {27002, "2"}}, 1, {{26019, GValue(2L)}}, {27001, 27002}},
        {"incompatible section off",
         117,
         {{1024, "0"}, {27001, "1"}, {27002, "2"}},
         0,
         {{26019, GValue(0L)}},
         {27001, 27002}},
        {"missing", 115, {{1024, "1"}, {27003, "1"}}, 1, {}, {27003}},
        {"missing check off", 115, {{1024, "1"}, {27003, "0"}}, 0, {}, {27003}},
    };
    for (const LegacyImportCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Passing the number 1024 picks the overload that expects this one key to stay in the
        // older profile.
        ExpectLegacyImport(*Make(c.type), c.keys, c.result, c.expected, c.removed, 1024);
    }
}

// The -1 separates check lines from fix lines. Type 108 keeps its check line when the fix is on
// and gains 202330 after the separator. Type 117 adds a line for its setting, whose id is 0 for
// the value 3.
TEST_F(OPIItems, SummariesNameTheSettings) {
    auto lines = [](GpetProfileItem& item) { return SummaryLineIds(item); };
    EXPECT_EQ(lines(*Make(108)), (std::vector<long>{202310, -1}));
    EXPECT_EQ(lines(*Make(108, {{26018, GValue(true)}})), (std::vector<long>{202310, -1, 202330}));
    EXPECT_EQ(lines(*Make(117, {{26019, GValue(1L)}})), (std::vector<long>{202311, 202341, -1}));
    EXPECT_EQ(lines(*Make(117, {{26019, GValue(3L)}})), (std::vector<long>{202311, 0, -1}));
    EXPECT_EQ(lines(*Make(115)), (std::vector<long>{202314, -1}));
}

// Of the three objects with OPI, the one with 1.3 alone, the one with 2.0 alone and the one with
// both each match one value of 26019, so those rows expect 1 and the row for any OPI expects 3.
TEST_F(OPIItems, ChecksReportEachObjectOnceByItsOpiType) {
    const std::string input = MakeOpiPdf(std::filesystem::temp_directory_path().string() + "/opi-items-check.pdf");
    struct Case {
        const char* name;
        long type;
        std::vector<std::pair<long, GValue>> parameters;
        size_t findings;
    } cases[] = {
        {"any OPI", 108, {}, 3},
        {"OPI 1.3 only", 117, {{26019, GValue(0L)}}, 1},
        {"OPI 2.0 only", 117, {{26019, GValue(1L)}}, 1},
        {"both versions", 117, {{26019, GValue(2L)}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemTestProfile profile(*Make(c.type, c.parameters));
        const auto ids = RunItemProfile(profile, input);
        EXPECT_EQ(CountFindings(ids, kStrOPIType), c.findings);
    }
}

TEST_F(OPIItems, FixRemovesTheOpiInformationAndTheFileStaysValid) {
    const std::string input = MakeOpiPdf(std::filesystem::temp_directory_path().string() + "/opi-items-fix-in.pdf");
    const std::string output = std::filesystem::temp_directory_path().string() + "/opi-items-fix-out.pdf";
    RequireTools("qpdf");
    // Stops the test if the input does not show three dictionaries, since a count of 0 after the
    // fix would then prove nothing.
    ASSERT_EQ(CountOpiStreams(input), 3);
    ItemTestProfile profile(true, *Make(108, {{26018, GValue(true)}}));
    const auto ids = RunItemProfile(profile, input, output);
    // One removal per object, although /A is drawn twice.
    EXPECT_EQ(CountFindings(ids, kStrOPIInfoRemoved), 3u);
    EXPECT_EQ(CountFindings(ids, kStrOPIType), 0u);
    EXPECT_EQ(CountOpiStreams(output), 0);
    EXPECT_TRUE(QpdfCheck(output));
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
