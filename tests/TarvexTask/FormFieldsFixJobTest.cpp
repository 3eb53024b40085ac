// The shipped fix profiles over forms, as a user runs them: what a field shows must still be
// shown by the document the job routes OK.
//   - PDF/A: a text field whose form asks the viewer to make its appearance (NeedAppearances
//     true, an empty appearance): the fix writes the appearance from the value, its font ends
//     embedded, and the check profile passes what was written.
//   - PDF/X: a printing text field inside the printing area: the fix draws it into the page
//     instead of moving it off the page, and says so in the log.
//   - PDF/X: fields of every kind that the viewer draws from their values (NeedAppearances
//     true, or no appearance at all): the fix writes their appearances from the values, then
//     draws them into the page; a check box shows the ZapfDingbats character of its /MK /CA;
//     where an appearance cannot be written the fix fails and the job does not route OK.
// A second run of the fix profile over what it wrote makes none of these changes again.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

#include "GpetDocumentItems.h"
#include "GpetStandardsItems.h"
#include "ItemsJobSupport.h"
#include "OutsideJudges.h"
#include "ContentBuilder.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "TaskTestSupport.h"

namespace {
namespace TARVEX_UNITY_ID {
namespace fs = std::filesystem;
using ItemsJob::Job;

fs::path Profiles() {
    return fs::path(TARVEX_SOURCE_DIR) / "examples" / "profiles";
}

// A 300 x 200 page with one text field at [80 140 280 165] holding "Hello World" in /Helv
// (not embedded); appearance is the content of the widget's normal appearance, formEntries
// go into the interactive form dictionary.
std::string FormPage(const std::string& appearance, const std::string& formEntries,
                     const std::string& value = "(Hello World)") {
    PdfBuilder pdf;
    const int font = pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    const std::string helv = "<< /Font << /Helv " + std::to_string(font) + " 0 R >> >>";
    const int ap = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 200 25] /Resources " + helv, appearance);
    const int widget = pdf.AddObject(
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V " + value +
        " /DA (/Helv 12 Tf 0 g) /F 4 /Rect [80 140 280 165] /AP << /N " + std::to_string(ap) + " 0 R >> >>");
    pdf.SetCatalogEntries("/AcroForm << /Fields [ " + std::to_string(widget) + " 0 R ] /DR " + helv + " " +
                          formEntries + " >>");
    pdf.AddPage("/MediaBox [0 0 300 200] /Resources << >> /Annots [ " + std::to_string(widget) + " 0 R ]",
                "0.5 g 10 10 20 20 re f");
    return pdf.Build();
}

// The fixes a job logged (its LogInfo lines).
std::vector<std::string> Fixes(const Job& job) {
    std::vector<std::string> out;
    std::istringstream lines(job.process.out);
    std::string line;
    const std::regex fix(R"(TarvexTask\.Message\.LogInfo (.*)$)");
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_search(line, m, fix)) out.push_back(m[1].str());
    }
    return out;
}

bool Logged(const Job& job, const std::string& start) {
    for (const std::string& fix : Fixes(job))
        if (fix.rfind(start, 0) == 0) return true;
    return false;
}

// A job whose fix failed: it ran, counted a critical failure, saved the document and did
// not route it OK.
void ExpectFailedNotOK(const Job& job) {
    ASSERT_EQ(job.process.exitCode, 0) << job.process.err;
    std::smatch failures;
    ASSERT_TRUE(std::regex_search(job.process.out, failures, std::regex(R"(NrCritialFailures (\d+))")));
    EXPECT_GT(std::stoi(failures[1].str()), 0) << job.process.out;
    ASSERT_FALSE(job.saved.empty()) << job.process.out;
    EXPECT_EQ(job.saved.string().find("TarvexOK"), std::string::npos) << job.process.out;
}

std::string Text(const fs::path& pdf) {
    return RunTestCommand("pdftotext " + ShellQuote(pdf.string()) + " - 2>/dev/null").output;
}

class FormFieldsFixJob : public ::testing::Test {
protected:
    void SetUp() override {
        RequireTools("qpdf", "pdftotext", "pdffonts");
        GpetRegisterDocumentItems();
        GpetRegisterStandardsItems();
    }
    TestFolder folder;
};

