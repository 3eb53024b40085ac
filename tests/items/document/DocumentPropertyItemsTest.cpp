// The items that check the document as a whole (dates, encoding, compression, security
// permissions, document flags, layers): the visitors they append, their stored parameters,
// strictness and older-profile import, and their compiled runs over real files judged by
// qpdf and poppler.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <regex>

#include "DocumentItemRun.h"
#include "ItemVisitorText.h"
#include "GOActionRegistry.h"
#include "GOVActionsLayer.h"
#include "GOVCompression.h"
#include "GOVDocumentDates.h"
#include "GOVDocumentProperties.h"
#include "GOVStreamEncoding.h"
#include "GOVTable.h"
#include "GOVisitorBase.h"
#include "GpetProfileCompiler.h"
#include "GpetCompression.h"
#include "GpetDocumentDates.h"
#include "GpetDocumentEncoding.h"
#include "GpetDocumentFlags.h"
#include "GpetDocumentPropertyItems.h"
#include "GpetLayers.h"
#include "GpetProfileItemManager.h"
#include "GpetProfileUtilities.h"
#include "GpetSecurity.h"
#include "GpetVisitorList.h"
#include "DocumentPropertyItemClasses.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "ScopedLegacyKeys.h"

namespace {
namespace TARVEX_UNITY_ID {

// Tests the document items mostly without running them over a file: which visitors an item adds
// for its parameters, and how it is stored, compared, imported and summarized. Items are made by
// type number and set by raw parameter keys, so the tests also pin the numbers stored profiles
// carry. Visitors are compared through the text that describes them, which shows order and
// settings together. Several tests are tables of cases walked by one loop, so a new case is
// usually a new row. The constructor hands the base class the item classes these tests work with.
class DocumentPropertyItems : public ItemClassesTest {
protected:
    DocumentPropertyItems() : ItemClassesTest(DocumentPropertyItemClasses()) {}
};

// Visitor lists ---------------------------------------------------------------------------------

TEST_F(DocumentPropertyItems, ItemsAppendTheirChecksAndFixesByTheirParameters) {
    // A row gives an item's parameters and the visitors due from it, in order. With type 33 and
    // its fix on, the check is left out when fixing is enabled and stays when it is not, while the
    // fix visitor is added either way. Types 10 and 11 keep their checks beside the fix.
    struct Case {
        const char* name;
        long type;
        std::vector<std::pair<long, GValue>> parameters;
        bool fixingEnabled;
        Strings checks;
        Strings fixes;
    } cases[] = {
        {"dates default", 33, {}, true, {"Check document dates Location=0"}, {}},
        {"dates fix with fixing on", 33, {{3043, GValue(true)}}, true, {}, {"Set document dates"}},
        {"dates fix with fixing off",
         33,
         {{3043, GValue(true)}},
         false,
         {"Check document dates Location=0"},
         {"Set document dates"}},
        {"encoding binary", 12, {}, false, {"Check document data format DataFormat=1"}, {}},
        {"encoding ASCII, fix",
         12,
         {{3006, GValue(1L)}, {3014, GValue(true)}},
         false,
         {"Check document data format DataFormat=2"},
         {"Select document by data format DataFormat=1", "Re-encode document Encoding=111"}},
        {"encoding binary, fix, fixing on",
         12,
         {{3014, GValue(true)}},
         true,
         {},
         {"Select document by data format DataFormat=2", "Re-encode document Encoding=112"}},
        {"encoding unknown format", 12, {{3006, GValue(5L)}, {3014, GValue(true)}}, false, {}, {}},
        {"high-res printing default",
         20,
         {},
         true,
         {"Check document security permissions Permission=2 ReportDenied=1"},
         {}},
        {"copy default", 21, {}, true, {"Check document security permissions Permission=5 ReportDenied=0"}, {}},
        {"copy mode 1",
         21,
         {{3050, GValue(1L)}},
         true,
         {"Check document security permissions Permission=5 ReportDenied=1"},
         {}},
        {"copy mode 7", 21, {{3050, GValue(7L)}}, true, {}, {}},
        {"accessibility mode 7",
         22,
         {{3051, GValue(7L)}},
         true,
         {"Check document security permissions Permission=8 ReportDenied=0"},
         {}},
        {"annotations", 24, {}, true, {"Check document security permissions Permission=6 ReportDenied=0"}, {}},
        {"compression default", 10, {}, true, {"Check stream compression ReportUncompressed=0"}, {}},
        {"compression fix without encoding item",
         10,
         {{3018, GValue(true)}, {3011, GValue(true)}},
         true,
         {"Check stream compression ReportUncompressed=1"},
         {"Recompress streams KeepASCII=1 EncodeASCII=0 KeepFlate=1 CompressUncompressed=1"}},
        {"object streams", 11, {}, true, {"Check compressed object streams ReportMissing=0"}, {}},
        {"object streams fix",
         11,
         {{3019, GValue(true)}},
         true,
         {"Check compressed object streams ReportMissing=0"},
         {"Remove compressed object streams"}},
        {"damaged", 13, {}, true, {"Check document properties Flag=1 ReportPresent=1"}, {}},
        {"fast web view", 16, {}, true, {"Check document properties Flag=2 ReportPresent=1"}, {}},
        {"layers", 119, {}, true, {"Check layers OnlyHidden=0 Requirements=0"}, {}},
    };
    // In the encoding rows the check names the wanted format, but the fix selects documents of the
    // other one. For ASCII that is DataFormat=2 in the check, then a selection of DataFormat=1 and
    // Encoding=111; for binary the selection is 2 and the encoding 112. The unknown format 5 adds
    // no visitor, even with the fix on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemTestProfile profile(c.fixingEnabled);
        auto item = Make(c.type);
        ASSERT_TRUE(item);
        // Values are set without regard to their range. Mode 7 makes type 21 add nothing, while
        // type 22 still adds a check with ReportDenied=0.
        for (const auto& p : c.parameters) item->SetParameter(p.first, p.second);
        ExpectDescribedVisitors(*item, &profile.Get(), c.checks, c.fixes);
    }
}

TEST_F(DocumentPropertyItems, CompiledProfileRunsFixesThenChecksWithTheirPreSelections) {
    ItemTestProfile profile(true);
    // Type 119 is added first, yet its check is expected after those of types 10 and 11: the
    // compiled order does not follow the order of adding.
    auto add = [&](long type, std::vector<std::pair<long, GValue>> parameters) {
        auto item = Make(type);
        for (const auto& p : parameters) item->SetParameter(p.first, p.second);
        profile.Add(*item);
    };
    add(119, {});
    // This item also changes the compression fix: with ASCII asked for and the fix on, EncodeASCII
    // becomes 1, where it is 0 without an encoding item.
    add(12, {{3006, GValue(1L)}, {3014, GValue(true)}});
    add(10, {{3011, GValue(true)}});
    add(11, {});
    GOVTable table;
    // A result of 0 means that the table was built; otherwise there is no list worth comparing.
    ASSERT_EQ(BuildVisitorTable(table, &profile.Get(), nullptr, nullptr), 0);
    Strings titles;
    // The descriptions include the settings, so the one comparison below covers order, kind and
    // values.
    for (GOVisitorBase* v : table.GetVisitors()) titles.push_back(DescribeItemVisitor(*v));
    // Fixes first in the items' execution order (the encoding fix brings its own document
    // selection, so only the compression fix has the shared pre-selection), then the
    // checks under one shared pre-selection; the encoding item's check is left out because
    // its fix runs.
    EXPECT_EQ(titles, (Strings{
                          " Operation=1",
                          "Recompress streams KeepASCII=1 EncodeASCII=1 KeepFlate=1 CompressUncompressed=0",
                          "Select document by data format DataFormat=1",
                          "Re-encode document Encoding=111",
                          " Operation=1",
                          "Check stream compression ReportUncompressed=0",
                          "Check compressed object streams ReportMissing=0",
                          "Check layers OnlyHidden=0 Requirements=0",
                          " Operation=1",
                          "Inform about pages",
                          "Inform about filters, data format and compression",
                      }));
}

TEST_F(DocumentPropertyItems, StoredVisitorsComeBackFromTheActionRegistry) {
    // The list holds the kinds of check and fix visitors the items add in the first test, so a
    // kind that cannot be restored from storage shows up here.
    std::vector<std::unique_ptr<GOVisitorBase>> visitors;
    visitors.emplace_back(new GOVCheckDocumentDates(0));
    visitors.emplace_back(new GOVChangeDocumentDates);
    visitors.emplace_back(new GOVCheckDocDataFormat(GOVDocDataFormatValues::kASCII));
    visitors.emplace_back(new GOVSelectByDocDataFormat(GOVDocDataFormatValues::kASCII));
    visitors.emplace_back(new GOVChangeDocumentEncoding(GOVChangeDocumentEncoding::kToASCII));
    visitors.emplace_back(new GOVCheckModernCompression(true));
    // The four flags alternate, so two neighbours swapped between saving and loading would be
    // noticed.
    visitors.emplace_back(new GOVCompressStreams(false, true, false, true));
    visitors.emplace_back(new GOVCheckComprObjStreams(true));
    visitors.emplace_back(new GOVRemoveComprObjStreams);
    visitors.emplace_back(new GOVCheckDocPermissions(GOVCheckDocPermissions::kAccessibility, false));
    visitors.emplace_back(new GOVCheckDocumentFlags(GOVCheckDocumentFlags::kFastWebView, false));
    visitors.emplace_back(new GOVCheckOptionalContent(true));
    GmProfile store;
    for (const auto& v : visitors) ExpectVisitorComesBack(*v, store);
}

TEST_F(DocumentPropertyItems, DatesCheckStaysWithoutAGeneralItem) {
    ItemTestProfile profile;  // no general item: fixing is not enabled
    // The item's own switch is on, but that alone must not remove the check: in a profile without
    // fixing enabled, a wrong date would then go unreported.
    auto item = ItemWithValues<GpetDocumentInfoDate>({{GpetDocumentInfoDate::kFixOn, GValue(true)}});
    GpetVisitorList checks;
    item.CreateCheckVisitors(&profile.Get(), checks);
    EXPECT_EQ(VisitorListGetCount(checks), 1);
}

TEST_F(DocumentPropertyItems, CompressionFixFollowsTheFirstEncodingItem) {
    // encodingItems are added in the order written; fix is the end of the expected description. An
    // encoding item counts when its fix is on and its format is known: 0 gives KeepASCII=0 and
    // KeepFlate=0, so existing data are coded anew, and 1 gives EncodeASCII=1. A switched-off fix
    // or format 5 gives the same 1, 0, 1 as having no encoding item. CompressUncompressed follows
    // checkOption alone.
    struct Case {
        const char* name;
        std::vector<std::pair<long, bool>> encodingItems;  // data format, fix on
        bool checkOption;
        const char* fix;
    } cases[] = {
        {"binary fix", {{0, true}}, false, "KeepASCII=0 EncodeASCII=0 KeepFlate=0 CompressUncompressed=0"},
        {"ASCII fix", {{1, true}}, true, "KeepASCII=1 EncodeASCII=1 KeepFlate=1 CompressUncompressed=1"},
        {"encoding fix off", {{0, false}}, false, "KeepASCII=1 EncodeASCII=0 KeepFlate=1 CompressUncompressed=0"},
        {"unknown format", {{5, true}}, false, "KeepASCII=1 EncodeASCII=0 KeepFlate=1 CompressUncompressed=0"},
        {"first of two counts",
         {{0, true}, {1, true}},
         false,
         "KeepASCII=0 EncodeASCII=0 KeepFlate=0 CompressUncompressed=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new profile for each row, because an encoding item left from an earlier row would be
        // the first one and decide the result.
        ItemTestProfile profile;
        for (const auto& e : c.encodingItems) {
            auto encoding =
                ItemWithValues<GpetDocumentEncoding>({{GpetDocumentEncoding::kDataFormat, GValue(long(e.first))},
                                                      {GpetDocumentEncoding::kFixOn, GValue(e.second)}});
            profile.Add(encoding);
        }
        // The compression item is not added to the profile; it is handed the profile below and
        // looks for the encoding item there.
        auto item =
            ItemWithValues<GpetCompressionOptimal>({{GpetCompressionOptimal::kFixOn, GValue(true)},
                                                    {GpetCompressionOptimal::kCheckOption, GValue(c.checkOption)}});
        GpetVisitorList fixes;
        item.CreateFixVisitors(&profile.Get(), false, fixes);
        // The next line reads element 0, so the test has to stop here if the list is empty.
        ASSERT_EQ(VisitorListGetCount(fixes), 1);
        EXPECT_EQ(DescribeItemVisitors(fixes)[0], std::string("Recompress streams ") + c.fix);
    }
}

TEST_F(DocumentPropertyItems, EncodingItemDecidesWhetherCertificateDataMayBeBinary) {
    ItemTestProfile one;
    // The fix is not switched on, and the format alone settles the answer. The compression fix
    // differs: it follows an encoding item only when that item's fix is on.
    auto ascii = ItemWithValues<GpetDocumentEncoding>({{GpetDocumentEncoding::kDataFormat, GValue(1L)}});
    one.Add(ascii);
    EXPECT_FALSE(ProfileAllowsBinaryStreams(&one.Get()));
    // Adding the same settings again still makes two items; that they agree does not count.
    one.Add(ascii);
    EXPECT_TRUE(ProfileAllowsBinaryStreams(&one.Get()));  // two items: no single answer
}

// Stored parameters, strictness, older profiles ------------------------------------------------

TEST_F(DocumentPropertyItems, StoredParametersComeBack) {
    // Type 21 is stored with mode 7, for which it adds no visitor: storing must keep a value as it
    // is and not bring it back to a known mode.
    struct Case {
        long type;
        std::vector<std::pair<long, GValue>> parameters;
    } cases[] = {
        {33, {{3043, GValue(true)}}},
        {12, {{3006, GValue(1L)}, {3014, GValue(true)}}},
        {20, {{3049, GValue(0L)}}},
        {21, {{3050, GValue(7L)}}},
        {22, {{3051, GValue(1L)}}},
        {24, {{3053, GValue(1L)}}},
        {10, {{3018, GValue(true)}, {3011, GValue(true)}}},
        {11, {{3019, GValue(true)}}},
        {13, {{100004, GValue(2L)}}},
        {16, {}},
        {119, {{100004, GValue(1L)}}},
    };
    GmProfile store;
    for (const Case& c : cases) {
        auto item = Make(c.type);
        ASSERT_TRUE(item) << c.type;
        for (const auto& p : c.parameters) item->SetParameter(p.first, p.second);
        // Each case writes to a new dictionary in the same document, so a value left from an
        // earlier case cannot be read back by mistake.
        GOVisitorSettings settings{GOPDFDict(store.GetDoc())};
        item->Save(settings);
        // The manager gets nothing but the dictionary, so the item's type must have been saved
        // along with its parameters.
        std::unique_ptr<GpetProfileItem> back(GetProfileItemManager()->CreateFromDict(settings));
        ASSERT_TRUE(back) << c.type;
        EXPECT_EQ(back->GetID(), c.type);
        EXPECT_TRUE(SameItemParameters(*back, *item)) << c.type;
    }
}

TEST_F(DocumentPropertyItems, StrictnessAndEquality) {
    // a and b are the parameters of two items of one type, empty meaning the defaults, and the
    // flags are the expected answers. Fix switches do not count: type 33 is equal with and without
    // its fix. Different settings need not have a stricter side, as the encoding formats and
    // permission modes show; in these rows only the compression option ranks, on being stricter
    // than off.
    struct Case {
        const char* name;
        long type;
        std::vector<std::pair<long, GValue>> a, b;
        bool equal, aStricter, bStricter;
    } cases[] = {
        {"dates always equal", 33, {{3043, GValue(true)}}, {}, true, false, false},
        {"encoding formats differ", 12, {{3006, GValue(1L)}}, {}, false, false, false},
        {"encoding fix ignored", 12, {{3014, GValue(true)}}, {}, true, false, false},
        {"permission modes differ", 21, {{3050, GValue(1L)}}, {}, false, false, false},
        {"permission modes equal", 20, {}, {}, true, false, false},
        {"compression option on is stricter", 10, {{3018, GValue(true)}}, {{3011, GValue(true)}}, false, true, false},
        {"compression both on", 10, {{3018, GValue(true)}}, {{3018, GValue(true)}}, true, false, false},
        {"compression both off", 10, {}, {}, true, false, false},
        {"object streams", 11, {{3019, GValue(true)}}, {}, true, false, false},
        {"damaged", 13, {}, {}, true, false, false},
        {"layers", 119, {}, {}, true, false, false},
    };
    // Both items are compared with the same profile, so a difference can only come from the items.
    GmProfile p;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = Make(c.type), b = Make(c.type);
        for (const auto& v : c.a) a->SetParameter(v.first, v.second);
        for (const auto& v : c.b) b->SetParameter(v.first, v.second);
        ExpectItemComparison(*a, *b, p, p, c.equal, c.aStricter, c.bStricter);
    }
}

TEST_F(DocumentPropertyItems, OlderProfilesAreImportedAndTheirKeysRemoved) {
    ScopedLegacyKeys legacyKeys;
    // After the type come the older keys with their values, the import's result, the parameters
    // due afterwards, the keys that must be gone and those that must stay. A section key such as
    // 1001 gates the rest: at 0 the dates give result 0 and 3043 false, although 4211 is 1. The
    // item's own keys are removed even then. The section key stays, since several items share one,
    // as 1000 shows.
    const LegacyImportCase cases[] = {
        {"dates",
         33,
         {{1001, "1"}, {4018, "1"}, {4211, "1"}, {4018 + ScopedLegacyKeys::kErrorOffset, "1"}},
         1,
         {{3043, GValue(true)}, {100004, GValue(1L)}},
         {4018, 4211, 4018 + ScopedLegacyKeys::kErrorOffset},
         {1001}},
        {"dates section off",
         33,
         {{1001, "0"}, {4018, "1"}, {4211, "1"}},
         0,
         {{3043, GValue(false)}},
         {4018, 4211},
         {1001}},
        {"encoding",
         12,
         {{1000, "1"}, {3008, "1"}, {3009, "1"}, {3201, "1"}},
         1,
         {{3006, GValue(1L)}, {3014, GValue(true)}},
         {3008, 3009, 3201},
         {1000}},
        {"copy", 21, {{1002, "1"}, {5009, "1"}, {5010, "1"}}, 1, {{3050, GValue(1L)}}, {5009, 5010}, {1002}},
        {"printing keeps any mode",
         20,
         {{1002, "1"}, {5007, "1"}, {5008, "4"}},
         1,
         {{3049, GValue(4L)}},
         {5007, 5008},
         {1002}},
        {"compression section off",
         10,
         {{1000, "0"}, {3007, "1"}, {35000, "1"}, {3200, "1"}},
         0,
         {{3018, GValue(false)}, {3011, GValue(false)}},
         {3007, 35000, 3200},
         {1000}},
        {"compression",
         10,
         {{1000, "1"}, {3007, "1"}, {35000, "1"}, {3200, "0"}},
         1,
         {{3018, GValue(true)}, {3011, GValue(false)}},
         {3007, 35000, 3200},
         {}},
        {"object streams",
         11,
         {{1030, "1"}, {33002, "1"}, {33103, "1"}},
         1,
         {{3019, GValue(true)}},
         {33002, 33103},
         {1030}},
        {"damaged",
         13,
         {{1000, "1"}, {3011, "1"}, {3011 + ScopedLegacyKeys::kErrorOffset, "1"}},
         1,
         {{100004, GValue(1L)}},
         {3011},
         {1000}},
        {"fast web view off", 16, {{1000, "1"}, {3010, "0"}}, 0, {}, {3010}, {1000}},
        {"layers check off", 119, {{1031, "1"}, {33003, "0"}}, 0, {}, {33003}, {1031}},
    };
    for (const LegacyImportCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Older keys and parameter keys are separate sets of numbers: 3011 is an older key of type
        // 13, but also the fix parameter of type 10. In the compression rows 35000 turns into 3018
        // and 3200 into 3011, which the row with values 1 and 0 tells apart. Printing takes over
        // mode 4 unchanged.
        ExpectLegacyImport(*Make(c.type), c.keys, c.result, c.expected, c.removed, c.kept);
    }
}

TEST_F(DocumentPropertyItems, SummariesNameTheSettings) {
    // Joins both lists into one: the ids of the check lines, a 0, then the ids of the fix lines.
    // 200246, 200248, 0, 200281 means two check lines and one fix line, so a line that changes
    // sides is noticed.
    auto lines = [](GpetProfileItem& item) {
        GpetItemSummary summary;
        item.DescribeSettings(summary);
        std::vector<long> ids;
        for (const auto& l : summary.checkLines) ids.push_back(l.GetID());
        ids.push_back(0);
        for (const auto& l : summary.fixLines) ids.push_back(l.GetID());
        return ids;
    };
    auto copy = Make(21);
    // The item adds no visitor in mode 7, but its summary still has a line.
    copy->SetParameter(3050, GValue(7L));
    EXPECT_EQ(lines(*copy), (std::vector<long>{200430, 0}));
    auto encoding = Make(12);
    encoding->SetParameter(3006, GValue(1L));
    encoding->SetParameter(3014, GValue(true));
    EXPECT_EQ(lines(*encoding), (std::vector<long>{200246, 200248, 0, 200281}));
    auto compression = Make(10);
    // The option shows on the check side only; nothing follows the 0 because the fix, 3011, is not
    // set.
    compression->SetParameter(3018, GValue(true));
    EXPECT_EQ(lines(*compression), (std::vector<long>{200245, 200293, 0}));
    auto layers = Make(119);
    EXPECT_EQ(lines(*layers), (std::vector<long>{204010, 0}));
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
