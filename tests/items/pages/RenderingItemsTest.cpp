// The rendering-parameter items (black generation, halftone, under-colour removal, transfer
// curves, halftone phase): the visitors they append, stored parameters, older profiles,
// strictness and summaries, and their checks and fixes over PDFs judged by qpdf and pdftoppm.
#include <cmath>
#include <memory>
#include <regex>

#include "../document/ScopedLegacyKeys.h"
#include "GOVRenderingParameterVisitors.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetRenderingItems.h"
#include "ContentBuilder.h"
#include "OutsideJudges.h"
#include "PageItemsTestSupport.h"
#include "ProcessSupport.h"
#include "ImageXObjectEntries.h"

namespace {
namespace TARVEX_UNITY_ID {

// Builds the rendering items from pairs of parameter key and value and looks at them from two
// sides. The tests down to the summaries need no PDF: they compare the texts describing the
// appended visitors, the values that come back from storage or from an older profile, and the
// summary ids. The later tests put an item into a profile, run it over a small PDF written for the
// test and count the findings with a given message id. Where a fix is tested, its output file is
// the input of a second, checking run, so the fixing run has to come first.
class RenderingItems : public PageItemsTest {
public:
    using PageItemsTest::Describe;
};

// Selections by object type have no attributes; the operators show their code.
const std::string kByType = "";
// The leading space is part of the value, because the descriptions are compared as whole strings.
const std::string kUnion = " Operation=3";
const std::string kEverything = " Operation=1";

// The check and fix sequences of an item, by the visitors' descriptions.
using Sequences = VisitorSequences;
template <class Item>
Sequences Lists(std::initializer_list<std::pair<long, GValue>> settings) {
    // The item is a temporary that is gone at the end of this statement, so the result has to hold
    // texts and must not refer back to the item.
    return ItemSequences(*NewPageItem<Item>(settings));
}

TEST_F(RenderingItems, ScopeGivesTheSelectionRunAndThePurposeOfCheckAndFix) {
    // Scope 0: text, paths and subpaths, their union; purpose 1.
    const Sequences bg = Lists<GpetRenderingCustomBG>({{16016, GValue(0L)}, {16017, GValue(true)}});
    // The sizes are asserted rather than expected because index 3 and begin() + 3 below would run
    // past the end of a shorter list. Four entries are the three selections of scope 0 plus the
    // visitor that does the work.
    ASSERT_EQ(bg.check.size(), 4u);
    ASSERT_EQ(bg.fix.size(), 4u);
    EXPECT_EQ(bg.check[3], "Check black generation Purpose=1");
    EXPECT_EQ(bg.fix[3], "Remove black generation Purpose=1");
    // A fix has to act on the same objects that the check reports, so the two lists may differ in
    // their last entry alone.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(bg.check[i], bg.fix[i]);
    EXPECT_EQ(Strings(bg.check.begin(), bg.check.begin() + 3), (Strings{kByType, kByType, kUnion}));

    // Scope 1: images, purpose 2; scope 2 and other scopes: everything, purpose 0.
    struct Case {
        long scope;
        size_t selections;
        const char* purpose;
    } cases[] = {{1, 1, "Purpose=2"}, {2, 1, "Purpose=0"}, {5, 1, "Purpose=0"}, {-1, 1, "Purpose=0"}};
    // Scopes 5 and -1 lie outside 0 to 2 and fall back to everything, as scope 2 does. Scope 1
    // gives one selection by type followed by the halftone visitor, so the expected size is 1 + 1
    // = 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scope);
        const Sequences ht = Lists<GpetRenderingCustomHalftone>({{16001, GValue(c.scope)}, {16004, GValue(true)}});
        ASSERT_EQ(ht.check.size(), c.selections + 1);
        EXPECT_EQ(ht.check.back(), std::string("Check halftones ") + c.purpose);
        EXPECT_EQ(ht.fix.back(), std::string("Remove halftones ") + c.purpose);
        EXPECT_EQ(ht.check[0], c.scope == 1 ? kByType : kEverything);
    }

