// The other-object items: the visitors they append, their stored parameters, comparison,
// older-profile import and summaries, and their checks and fixes over a file holding every
// kind of object they look for, judged by qpdf.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>

#include "DocumentItemRun.h"
#include "ItemClassesTest.h"
#include "ItemVisitorText.h"
#include "ItemVisitorText.h"
#include "GOActionRegistry.h"
#include "GOVActionsLayer.h"
#include "GOVCheckfixStrings.h"
#include "GOVOtherObjectVisitors.h"
#include "GpetOtherObjectsItems.h"
#include "GpetProfileItemManager.h"
#include "GpetVisitorList.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "ScopedLegacyKeys.h"
#include "OutsideJudges.h"

namespace {
namespace TARVEX_UNITY_ID {

// Tests eight item classes that check for and remove document objects such as scripts, form
// fields, bookmarks and marked content. Most tests loop over kItems, whose rows pair an item type
// with its fix parameter, visitor texts, older-profile keys and summary ids, so the classes share
// the same expectations and special cases of type 126 follow separately. The last test writes one
// PDF holding all the object kinds and runs a check profile and a fix profile per case over it. It
// then searches qpdf's plain text of the output for what must be gone and what must remain.
struct ItemCase {
    long type;
    long fixKey;
    const char* check;
    const char* fix;
    long legacyCheck, legacyFix;
    long checkLine, fixLine;
};

// The What numbers of checks and removals are separate scales: type 128 checks What=2 but removes
// What=32. Fix keys and older-profile keys also live in different stores, so 29000 can be the fix
// parameter of type 126 and its older check key at once.
const ItemCase kItems[] = {
    {124, 29006, "Check JavaScript", "Remove JavaScript", 31012, 31207, 202717, 202748},
    {125, 29007, "Check actions", "Remove actions", 31017, 31210, 202718, 202749},
    {126, 29000, "Check document parts What=0", "Remove form fields", 29000, 29200, 202710, 202740},
    {127, 29001, "Check document parts What=1", "Remove document parts What=2", 29001, 29201, 202712, 202743},
    {128, 29002, "Check document parts What=2", "Remove document parts What=32", 29002, 29202, 202713, 202744},
    {129, 29003, "Check document parts What=3", "Remove document parts What=4", 29003, 29203, 202714, 202745},
    {130, 29004, "Check unused named destinations", "Remove unused named destinations", 29004, 29204, 202715, 202746},
    {131, 29005, "Check document parts What=4", "Remove marked content", 29005, 29205, 202716, 202747},
};

class OtherObjectsItems : public ItemClassesTest {
protected:
    // Items are made by type through the manager, which knows just the classes listed here, so a
    // new row in kItems needs its class added to this list.
    OtherObjectsItems()
        : ItemClassesTest(ItemClassesOf<FixingSwitchItem, GpetOtherObjectsJavaScript, GpetOtherObjectsActions,
                                        GpetOtherObjectsFormFields, GpetOtherObjectsThumbnails,
                                        GpetOtherObjectsBookmarks, GpetOtherObjectsArticleThreads,
                                        GpetOtherObjectsUnusedDestinations, GpetOtherObjectsMarkedContent>()) {}
};

// Unlike OPI type 108, these items append their check whether the fix is on or off. The visitors
// are built with a null profile, so building them must not depend on one.
TEST_F(OtherObjectsItems, EachItemAppendsItsCheckAndWithTheFixItsRemoval) {
    for (const ItemCase& c : kItems) {
        SCOPED_TRACE(c.type);
        for (bool fix : {false, true}) {
            auto item = Make(c.type, {{c.fixKey, GValue(fix)}});
            EXPECT_EQ(item->GetCheckSelectionGroup(), kGpetGroupAll);
            EXPECT_EQ(item->GetFixSelectionGroup(), kGpetGroupAll);
            ExpectDescribedVisitors(*item, nullptr, Strings{c.check}, fix ? Strings{c.fix} : Strings{});
        }
    }
    // Only 1 flattens the form fields.
    for (long flatten : {0L, 1L, 2L}) {
        // The item is destroyed at the end of the next statement while the list is still read, so
        // the visitors must not refer back to their item.
        GpetVisitorList fixes;
        Make(126, {{29000, GValue(true)}, {29008, GValue(flatten)}})->CreateFixVisitors(nullptr, true, fixes);
        EXPECT_EQ(DescribeItemVisitors(fixes), Strings{flatten == 1 ? "Flatten form fields" : "Remove form fields"})
            << flatten;
    }
}

// The stored version is 2 for the form-field item with 29008 at 2 and 1 in the other rows,
// including the same item with 29008 at 1 or left at its default.
TEST_F(OtherObjectsItems, StoredParametersAndTheFormFieldVersion) {
    GmProfile store;
    struct Case {
        long type;
        std::vector<std::pair<long, GValue>> parameters;
        long version;
    } cases[] = {
        {126, {{29000, GValue(true)}, {29008, GValue(2L)}}, 2},
        {126, {{29000, GValue(false)}, {29008, GValue(1L)}}, 1},
        {126, {{29000, GValue(true)}}, 1},
        {124, {{29006, GValue(true)}}, 1},
        {131, {{29005, GValue(true)}}, 1},
    };
    for (const Case& c : cases) {
        auto item = Make(c.type, c.parameters);
        // A new dictionary for each case keeps entries of an earlier item out of the next one; the
        // profile just supplies the document.
        GOVisitorSettings settings{GOPDFDict(store.GetDoc())};
        item->Save(settings);
        // Starts at 0, which no case expects, so a missing version entry fails the test.
        long version = 0;
        settings.GetDict().GetInteger(GAKey(long(kGpetKeyItemVersion)), version);
        EXPECT_EQ(version, c.version) << c.type;
        std::unique_ptr<GpetProfileItem> back(GetProfileItemManager()->CreateFromDict(settings));
        // Stops before the comparison below would use a null item.
        ASSERT_TRUE(back);
        EXPECT_TRUE(SameItemParameters(*back, *item)) << c.type;
    }
    // A dictionary without the fix-on key reads as fix off.
    auto item = Make(127, {{29001, GValue(true)}});
    // The item starts with the fix on, so the false below shows that reading resets a missing key
    // and does not leave the old value in place.
    item->ReadParameters(GOPDFDict(store.GetDoc()));
    EXPECT_FALSE(item->GetBoolParameter(29001));
    // Stored visitors come back from the action registry.
    std::vector<std::unique_ptr<GOVisitorBase>> visitors;
    // These numbers appear in kItems too: What=3 is the check of type 129 and What=32 the removal
    // of type 128. The round trip compares attributes as text, so a number lost in storing would
    // show.
    visitors.emplace_back(new GOVCheckMetaData(3));
    visitors.emplace_back(new GOVChangeRemoveMetaInfo(32));
    visitors.emplace_back(new GOVCheckJavascript);
    visitors.emplace_back(new GOVRemoveMarkedContent);
    for (const auto& v : visitors) ExpectVisitorComesBack(*v, store);
}

// The fix setting takes no part in the comparison: an item with the fix on equals one with its
// defaults, and neither counts as at least as strict as the other, even though they are equal.
TEST_F(OtherObjectsItems, ItemsOfAClassAreAlwaysEqualAndNeverStricter) {
    GmProfile p;
    for (const ItemCase& c : kItems) {
        auto a = Make(c.type, {{c.fixKey, GValue(true)}}), b = Make(c.type);
        EXPECT_TRUE(a->IsEqualTo(*b, p, p)) << c.type;
        EXPECT_FALSE(a->IsAtLeastAsStrictAs(*b, p, p)) << c.type;
        EXPECT_FALSE(b->IsAtLeastAsStrictAs(*a, p, p)) << c.type;
    }
}

TEST_F(OtherObjectsItems, OlderProfilesAreImportedAndTheirKeysRemoved) {
    ScopedLegacyKeys legacyKeys;
    for (const ItemCase& c : kItems) {
        SCOPED_TRACE(c.type);
        // The check and fix keys are "1" in both rounds, so the section key alone decides the
        // outcome. With "1" the import returns 1 and turns the fix on; with "0" it returns 0 and
        // the fix is off.
        for (const char* section : {"1", "0"}) {
            GmProfile legacy;
            legacy.Put(1026, GString(section));
            legacy.Put(c.legacyCheck, GString("1"));
            legacy.Put(c.legacyFix, GString("1"));
            auto item = Make(c.type);
            const bool on = std::string(section) == "1";
            EXPECT_EQ(item->ImportFromLegacyProfile(legacy), on ? 1 : 0);
            EXPECT_EQ(item->GetBoolParameter(c.fixKey), on);
            // The item's own keys must go even when the section is off, while the section key
            // stays because other items of the section read it too.
            ExpectLegacyKeysRemoved(legacy, {c.legacyCheck, c.legacyFix});
            EXPECT_TRUE(legacy.Has(1026));
        }
    }
    // A converted form-field fix removes the fields.
    LegacyTextsProfile legacy({{1026, "1"}, {29000, "1"}, {29200, "1"}});
    auto item = Make(126);
    item->ImportFromLegacyProfile(legacy);
    // 0 selects removal; only 1 would flatten the fields.
    EXPECT_EQ(item->GetLongParameter(29008), 0);
}

TEST_F(OtherObjectsItems, SummariesNameTheSettings) {
    auto lines = [](GpetProfileItem& item) { return SummaryLineIds(item); };
    for (const ItemCase& c : kItems) {
        EXPECT_EQ(lines(*Make(c.type)), (std::vector<long>{c.checkLine, -1})) << c.type;
        EXPECT_EQ(lines(*Make(c.type, {{c.fixKey, GValue(true)}})), (std::vector<long>{c.checkLine, -1, c.fixLine}))
            << c.type;
    }
    // Flattening has a fix line of its own, 202750, in place of the 202740 used for removal.
    EXPECT_EQ(lines(*Make(126, {{29000, GValue(true)}, {29008, GValue(1L)}})), (std::vector<long>{202710, -1, 202750}));
}

// One page with: a document script and a JavaScript open action, a web link, a text field
// with its appearance, a page thumbnail, a bookmark going to the destination "used", an
// article thread, the named destinations "used" and "unused", and marked content with a
// structure tree.
std::string MakeObjectsPdf(const std::string& name) {
    PdfBuilder b;
    // The doubled backslashes leave single ones in the PDF, where they escape the parentheses
    // inside the literal string.
    const int script = b.AddObject("<< /S /JavaScript /JS (app.alert\\('hi'\\);) >>");
    const int link = b.AddObject(
        "<< /Type /Annot /Subtype /Link /Rect [10 10 60 20] /A << /S /URI /URI (https://example.org/) >> >>");
    const int appearance = b.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 50 20]", "0 0 1 rg 0 0 50 20 re f\n");
    const int thumb =
        b.AddStream("/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", std::string(1, '\x80'));
    // These objects and the page refer to one another: the page names the field and the bead, both
    // name the page, and the bead and the thread name each other. Reserving the numbers first lets
    // each be written before its partners exist.
    const int field = b.ReserveObject();
    const int thread = b.ReserveObject();
    const int bead = b.ReserveObject();
    // One sequence opens with BDC and properties, the other with BMC alone, so the removal has to
    // handle both operators and keep the rectangles painted inside them.
    const std::string content = "/P << /MCID 0 >> BDC 0 0 1 1 re f EMC /Artifact BMC 1 1 1 1 re f EMC\n";
    const int page = b.AddPage("/MediaBox [0 0 200 200] /Thumb " + std::to_string(thumb) + " 0 R /B [" +
                                   std::to_string(bead) + " 0 R] /Annots [" + std::to_string(link) + " 0 R " +
                                   std::to_string(field) + " 0 R] /StructParents 0",
                               content);
    const std::string pageRef = std::to_string(page) + " 0 R";
    b.SetObject(field,
                "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (x) /Rect [100 100 150 120] /F 4 /AP << /N " +
                    std::to_string(appearance) + " 0 R >> /P " + pageRef + " >>");
    // A thread's beads form a ring, so a single bead is its own next and previous bead.
    b.SetObject(bead, "<< /T " + std::to_string(thread) + " 0 R /N " + std::to_string(bead) + " 0 R /V " +
                          std::to_string(bead) + " 0 R /P " + pageRef + " /R [0 0 100 100] >>");
    b.SetObject(thread, "<< /Type /Thread /F " + std::to_string(bead) + " 0 R >>");
    // Reserved first because the bookmark names its parent and the parent names the bookmark.
    const int outlines = b.ReserveObject();
    const int bookmark = b.AddObject("<< /Title (Start) /Parent " + std::to_string(outlines) + " 0 R /Dest (used) >>");
    b.SetObject(outlines, "<< /Type /Outlines /First " + std::to_string(bookmark) + " 0 R /Last " +
                              std::to_string(bookmark) + " 0 R /Count 1 >>");
    const int structRoot = b.AddObject("<< /Type /StructTreeRoot >>");
    // The open action and the named script (init) are the two scripts that the JavaScript check
    // must find. Names in a name tree have to be sorted, so (unused) stands before (used): "n"
    // comes before "s".
    b.SetCatalogEntries("/OpenAction " + std::to_string(script) +
                        " 0 R /Names << /JavaScript << /Names [(init) << /S /JavaScript /JS (1;) >>] >> "
                        "/Dests << /Names [(unused) [" +
                        pageRef + " /Fit] (used) [" + pageRef + " /Fit]] >> >> /Outlines " + std::to_string(outlines) +
                        " 0 R /PageMode /UseOutlines /Threads [" + std::to_string(thread) +
                        " 0 R] /AcroForm << /Fields [" + std::to_string(field) + " 0 R] >> /StructTreeRoot " +
                        std::to_string(structRoot) + " 0 R /MarkInfo << /Marked true >>");
    return WrittenPdf(b, std::filesystem::temp_directory_path().string() + "/" + name);
}

// The qdf form writes streams uncompressed, so dictionary keys and page operators can both be
// found as text. If qpdf fails the text may be empty, which the strings expected to remain would
// reveal.
std::string QpdfText(const std::string& path) {
    return RunTestCommand("qpdf --qdf --object-streams=disable " + ShellQuote(path) + " - 2>/dev/null").output;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(OtherObjectsItems, ChecksFindTheObjectsAndFixesRemoveThem) {
    RequireTools("qpdf");
    const std::string input = MakeObjectsPdf("other-objects-in.pdf");
    // qpdf --check also returns a nonzero code for warnings, so the input must be free of both
    // errors and warnings.
    ASSERT_EQ(RunTestCommand("qpdf --check " + ShellQuote(input) + " >/dev/null 2>&1").exitCode, 0) << "test file";
    const std::string before = QpdfText(input);
    // Shows that page content is readable in this text. Without that, a missing BDC after the fix
    // would prove nothing.
    ASSERT_TRUE(Contains(before, "BDC"));
    struct Case {
        long type;
        std::vector<std::pair<long, GValue>> fix;
        int32_t checkId;
        size_t found;
        int32_t fixId;
        // Plain substrings of the qpdf text. The parentheses in "(used)" keep it from matching
        // inside "(unused)". For flattening, "/Fx0 Do" is not in the page content written above;
        // it must appear in the output, where the page draws the field's appearance itself.
        std::vector<std::string> gone, kept;
    } cases[] = {
        {124, {{29006, GValue(true)}}, kStrJavascript, 2, kStrJavascriptRemoved, {"/JavaScript"}, {"/URI"}},
        {125, {{29007, GValue(true)}}, kStrAction, 2, kStrActionRemoved, {"/OpenAction", "/URI"}, {"/Link"}},
        {126, {{29000, GValue(true)}}, kStrMetaData, 1, kStrFormFieldRemoved, {"/Widget", "/AcroForm"}, {"/Link"}},
        {126,
         {{29000, GValue(true)}, {29008, GValue(1L)}},
         kStrMetaData,
         1,
         kStrFormFieldFlattened,
         {"/Widget", "/AcroForm"},
         {"/Fx0 Do"}},
        {127, {{29001, GValue(true)}}, kStrMetaData, 1, kStrMetaDataRemoved, {"/Thumb"}, {"/Outlines"}},
        {128, {{29002, GValue(true)}}, kStrMetaData, 1, kStrMetaDataRemoved, {"/Outlines", "/UseOutlines"}, {"/Thumb"}},
        {129, {{29003, GValue(true)}}, kStrMetaData, 1, kStrMetaDataRemoved, {"/Threads", "/B ["}, {"/Outlines"}},
        {130, {{29004, GValue(true)}}, kStrUnusedDest, 1, kStrUnusedDestRemoved, {"(unused)"}, {"(used)"}},
        {131,
         {{29005, GValue(true)}},
         kStrMetaData,
         1,
         kStrMarkedContentRemoved,
         {"BDC", "BMC", "EMC", "/StructTreeRoot"},
         {"re f"}},
    };
    // Numbers the output files, because type 126 has two cases and the type alone would give both
    // the same name.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The item's fix is off here, so this run counts the objects in the untouched input before
        // the fix profile below writes to a file of its own.
        ItemTestProfile check(*Make(c.type));
        EXPECT_EQ(CountFindings(RunItemProfile(check, input), c.checkId), c.found);

        const std::string output =
            std::filesystem::temp_directory_path().string() + "/other-objects-out-" + std::to_string(n++) + ".pdf";
        ItemTestProfile fix(true, *Make(c.type, c.fix));
        const auto ids = RunItemProfile(fix, input, output);
        // The number of removal reports is left open; the zero count of the check and the text
        // search decide whether the objects are gone.
        EXPECT_GE(CountFindings(ids, c.fixId), 1u);
        EXPECT_EQ(CountFindings(ids, c.checkId), 0u);  // the check after the fix finds nothing
        EXPECT_TRUE(QpdfCheck(output));
        const std::string after = QpdfText(output);
        for (const std::string& s : c.gone) EXPECT_FALSE(Contains(after, s)) << s;
        for (const std::string& s : c.kept) EXPECT_TRUE(Contains(after, s)) << s;
    }
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
