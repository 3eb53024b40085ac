#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "GODocument.h"
#include "GOPage.h"
#include "GOContent.h"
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
// or directly in the file's objects (draws the shared form /Fm anew), as fixes do. With
// `scoped` it tells the run that its changes all go through the page scope.
class EditOnePage : public GOVChange {
public:
    enum How { kRemoveFirstObject, kRedrawSharedForm };
    EditOnePage(long pageIndex, How how, bool scoped = false)
        : GOVChange(900103), fPageIndex(pageIndex), fHow(how), fScoped(scoped) {}
    GOV_DECLARE_CLONE(EditOnePage)
    bool WantsContent() const override { return true; }
    bool ChangesOnlyThroughPageScope() const override { return fScoped; }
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
    bool fScoped;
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

    // Runs: records, the whole-document step, records again, a second whole-document step,
    // records a third time. Returns the three records.
    std::vector<std::vector<std::string>> Run(const std::string& path, long barrierType, long recordType,
                                              long& interpreted, size_t limit = GOVDocModelAccess::kKeptObjectsLimit) {
        std::vector<Records> records = {std::make_shared<std::vector<std::string>>(),
                                        std::make_shared<std::vector<std::string>>(),
                                        std::make_shared<std::vector<std::string>>()};
        GOVTable table;
        table.Append(new RecordContent(records[0], recordType));
        table.Append(new WholeDocument(barrierType));
        table.Append(new RecordContent(records[1]));
        table.Append(new WholeDocument());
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

    // The same as a table whose first pass may change the document: that pass reads every
    // page anew and keeps nothing; the passes after it share what they read.
    long again = 0;
    const auto fresh = Run(fPages, GOVisitorBase::kCheck, GOVisitorBase::kChange, again);
    EXPECT_EQ(again, 8);
    EXPECT_EQ(fresh, seen);
}

// A change between the passes is seen by the passes after it: what the pass before the
// change read is not kept over it; the two passes after it share what they read.
TEST_F(KeptPageContentTest, APassAfterAChangeReadsThePageAsChanged) {
    long interpreted = 0;
    const auto seen = Run(fPages, GOVisitorBase::kChange, GOVisitorBase::kCheck, interpreted);
    EXPECT_EQ(interpreted, 8);
    ASSERT_EQ(seen[1].size(), 4u);
    EXPECT_NE(seen[0][1], seen[1][1]);
    EXPECT_NE(seen[1][1].find("[300 300 320 320]"), std::string::npos) << seen[1][1];
    EXPECT_EQ(seen[2], seen[1]);
    EXPECT_EQ(seen[1][0], seen[0][0]);
}

// Memory stays bounded: content beyond the bound is read again at every pass, and the
// passes still agree.
TEST_F(KeptPageContentTest, ContentBeyondTheBoundIsReadAgain) {
    struct Case {
        size_t limit;
        long interpreted;
    };
    for (const Case& c : {Case{0, 12}, Case{2, 12}, Case{3, 10}, Case{7, 8}, Case{12, 4}}) {
        SCOPED_TRACE("limit " + std::to_string(c.limit));
        long interpreted = 0;
        const auto seen = Run(fPages, GOVisitorBase::kCheck, GOVisitorBase::kCheck, interpreted, c.limit);
        EXPECT_EQ(interpreted, c.interpreted);
        EXPECT_EQ(seen[1], seen[0]);
        EXPECT_EQ(seen[2], seen[0]);
    }
}

// A fix that edits one page, through the object model or directly in the file's objects,
// and the checks after it: they see every page as the fix left it (also pages the fix did
// not visit but whose shared form it drew anew), never what was read before the fix; and
// the checks after the last fix share each page's content (read once for both).
TEST_F(KeptPageContentTest, ChecksAfterAFixSeeTheEditedContent) {
    struct Case {
        const char* name;
        EditOnePage::How how;
        bool sharedForm;  // the file of BuildSharedForm (else Build)
        long editedPage;
        std::vector<bool> changed;  // per page: whether the checks after the fix see it changed
        const char* mark;           // a box page 0 shows after the fix (present) or no more (absent)
        bool markPresent;
        long interpreted;  // the first pass, the fix's pass, one read shared by the two checks
    };
    const Case cases[] = {
        {"object taken out of page 0", EditOnePage::kRemoveFirstObject, false, 0, {true, false, false, false},
         "[10 20 40 60]", false, 12},
        {"object taken out of page 1", EditOnePage::kRemoveFirstObject, false, 1, {false, true, false, false},
         "[10 20 40 60]", true, 12},
        {"shared form drawn anew on page 1", EditOnePage::kRedrawSharedForm, true, 1, {true, true, true},
         "[250 250 290 290]", true, 9},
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

// A pass of changes made through the page scope alone shares what the pass before it read, as a
// pass of checks does, as long as it writes no page back. A page it writes back lets go of all
// that was kept (a change may reach other pages through what they share), so the passes after it
// see every page as the change left it, each page read once more at most.
TEST_F(KeptPageContentTest, ChangesThroughThePageScopeKeepWhatTheyLeaveAlone) {
    struct Case {
        const char* name;
        long editedPage;            // -1: none
        std::vector<bool> changed;  // per page: whether the checks after the change see it changed
        long interpreted;
    };
    const Case cases[] = {
        // Read once, shared by the change and the two checks.
        {"nothing taken out", -1, {false, false, false, false}, 4},
        // The change reads pages 1 to 3 anew after writing page 0; the checks read page 0 anew.
        {"object taken out of page 0", 0, {true, false, false, false}, 8},
        // The change reads page 3 anew after writing page 2; the checks read pages 0 to 2 anew.
        {"object taken out of page 2", 2, {false, false, true, false}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        long interpreted = 0;
        const auto seen =
            RunEdit(fPages, new EditOnePage(c.editedPage, EditOnePage::kRemoveFirstObject, true), interpreted);
        ASSERT_EQ(seen[0].size(), c.changed.size());
        ASSERT_EQ(seen[1].size(), c.changed.size());
        for (size_t p = 0; p < c.changed.size(); ++p)
            EXPECT_EQ(seen[1][p] != seen[0][p], c.changed[p]) << "page " << p << "\n" << seen[0][p] << "\n" << seen[1][p];
        EXPECT_EQ(seen[2], seen[1]);
        EXPECT_EQ(interpreted, c.interpreted);
    }

    // The same edits by a change that does not say so: its pass reads every page anew.
    long interpreted = 0;
    const auto seen = RunEdit(fPages, new EditOnePage(2, EditOnePage::kRemoveFirstObject), interpreted);
    EXPECT_EQ(interpreted, 12);
    long scoped = 0;
    EXPECT_EQ(RunEdit(fPages, new EditOnePage(2, EditOnePage::kRemoveFirstObject, true), scoped), seen);
}