    // Fix off: nothing reaches the fix list (under-colour removal reads its flag first).
    EXPECT_TRUE(Lists<GpetRenderingCustomBG>({}).fix.empty());
    EXPECT_TRUE(Lists<GpetRenderingCustomHalftone>({}).fix.empty());
    EXPECT_TRUE(Lists<GpetRenderingCustomUCR>({{16014, GValue(0L)}}).fix.empty());
    // The scope maps to the purpose as it does for the other items: 0 gives 1, 1 gives 2 and 2
    // gives 0. Passing the scope value on unchanged would therefore name the wrong objects.
    const Sequences ucr = Lists<GpetRenderingCustomUCR>({{16015, GValue(true)}, {16014, GValue(1L)}});
    EXPECT_EQ(ucr.fix.back(), "Remove under-colour removal Purpose=2");
    EXPECT_EQ(ucr.check.back(), "Check under-colour removal Purpose=2");
}

// The mode picks the last visitor of the fix list: 0 removes the functions, 1 applies them. The
// scope shows up as Purpose when removing and as Objects when applying, so scope 0 reads Purpose=1
// in one case and Objects=3 in the other. The selections in front do not depend on the mode, which
// is why scope 0 gives 3 + 1 = 4 entries either way and scope 2 gives 1 + 1 = 2.
TEST_F(RenderingItems, TransferCurveFixModes) {
    struct Case {
        long scope, mode;
        bool fixOn;
        Strings fixTail;
        size_t fixSize;
    } cases[] = {
        {1, 1, true, {"Apply transfer functions Objects=4 SpotcolorBehaviour=0"}, 2},
        {0, 1, true, {"Apply transfer functions Objects=3 SpotcolorBehaviour=0"}, 4},
        {2, 1, true, {"Apply transfer functions Objects=15 SpotcolorBehaviour=0"}, 2},
        {0, 0, true, {"Remove transfer functions Purpose=1"}, 4},
        {2, 0, true, {"Remove transfer functions Purpose=0"}, 2},
        {1, 2, true, {}, 0},   // another mode: nothing at all, not even the selection
        {1, 0, false, {}, 0},  // fix off
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.scope) + "/" + std::to_string(c.mode));
        const Sequences s = Lists<GpetRenderingCustomXferCurve>(
            {{16000, GValue(c.scope)}, {16002, GValue(c.fixOn)}, {16003, GValue(c.mode)}});
        ASSERT_EQ(s.fix.size(), c.fixSize);
        // Cases that expect no fix have an empty fixTail and an empty list, so reading fixTail[0],
        // back() or the first entry would be out of range for them.
        if (c.fixSize) {
            EXPECT_EQ(s.fix.back(), c.fixTail[0]);
        }
        if (c.fixSize) {
            EXPECT_EQ(s.fix[0], c.scope == 2 ? kEverything : kByType);
        }
    }
    // The item appends its own selections, and it reports -1 as selection group where the halftone
    // phase, which appends none, reports 0.
    auto item = NewPageItem<GpetRenderingCustomXferCurve>({});
    EXPECT_EQ(item->GetCheckSelectionGroup(), -1);
    EXPECT_EQ(item->GetFixSelectionGroup(), -1);
}

TEST_F(RenderingItems, HalftonePhaseWorksOnTheCompilersSelectionOfEverything) {
    const Sequences on = Lists<GpetRenderingHalftonePhase>({{16018, GValue(true)}});
    EXPECT_EQ(on.check, Strings{"Check halftone phase"});
    EXPECT_EQ(on.fix, Strings{"Remove halftone phase"});
    EXPECT_TRUE(Lists<GpetRenderingHalftonePhase>({}).fix.empty());
    auto item = NewPageItem<GpetRenderingHalftonePhase>({});
    EXPECT_EQ(item->GetCheckSelectionGroup(), 0);
    EXPECT_EQ(item->GetFixSelectionGroup(), 0);

    // The item's own lists hold no selection, so it is compiled as part of a profile as well. A
    // profile built for fixing takes in both the check and the removal; their presence alone is
    // tested, as the compiled sequence may hold other entries around them.
    ItemTestProfile profile(true, *NewPageItem<GpetRenderingHalftonePhase>({{16018, GValue(true)}}));
    const Strings compiled = CompiledSequence(profile);
    EXPECT_NE(std::find(compiled.begin(), compiled.end(), "Check halftone phase"), compiled.end());
    EXPECT_NE(std::find(compiled.begin(), compiled.end(), "Remove halftone phase"), compiled.end());
}

