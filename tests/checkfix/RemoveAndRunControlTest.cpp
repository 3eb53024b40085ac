#include <set>
#include <gtest/gtest.h>

#include <memory>
#include <regex>

#include "GADocSaveParams.h"
#include "GException.h"
#include "GFResourceFolders.h"
#include "GODocument.h"
#include "GOForm.h"
#include "GOImage.h"
#include "GOText.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GOVDefaultRemove.h"
#include "GOVFontVisitors.h"
#include "GOVImageVisitors.h"
#include "GOVLoggers.h"
#include "GOVRunScope.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GOVTable.h"
#include "GPathName.h"
#include "GProgress.h"
#include "GrLoggedValues.h"
#include "GrObjectID.h"
#include "GrReportDatabase.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "SamplePdf.h"
#include "OutsideJudges.h"

namespace {

// The colour kinds of the images `pdfimages -list` lists for the file.
std::set<std::string> ImageColours(const std::string& path) {
    std::set<std::string> colours;
    for (const PdfImagesListEntry& image : PdfImagesList(path)) colours.insert(image.color);
    return colours;
}

// Counts the forms it is shown.
class FormCounter : public GOVCheck {
public:
    explicit FormCounter(long* count) : GOVCheck(900104), fCount(count) {}
    GOV_DECLARE_CLONE(FormCounter)
    bool WantsContent() const override { return true; }
    using GOVCheck::Visit;
    void Visit(GOForm&) override { ++*fCount; }

private:
    long* fCount;
};

class RunControl : public CheckfixFileTest {
protected:
    void SetUp() override {
        CheckfixFileTest::SetUp();
        fPath = MakeSamplePdf(::testing::TempDir());
        fFingerprint = PdfBuilder::Fingerprint(fPath);
    }
    void TearDown() override {
        CheckfixFileTest::TearDown();
        EXPECT_EQ(PdfBuilder::Fingerprint(fPath), fFingerprint) << "the input file is never written";
    }
    std::string fPath;
    std::string fFingerprint;
};

TEST_F(RunControl, RemovedTextIsGoneFromTheSavedFileAndLaterVisitorsSeeTheRest) {
    RequireTools("qpdf", "pdftotext", "pdfimages");
    const std::string out = ::testing::TempDir() + "/removed-text.pdf";
    GrReportDatabase db;
    {
        GODocument doc{GPathName(fPath)};
        GOVTable table;
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        table.Append(new GOVSelectType(GOText::GetClassType()));
        auto* remove = new GOVDefaultRemove(false);
        table.Append(remove);
        // On the same pages, after the removal: no text is left for the font check, and
        // the image check finds the first page's image at its new position.
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        table.Append(new GOVCheckFontEmbedded(true, false));
        table.Append(new GOVCheckImageResolution(0, GOVCheckImageResolution::kBelow, 150));
        GOVActor::GetInstance()->Act(table, doc, GOVScope(), &db);
        EXPECT_EQ(remove->GetNumRemoved(), 2);
        doc.Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(out)));
    }
    EXPECT_TRUE(QpdfCheck(out));
    const std::string text = RunTestCommand("pdftotext " + ShellQuote(out) + " -").output;
    EXPECT_EQ(text.find("Hello"), std::string::npos) << text;
    EXPECT_EQ(text.find("Second"), std::string::npos) << text;
    EXPECT_EQ(ImageColours(out), (std::set<std::string>{"gray", "rgb"}));

    // Findings: the two removals (fix category), then one low-resolution image; no font.
    int removals = 0, lowRes = 0;
    for (size_t i = 0; i < db.GetNumLogs(); ++i) {
        const auto& e = db.GetLog(i);
        if (e.configuration->GetReportCategory() == GrReportCategory::eFix) {
            ++removals;
            EXPECT_EQ(static_cast<const GrContentObjectID&>(e.values->GetObjectID()).GetObjectIndex(), 0);
            EXPECT_TRUE(e.values->HasBBox());
        } else if (e.values->GetValue("EffectiveResolution")) {
            ++lowRes;
            EXPECT_EQ(e.values->GetPageIndex(), 0);
            // The findings of a page name its objects in the numbering the page had when
            // its first object was logged (the removal of the text, which stood before the
            // image): the image keeps position 1 there, although it is now the page's first
            // object. The page's kept signature maps it to that place for the reports.
            EXPECT_EQ(static_cast<const GrContentObjectID&>(e.values->GetObjectID()).GetObjectIndex(), 1);
        } else {
            ADD_FAILURE() << "unexpected finding";
        }
    }
    EXPECT_EQ(removals, 2);
    EXPECT_EQ(lowRes, 1);
}

