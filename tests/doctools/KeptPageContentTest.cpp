#include <gtest/gtest.h>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "GODocument.h"
#include "GOPage.h"
#include "GOContent.h"
#include "GOContentInterpreter.h"
#include "GOVActor.h"
#include "GOVDocModelAccess.h"
#include "GOVFamilies.h"
#include "GOVRunScope.h"
#include "GOVTable.h"
#include "GPathName.h"
#include "PdfBuilder.h"
#include "PdfBuilderTestDir.h"

namespace {

using Records = std::shared_ptr<std::vector<std::string>>;

// A step that reads page content and records, per page, the objects it is given: class
// and bounding box, in the run's numbering. Its type is chosen by the test (a check, or a
// change that changes nothing itself).
class RecordContent : public GOVCheck {
public:
    RecordContent(Records out, long type = kCheck) : GOVCheck(900101), fOut(std::move(out)), fType(type) {}
    GOV_DECLARE_CLONE(RecordContent)
    long GetType() const override { return fType; }
    bool WantsContent() const override { return true; }
    void RunPage(GOVRunScope& scope) override {
        std::string line = "page " + std::to_string(scope.GetPageIndex()) + ":";
        const GOVScopeObjects& objects = scope.GetObjects();
        for (long i = 0; i < objects.GetExtent().numContents; ++i) {
            const GOContentObject* o = objects.GetContentObject(i);
            const GRect box = o->GetBoundingBox(1);
            line += std::string(" ") + typeid(*o).name() + " [" + std::to_string(int(box.left)) + " " +
                    std::to_string(int(box.bottom)) + " " + std::to_string(int(box.right)) + " " +
                    std::to_string(int(box.top)) + "]";
        }
        fOut->push_back(line);
    }

private:
    Records fOut;
    long fType;
};

// A step of the whole document between the passes: a check that reads nothing of the pages,
// or a change that draws page 1 anew (one rectangle at 300 300).
class WholeDocument : public GOVCheck {
public:
    explicit WholeDocument(long type = kCheck) : GOVCheck(900102), fType(type) {}
    GOV_DECLARE_CLONE(WholeDocument)
    long GetType() const override { return fType; }
    RunKind GetRunKind() const override { return kWholeDocument; }
    void RunDocumentStart(GOVRunScope& scope) override {
        if (fType != kChange) return;
        QPDFObjectHandle page = scope.GetDocument()->GetPage(1)->GetPageDict().GetHandle();
        page.getKey("/Contents")
            .replaceStreamData("300 300 20 20 re f", QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    }

private:
    long fType;
};

// A page-by-page change: on one page it edits what the page draws, either through the
// object model (takes the page's first content object out, so the run writes the page back)
// or directly in the file's objects (draws the shared form /Fm anew), as fixes do.
class EditOnePage : public GOVChange {
public:
    enum How { kRemoveFirstObject, kRedrawSharedForm };
    EditOnePage(long pageIndex, How how) : GOVChange(900103), fPageIndex(pageIndex), fHow(how) {}
    GOV_DECLARE_CLONE(EditOnePage)
    bool WantsContent() const override { return true; }
    void RunPage(GOVRunScope& scope) override {
        if (scope.GetPageIndex() != fPageIndex) return;
        if (fHow == kRemoveFirstObject) {
            scope.RemoveContentObject(0);
            scope.MarkChanged();
            return;
        }
        QPDFObjectHandle page = scope.GetPage()->GetPageDict().GetHandle();
        page.getKey("/Resources")
            .getKey("/XObject")
            .getKey("/Fm")
            .replaceStreamData("250 250 40 40 re f", QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    }

private:
    long fPageIndex;
    How fHow;
};

// A change of the whole document that stores every page's content stream anew, Flate
// compressed, with the data it decodes to: it changes only how streams are stored.
class StoreContentAnew : public GOVCheck {
public:
    StoreContentAnew() : GOVCheck(900104) {}
    GOV_DECLARE_CLONE(StoreContentAnew)
    long GetType() const override { return kChange; }
    RunKind GetRunKind() const override { return kWholeDocument; }
    bool ChangesOnlyStreamEncodings() const override { return true; }
    void RunDocumentStart(GOVRunScope& scope) override {
        GODocument& doc = *scope.GetDocument();
        for (long i = 0; i < doc.GetNumPages(); ++i) {
            QPDFObjectHandle contents = doc.GetPage(i)->GetPageDict().GetHandle().getKey("/Contents");
            std::shared_ptr<Buffer> data = contents.getStreamData(qpdf_dl_generalized);
            std::string stored;
            Pl_String out("stored", nullptr, stored);
            Pl_Flate flate("flate", &out, Pl_Flate::a_deflate);
            flate.write(data->getBuffer(), data->getSize());
            flate.finish();
            contents.replaceStreamData(stored, QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
        }
    }
};

// A change of the whole document that sets, in every page's colour space resources (made when
// there are none), the entry `key` to a calibrated RGB space, as the fixes that make device
// colour ICC-based set default spaces.
class SetColorSpaceEntry : public GOVCheck {
public:
    explicit SetColorSpaceEntry(std::string key) : GOVCheck(900105), fKey(std::move(key)) {}
    GOV_DECLARE_CLONE(SetColorSpaceEntry)
    long GetType() const override { return kChange; }
    RunKind GetRunKind() const override { return kWholeDocument; }
    void RunDocumentStart(GOVRunScope& scope) override {
        GODocument& doc = *scope.GetDocument();
        for (long i = 0; i < doc.GetNumPages(); ++i) {
            QPDFObjectHandle page = doc.GetPage(i)->GetPageDict().GetHandle();
            if (!page.getKey("/Resources").isDictionary()) page.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
            QPDFObjectHandle resources = page.getKey("/Resources");
            if (!resources.getKey("/ColorSpace").isDictionary())
                resources.replaceKey("/ColorSpace", QPDFObjectHandle::newDictionary());
            resources.getKey("/ColorSpace")
                .replaceKey(fKey, QPDFObjectHandle::parse("[/CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma [1.8 1.8 1.8] >>]"));
        }
    }

private:
    std::string fKey;
};

class KeptPageContentTest : public PdfBuilderTestDir {
protected:
    void SetUp() override {
        PdfBuilderTestDir::SetUp();
        fPages = Build();
    }
    std::string fPages;  // the file Build writes

