// The shipped PDF/A fix profiles in worker jobs, as a user runs them: the job's route is the
// verdict on the file it writes. Each fix profile over the sample inputs and over
// ghostscript's PDF/A files ends OK, and what it wrote passes the matching check profile in a
// second job, qpdf, and renders as the input did.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "GhostscriptPDFA.h"
#include "GpetDocumentItems.h"
#include "GpetStandardsItems.h"
#include "ItemsJobSupport.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "ProcessRunner.h"
#include "ProcessSupport.h"
#include "TaskTestSupport.h"

namespace {
namespace TARVEX_UNITY_ID {
namespace fs = std::filesystem;
using ItemsJob::Job;

class PDFAFixJob : public ::testing::Test {
protected:
    void SetUp() override {
        GpetRegisterDocumentItems();
        GpetRegisterStandardsItems();
    }
    TestFolder folder;
};

fs::path Examples() {
    return fs::path(TARVEX_SOURCE_DIR) / "examples";
}

// The share of pixels of the gray renders of page 1 that differ by more than a quarter.
double RenderDifference(const fs::path& a, const fs::path& b, const fs::path& stem) {
    auto render = [&](const fs::path& pdf, const std::string& suffix) {
        const std::string out = stem.string() + suffix;
        RunTestCommand("pdftoppm -r 36 -gray -f 1 -l 1 -singlefile " + ShellQuote(pdf.string()) + " " +
                       ShellQuote(out) + " >/dev/null 2>&1");
        return PdfBuilder::ReadFile(out + ".pgm");
    };
    const std::string ra = render(a, "-a"), rb = render(b, "-b");
    if (ra.empty() || ra.size() != rb.size()) return 1.0;
    size_t differ = 0;
    for (size_t i = 0; i < ra.size(); ++i)
        if (std::abs(int(uint8_t(ra[i])) - int(uint8_t(rb[i]))) > 64) ++differ;
    return double(differ) / double(ra.size());
}

// A text field on page 1 (the page's only annotation) whose widget has a normal appearance;
// widgetEntries go into the widget, formEntries into the interactive form dictionary.
void AddTextField(QPDF& q, const std::string& widgetEntries, const std::string& formEntries) {
    QPDFObjectHandle page = QPDFPageDocumentHelper(q).getAllPages().at(0).getObjectHandle();
    QPDFObjectHandle appearance = QPDFObjectHandle::newStream(&q, "0 0 20 20 re S\n");
    appearance.replaceDict(QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] >>"));
    QPDFObjectHandle widget = q.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /F 4 /Rect [100 100 120 120] " + widgetEntries + " >>"));
    QPDFObjectHandle ap = QPDFObjectHandle::newDictionary();
    ap.replaceKey("/N", appearance);
    widget.replaceKey("/AP", ap);
    widget.replaceKey("/P", page);
    QPDFObjectHandle annots = QPDFObjectHandle::newArray();
    annots.appendItem(widget);
    page.replaceKey("/Annots", annots);
    QPDFObjectHandle form = QPDFObjectHandle::parse("<< " + formEntries + " >>");
    form.replaceKey("/Fields", annots.shallowCopy());
    q.getRoot().replaceKey("/AcroForm", form);
}

// The input of a case, copied into the test's folder under its own name.
struct PDFAFixCase {
    const char* name;
    int part;           // 1 or 2: PDFA-1b-fix.kfp / PDFA-2b-fix.kfp
    const char* input;  // a sample input of examples/input, or "gs" for ghostscript's file
};

class PDFAFixProfiles : public PDFAFixJob, public ::testing::WithParamInterface<PDFAFixCase> {};

TEST_P(PDFAFixProfiles, EndOKAndWriteWhatTheCheckPasses) {
    RequireTools("gs", "qpdf", "pdftoppm");
    const PDFAFixCase& c = GetParam();
    const std::string part = std::to_string(c.part);
    const std::string input = std::string(c.name) + ".pdf";
    if (std::string(c.input) == "gs") {
        const std::string made = MakeGhostscriptPDFA(
            folder.Path(), c.part,
            "%!PS\n/Helvetica findfont 18 scalefont setfont 0 0 1 setrgbcolor 72 500 moveto (PDF/A job) show\n"
            "1 0 0 setrgbcolor 72 300 200 100 rectfill showpage\n");
        fs::copy_file(made, folder / input);
    } else {
        fs::copy_file(Examples() / "input" / c.input, folder / input);
    }
    const fs::path profiles = Examples() / "profiles";
    const Job fixed = ItemsJob::RunItemsJob(folder, input, profiles / ("PDFA-" + part + "b-fix.kfp"), "fixed");
    ASSERT_NO_FATAL_FAILURE(ItemsJob::ExpectRouted(fixed, "TarvexOK"));
    EXPECT_EQ(fixed.errors, 0) << fixed.process.out;
    EXPECT_TRUE(QpdfCheck(fixed.saved.string()));
    // The identification stayed: the written file claims the part it was fixed for.
    EXPECT_NE(PdfBuilder::ReadFile(fixed.saved.string()).find("pdfaid:part"), std::string::npos);
    EXPECT_LT(RenderDifference(folder / input, fixed.saved, folder / c.name), 0.01);
    // The check profile, run again on what the job wrote, agrees with the route.
    const Job again = ItemsJob::ExpectCleanRecheck(folder, fixed, profiles / ("PDFA-" + part + "b-check.kfp"));
    ASSERT_NO_FATAL_FAILURE(ItemsJob::ExpectRouted(again, "TarvexOK"));
}

INSTANTIATE_TEST_SUITE_P(PDFAFixJob, PDFAFixProfiles,
                         ::testing::Values(PDFAFixCase{"Flyer2b", 2, "Flyer.pdf"}, PDFAFixCase{"Brochure2b", 2, "Brochure.pdf"},
                                           PDFAFixCase{"Poster2b", 2, "Poster.pdf"}, PDFAFixCase{"Ghostscript2b", 2, "gs"},
                                           PDFAFixCase{"Flyer1b", 1, "Flyer.pdf"}, PDFAFixCase{"Brochure1b", 1, "Brochure.pdf"},
                                           PDFAFixCase{"Poster1b", 1, "Poster.pdf"}, PDFAFixCase{"Ghostscript1b", 1, "gs"}),
                         [](const ::testing::TestParamInfo<PDFAFixCase>& info) { return std::string(info.param.name); });

// Additional actions and widget actions of allowed types and a true NeedAppearances break
// ISO 19005 whatever the action type (ISO 19005-1 6.6.1, 6.6.2, 6.9; ISO 19005-2 6.4.1, 6.5.2):
// the check profile routes such a copy of ghostscript's file to Error, and the fix profile
// removes them (NeedAppearances becomes false once the field's appearance is written), ends OK and
// writes what the check profile passes, with the field and its appearance kept.
TEST_F(PDFAFixJob, AdditionalActionsAndWidgetActionsGoAndNeedAppearancesIsCleared) {
    RequireTools("gs", "qpdf");
    const fs::path profiles = Examples() / "profiles";
    for (int part : {1, 2}) {
        SCOPED_TRACE("PDF/A-" + std::to_string(part) + "b");
        const fs::path dir = folder / ("gs" + std::to_string(part));
        fs::create_directories(dir);
        const std::string good = MakeGhostscriptPDFA(
            dir.string(), part, "%!PS\n/Helvetica findfont 18 scalefont setfont 72 500 moveto (Form) show showpage\n");
        const std::string input = "actions" + std::to_string(part) + ".pdf";
        WriteEditedPDFACopy(good, (folder / input).string(), [](QPDF& q) {
            const std::string uri = "<< /S /URI /URI (http://example.org/) >>";
            AddTextField(q, "/A " + uri + " /AA << /Fo " + uri + " >>",
                         "/NeedAppearances true /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv << /Type /Font "
                         "/Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> >> >>");
            QPDFPageDocumentHelper(q).getAllPages().at(0).getObjectHandle().replaceKey(
                "/AA", QPDFObjectHandle::parse("<< /O " + uri + " >>"));
            q.getRoot().replaceKey("/AA", QPDFObjectHandle::parse("<< /WC " + uri + " >>"));
        });
        const std::string tag = std::to_string(part);
        Job fixed;
        ASSERT_NO_FATAL_FAILURE(ItemsJob::ExpectCheckFixRecheck(folder, input, profiles / ("PDFA-" + tag + "b-check.kfp"),
                                                                profiles / ("PDFA-" + tag + "b-fix.kfp"), tag, fixed));
        QPDF written;
        written.processFile(fixed.saved.string().c_str());
        QPDFObjectHandle form = written.getRoot().getKey("/AcroForm");
        ASSERT_TRUE(form.isDictionary());
        EXPECT_TRUE(form.getKey("/NeedAppearances").isBool() && !form.getKey("/NeedAppearances").getBoolValue());
        EXPECT_FALSE(written.getRoot().hasKey("/AA"));
        QPDFObjectHandle field = form.getKey("/Fields").getArrayItem(0);
        EXPECT_FALSE(field.hasKey("/A"));
        EXPECT_FALSE(field.hasKey("/AA"));
        EXPECT_TRUE(field.getKey("/AP").getKey("/N").isStream());
        // Part 1 allows additional actions of pages; part 2 does not.
        EXPECT_EQ(QPDFPageDocumentHelper(written).getAllPages().at(0).getObjectHandle().hasKey("/AA"), part == 1);
    }
}

// An XFA form beside the form's own fields breaks ISO 19005-2 6.4.2: the PDF/A-2 check routes
// it to Error; the fix removes /XFA and /NeedsRendering (false), keeps the field with its
// appearance, ends OK and writes what the check passes.
TEST_F(PDFAFixJob, XFAFormGoesWhereThePagesDrawTheForm) {
    RequireTools("gs", "qpdf");
    const fs::path profiles = Examples() / "profiles";
    const std::string good = MakeGhostscriptPDFA(folder.Path(), 2,
                                                 "%!PS\n/Helvetica findfont 18 scalefont setfont 72 500 moveto (XFA) "
                                                 "show showpage\n");
    const std::string input = "xfa2.pdf";
    WriteEditedPDFACopy(good, (folder / input).string(), [](QPDF& q) {
        AddTextField(q, "", "/XFA (<xdp:xdp/>)");
        q.getRoot().replaceKey("/NeedsRendering", QPDFObjectHandle::newBool(false));
    });
    Job fixed;
    ASSERT_NO_FATAL_FAILURE(ItemsJob::ExpectCheckFixRecheck(folder, input, profiles / "PDFA-2b-check.kfp",
                                                            profiles / "PDFA-2b-fix.kfp", "xfa", fixed));
    QPDF written;
    written.processFile(fixed.saved.string().c_str());
    QPDFObjectHandle form = written.getRoot().getKey("/AcroForm");
    ASSERT_TRUE(form.isDictionary());
    EXPECT_FALSE(form.hasKey("/XFA"));
    EXPECT_FALSE(written.getRoot().hasKey("/NeedsRendering"));
    EXPECT_TRUE(form.getKey("/Fields").getArrayItem(0).getKey("/AP").getKey("/N").isStream());
}

// The README's PDF/A job, as the ticket in examples/ gives it, ends in TarvexOK.
TEST_F(PDFAFixJob, TheSampleTicketEndsOK) {
    RequireTools("qpdf");
    fs::copy(Examples(), folder / "examples", fs::copy_options::recursive);
    const ProcessResult run = RunProgram(WorkerPath(), {"--ticket", (folder / "examples" / "pdfa-ticket.xml").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const fs::path ok = folder / "examples" / "out-pdfa" / "TarvexOK";
    ASSERT_TRUE(fs::is_directory(ok)) << run.out;
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(ok)) {
        ++files;
        EXPECT_TRUE(QpdfCheck(entry.path().string()));
    }
    EXPECT_EQ(files, 1u) << run.out;
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