TEST_F(RunControl, RemovingAnImageInsideAFormRewritesTheForm) {
    RequireTools("qpdf", "pdfimages");
    struct Case {
        bool removeEmptyForms;
        long removed;
    };
    for (const Case c : {Case{false, 2}, Case{true, 3}}) {
        const std::string out = ::testing::TempDir() + "/removed-images.pdf";
        long forms = 0;
        {
            GODocument doc{GPathName(fPath)};
            GOVTable table;
            table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
            table.Append(new GOVSelectType(GOImageInterface::GetClassType()));
            auto* remove = new GOVDefaultRemove(c.removeEmptyForms);
            table.Append(remove);
            table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
            table.Append(new FormCounter(&forms));
            GOVActor::GetInstance()->Act(table, doc, GOVScope());
            EXPECT_EQ(remove->GetNumRemoved(), c.removed);
            doc.Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(out)));
        }
        // Later visitors of the same run see the page as it is now.
        EXPECT_EQ(forms, c.removeEmptyForms ? 0 : 1);
        EXPECT_TRUE(QpdfCheck(out));
        const std::set<std::string> colours = ImageColours(out);
        EXPECT_EQ(colours.count("rgb"), 0u);
        EXPECT_EQ(colours.count("gray"), 0u);
        EXPECT_NE(RunTestCommand("pdftotext " + ShellQuote(out) + " -").output.find("Second page"), std::string::npos);
    }
}

// A fix that doubles the size of every text it is shown.
class DoubleTextSize : public GOVDefaultChange {
public:
    DoubleTextSize() : GOVDefaultChange(900102) {}
    GOV_DECLARE_CLONE(DoubleTextSize)
    long Change(GOTextBase& text) override {
        text.SetFontSize(text.GetFontSize() * 2);
        return kChanged;
    }
};

TEST_F(RunControl, ATextChangeIsWrittenBackIntoTheSavedFile) {
    RequireTools("qpdf", "pdftotext");
    const std::string out = ::testing::TempDir() + "/doubled-text.pdf";
    {
        GODocument doc{GPathName(fPath)};
        GOVTable table;
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        table.Append(new DoubleTextSize);
        GOVActor::GetInstance()->Act(table, doc, GOVScope());
        doc.Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(out)));
    }
    EXPECT_TRUE(QpdfCheck(out));
    // "Hello World" at 12 pt spans 62 pt; at 24 pt twice that.
    const std::string html = RunTestCommand("pdftotext -bbox -f 1 -l 1 " + ShellQuote(out) + " -").output;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(html, m, std::regex(R"re(xMin="([\d.]+)"[^>]*xMax="([\d.]+)"[^>]*>Hello)re")))
        << html;
    EXPECT_NEAR(std::stod(m[2]) - std::stod(m[1]), 2 * 27.336, 0.5);
}

// An add visitor that puts a copy of the page's first text object in front of the page.
class CopyFirstText : public GOVDefaultAdd {
public:
    CopyFirstText() : GOVDefaultAdd(900103) {}
    GOV_DECLARE_CLONE(CopyFirstText)
    bool WantsContent() const override { return true; }
    void RunPage(GOVRunScope& scope) override {
        GOPageContent* content = scope.GetObjects().GetPageContent();
        for (long i = 0; content && i < scope.GetObjects().GetExtent().numContents; ++i)
            if (auto* text = dynamic_cast<GOText*>(scope.GetObjects().GetContentObject(i))) {
                scope.InsertContentObject(*content, 0, text->Clone());
                return;
            }
    }
};