// Scope 2 is stricter than 0 and 1 because everything includes text, paths and images. Scopes 0
// and 1 cover different objects, so neither is stricter than the other. Values outside 0 to 2 are
// not ranked: 2 against 3 or -1 is neither equal nor stricter, and 5 against 0 is not stricter
// although 5 is treated as everything when visitors are made.
TEST_F(RenderingItems, StrictnessAndEqualityCompareTheScopeOnly) {
    GmProfile store;
    struct Case {
        long self, other;
        bool equal, stricter;
    } cases[] = {
        {2, 0, false, true},  {2, 1, false, true},   {2, 2, true, false},  {0, 2, false, false}, {0, 1, false, false},
        {1, 0, false, false}, {2, -1, false, false}, {2, 3, false, false}, {5, 0, false, false}, {0, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.self) + " vs " + std::to_string(c.other));
        // Fix settings take no part.
        auto a = NewPageItem<GpetRenderingCustomXferCurve>({{16000, GValue(c.self)}, {16002, GValue(true)}});
        auto b = NewPageItem<GpetRenderingCustomXferCurve>({{16000, GValue(c.other)}, {16003, GValue(1L)}});
        // The expected flags hold for a against b in this direction. The table has both orders of
        // a pair where it matters: 2 against 0 is stricter, 0 against 2 is not.
        ExpectItemComparison(*a, *b, store, store, c.equal, c.stricter);
        auto ua = NewPageItem<GpetRenderingCustomUCR>({{16014, GValue(c.self)}});
        auto ub = NewPageItem<GpetRenderingCustomUCR>({{16014, GValue(c.other)}, {16015, GValue(true)}});
        ExpectItemComparison(*ua, *ub, store, store, c.equal, c.stricter);
    }
    // Two halftone-phase items are always equal, never stricter.
    auto p = NewPageItem<GpetRenderingHalftonePhase>({{16018, GValue(true)}});
    auto q = NewPageItem<GpetRenderingHalftonePhase>({});
    // One item has its fix on and the other off; the phase has no scope, so nothing is left that
    // could make them differ.
    EXPECT_TRUE(p->IsEqualTo(*q, store, store));
    EXPECT_FALSE(p->IsAtLeastAsStrictAs(*q, store, store));
}

TEST_F(RenderingItems, StoredFormRoundTripAndTypedCarryOver) {
    GmProfile store;
    std::vector<std::unique_ptr<GpetProfileItem>> items;
    items.push_back(NewPageItem<GpetRenderingCustomBG>({{16016, GValue(1L)}, {16017, GValue(true)}}));
    items.push_back(NewPageItem<GpetRenderingCustomHalftone>({{16001, GValue(0L)}}));
    items.push_back(NewPageItem<GpetRenderingCustomUCR>({{16015, GValue(true)}, {16014, GValue(0L)}}));
    items.push_back(NewPageItem<GpetRenderingCustomXferCurve>({{16003, GValue(1L)}, {16002, GValue(true)}}));
    items.push_back(NewPageItem<GpetRenderingHalftonePhase>({{16018, GValue(true)}}));
    // The items mix given settings with defaults, and two of them get their parameters in a
    // different order than the others, so the stored form must not depend on which settings were
    // given or when.
    for (const auto& item : items) {
        SCOPED_TRACE(item->GetID());
        EXPECT_TRUE(StoredFormComesBack(*item, store));
    }

    // One variable per type serves every key: a transfer-curve item without its mode takes
    // the scope read before it; a missing key of the first of its type reads 0 or false.
    GmProfile other;
    GOPDFDict dict(other.GetDoc());
    // With only 16000 = 1 in the dictionary, the missing mode 16003 picks up that 1, which means
    // apply. The missing 16002 is the first boolean read, so it becomes false and the fix stays
    // off whatever the mode says.
    dict.PutInteger(GAKey(16000L), 1);
    auto xfer = ItemReadFrom<GpetRenderingCustomXferCurve>(dict);
    EXPECT_EQ(xfer.GetLongParameter(16003), 1);
    EXPECT_FALSE(xfer.GetBoolParameter(16002));
    // Nothing is read before the scope of an empty dictionary, so it becomes 0, which is itself a
    // valid scope (text and paths).
    auto ucr = ItemReadFrom<GpetRenderingCustomUCR>(GOPDFDict(other.GetDoc()));
    EXPECT_EQ(ucr.GetLongParameter(16014), 0);
}

