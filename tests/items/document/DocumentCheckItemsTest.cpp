// The document information and PDF version items: the visitors they append, their stored
// parameters, their strictness and, compiled into a profile, their runs over real PDFs.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "DocumentItemRun.h"
#include "ItemClassesTest.h"
#include "GODocument.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GOVCheckfixStrings.h"
#include "GOVDocModelAccess.h"
#include "GOVTable.h"
#include "GOVisitorBase.h"
#include "GOVisitorSettings.h"
#include "GPathName.h"
#include "GmProfile.h"
#include "GpetDocInfoItems.h"
#include "GpetItemIdentities.h"
#include "ScopedLegacyKeys.h"
#include "GpetPDFVersionCheck.h"
#include "GpetProfileCompiler.h"
#include "GpetProfileItemManager.h"
#include "GpetVisitorList.h"
#include "GrLoggedValues.h"
#include "GrRecordConfiguration.h"
#include "GrReportDatabase.h"
#include "ProcessSupport.h"
#include "OutsideJudges.h"

namespace {
namespace TARVEX_UNITY_ID {

using FixingSwitch = FixingSwitchItem;
using ItemProfile = ItemTestProfile;

// Findings of a run: message id and logged values.
struct Finding {
    int32_t stringID;
    std::string category;
    // Not owned: it points into the database held by the fixture. The next call of Run replaces
    // that database, so the pointers of an earlier result must not be used after it, while its ids
    // and counts stay valid.
    const GrLoggedValues* values;
};

// Reads one line of the pdfinfo output, such as "Title:   Draft 3", and returns "Draft 3". The
// name has to start a line, so a match inside another value does not count. It goes into the
// pattern as it is and must hold no regular expression characters. A field that is not listed
// gives an empty string.
std::string PdfInfoField(const std::string& path, const std::string& field) {
    const std::string out = RunTestCommand("pdfinfo " + ShellQuote(path) + " 2>/dev/null").output;
    std::smatch m;
    if (std::regex_search(out, m, std::regex("(^|\n)" + field + ": +([^\n]*)"))) return m[2];
    return std::string();
}

// Shared ground for the item tests. Some tests look at single items through the visitors they
// append, which Describe turns into text. Others go the whole way: MakePdf produces an input, Run
// compiles a profile into a visitor table, executes it and saves if asked, and the findings are
// then compared with what PdfInfoField reads from the saved file.
class DocumentCheckItems : public ItemClassesTest {
protected:
    DocumentCheckItems()
        : ItemClassesTest(ItemClassesOf<FixingSwitch, GpetDocumentInfoTitle, GpetDocumentInfoSubject,
                                        GpetDocumentInfoAuthor, GpetInfoKeyword, GpetDocumentInfoProducer,
                                        GpetDocumentInfoCreator, GpetPDFVersionCheck>()) {}

    // A one-page PDF by ghostscript with the given document information and version.
    static std::string MakePdf(const std::string& name, const std::string& level, const std::string& docinfo) {
        // The docinfo argument is PostScript source, for example "/Title (x)", and is placed
        // unchanged before the DOCINFO pdfmark.
        const std::string dir = ::testing::TempDir();
        const std::string ps = dir + name + ".ps", pdf = dir + name + ".pdf";
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before ghostscript reads it.
        std::ofstream(ps) << "%!PS\n[ " << docinfo << " /DOCINFO pdfmark\n"
                          << "0 0 1 setrgbcolor 72 500 200 100 rectfill showpage\n";
        // The level decides the PDF version that the version tests start from. Ghostscript also
        // enters itself as the producer, which the producer test relies on.
        RunTestCommand("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -dCompatibilityLevel=" + level +
                       " -sOutputFile=" + ShellQuote(pdf) + " " + ShellQuote(ps) + " 2>&1");
        return pdf;
    }

