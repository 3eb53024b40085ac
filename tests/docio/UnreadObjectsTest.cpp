// Objects the PDF library cannot read (it warns and hands back null): the open names those the
// document refers to, counts a page whose object cannot be read as the page the tree shows,
// and a save never writes fewer pages than that.
#include <filesystem>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

#include "DocioTestSupport.h"
#include "GADocReadState.h"
#include "GADocioErrors.h"
#include "ObjectsPdf.h"
#include "OutsideJudges.h"
#include "ProcessSupport.h"

namespace {
const std::string kHuge = "999999999999999999999999999999";  // beyond 64 bits
std::string Deep(int depth) {
    return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
}
const std::string kUnreadPageContent = "BT /F1 24 Tf 72 700 Td (Hello) Tj ET";

// Catalog, page tree, page, content, resources, font: one page of text; each object given
// here replaces its default.
std::vector<std::string> OnePage(const std::vector<std::pair<int, std::string>>& replaced = {}) {
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources 5 0 R /Contents 4 0 R >>",
        "<< /Length " + std::to_string(kUnreadPageContent.size()) + " >>\nstream\n" + kUnreadPageContent + "\nendstream",
        "<< /Font << /F1 6 0 R >> >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    for (const auto& [number, body] : replaced) {
        if (size_t(number) > objects.size()) objects.resize(size_t(number), "null");
        objects[size_t(number) - 1] = body;
    }
    return objects;
}

std::vector<int> UnreadNumbers(const GADoc& doc) {
    std::vector<int> numbers;
    for (const GAUnreadObject& u : GAGetUnreadObjects(doc)) numbers.push_back(u.number);
    return numbers;
}
}  // namespace