// The value shows in the written PDF/A file, in an embedded font, and the field keeps it.
TEST_F(FormFieldsFixJob, PDFAFixWritesTheValuesAppearanceBeforeClearingNeedAppearances) {
    for (int part : {1, 2}) {
        const std::string tag = std::to_string(part);
        SCOPED_TRACE("PDF/A-" + tag + "b");
        const std::string input = "form" + tag + ".pdf";
        ASSERT_TRUE(PdfBuilder::WriteFile((folder / input).string(), FormPage("/Tx BMC EMC", "/NeedAppearances true")));
        const fs::path fix = Profiles() / ("PDFA-" + tag + "b-fix.kfp");
        const Job fixed = ItemsJob::RunItemsJob(folder, input, fix, "fixed" + tag);
        ASSERT_NO_FATAL_FAILURE(ItemsJob::ExpectRouted(fixed, "TarvexOK"));
        EXPECT_TRUE(Logged(fixed, "NeedAppearances set to false")) << fixed.process.out;
        EXPECT_TRUE(QpdfCheck(fixed.saved));
        EXPECT_NE(Text(fixed.saved).find("Hello World"), std::string::npos) << Text(fixed.saved);
        const std::vector<PdfFontsEntry> fonts = PdfFontsList(fixed.saved);
        EXPECT_FALSE(fonts.empty());
        for (const PdfFontsEntry& font : fonts) EXPECT_TRUE(font.embedded) << font.name;
        QPDF written;
        written.processFile(fixed.saved.string().c_str());
        QPDFObjectHandle form = written.getRoot().getKey("/AcroForm");
        ASSERT_TRUE(form.isDictionary());
        EXPECT_FALSE(form.getKey("/NeedAppearances").isBool() && form.getKey("/NeedAppearances").getBoolValue());
        EXPECT_EQ(form.getKey("/Fields").getArrayItem(0).getKey("/V").getUTF8Value(), "Hello World");
        const std::string again = "again" + tag + ".pdf";
        fs::copy_file(fixed.saved, folder / again);
        const Job recheck = ItemsJob::RunItemsJob(folder, again, Profiles() / ("PDFA-" + tag + "b-check.kfp"),
                                                  "recheck" + tag);
        ASSERT_NO_FATAL_FAILURE(ItemsJob::ExpectRouted(recheck, "TarvexOK"));
        EXPECT_EQ(recheck.errors, 0) << recheck.process.out;
        // The fix profile over its own output writes no appearance again.
        const Job refixed = ItemsJob::RunItemsJob(folder, again, fix, "refixed" + tag);
        ASSERT_NO_FATAL_FAILURE(ItemsJob::ExpectRouted(refixed, "TarvexOK"));
        EXPECT_FALSE(Logged(refixed, "NeedAppearances")) << refixed.process.out;
        EXPECT_NE(Text(refixed.saved).find("Hello World"), std::string::npos);
    }
}

// A value that the form's font cannot show keeps NeedAppearances: the fix fails (a critical
// failure of the job) and the job does not route the document OK.
TEST_F(FormFieldsFixJob, PDFAFixThatCannotWriteTheAppearanceFails) {
    // A Greek capital omega: no code of WinAnsiEncoding shows it.
    ASSERT_TRUE(PdfBuilder::WriteFile((folder / "omega.pdf").string(),
                                      FormPage("/Tx BMC EMC", "/NeedAppearances true", "<FEFF03A9>")));
    const Job fixed = ItemsJob::RunItemsJob(folder, "omega.pdf", Profiles() / "PDFA-2b-fix.kfp", "fixed");
    ExpectFailedNotOK(fixed);
    if (HasFatalFailure()) return;
    EXPECT_FALSE(Logged(fixed, "NeedAppearances set to false")) << fixed.process.out;
    QPDF written;
    written.processFile(fixed.saved.string().c_str());
    QPDFObjectHandle form = written.getRoot().getKey("/AcroForm");
    EXPECT_TRUE(form.getKey("/NeedAppearances").isBool() && form.getKey("/NeedAppearances").getBoolValue());
}

