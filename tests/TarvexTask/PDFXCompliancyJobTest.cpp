// The PDF/X compliance item in worker jobs: a ghostscript PDF/X-3 file that lost its output
// intent and shows a font that is not embedded is routed as an error by the check; the fix
// profile mends both, qpdf accepts the saved file, pdffonts finds every font embedded, and the
// same check finds nothing in it. The ready-made PDF/X-4 profile of examples/profiles makes
// the ghostscript file a PDF/X-4 file.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "GhostscriptPDFX.h"
#include "GpetDocumentItems.h"
#include "GpetStandardsItems.h"
#include "ItemsJobSupport.h"
#include "OutsideJudges.h"
#include "PDFXProfileFile.h"
#include "ProcessRunner.h"
#include "SRGBProfileBytes.h"
#include "TaskTestSupport.h"

namespace {
namespace fs = std::filesystem;

// The file without its output intent, with a line of text in Helvetica not embedded.
void Break(const fs::path& in, const fs::path& out) {
    QPDF pdf;
    pdf.processFile(in.string().c_str());
    pdf.getRoot().removeKey("/OutputIntents");
    QPDFObjectHandle page = QPDFPageDocumentHelper(pdf).getAllPages().at(0).getObjectHandle();
    QPDFObjectHandle fonts = page.getKey("/Resources").getKey("/Font");
    fonts.replaceKey("/FHelv",
                     pdf.makeIndirectObject(QPDFObjectHandle::parse(
                         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")));
    QPDFPageObjectHelper(page).addPageContents(
        QPDFObjectHandle::newStream(&pdf, "BT 0 0 0 1 k /FHelv 12 Tf 40 160 Td (Not embedded) Tj ET\n"), false);
    QPDFWriter writer(pdf, out.string().c_str());
    writer.write();
}

// The items the profiles use, registered, and a folder for the files of one test.
class PDFXCompliancyJob : public ::testing::Test {
protected:
    void SetUp() override {
        GpetRegisterDocumentItems();
        GpetRegisterStandardsItems();
    }
    TestFolder folder;
};

TEST_F(PDFXCompliancyJob, CheckRoutesTheBrokenFileAsAnErrorAndTheFixMendsIt) {
    RequireTools("gs", "qpdf", "pdffonts");
    ASSERT_TRUE(WriteGhostscriptPDFX(folder.Path(), 1, folder / "x3.pdf"));
    Break(folder / "x3.pdf", folder / "in.pdf");
    WritePDFXProfile(folder / "check.kfp", 1, false);
    WritePDFXProfile(folder / "fix.kfp", 1, true);

    const Job clean = RunItemsJob(folder, "x3.pdf", folder / "check.kfp", "clean");
    ASSERT_NO_FATAL_FAILURE(ItemsJob::ExpectErrors(clean, 0));

    const Job before = RunItemsJob(folder, "in.pdf", folder / "check.kfp", "before");
    ASSERT_NO_FATAL_FAILURE(ItemsJob::ExpectErrors(before, 2));  // the output intent and the font
    EXPECT_NE(before.saved.string().find("TarvexError"), std::string::npos) << before.process.out;

    const Job fixed = RunItemsJob(folder, "in.pdf", folder / "fix.kfp", "fixed");
    ASSERT_EQ(fixed.process.exitCode, 0) << fixed.process.err;
    EXPECT_GE(fixed.fixes, 2) << fixed.process.out;
    EXPECT_EQ(fixed.errors, 0) << fixed.process.out;
    ASSERT_FALSE(fixed.saved.empty()) << fixed.process.out;
    EXPECT_TRUE(QpdfCheck(fixed.saved));
    for (const PdfFontsEntry& font : PdfFontsList(fixed.saved)) EXPECT_TRUE(font.embedded) << font.name;

    ItemsJob::ExpectCleanRecheck(folder, fixed, folder / "check.kfp", "again");
}

// The fix embeds an installed font program and keeps what it measured of it in the
// configuration folder, in memos whose names carry FreeType's version. The worker's FreeType
// (linked in from its static archive where the system has one) is the version the other
// programs load, whose memos they share: the names carry the version of the shared library
// these tests load. Where FreeType is linked in, the worker knows its version as built and
// keeps no record of it; elsewhere the record is kept beside the memos. A job with a fresh
// configuration folder (fontconfig asked for the installed fonts, nothing measured yet) and
// the next one, which finds the records the first one left, embed the same programs.
TEST_F(PDFXCompliancyJob, TheEmbeddingFixNamesItsMemosWithTheSharedFreeTypesVersion) {
    RequireTools("gs", "qpdf", "pdffonts");
    ASSERT_TRUE(WriteGhostscriptPDFX(folder.Path(), 1, folder / "x3.pdf"));
    Break(folder / "x3.pdf", folder / "in.pdf");
    WritePDFXProfile(folder / "fix.kfp", 1, true);
    const fs::path config = folder / "config";
    const std::map<std::string, std::optional<std::string>> env = {{"XDG_CONFIG_HOME", config.string()}};

    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library_Version(library, &major, &minor, &patch);
    FT_Done_FreeType(library);
    const std::string ending =
        "-ft" + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch) + ".facts";

    std::vector<std::vector<std::string>> fonts;  // pdffonts' view of each saved file
    for (const char* run : {"fresh", "kept"}) {
        const Job fixed = RunItemsJob(folder, "in.pdf", folder / "fix.kfp", run, env);
        ASSERT_EQ(fixed.process.exitCode, 0) << run << ": " << fixed.process.err;
        EXPECT_EQ(fixed.errors, 0) << run << ": " << fixed.process.out;
        ASSERT_FALSE(fixed.saved.empty()) << run << ": " << fixed.process.out;
        EXPECT_TRUE(QpdfCheck(fixed.saved)) << run;
        std::vector<std::string> list;
        for (const PdfFontsEntry& font : PdfFontsList(fixed.saved)) {
            EXPECT_TRUE(font.embedded) << run << ": " << font.name;
            list.push_back(font.name + " " + font.type + " " + font.encoding);
        }
        fonts.push_back(list);

        std::vector<std::string> memos, records;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(config)) {
            const std::string name = entry.path().filename().string();
            if (name.size() > 6 && name.compare(name.size() - 6, 6, ".facts") == 0) memos.push_back(name);
            if (name.rfind("freetype-", 0) == 0) records.push_back(name);
        }
        ASSERT_FALSE(memos.empty()) << run;
        for (const std::string& memo : memos)
            EXPECT_TRUE(memo.size() > ending.size() && memo.compare(memo.size() - ending.size(), ending.size(), ending) == 0)
                << run << ": " << memo << " does not end in " << ending;
#ifdef TARVEX_WORKER_STATIC_FREETYPE
        EXPECT_TRUE(records.empty()) << run << ": " << records.front();
#else
        EXPECT_EQ(records.size(), 1u) << run;
#endif
    }
    EXPECT_EQ(fonts[0], fonts[1]);
}

TEST_F(PDFXCompliancyJob, TheSamplePDFX4ProfileMakesAPDFX4File) {
    RequireTools("gs", "qpdf", "pdfinfo");
    ASSERT_TRUE(WriteGhostscriptPDFX(folder.Path(), 1, folder / "x3.pdf"));
    const fs::path profile = fs::path(TARVEX_SOURCE_DIR) / "examples" / "profiles" / "PDFX-4.kfp";
    const Job job = RunItemsJob(folder, "x3.pdf", profile, "x4");
    ASSERT_NO_FATAL_FAILURE(ItemsJob::ExpectErrors(job, 0));
    EXPECT_NE(job.process.out.find("NrCritialFailures 0"), std::string::npos) << job.process.out;
    ASSERT_FALSE(job.saved.empty()) << job.process.out;
    EXPECT_NE(job.saved.string().find("TarvexOK"), std::string::npos) << job.process.out;
    EXPECT_TRUE(QpdfCheck(job.saved));
    EXPECT_EQ(PdfInfoValue(job.saved, "GTS_PDFXVersion", "-custom"), "PDF/X-4");
}

// How a copy of the ghostscript file paints over its CMYK art.
enum class Over {
    kRGB,            // a red rectangle in DeviceRGB
    kRGBImage,       // an image in DeviceRGB
    kRGBWithDefault, // a red rectangle in DeviceRGB, the page's DefaultRGB an ICC-based sRGB space
    kGray,           // a gray rectangle in DeviceGray
};

// The ghostscript file with something painted over its CMYK art.
void AddRGB(const fs::path& in, const fs::path& out, Over over = Over::kRGB) {
    QPDF pdf;
    pdf.processFile(in.string().c_str());
    QPDFObjectHandle page = QPDFPageDocumentHelper(pdf).getAllPages().at(0).getObjectHandle();
    QPDFObjectHandle resources = page.getKey("/Resources");
    std::string content = "1 0 0 rg 250 40 100 100 re f\n";
    if (over == Over::kGray) content = "0.5 g 250 40 100 100 re f\n";
    if (over == Over::kRGBImage) {
        QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf, std::string("\xff\x00\x00", 3));
        image.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        image.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
        image.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(1));
        image.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(1));
        image.getDict().replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
        image.getDict().replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
        if (!resources.getKey("/XObject").isDictionary())
            resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
        resources.getKey("/XObject").replaceKey("/ImRGB", image);
        content = "q 100 0 0 100 250 40 cm /ImRGB Do Q\n";
    }
    if (over == Over::kRGBWithDefault) {
        QPDFObjectHandle profile = QPDFObjectHandle::newStream(&pdf, SRGBProfileBytes());
        profile.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(3));
        QPDFObjectHandle icc = QPDFObjectHandle::newArray();
        icc.appendItem(QPDFObjectHandle::newName("/ICCBased"));
        icc.appendItem(profile);
        if (!resources.getKey("/ColorSpace").isDictionary())
            resources.replaceKey("/ColorSpace", QPDFObjectHandle::newDictionary());
        resources.getKey("/ColorSpace").replaceKey("/DefaultRGB", icc);
    }
    QPDFPageObjectHelper(page).addPageContents(QPDFObjectHandle::newStream(&pdf, content), false);
    QPDFWriter writer(pdf, out.string().c_str());
    writer.write();
}