TEST_F(DocioTest, ObjectsTheLibraryCannotReadAreNamedWhenTheDocumentRefersToThem) {
    RequireTools("qpdf", "pdfinfo");
    struct Case {
        const char* name;
        std::vector<std::string> objects;
        std::vector<int> unread;  // object numbers
    };
    const Case cases[] = {
        {"intact", OnePage(), {}},
        {"first-char-beyond-64-bits",
         OnePage({{6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar " + kHuge + " >>"}}),
         {6}},
        {"font-nested-too-deep", OnePage({{6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /X " + Deep(10000) + " >>"}}), {6}},
        {"font-syntax-error", OnePage({{6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Widths [1 2 >>"}}), {6}},
        {"resources-beyond-64-bits", OnePage({{5, "<< /Font << /F1 6 0 R >> /X " + kHuge + " >>"}}), {5}},
        {"content-length-beyond-64-bits",
         OnePage({{4, "<< /Length " + kHuge + " >>\nstream\n" + kUnreadPageContent + "\nendstream"}}),
         {4}},
        {"page-nested-too-deep",
         OnePage({{3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources 5 0 R /Contents 4 0 R /X " +
                          Deep(10000) + " >>"}}),
         {3}},
        // Damaged, but no part of the document: nothing a reader needs is missing.
        {"unreferenced", OnePage({{7, "<< /X " + kHuge + " >>"}}), {}},
        // A reference to an object the file lacks is null by the format's rules, not a read error.
        {"missing-object", OnePage({{5, "<< /Font << /F1 60 0 R >> >>"}}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = Path(std::string(c.name) + ".pdf");
        ASSERT_TRUE(PdfBuilder::WriteFile(in, PDFOfObjects(c.objects)));
        // The outside judges count the page whatever its object holds.
        EXPECT_EQ(PdfInfoValue(in, "Pages"), "1");
        EXPECT_EQ(RunTestCommand("qpdf --show-npages " + ShellQuote(in) + " 2>/dev/null").output, "1\n");
        GADoc doc{GPathName(in)};
        EXPECT_EQ(UnreadNumbers(doc), c.unread);
        EXPECT_EQ(GAGetExpectedPageCount(doc), 1);
        EXPECT_TRUE(GAGetStructureGuess(doc).empty());
        for (const GAUnreadObject& u : GAGetUnreadObjects(doc)) {
            EXPECT_FALSE(u.reason.empty());
            // The reason is the library's, without the folder the file was read from.
            EXPECT_EQ(u.reason.find(Path("")), std::string::npos) << u.reason;
        }
    }
}

TEST_F(DocioTest, AFileOpenedOnlyByGuessingItsStructureSaysSo) {
    std::string objects;
    const std::vector<std::string> bodies = OnePage();
    for (size_t i = 0; i < bodies.size(); ++i) objects += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    struct Case {
        const char* name;
        std::string pdf;
        bool guessed;
    } cases[] = {
        {"with-trailer", PDFOfObjects(bodies), false},
        // No cross-reference table and no trailer: the library cannot open it by itself.
        {"without-trailer", "%PDF-1.4\n" + objects, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = Path(std::string(c.name) + ".pdf");
        ASSERT_TRUE(PdfBuilder::WriteFile(in, c.pdf));
        if (c.guessed) EXPECT_NE(RunTestCommand("qpdf --check " + ShellQuote(in) + " >/dev/null 2>&1").exitCode, 0);
        GADoc doc{GPathName(in)};
        EXPECT_EQ(!GAGetStructureGuess(doc).empty(), c.guessed);
        EXPECT_EQ(GAGetExpectedPageCount(doc), 1);
    }
}

// A save never writes fewer pages than the input's page tree shows: a page whose object cannot
// be read stops the save, and the target is not made; pages removed on purpose are not missed.
TEST_F(DocioTest, ASaveThatWouldLosePagesIsRefused) {
    RequireTools("qpdf", "pdfinfo");
    const std::string deepPage = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /X " +
                                 Deep(10000) + " >>";
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>";
    const std::string content = "<< /Length 10 >>\nstream\n0 0 1 1 re\nendstream";
    auto twoPages = [&](const std::string& second) {
        return std::vector<std::string>{"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>", page, content, second};
    };
    struct Case {
        const char* name;
        std::vector<std::string> objects;
        bool removeOnPurpose;  // the second page removed, as a fix that removes pages does
        int saved;             // pages of the saved file; -1: the save is refused
    };
    const Case cases[] = {
        {"intact", twoPages(page), false, 2},
        {"unreadable-page", twoPages(deepPage), false, -1},
        {"removed-on-purpose", twoPages(page), true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = Path(std::string(c.name) + ".pdf");
        const std::string out = Path(std::string(c.name) + "-out.pdf");
        ASSERT_TRUE(PdfBuilder::WriteFile(in, PDFOfObjects(c.objects)));
        EXPECT_EQ(PdfInfoValue(in, "Pages"), "2");
        GADoc doc{GPathName(in)};
        EXPECT_EQ(GAGetExpectedPageCount(doc), 2);
        if (c.removeOnPurpose) {
            doc.GetQPDF().removePage(doc.GetQPDF().getAllPages().back());
            GANotePageRemoved(doc);
            EXPECT_EQ(GAGetExpectedPageCount(doc), 1);
        }
        if (c.saved < 0) {
            try {
                doc.Save(GADocSaveParams(1, GPathName(out)));
                ADD_FAILURE() << "saved";
            } catch (const GException& e) {
                EXPECT_EQ(e.GetID(), kGAErrSave);
                EXPECT_NE(e.GetDescription().GetUTF8().find("1 of the 2 pages"), std::string::npos)
                    << e.GetDescription().GetUTF8();
            }
            EXPECT_FALSE(std::filesystem::exists(out));
            continue;
        }
        doc.Save(GADocSaveParams(1, GPathName(out)));
        EXPECT_TRUE(QpdfCheck(out));
        EXPECT_EQ(PdfInfoValue(out, "Pages"), std::to_string(c.saved));
    }
}

// A page removed behind the document's back (not on purpose) is missed as well.
TEST_F(DocioTest, APageLostOtherwiseStopsTheSave) {
    const std::string in = Path("lost.pdf");
    PdfBuilder b;
    b.AddPage("/MediaBox [0 0 100 100]", "0 0 1 1 re f");
    b.AddPage("/MediaBox [0 0 100 100]", "0 0 1 1 re f");
    ASSERT_TRUE(b.WriteTo(in));
    GADoc doc{GPathName(in)};
    doc.GetQPDF().removePage(doc.GetQPDF().getAllPages().back());
    EXPECT_THROW(doc.Save(GADocSaveParams(1, GPathName(Path("lost-out.pdf")))), GException);
    EXPECT_FALSE(std::filesystem::exists(Path("lost-out.pdf")));
}