TEST_F(RenderingItems, LegacyImport) {
    // Declared ahead of the loop so that it outlives the legacy profiles created in there.
    ScopedLegacyKeys legacyKeys;
    // The numbers in keys belong to the older profile, those in expectLong and expectBool to the
    // item. The two ranges overlap with different meanings: 16004 switches the under-colour
    // removal check in the older profile but is the fix flag of the halftone item. An empty
    // removed list means the case does not look at the keys, not that they stay.
    struct Case {
        const char* name;
        long section;
        long type;  // item type
        std::vector<std::pair<long, long>> keys;
        long result;
        std::vector<std::pair<long, long>> expectLong;
        std::vector<std::pair<long, bool>> expectBool;
        std::vector<long> removed;
    } cases[] = {
        {"bg scope 5",
         1,
         93,
         {{16006, 1}, {16007, 5}, {16204, 1}},
         1,
         {{16016, 5}},
         {{16017, true}},
         {16006, 16007, 16204}},
        {"ucr scope 5 becomes 2",
         1,
         77,
         {{16004, 1}, {16005, 5}, {16203, 0}},
         1,
         {{16014, 2}},
         {{16015, false}},
         {16004, 16005, 16203}},
        {"ucr scope 1", 1, 77, {{16004, 1}, {16005, 1}, {16203, 1}}, 1, {{16014, 1}}, {{16015, true}}, {}},
        {"halftone",
         1,
         76,
         {{16002, 1}, {16003, 0}, {16202, 1}},
         1,
         {{16001, 0}},
         {{16004, true}},
         {16002, 16003, 16202}},
        {"xfer remove",
         1,
         75,
         {{16000, 1}, {16001, 1}, {16200, 1}, {16201, 0}},
         1,
         {{16000, 1}, {16003, 0}},
         {{16002, true}},
         {16000, 16001, 16200, 16201}},
        {"xfer apply",
         1,
         75,
         {{16000, 1}, {16001, 0}, {16200, 0}, {16201, 1}},
         1,
         {{16000, 0}, {16003, 1}},
         {{16002, true}},
         {}},
        {"xfer both", 1, 75, {{16000, 1}, {16200, 1}, {16201, 1}}, 1, {{16003, 0}}, {{16002, false}}, {}},
        {"phase", 1, 94, {{16015, 1}, {16210, 1}}, 1, {}, {{16018, true}}, {16015, 16210}},
        {"section off",
         0,
         93,
         {{16006, 1}, {16007, 1}, {16204, 1}},
         0,
         {{16016, 2}},
         {{16017, false}},
         {16006, 16007, 16204}},
        {"check off", 1, 94, {{16015, 0}, {16210, 1}}, 0, {}, {{16018, false}}, {16015, 16210}},
    };
    // Older profiles have separate switches for removing (16200) and applying (16201) transfer
    // functions. One of them alone turns the fix on with mode 0 or 1; both together contradict
    // each other, so the fix is off and the mode is 0. With the section or the check off the
    // import returns 0 and the item does not take over the old settings: "section off" asks for
    // scope 1 with a fix and still ends with scope 2 and no fix.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GmProfile legacy;
        const auto item = ImportedPageItem(legacy, 1013, c.section, c.keys, c.type, c.result);
        ASSERT_TRUE(item);
        for (const auto& e : c.expectLong) EXPECT_EQ(item->GetLongParameter(e.first), e.second) << e.first;
        for (const auto& e : c.expectBool) EXPECT_EQ(item->GetBoolParameter(e.first), e.second) << e.first;
        // The keys of an item have to go even when the import returns 0, as the last two cases
        // show. The section key 1013 tested below stays.
        for (long key : c.removed) EXPECT_FALSE(legacy.Has(key)) << key;
        EXPECT_TRUE(legacy.Has(1013));
    }
}

