// The visitor forms the PDF/A and PDF/X programmes call: the action check with its allowed
// types and the action removal with the types it removes, the page-type form of the page
// selection and the colour-space pairs of the colour-space selection, over PDFs built here;
// qpdf judges what the removal wrote.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <filesystem>
#include <string>
#include <vector>

#include "FixRunSupport.h"
#include "GOActionRegistry.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GOVAnnotationVisitors.h"
#include "GOContent.h"
#include "GODocument.h"
#include "GOPage.h"
#include "GOVCheckfixStrings.h"
#include "GOVDefaultColorVisitors.h"
#include "GOVOtherObjectVisitors.h"
#include "GOVPageCountVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GOVisitorSettings.h"
#include "GADoc.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "SRGBProfileBytes.h"
#include "VisitorTableRun.h"

namespace {
using T = GOActionTypes;

// Each test builds a small PDF in the temporary folder and puts one visitor form to work on it.
// The action and destination tests put the visitor in a table, run it through RunVisitorTable and
// count the report ids that come back, with the written output then judged by qpdf and by text
// searches. The selection tests skip the table and call Select directly on a document, page or
// content object. The fixture keeps the actions layer and a default actor in place around each
// test.
class StandardsProgrammeVisitors : public ::testing::Test {
protected:
    void SetUp() override {
        GOVActionsLayer::Initialize();
        GOVActor::SetInstance(new GOVDefaultActor);
    }
    // Undoes SetUp in reverse, so the actor is gone before the layer it was installed after is
    // finalized.
    void TearDown() override {
        GOVActor::SetInstance(nullptr);
        GOVActionsLayer::Finalize();
    }

public:
    // Public because WithActions, a free function, calls it too. The process id keeps test
    // processes running side by side apart; within one process the same leaf gives the same path,
    // so a later write replaces the earlier file.
    static std::string Temp(const std::string& leaf) {
        return ::testing::TempDir() + "stdprog_" + std::to_string(::getpid()) + "_" + leaf;
    }
};

// One page whose link annotation carries the action, with an open action of its own.
std::string WithActions(const std::string& linkAction, const std::string& openAction) {
    PdfBuilder b;
    // The action is added before the page, whose annotation needs its number. The GoTo case below
    // writes its target as 3 0 R by hand, so adding further objects here could change what that
    // points to.
    const int action = b.AddObject(linkAction);
    b.AddPage("/MediaBox [0 0 200 200] /Annots [ << /Type /Annot /Subtype /Link /Rect [10 10 50 50] /F 4 /A " +
              std::to_string(action) + " 0 R >> ]");
    // With an empty string the catalog gets no open action, which leaves the link's action as the
    // only one in the file.
    if (!openAction.empty()) b.SetCatalogEntries("/OpenAction " + openAction);
    const std::string path = StandardsProgrammeVisitors::Temp("actions.pdf");
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function
    // returns a string. After a failed write the path is still handed back.
    EXPECT_TRUE(b.WriteTo(path));
    return path;
}

// std::count gives a signed difference; the cast lets callers compare with unsigned literals such
// as 2u.
size_t Count(const std::vector<int32_t>& ids, int32_t id) {
    return size_t(std::count(ids.begin(), ids.end(), id));
}

// The numbers are cast to the enumeration unchecked, so a mistyped one would compile and only show
// in a test's result.
GTable<T::Type> Allowed(std::initializer_list<long> types) {
    GTable<T::Type> table;
    for (long t : types) table.Add(T::Type(t));
    return table;
}

// The allowed types of the PDF/A-2 rules (1, 2, 4, 5, 9, 14, 15) and of the PDF/A-1 rules.
TEST_F(StandardsProgrammeVisitors, ActionCheckReportsTypesOutsideTheAllowedOnes) {
    const auto pdfa2 = Allowed({1, 2, 4, 5, 9, 14, 15});
    // Holds all of the PDF/A-2 types plus 8, 12, 16 and 17, so an action reported under these
    // rules must also be reported under the others. NamedPrint and Hide are the cases where the
    // two differ.
    const auto pdfa1 = Allowed({12, 1, 2, 4, 5, 8, 9, 14, 15, 16, 17});
    const struct Case {
        const char* name;
        const char* action;
        bool a2, a1;
    } cases[] = {
        {"GoTo", "<< /S /GoTo /D [ 3 0 R /Fit ] >>", false, false},
        {"URI", "<< /S /URI /URI (https://example.org/) >>", false, false},
        {"NamedNextPage", "<< /S /Named /N /NextPage >>", false, false},
        {"NamedPrint", "<< /S /Named /N /Print >>", true, false},
        {"Launch", "<< /S /Launch /F (a.exe) >>", true, true},
        {"JavaScript", "<< /S /JavaScript /JS (app.alert(1)) >>", true, true},
        {"Hide", "<< /S /Hide /T (x) >>", true, false},
        {"SetOCGState", "<< /S /SetOCGState /State [ /ON ] >>", true, true},
        {"ResetForm", "<< /S /ResetForm >>", true, true},
        {"SubmitForm", "<< /S /SubmitForm /F << /FS /URL /F (https://example.org/) >> >>", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file, so its runs must finish before the next case builds
        // its own.
        const std::string path = WithActions(c.action, "");
        for (int rules = 0; rules < 2; ++rules) {
            GOVTable table;
            table.Append(new GOVCheckActions(rules == 0 ? pdfa2 : pdfa1));
            const auto ids = RunVisitorTable(table, path);
            // The check is alone in its table, so the number of ids is the number of actions
            // reported. NamedPrint, for example, gives 1 for rules 0 and 0 for rules 1.
            EXPECT_EQ(ids.size(), (rules == 0 ? c.a2 : c.a1) ? 1u : 0u) << "rules " << rules;
        }
        // With no allowed type every action is reported.
        GOVTable all;
        // Also shows that a count of 0 above comes from the allowed types and not from an action
        // the check failed to find.
        all.Append(new GOVCheckActions());
        EXPECT_EQ(RunVisitorTable(all, path).size(), 1u);
    }
}

// The removal takes the entries holding actions of its types and leaves the others; without
// types it removes every action.
TEST_F(StandardsProgrammeVisitors, ActionRemovalTakesOnlyItsTypes) {
    RequireTools("qpdf");
    GSet<T::Type> pdfa1(GDictUtil::GetAllocation(5));
    for (long t : {22, 23, 3, 6, 7, 10, 11, 12, 13}) pdfa1.AddItem(T::Type(t));
    // The link's URI action is outside the removed types; the open action and the action in its
    // /Next are both inside them.
    const std::string input = WithActions("<< /S /URI /URI (https://example.org/) >>",
                                          "<< /S /JavaScript /JS (app.alert(1)) /Next << /S /Launch /F (a) >> >>");
    const std::string output = Temp("actions_removed.pdf");
    {
        GOVTable table;
        // The removal works on the selection in force, so everything is selected first.
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        table.Append(Logging(new GOVChangeRemoveActions(pdfa1)));
        const auto ids = RunVisitorTable(table, input, output);
        EXPECT_EQ(Count(ids, kStrActionRemoved), 2u) << "the script and the launch chained to it";
    }
    // qpdf exits with 0 only when it has neither errors nor warnings, so a warning fails this too.
    EXPECT_EQ(RunTestCommand("qpdf --check " + ShellQuote(output) + " >/dev/null 2>&1").exitCode, 0);
    const std::string json = RunTestCommand("qpdf --json " + ShellQuote(output)).output;
    EXPECT_EQ(json.find("/OpenAction"), std::string::npos);
    EXPECT_EQ(json.find("/JavaScript"), std::string::npos);
    EXPECT_NE(json.find("/URI"), std::string::npos) << "the link keeps its allowed action";

    // Stored and read back, the removal keeps its types.
    GADoc store;
    GOVisitorSettings settings{GOPDFDict(store)};
    // Saved and loaded through settings alone: the registry makes a fresh visitor from the id,
    // which can know the types only from what Load reads. Saving that one into a second dictionary
    // and comparing the texts shows whether any were lost.
    GOVChangeRemoveActions(pdfa1).Save(settings);
    std::unique_ptr<GOVisitorBase> back(GOActionRegistry::GetActionWithID(GOVChangeRemoveActions().GetID()));
    ASSERT_TRUE(back);
    back->Load(settings);
    GOVisitorSettings again{GOPDFDict(store)};
    back->Save(again);
    EXPECT_EQ(std::string(again.GetDict().Unparse().GetData(), again.GetDict().Unparse().GetSize()),
              std::string(settings.GetDict().Unparse().GetData(), settings.GetDict().Unparse().GetSize()));
}

// A named destination that only a removed link used is unused from then on: the removal of
// unused destinations of the same run takes it, and a check of the output finds none. A
// destination that something still uses (the open action) stays.
TEST_F(StandardsProgrammeVisitors, DestinationsOfRemovedLinksAreUnusedInTheSameRun) {
    RequireTools("qpdf");
    PdfBuilder b;
    const int link = b.AddObject("<< /Type /Annot /Subtype /Link /Rect [10 10 50 50] /F 4 /Dest (chapter) >>");
    const int page = b.AddPage("/MediaBox [0 0 200 200] /Annots [ " + std::to_string(link) + " 0 R ]");
    const std::string target = "[ " + std::to_string(page) + " 0 R /Fit ]";
    // Both names lead to the same page, so only their users tell them apart: (chapter) is used by
    // the link, (intro) by the open action. They stand in sorted order, as a name tree requires.
    b.SetCatalogEntries("/Names << /Dests << /Names [ (chapter) " + target + " (intro) " + target +
                        " ] >> >> /OpenAction << /S /GoTo /D (intro) >>");
    const std::string input = Temp("dests.pdf"), output = Temp("dests_fixed.pdf");
    ASSERT_TRUE(b.WriteTo(input));
    {
        GOVTable table;
        // All bits set, so no annotation type is left out.
        table.Append(new GOVSelectAnnotation(~0L));
        table.Append(Logging(new GOVRemoveAnnot));
        // The selection so far was made for annotations. A new one over everything is needed
        // before the destinations step, which must come after the link's removal to find (chapter)
        // unused.
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        table.Append(Logging(new GOVChangeRemoveUnusedDests));
        const auto ids = RunVisitorTable(table, input, output);
        EXPECT_EQ(Count(ids, kStrAnnotationRemoved), 1u);
        EXPECT_EQ(Count(ids, kStrUnusedDestRemoved), 1u);
    }
    EXPECT_EQ(RunTestCommand("qpdf --check " + ShellQuote(output) + " >/dev/null 2>&1").exitCode, 0);
    GOVTable check;
    check.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    check.Append(Logging(new GOVCheckUnusedDests));
    EXPECT_EQ(Count(RunVisitorTable(check, output), kStrUnusedDest), 0u);
    // QDF form without object streams leaves the strings as plain text, so they can be searched
    // for directly.
    const std::string plain = RunTestCommand("qpdf --qdf --object-streams=disable " + ShellQuote(output) + " -").output;
    EXPECT_EQ(plain.find("(chapter)"), std::string::npos);
    EXPECT_NE(plain.find("(intro)"), std::string::npos);
}

// FromAction looks past /S for named actions: both have /S /Named, and /N decides between kNamed
// and kNamedOther. An /S it doesn't know gives kUnknown instead of failing.
TEST_F(StandardsProgrammeVisitors, NamedActionsBeyondPageNavigationHaveTheirOwnType) {
    QPDFObjectHandle next = QPDFObjectHandle::parse("<< /S /Named /N /LastPage >>");
    QPDFObjectHandle print = QPDFObjectHandle::parse("<< /S /Named /N /Print >>");
    EXPECT_EQ(T::FromAction(next), T::kNamed);
    EXPECT_EQ(T::FromAction(print), T::kNamedOther);
    EXPECT_EQ(T::FromAction(QPDFObjectHandle::parse("<< /S /GoToDp >>")), T::kGoToDp);
    EXPECT_EQ(T::FromAction(QPDFObjectHandle::parse("<< /S /Frobnicate >>")), T::kUnknown);
}

// Page types select the odd, the even or every page (and the document only for every page).
TEST_F(StandardsProgrammeVisitors, PageTypeSelectsPagesOfItsKind) {
    PdfBuilder b;
    for (int i = 0; i < 3; ++i) b.AddPage("/MediaBox [0 0 200 200]", "0 0 10 10 re f");
    const std::string path = Temp("pages.pdf");
    ASSERT_TRUE(b.WriteTo(path));
    GODocument document{GPathName(path)};
    // Pages are indexed from 0 but counted from 1: type 1 takes indexes 0 and 2 (pages 1 and 3),
    // type 2 takes index 1.
    const struct Case {
        long type;
        std::vector<bool> pages;
        bool document;
    } cases[] = {{1, {true, false, true}, false}, {2, {false, true, false}, false}, {3, {true, true, true}, true}};
    for (const Case& c : cases) {
        GOVSelectPages select{GOVSelectPages::tPageType(c.type)};
        EXPECT_EQ(select.Select(document), c.document) << c.type;
        for (int i = 0; i < 3; ++i) {
            std::shared_ptr<GOPage> page = document.GetPage(i);
            ASSERT_TRUE(page);
            EXPECT_EQ(select.Select(*page), c.pages[size_t(i)]) << c.type << " page " << i;
        }
    }
    // The comparison form is unchanged: three pages are "at least 3".
    GOVSelectPages atLeast(GOVSelectPages::kAtLeast, 3);
    EXPECT_TRUE(atLeast.Select(document));
}

// The pair (6, 4) selects colour in ICC-based CMYK only, not ICC-based RGB; (6, -1) both.
TEST_F(StandardsProgrammeVisitors, ColourSpacePairsSelectICCBasedColourOfTheirSpace) {
    PdfBuilder b;
    const std::string rgbProfile = SRGBProfileBytes();
    const int rgb = b.AddStream("/N 3", rgbProfile);
    // Two fills: the first in the ICC-based RGB space CS0, the second in DeviceCMYK through k.
    b.AddPage(
        "/MediaBox [0 0 200 200] /Resources << /ColorSpace << /CS0 [ /ICCBased " + std::to_string(rgb) + " 0 R ] >> >>",
        "/CS0 cs 1 0 0 sc 0 0 10 10 re f 0 0 0 1 k 20 20 10 10 re f");
    const std::string path = Temp("iccpairs.pdf");
    ASSERT_TRUE(b.WriteTo(path));
    // Each row is three pairs, the unused ones filled with -1, -1, which select nothing. The first
    // row expects 0 although the page has a CMYK fill, because that fill is device colour and not
    // ICC-based.
    const struct Case {
        const char* name;
        std::vector<long> pairs;
        size_t selected;
    } cases[] = {
        {"ICCCMYKFill", {6, 4, -1, -1, -1, -1}, 0},
        {"ICCRGBFill", {6, 5, -1, -1, -1, -1}, 1},
        {"AnyICCFill", {6, -1, -1, -1, -1, -1}, 1},
        {"DeviceCMYKFill", {4, -1, -1, -1, -1, -1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& p = c.pairs;
        GOVSelectByColorSpace select(p[0], p[1], p[2], p[3], p[4], p[5]);
        GODocument document{GPathName(path)};
        std::shared_ptr<GOPage> page = document.GetPage(0);
        ASSERT_TRUE(page);
        GOPageContent& content = page->GetContent();
        // Stops here unless the page reads as exactly the two fills, since the expected numbers
        // below count on that.
        ASSERT_EQ(content.GetCount(), 2u);
        size_t selected = 0;
        for (size_t i = 0; i < content.GetCount(); ++i)
            if (select.Select(*content.GetObject(i))) ++selected;
        EXPECT_EQ(selected, c.selected);
    }
}

}  // namespace
