// The standard fixes for document settings, pages and metadata (kinds 4, 5, 7, 10, 11, 12, 13,
// 15): creation per standard version, visitor rows, stored form, older profiles, summaries,
// and a run of the fixes over a built PDF judged by qpdf, pdfinfo and xmllint.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "../document/DocumentItemRun.h"
#include "../document/ItemVisitorText.h"
#include "GOPDFXSupport.h"
#include "GOVStandardsAuxIDs.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetDocumentStandardFixes.h"
#include "GpetItemIdentities.h"
#include "GpetProfileItemManager.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "StandardsItemsTestSupport.h"

namespace {
namespace TARVEX_UNITY_ID {
using Params = std::vector<std::pair<long, GValue>>;

// Fix kinds these tests cover. The first test filters the offered kinds through this list and the
// logging test walks it, so a kind added here is picked up by both and has to be one the manager
// can create for PDF/X version 4.
const long kKinds[] = {4, 5, 7, 10, 11, 12, 13, 15};

// Asks the manager for the fix and then sets the given parameters over the values it comes with,
// so a test states just what differs from a new fix. The caller owns the result, which is null
// when the manager makes no such fix.
std::unique_ptr<GpetPDFStandardsFixesItem> MakeFix(long kind, long version, bool isPDFX,
                                                   const Params& params = Params()) {
    std::unique_ptr<GpetPDFStandardsFixesItem> fix(GetProfileItemManager()->CreateFix(kind, version, isPDFX));
    // A null fix is passed on untouched, so that the caller's ASSERT_TRUE reports the missing kind
    // instead of the loop dereferencing null.
    if (fix)
        for (const auto& p : params) fix->SetParameter(p.first, p.second);
    return fix;
}

// Turns the visitors a fix creates into one text per visitor, in list order. The texts outlive the
// local list, so a comparison needs no visitor any more. With logging on, which is the default,
// the change visitors are asked to log.
Strings FixRows(GpetPDFStandardsFixesItem& fix, bool logging = true) {
    GpetVisitorList list;
    fix.CreateFixVisitors(nullptr, logging, list);
    return DescribeStandardsList(list);
}

class DocumentStandardFixes : public StandardsItemsTest {};

// Walks what GpetGetOfferedFixKinds offers instead of a fixed table, so every offered pair of
// version and covered kind has to be one that CreateFix can make.
TEST_F(DocumentStandardFixes, EachKindIsMadeForTheVersionsThatOfferItWithItsIdentity) {
    for (bool isPDFX : {true, false}) {
        // The range starts below version 0, the lowest the other tests use, and ends past 6, the
        // highest. A version that offers nothing gives an empty inner loop and passes.
        for (long version = -1; version <= 7; ++version) {
            for (long kind : GpetGetOfferedFixKinds(version, isPDFX)) {
                // Offered kinds outside the list, such as 2, 3 and 14, are passed over here; the
                // output intent tests cover those.
                if (std::find(std::begin(kKinds), std::end(kKinds), kind) == std::end(kKinds)) continue;
                SCOPED_TRACE(std::to_string(kind) + " for " + std::to_string(version) + (isPDFX ? " X" : " A"));
                auto fix = MakeFix(kind, version, isPDFX);
                ASSERT_TRUE(fix);
                EXPECT_EQ(fix->GetID(), kind);
                EXPECT_EQ(fix->GetTitleStringID(), GpetFindFixIdentity(kind)->titleStringId);
                EXPECT_EQ(fix->GetDescriptionStringID(), 0);
                EXPECT_EQ(fix->GetStandardVersion(), version);
                EXPECT_EQ(fix->IsPDFX(), isPDFX);
                // Kind 15 alone stands at item version 2, because its stored form has a second
                // format that carries key 30061.
                EXPECT_EQ(fix->GetVersion(), kind == 15 ? 2 : 1);
                EXPECT_EQ(fix->GetLongParameter(kGpetKeySeverity), 0);
                // A clone has to carry the kind, the standard version and the PDF/X flag as well
                // as the parameters. They are compared one by one here, since the rows a fix
                // creates depend on the version as much as on the settings.
                std::unique_ptr<GpetPDFStandardsFixesItem> copy(fix->Clone());
                EXPECT_EQ(copy->GetID(), kind);
                EXPECT_EQ(copy->GetStandardVersion(), version);
                EXPECT_EQ(copy->IsPDFX(), isPDFX);
                EXPECT_TRUE(SameItemParameters(*copy, *fix));
                // No check visitors and no check lines: the holder checks.
                GpetVisitorList checks;
                fix->CreateCheckVisitors(nullptr, checks);
                EXPECT_EQ(VisitorListGetCount(checks), 0);
            }
        }
    }
}

// The rows depend on three inputs: kind, version and parameters. The version decides where a
// document entry is looked up: the title fix selects with Location=2 at version 3 and Location=1
// at version 4, and the trapped fix does the same at versions 0 and 5. A version can also switch a
// fix off, as 6 does for kind 11.
TEST_F(DocumentStandardFixes, VisitorRowsFollowTheSettingsAndTheVersion) {
    // Expected row of the selection that opens the lists of kinds 10 and 15. The leading blank is
    // part of the text that is compared.
    const std::string all = " Operation=1";
    // Some values traced: 30014 unset gives Flag=3 and 2 gives Flag=2, while 0 and 3 give no
    // visitors. For kind 5, 30024 at 1 or 7 gives KeepSize=0, so any of these nonzero modes counts
    // the same. For kind 12, 30021=1 comes out as ViewClip=1, but 30022=2 comes out as
    // PrintArea=-1, the value for a box that is not set.
    const struct Case {
        const char* name;
        long kind;
        long version;
        bool isPDFX;
        Params params;
        // Expected rows in list order, selection before change. An empty list means the fix
        // creates no visitor at all, so not even the selection is left behind.
        Strings rows;
    } cases[] = {
        {"pdf version",
         4,
         0,
         true,
         {},
         {"Select document by PDF version Version=7 Operator=6", "Change PDF version Major=1 Minor=3"}},
        {"scaling keeps size", 5, 1, true, {}, {"Remove page scaling factor KeepSize=1"}},
        {"scaling mode 1", 5, 3, false, {{30024, GValue(1L)}}, {"Remove page scaling factor KeepSize=0"}},
        {"scaling mode 7", 5, 3, false, {{30024, GValue(7L)}}, {"Remove page scaling factor KeepSize=0"}},
        {"title, info",
         7,
         3,
         true,
         {},
         {"Select document by document information InfoType=1 Operation=3 IgnoreCase=0 Text='' Location=2 Missing=0",
          "Change document information ChangeCode=1 Missing=1 Value='Unknown'"}},
        {"title, XMP",
         7,
         4,
         true,
         {{30015, GValue(GString("Brochure"))}},
         {"Select document by document information InfoType=1 Operation=3 IgnoreCase=0 Text='' Location=1 Missing=0",
          "Change document information ChangeCode=1 Missing=1 Value='Brochure'"}},
        {"trim box",
         10,
         2,
         true,
         {{30032, GValue(1.5)}, {30035, GValue(9.0)}},
         {all, "Rearrange page boxes Purpose=779 Bleed=0 Margin=0 CropBoxAction=7778 BoxOrder=0"}},
        {"trapped true, info",
         11,
         0,
         true,
         {},
         {"Select document by trapped flag Flag=1 Location=2", "Set trapped flag Flag=3 OnlyWhenUnknown=0"}},
        {"trapped false, XMP",
         11,
         5,
         true,
         {{30014, GValue(2L)}},
         {"Select document by trapped flag Flag=1 Location=1", "Set trapped flag Flag=2 OnlyWhenUnknown=0"}},
        {"trapped 0", 11, 0, true, {{30014, GValue(0L)}}, {}},
        {"trapped 3", 11, 0, true, {{30014, GValue(3L)}}, {}},
        {"trapped, no PDF/X version", 11, 6, true, {}, {}},
        {"viewer preferences 0 1 2 0",
         12,
         2,
         true,
         {{30021, GValue(1L)}, {30022, GValue(2L)}},
         {"Set viewer preferences ViewArea=0 ViewClip=1 PrintArea=-1 PrintClip=0"}},
        {"viewer preferences off",
         12,
         3,
         true,
         {{30016, GValue(false)}, {30017, GValue(false)}, {30018, GValue(false)}, {30019, GValue(false)}},
         {}},
        {"XMP identifiers",
         13,
         4,
         true,
         {},
         {"Select document lacking XMP file identifiers", "Add XMP file identifiers"}},
        {"object metadata", 15, 4, true, {}, {all, "Remove metadata that is not well-formed ObjectsOnly=1"}},
        {"object metadata, catalog too",
         15,
         1,
         false,
         {{30061, GValue(false)}},
         {all, "Remove metadata that is not well-formed ObjectsOnly=0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fix = MakeFix(c.kind, c.version, c.isPDFX, c.params);
        ASSERT_TRUE(fix);
        // Compares the whole list, so an extra, missing or reordered visitor fails as well as a
        // wrong setting.
        EXPECT_EQ(FixRows(*fix), c.rows);
    }
}

// Covers two things the row texts above leave out: the logging flag of the change visitors and the
// four lengths of the trim box fix.
TEST_F(DocumentStandardFixes, ChangesGetTheHoldersLoggingFlagAndTheTrimBoxItsLengths) {
    for (bool logging : {true, false}) {
        for (long kind : kKinds) {
            // Kind 4 is made for version 0, the one its expected rows are stated for, and the
            // other kinds for version 4. The fix is used without a null test, so each pair has to
            // be one the manager creates.
            auto fix = MakeFix(kind, kind == 4 ? 0 : 4, true);
            GpetVisitorList list;
            fix->CreateFixVisitors(nullptr, logging, list);
            // The flag is compared on visitors of type kChange and the selections in front of them
            // are passed over, because logging concerns the changes.
            for (GOVisitorBase* v : VisitorListGetVisitors(list))
                if (v->GetType() == GOVisitorBase::kChange) {
                    EXPECT_EQ(v->GetLogging(), logging) << kind;
                }
        }
    }
    // The four lengths reach the page-box change in their order, with the version.
    auto fix =
        MakeFix(10, 3, true, {{30032, GValue(1.0)}, {30033, GValue(2.0)}, {30034, GValue(3.0)}, {30035, GValue(4.0)}});
    GpetVisitorList list;
    fix->CreateFixVisitors(nullptr, true, list);
    // Selection first, page box change second. This has to be an assertion that stops the test,
    // since index 1 is read below.
    ASSERT_EQ(VisitorListGetCount(list), 2);
    // The change is saved into a dictionary to get at settings its row does not show. The store is
    // declared before the settings, so the document the dictionary was made with is destroyed
    // after them.
    GmProfile store;
    GOVisitorSettings settings{GOPDFDict(store.GetDoc())};
    VisitorListGetVisitors(list)[1]->Save(settings);
    const GOPDFDict& d = settings.GetDict();
    // Starts at a value that differs from the expected 3, so a read that stores nothing cannot
    // pass for a match.
    long version = -1;
    bool useLengths = false;
    EXPECT_TRUE(d.GetInteger(5, version));
    EXPECT_EQ(version, 3);
    EXPECT_TRUE(d.GetBoolean(6, useLengths));
    EXPECT_TRUE(useLengths);
    // Keys 7 to 10 hold the lengths in the order of parameters 30032 to 30035: key 7 is expected
    // to read 1.0 and key 10 to read 4.0. The four values differ, so two swapped lengths would
    // show.
    for (long i = 0; i < 4; ++i) EXPECT_EQ(d.GetRealValue(7 + i), double(i + 1)) << i;
}

TEST_F(DocumentStandardFixes, StoredFormRoundTripsThroughTheManager) {
    // Kind 15 appears twice because its two settings are stored in different formats: false needs
    // format 2 and the default is written as format 1. The title holds the UTF-8 bytes C3 A4, so
    // text beyond ASCII has to survive, and the lengths are exact in binary, so they can be
    // compared without a tolerance.
    const struct Case {
        long kind;
        Params params;
    } cases[] = {
        {4, {}},
        {5, {{30024, GValue(1L)}}},
        {7, {{30015, GValue(GString("Katalog \xC3\xA4"))}}},
        {10, {{30032, GValue(3.5)}, {30033, GValue(0.25)}, {30034, GValue(12.0)}, {30035, GValue(7.0)}}},
        {11, {{30014, GValue(2L)}}},
        {12, {{30016, GValue(false)}, {30019, GValue(false)}, {30021, GValue(1L)}, {30023, GValue(5L)}}},
        {13, {}},
        {15, {{30061, GValue(false)}}},
        {15, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto fix = MakeFix(c.kind, 4, true, c.params);
        GmProfile store;
        GOVisitorSettings settings{GOPDFDict(store.GetDoc())};
        fix->Save(settings);
        // The dictionary supplies the kind and the parameters. The standard version and the PDF/X
        // flag are handed in by the caller, as they are when a fix is created new.
        std::unique_ptr<GpetPDFStandardsFixesItem> back(GetProfileItemManager()->CreateFixFromDict(settings, 4, true));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetID(), c.kind);
        EXPECT_TRUE(SameItemParameters(*back, *fix));
    }
}

TEST_F(DocumentStandardFixes, ObjectMetadataFixWritesTheNewerFormatOnlyWhenItNeedsIt) {
    GmProfile store;
    // Saves a kind 15 fix and returns its dictionary. The store lies outside the lambda because
    // the returned dictionaries were made with its document and are read after the lambda has
    // ended.
    auto dictOf = [&](bool objectsOnly) {
        auto fix = MakeFix(15, 4, true, {{30061, GValue(objectsOnly)}});
        GOVisitorSettings settings{GOPDFDict(store.GetDoc())};
        fix->Save(settings);
        return settings.GetDict();
    };
    const GOPDFDict defaults = dictOf(true);
    // True is what a format 1 dictionary means without further keys, so the default is written in
    // that form and stays readable where format 1 alone is known.
    EXPECT_EQ(defaults.GetIntegerValue(kGpetKeyItemVersion), 1);
    EXPECT_FALSE(defaults.Has(30061));
    const GOPDFDict other = dictOf(false);
    // Format 1 has no way to say false, so this setting raises the stored version to 2 and writes
    // the key.
    EXPECT_EQ(other.GetIntegerValue(kGpetKeyItemVersion), 2);
    EXPECT_TRUE(other.Has(30061));

    // Format 1 reads as true whatever the key says; format 2 without the key reads false.
    const struct Case {
        long format;
        int stored;  // -1: no key
        bool expected;
    } cases[] = {{1, 0, true}, {1, -1, true}, {2, 0, false}, {2, 1, true}, {2, -1, false}};
    for (const Case& c : cases) {
        GOVisitorSettings settings{GOPDFDict(store.GetDoc())};
        // A reference, so that the entries put below land in the dictionary the settings object
        // hands to CreateFixFromDict.
        GOPDFDict& d = settings.GetDict();
        d.PutInteger(kGpetKeyTypeID, 15L);
        d.PutInteger(kGpetKeyItemVersion, c.format);
        // A negative value leaves the key out, which is a case of its own: in format 2 a missing
        // key reads as false, although a new fix has true.
        if (c.stored >= 0) d.PutBoolean(30061, c.stored != 0);
        std::unique_ptr<GpetPDFStandardsFixesItem> fix(GetProfileItemManager()->CreateFixFromDict(settings, 1, false));
        ASSERT_TRUE(fix);
        EXPECT_EQ(fix->GetBoolParameter(30061), c.expected) << c.format << " " << c.stored;
        // A build whose kind 15 knows format 1 only could not read a format-2 dictionary.
        EXPECT_EQ(fix->GetLatestReadableVersion(d) > 1, c.format == 2);
    }
}

// The import returns 1 when an enabling key is on and 0 otherwise, and the fix's own keys go in
// both cases. While a fix is off its value keys are dropped unread: with 37220 at "0" the title
// "Annual" is lost and 30015 keeps "Unknown".
TEST_F(DocumentStandardFixes, OlderProfilesEnableTheFixAndAlwaysLoseItsKeys) {
    // Key that each case puts first with the value "1". It is in none of the removed lists, as it
    // does not belong to a single fix.
    const long section = 1028;
    const struct Case {
        const char* name;
        long kind;
        bool isPDFX;
        // Older keys with their values as text. PDF/X and PDF/A have separate keys for kind 5: the
        // PDF/A case is enabled by 40250 although 37231 says "0".
        std::vector<std::pair<long, const char*>> keys;
        long result;
        // Parameters to check after the import, those that keep their default included. In the
        // case with one viewer preference on, 37225 switches on 30018 and 37229 puts 1 into 30022,
        // while 30016 turns false and 30020 stays 0. Kind 15 ignores a stored 30061 of "0",
        // returns 0 and keeps true.
        Params expected;
        std::vector<long> removed;
    } cases[] = {
        {"pdf version on", 4, true, {{section, "1"}, {37233, "1"}}, 1, {}, {37233}},
        {"pdf version off", 4, true, {{section, "1"}, {37233, "0"}}, 0, {}, {37233}},
        {"scaling X", 5, true, {{section, "1"}, {37231, "1"}, {37232, "1"}}, 1, {{30024, GValue(1L)}}, {37231, 37232}},
        {"scaling A",
         5,
         false,
         {{section, "1"}, {40250, "1"}, {40251, "1"}, {37231, "0"}},
         1,
         {{30024, GValue(1L)}},
         {40250, 40251}},
        {"scaling A off",
         5,
         false,
         {{section, "1"}, {40250, "0"}, {40251, "1"}},
         0,
         {{30024, GValue(0L)}},
         {40250, 40251}},
        {"title",
         7,
         true,
         {{section, "1"}, {37220, "1"}, {37221, "Annual"}},
         1,
         {{30015, GValue(GString("Annual"))}},
         {37220, 37221}},
        {"title off keeps default",
         7,
         false,
         {{section, "1"}, {37220, "0"}, {37221, "Annual"}},
         0,
         {{30015, GValue(GString("Unknown"))}},
         {37220, 37221}},
        {"trim box",
         10,
         true,
         {{section, "1"}, {37241, "1"}, {37242, "1.5"}, {37243, "2"}, {37244, "0.25"}, {37245, "8"}},
         1,
         {{30032, GValue(1.5)}, {30033, GValue(2.0)}, {30034, GValue(0.25)}, {30035, GValue(8.0)}},
         {37241, 37242, 37243, 37244, 37245}},
        {"trapped", 11, true, {{section, "1"}, {37218, "1"}, {37219, "2"}}, 1, {{30014, GValue(2L)}}, {37218, 37219}},
        {"viewer preferences, one on",
         12,
         true,
         {{section, "1"}, {37223, "0"}, {37224, "0"}, {37225, "1"}, {37226, "0"}, {37229, "1"}},
         1,
         {{30016, GValue(false)}, {30018, GValue(true)}, {30022, GValue(1L)}, {30020, GValue(0L)}},
         {37223, 37224, 37225, 37226, 37227, 37228, 37229, 37230}},
        {"viewer preferences, all off", 12, true, {{section, "1"}, {37227, "1"}}, 0, {{30016, GValue(true)}}, {37227}},
        {"XMP identifiers", 13, true, {{section, "1"}, {39202, "1"}}, 1, {}, {39202}},
        {"object metadata never", 15, true, {{section, "1"}, {30061, "0"}}, 0, {{30061, GValue(true)}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fix = MakeFix(c.kind, c.kind == 4 ? 0 : 4, c.isPDFX);
        // PDF/A cases replace the fix made above by one for version 1, because the version 4
        // chosen there is meant for PDF/X.
        if (!c.isPDFX) fix = MakeFix(c.kind, 1, false);
        ASSERT_TRUE(fix);
        ExpectLegacyImport(*fix, c.keys, c.result, c.expected, c.removed, section);
        // The import leaves the severity at the 0 a new fix has; severity is a matter for checks,
        // and these fixes create none.
        EXPECT_EQ(fix->GetLongParameter(kGpetKeySeverity), 0);
    }
}

TEST_F(DocumentStandardFixes, SummaryLinesAreFixLinesInTheirOrder) {
    const struct Case {
        const char* name;
        long kind;
        Params params;
        // The list starts with -1 in each case, so no check lines are expected. A 0 stands for a
        // line of literal text: each of the four trim box lengths is a label followed by such a
        // line. For kind 11 the value 9 matches neither known flag and ends in 200287. For kind 12
        // with all four switches off, the heading 493030 alone is left.
        std::vector<long> ids;  // check lines, -1, fix lines
    } cases[] = {
        {"pdf version", 4, {}, {-1, 204260}},
        {"scaling", 5, {{30024, GValue(1L)}}, {-1, 204223, 204225}},
        {"title", 7, {}, {-1, 204282, 204268, 0}},
        {"trim box", 10, {}, {-1, 204281, 204276, 204277, 0, 204278, 0, 204279, 0, 204280, 0}},
        {"trapped 1", 11, {}, {-1, 204283, 200286, 200288}},
        {"trapped 2", 11, {{30014, GValue(2L)}}, {-1, 204283, 200286, 200289}},
        {"trapped 9", 11, {{30014, GValue(9L)}}, {-1, 204283, 200286, 200287}},
        {"viewer preferences",
         12,
         {{30017, GValue(false)}, {30018, GValue(1L)}, {30022, GValue(1L)}, {30023, GValue(4L)}},
         {-1, 493030, 493031, 493037, 493033, 493038, 493034}},
        {"viewer preferences off",
         12,
         {{30016, GValue(false)}, {30017, GValue(false)}, {30018, GValue(false)}, {30019, GValue(false)}},
         {-1, 493030}},
        {"XMP identifiers", 13, {}, {-1, 433305}},
        {"object metadata", 15, {}, {-1, 474150, 474151}},
        {"object metadata, catalog too", 15, {{30061, GValue(false)}}, {-1, 474150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fix = MakeFix(c.kind, c.kind == 4 ? 0 : 4, true, c.params);
        EXPECT_EQ(SummaryLineIds(*fix), c.ids);
        GpetItemSummary summary;
        fix->DescribeFix(summary);
        // No severity text is filled in, in keeping with the severity of 0 these fixes have.
        EXPECT_EQ(summary.severityText.GetID(), 0);
    }
    // The literal lines: the title and the four lengths in the user's unit.
    auto title = MakeFix(7, 1, true, {{30015, GValue(GString("Price list"))}});
    GpetItemSummary summary;
    title->DescribeFix(summary);
    // Index 2 is the 0 in the expected ids 204282, 204268, 0: the title itself, without a string
    // id.
    EXPECT_EQ(summary.fixLines[2].GetText(), GString("Price list"));
    auto trim = MakeFix(10, 1, true, {{30034, GValue(72.0)}});
    GpetItemSummary trimSummary;
    trim->DescribeFix(trimSummary);
    // Index 3 is the value line of the first length and index 7 that of the third, the one set to
    // 72. The texts are compared with each other and not with a fixed string, because their
    // wording depends on the user's unit.
    EXPECT_NE(trimSummary.fixLines[7].GetText().GetUTF8(), trimSummary.fixLines[3].GetText().GetUTF8());
}

// The title fix names documents without a title and leaves the title of the others.
TEST_F(DocumentStandardFixes, TitleFixKeepsATitleThatIsThere) {
    RequireTools("pdfinfo");
    const struct Case {
        const char* name;
        const char* info;
        // Title that pdfinfo should report afterwards. An empty title string counts as missing, so
        // it becomes "Unknown" just as an absent entry does.
        const char* title;
    } cases[] = {
        {"titled", "/Title (Annual Report)", "Annual Report"},
        {"untitled", "/Author (Ann)", "Unknown"},
        {"empty title", "/Title ()", "Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two versions, because the title is looked up in different places: version 4 selects with
        // Location=1, the lower versions in the row test with Location=2.
        for (long version : {0L, 4L}) {
            PdfBuilder pdf;
            pdf.SetInfoEntries(c.info);
            pdf.AddPage("/MediaBox [0 0 100 100]");
            const std::string in = Path("title.pdf"), out = Path("title-fixed.pdf");
            ASSERT_TRUE(pdf.WriteTo(in));
            GpetVisitorList list;
            // The fix is a temporary that is gone at the end of this statement, before the list
            // runs. The visitors therefore have to hold all they need themselves.
            MakeFix(7, version, true)->CreateFixVisitors(nullptr, true, list);
            RunList(list, in, out);
            EXPECT_EQ(PdfInfoValue(out, "Title"), c.title) << version;
        }
    }
}

// A run of the fixes a PDF/X-4 item holds over a document that lacks what they set: the title,
// trim box, trapped flag, viewer preferences and XMP identifiers end where outside tools see
// them, and a second run finds nothing left to do.
TEST_F(DocumentStandardFixes, FixesRunOverAFileAndOutsideToolsSeeWhatTheyWrote) {
    RequireTools("qpdf", "pdfinfo", "xmllint");
    PdfBuilder pdf;
    // Metadata that does not parse as XML, attached to page 1 below, gives the kind 15 fix
    // something to remove.
    const int bad = pdf.AddStream("/Type /Metadata /Subtype /XML", "<broken");
    pdf.AddPage("/MediaBox [0 0 400 600] /Metadata " + std::to_string(bad) + " 0 R", "0 0 m 100 100 l S");
    // Page 2 states its own trim box and page 1 has none, so one run shows both the box being
    // written and a given box being left alone.
    pdf.AddPage("/MediaBox [0 0 400 600] /TrimBox [10 10 390 590]", "0 0 m 50 50 l S");
    const std::string in = Path("plain.pdf");
    ASSERT_TRUE(pdf.WriteTo(in));

    // Collects the visitors of six fixes in one list. It is a lambda because the second run needs
    // the same fixes again, with new visitors in a list of its own.
    auto fixList = [](GpetVisitorList& list) {
        const long version = GOPDFXSupport::kPDFX4;
        // In the order the PDF/X-4 item asks its fixes.
        for (auto params : std::vector<std::pair<long, Params>>{
                 {15, {}},
                 {13, {}},
                 {7, {{30015, GValue(GString("Spring Catalogue"))}}},
                 {11, {}},
                 {10, {{30032, GValue(20.0)}, {30033, GValue(20.0)}, {30034, GValue(30.0)}, {30035, GValue(30.0)}}},
                 {12, {{30020, GValue(1L)}, {30022, GValue(1L)}}}}) {
            auto fix = MakeFix(params.first, version, true, params.second);
            fix->CreateFixVisitors(nullptr, true, list);
        }
    };
    GpetVisitorList first;
    fixList(first);
    const std::string out = Path("fixed.pdf");
    const std::vector<int32_t> changes = RunList(first, in, out);
    // The first run has to report changes, otherwise the empty result expected of the second run
    // would prove nothing.
    EXPECT_FALSE(changes.empty());
    EXPECT_TRUE(QpdfCheck(out));

    EXPECT_EQ(PdfInfoValue(out, "Title"), "Spring Catalogue");
    PdfInfoBox trim;
    // With a media box of 400 by 600, the lengths 20, 20, 30 and 30 come off left, right, bottom
    // and top: 0+20, 0+30, 400-20 and 600-30 give 20, 30, 380 and 570.
    ASSERT_TRUE(PdfInfoPageBox(out, 1, "TrimBox", trim));
    // The trim box the fix wrote on page 1: its four corners.
    EXPECT_EQ((std::vector<double>{trim.llx, trim.lly, trim.urx, trim.ury}), (std::vector<double>{20, 30, 380, 570}));
    ASSERT_TRUE(PdfInfoPageBox(out, 2, "TrimBox", trim));
    EXPECT_EQ(trim.llx, 10);  // a stated trim box stays
    const std::string json = RunTestCommand("qpdf --json " + ShellQuote(out)).output;
    EXPECT_TRUE(std::regex_search(json, std::regex("\"/Trapped\": \"/True\"")));
    // 30020 and 30022 were set to 1, which is written as the crop box for the view and print
    // areas. ViewClip was left at its default 0, which becomes the media box.
    EXPECT_TRUE(std::regex_search(json, std::regex("\"/ViewArea\": \"/CropBox\"")));
    EXPECT_TRUE(std::regex_search(json, std::regex("\"/PrintArea\": \"/CropBox\"")));
    EXPECT_TRUE(std::regex_search(json, std::regex("\"/ViewClip\": \"/MediaBox\"")));
    const std::string xmp = RunTestCommand("pdfinfo -meta " + ShellQuote(out)).output;
    const std::string xmlPath = Path("fixed.xml");
    ASSERT_TRUE(PdfBuilder::WriteFile(xmlPath, xmp));
    // xmllint judges by its exit code. Its messages are folded into the output, and the metadata
    // itself is printed when the test fails.
    EXPECT_EQ(RunTestCommand("xmllint --noout " + ShellQuote(xmlPath) + " 2>&1").exitCode, 0) << xmp;
    // RDF lets a simple property be written as an element or as an attribute, so both spellings
    // are accepted.
    EXPECT_TRUE(std::regex_search(xmp, std::regex("pdf:Trapped[^<]*>True<|pdf:Trapped=\"True\""))) << xmp;
    for (const char* property : {"DocumentID", "InstanceID", "VersionID", "RenditionClass"})
        EXPECT_NE(xmp.find(std::string("xmpMM:") + property), std::string::npos) << property;
    const std::string trailer = RunTestCommand("qpdf --show-object=trailer " + ShellQuote(out)).output;
    std::smatch id;
    // Picks the first of the two identifiers in the trailer, 32 hex digits for 16 bytes.
    ASSERT_TRUE(std::regex_search(trailer, id, std::regex("/ID \\[ <([0-9a-f]{32})>")));
    // Ties the XMP identifiers to the trailer: an identifier starting 0123abcd has to appear as
    // "uuid:0123abcd-", its first eight digits being the first group of the UUID.
    EXPECT_NE(xmp.find("uuid:" + std::string(id[1]).substr(0, 8) + "-"), std::string::npos);
    EXPECT_EQ(RunTestCommand("qpdf --show-pages " + ShellQuote(out)).exitCode, 0);

    GpetVisitorList second;
    fixList(second);
    // Runs over the fixed file and names no output. An empty result means that each selection now
    // finds its entry in place and that no change rewrites a value that is already right.
    EXPECT_EQ(RunList(second, out), std::vector<int32_t>{}) << "the second run changed something";
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
