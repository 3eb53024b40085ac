// Version-2 profiles with page, font, image and annotation checks and fixes, run over PDFs
// built here; outside tools (pdfinfo, pdffonts, pdfimages, qpdf) confirm what the findings
// say and what the fixes wrote.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "ItemPdfFiles.h"
#include "GFResourceFolders.h"
#include "GODocument.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GOVDocModelAccess.h"
#include "GOVTable.h"
#include "GPathName.h"
#include "GmProfile.h"
#include "GpetLegacyProfiles.h"
#include "GrLoggedValues.h"
#include "GrRecordConfiguration.h"
#include "GrReportDatabase.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "PdfBuilderTestDir.h"
#include "ProcessSupport.h"
#include "VisitorTableRun.h"

namespace version2_builders_on_pdf_test {

struct Finding {
    int level;  // 2 warning, 3 error
    int page;   // 0-based, -1 for the document
    bool failedFix;
};

class Version2BuildersOnPdf : public PdfBuilderTestDir {
protected:
    void SetUp() override {
        PdfBuilderTestDir::SetUp();
        GFResourceFolders::SetFolder("FontMetrics", GPathName("/usr/share/fonts/type1/urw-base35"));
        GOVActionsLayer::Initialize();
        GOVActor::SetInstance(new GOVDefaultActor);
        NewProfile();
    }
    void TearDown() override {
        GOVActor::SetInstance(nullptr);
        GOVActionsLayer::Finalize();
        PdfBuilderTestDir::TearDown();
    }
    // Starts over with an empty version-2.15 profile.
    void NewProfile() {
        profile = std::make_unique<GmProfile>();
        profile->SetVersion(2, 15);
    }
    void Set(std::initializer_list<std::pair<long, long>> keys) {
        for (const auto& key : keys) profile->Put(key.first, GString(std::to_string(key.second)));
    }

    // Compiles the profile and runs it over the file; the warnings and errors it found (the
    // informs every profile carries find neither). With an output the document is saved.
    std::vector<Finding> Run(const std::string& input, const std::string& output = std::string()) {
        GOVTable table;
        EXPECT_EQ(BuildLegacyVisitorTable(table, profile.get()), 0);
        std::vector<Finding> findings;
        VisitVisitorTableFindings(table, input, output, [&](const GrReportDatabase::LogEntry& log) {
            const int level = log.configuration->GetWarningLevel().GetType();
            if (level == 2 || level == 3)
                findings.push_back(
                    {level, log.values->GetPageIndex(), log.values->GetValue(GName("Reason")) != nullptr});
        });
        return findings;
    }

    static std::vector<int> Pages(const std::vector<Finding>& findings) {
        std::vector<int> pages;
        for (const Finding& f : findings) pages.push_back(f.page);
        return pages;
    }