TEST_F(RenderingItems, Summaries) {
    struct Case {
        const char* name;
        std::unique_ptr<GpetProfileItem> item;
        std::vector<long> check, fix;
    };
    // Case owns its item through a unique_ptr and so can only be moved. An initializer list would
    // have to copy its elements, hence the push_back calls.
    std::vector<Case> cases;
    cases.push_back({"bg",
                     NewPageItem<GpetRenderingCustomBG>({{16016, GValue(0L)}, {16017, GValue(true)}}),
                     {201616, 201601},
                     {201658}});
    // Scope 7 has no text of its own; the id 0 keeps its place in the summary, and the line about
    // the halftones is still there.
    cases.push_back(
        {"halftone other scope", NewPageItem<GpetRenderingCustomHalftone>({{16001, GValue(7L)}}), {201612, 0}, {}});
    cases.push_back({"ucr",
                     NewPageItem<GpetRenderingCustomUCR>({{16015, GValue(true)}, {16014, GValue(1L)}}),
                     {201614, 201602},
                     {201656}});
    cases.push_back({"xfer",
                     NewPageItem<GpetRenderingCustomXferCurve>({{16002, GValue(true)}, {16003, GValue(1L)}}),
                     {201610, 201603},
                     {201676}});
    cases.push_back({"phase", NewPageItem<GpetRenderingHalftonePhase>({{16018, GValue(true)}}), {201625}, {201665}});
    // The second check id follows the scope: 201601 for 0, 201602 for 1 and 201603 for 2. The
    // transfer case gives no scope and gets 201603, the text for everything.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSummaryIds(*c.item, c.check, c.fix);
    }
    // The transfer fix line: the scope as parameter, then the mode's text (none for others).
    for (long mode : {0L, 1L, 2L}) {
        GpetItemSummary summary;
        NewPageItem<GpetRenderingCustomXferCurve>({{16002, GValue(true)}, {16003, GValue(mode)}})
            ->DescribeSettings(summary);
        // Asserted because the first line is read by index below. Mode 2 still produces this line,
        // although no visitor would be appended for it; just the text for the mode is left out.
        ASSERT_EQ(summary.fixLines.GetSize(), 1u);
        EXPECT_EQ(summary.fixLines[0].GetParams().size(), 1u);
        const auto& following = summary.fixLines[0].GetFollowing();
        if (mode == 2) {
            EXPECT_TRUE(following.empty());
        } else {
            ASSERT_EQ(following.size(), 1u);
            EXPECT_EQ(following[0].GetID(), mode == 0 ? 201677 : 201675);
        }
    }
}

