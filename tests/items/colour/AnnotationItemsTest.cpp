// The annotation items and the printable-area annotation item: the visitors they append,
// their stored parameters, strictness, older-profile import and summaries, and their checks
// and fixes over a file with annotations of many kinds, judged by qpdf.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <memory>

#include "GOActionRegistry.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GOVAnnotationVisitors.h"
#include "GOVCheckfixStrings.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetAnnotationItems.h"
#include "GpetColourItems.h"
#include "GpetDocumentItems.h"
#include "GpetProfileItemManager.h"
#include "GpetVisitorList.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "../document/DocumentItemRun.h"
#include "ColourItemRunTest.h"
#include "../document/ItemVisitorText.h"
#include "../document/ScopedLegacyKeys.h"
#include "OutsideJudges.h"

namespace {
namespace TARVEX_UNITY_ID {

using Parameters = std::vector<std::pair<long, GValue>>;

// Adds nothing to the base fixture; it only gives these tests their own suite name, while the
// helpers used in them stay shared.
class AnnotationItems : public ColourItemRunTest {};

GValue On() {
    return GValue(true);
}
GValue Num(long v) {
    return GValue(v);
}

// Looks only at the exit status, and the output is thrown away. qpdf ends with a non-zero status
// for warnings as well as for errors, so a file that qpdf can read but complains about is not
// accepted either. The quoting keeps a path with blanks in it as one shell word.
bool QpdfAccepts(const std::string& path) {
    return RunTestCommand("qpdf --check " + ShellQuote(path) + " >/dev/null 2>&1").exitCode == 0;
}

// Both the text item (121) and the fix of the printable-area item (6) put this region selection
// into their lists, so the expected text is kept in one place.
const std::string kRegion = "Select objects by their place on the page";

// Each row gives an item its parameters and states the full visitor lists, in order. For item 121,
// flag 28000 adds mask bit 1 and 28002 adds bit 2, so the full mask 0x395ff3 leaves 0x395ff0 for
// 28001. Its move fix (28015) yields visitors only together with the region flag 28003, and the
// remove fix (28014) wins when both are set. For item 6, fix kind 0 removes, while a missing kind
// and the unknown kind 5 both move.
TEST_F(AnnotationItems, ItemsAppendTheirVisitorsByTheirParameters) {
    struct Case {
        const char* name;
        long type;
        Parameters parameters;
        Strings checks, fixes;
    } cases[] = {
        {"text type, no flag", 121, {{28003, On()}, {28014, On()}, {28015, On()}}, {}, {}},
        {"text type, notes", 121, {{28000, On()}}, {"Operation=1", "Check annotation types Mask=1"}, {}},
        {"text type, all flags, remove",
         121,
         {{28000, On()}, {28001, On()}, {28002, On()}, {28014, On()}},
         {"Operation=1", "Check annotation types Mask=" + std::to_string(0x395ff3)},
         {"Select annotations by type Mask=" + std::to_string(0x395ff3), "Remove annotations"}},
        {"text type, move without region",
         121,
         {{28002, On()}, {28015, On()}},
         {"Operation=1", "Check annotation types Mask=2"},
         {}},
        {"text type, move in region",
         121,
         {{28002, On()}, {28003, On()}, {28015, On()}, {28005, Num(1)}},
         {kRegion, "Check annotation types Mask=2"},
         {kRegion, "Select annotations by type Mask=2", "Operation=4", "Move annotations against a page box"}},
        {"text type, remove wins in region",
         121,
         {{28002, On()}, {28003, On()}, {28014, On()}, {28015, On()}},
         {kRegion, "Check annotation types Mask=2"},
         {kRegion, "Select annotations by type Mask=2", "Operation=4", "Remove annotations"}},
        {"other type, only the fix", 122, {{28016, On()}}, {}, {}},
        {"other type, links and sounds",
         122,
         {{28006, On()}, {28008, On()}, {28016, On()}},
         {"Check annotation types Mask=" + std::to_string(0x100000c | 0x20000)},
         {"Select annotations by type Mask=" + std::to_string(0x100000c | 0x20000), "Remove annotations"}},
        {"other type, every flag",
         122,
         {{28006, On()}, {28007, On()}, {28008, On()}, {28009, On()}, {28010, On()}, {28012, On()}, {28013, On()}},
         {"Check annotation types Mask=" +
          std::to_string(0x100000c | 0x8000 | 0x20000 | 0x2000 | 0x400000 | 0x800000 | 0x40000000)},
         {}},
        {"print setting default",
         123,
         {},
         {"Select annotations by print setting Printing=1", "Check annotation print setting Printing=1"},
         {}},
        {"print setting, change to print",
         123,
         {{0, Num(1)}, {1, On()}, {2, Num(1)}},
         {"Select annotations by print setting Printing=0", "Check annotation print setting Printing=0"},
         {"Select annotations by print setting Printing=0", "Set annotation print setting Printing=1"}},
        {"print setting, remove",
         123,
         {{1, On()}},
         {"Select annotations by print setting Printing=1", "Check annotation print setting Printing=1"},
         {"Select annotations by print setting Printing=1", "Remove annotations"}},
        {"print setting, unknown fix kind",
         123,
         {{0, Num(1)}, {1, On()}, {2, Num(2)}},
         {"Select annotations by print setting Printing=0", "Check annotation print setting Printing=0"},
         {}},
        {"hyperlink", 139, {}, {"Check external links Kinds=7"}, {}},
        {"hyperlink remove",
         139,
         {{3, On()}},
         {"Check external links Kinds=7"},
         {"Select external links Kinds=7", "", "Remove annotations", ""}},
        {"printable area default",
         6,
         {},
         {"Select annotations by type Mask=" + std::to_string(0x4fff7fff), "Check annotations in the printing area"},
         {}},
        {"printable area move",
         6,
         {{30039, On()}},
         {"Select annotations by type Mask=" + std::to_string(0x4fff7fff), "Check annotations in the printing area"},
         {"Select annotations by type Mask=" + std::to_string(0x4fff7fff), kRegion, "Operation=4",
          "Move annotations against a page box"}},
        {"printable area remove",
         6,
         {{30039, On()}, {30040, Num(0)}},
         {"Select annotations by type Mask=" + std::to_string(0x4fff7fff), "Check annotations in the printing area"},
         {"Select annotations by type Mask=" + std::to_string(0x4fff7fff), kRegion, "Operation=4",
          "Remove selected objects"}},
        {"printable area kind 5 moves",
         6,
         {{30039, On()}, {30040, Num(5)}},
         {"Select annotations by type Mask=" + std::to_string(0x4fff7fff), "Check annotations in the printing area"},
         {"Select annotations by type Mask=" + std::to_string(0x4fff7fff), kRegion, "Operation=4",
          "Move annotations against a page box"}},
    };
    // A mismatch is reported with the name of its row, and the loop then goes on, because the
    // comparisons are EXPECT and not ASSERT.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemTestProfile profile(true);
        auto item = ItemOfType(c.type, c.parameters);
        GpetVisitorList checks, fixes;
        item->CreateCheckVisitors(&profile.Get(), checks);
        item->CreateFixVisitors(&profile.Get(), true, fixes);
        // The search from position 0 matches only at the very start of a text, so " Operation=4"
        // becomes "Operation=4" while a text that merely contains the word stays as it is.
        Strings gotChecks = DescribeItemVisitors(checks), gotFixes = DescribeItemVisitors(fixes);
        // The selection engine's own operators carry no title.
        for (Strings* list : {&gotChecks, &gotFixes})
            for (std::string& s : *list)
                if (s.rfind(" Operation=", 0) == 0) s = s.substr(1);
        // The lists are compared whole, so an additional visitor, a missing one or two in swapped
        // order all fail the row. The order counts because the selections must stand before the
        // step that acts on what they select.
        EXPECT_EQ(gotChecks, c.checks);
        EXPECT_EQ(gotFixes, c.fixes);
    }
}

// Builds the same move fix for several regions and sides, then reads the numbers back from the
// visitors' saved settings, since the titles compared in the previous test do not show them.
TEST_F(AnnotationItems, RegionSettingsReachTheRegionVisitors) {
    struct Case {
        // Values of parameters 28005 and 28004. The region is not simply the code minus one:
        // region 2 gives code 4, region 4 gives code 3, and region 7, which has no code of its
        // own, falls back to code 1 like region 0.
        long region, side;
        long code;
        // The two flags are opposites in each row: side 0 selects with true and moves with false,
        // side 1 selects with false and moves with true. The objects picked on one side of the
        // region are thus sent to the other.
        bool selectFlag, moveInside;
    } cases[] = {
        {0, 0, 1, true, false}, {1, 1, 2, false, true}, {2, 0, 4, true, false},
        {3, 0, 5, true, false}, {4, 1, 3, false, true}, {7, 0, 1, true, false},
    };
    GmProfile store;
    for (const Case& c : cases) {
        SCOPED_TRACE("region " + std::to_string(c.region));
        auto item = ItemOfType(
            121, {{28000, On()}, {28003, On()}, {28015, On()}, {28004, Num(c.side)}, {28005, Num(c.region)}});
        GpetVisitorList fixes;
        // The profile pointer is null here, so the text item has to build its fix visitors from
        // its own parameters alone.
        item->CreateFixVisitors(nullptr, true, fixes);
        const auto visitors = VisitorListGetVisitors(fixes);
        // The four are the region selection, the type selection, the operator and the move.
        // Positions 0 and 3 are read below, so a list of another length must end the test before
        // it is indexed.
        ASSERT_EQ(visitors.GetSize(), 4u);
        // The stored settings of the region selection and the move name the region code.
        GOVisitorSettings region{GOPDFDict(store.GetDoc())}, move{GOPDFDict(store.GetDoc())};
        visitors[0]->Save(region);
        visitors[3]->Save(move);
        // Zero is not among the expected codes, so a number that was never stored cannot pass by
        // accident. The two flags start as false and are covered by the rows that expect true.
        long code = 0, box = 0;
        bool contentFlag = false, inside = false;
        region.GetDict().GetInteger(1, code);
        region.GetDict().GetBoolean(2, contentFlag);
        move.GetDict().GetInteger(1, box);
        move.GetDict().GetBoolean(2, inside);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(contentFlag, c.selectFlag);
        // The selection and the move must name the same region code; otherwise objects would be
        // picked against one box and moved against another.
        EXPECT_EQ(box, c.code);
        EXPECT_EQ(inside, c.moveInside);
    }
}

// Saves items and visitors into dictionaries and builds new objects from them. Items come back
// through the profile item manager and have their parameters compared; visitors are handed to the
// shared round-trip helper.
TEST_F(AnnotationItems, StoredParametersComeBack) {
    const std::pair<long, Parameters> cases[] = {
        {121, {{28000, On()}, {28002, On()}, {28003, On()}, {28004, Num(1)}, {28005, Num(3)}, {28015, On()}}},
        {122, {{28007, On()}, {28013, On()}, {28016, On()}}},
        {123, {{0, Num(1)}, {1, On()}, {2, Num(1)}}},
        {139, {{3, On()}}},
        {6, {{30039, On()}, {30040, Num(0)}, {100004, Num(2)}}},
    };
    // The dictionaries of all rows are created in this profile's document, so it is declared
    // outside the loop and outlives each of them.
    GmProfile store;
    for (const auto& c : cases) {
        auto item = ItemOfType(c.first, c.second);
        GOVisitorSettings settings{GOPDFDict(store.GetDoc())};
        item->Save(settings);
        std::unique_ptr<GpetProfileItem> back(GetProfileItemManager()->CreateFromDict(settings));
        // Stops the test when no item could be created, because the next line dereferences the
        // pointer.
        ASSERT_TRUE(back) << c.first;
        EXPECT_TRUE(SameItemParameters(*back, *item)) << c.first;
    }
    // Stored visitors come back from the action registry.
    std::vector<std::unique_ptr<GOVisitorBase>> visitors;
    // The values are chosen away from the plain case: 0x395ff0 is the part of the text item's mask
    // that flag 28001 adds, and the print visitors are given false, so a value lost in saving has
    // a better chance of showing up.
    visitors.emplace_back(new GOVSelectAnnotation(0x395ff0));
    visitors.emplace_back(new GOVCheckAnnotationType(0x2));
    visitors.emplace_back(new GOVSelectAnnotationByPrint(false));
    visitors.emplace_back(new GOVCheckAnnotPrintSetting(false));
    visitors.emplace_back(new GOVChangeAnnotPrintSetting(false));
    visitors.emplace_back(new GOVSelectExtLinkAnnot(1));
    visitors.emplace_back(new GOVCheckExternalLink(3));
    visitors.emplace_back(new GOVRemoveAnnot);
    visitors.emplace_back(new GOVMoveObjectsInOutBox(2, false, true));
    visitors.emplace_back(new GOVCheckAnnotInArea(GOVCheckAnnotInArea::kCropBox));
    for (const auto& v : visitors) ExpectVisitorComesBack(*v, store);
}

// For items 121 and 122 the set of type flags decides: a superset is at least as strict as its
// subset, equal sets are strict both ways, and disjoint sets neither way. Region and fix
// parameters play no part. Items 123 and 139 behave differently: two equal items still answer
// false to both strictness questions, so equality must not be taken to imply strictness. Item 6
// asks only whether the severity (100004) is 1, which makes 0 and 2 equal to each other.
TEST_F(AnnotationItems, StrictnessComparesTheTypeFlags) {
    struct Case {
        const char* name;
        long type;
        Parameters a, b;
        bool equal, aStricter, bStricter;
    } cases[] = {
        {"text: more flags is stricter", 121, {{28000, On()}, {28001, On()}}, {{28000, On()}}, false, true, false},
        {"text: region and fixes ignored",
         121,
         {{28000, On()}, {28003, On()}, {28005, Num(3)}, {28014, On()}},
         {{28000, On()}},
         true,
         true,
         true},
        {"text: disjoint flags", 121, {{28000, On()}}, {{28002, On()}}, false, false, false},
        {"other: more flags is stricter", 122, {{28006, On()}, {28010, On()}}, {{28010, On()}}, false, true, false},
        {"other: fix ignored", 122, {{28016, On()}}, {}, true, true, true},
        {"print setting differs", 123, {{0, Num(1)}}, {}, false, false, false},
        {"print setting fix ignored", 123, {{1, On()}}, {}, true, false, false},
        {"hyperlink", 139, {{3, On()}}, {}, true, false, false},
        {"printable area: both severity 1", 6, {{100004, Num(1)}}, {{100004, Num(1)}}, true, true, true},
        {"printable area: neither 1", 6, {{100004, Num(0)}, {30039, On()}}, {{100004, Num(2)}}, true, true, true},
        {"printable area: only one at 1", 6, {{100004, Num(0)}}, {{100004, Num(1)}}, false, false, true},
    };
    // One empty profile stands on both sides, so the results come from the two items alone. What
    // other items in a profile can change is tested separately below.
    GmProfile p;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = ItemOfType(c.type, c.a), b = ItemOfType(c.type, c.b);
        ExpectItemComparison(*a, *b, p, p, c.equal, c.aStricter, c.bStricter);
    }
}

