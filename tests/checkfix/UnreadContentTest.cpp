// A segment whose content steps can tell from a page's objects that they would find nothing in
// its content leaves that content unread; the selections that come out of it must be those a
// reading would have given wherever a later step looks at content objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "FixRunSupport.h"
#include "GADoc.h"
#include "GODocument.h"
#include "GrReportDatabase.h"
#include "GOPage.h"
#include "GOVActor.h"
#include "GOVDocModelAccess.h"
#include "GOVCheckfixStrings.h"
#include "GOVDocumentProperties.h"
#include "GOVFamilies.h"
#include "GOVImageAlternates.h"
#include "GOVRunScope.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GPathName.h"
#include "PdfBuilder.h"

namespace {

// Between the segments: how many pages the run had read by then.
class ReadingsSoFar : public GOVCheck {
public:
    // Counts when its document step starts, or (atEnd) when it ends: after the pages of its
    // segment, which joins the checks before it.
    explicit ReadingsSoFar(std::shared_ptr<long> out, bool atEnd = false)
        : GOVCheck(900301), fOut(std::move(out)), fAtEnd(atEnd) {}
    GOV_DECLARE_CLONE(ReadingsSoFar)
    RunKind GetRunKind() const override { return kWholeDocument; }
    void RunDocumentStart(GOVRunScope& scope) override {
        if (!fAtEnd) Count(scope);
    }
    void RunDocumentEnd(GOVRunScope& scope) override {
        if (fAtEnd) Count(scope);
    }

private:
    void Count(GOVRunScope& scope) {
        if (auto* access = dynamic_cast<GOVDocModelAccess*>(scope.GetAccess())) *fOut = access->GetNumInterpretedPages();
    }
    std::shared_ptr<long> fOut;
    bool fAtEnd;
};

// A content step: the content objects it is given under the selection in force, per page.
class SelectedObjects : public GOVContentCheck {
public:
    explicit SelectedObjects(std::shared_ptr<std::vector<std::string>> out)
        : GOVContentCheck(900302), fOut(std::move(out)) {}
    GOV_DECLARE_CLONE(SelectedObjects)
    void Visit(GOContentObject&) override {
        fOut->push_back("page " + std::to_string(GetRunScope()->GetPageIndex()));
    }

private:
    std::shared_ptr<std::vector<std::string>> fOut;
};

class UnreadContent : public FolderFixRunTest {
protected:
    UnreadContent() : FolderFixRunTest("unread_content") {}