// A page whose path, text and image are painted under a transfer function (a gamma of 0.5)
// set by one graphic state, a path under black generation and under-colour removal, a path
// under a halftone, and a path under a halftone phase; a form repeats the transfer path.
std::string RenderingPdf(const std::string& path) {
    PdfBuilder pdf;
    // An exponent of 0.5 takes the square root, which makes greys lighter: 0.25 becomes 0.5, and
    // 0.5 becomes about 0.71. The ends 0 and 1 stay where they are, so a pure black or white
    // object would not show whether the function is in force.
    const int gamma = pdf.AddObject("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 0.5 >>");
    const int image = pdf.AddStream(ImageEntries(2, 2, "/DeviceGray", 8), std::string("\x20\x60\xa0\xe0", 4));
    // The form names its state from its own resources, so a fix has to deal with a resource
    // dictionary besides the one of the page.
    const int form = pdf.AddStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 400 400] /Resources << /ExtGState "
        "<< /T << /TR " +
            std::to_string(gamma) + " 0 R >> >> >>",
        "q /T gs 0.3 g 300 20 40 40 re f Q\n");
    // /Off sets the transfer function to /Identity. The path painted under it must not be counted,
    // which shows that the checks look at the value in force and not just for the presence of a
    // /TR entry.
    const std::string states = "/ExtGState << /TR0 << /TR " + std::to_string(gamma) + " 0 R >> /BG0 << /BG " +
                               std::to_string(gamma) + " 0 R /UCR2 " + std::to_string(gamma) +
                               " 0 R >> /HT0 << /HT << /Type /Halftone /HalftoneType 1 /Frequency 60 /Angle 45 "
                               "/SpotFunction /Round >> >> /HP << /HTP [2 3] >> /Off << /TR /Identity >> >>";
    // The q and Q pairs confine each parameter to the objects between them. Under the transfer
    // function are the grey path, the CMYK path, the text, the image and the path in the form,
    // which makes five. The path at 20 300 follows /Off and is not among them.
    pdf.AddPage("/MediaBox [0 0 400 400] /Resources << " + states + " /XObject << /Im1 " + std::to_string(image) +
                    " 0 R /Fm1 " + std::to_string(form) +
                    " 0 R >> /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>",
                "q /TR0 gs 0.5 g 20 20 100 100 re f 0 0 0 0.4 k 130 20 60 60 re f\n"
                "BT /F1 40 Tf 0.2 g 20 200 Td (Hi) Tj ET\n"
                "q 100 0 0 100 200 200 cm /Im1 Do Q\n"
                "/Off gs 0.5 g 20 300 30 30 re f Q\n"
                "q /BG0 gs 0 0 0 1 k 200 120 40 40 re f Q\n"
                "q /HT0 gs 0 g 250 120 40 40 re f Q\n"
                "q /HP gs 0 g 300 120 40 40 re f Q\n"
                "/Fm1 Do\n");
    return WrittenPdf(pdf, path);
}

template <class Item>
size_t CheckCount(const std::string& pdf, std::initializer_list<std::pair<long, GValue>> settings, int32_t message) {
    // Built for checking and run without an output path. Counting one message id keeps findings of
    // another kind out of the number.
    ItemTestProfile profile(false, *NewPageItem<Item>(settings));
    return CountFindings(RunItemProfile(profile, pdf), message);
}

TEST_F(RenderingItems, ChecksFindTheParametersInForceByScope) {
    const std::string input = RenderingPdf(TempPath("rendering.pdf"));
    // Taken before the eight runs below and compared at the end, as a check must leave the input
    // file as it was.
    const std::string before = PdfBuilder::Fingerprint(input);
    struct Case {
        long scope;
        size_t transfer;
    } cases[] = {{0, 4}, {1, 1}, {2, 5}};  // two paths and the text (one path in the form); the image
    // Scope 0 finds three paths and the text, scope 1 the image, and scope 2 the sum, 4 + 1 = 5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scope);
        EXPECT_EQ(CheckCount<GpetRenderingCustomXferCurve>(input, {{16000, GValue(c.scope)}}, kStrTransferFunction),
                  c.transfer);
    }
    EXPECT_EQ(CheckCount<GpetRenderingCustomBG>(input, {}, kStrBlackGeneration), 1u);
    // The black generation is in force for a path alone, so limiting the check to images finds
    // nothing.
    EXPECT_EQ(CheckCount<GpetRenderingCustomBG>(input, {{16016, GValue(1L)}}, kStrBlackGeneration), 0u);
    EXPECT_EQ(CheckCount<GpetRenderingCustomUCR>(input, {}, kStrUnderColorRemoval), 1u);
    EXPECT_EQ(CheckCount<GpetRenderingCustomHalftone>(input, {}, kStrHalftone), 1u);
    EXPECT_EQ(CheckCount<GpetRenderingHalftonePhase>(input, {}, kStrHalftonePhase), 1u);
    EXPECT_EQ(PdfBuilder::Fingerprint(input), before);
}