TEST_F(RunControl, AddedObjectsAreTheLastAddedAndEarlierSelectionsFollowTheRenumbering) {
    GrReportDatabase db;
    {
        GODocument doc{GPathName(fPath)};
        GOVTable table;
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        table.Append(new GOVSelectType(GOImageInterface::GetClassType()));
        table.Append(new GOVSelectSave(GString("images")));
        table.Append(new GOVSetLastAdded(false));
        table.Append(new CopyFirstText);
        table.Append(new GOVSelectLastAdded);
        table.Append(new GOVCheckFontEmbedded(true, false));
        table.Append(new GOVSelectRestore(GString("images")));
        table.Append(new GOVCheckImageResolution(0, GOVCheckImageResolution::kBelow, 150));
        GOVActor::GetInstance()->Act(table, doc, GOVScope(), &db);
    }
    std::vector<std::pair<long, long>> fonts, images;  // (page, content position)
    for (size_t i = 0; i < db.GetNumLogs(); ++i) {
        const auto& e = db.GetLog(i);
        const long at = static_cast<const GrContentObjectID&>(e.values->GetObjectID()).GetObjectIndex();
        (e.values->GetValue("FontName") ? fonts : images).push_back({e.values->GetPageIndex(), at});
    }
    // Only the copies, at the front of each page, are the last added objects.
    EXPECT_EQ(fonts, (std::vector<std::pair<long, long>>{{0, 0}, {1, 0}}));
    // The first page's image moved from position 1 to 2 and stayed selected.
    EXPECT_EQ(images, (std::vector<std::pair<long, long>>{{0, 2}}));
}

// A progress centre that asks to stop at the n-th question.
class StopAfter : public GDefaultProgressCenter {
public:
    explicit StopAfter(int n) : fLeft(n) {}
    void ThrowIfAborted() override {
        if (--fLeft < 0) throw GAbortException();
    }

private:
    int fLeft;
};

// A check that counts its run steps.
class Steps : public GOVCheck {
public:
    explicit Steps(std::shared_ptr<std::vector<std::string>> log) : GOVCheck(900100), fLog(std::move(log)) {}
    GOV_DECLARE_CLONE(Steps)
    void StartProcessing() override { fLog->push_back("start"); }
    void StopProcessing() override { fLog->push_back("stop"); }
    void RunPage(GOVRunScope&) override { fLog->push_back("page"); }

private:
    std::shared_ptr<std::vector<std::string>> fLog;
};

TEST_F(RunControl, AnAbortStopsTheRunAndEveryStartedVisitorIsStopped) {
    auto log = std::make_shared<std::vector<std::string>>();
    GODocument doc{GPathName(fPath)};
    GOVTable table;
    table.Append(new Steps(log));
    table.Append(new Steps(log));
    GProgressCenter::SetInstance(new StopAfter(1));  // the first page runs, the second is refused
    EXPECT_THROW(GOVActor::GetInstance()->Act(table, doc, GOVScope()), GAbortException);
    GProgressCenter::SetInstance(nullptr);
    EXPECT_EQ(*log, (std::vector<std::string>{"start", "start", "page", "page", "stop", "stop"}));
}

// A check that fails on the first page it sees.
class FailsOnce : public GOVCheck {
public:
    FailsOnce() : GOVCheck(900101) {}
    GOV_DECLARE_CLONE(FailsOnce)
    void RunPage(GOVRunScope& scope) override {
        ++fPages;
        if (scope.GetPageIndex() == 0) throw GException(kGErrBadFormat, GString("broken page"));
    }
    int fPages = 0;
};