// The printing field is drawn where it printed, not moved above the page: its text stays, the
// widget goes, the log says what was flattened and a second run changes nothing of it.
TEST_F(FormFieldsFixJob, PDFXFixFlattensPrintingAnnotationsInsteadOfMovingThemOffThePage) {
    for (const char* profile : {"PDFX-4", "PDFX-1a"}) {
        SCOPED_TRACE(profile);
        const std::string input = std::string(profile) + "-form.pdf";
        ASSERT_TRUE(PdfBuilder::WriteFile(
            (folder / input).string(),
            FormPage("/Tx BMC q BT /Helv 12 Tf 0 g 2 7 Td (Hello World) Tj ET Q EMC", "")));
        const fs::path fix = Profiles() / (std::string(profile) + ".kfp");
        const Job fixed = ItemsJob::RunItemsJob(folder, input, fix, std::string(profile) + "-fixed");
        ASSERT_NO_FATAL_FAILURE(ItemsJob::ExpectRouted(fixed, "TarvexOK"));
        EXPECT_TRUE(Logged(fixed, "Annotation flattened")) << fixed.process.out;
        EXPECT_FALSE(Logged(fixed, "Annotation moved")) << fixed.process.out;
        EXPECT_TRUE(QpdfCheck(fixed.saved));
        EXPECT_NE(Text(fixed.saved).find("Hello World"), std::string::npos) << Text(fixed.saved);
        for (const PdfFontsEntry& font : PdfFontsList(fixed.saved)) EXPECT_TRUE(font.embedded) << font.name;
        QPDF written;
        written.processFile(fixed.saved.string().c_str());
        QPDFObjectHandle page = written.getAllPages().at(0);
        QPDFObjectHandle annots = page.getKey("/Annots");
        EXPECT_TRUE(!annots.isArray() || annots.getArrayNItems() == 0);
        // Where it printed: pdftotext places the words inside the field's rectangle (y from
        // the top of the 200 pt page).
        bool placed = false;
        for (const PdftotextBBoxWord& word : PdftotextBBoxWords(fixed.saved))
            if (word.text == "Hello") placed = word.xMin >= 80 && word.xMax <= 280 && word.yMin >= 35 && word.yMax <= 60;
        EXPECT_TRUE(placed);
        const std::string again = std::string(profile) + "-again.pdf";
        fs::copy_file(fixed.saved, folder / again);
        const Job refixed = ItemsJob::RunItemsJob(folder, again, fix, std::string(profile) + "-refixed");
        ASSERT_NO_FATAL_FAILURE(ItemsJob::ExpectRouted(refixed, "TarvexOK"));
        EXPECT_FALSE(Logged(refixed, "Annotation flattened")) << refixed.process.out;
        EXPECT_FALSE(Logged(refixed, "Annotation moved")) << refixed.process.out;
        EXPECT_NE(Text(refixed.saved).find("Hello World"), std::string::npos);
    }
}

// A 300 x 200 page with one field whose appearance is left to the viewer (no /AP; the form
// says NeedAppearances true unless asked is false): field holds the field's and widget's own
// entries, drawn at rect. The form's resources hold /Helv (Helvetica, WinAnsiEncoding, not
// embedded).
std::string ViewerMadeFieldPage(const std::string& field, const std::string& rect, bool asked = true) {
    PdfBuilder pdf;
    const int font = pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    const std::string helv = "<< /Font << /Helv " + std::to_string(font) + " 0 R >> >>";
    const int widget = pdf.AddObject("<< /Type /Annot /Subtype /Widget /T (field) /F 4 /DA (/Helv 12 Tf 0 g) /Rect " +
                                     rect + " " + field + " >>");
    pdf.SetCatalogEntries("/AcroForm << /Fields [ " + std::to_string(widget) + " 0 R ] /DR " + helv +
                          (asked ? " /NeedAppearances true >>" : " >>"));
    pdf.AddPage("/MediaBox [0 0 300 200] /Resources << >> /Annots [ " + std::to_string(widget) + " 0 R ]",
                "0.5 g 10 10 20 20 re f");
    return pdf.Build();
}