// The objects of the file as qpdf prints them in JSON (failing the test when qpdf does not).
std::string ObjectsJson(const std::string& pdf) {
    const std::string json = ToolOutput("qpdf --json=2 --json-key=qpdf", pdf);
    // A search for a missing key would also succeed on empty or broken output, so the first object
    // has to be there. ASSERT cannot be used, because it returns without a value.
    EXPECT_NE(json.find("\"obj:1 0 R\""), std::string::npos) << json.substr(0, 300);
    return json;
}

// Adds the item of the class with its fix switched on or off by the key.
template <class Item>
std::function<void(ItemTestProfile&, bool)> AddingSwitched(long key) {
    // The key is captured by value, since the function object outlives this call. The same
    // function later adds the fixing and the checking item, which then differ in nothing but the
    // flag.
    return [key](ItemTestProfile& p, bool fix) { p.Add(*NewPageItem<Item>({{key, GValue(fix)}})); };
}

TEST_F(RenderingItems, RemovalsSetTheDefaultBackAndPassTheirOwnCheck) {
    RequireTools("qpdf", "pdftoppm");
    const std::string input = RenderingPdf(TempPath("rendering.pdf"));
    struct Case {
        const char* name;
        std::function<void(ItemTestProfile&, bool)> add;
        int32_t found, removed;
        size_t count;
        bool sameLook;  // poppler renders transfer functions, not the other parameters
    } cases[] = {
        {"bg", AddingSwitched<GpetRenderingCustomBG>(16017), kStrBlackGeneration, kStrBlackGenerationRemoved, 1, true},
        {"ucr", AddingSwitched<GpetRenderingCustomUCR>(16015), kStrUnderColorRemoval, kStrUnderColorRemovalRemoved, 1,
         true},
        {"halftone", AddingSwitched<GpetRenderingCustomHalftone>(16004), kStrHalftone, kStrHalftoneRemoved, 1, true},
        {"phase", AddingSwitched<GpetRenderingHalftonePhase>(16018), kStrHalftonePhase, kStrHalftonePhaseRemoved, 1,
         true},
        {"transfer", AddingSwitched<GpetRenderingCustomXferCurve>(16002), kStrTransferFunction, kStrTransferRemoved, 5,
         false},
    };
    const ContentBuilder::GrayImage original = GreyRender(input);
    // Without a rendered original the comparisons in the loop would mean nothing.
    ASSERT_FALSE(original.pixels.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The name of the case is part of the file name, and the search for /HTP after the loop
        // opens "removed-phase.pdf" by it.
        const std::string output = TempPath(std::string("removed-") + c.name + ".pdf");
        ItemTestProfile fixing(true);
        c.add(fixing, true);
        // The transfer item is given neither scope nor mode; its count of 5 shows that the
        // defaults are everything and removal.
        EXPECT_EQ(CountFindings(RunItemProfile(fixing, input, output), c.removed), c.count);
        EXPECT_TRUE(QpdfCheck(output));
        ItemTestProfile again(false);
        c.add(again, false);
        EXPECT_EQ(CountFindings(RunItemProfile(again, output), c.found), 0u);
        // Up to 2 levels are put down to rendering. Losing the gamma is far above that: a grey of
        // 0.5 was shown as about 180 of 255 and falls back to about 128, a difference of some 50
        // levels.
        const int difference = ContentBuilder::LargestDifference(original, GreyRender(output));
        if (c.sameLook)
            EXPECT_LE(difference, 2);
        else
            EXPECT_GT(difference, 20);  // the gamma is gone: the greys get darker
    }
    // Removing the halftone phase also takes it out of the dictionaries of the page.
    EXPECT_NE(ObjectsJson(input).find("\"/HTP\""), std::string::npos);
    EXPECT_EQ(ObjectsJson(TempPath("removed-phase.pdf")).find("\"/HTP\""), std::string::npos);
}