    // Seven pages: page 1 draws only a rectangle; page 2 an image with an alternate, page 3 one
    // inside a form, page 4 one in the normal appearance of an annotation, page 5 one in the
    // cell of a tiling pattern, page 6 one in the group of a soft mask, page 7 one in a form
    // 81 forms deep.
    std::string SevenPages() {
        PdfBuilder pdf;
        auto image = [&pdf] {
            const int alternate =
                pdf.AddStream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                              "/BitsPerComponent 8",
                              "\x40");
            return pdf.AddStream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                                 "/BitsPerComponent 8 /Alternates [<< /Image " +
                                     std::to_string(alternate) + " 0 R >>]",
                                 "\x80");
        };
        const std::string box = "/MediaBox [0 0 200 200]";
        pdf.AddPage(box, "0 0 10 10 re f");
        pdf.AddPage(box + " /Resources << /XObject << /Im1 " + std::to_string(image()) + " 0 R >> >>",
                    "q 10 0 0 10 0 0 cm /Im1 Do Q");
        const int form = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /Im1 " +
                                           std::to_string(image()) + " 0 R >> >>",
                                       "/Im1 Do");
        pdf.AddPage(box + " /Resources << /XObject << /Fm1 " + std::to_string(form) + " 0 R >> >>",
                    "q 10 0 0 10 0 0 cm /Fm1 Do Q");
        const int appearance = pdf.AddStream(
            "/Type /XObject /Subtype /Form /BBox [0 0 50 50] /Resources << /XObject << /Im1 " +
                std::to_string(image()) + " 0 R >> >>",
            "q 50 0 0 50 0 0 cm /Im1 Do Q");
        const int annotation = pdf.AddObject("<< /Type /Annot /Subtype /Square /Rect [0 0 50 50] /F 4 /AP << /N " +
                                             std::to_string(appearance) + " 0 R >> >>");
        pdf.AddPage(box + " /Annots [" + std::to_string(annotation) + " 0 R]", "0 0 5 5 re f");
        const int cell = pdf.AddStream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 "
                                       "/Resources << /XObject << /Im1 " +
                                           std::to_string(image()) + " 0 R >> >>",
                                       "q 10 0 0 10 0 0 cm /Im1 Do Q");
        pdf.AddPage(box + " /Resources << /Pattern << /P1 " + std::to_string(cell) + " 0 R >> >>",
                    "/Pattern cs /P1 scn 0 0 100 100 re f");
        const int group = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency "
                                        "/CS /DeviceGray >> /Resources << /XObject << /Im1 " +
                                            std::to_string(image()) + " 0 R >> >>",
                                        "q 100 0 0 100 0 0 cm /Im1 Do Q");
        pdf.AddPage(box + " /Resources << /ExtGState << /GS1 << /SMask << /S /Luminosity /G " + std::to_string(group) +
                        " 0 R >> >> >> >>",
                    "/GS1 gs 0 0 100 100 re f");
        // Forms nested deeper than a search of the resources goes, which the reading still reads.
        int inner = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /Im1 " +
                                      std::to_string(image()) + " 0 R >> >>",
                                  "/Im1 Do");
        for (int depth = 0; depth < 80; ++depth)
            inner = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /Fm " +
                                      std::to_string(inner) + " 0 R >> >>",
                                  "/Fm Do");
        pdf.AddPage(box + " /Resources << /XObject << /Fm " + std::to_string(inner) + " 0 R >> >>",
                    "q 10 0 0 10 0 0 cm /Fm Do Q");
        return Write(pdf, "pages.pdf");
    }

    // Runs the table; how many pages were read when ReadingsSoFar counted.
    long Run(GOVTable& table, GODocument& doc) {
        fDatabase = std::make_unique<GrReportDatabase>();
        GOVDocModelAccess access(doc);
        GOVRun run(table, access, GOVScope(), fDatabase.get());
        run.Execute();
        return *fReadings;
    }

    std::shared_ptr<long> fReadings = std::make_shared<long>(-1);
    std::shared_ptr<std::vector<std::string>> fSelected = std::make_shared<std::vector<std::string>>();
};

// Removing alternates reads only the pages that draw an image with one, through a form or an
// annotation's appearance too, and removes every one of them.
TEST_F(UnreadContent, OnlyPagesThatDrawImagesWithAlternatesAreReadToRemoveThem) {
    const std::string path = SevenPages();
    GODocument doc{GPathName(path)};
    GOVTable table;
    table.Append(new GOVSelectImageAlternates(true));
    table.Append(Logging(new GOVChangeRemoveAlternates(GOVChangeRemoveAlternates::kKeepBase)));
    table.Append(new ReadingsSoFar(fReadings));
    EXPECT_EQ(Run(table, doc), 6);
    EXPECT_EQ(fDatabase->GetNumLogs(), 6u);
    for (QPDFObjectHandle object : doc.GetGADoc().GetQPDF().getAllObjects())
        if (object.isStream() && object.getDict().getKey("/Subtype").isNameAndEquals("/Image"))
            EXPECT_FALSE(object.getDict().hasKey("/Alternates")) << object.unparse();
}