// How often a name occurs in qpdf's uncompressed view of a file.
size_t CountInQDF(const fs::path& file, const std::string& name) {
    const std::string qdf = RunProgram("/usr/bin/qpdf", {"--qdf", "--object-streams=disable", file.string(), "-"}).out;
    size_t count = 0;
    for (size_t at = qdf.find(name); at != std::string::npos; at = qdf.find(name, at + 1)) ++count;
    return count;
}

// Device RGB on a CMYK output intent: the PDF/X-4 and PDF/X-3 checks report it (as the
// PDF/X-1a check does); the sample PDF/X-4 profile gives the page a DefaultRGB space, accepts
// it and routes the file OK, and gives a file without RGB none.
TEST_F(PDFXCompliancyJob, DeviceRGBOnACMYKIntentIsReportedAndTheSampleProfileMendsIt) {
    RequireTools("gs", "qpdf");
    ASSERT_TRUE(WriteGhostscriptPDFX(folder.Path(), 1, folder / "x3.pdf"));
    ASSERT_TRUE(WriteGhostscriptPDFX(folder.Path(), 0, folder / "x1a.pdf"));
    AddRGB(folder / "x3.pdf", folder / "rgb.pdf");
    AddRGB(folder / "x3.pdf", folder / "rgb-image.pdf", Over::kRGBImage);
    AddRGB(folder / "x3.pdf", folder / "rgb-default.pdf", Over::kRGBWithDefault);
    AddRGB(folder / "x3.pdf", folder / "gray.pdf", Over::kGray);
    AddRGB(folder / "x1a.pdf", folder / "x1a-rgb.pdf");
    AddRGB(folder / "x1a.pdf", folder / "x1a-rgb-image.pdf", Over::kRGBImage);
    AddRGB(folder / "x1a.pdf", folder / "x1a-gray.pdf", Over::kGray);
    // The gs file is no PDF/X-4 file in other ways: the device-colour finding is looked for.
    // PDF/X-3 and PDF/X-4 allow device colour of the output intent's model (DeviceGray on a
    // CMYK intent too) and device colour a default space replaces; PDF/X-1a allows CMYK and
    // gray only.
    const std::string device = "Device colour of a colour model the output intent does not allow";
    const struct Case {
        const char* name;
        long version;
        const char* file;
        std::string finding;
        bool found;
    } checks[] = {
        {"X-4 clean", 4, "x3.pdf", device, false},
        {"X-4 RGB", 4, "rgb.pdf", device, true},
        {"X-4 RGB image", 4, "rgb-image.pdf", device, true},
        {"X-4 RGB replaced by DefaultRGB", 4, "rgb-default.pdf", device, false},
        {"X-4 gray", 4, "gray.pdf", device, false},
        {"X-3 clean", 1, "x3.pdf", device, false},
        {"X-3 RGB", 1, "rgb.pdf", device, true},
        {"X-3 RGB image", 1, "rgb-image.pdf", device, true},
        {"X-3 RGB replaced by DefaultRGB", 1, "rgb-default.pdf", device, false},
        {"X-3 gray", 1, "gray.pdf", device, false},
        {"X-1a clean", 0, "x1a.pdf", "RGB used", false},
        {"X-1a gray", 0, "x1a-gray.pdf", "RGB used", false},
        {"X-1a RGB", 0, "x1a-rgb.pdf", "RGB used", true},
        {"X-1a RGB image", 0, "x1a-rgb-image.pdf", "RGB used", true},
        {"X-1a RGB of the X-3 file", 0, "rgb.pdf", "RGB used", true},
    };
    for (const Case& c : checks) {
        SCOPED_TRACE(c.name);
        const fs::path profile = folder / ("check" + std::to_string(c.version) + ".kfp");
        if (!fs::exists(profile)) WritePDFXProfile(profile, c.version, false);
        const Job job = RunItemsJob(folder, c.file, profile, std::string("check-") + std::to_string(c.version) + c.file);
        EXPECT_EQ(job.process.out.find("LogError " + c.finding) != std::string::npos, c.found) << job.process.out;
    }

    const fs::path sample = fs::path(TARVEX_SOURCE_DIR) / "examples" / "profiles" / "PDFX-4.kfp";
    const struct FixCase {
        const char* name;
        const char* file;
        size_t defaultRGB;
    } fixes[] = {{"RGB painted", "rgb.pdf", 1}, {"no RGB painted", "x3.pdf", 0}};
    for (const FixCase& c : fixes) {
        SCOPED_TRACE(c.name);
        const Job job = RunItemsJob(folder, c.file, sample, std::string("x4-") + c.file);
        EXPECT_EQ(job.errors, 0) << job.process.out;
        ASSERT_FALSE(job.saved.empty()) << job.process.out;
        EXPECT_NE(job.saved.string().find("TarvexOK"), std::string::npos) << job.process.out;
        EXPECT_TRUE(QpdfCheck(job.saved));
        EXPECT_EQ(CountInQDF(job.saved, "/DefaultRGB"), c.defaultRGB);
    }
}

}  // namespace