TEST_F(RenderingItems, ApplyingTheTransferKeepsTheLookAndRemovesTheFunctions) {
    RequireTools("qpdf", "pdftoppm");
    const std::string input = RenderingPdf(TempPath("rendering.pdf"));
    const ContentBuilder::GrayImage original = GreyRender(input);
    ASSERT_FALSE(original.pixels.empty());
    struct Case {
        long scope;
        size_t applied, left;
    } cases[] = {{2, 5, 0}, {1, 1, 4}, {0, 4, 1}};
    // Applied and left add up to the five objects under the transfer function in each case: 5 + 0,
    // 1 + 4 and 4 + 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scope);
        const std::string output = TempPath("applied-" + std::to_string(c.scope) + ".pdf");
        ItemTestProfile fixing(true);
        fixing.Add(*NewPageItem<GpetRenderingCustomXferCurve>(
            {{16000, GValue(c.scope)}, {16002, GValue(true)}, {16003, GValue(1L)}}));
        EXPECT_EQ(CountFindings(RunItemProfile(fixing, input, output), kStrTransferApplied), c.applied);
        EXPECT_TRUE(QpdfCheck(output));
        // The function is gone from the objects in scope, so the picture can stay the same only if
        // their colours now include its effect: 0.5 grey has to be painted as about 0.71.
        EXPECT_LE(ContentBuilder::LargestDifference(original, GreyRender(output)), 3);
        // The second run checks with the default scope and not with c.scope, so it also sees the
        // objects the fix had to leave alone.
        ItemTestProfile again(false, *NewPageItem<GpetRenderingCustomXferCurve>({}));
        EXPECT_EQ(CountFindings(RunItemProfile(again, output), kStrTransferFunction), c.left);
    }
}

TEST_F(RenderingItems, ApplyingToColoursItCannotChangeIsAFailureForThatObject) {
    PdfBuilder pdf;
    const int gamma = pdf.AddObject("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 0.5 >>");
    // Both paths are painted under the same state, the first in Lab and the second in grey, so the
    // difference in outcome comes from the colour space.
    pdf.AddPage("/MediaBox [0 0 200 200] /Resources << /ExtGState << /T << /TR " + std::to_string(gamma) +
                    " 0 R >> >> /ColorSpace << /L [/Lab << /WhitePoint [0.9505 1 1.089] >>] >> >>",
                "q /T gs /L cs 50 0 0 scn 10 10 50 50 re f 0.5 g 100 100 50 50 re f Q\n");
    const std::string input = TempPath("lab.pdf"), output = TempPath("lab-applied.pdf");
    ASSERT_TRUE(pdf.WriteTo(input));
    ItemTestProfile fixing(true,
                           *NewPageItem<GpetRenderingCustomXferCurve>({{16002, GValue(true)}, {16003, GValue(1L)}}));
    // One object that cannot be converted does not stop the run: the grey path is still changed
    // and the output is still written.
    const auto ids = RunItemProfile(fixing, input, output);
    EXPECT_EQ(CountFindings(ids, kStrTransferApplied), 1u);
    EXPECT_EQ(CountFindings(ids, kStrTransferNotApplied), 1u);
    EXPECT_TRUE(QpdfCheck(output));
    ItemTestProfile again(false, *NewPageItem<GpetRenderingCustomXferCurve>({}));
    // The one finding left is the Lab path. It keeps its transfer function, as dropping that
    // without changing the colour would alter the look.
    EXPECT_EQ(CountFindings(RunItemProfile(again, output), kStrTransferFunction), 1u);
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