// A segment of checks alone is told that the run reads every page as it stands; it still
// leaves unread what its content checks find nothing in, unless one of its checks judges
// the run's readings (the damage of the pages' content), which then needs every page read.
TEST_F(UnreadContent, ChecksReadOnlyWhatTheyLookAtUnlessOneJudgesTheReadings) {
    struct Case {
        const char* name;
        long flag;      // the document-flags check with it (0: none)
        long readings;  // pages read by the checks' segment
    };
    const Case cases[] = {
        {"alternates alone", 0, 6},
        {"with the damage check", GOVCheckDocumentFlags::kDamaged, 7},
        {"with the fast-web-view check", GOVCheckDocumentFlags::kFastWebView, 6},
    };
    const std::string path = SevenPages();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *fReadings = -1;
        GODocument doc{GPathName(path)};
        GOVTable table;
        if (c.flag) table.Append(Logging(new GOVCheckDocumentFlags(c.flag)));
        table.Append(Logging(new GOVCheckImageAlternates(true)));
        table.Append(new ReadingsSoFar(fReadings, true));
        EXPECT_EQ(Run(table, doc), c.readings);
        // Every image with alternates is found either way.
        size_t alternates = 0;
        for (size_t i = 0; i < fDatabase->GetNumLogs(); ++i)
            if (fDatabase->GetLog(i).configuration->GetContext().GetStringID() == kStrImageAlternates) ++alternates;
        EXPECT_EQ(alternates, 6u);
    }
}

// A selection made from all of a page's objects while its content is unread lacks its content
// objects: the segment reads every page when such a selection can reach a later content step,
// and leaves the first page unread when a new selection comes first.
TEST_F(UnreadContent, SelectionsOfAllObjectsReachNoContentStepFromAnUnreadPage) {
    struct Case {
        const char* name;
        GOVSelectOperator::Operation last;  // after the removal
        bool newSelectionFirst;             // the content step's segment starts a new selection
        long readings;                      // pages read by the removal's segment
    };
    const Case cases[] = {
        {"all, then the content step", GOVSelectOperator::kNewSelectionOfAll, false, 7},
        {"complement, then the content step", GOVSelectOperator::kComplement, false, 7},
        {"all, then a new selection", GOVSelectOperator::kNewSelectionOfAll, true, 6},
        {"complement, then a new selection", GOVSelectOperator::kComplement, true, 6},
    };
    const std::string path = SevenPages();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *fReadings = -1;
        fSelected->clear();
        GODocument doc{GPathName(path)};
        GOVTable table;
        table.Append(new GOVSelectImageAlternates(true));
        table.Append(new GOVChangeRemoveAlternates());
        table.Append(new GOVSelectOperator(c.last));
        table.Append(new ReadingsSoFar(fReadings));
        if (c.newSelectionFirst) table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        table.Append(new SelectedObjects(fSelected));
        EXPECT_EQ(Run(table, doc), c.readings);
        // The first page's rectangle is selected either way (the images with alternates are
        // the only objects the removal's selection held).
        EXPECT_EQ(std::count(fSelected->begin(), fSelected->end(), "page 0"), 1);
    }
}

// Content that no segment reads is still read once: a page whose content cannot be decoded is
// reported as not read, also where removing alternates had nothing to look for on it.
TEST_F(UnreadContent, ContentLeftUnreadByEverySegmentIsStillCheckedForDamage) {
    PdfBuilder pdf;
    pdf.AddPage("/MediaBox [0 0 100 100]", "0 0 10 10 re f");
    // The second page's content stream claims Flate but holds other bytes.
    const int second = pdf.AddPage("/MediaBox [0 0 100 100]", "");
    const std::string garbage = "this is not deflated data at all";
    pdf.SetObject(second - 1, "<< /Filter /FlateDecode /Length " + std::to_string(garbage.size()) + " >>\nstream\n" +
                                  garbage + "\nendstream");
    const std::string path = Write(pdf, "damaged.pdf");
    GODocument doc{GPathName(path)};
    GOVTable table;
    table.Append(new GOVSelectImageAlternates(true));
    table.Append(new GOVChangeRemoveAlternates());
    fDatabase = std::make_unique<GrReportDatabase>();
    {
        GOVDocModelAccess access(doc);
        GOVRun run(table, access, GOVScope(), fDatabase.get());
        run.Execute();
        EXPECT_EQ(access.GetNumInterpretedPages(), 2);
    }
    std::vector<int32_t> pagesNotRead;
    for (size_t i = 0; i < fDatabase->GetNumLogs(); ++i)
        if (fDatabase->GetLog(i).configuration->GetContext().GetStringID() == kGOVStrPageNotRead)
            pagesNotRead.push_back(fDatabase->GetLog(i).values->GetPageIndex());
    EXPECT_EQ(pagesNotRead, std::vector<int32_t>{1});
}

}  // namespace