// A printable-area item at severity 0 normally loses against one at severity 1. It counts as equal
// when its profile also holds a text item with all three type flags and no region, an other-type
// item with flags 28006 to 28010, and a form-field item (126), each with a severity other than 0.
// Each failing row breaks one of these conditions.
TEST_F(AnnotationItems, PrintableAreaAcceptsTheEquivalentAnnotationSetup) {
    // Checked first because the rows dereference this item when they fill the profile; without it
    // they could not be set up.
    ASSERT_TRUE(ItemOfType(126)) << "form-field item";
    struct Case {
        const char* name;
        bool textInRegion, otherComplete, addFormFields;
        // Goes to the text, other-type and form-field items alike. The printable-area item in the
        // same profile stays at severity 0 in each row.
        long severity;
        bool stricter;
    } cases[] = {
        {"complete set-up", false, true, true, 1, true},
        {"severity 2 counts", false, true, true, 2, true},
        {"one item at severity 0", false, true, true, 0, false},
        {"text item limited to a region", true, true, true, 1, false},
        {"other item lacks a flag", false, false, true, 1, false},
        {"no form-field item", false, true, false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemTestProfile mine, theirs;
        mine.Add(*ItemOfType(6, {{100004, Num(0)}}));
        mine.Add(*ItemOfType(
            121,
            {{28000, On()}, {28001, On()}, {28002, On()}, {28003, GValue(c.textInRegion)}, {100004, Num(c.severity)}}));
        mine.Add(*ItemOfType(122, {{28006, On()},
                                   {28007, On()},
                                   {28008, On()},
                                   {28009, On()},
                                   {28010, GValue(c.otherComplete)},
                                   {100004, Num(c.severity)}}));
        if (c.addFormFields) mine.Add(*ItemOfType(126, {{100004, Num(c.severity)}}));
        // The compared items are separate objects from those added to the profiles. The profiles
        // serve as context, in which the comparison can find the accompanying items.
        auto weak = ItemOfType(6, {{100004, Num(0)}}), strict = ItemOfType(6, {{100004, Num(1)}});
        theirs.Add(*strict);
        EXPECT_EQ(weak->IsAtLeastAsStrictAs(*strict, mine.Get(), theirs.Get()), c.stricter);
        EXPECT_EQ(weak->IsEqualTo(*strict, mine.Get(), theirs.Get()), c.stricter);
        // The question is also asked from the other side, with items and profiles swapped
        // together, so that equality gives the same answer in both directions.
        EXPECT_EQ(strict->IsEqualTo(*weak, theirs.Get(), mine.Get()), c.stricter);
    }
}

TEST_F(AnnotationItems, DamagedAnnotationsGiveNoCrash) {
    // /Annots with a null, a number and a reference to a missing object; a link whose
    // action chain runs in a circle; an annotation without /Rect or /Subtype.
    PdfBuilder b;
    // The number is reserved before the object is written because its /Next entry has to name the
    // object itself.
    const int loop = b.ReserveObject();
    b.SetObject(loop, "<< /S /GoTo /D [0 /Fit] /Next " + std::to_string(loop) + " 0 R >>");
    const int link =
        b.AddObject("<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /A " + std::to_string(loop) + " 0 R >>");
    const int bare = b.AddObject("<< /Type /Annot /F 4 >>");
    // This /Rect has two numbers instead of four. The note must still be found by its type, since
    // the text item in this run has no region to test it against.
    const int text = b.AddObject("<< /Type /Annot /Subtype /Text /Rect [1 2] /F 4 >>");
    b.AddPage("/MediaBox [0 0 100 100] /Annots [null 7 99 0 R " + std::to_string(link) + " 0 R " +
                  std::to_string(bare) + " 0 R " + std::to_string(text) + " 0 R]",
              "");
    const std::string input = std::filesystem::temp_directory_path().string() + "/annotation-items-damaged.pdf";
    const std::string output = std::filesystem::temp_directory_path().string() + "/annotation-items-damaged-out.pdf";
    ASSERT_TRUE(b.WriteTo(input));
    // The four items share one run, so the damaged entries pass through link, type and area checks
    // as well as through the removing and moving fixes.
    ItemTestProfile profile(true, *ItemOfType(139, {{3, On()}}));
    profile.Add(*ItemOfType(122, {{28010, On()}, {28016, On()}}));
    profile.Add(*ItemOfType(121, {{28000, On()}}));
    profile.Add(*ItemOfType(6, {{30039, On()}}));
    const auto ids = RunItemProfile(profile, input, output);
    // The circular chain holds nothing but a /GoTo action, so following it must come to an end and
    // must not report an external link.
    EXPECT_EQ(CountFindings(ids, kStrExternalLink), 0u);
    EXPECT_EQ(CountFindings(ids, kStrAnnotationRemoved), 1u);  // the annotation without a subtype
    EXPECT_EQ(CountFindings(ids, kStrAnnotationType), 1u);     // the note
    EXPECT_TRUE(QpdfCheck(output));
}

// Old key numbers do not carry over unchanged: in the first row the old 28006 with "4" becomes
// region parameter 28005 with 4, and the old 28201 becomes the move fix 28015. When the section
// key is "0", the result is 0 and the parameters stay off, yet the item's old keys are removed all
// the same. For item 123, old key 28203 selects removing and 28204 changing; with both set,
// neither fix is taken over.
TEST_F(AnnotationItems, OlderProfilesAreImportedAndTheirKeysRemoved) {
    ScopedLegacyKeys legacyKeys;
    // Each row keeps its section key.
    const LegacyImportCase cases[] = {
        {"text type",
         121,
         {{1025, "1"},
          {28000, "1"},
          {28001, "1"},
          {28003, "1"},
          {28004, "1"},
          {28005, "1"},
          {28006, "4"},
          {28201, "1"},
          {28000 + ScopedLegacyKeys::kErrorOffset, "1"}},
         1,
         {{28000, On()},
          {28001, GValue(false)},
          {28002, On()},
          {28003, On()},
          {28004, Num(1)},
          {28005, Num(4)},
          {28014, GValue(false)},
          {28015, On()},
          {100004, Num(1)}},
         {28000, 28001, 28002, 28003, 28004, 28005, 28006, 28200, 28201},
         {1025}},
        {"text type, section off",
         121,
         {{1025, "0"}, {28000, "1"}, {28001, "1"}},
         0,
         {{28000, GValue(false)}},
         {28000, 28001},
         {1025}},
        {"other type",
         122,
         {{1025, "1"}, {28007, "1"}, {28008, "1"}, {34011, "1"}, {28012, "1"}, {28202, "1"}},
         1,
         {{28006, On()}, {28007, GValue(false)}, {28013, On()}, {28010, On()}, {28016, On()}},
         {28007, 28008, 28009, 28010, 28011, 34011, 34010, 28012, 28202},
         {1025}},
        {"print setting, change",
         123,
         {{1025, "1"}, {28013, "1"}, {28014, "1"}, {28204, "1"}},
         1,
         {{0, Num(1)}, {1, On()}, {2, Num(1)}},
         {28013, 28014, 28203, 28204},
         {1025}},
        {"print setting, remove",
         123,
         {{1025, "1"}, {28013, "1"}, {28203, "1"}},
         1,
         {{0, Num(0)}, {1, On()}, {2, Num(0)}},
         {28013, 28203},
         {1025}},
        {"print setting, both fixes",
         123,
         {{1025, "1"}, {28013, "1"}, {28203, "1"}, {28204, "1"}},
         1,
         {{1, GValue(false)}, {2, Num(0)}},
         {28013, 28203, 28204},
         {1025}},
        {"hyperlink", 139, {{1025, "1"}, {28015, "1"}, {28205, "1"}}, 1, {{3, On()}}, {28015, 28205}, {1025}},
        {"hyperlink, check off",
         139,
         {{1025, "1"}, {28015, "0"}, {28205, "1"}},
         0,
         {{3, GValue(false)}},
         {28015, 28205},
         {1025}},
        {"printable area",
         6,
         {{1028, "1"}, {31018, "1"}, {31211, "1"}, {31212, "0"}},
         1,
         {{30039, On()}, {30040, Num(0)}},
         {31018, 31211, 31212},
         {1028}},
        {"printable area, section off",
         6,
         {{1028, "0"}, {31018, "1"}, {31211, "1"}, {31212, "0"}},
         0,
         {{30039, GValue(false)}, {30040, Num(1)}},
         {31018, 31211, 31212},
         {1028}},
    };
    for (const LegacyImportCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The list of removed keys may name keys that the row never set, such as 28200 in the
        // first one. The section key must survive, as the kept list demands.
        ExpectLegacyImport(*ItemOfType(c.type), c.keys, c.result, c.expected, c.removed, c.kept);
    }
}

// In these lists -1 stands between the lines for the checked settings and the lines for the fix,
// and the order of the lines is compared too.
TEST_F(AnnotationItems, SummariesNameTheSettings) {
    auto lines = [](GpetProfileItem& item) { return SummaryLineIds(item); };
    using Ids = std::vector<long>;
    // Both fix flags are set, and the summary names both, although the visitors built from such an
    // item only remove. Summary and visitor list therefore have to be looked at separately when
    // this item changes.
    EXPECT_EQ(lines(*ItemOfType(
                  121, {{28000, On()}, {28002, On()}, {28003, On()}, {28005, Num(7)}, {28014, On()}, {28015, On()}})),
              (Ids{202610, 202611, 202614, 202615, 202616, 200513, -1, 202650, 202651}));
    // A move without the region flag gives no fix line, in keeping with the visitor list, which
    // stays empty in that case.
    EXPECT_EQ(lines(*ItemOfType(121, {{28001, On()}, {28015, On()}})), (Ids{202610, 202612, -1}));
    EXPECT_EQ(lines(*ItemOfType(122, {{28013, On()}, {28006, On()}, {28010, On()}, {28016, On()}})),
              (Ids{202610, 202621, 202640, 202625, -1, 202650}));
    EXPECT_EQ(lines(*ItemOfType(123, {{0, Num(1)}, {1, On()}, {2, Num(1)}})), (Ids{202627, 202629, -1, 202656}));
    EXPECT_EQ(lines(*ItemOfType(123, {{1, On()}, {2, Num(1)}})), (Ids{202627, 202628, -1, 202657}));
    // Print setting 3 is neither of the known values, so no line names it and the fix line carries
    // id 0.
    EXPECT_EQ(lines(*ItemOfType(123, {{0, Num(3)}, {1, On()}, {2, Num(1)}})), (Ids{202627, -1, 0}));
    EXPECT_EQ(lines(*ItemOfType(139, {{3, On()}})), (Ids{202632, -1, 202658}));
    EXPECT_EQ(lines(*ItemOfType(6, {{30039, On()}})), (Ids{202851, -1, 202859}));
    // Fix kind 5 has no line in the summary, while the visitors for the same kind do move the
    // annotations.
    EXPECT_EQ(lines(*ItemOfType(6, {{30039, On()}, {30040, Num(5)}})), (Ids{202851, -1}));
    // The move line names the opposite side and the region.
    GpetItemSummary summary;
    ItemOfType(121, {{28003, On()}, {28004, Num(1)}, {28005, Num(2)}, {28015, On()}})->DescribeSettings(summary);
    // Guards the access to the first element in the next line.
    ASSERT_EQ(summary.fixLines.GetSize(), 1u);
    EXPECT_EQ(summary.fixLines[0].GetParams().size(), 2u);
}

// One page (200 x 200) with annotations: a note with its popup, free text, a square that
// prints, a circle that does not, a web link, a link to the page itself, a launch link and
// a widget of a form field.
std::string MakeAnnotatedPdf(const std::string& name) {
    PdfBuilder b;
    // Note and popup refer to each other, so one of the two numbers must be known before either
    // object is written.
    const int popup = b.ReserveObject();
    const int note = b.AddObject("<< /Type /Annot /Subtype /Text /Rect [20 150 40 170] /F 4 /Contents (note) /Popup " +
                                 std::to_string(popup) + " 0 R >>");
    b.SetObject(popup,
                "<< /Type /Annot /Subtype /Popup /Rect [40 120 120 170] /Parent " + std::to_string(note) + " 0 R >>");
    const int freeText = b.AddObject(
        "<< /Type /Annot /Subtype /FreeText /Rect [60 150 120 170] /F 4 /DA (/Helv 10 Tf 0 g) /Contents (hi) >>");
    const int square = b.AddObject("<< /Type /Annot /Subtype /Square /Rect [50 50 80 80] /F 4 >>");
    // In /F the value 4 is the print flag of the PDF format. With 0 here the circle is on the page
    // but does not print; the links have no /F at all and so do not print either.
    const int circle = b.AddObject("<< /Type /Annot /Subtype /Circle /Rect [100 50 130 80] /F 0 >>");
    const int web = b.AddObject(
        "<< /Type /Annot /Subtype /Link /Rect [10 10 60 20] /A << /S /URI /URI (https://example.org/) >> >>");
    const int internal = b.AddObject("<< /Type /Annot /Subtype /Link /Rect [70 10 120 20] /Dest [0 /Fit] >>");
    // The first action stays inside the document, and the launch comes only as its /Next. The link
    // is found to be external only when the whole chain is followed.
    const int launch = b.AddObject(
        "<< /Type /Annot /Subtype /Link /Rect [130 10 180 20] /A << /S /GoTo /D [0 /Fit] "
        "/Next << /S /Launch /F (run.exe) >> >> >>");
    // Field and widget are one object here, listed both in /Fields of the form and in /Annots of
    // the page, so removing it has to deal with both places.
    const int widget =
        b.AddObject("<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [140 100 190 120] /F 4 >>");
    b.SetCatalogEntries("/AcroForm << /Fields [" + std::to_string(widget) + " 0 R] >>");
    std::string annots;
    for (int n : {note, popup, freeText, square, circle, web, internal, launch, widget})
        annots += std::to_string(n) + " 0 R ";
    b.AddPage("/MediaBox [0 0 200 200] /Annots [" + annots + "]", "0 0 1 1 re f\n");
    return WrittenPdf(b, std::filesystem::temp_directory_path().string() + "/" + name);
}

// How many annotations of the subtype the file holds, as qpdf reads it.
int CountSubtype(const std::string& path, const std::string& subtype) {
    // grep -c counts lines, which works because qpdf writes each JSON key on its own line. The
    // pattern includes the slash and the closing quote, so "Text" does not match "FreeText". A
    // failed qpdf call also ends in 0, so a count of 0 says something only for a file known to be
    // readable.
    const std::string out = RunTestCommand("qpdf --json " + ShellQuote(path) +
                                           " 2>/dev/null | grep -c '\"/Subtype\": \"/" + subtype + "\"'")
                                .output;
    return std::atoi(out.c_str());
}

// Shared by two tests: the first expects this number of findings in the untouched input, the
// second in the file that a fix has written.
struct RunCase {
    const char* name;
    long type;
    Parameters parameters;
    int32_t findingId;
    size_t findings;
};

TEST_F(AnnotationItems, ChecksReportTheAnnotationsOfTheirKind) {
    const std::string input = MakeAnnotatedPdf("annotation-items-check.pdf");
    // The counts follow from the sample page. Notes, comments and free text give 4: note, free
    // text, square and circle. Links give 3, but external links only 2, as the link to the page
    // itself does not count. The note, free text, square and widget carry /F 4 and make up the 4
    // printed ones. The two print rows add up to 8 of the 9 annotations, so one of them is
    // reported by neither.
    const RunCase cases[] = {
        {"notes", 121, {{28000, On()}}, kStrAnnotationType, 1},
        {"notes, comments and free text", 121, {{28000, On()}, {28001, On()}, {28002, On()}}, kStrAnnotationType, 4},
        {"notes and comments completely inside the page",
         121,
         {{28000, On()}, {28001, On()}, {28003, On()}},
         kStrAnnotationType,
         3},
        {"links", 122, {{28006, On()}}, kStrAnnotationType, 3},
        {"widgets", 122, {{28007, On()}}, kStrAnnotationType, 1},
        {"printed", 123, {}, kStrAnnotPrintSetting, 4},
        {"not printed", 123, {{0, Num(1)}}, kStrAnnotPrintSetting, 4},
        {"external links", 139, {}, kStrExternalLink, 2},
        {"printable area", 6, {}, kStrAnnotationInArea, 8},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        ItemTestProfile profile(*ItemOfType(c.type, c.parameters));
        const auto ids = RunItemProfile(profile, input);
        EXPECT_EQ(CountFindings(ids, c.findingId), c.findings);
    }
}

// Counts subtypes in the output to show that a fix removes its targets and spares the rest.
// Removing external links, for instance, leaves exactly one of three links, the internal one, and
// removing the note takes its popup along but not the free text.
TEST_F(AnnotationItems, FixesChangeTheFileAndItStaysValid) {
    RequireTools("qpdf");
    const std::string input = MakeAnnotatedPdf("annotation-items-fix-in.pdf");
    struct Case {
        const char* name;
        long type;
        Parameters parameters;
        std::vector<std::pair<std::string, int>> subtypes;  // counted in the output
    } cases[] = {
        {"notes removed with their popup",
         121,
         {{28000, On()}, {28014, On()}},
         {{"Text", 0}, {"Popup", 0}, {"FreeText", 1}}},
        {"links removed", 122, {{28006, On()}, {28016, On()}}, {{"Link", 0}, {"Square", 1}}},
        {"widget removed from page and form", 122, {{28007, On()}, {28016, On()}}, {{"Widget", 0}, {"Link", 3}}},
        {"external links removed", 139, {{3, On()}}, {{"Link", 1}}},
        {"printed annotations removed", 123, {{1, On()}}, {{"Square", 0}, {"Circle", 1}, {"Text", 0}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row reads the same input and writes a file of its own, so the fixes do not build on
        // one another and a failed row leaves its output to look at.
        const std::string output =
            std::filesystem::temp_directory_path().string() + "/annotation-items-fix-" + std::to_string(n++) + ".pdf";
        ItemTestProfile profile(true, *ItemOfType(c.type, c.parameters));
        RunItemProfile(profile, input, output);
        EXPECT_TRUE(QpdfAccepts(output));
        for (const auto& s : c.subtypes) EXPECT_EQ(CountSubtype(output, s.first), s.second) << s.first;
    }
}

// Runs a fix and then the matching check over the result. This covers fixes that keep the
// annotation and only move it or change its flag, which counting subtypes would not show.
TEST_F(AnnotationItems, ChangedAnnotationsAreNoLongerReported) {
    RequireTools("qpdf");
    const std::string input = MakeAnnotatedPdf("annotation-items-change-in.pdf");
    const RunCase cases[] = {
        {"not printed made to print", 123, {{0, Num(1)}, {1, On()}, {2, Num(1)}}, kStrAnnotPrintSetting, 0},
        {"moved out of the printing area", 6, {{30039, On()}}, kStrAnnotationInArea, 0},
        {"removed from the printing area", 6, {{30039, On()}, {30040, Num(0)}}, kStrAnnotationInArea, 0},
        {"moved out of the lower region", 121, {{28001, On()}, {28003, On()}, {28015, On()}}, kStrAnnotationType, 0},
    };
    int n = 0;
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = std::filesystem::temp_directory_path().string() + "/annotation-items-change-" +
                                   std::to_string(n++) + ".pdf";
        ItemTestProfile fix(true);
        auto item = ItemOfType(c.type, c.parameters);
        fix.Add(*item);
        RunItemProfile(fix, input, output);
        EXPECT_TRUE(QpdfAccepts(output));
        // The same check over the fixed file finds nothing.
        ItemTestProfile check;
        // Switches off the fix flag of the item's type: 1 for item 123, 30039 for item 6 and 28015
        // for item 121. Everything else, such as the region limit, stays set, so the check looks
        // for exactly what the fix was meant to change. This must come after the fix run, which
        // needs the flag on.
        item->SetParameter(c.type == 123 ? 1 : c.type == 6 ? 30039 : 28015, GValue(false));
        check.Add(*item);
        EXPECT_EQ(CountFindings(RunItemProfile(check, output), c.findingId), c.findings);
    }
}

// A page with a link to the named destination "linked" (inside the printable area) and an
// outline entry that goes to "outlined"; both names are in the catalog's name tree.
std::string MakeLinkedDestinationsPdf(const std::string& name) {
    PdfBuilder b;
    const int link =
        b.AddObject("<< /Type /Annot /Subtype /Link /Rect [50 50 100 70] /Border [0 0 0] /Dest (linked) >>");
    // The outline root names its entry and the entry names the root as /Parent, so the root's
    // number is reserved first.
    const int outlines = b.ReserveObject();
    const int entry =
        b.AddObject("<< /Title (Start) /Parent " + std::to_string(outlines) + " 0 R /Dest (outlined) >>");
    b.SetObject(outlines, "<< /Type /Outlines /First " + std::to_string(entry) + " 0 R /Last " +
                              std::to_string(entry) + " 0 R /Count 1 >>");
    const int page = b.AddPage("/MediaBox [0 0 200 200] /Annots [" + std::to_string(link) + " 0 R]", "0 0 1 1 re f\n");
    const std::string pageRef = std::to_string(page) + " 0 R";
    // The page must already exist here because both destinations refer to it. The keys of a PDF
    // name tree have to be in sorted order, so "linked" stands before "outlined".
    b.SetCatalogEntries("/Outlines " + std::to_string(outlines) + " 0 R /Names << /Dests << /Names [(linked) [" +
                        pageRef + " /Fit] (outlined) [" + pageRef + " /Fit]] >> >>");
    return WrittenPdf(b, std::filesystem::temp_directory_path().string() + "/" + name);
}

// The printable-area fix runs after the unused-destination clean-up: a link it removes
// leaves its destination unused, and the same run still removes that destination, so that
// its own check finds nothing in what it wrote; a link moved out of the area keeps it.
TEST_F(AnnotationItems, DestinationsOfRemovedLinksGoInTheSameRun) {
    RequireTools("qpdf");
    const std::string input = MakeLinkedDestinationsPdf("annotation-items-dests-in.pdf");
    const struct Case {
        const char* name;
        long areaFixKind;  // 0 removes the annotations of the printable area, 1 moves them out
        size_t removed;    // destinations the run removes
        bool linkedKept;
    } cases[] = {
        {"link removed", 0, 1, false},
        {"link moved", 1, 0, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = std::filesystem::temp_directory_path().string() + "/annotation-items-dests-" +
                                   std::to_string(n++) + ".pdf";
        ItemTestProfile fix(true);
        fix.Add(*ItemOfType(6, {{30039, On()}, {30040, Num(c.areaFixKind)}}));
        // Item 130 with 29004 on removes unused destinations. At the start neither name is unused,
        // as the link uses one and the outline entry the other; only the removal of the link can
        // change that.
        fix.Add(*ItemOfType(130, {{29004, On()}}));
        const auto ids = RunItemProfile(fix, input, output);
        // With the link removed the count is 1, for "linked" alone, since the outline entry still
        // uses "outlined". With the link moved the count is 0.
        EXPECT_EQ(CountFindings(ids, kStrUnusedDestRemoved), c.removed);
        EXPECT_TRUE(QpdfAccepts(output));
        // The rewritten form without object streams leaves the strings readable in plain text, so
        // a simple search can find the names. The single dash sends the result to standard output.
        const std::string qdf =
            RunTestCommand("qpdf --qdf --object-streams=disable " + ShellQuote(output) + " - 2>/dev/null").output;
        // The text appears in the link's /Dest as well as in the name tree, so its absence shows
        // that both are gone.
        EXPECT_EQ(qdf.find("(linked)") != std::string::npos, c.linkedKept);
        // This name must survive in both rows. It also backs up the search before it: if qpdf gave
        // no output, "linked" would seem to be gone, but this line would fail.
        EXPECT_NE(qdf.find("(outlined)"), std::string::npos);
        // The unused-destination check over what the run wrote finds nothing.
        ItemTestProfile check(*ItemOfType(130));
        EXPECT_EQ(CountFindings(RunItemProfile(check, output), kStrUnusedDest), 0u);
    }
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