TEST_F(RunControl, AVisitorFailingOnAPageIsReportedAndTheRunGoesOn) {
    auto* reporter = new GOErrorReporter;
    GOErrorReporter::SetInstance(reporter);
    GODocument doc{GPathName(fPath)};
    GOVTable table;
    auto* failing = new FailsOnce;
    table.Append(failing);
    GOVActor::GetInstance()->Act(table, doc, GOVScope());
    EXPECT_EQ(failing->fPages, 2);
    EXPECT_EQ(reporter->GetNumErrors(), 1);
    GOErrorReporter::SetInstance(nullptr);
}

TEST_F(RunControl, BrokenContentIsReadAsFarAsItGoes) {
    PdfBuilder b;
    b.AddPage("/MediaBox [0 0 200 200]", "q q 0 0 m 10 10 l S BT /F9 12 Tf (x) Tj ET Q Q Q Q unknownop 1 2 3 re f");
    b.AddPage("/MediaBox [0 0 200 200] /Contents 999 0 R", "");
    const std::string path = ::testing::TempDir() + "/broken-content.pdf";
    ASSERT_TRUE(b.WriteTo(path));
    GODocument doc{GPathName(path)};
    GOVTable table;
    table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    table.Append(new GOVCheckFontEmbedded(true, false));
    table.Append(new GOVCheckImageResolution);
    GrReportDatabase db;
    EXPECT_NO_THROW(GOVActor::GetInstance()->Act(table, doc, GOVScope(), &db));
}

}  // namespace

// The removal takes the selected annotations too: each is a finding of the fix category
// naming its subtype ("(none)" for an annotation without one) and goes to the change and
// bounding-box loggers with its rectangle; the saved file keeps none of them.
TEST_F(RunControl, RemovedAnnotationsAreFindingsNamingTheirSubtypeAndLeaveTheFile) {
    RequireTools("qpdf");
    const std::string in = ::testing::TempDir() + "/annotations-in.pdf";
    const std::string out = ::testing::TempDir() + "/annotations-removed.pdf";
    PdfBuilder pdf;
    pdf.AddPage(
        "/MediaBox [0 0 200 200] /Annots [<< /Type /Annot /Subtype /Square /Rect [10 10 50 50] >> "
        "<< /Type /Annot /Rect [60 60 90 90] >>]");
    ASSERT_TRUE(pdf.WriteTo(in));
    GrReportDatabase db;
    const long boxesBefore = long(GOVBBoxLogger::GetInstance()->GetBoxes().size());
    {
        GODocument doc{GPathName(in)};
        GOVTable table;
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        auto* remove = new GOVDefaultRemove(false);
        table.Append(remove);
        GOVActor::GetInstance()->Act(table, doc, GOVScope(), &db);
        EXPECT_EQ(remove->GetNumRemoved(), 2);
        doc.Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(out)));
    }
    EXPECT_EQ(long(GOVBBoxLogger::GetInstance()->GetBoxes().size()) - boxesBefore, 2);
    std::multiset<std::string> types;
    for (size_t i = 0; i < db.GetNumLogs(); ++i) {
        const auto& e = db.GetLog(i);
        EXPECT_EQ(e.configuration->GetReportCategory(), GrReportCategory::eFix);
        if (const GrValue* type = e.values->GetValue("AnnotationType")) types.insert(type->GetString().GetUTF8());
    }
    EXPECT_EQ(types, (std::multiset<std::string>{"(none)", "Square"}));
    EXPECT_TRUE(QpdfCheck(out));
    const std::string qdf = RunTestCommand("qpdf --qdf --object-streams=disable " + ShellQuote(out) + " - 2>&1").output;
    EXPECT_EQ(qdf.find("/Square"), std::string::npos);
    // The page may keep an empty /Annots array; no annotation dictionary is left.
    EXPECT_FALSE(std::regex_search(qdf, std::regex("/Annot\\b"))) << qdf;
}