    // Four pages of three objects each (a filled rectangle, a stroked line, a second
    // rectangle), placed differently on every page.
    std::string Build() {
        PdfBuilder b;
        for (int p = 0; p < 4; ++p) {
            const std::string x = std::to_string(10 + 40 * p);
            b.AddPage("/MediaBox [0 0 400 400]",
                      "q 1 0 0 rg " + x + " 20 30 40 re f Q 0 0 1 RG 5 5 m " + x + " 90 l S " + x + " 200 10 10 re f");
        }
        const std::string path = Path("pages.pdf");
        EXPECT_TRUE(b.WriteTo(path));
        return path;
    }

    // Runs: records, the whole-document step, records again, a second whole-document step (a
    // check unless given), records a third time. Returns the three records.
    std::vector<std::vector<std::string>> Run(const std::string& path, long barrierType, long recordType,
                                              long& interpreted, size_t limit = GOVDocModelAccess::kKeptObjectsLimit,
                                              long secondBarrierType = GOVisitorBase::kCheck) {
        std::vector<Records> records = {std::make_shared<std::vector<std::string>>(),
                                        std::make_shared<std::vector<std::string>>(),
                                        std::make_shared<std::vector<std::string>>()};
        GOVTable table;
        table.Append(new RecordContent(records[0], recordType));
        table.Append(new WholeDocument(barrierType));
        table.Append(new RecordContent(records[1]));
        table.Append(new WholeDocument(secondBarrierType));
        table.Append(new RecordContent(records[2]));
        GODocument doc{GPathName(path)};
        GOVDocModelAccess access(doc);
        access.SetKeptObjectsLimit(limit);
        GOVRun run(table, access, GOVScope(), nullptr);
        run.Execute();
        interpreted = access.GetNumInterpretedPages();
        return {*records[0], *records[1], *records[2]};
    }

    // Three pages that each draw a rectangle of their own and the form /Fm that all of them
    // share (a 10 x 10 square at 0 0).
    std::string BuildSharedForm() {
        PdfBuilder b;
        const int form = b.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 400 400]", "0 0 10 10 re f");
        for (int p = 0; p < 3; ++p)
            b.AddPage("/MediaBox [0 0 400 400] /Resources << /XObject << /Fm " + std::to_string(form) + " 0 R >> >>",
                      std::to_string(50 + 40 * p) + " 100 20 20 re f /Fm Do");
        const std::string path = Path("shared-form.pdf");
        EXPECT_TRUE(b.WriteTo(path));
        return path;
    }