// The share of pixels darker than mid-grey in a box of page space (x0 y0 x1 y1) of a page
// 200 pt high rendered at 72 dpi.
double Darkness(const ContentBuilder::GrayImage& image, int x0, int y0, int x1, int y1) {
    size_t dark = 0, all = 0;
    for (int y = 200 - y1; y < 200 - y0; ++y)
        for (int x = x0; x < x1; ++x) {
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
            ++all;
            if (image.pixels[size_t(y) * size_t(image.width) + size_t(x)] < 128) ++dark;
        }
    return all ? double(dark) / double(all) : 0;
}

struct ViewerMadeCase {
    const char* name;
    std::string field;
    std::vector<std::string> words;  // pdftotext reads them after the fix
};

// Each kind of field the viewer drew from its value keeps showing it after the PDF/X fixes,
// whether the form asks for NeedAppearances or the widget just has no appearance: its
// appearance is written from the value, then drawn into the page where the widget was
// (logged as flattened), not moved off the page. The region of the field is inked and the
// value's words are read.
TEST_F(FormFieldsFixJob, PDFXFixWritesAndFlattensFieldsWhoseViewerMadeTheirAppearance) {
    const std::vector<ViewerMadeCase> cases = {
        {"text", "/FT /Tx /V (Hello World)", {"Hello", "World"}},
        {"combo", "/FT /Ch /Ff 131072 /Opt [(Red) (Green) (Blue)] /V (Green)", {"Green"}},
        {"list", "/FT /Ch /Opt [(Red) (Green) (Blue)] /V (Green)", {"Red", "Green", "Blue"}},
        {"check-box", "/FT /Btn /V /Yes /AS /Yes", {"\xE2\x9C\x94"}},
        {"radio", "/FT /Btn /Ff 49152 /V /B /AS /B", {}},
    };
    for (const std::string profile : {"PDFX-4", "PDFX-1a"}) {
        for (const bool asked : {true, false}) {
            for (const ViewerMadeCase& c : cases) {
                SCOPED_TRACE(profile + " " + c.name + (asked ? " NeedAppearances" : " no appearance"));
                const bool button = std::string(c.field).find("/Btn") != std::string::npos;
                // Buttons are square, the list is tall enough for its three options.
                const std::string rect = button                          ? "[100 100 140 140]"
                                         : c.name == std::string("list") ? "[60 80 260 140]"
                                                                         : "[60 110 260 135]";
                const std::string tag = profile + "-" + c.name + (asked ? "-asked" : "-missing");
                const std::string input = tag + ".pdf";
                ASSERT_TRUE(PdfBuilder::WriteFile((folder / input).string(), ViewerMadeFieldPage(c.field, rect, asked)));
                const Job fixed = ItemsJob::RunItemsJob(folder, input, Profiles() / (profile + ".kfp"), tag + "-fixed");
                ASSERT_NO_FATAL_FAILURE(ItemsJob::ExpectRouted(fixed, "TarvexOK"));
                EXPECT_TRUE(Logged(fixed, asked ? "NeedAppearances set to false" : "Form field appearances written"))
                    << fixed.process.out;
                EXPECT_TRUE(Logged(fixed, "Annotation flattened")) << fixed.process.out;
                EXPECT_FALSE(Logged(fixed, "Annotation moved")) << fixed.process.out;
                EXPECT_TRUE(QpdfCheck(fixed.saved));
                const std::string text = Text(fixed.saved);
                for (const std::string& word : c.words) EXPECT_NE(text.find(word), std::string::npos) << word << " in " << text;
                for (const PdfFontsEntry& font : PdfFontsList(fixed.saved)) EXPECT_TRUE(font.embedded) << font.name;
                ContentBuilder::GrayImage image;
                ASSERT_TRUE(ContentBuilder::Render(fixed.saved.string(), 1, 72, image));
                if (button)
                    EXPECT_GT(Darkness(image, 105, 105, 135, 135), 0.01);
                else
                    EXPECT_GT(Darkness(image, 62, 112, 258, 133), 0.01);
                // Nothing at the top edge, where the move would have put the field.
                EXPECT_EQ(Darkness(image, 0, 150, 300, 200), 0.0);
            }
        }
    }
}