    std::unique_ptr<GmProfile> profile;
};

// Page 1 portrait A4, page 2 landscape A4 with a trim box.
std::string TwoPageSizes(const std::string& path) {
    PdfBuilder pdf;
    pdf.AddPage("/MediaBox [0 0 595 842]", "0 g 100 100 50 50 re f");
    pdf.AddPage("/MediaBox [0 0 842 595] /TrimBox [10 10 832 585]", "0 g 100 100 50 50 re f");
    return WrittenPdf(pdf, path);
}

TEST_F(Version2BuildersOnPdf, PageGeometryChecksFindTheOddPage) {
    RequireTools("pdfinfo");
    const std::string in = TwoPageSizes(Path("sizes.pdf"));
    // Same size and orientation (trim box; the media box where there is none), page count a
    // multiple of 4 at error level.
    Set({{1004, 1}, {7000, 0}, {7001, 1}, {7002, 1}, {1005, 1}, {8003, 1}, {8004, 2}, {8008, 4}, {8101, 1}});
    const std::vector<Finding> findings = Run(in);
    ASSERT_EQ(findings.size(), 3u);
    EXPECT_EQ(findings[0].level, 3);  // the page count, reported for the document
    EXPECT_EQ(Pages({findings[1], findings[2]}), (std::vector<int>{1, 1}));
    // What the checks relied on, as pdfinfo reads the file.
    EXPECT_EQ(PdfInfoValue(in, "Pages"), "2");
    PdfInfoBox first, second;
    ASSERT_TRUE(PdfInfoPageBox(in, 1, "MediaBox", first));
    ASSERT_TRUE(PdfInfoPageBox(in, 2, "MediaBox", second));
    EXPECT_LT(first.urx - first.llx, first.ury - first.lly);
    EXPECT_GT(second.urx - second.llx, second.ury - second.lly);
}

TEST_F(Version2BuildersOnPdf, PageSizeFixAndAddedPages) {
    RequireTools("pdfinfo", "qpdf");
    const std::string in = TwoPageSizes(Path("sizes.pdf"));
    const std::string out = Path("fixed.pdf");
    // Page size 300 x 400 on the media box without scaling; pages added up to a multiple of 4.
    Set({{1004, 1}, {7000, 0}, {7003, 1}, {7309, 1}, {7004, 300}, {7005, 400}, {7310, 5}});
    Set({{1005, 1}, {8003, 1}, {8201, 1}, {8004, 2}, {8008, 4}, {8202, 0}, {8203, 4}});
    Run(in, out);
    EXPECT_TRUE(QpdfCheck(out));
    EXPECT_EQ(PdfInfoValue(out, "Pages"), "4");
    for (int page : {1, 2}) {
        PdfInfoBox box;
        ASSERT_TRUE(PdfInfoPageBox(out, page, "MediaBox", box));
        EXPECT_NEAR(box.urx - box.llx, 300, 0.01) << page;
        EXPECT_NEAR(box.ury - box.lly, 400, 0.01) << page;
    }
    // Running the fixed file again finds the count and the sizes in order.
    EXPECT_TRUE(Run(out).empty());
}

TEST_F(Version2BuildersOnPdf, PageSizeFixRefusesAMissingOrNegativeSize) {
    RequireTools("pdfinfo");
    const std::string in = TwoPageSizes(Path("sizes.pdf"));
    struct Case {
        const char* name;
        long width, height;
        bool setWidth;
    } cases[] = {{"missing", 0, 400, false}, {"negative", -300, 400, true}, {"zero height", 300, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewProfile();
        Set({{1004, 1}, {7003, 1}, {7309, 1}, {7005, c.height}, {7310, 5}});
        if (c.setWidth) Set({{7004, c.width}});
        const std::string out = Path(std::string(c.name) + ".pdf");
        const std::vector<Finding> findings = Run(in, out);
        int failures = 0;
        for (const Finding& f : findings) failures += f.failedFix;
        EXPECT_EQ(failures, 1);
        PdfInfoBox box;
        ASSERT_TRUE(PdfInfoPageBox(out, 1, "MediaBox", box));
        EXPECT_NEAR(box.urx - box.llx, 595, 0.01);
        EXPECT_NEAR(box.ury - box.lly, 842, 0.01);
    }
}

// A word inside the trim box and one wholly outside it, on the media box's margin.
std::string WordOutsideTrimBox(const std::string& path) {
    PdfBuilder pdf;
    const int font = pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.AddPage("/MediaBox [0 0 300 300] /TrimBox [50 50 250 250] /Resources << /Font << /F1 " + std::to_string(font) +
                    " 0 R >> >>",
                "BT /F1 12 Tf 100 150 Td (Inside) Tj ET BT /F1 8 Tf 5 10 Td (Slug) Tj ET");
    return WrittenPdf(pdf, path);
}

TEST_F(Version2BuildersOnPdf, ObjectsOutsideTheTrimBoxAreFoundAndRemoved) {
    RequireTools("pdftotext", "qpdf");
    const std::string in = WordOutsideTrimBox(Path("slug.pdf"));
    std::vector<std::string> words;
    for (const PdftotextBBoxWord& word : PdftotextBBoxWords(in)) words.push_back(word.text);
    EXPECT_EQ(words, (std::vector<std::string>{"Inside", "Slug"}));

    // The trim box is legacy page-box code 2.
    Set({{1005, 1}, {8009, 1}, {8010, 2}});
    EXPECT_EQ(Pages(Run(in)), (std::vector<int>{0}));
    Set({{8205, 1}});
    const std::string out = Path("trimmed.pdf");
    // The removal runs before the check, which then finds nothing.
    EXPECT_TRUE(Run(in, out).empty());
    EXPECT_TRUE(QpdfCheck(out));
    words.clear();
    for (const PdftotextBBoxWord& word : PdftotextBBoxWords(out)) words.push_back(word.text);
    EXPECT_EQ(words, (std::vector<std::string>{"Inside"}));
}

// Text in Helvetica (not embedded) on page 1 and in Courier on page 2.
std::string StandardFontText(const std::string& path) {
    PdfBuilder pdf;
    const int helvetica = pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const int courier = pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    pdf.AddPage("/MediaBox [0 0 300 300] /Resources << /Font << /F1 " + std::to_string(helvetica) + " 0 R >> >>",
                "BT /F1 12 Tf 50 150 Td (Hello) Tj ET");
    pdf.AddPage("/MediaBox [0 0 300 300] /Resources << /Font << /F2 " + std::to_string(courier) + " 0 R >> >>",
                "BT /F2 12 Tf 50 150 Td (World) Tj ET");
    return WrittenPdf(pdf, path);
}

TEST_F(Version2BuildersOnPdf, FontChecksAgreeWithPdffonts) {
    RequireTools("pdffonts");
    const std::string in = StandardFontText(Path("fonts.pdf"));
    const std::vector<PdfFontsEntry> fonts = PdfFontsList(in);
    ASSERT_EQ(fonts.size(), 2u);
    for (const PdfFontsEntry& font : fonts) {
        EXPECT_FALSE(font.embedded) << font.name;
        EXPECT_EQ(font.type, "Type 1") << font.name;
    }

    struct Case {
        const char* name;
        std::initializer_list<std::pair<long, long>> keys;
        std::vector<int> pages;
    } cases[] = {
        // Not embedded: both texts; leaving out the standard fonts: none.
        {"not embedded", {{1018, 1}, {21001, 1}}, {0, 1}},
        {"not embedded but standard", {{1018, 1}, {21001, 1}, {21002, 1}}, {}},
        // Type 1 fonts: both texts.
        {"type 1", {{1015, 1}, {18001, 1}}, {0, 1}},
        // TrueType fonts: none.
        {"truetype", {{1015, 1}, {18000, 1}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewProfile();
        Set(c.keys);
        EXPECT_EQ(Pages(Run(in)), c.pages);
    }
    // A font name check finds the Courier text only.
    NewProfile();
    Set({{1016, 1}, {19000, 1}});
    profile->Put(19001, GString("Courier"));
    EXPECT_EQ(Pages(Run(in)), (std::vector<int>{1}));
}

// An 8-bit grey image of 100 x 100 samples, stored without a filter, drawn 72 points wide on
// page 1 (100 ppi) and 36 points wide on page 2 (200 ppi).
std::string GreyImages(const std::string& path) {
    PdfBuilder pdf;
    std::string samples(100 * 100, '\0');
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = char(i % 251);
    const int image = pdf.AddStream(
        "/Type /XObject /Subtype /Image /Width 100 /Height 100 /ColorSpace /DeviceGray /BitsPerComponent 8", samples);
    const std::string resources = "/Resources << /XObject << /Im1 " + std::to_string(image) + " 0 R >> >>";
    pdf.AddPage("/MediaBox [0 0 300 300] " + resources, "q 72 0 0 72 50 50 cm /Im1 Do Q");
    pdf.AddPage("/MediaBox [0 0 300 300] " + resources, "q 36 0 0 36 50 50 cm /Im1 Do Q");
    return WrittenPdf(pdf, path);
}

TEST_F(Version2BuildersOnPdf, ImageResolutionChecksAgreeWithPdfimages) {
    RequireTools("pdfimages");
    const std::string in = GreyImages(Path("images.pdf"));
    const std::vector<PdfImagesListEntry> images = PdfImagesList(in);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].xPpi, 100);
    EXPECT_EQ(images[1].xPpi, 200);

    // Colour and greyscale images below 150 ppi (page 1) and above 180 ppi (page 2).
    Set({{1022, 1}, {25000, 1}, {25001, 150}, {25002, 1}, {25003, 180}, {25100, 1}});
    const std::vector<Finding> findings = Run(in);
    // The run goes page by page: the error of page 1, then the warning of page 2.
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[0].page, 0);
    EXPECT_EQ(findings[0].level, 3);
    EXPECT_EQ(findings[1].page, 1);
    EXPECT_EQ(findings[1].level, 2);
}

TEST_F(Version2BuildersOnPdf, UncompressedImagesAreFoundAndRecompressed) {
    RequireTools("pdfimages", "qpdf");
    const std::string in = GreyImages(Path("images.pdf"));
    for (const PdfImagesListEntry& image : PdfImagesList(in)) EXPECT_EQ(image.enc, "image");

    // Images stored uncompressed: a check, and a fix to JPEG.
    Set({{1023, 1}, {26000, 1}, {26005, 1}});
    EXPECT_EQ(Pages(Run(in)), (std::vector<int>{0, 1}));
    Set({{26200, 1}, {26201, 0}, {26202, 1}});
    const std::string out = Path("jpeg.pdf");
    Run(in, out);
    EXPECT_TRUE(QpdfCheck(out));
    const std::vector<PdfImagesListEntry> images = PdfImagesList(out);
    ASSERT_EQ(images.size(), 2u);
    for (const PdfImagesListEntry& image : images) EXPECT_EQ(image.enc, "jpeg");
    // The recompressed file passes the check.
    Set({{26200, 0}});
    EXPECT_TRUE(Run(out).empty());
}

// A page with a link to a web address and a note.
std::string LinkAndNote(const std::string& path) {
    PdfBuilder pdf;
    const int link = pdf.AddObject(
        "<< /Type /Annot /Subtype /Link /Rect [10 10 100 30] /Border [0 0 0] "
        "/A << /S /URI /URI (https://example.org/) >> >>");
    const int note = pdf.AddObject("<< /Type /Annot /Subtype /Text /Rect [200 200 220 220] /Contents (Note) /F 4 >>");
    pdf.AddPage("/MediaBox [0 0 300 300] /Annots [" + std::to_string(link) + " 0 R " + std::to_string(note) + " 0 R]",
                "0 g 10 10 m 100 10 l S");
    return WrittenPdf(pdf, path);
}

// The subtypes of the annotations of the file's pages, in order, as qpdf --json shows the
// pages' /Annots arrays and the objects they refer to.
std::vector<std::string> AnnotationSubtypes(const std::string& path) {
    const std::string pages = RunTestCommand("qpdf --json --json-key=pages " + ShellQuote(path) + " 2>&1").output;
    const std::string objects = RunTestCommand("qpdf --json --json-key=qpdf " + ShellQuote(path) + " 2>&1").output;
    auto objectAt = [&](const std::string& ref) { return objects.find("\"obj:" + ref + "\": {"); };
    std::vector<std::string> subtypes;
    const std::regex pageRef("\"object\": \"(\\d+ \\d+ R)\"");
    const std::regex ref("\"(\\d+ \\d+ R)\"");
    for (std::sregex_iterator page(pages.begin(), pages.end(), pageRef), none; page != none; ++page) {
        const size_t at = objectAt((*page)[1]);
        if (at == std::string::npos) continue;
        const size_t next = objects.find("\"obj:", at + 1);
        const size_t annots = objects.find("\"/Annots\": [", at);
        if (annots == std::string::npos || annots > next) continue;
        const std::string list = objects.substr(annots, objects.find(']', annots) - annots);
        for (std::sregex_iterator annot(list.begin(), list.end(), ref); annot != none; ++annot) {
            const size_t object = objectAt((*annot)[1]);
            const size_t subtype = objects.find("\"/Subtype\": \"", object);
            if (object == std::string::npos || subtype == std::string::npos) continue;
            const size_t begin = subtype + 13;
            subtypes.push_back(objects.substr(begin, objects.find('"', begin) - begin));
        }
    }
    return subtypes;
}

TEST_F(Version2BuildersOnPdf, ExternalLinksAreFoundAndRemoved) {
    RequireTools("qpdf");
    const std::string in = LinkAndNote(Path("annots.pdf"));
    EXPECT_EQ(AnnotationSubtypes(in), (std::vector<std::string>{"/Link", "/Text"}));

    Set({{1025, 1}, {28015, 1}});
    EXPECT_EQ(Pages(Run(in)), (std::vector<int>{0}));
    Set({{28205, 1}});
    const std::string out = Path("nolinks.pdf");
    Run(in, out);
    EXPECT_TRUE(QpdfCheck(out));
    EXPECT_EQ(AnnotationSubtypes(out), (std::vector<std::string>{"/Text"}));
    // The note is no external link.
    Set({{28205, 0}});
    EXPECT_TRUE(Run(out).empty());
}

}  // namespace version2_builders_on_pdf_test