    // Compiles the profile, runs it over the file and, when output is given, saves there.
    std::vector<Finding> Run(ItemProfile& profile, const std::string& path, const std::string& output = std::string()) {
        GOVTable table;
        // An EXPECT is used because an ASSERT cannot return from a function with a result.
        EXPECT_EQ(BuildVisitorTable(table, &profile.Get(), nullptr, nullptr), 0);
        GODocument document{GPathName(path)};
        // The database is a member and not a local because the returned findings point to values
        // inside it.
        fDatabase = std::make_unique<GrReportDatabase>();
        {
            // The inner block ends the run and its access to the document before the document is
            // saved.
            GOVDocModelAccess access(document);
            GOVRun run(table, access, GOVScope(), fDatabase.get());
            run.Execute();
        }
        // Fixes change the document in memory, so without an output path they are logged but reach
        // no file.
        if (!output.empty()) document.Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(output)));
        std::vector<Finding> out;
        for (size_t i = 0; i < fDatabase->GetNumLogs(); ++i) {
            const auto& e = fDatabase->GetLog(i);
            // Integer division keeps the ids from 1400000 to 1499999: 1401001 / 100000 is 14, and
            // the entry stays. Other log entries would otherwise turn up in the results.
            if (e.configuration->GetContext().GetStringID() / 100000 != 14) continue;  // the informs
            out.push_back({e.configuration->GetContext().GetStringID(), "", e.values.get()});
        }
        return out;
    }

    static size_t Count(const std::vector<Finding>& found, int32_t stringID) {
        return size_t(
            std::count_if(found.begin(), found.end(), [&](const Finding& f) { return f.stringID == stringID; }));
    }

    std::unique_ptr<GrReportDatabase> fDatabase;
};

// Visitor lists -------------------------------------------------------------------------------

std::vector<std::string> Describe(GpetVisitorList& list) {
    // Each visitor becomes its title followed by " name=value" parts in the fixed order of the
    // list below, so the text does not depend on how the visitor orders its attributes. Version
    // comes before Operator, for example, as in "Version=7 Operator=3". Strings are put in quotes,
    // which makes an empty one visible as ''.
    std::vector<std::string> out;
    for (GOVisitorBase* v : VisitorListGetVisitors(list)) {
        std::string text = v->GetTitle().GetUTF8();
        for (const char* name :
             {"InfoType", "Operation", "Text", "ChangeCode", "Value", "Version", "Operator", "Major", "Minor"}) {
            // Values that are neither long nor string are left out of the text without a message,
            // and so are attributes whose names are not in the list.
            const GValue value = v->GetAttribute(GName(name));
            if (value.GetType() == GValue::kLong)
                text += " " + std::string(name) + "=" + std::to_string(value.GetLong());
            if (value.GetType() == GValue::kString)
                text += " " + std::string(name) + "='" + value.GetString().GetUTF8() + "'";
        }
        out.push_back(text);
    }
    return out;
}