// A check box draws the ZapfDingbats character its /MK /CA names (a check mark when it names
// none), as pdftotext reads it back from the flattened page.
TEST_F(FormFieldsFixJob, PDFXFixDrawsTheCheckBoxCharacterOfItsCaption) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "\xE2\x9C\x94"},          // none: heavy check mark
        {"(4)", "\xE2\x9C\x94"},       // heavy check mark
        {"(8)", "\xE2\x9C\x98"},       // heavy ballot X
        {"(l)", "\xE2\x97\x8F"},       // black circle
        {"(u)", "\xE2\x97\x86"},       // black diamond
        {"(n)", "\xE2\x96\xA0"},       // black square
        {"(H)", "\xE2\x98\x85"},       // black star
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const std::string mk = c.first.empty() ? "" : " /MK << /CA " + c.first + " >>";
        const std::string input = "check" + std::to_string(n) + ".pdf";
        ASSERT_TRUE(PdfBuilder::WriteFile((folder / input).string(),
                                          ViewerMadeFieldPage("/FT /Btn /V /Yes /AS /Yes" + mk, "[100 100 140 140]")));
        const Job fixed = ItemsJob::RunItemsJob(folder, input, Profiles() / "PDFX-4.kfp", "check" + std::to_string(n++));
        ASSERT_NO_FATAL_FAILURE(ItemsJob::ExpectRouted(fixed, "TarvexOK"));
        const std::string text = Text(fixed.saved);
        EXPECT_NE(text.find(c.second), std::string::npos) << text;
        for (const auto& other : cases)
            if (other.second != c.second) EXPECT_EQ(text.find(other.second), std::string::npos) << text;
    }
    // The PDF/A fixes write the same appearance, and embed its font.
    for (const char* profile : {"PDFA-1b-fix", "PDFA-2b-fix"}) {
        SCOPED_TRACE(profile);
        const std::string input = std::string(profile) + "-check.pdf";
        ASSERT_TRUE(PdfBuilder::WriteFile((folder / input).string(),
                                          ViewerMadeFieldPage("/FT /Btn /V /Yes /AS /Yes /MK << /CA (H) >>",
                                                              "[100 100 140 140]")));
        const Job fixed = ItemsJob::RunItemsJob(folder, input, Profiles() / (std::string(profile) + ".kfp"),
                                                std::string(profile) + "-check");
        ASSERT_NO_FATAL_FAILURE(ItemsJob::ExpectRouted(fixed, "TarvexOK"));
        for (const PdfFontsEntry& font : PdfFontsList(fixed.saved)) EXPECT_TRUE(font.embedded) << font.name;
        QPDF written;
        written.processFile(fixed.saved.string().c_str());
        QPDFObjectHandle page = written.getAllPages().at(0);
        QPDFObjectHandle widget = page.getKey("/Annots").getArrayItem(0);
        QPDFObjectHandle on = widget.getKey("/AP").getKey("/N").getKey("/Yes");
        ASSERT_TRUE(on.isStream());
        const auto data = on.getStreamData(qpdf_dl_generalized);
        const std::string content(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        EXPECT_NE(content.find("(H) Tj"), std::string::npos) << content;
    }
}

// Under both PDF/X fix profiles, a field whose appearance cannot be written from its value
// (a character its font has no code for) is not dropped silently: the fix fails and the job
// does not route the document OK.
TEST_F(FormFieldsFixJob, PDFXFixThatCannotWriteAViewerMadeAppearanceFails) {
    for (const std::string profile : {"PDFX-4", "PDFX-1a"}) {
        for (const bool asked : {true, false}) {
            SCOPED_TRACE(profile + (asked ? " NeedAppearances" : " no appearance"));
            const std::string tag = profile + (asked ? "-asked" : "-missing") + "-omega";
            const std::string input = tag + ".pdf";
            ASSERT_TRUE(PdfBuilder::WriteFile((folder / input).string(),
                                              ViewerMadeFieldPage("/FT /Tx /V <FEFF03A9>", "[60 110 260 135]", asked)));
            ExpectFailedNotOK(ItemsJob::RunItemsJob(folder, input, Profiles() / (profile + ".kfp"), tag));
        }
    }
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