    // Runs: records, the edit, records, a whole-document check, records; each of them a pass
    // of its own (whole-document checks between them). Returns the three records.
    std::vector<std::vector<std::string>> RunEdit(const std::string& path, GOVisitorBase* edit, long& interpreted) {
        std::vector<Records> records = {std::make_shared<std::vector<std::string>>(),
                                        std::make_shared<std::vector<std::string>>(),
                                        std::make_shared<std::vector<std::string>>()};
        GOVTable table;
        table.Append(new RecordContent(records[0]));
        table.Append(new WholeDocument());
        table.Append(edit);
        table.Append(new WholeDocument());
        table.Append(new RecordContent(records[1]));
        table.Append(new WholeDocument());
        table.Append(new RecordContent(records[2]));
        GODocument doc{GPathName(path)};
        GOVDocModelAccess access(doc);
        GOVRun run(table, access, GOVScope(), nullptr);
        run.Execute();
        interpreted = access.GetNumInterpretedPages();
        return {*records[0], *records[1], *records[2]};
    }
};

}  // namespace

// A table that changes nothing reads every page once; every pass sees the same objects as
// a pass that reads the page anew.
TEST_F(KeptPageContentTest, ATableThatChangesNothingReadsEachPageOnce) {
    long interpreted = 0;
    const auto seen = Run(fPages, GOVisitorBase::kCheck, GOVisitorBase::kCheck, interpreted);
    EXPECT_EQ(interpreted, 4);
    ASSERT_EQ(seen[0].size(), 4u);
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(seen[2], seen[0]);
    EXPECT_NE(seen[0][1].find("[50 20 80 60]"), std::string::npos) << seen[0][1];

    // The same for a table whose first pass may change the document but changes nothing:
    // what that pass read serves the passes after it.
    long again = 0;
    const auto fresh = Run(fPages, GOVisitorBase::kCheck, GOVisitorBase::kChange, again);
    EXPECT_EQ(again, 4);
    EXPECT_EQ(fresh, seen);
}

// A change between the passes is seen by the passes after it: the page it drew anew is read
// again, the pages it left alone are not; the two passes after it share what they read.
TEST_F(KeptPageContentTest, APassAfterAChangeReadsThePageAsChanged) {
    long interpreted = 0;
    const auto seen = Run(fPages, GOVisitorBase::kChange, GOVisitorBase::kCheck, interpreted);
    EXPECT_EQ(interpreted, 5);
    ASSERT_EQ(seen[1].size(), 4u);
    EXPECT_NE(seen[0][1], seen[1][1]);
    EXPECT_NE(seen[1][1].find("[300 300 320 320]"), std::string::npos) << seen[1][1];
    EXPECT_EQ(seen[2], seen[1]);
    EXPECT_EQ(seen[1][0], seen[0][0]);
}

// Memory stays bounded: content beyond the bound is read again at every pass, and the
// passes still agree. (The passes are parted by whole-document steps that may change the
// document but change nothing; checks alone would run as one pass, which keeps nothing.)
TEST_F(KeptPageContentTest, ContentBeyondTheBoundIsReadAgain) {
    struct Case {
        size_t limit;
        long interpreted;
    };
    for (const Case& c : {Case{0, 12}, Case{2, 12}, Case{3, 10}, Case{7, 8}, Case{12, 4}}) {
        SCOPED_TRACE("limit " + std::to_string(c.limit));
        long interpreted = 0;
        const auto seen = Run(fPages, GOVisitorBase::kOtherChange, GOVisitorBase::kCheck, interpreted, c.limit,
                              GOVisitorBase::kOtherChange);
        EXPECT_EQ(interpreted, c.interpreted);
        EXPECT_EQ(seen[1], seen[0]);
        EXPECT_EQ(seen[2], seen[0]);
    }
    // Checks with whole-document checks among them read each page once, whatever the bound.
    for (size_t limit : {size_t(0), size_t(12)}) {
        SCOPED_TRACE("checks alone, limit " + std::to_string(limit));
        long interpreted = 0;
        const auto seen = Run(fPages, GOVisitorBase::kCheck, GOVisitorBase::kCheck, interpreted, limit);
        EXPECT_EQ(interpreted, 4);
        EXPECT_EQ(seen[1], seen[0]);
        EXPECT_EQ(seen[2], seen[0]);
    }
}

// A fix that edits one page, through the object model or directly in the file's objects,
// and the checks after it: they see every page as the fix left it (also pages the fix did
// not visit but whose shared form it drew anew), never what was read before the fix; pages
// whose content the fix left alone are read once for the whole run.
TEST_F(KeptPageContentTest, ChecksAfterAFixSeeTheEditedContent) {
    struct Case {
        const char* name;
        EditOnePage::How how;
        bool sharedForm;  // the file of BuildSharedForm (else Build)
        long editedPage;
        std::vector<bool> changed;  // per page: whether the checks after the fix see it changed
        const char* mark;           // a box page 0 shows after the fix (present) or no more (absent)
        bool markPresent;
        long interpreted;  // pages read: once each, and again where the fix changed them
    };
    const Case cases[] = {
        {"object taken out of page 0", EditOnePage::kRemoveFirstObject, false, 0, {true, false, false, false},
         "[10 20 40 60]", false, 5},
        {"object taken out of page 1", EditOnePage::kRemoveFirstObject, false, 1, {false, true, false, false},
         "[10 20 40 60]", true, 5},
        // Page 2 is read anew by the fix's pass (opened after the form changed), pages 0
        // and 1 by the checks.
        {"shared form drawn anew on page 1", EditOnePage::kRedrawSharedForm, true, 1, {true, true, true},
         "[250 250 290 290]", true, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        long interpreted = 0;
        const std::string file = c.sharedForm ? BuildSharedForm() : Build();
        const auto seen = RunEdit(file, new EditOnePage(c.editedPage, c.how), interpreted);
        ASSERT_EQ(seen[0].size(), c.changed.size());
        ASSERT_EQ(seen[1].size(), c.changed.size());
        for (size_t p = 0; p < c.changed.size(); ++p)
            EXPECT_EQ(seen[1][p] != seen[0][p], c.changed[p]) << "page " << p << "\n" << seen[0][p] << "\n" << seen[1][p];
        EXPECT_EQ(seen[1][0].find(c.mark) != std::string::npos, c.markPresent) << seen[1][0];
        EXPECT_EQ(seen[2], seen[1]);
        EXPECT_EQ(interpreted, c.interpreted);
    }
}

// Within a pass of changes, a page opened after an edit of the form it shares with the page
// the edit was made on sees the form as edited, also when a pass of checks before it read
// every page and everything the pages are read from; pages opened before the edit keep what
// they were given.
TEST_F(KeptPageContentTest, PagesOpenedAfterAnEditInTheSamePassSeeIt) {
    struct Case {
        const char* name;
        long editedPage;
        std::vector<bool> edited;  // per page: whether the record after the edit shows the new form
    };
    const Case cases[] = {
        {"form drawn anew on page 0", 0, {false, true, true}},
        {"form drawn anew on page 1", 1, {false, false, true}},
        {"form drawn anew on page 2", 2, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Records> records = {std::make_shared<std::vector<std::string>>(),
                                        std::make_shared<std::vector<std::string>>()};
        GOVTable table;
        table.Append(new RecordContent(records[0]));
        table.Append(new WholeDocument());
        // One pass: the edit, then the record, page by page.
        table.Append(new EditOnePage(c.editedPage, EditOnePage::kRedrawSharedForm));
        table.Append(new RecordContent(records[1]));
        GODocument doc{GPathName(BuildSharedForm())};
        GOVDocModelAccess access(doc);
        GOVRun run(table, access, GOVScope(), nullptr);
        run.Execute();
        ASSERT_EQ(records[1]->size(), c.edited.size());
        for (size_t p = 0; p < c.edited.size(); ++p) {
            const std::string& seen = (*records[1])[p];
            EXPECT_EQ(seen.find("[250 250 290 290]") != std::string::npos, c.edited[p]) << "page " << p << "\n" << seen;
            EXPECT_EQ(seen.find("[0 0 10 10]") != std::string::npos, !c.edited[p]) << "page " << p << "\n" << seen;
        }
    }
}

// A pass of changes shares what the pass before it read, as a pass of checks does; a page it
// writes back is read anew by the passes after it, which see every page as the change left it.
TEST_F(KeptPageContentTest, ChangesKeepWhatTheyLeaveAlone) {
    struct Case {
        const char* name;
        long editedPage;            // -1: none
        std::vector<bool> changed;  // per page: whether the checks after the change see it changed
        long interpreted;
    };
    const Case cases[] = {
        // Read once, shared by the change and the two checks.
        {"nothing taken out", -1, {false, false, false, false}, 4},
        // The checks read the page written back anew.
        {"object taken out of page 0", 0, {true, false, false, false}, 5},
        {"object taken out of page 2", 2, {false, false, true, false}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        long interpreted = 0;
        const auto seen = RunEdit(fPages, new EditOnePage(c.editedPage, EditOnePage::kRemoveFirstObject), interpreted);
        ASSERT_EQ(seen[0].size(), c.changed.size());
        ASSERT_EQ(seen[1].size(), c.changed.size());
        for (size_t p = 0; p < c.changed.size(); ++p)
            EXPECT_EQ(seen[1][p] != seen[0][p], c.changed[p]) << "page " << p << "\n" << seen[0][p] << "\n" << seen[1][p];
        EXPECT_EQ(seen[2], seen[1]);
        EXPECT_EQ(interpreted, c.interpreted);
    }
}

// The fingerprint that tells kept content from stale content: it changes with every edit of
// what the first page's content is read from (also edits that keep a stream's length, of a
// shared form, of inherited resources, of an appearance without /Subtype, of a Type 3 glyph),
// and stays the same for edits of what the page's content is not read from. So also for
// fingerprints taken through a reader that keeps the arrays of numbers it read over the edit.
TEST_F(KeptPageContentTest, InputsFingerprintSeesWhatThePageIsReadFrom) {
    PdfBuilder b;
    // Long enough for the reader to keep it.
    const int widths = b.AddObject("[500 600 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500]");
    const int font = b.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 65 /LastChar 84 /Widths " +
                                 std::to_string(widths) + " 0 R >>");
    const int form = b.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 400 400]", "0 0 10 10 re f");
    const int glyph = b.AddStream("", "500 0 0 0 500 500 d1 0 0 500 500 re f");
    const int type3 = b.AddObject("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 500 500] /FontMatrix [0.001 0 0 0.001 0 0] "
                                  "/FirstChar 65 /LastChar 65 /Widths [500] /Encoding << /Differences [65 /g] >> "
                                  "/CharProcs << /g " + std::to_string(glyph) + " 0 R >> >>");
    const int appearance = b.AddStream("/BBox [0 0 20 20]", "0 0 20 20 re f");
    const int dr = b.AddObject("<< /Font << /Helv " + std::to_string(font) + " 0 R >> >>");
    b.SetCatalogEntries("/AcroForm << /DR " + std::to_string(dr) + " 0 R /Fields [] >>");
    b.SetInfoEntries("/Title (Fingerprint)");
    const int node = b.AddPagesNode(PdfBuilder::kRootPages,
                                    "/Resources << /Font << /F1 " + std::to_string(font) + " 0 R /T3 " +
                                        std::to_string(type3) + " 0 R >> /XObject << /Fm " + std::to_string(form) +
                                        " 0 R >> >>");
    const std::string annot = "<< /Type /Annot /Subtype /Square /Rect [10 10 30 30] /F 4 /AP << /N " +
                              std::to_string(appearance) + " 0 R >> /A << /S /URI /URI (http://a.example) >> >>";
    b.AddPage("/MediaBox [0 0 400 400] /Annots [" + annot + "]", "BT /F1 12 Tf (AB) Tj /T3 12 Tf (A) Tj ET /Fm Do",
              node);
    b.AddPage("/MediaBox [0 0 400 400]", "/Fm Do 5 5 m 90 90 l S", node);
    const std::string path = Path("inputs.pdf");
    ASSERT_TRUE(b.WriteTo(path));

    auto page = [](GODocument& doc, long i) { return doc.GetPage(i)->GetPageDict().GetHandle(); };
    auto setData = [](QPDFObjectHandle stream, const std::string& data) {
        stream.replaceStreamData(data, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    };
    struct Case {
        const char* name;
        std::function<void(GODocument&)> edit;
        bool changes;
    };
    const Case cases[] = {
        {"nothing", [](GODocument&) {}, false},
        {"content data of the same length",
         [&](GODocument& d) { setData(page(d, 0).getKey("/Contents"), "BT /F1 12 Tf (BA) Tj /T3 12 Tf (A) Tj ET /Fm Do"); },
         true},
        {"content data written again unchanged",
         [&](GODocument& d) { setData(page(d, 0).getKey("/Contents"), "BT /F1 12 Tf (AB) Tj /T3 12 Tf (A) Tj ET /Fm Do"); },
         false},
        {"content data of the same raw bytes read through another filter",
         [&](GODocument& d) {
             page(d, 0).getKey("/Contents").replaceStreamData("BT /F1 12 Tf (AB) Tj /T3 12 Tf (A) Tj ET /Fm Do",
                                                              QPDFObjectHandle::newName("/ASCIIHexDecode"),
                                                              QPDFObjectHandle::newNull());
         },
         true},
        {"the shared form's data, the same raw bytes with a filter and its parameters",
         [&](GODocument& d) {
             page(d, 1).getKey("/Parent").getKey("/Resources").getKey("/XObject").getKey("/Fm").replaceStreamData(
                 "0 0 10 10 re f", QPDFObjectHandle::newName("/FlateDecode"),
                 QPDFObjectHandle::parse("<< /Predictor 12 /Columns 4 >>"));
         },
         true},
        {"a width of the font",
         [&](GODocument& d) {
             page(d, 0).getKey("/Parent").getKey("/Resources").getKey("/Font").getKey("/F1").getKey("/Widths").setArrayItem(
                 1, QPDFObjectHandle::newInteger(650));
         },
         true},
        {"a key added to the shared font",
         [&](GODocument& d) {
             page(d, 1).getKey("/Parent").getKey("/Resources").getKey("/Font").getKey("/F1").replaceKey(
                 "/Encoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
         },
         true},
        {"a width of the font set again to what it was",
         [&](GODocument& d) {
             page(d, 0).getKey("/Parent").getKey("/Resources").getKey("/Font").getKey("/F1").getKey("/Widths").setArrayItem(
                 1, QPDFObjectHandle::newInteger(600));
         },
         false},
        {"a width of the font taken out",
         [&](GODocument& d) {
             page(d, 0).getKey("/Parent").getKey("/Resources").getKey("/Font").getKey("/F1").getKey("/Widths").eraseItem(19);
         },
         true},
        {"the widths of the font as another array of the same numbers",
         [&](GODocument& d) {
             QPDFObjectHandle font = page(d, 0).getKey("/Parent").getKey("/Resources").getKey("/Font").getKey("/F1");
             d.GetGADoc().GetQPDF().replaceObject(font.getKey("/Widths").getObjGen(),
                                                  font.getKey("/Widths").shallowCopy());
         },
         false},
        {"the widths of the font as a real",
         [&](GODocument& d) {
             page(d, 0).getKey("/Parent").getKey("/Resources").getKey("/Font").getKey("/F1").getKey("/Widths").setArrayItem(
                 1, QPDFObjectHandle::newReal(600.0, 0));
         },
         true},
        {"the font descriptor of the shared font added",
         [&](GODocument& d) {
             page(d, 0).getKey("/Parent").getKey("/Resources").getKey("/Font").getKey("/F1").replaceKey(
                 "/FontDescriptor", QPDFObjectHandle::parse("<< /Type /FontDescriptor /Flags 32 /FontName /Helvetica >>"));
         },
         true},
        {"inherited resources",
         [&](GODocument& d) {
             page(d, 0).getKey("/Parent").getKey("/Resources").replaceKey(
                 "/ExtGState", QPDFObjectHandle::parse("<< /G << /CA 0.5 >> >>"));
         },
         true},
        {"the shared form's data, drawn anew from the other page",
         [&](GODocument& d) {
             setData(page(d, 1).getKey("/Parent").getKey("/Resources").getKey("/XObject").getKey("/Fm"), "0 0 20 20 re f");
         },
         true},
        {"a Type 3 glyph's description",
         [&](GODocument& d) {
             setData(page(d, 0).getKey("/Parent").getKey("/Resources").getKey("/Font").getKey("/T3").getKey("/CharProcs").getKey(
                         "/g"),
                     "500 0 0 0 500 500 d1 0 0 250 250 re f");
         },
         true},
        {"the appearance's data (no /Subtype)",
         [&](GODocument& d) {
             setData(page(d, 0).getKey("/Annots").getArrayItem(0).getKey("/AP").getKey("/N"), "0 0 20 10 re f");
         },
         true},
        {"the annotation's flags",
         [&](GODocument& d) { page(d, 0).getKey("/Annots").getArrayItem(0).replaceKey("/F", QPDFObjectHandle::newInteger(2)); },
         true},
        {"the interactive form's default resources",
         [&](GODocument& d) {
             d.GetGADoc().GetQPDF().getRoot().getKey("/AcroForm").getKey("/DR").replaceKey("/Font",
                                                                                           QPDFObjectHandle::newDictionary());
         },
         true},
        {"the other page's own content", [&](GODocument& d) { setData(page(d, 1).getKey("/Contents"), "0 0 1 1 re f"); },
         false},
        {"the document information",
         [&](GODocument& d) {
             d.GetGADoc().GetQPDF().getTrailer().getKey("/Info").replaceKey("/Title",
                                                                            QPDFObjectHandle::newString("Other"));
         },
         false},
        {"the annotation's action",
         [&](GODocument& d) { page(d, 0).getKey("/Annots").getArrayItem(0).removeKey("/A"); }, false},
        {"the page's trim box",
         [&](GODocument& d) { page(d, 0).replaceKey("/TrimBox", QPDFObjectHandle::parse("[10 10 390 390]")); }, false},
        {"the catalog's output intents",
         [&](GODocument& d) {
             d.GetGADoc().GetQPDF().getRoot().replaceKey("/OutputIntents", QPDFObjectHandle::newArray());
         },
         false},
    };
    for (const Case& c : cases) {
        for (bool kept : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (kept ? ", arrays kept over the edit" : ""));
            GODocument doc{GPathName(path)};
            GOVDocModelAccess::InputsReader reader;
            auto read = [&](QPDFObjectHandle p) {
                return kept ? reader.Read(p) : GOVDocModelAccess::PageContentInputs(p);
            };
            const uint64_t before = read(page(doc, 0));
            ASSERT_NE(before, 0u);
            c.edit(doc);
            const uint64_t after = read(page(doc, 0));
            ASSERT_NE(after, 0u);
            EXPECT_EQ(after != before, c.changes);
            // Read anew, the fingerprint is the same as the one the reader took.
            EXPECT_EQ(GOVDocModelAccess::PageContentInputs(page(doc, 0)), after);
            // A reader for a document that stays as it is takes the same, also for a page read
            // a second time from what it kept of the objects.
            GOVDocModelAccess::InputsReader staying(true);
            EXPECT_EQ(staying.Read(page(doc, 0)), after);
            EXPECT_EQ(staying.Read(page(doc, 0)), after);
        }
    }
}

// Colour space resources that hold an object met before them (the resources themselves, or
// the colour space dictionary under a space named /ColorSpace): the fingerprint that leaves the
// default spaces out reads each object once, and still sees a colour space that changes.
TEST_F(KeptPageContentTest, InputsFingerprintWithoutDefaultSpacesReadsSelfHoldingResourcesOnce) {
    struct Case {
        const char* name;
        bool spacesHoldThemselves;  // else the resources hold themselves
    };
    const Case cases[] = {{"resources under their own /ColorSpace", false},
                          {"colour spaces under a space named /ColorSpace", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder b;
        const int resources = b.ReserveObject();
        const int spaces = b.ReserveObject();
        const std::string ref = std::to_string(c.spacesHoldThemselves ? spaces : resources) + " 0 R";
        b.SetObject(spaces, "<< /CS0 [/CalGray << /WhitePoint [0.9505 1 1.089] >>] /ColorSpace " +
                                (c.spacesHoldThemselves ? ref : std::string("/DeviceRGB")) + " >>");
        b.SetObject(resources, "<< /ProcSet [/PDF] /ColorSpace " +
                                   (c.spacesHoldThemselves ? std::to_string(spaces) + " 0 R" : ref) + " >>");
        b.AddPage("/MediaBox [0 0 400 400] /Resources " + std::to_string(resources) + " 0 R",
                  "/CS0 cs 0.5 sc 10 10 40 40 re f");
        const std::string path = Path("self-holding-spaces.pdf");
        ASSERT_TRUE(b.WriteTo(path));
        GODocument doc{GPathName(path)};
        QPDFObjectHandle page = doc.GetPage(0)->GetPageDict().GetHandle();
        GOVDocModelAccess::InputsReader reader;
        const uint64_t before = reader.Read(page, true);
        ASSERT_NE(before, 0u);
        EXPECT_EQ(GOVDocModelAccess::InputsReader().Read(page, true), before);
        page.getKey("/Resources").getKey("/ColorSpace").replaceKey("/CS0", QPDFObjectHandle::newName("/DeviceGray"));
        const uint64_t after = reader.Read(page, true);
        EXPECT_NE(after, 0u);
        EXPECT_NE(after, before);
    }
}

// Kept content serves an open numbered as the content read anew would be: the objects of
// nested forms right after their form, then the tiling pattern's cell, then the printed
// annotation's appearance, each with what it draws.
TEST_F(KeptPageContentTest, KeptContentIsNumberedAsContentReadAnew) {
    PdfBuilder b;
    const int inner = b.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100]", "5 5 m 20 20 l S");
    const int form = b.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /XObject << /In " +
                                     std::to_string(inner) + " 0 R >> >>",
                                 "0 0 10 10 re f /In Do");
    const int pattern = b.AddStream(
        "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources << >>",
        "0 0 5 5 re f");
    const int appearance = b.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 30 30]", "0 0 30 30 re f");
    const int annot = b.AddObject("<< /Type /Annot /Subtype /Square /Rect [200 200 230 230] /F 4 /AP << /N " +
                                  std::to_string(appearance) + " 0 R >> >>");
    for (int p = 0; p < 2; ++p)
        b.AddPage("/MediaBox [0 0 400 400] /Resources << /XObject << /Fm " + std::to_string(form) +
                      " 0 R >> /Pattern << /P1 " + std::to_string(pattern) + " 0 R >> >> /Annots [" +
                      std::to_string(annot) + " 0 R]",
                  "q 1 0 0 1 " + std::to_string(20 * p) + " 0 cm /Fm Do Q /Pattern cs /P1 scn 50 50 100 100 re f "
                  "10 10 m 30 30 l S");
    const std::string path = Path("nested.pdf");
    ASSERT_TRUE(b.WriteTo(path));

    // Passes parted by whole-document steps that may change the document and change nothing.
    long kept = 0, anew = 0;
    const long parting = GOVisitorBase::kOtherChange;
    const auto seen = Run(path, parting, GOVisitorBase::kCheck, kept, GOVDocModelAccess::kKeptObjectsLimit, parting);
    const auto read = Run(path, parting, GOVisitorBase::kCheck, anew, 0, parting);
    EXPECT_EQ(kept, 2);
    EXPECT_EQ(anew, 6);
    EXPECT_EQ(seen, read);
    ASSERT_EQ(seen[0].size(), 2u);
    for (const std::string& page : seen[0]) {
        // /Fm, /In, the pattern cell and the appearance, and what each of them draws.
        size_t forms = 0;
        for (size_t at = page.find("GOForm"); at != std::string::npos; at = page.find("GOForm", at + 1)) ++forms;
        EXPECT_EQ(forms, 4u) << page;
        EXPECT_NE(page.find("[200 200 230 230]"), std::string::npos) << page;
    }
    EXPECT_NE(seen[0][0], seen[0][1]);
}

// The fingerprint of long content data, which it reads in pieces as the document passes them
// on: the same bytes give the same fingerprint however they come (from the file, written
// again at once, or in pieces of odd sizes), and a change of any one byte or of the length
// changes it.
TEST_F(KeptPageContentTest, InputsFingerprintReadsLongContentInPieces) {
    std::string content;
    for (int i = 0; content.size() < 9000; ++i) content += std::to_string(i % 97) + " 0 0 1 re f\n";
    PdfBuilder b;
    b.AddPage("/MediaBox [0 0 400 400]", content);
    const std::string path = Path("long.pdf");
    ASSERT_TRUE(b.WriteTo(path));

    auto contents = [](GODocument& doc) { return doc.GetPage(0)->GetPageDict().GetHandle().getKey("/Contents"); };
    // The data written again, in pieces of the given size (0: at once).
    auto write = [&](GODocument& doc, const std::string& data, size_t piece) {
        if (piece == 0) {
            contents(doc).replaceStreamData(data, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
            return;
        }
        contents(doc).replaceStreamData(
            [data, piece](Pipeline* p) {
                for (size_t at = 0; at < data.size(); at += piece)
                    p->write(reinterpret_cast<const unsigned char*>(data.data()) + at, std::min(piece, data.size() - at));
                p->finish();
            },
            QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        // As data written at once sets it (a provider's data has no length until it is read).
        contents(doc).getDict().replaceKey("/Length", QPDFObjectHandle::newInteger(static_cast<long long>(data.size())));
    };
    auto changed = [&](size_t at) {
        std::string data = content;
        data[at] = data[at] == '1' ? '2' : '1';
        return data;
    };
    struct Case {
        const char* name;
        std::string data;
        size_t piece;
        bool changes;
    };
    std::string swapped = content;
    std::swap(swapped[4000], swapped[4001]);
    ASSERT_NE(swapped, content);
    const Case cases[] = {
        {"the same bytes at once", content, 0, false},
        {"the same bytes in one piece", content, 100000, false},
        {"the same bytes in pieces of 7", content, 7, false},
        {"the same bytes in pieces of 33", content, 33, false},
        {"the same bytes in pieces of 4096", content, 4096, false},
        {"the first byte", changed(0), 0, true},
        {"a byte in the middle, in pieces of 5", changed(4097), 5, true},
        {"the last byte", changed(content.size() - 1), 0, true},
        {"two bytes swapped", swapped, 11, true},
        {"a byte more", content + " ", 0, true},
        {"a byte less", content.substr(0, content.size() - 1), 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GODocument doc{GPathName(path)};
        const uint64_t before = GOVDocModelAccess::PageContentInputs(doc.GetPage(0)->GetPageDict().GetHandle());
        ASSERT_NE(before, 0u);
        write(doc, c.data, c.piece);
        const uint64_t after = GOVDocModelAccess::PageContentInputs(doc.GetPage(0)->GetPageDict().GetHandle());
        ASSERT_NE(after, 0u);
        EXPECT_EQ(after != before, c.changes);
    }
}

// Steps that change only how streams are stored leave the content kept before them in use:
// a page is read again only where something else changed what it is read from, before them
// or after them, or where its reading had to repair its data.
TEST_F(KeptPageContentTest, StoringStreamsAnewKeepsTheContentReadBefore) {
    struct Case {
        const char* name;
        bool changeBefore;  // page 1 drawn anew before the streams are stored anew
        bool changeAfter;   // ... after it
        bool repaired;      // page 2's content reads with a repair
        long interpreted;
    };
    const Case cases[] = {
        {"stored anew only", false, false, false, 4},
        {"a change before", true, false, false, 5},
        {"a change after", false, true, false, 5},
        {"a reading with a repair", false, false, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder b;
        for (int p = 0; p < 4; ++p) {
            const std::string x = std::to_string(10 + 40 * p);
            b.AddPage("/MediaBox [0 0 400 400]", (c.repaired && p == 2 ? "1 ) w " : "") + x + " 20 30 40 re f " + x +
                                                     " 200 10 10 re f");
        }
        const std::string path = Path("stored.pdf");
        ASSERT_TRUE(b.WriteTo(path));
        std::vector<Records> records = {std::make_shared<std::vector<std::string>>(),
                                        std::make_shared<std::vector<std::string>>()};
        GOVTable table;
        table.Append(new RecordContent(records[0]));
        table.Append(new WholeDocument(c.changeBefore ? GOVisitorBase::kChange : GOVisitorBase::kCheck));
        table.Append(new StoreContentAnew);
        table.Append(new WholeDocument(c.changeAfter ? GOVisitorBase::kChange : GOVisitorBase::kCheck));
        table.Append(new RecordContent(records[1]));
        GODocument doc{GPathName(path)};
        GOVDocModelAccess access(doc);
        GOVRun run(table, access, GOVScope(), nullptr);
        run.Execute();
        ASSERT_EQ(records[0]->size(), 4u);
        ASSERT_EQ(records[1]->size(), 4u);
        for (size_t p = 0; p < 4; ++p)
            EXPECT_EQ((*records[1])[p] != (*records[0])[p], c.changeBefore || c.changeAfter ? p == 1 : false)
                << (*records[0])[p] << "\n" << (*records[1])[p];
        EXPECT_EQ(access.GetNumInterpretedPages(), c.interpreted);
        // The streams were stored anew.
        EXPECT_EQ(doc.GetPage(0)->GetPageDict().GetHandle().getKey("/Contents").getDict().getKey("/Filter").unparse(),
                  "/FlateDecode");
    }
}

// Default colour spaces stand in for device spaces where checks judge colour; the reading of
// content that names none of them as a colour space does not depend on them. Setting them
// leaves such content in use; content that names one is read again, as is content whose
// other colour space resources change.
TEST_F(KeptPageContentTest, DefaultColourSpacesSetLaterKeepTheContentReadBefore) {
    struct Case {
        const char* name;
        const char* key;         // the entry set between the passes
        bool ownSpaces;          // the pages have colour space resources of their own
        bool namesDefault;       // page 2 draws with /DefaultRGB named as its colour space
        long interpreted;
    };
    const Case cases[] = {
        {"DefaultRGB set where there were no colour space resources", "/DefaultRGB", false, false, 4},
        {"DefaultRGB set beside a colour space", "/DefaultRGB", true, false, 4},
        {"DefaultRGB set, named by page 2", "/DefaultRGB", true, true, 5},
        {"another colour space set", "/CS1", true, false, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder b;
        for (int p = 0; p < 4; ++p) {
            const std::string x = std::to_string(10 + 40 * p);
            std::string resources = " /Resources << /ProcSet [/PDF] >>";
            if (c.ownSpaces)
                resources = " /Resources << /ColorSpace << /CS0 [/CalGray << /WhitePoint [0.9505 1 1.089] >>]" +
                            std::string(c.namesDefault && p == 2 ? " /DefaultRGB [/CalRGB << /WhitePoint [1 1 1] >>]" : "") +
                            " >> >>";
            const std::string draw = c.namesDefault && p == 2 ? "/DefaultRGB cs 1 0 0 sc " : "1 0 0 rg ";
            b.AddPage("/MediaBox [0 0 400 400]" + resources, draw + x + " 20 30 40 re f " + x + " 200 10 10 re f");
        }
        const std::string path = Path("defaults.pdf");
        ASSERT_TRUE(b.WriteTo(path));
        std::vector<Records> records = {std::make_shared<std::vector<std::string>>(),
                                        std::make_shared<std::vector<std::string>>()};
        GOVTable table;
        table.Append(new RecordContent(records[0]));
        table.Append(new WholeDocument());
        table.Append(new SetColorSpaceEntry(c.key));
        table.Append(new WholeDocument());
        table.Append(new RecordContent(records[1]));
        GODocument doc{GPathName(path)};
        GOVDocModelAccess access(doc);
        GOVRun run(table, access, GOVScope(), nullptr);
        run.Execute();
        EXPECT_EQ(*records[1], *records[0]);
        EXPECT_EQ(access.GetNumInterpretedPages(), c.interpreted);
        // Read anew, the pages give what the kept content gave.
        GOContentInterpreter interpreter;
        for (long p = 0; p < 4; ++p) {
            std::vector<GOContentObject*> objects;
            const auto content = interpreter.InterpretPage(doc.GetPage(p)->GetPageDict().GetHandle());
            GOVDocModelAccess::FlattenContent(*content, objects);
            EXPECT_EQ(objects.size(), 2u);
            EXPECT_EQ(content->NamesDefaultSpaces(), c.namesDefault && p == 2);
        }
    }
}

// Content kept from an earlier pass that a whole-document step found read from what its page
// is read from now (KeptContentDamage) serves the page's open without a second look while
// nothing may change the document; where the step's pass may change it, or a change is told
// after the step, the open looks again and reads the page anew when a fix drew its shared form
// anew in between.
TEST_F(KeptPageContentTest, ContentFoundUnchangedByADocumentStepServesTheOpenAsFoundOnlyWhileNothingChanges) {
    struct Case {
        const char* name;
        bool unchanging;     // the pass counts as no change (DocumentStaysUnchanged)
        bool toldOfChange;   // a change is told after the step (as the run does at a page written back)
        bool redrawForm;     // the shared form is drawn anew after the step
        bool seenRedrawn;    // the opens after the step see the new form
        long interpretedAfter;
    };
    const Case cases[] = {
        {"nothing changes", true, false, false, false, 0},
        {"a pass that may change, the form left alone", false, false, false, false, 0},
        {"a pass that may change, the form drawn anew", false, false, true, true, 3},
        {"a change told after the step, the form drawn anew", true, true, true, true, 3},
        {"a change told after the step, the form left alone", true, true, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GODocument doc{GPathName(BuildSharedForm())};
        GOVDocModelAccess access(doc);
        access.KeepPageContent(true);
        auto boxesOf = [&](long page) {
            std::unique_ptr<GOVScopeObjects> objects = access.OpenPage(page, true, false);
            std::string boxes;
            for (long i = 0; i < objects->GetExtent().numContents; ++i) {
                const GRect box = objects->GetContentObject(i)->GetBoundingBox(1);
                boxes += "[" + std::to_string(int(box.left)) + " " + std::to_string(int(box.bottom)) + " " +
                         std::to_string(int(box.right)) + " " + std::to_string(int(box.top)) + "]";
            }
            access.ClosePage(*objects, false);
            return boxes;
        };
        for (long p = 0; p < 3; ++p) EXPECT_NE(boxesOf(p).find("[0 0 10 10]"), std::string::npos);
        const long interpreted = access.GetNumInterpretedPages();
        ASSERT_EQ(interpreted, 3);

        // The step of the next pass, after a pass that may have changed the document.
        access.DocumentMayHaveChanged();
        access.DocumentStaysUnchanged(c.unchanging);
        for (long p = 0; p < 3; ++p) {
            std::string damage = "unset";
            EXPECT_TRUE(access.KeptContentDamage(p, damage)) << "page " << p;
            EXPECT_EQ(damage, "");
        }
        if (c.toldOfChange) access.DocumentMayHaveChanged();
        if (c.redrawForm)
            doc.GetPage(0)
                ->GetPageDict()
                .GetHandle()
                .getKey("/Resources")
                .getKey("/XObject")
                .getKey("/Fm")
                .replaceStreamData("250 250 40 40 re f", QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        for (long p = 0; p < 3; ++p) {
            const std::string boxes = boxesOf(p);
            EXPECT_EQ(boxes.find("[250 250 290 290]") != std::string::npos, c.seenRedrawn) << "page " << p << " " << boxes;
            EXPECT_EQ(boxes.find("[0 0 10 10]") != std::string::npos, !c.seenRedrawn) << "page " << p << " " << boxes;
        }
        EXPECT_EQ(access.GetNumInterpretedPages() - interpreted, c.interpretedAfter);
    }
}