TEST_F(DocumentCheckItems, InfoItemsPassTheirInfoTypesChangeCodesAndOperations) {
    // InfoType is the item type less 26, so 27 gives 1 and 32 gives 6. ChangeCode follows no such
    // step: 30 gives 5, 32 gives 4 and 31 gives 0. Rule 0 checks with operation 3 and selects for
    // the fix with 4, rule 1 uses 4 and 5, and the unknown rule 7 acts like rule 0. Type 31
    // departs from this and selects with operation 3.
    struct Case {
        long type;
        long rule;
        const char* check;
        const char* select;
        const char* change;
    } cases[] = {
        {27, 0, "InfoType=1 Operation=3", "InfoType=1 Operation=4", "ChangeCode=1 Value='unknown'"},
        {27, 1, "InfoType=1 Operation=4", "InfoType=1 Operation=5", "ChangeCode=1 Value='unknown'"},
        {27, 7, "InfoType=1 Operation=3", "InfoType=1 Operation=4", "ChangeCode=1 Value='unknown'"},
        {30, 0, "InfoType=4 Operation=3", "InfoType=4 Operation=4", "ChangeCode=5 Value=''"},
        {32, 1, "InfoType=6 Operation=4", "InfoType=6 Operation=5", "ChangeCode=4 Value=''"},
        {31, 1, "InfoType=5 Operation=4", "InfoType=5 Operation=3 Text=''", "ChangeCode=0 Value='Unknown'"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<GpetProfileItem> item(GetProfileItemManager()->CreateItem(c.type));
        ASSERT_TRUE(item);
        // The parameter keys differ from type to type, so they are taken from the traits.
        item->SetParameter(GpetDocumentInfoItem::FindTraits(c.type)->ruleKey, GValue(c.rule));
        // The "x" is set for type 31 too, but its selection is expected with an empty Text, so the
        // producer's fix does not use the texts of its check.
        item->SetParameter(GpetDocumentInfoItem::FindTraits(c.type)->textKey, GValue(GString("x")));
        item->SetParameter(GpetDocumentInfoItem::FindTraits(c.type)->fixKey, GValue(true));
        GpetVisitorList checks, fixes;
        // The fix is on, yet the check is still appended, because no profile is passed that could
        // say fixing is enabled.
        item->CreateCheckVisitors(nullptr, checks);
        item->CreateFixVisitors(nullptr, true, fixes);
        const auto checkText = Describe(checks);
        const auto fixText = Describe(fixes);
        ASSERT_EQ(checkText.size(), 1u) << c.type;
        // Only a part of the text is searched for, since the title comes before it and other
        // attributes may follow.
        EXPECT_NE(checkText[0].find(c.check), std::string::npos) << checkText[0];
        ASSERT_EQ(fixText.size(), 2u) << c.type;
        EXPECT_NE(fixText[0].find(c.select), std::string::npos) << fixText[0];
        EXPECT_NE(fixText[1].find(c.change), std::string::npos) << fixText[1];
    }
}

TEST_F(DocumentCheckItems, FixOnWithFixingEnabledLeavesTheCheckOutExceptForTheProducer) {
    for (bool fixing : {true, false}) {
        ItemProfile profile(fixing);
        for (long type : {27L, 31L}) {
            std::unique_ptr<GpetProfileItem> item(GetProfileItemManager()->CreateItem(type));
            item->SetParameter(GpetDocumentInfoItem::FindTraits(type)->fixKey, GValue(true));
            GpetVisitorList checks;
            item->CreateCheckVisitors(&profile.Get(), checks);
            // The condition groups as (type is 31 or fixing is off). Type 27 thus gives 0 checks
            // with fixing on and 1 with it off, while type 31 gives 1 in both passes.
            EXPECT_EQ(VisitorListGetCount(checks), type == 31 || !fixing ? 1 : 0) << type << " " << fixing;
        }
    }
}

TEST_F(DocumentCheckItems, AnInfoFixWithDefaultSettingsSetsTheEntry) {
    // Fix on with the default rule ("contains one of") and no texts: the check is left out and
    // the fix writes its value into every document, as pdfinfo shows; texts given narrow it.
    const std::string in = MakePdf("info-defaults", "1.4", "/Title (Old title) /Author (Old author)");
    // The last two rows show how the texts work. The title is "Old title", so "Draft" finds
    // nothing and the entry stays, while "Draft, Old" is a list of two texts of which one is
    // found, and that is enough.
    struct Case {
        long type;
        const char* field;
        const char* texts;
        bool changed;
    } cases[] = {
        {27, "Title", "", true},           {28, "Subject", "", true}, {29, "Author", "", true},
        {30, "Keywords", "", true},        {32, "Creator", "", true}, {27, "Title", "Draft", false},
        {27, "Title", "Draft, Old", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " '" + c.texts + "'");
        const auto* traits = GpetDocumentInfoItem::FindTraits(c.type);
        std::unique_ptr<GpetProfileItem> item(GetProfileItemManager()->CreateItem(c.type));
        item->SetParameter(traits->fixKey, GValue(true));
        item->SetParameter(traits->textKey, GValue(GString(c.texts)));
        item->SetParameter(traits->newValueKey, GValue(GString("Set by the fix")));
        ItemProfile profile(true);
        profile.Add(*item);
        // The name depends on the type alone, so the three title cases write the same file. Each
        // one is read back before the next run replaces it.
        const std::string out = ::testing::TempDir() + "info-defaults-" + std::to_string(c.type) + ".pdf";
        const auto found = Run(profile, in, out);
        // The input is made with a title and an author only, so the Subject and Keywords cases
        // also show that the fix adds an entry that was not there.
        EXPECT_EQ(Count(found, kStrDocumentInfoChanged), c.changed ? 1u : 0u);
        if (c.changed)
            EXPECT_EQ(PdfInfoField(out, c.field), "Set by the fix");
        else
            EXPECT_NE(PdfInfoField(out, c.field), "Set by the fix");
    }
}

TEST_F(DocumentCheckItems, StoredParametersComeBackAndNewItemsHaveTheirDefaults) {
    GmProfile store;
    for (long type = 27; type <= 32; ++type) {
        std::unique_ptr<GpetProfileItem> item(GetProfileItemManager()->CreateItem(type));
        const auto* traits = GpetDocumentInfoItem::FindTraits(type);
        // Title and author differ in the default of the new value: "unknown" for the title, empty
        // for the author.
        if (type == 27) {
            EXPECT_EQ(item->GetStringParameter(3033), GString("unknown"));
        }
        if (type == 29) {
            EXPECT_EQ(item->GetStringParameter(3037), GString());
        }
        item->SetParameter(traits->ruleKey, GValue(1L));
        // The last character is an accented letter in UTF-8, so the comparison also covers text
        // beyond ASCII.
        item->SetParameter(traits->textKey, GValue(GString("a, b \xC3\xA9")));
        item->SetParameter(traits->fixKey, GValue(true));
        // A key of zero means that the type has no new value of its own to set.
        if (traits->newValueKey) item->SetParameter(traits->newValueKey, GValue(GString("new")));
        EXPECT_TRUE(StoredFormComesBack(*item, store)) << type;
    }
    auto version = ItemWithValues<GpetPDFVersionCheck>(
        {{GpetPDFVersionCheck::kUseCondition2, GValue(true)}, {GpetPDFVersionCheck::kFixVersion, GValue(4L)}});
    EXPECT_TRUE(StoredFormComesBack(version, store));
}

TEST_F(DocumentCheckItems, LegacyImportTakesTheOlderKeysAndAlwaysRemovesThem) {
    ScopedLegacyKeys legacyKeys;

    GmProfile legacy;
    auto author = ItemWithValues<GpetDocumentInfoAuthor>();
    for (long key : {4006L, 4007L, 4008L, 4204L, 4205L}) legacy.Put(key, GString("1"));
    // Key 1001 switches the whole section. With "0" the import returns 0 and leaves the parameters
    // at their defaults, but the item's keys are still taken out of the profile.
    legacy.Put(1001, GString("0"));
    EXPECT_EQ(author.ImportFromLegacyProfile(legacy), 0);
    EXPECT_EQ(author.GetStringParameter(3025), GString());
    ExpectLegacyKeysRemoved(legacy, {4006L, 4007L, 4008L, 4204L, 4205L});

    // The keys have to be written again because the first import removed them. The distinct texts
    // show where they go: 4008 lands in parameter 3025 and 4205 in 3037.
    PutLegacyTexts(legacy, {{1001, "1"},
                            {4006, "1"},
                            {4007, "1"},
                            {4008, "Ann, Bob"},
                            {4204, "1"},
                            {4205, "Nobody"},
                            {4006 + ScopedLegacyKeys::kErrorOffset, "1"}});
    EXPECT_EQ(author.ImportFromLegacyProfile(legacy), 1);
    // Here the error key is set without a sign-off key, and parameter 100004 becomes 1.
    EXPECT_EQ(author.GetLongParameter(100004), 1);
    EXPECT_FALSE(legacy.Has(4006 + ScopedLegacyKeys::kErrorOffset));
    EXPECT_EQ(author.GetLongParameter(3024), 1);
    EXPECT_EQ(author.GetStringParameter(3025), GString("Ann, Bob"));
    EXPECT_TRUE(author.GetBoolParameter(3036));
    EXPECT_EQ(author.GetStringParameter(3037), GString("Nobody"));
    EXPECT_TRUE(legacy.Has(1001));

    auto version = ItemWithValues<GpetPDFVersionCheck>();
    legacy.Put(1000, GString("1"));
    // Key 1000 is on while the item's own key 3000 is off, and that alone is enough for the import
    // to return 0.
    legacy.Put(3000, GString("0"));
    // The value "2" stands under each of these keys so that leftovers are easy to tell. None of
    // them may remain after an import that took nothing.
    for (long key : {3001L, 3002L, 3003L, 3004L, 3005L, 3006L, 31208L, 31209L}) legacy.Put(key, GString("2"));
    EXPECT_EQ(version.ImportFromLegacyProfile(legacy), 0);
    for (long key : {3000L, 3001L, 3002L, 3003L, 3004L, 3005L, 3006L, 31208L, 31209L})
        EXPECT_FALSE(legacy.Has(key)) << key;
    // Key 1000 is not written again, since its value was put before the first import. Operator,
    // version and fix version get the different values 4, 2 and 3, so a mix-up between their keys
    // would show.
    PutLegacyTexts(legacy, {{3000, "1"}, {3001, "0"}, {3002, "4"}, {3003, "2"}, {31208, "1"}, {31209, "3"}});
    EXPECT_EQ(version.ImportFromLegacyProfile(legacy), 1);
    EXPECT_EQ(version.GetLongParameter(GpetPDFVersionCheck::kNumbering), 0);
    EXPECT_EQ(version.GetLongParameter(GpetPDFVersionCheck::kOperator1), 4);
    EXPECT_EQ(version.GetLongParameter(GpetPDFVersionCheck::kVersion1), 2);
    EXPECT_TRUE(version.GetBoolParameter(GpetPDFVersionCheck::kFixOn));
    EXPECT_EQ(version.GetLongParameter(GpetPDFVersionCheck::kFixVersion), 3);
}

TEST_F(DocumentCheckItems, InfoStrictnessComparesTheTextLists) {
    GmProfile a, b;
    GpetDocumentInfoTitle shorter, longer;
    shorter.SetDefaults();
    longer.SetDefaults();
    shorter.SetParameter(3021, GValue(GString("Draft")));
    longer.SetParameter(3021, GValue(GString("Draft copy")));
    // A title that contains "Draft copy" also contains "Draft", so the shorter text reports at
    // least as many titles and is the stricter one. The reverse does not hold: "Draft 3" is found
    // by the shorter text only.
    EXPECT_TRUE(shorter.IsAtLeastAsStrictAs(longer, a, b));
    EXPECT_FALSE(longer.IsAtLeastAsStrictAs(shorter, a, b));
    EXPECT_FALSE(shorter.IsEqualTo(longer, a, b));
    // The spaces around a text are ignored in the comparison.
    longer.SetParameter(3021, GValue(GString(" Draft ")));
    longer.SetParameter(3032, GValue(true));  // the fix plays no part
    EXPECT_TRUE(shorter.IsEqualTo(longer, a, b));
}

TEST_F(DocumentCheckItems, VersionItemVisitorsAndStrictness) {
    auto item = ItemWithValues<GpetPDFVersionCheck>();
    GpetVisitorList checks, fixes;
    item.CreateCheckVisitors(nullptr, checks);
    item.CreateFixVisitors(nullptr, false, fixes);
    ASSERT_EQ(Describe(checks), std::vector<std::string>{"Check PDF version Version=7 Operator=3"});
    // The fix is off by default, so a new item appends a check and nothing to change the file.
    EXPECT_EQ(VisitorListGetCount(fixes), 0);

    // With numbering 0 the version setting 3 is expected to reach the selection as 10.
    item.SetParameter(GpetPDFVersionCheck::kNumbering, GValue(0L));
    item.SetParameter(GpetPDFVersionCheck::kVersion1, GValue(3L));
    item.SetParameter(GpetPDFVersionCheck::kFixOn, GValue(true));
    // The fix version counts up from PDF 1.2, so setting 5 becomes major 1, minor 7, and setting 0
    // further down becomes 1.2.
    item.SetParameter(GpetPDFVersionCheck::kFixVersion, GValue(5L));
    GpetVisitorList fix1;
    item.CreateFixVisitors(nullptr, false, fix1);
    EXPECT_EQ(Describe(fix1), (std::vector<std::string>{"Select document by PDF version Version=10 Operator=4",
                                                        "Change PDF version Major=1 Minor=7"}));
    // The second condition makes the fix list longer, from two visitors to four. The change of
    // version has to stay last, after the selections that decide whether it applies.
    item.SetParameter(GpetPDFVersionCheck::kUseCondition2, GValue(true));
    item.SetParameter(GpetPDFVersionCheck::kFixVersion, GValue(0L));
    GpetVisitorList fix2;
    item.CreateFixVisitors(nullptr, false, fix2);
    const auto text = Describe(fix2);
    ASSERT_EQ(text.size(), 4u);
    EXPECT_EQ(text[1], "Select document by PDF version Version=2 Operator=3");  // 2 (<=) -> (>) must hold: select <=
    EXPECT_EQ(text[3], "Change PDF version Major=1 Minor=2");

    GmProfile p;
    auto condition = [](long op, long version) {
        auto c = ItemWithValues<GpetPDFVersionCheck>(
            {{GpetPDFVersionCheck::kOperator1, GValue(op)}, {GpetPDFVersionCheck::kVersion1, GValue(version)}});
        return c;
    };
    // Operator 0 means below, 1 at most, and 6 no condition. So less2 reports the settings 0 and
    // 1, less1 reports only 0, and atMost1 reports 0 and 1 again, which makes it equal to less2.
    GpetPDFVersionCheck less2 = condition(0, 2), less1 = condition(0, 1), atMost1 = condition(1, 1),
                        none = condition(6, 1);
    EXPECT_TRUE(less2.IsAtLeastAsStrictAs(less1, p, p));
    EXPECT_FALSE(less1.IsAtLeastAsStrictAs(less2, p, p));
    EXPECT_TRUE(atMost1.IsEqualTo(less2, p, p));
    // An item without a condition reports nothing, so each real condition is at least as strict as
    // it, and not the other way round.
    EXPECT_FALSE(none.IsAtLeastAsStrictAs(less1, p, p));
    EXPECT_TRUE(less1.IsAtLeastAsStrictAs(none, p, p));
    GpetPDFVersionCheck other = condition(0, 2);
    // A different numbering and a fix that is switched on leave the items equal.
    other.SetParameter(GpetPDFVersionCheck::kNumbering, GValue(0L));
    other.SetParameter(GpetPDFVersionCheck::kFixOn, GValue(true));
    EXPECT_TRUE(other.IsEqualTo(less2, p, p));
}

// Compiled runs over real files ---------------------------------------------------------------

class DocumentCheckItemsOnFiles : public DocumentCheckItems {
protected:
    void SetUp() override {
        // The base class sets up first. The tools are required here for the whole fixture, since
        // MakePdf needs gs, PdfInfoField needs pdfinfo and QpdfCheck needs qpdf.
        DocumentCheckItems::SetUp();
        RequireTools("gs", "pdfinfo", "qpdf");
    }
};

TEST_F(DocumentCheckItemsOnFiles, InfoItemsReportAndFixWhatPdfinfoShows) {
    const std::string in = MakePdf("items_info", "1.4", "/Title (Draft 3) /Author (Ann Example) /Creator (Writer)");
    // This makes sure that the input has the title before the items are judged, so a failure
    // further down is not caused by the input.
    ASSERT_EQ(PdfInfoField(in, "Title"), "Draft 3");
    GpetDocumentInfoTitle title;  // report titles with "Draft"; fix: write "Final"
    title.SetDefaults();
    title.SetParameter(3021, GValue(GString("Draft")));
    title.SetParameter(3033, GValue(GString("Final")));
    GpetDocumentInfoAuthor author;  // report authors that contain neither name
    author.SetDefaults();
    author.SetParameter(3024, GValue(1L));
    author.SetParameter(3025, GValue(GString("Bob, Carla")));
    auto producer = ItemWithValues<GpetDocumentInfoProducer>({{3029, GValue(GString("Ghostscript"))}});

    ItemProfile checks;
    checks.Add(title);
    checks.Add(author);
    checks.Add(producer);
    const auto found = Run(checks, in);
    // Each item reports once: "Draft 3" contains "Draft", "Ann Example" contains neither Bob nor
    // Carla, and the producer written by ghostscript contains "Ghostscript".
    EXPECT_EQ(Count(found, 1401001), 3u);

    title.SetParameter(3032, GValue(true));
    author.SetParameter(3036, GValue(true));
    // The new author has to be one of the names that the rule asks for. With another name the
    // fixed file would be reported again by the last check of this test.
    author.SetParameter(3037, GValue(GString("Bob")));
    producer.SetParameter(3040, GValue(true));
    ItemProfile fixes(true);
    fixes.Add(title);
    fixes.Add(author);
    fixes.Add(producer);
    const std::string out = ::testing::TempDir() + "items_info_fixed.pdf";
    const auto fixed = Run(fixes, in, out);
    EXPECT_EQ(Count(fixed, 1403001), 3u);
    EXPECT_EQ(Count(fixed, 1401001), 0u) << "the producer's check runs before its fix and finds Ghostscript";
    EXPECT_EQ(PdfInfoField(out, "Title"), "Final");
    EXPECT_EQ(PdfInfoField(out, "Author"), "Bob");
    EXPECT_EQ(PdfInfoField(out, "Producer"), "Unknown");
    // No item in the profile deals with the creator, so it must come through the fixes unchanged.
    EXPECT_EQ(PdfInfoField(out, "Creator"), "Writer");
    EXPECT_TRUE(QpdfCheck(out));
    // The profile without fixing is used again. It finds nothing because "Final" lacks "Draft",
    // "Bob" is an accepted author and "Unknown" lacks "Ghostscript".
    EXPECT_EQ(Count(Run(checks, out), 1401001), 0u);  // the fixed file passes the same checks
}

TEST_F(DocumentCheckItemsOnFiles, VersionItemReportsAndRaisesTheVersionAsPdfinfoShows) {
    const std::string in = MakePdf("items_version", "1.3", "/Title (x)");
    ASSERT_EQ(PdfInfoField(in, "PDF version"), "1.3");
    GpetPDFVersionCheck item;  // report versions below PDF 1.5 (setting 3), fix to 1.5
    item.SetDefaults();
    item.SetParameter(GpetPDFVersionCheck::kOperator1, GValue(0L));
    item.SetParameter(GpetPDFVersionCheck::kVersion1, GValue(3L));
    ItemProfile checks;
    checks.Add(item);
    // PDF 1.3 is setting 1, which lies below setting 3.
    EXPECT_EQ(Count(Run(checks, in), 1411001), 1u);

    item.SetParameter(GpetPDFVersionCheck::kFixOn, GValue(true));
    // The fix goes to the lowest version that the condition accepts: 1.5 is not below 1.5, so the
    // check of the fixed file finds nothing.
    item.SetParameter(GpetPDFVersionCheck::kFixVersion, GValue(3L));
    ItemProfile fixes(true);
    fixes.Add(item);
    const std::string out = ::testing::TempDir() + "items_version_fixed.pdf";
    const auto fixed = Run(fixes, in, out);
    EXPECT_EQ(Count(fixed, 1413001), 1u);
    EXPECT_EQ(PdfInfoField(out, "PDF version"), "1.5");
    EXPECT_TRUE(QpdfCheck(out));
    EXPECT_EQ(Count(Run(checks, out), 1411001), 0u);

    // A fix version outside the known ones is refused and logged; the file keeps its version.
    item.SetParameter(GpetPDFVersionCheck::kFixVersion, GValue(40L));
    ItemProfile bad(true);
    bad.Add(item);
    const std::string badOut = ::testing::TempDir() + "items_version_bad.pdf";
    // Run still saves the file when the fix is refused, so there is an output whose version can be
    // read.
    EXPECT_EQ(Count(Run(bad, in, badOut), 1413002), 1u);
    EXPECT_EQ(PdfInfoField(badOut, "PDF version"), "1.3");

    // Lowering: versions above PDF 1.4 (setting 2) are reported and fixed to 1.4.
    const std::string newer = MakePdf("items_version17", "1.7", "/Title (x)");
    ASSERT_EQ(PdfInfoField(newer, "PDF version"), "1.7");
    // Operator 4 means above. PDF 1.7 is setting 5, which is above setting 2, so the fix applies.
    auto lower = ItemWithValues<GpetPDFVersionCheck>({{GpetPDFVersionCheck::kOperator1, GValue(4L)},
                                                      {GpetPDFVersionCheck::kVersion1, GValue(2L)},
                                                      {GpetPDFVersionCheck::kFixOn, GValue(true)},
                                                      {GpetPDFVersionCheck::kFixVersion, GValue(2L)}});
    ItemProfile lowering(true);
    lowering.Add(lower);
    const std::string lowOut = ::testing::TempDir() + "items_version_lowered.pdf";
    const auto lowered = Run(lowering, newer, lowOut);
    EXPECT_EQ(Count(lowered, 1413001), 1u);
    // Going down to an older version is a normal change and is not logged as a refusal, unlike the
    // unknown version 40.
    EXPECT_EQ(Count(lowered, 1413002), 0u);
    EXPECT_EQ(PdfInfoField(lowOut, "PDF version"), "1.4");
    EXPECT_TRUE(QpdfCheck(lowOut));
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
