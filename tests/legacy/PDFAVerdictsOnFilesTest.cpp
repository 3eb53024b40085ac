// The PDF/A section of a version-2 profile against the current-format PDF/A item of the
// same version, over ghostscript's PDF/A files and copies of them broken in one point each:
// both give the same verdict and the same findings, except where their rules differ on
// purpose (the action types PDF/A-2 allows).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "DeflateData.h"
#include "FilterData.h"
#include "GFResourceFolders.h"
#include "GFileSystemBase.h"
#include "GOPDFXSupport.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GOVTable.h"
#include "GmProfile.h"
#include "GpetPDFACompliancy.h"
#include "GpetPDFAStandardBuilder.h"
#include "GpetStandardsItems.h"
#include "GpetVisitorList.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "GhostscriptPDFA.h"
#include "VisitorTableRun.h"

namespace {
namespace TARVEX_UNITY_ID {

using Ids = std::multiset<int32_t>;

const char* const kPDFAPage =
    "%!PS\n/Helvetica findfont 24 scalefont setfont 72 700 moveto (Hello PDF/A) show\n"
    "0 0 1 setrgbcolor 72 72 200 100 rectfill 1 0 0 setrgbcolor 300 300 100 100 rectfill showpage\n";

class PDFAVerdicts : public ::testing::Test {
protected:
    void SetUp() override {
        GFileSystemBase::SetSpecialPath(GFileSystemBase::kResourcesFolder,
                                        GPathName(TARVEX_BINARY_DIR "/dat/Resources"));
        if (!std::getenv("QX_PROG_ZELKOR_V161"))
            GFResourceFolders::SetFolder("FontMetrics", GPathName("/usr/share/fonts/type1/urw-base35"));
        GOVActionsLayer::Initialize();
        GOVActor::SetInstance(new GOVDefaultActor);
        GpetRegisterStandardsItems();
        std::string pattern = (std::filesystem::temp_directory_path() / "pdfaverdicts-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        fDir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(fDir, ec);
        GOVActor::SetInstance(nullptr);
        GOVActionsLayer::Finalize();
    }
    std::string Path(const std::string& leaf) const { return (fDir / leaf).string(); }

    // Ghostscript's PDF/A file of the part (1 or 2) with an sRGB output intent.
    std::string Ghostscript(int part) {
        const std::string pdf = MakeGhostscriptPDFA(fDir.string(), part, kPDFAPage);
        EXPECT_FALSE(PdfBuilder::ReadFile(pdf).empty());
        return pdf;
    }

    // A copy of the file changed by the edit, its streams written as the edit left them.
    std::string Broken(const std::string& good, const std::string& name, const std::function<void(QPDF&)>& edit) {
        const std::string out = Path(name + ".pdf");
        WriteEditedPDFACopy(good, out, edit);
        return out;
    }

    // The findings of the current-format item's check programme of the version.
    Ids ItemFindings(long version, const std::string& path) {
        GpetPDFACompliancy item;
        item.SetDefaults();
        item.SetParameter(GpetPDFACompliancy::kVersion, GValue(version));
        GpetVisitorList list;
        item.CreateCheckVisitors(nullptr, list);
        GOVTable table;
        table.Append(VisitorListRelease(list));
        const std::vector<int32_t> ids = RunVisitorTable(table, path);
        return Ids(ids.begin(), ids.end());
    }

    // The findings of the PDF/A section of a version-2 profile of the version (fixes off,
    // findings as errors), its four lists in the driver's order.
    // With fixes, the section's fixes run too (logging) and the result is saved as output.
    Ids LegacyFindings(long version, const std::string& path, bool withFixes = false, const std::string& output = "") {
        GmProfile profile;
        profile.SetVersion(2, 15);
        for (long key : {1035L, 40200L, 40201L}) profile.Put(key, GString("1"));
        if (withFixes)
            for (long key : {40203L, 2001L}) profile.Put(key, GString("1"));
        profile.Put(40202, GString(std::to_string(version).c_str()));
        GpetVisitorList checks, fixes, finalFixes, finalChecks;
        BuildPDFAVisitors(checks, fixes, finalFixes, finalChecks, profile);
        GOVTable table;
        for (GpetVisitorList* list : {&fixes, &checks, &finalFixes, &finalChecks})
            table.Append(VisitorListRelease(*list));
        const std::vector<int32_t> ids = RunVisitorTable(table, path, output);
        return Ids(ids.begin(), ids.end());
    }

    std::filesystem::path fDir;
};

std::string Describe(const Ids& ids) {
    std::string text;
    for (int32_t id : ids) text += " " + std::to_string(id);
    return text.empty() ? " (none)" : text;
}

QPDFObjectHandle FirstPage(QPDF& q) {
    return QPDFPageDocumentHelper(q).getAllPages()[0].getObjectHandle();
}

// Adds a resource of the kind to page 1 and content that uses it.
void AddContent(QPDF& q, const std::string& kind, const std::string& name, QPDFObjectHandle resource,
                const std::string& content) {
    QPDFObjectHandle page = FirstPage(q);
    QPDFObjectHandle resources = page.getKey("/Resources");
    if (!kind.empty()) {
        if (!resources.getKey(kind).isDictionary()) resources.replaceKey(kind, QPDFObjectHandle::newDictionary());
        resources.getKey(kind).replaceKey(name, resource);
    }
    page.addPageContents(QPDFObjectHandle::newStream(&q, content), false);
}

// A 4 x 4 DeviceRGB image stored with the filter given (raw samples for "").
void AddImage(QPDF& q, const std::string& filter) {
    const std::string samples(4 * 4 * 3, char(0x80));
    QPDFObjectHandle image = QPDFObjectHandle::newStream(&q);
    image.replaceDict(QPDFObjectHandle::parse(
        "<< /Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>"));
    if (filter == "/FlateDecode")
        image.replaceStreamData(Deflate(samples), QPDFObjectHandle::newName(filter), QPDFObjectHandle::newNull());
    else if (filter == "/LZWDecode")
        image.replaceStreamData(Lzw(samples), QPDFObjectHandle::newName(filter), QPDFObjectHandle::newNull());
    else
        image.replaceStreamData(samples, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    AddContent(q, "/XObject", "/Im9", image, "q 40 0 0 40 400 400 cm /Im9 Do Q\n");
}

enum class Agreement {
    kSame,      // the same findings
    kOnlyItem,  // the item finds more: its rule is stricter
};

// Edits that break a conforming file, shared by the verdict and the repair tables.
void AddUnembeddedFont(QPDF& q) {
    AddContent(q, "/Font", "/FH",
               q.makeIndirectObject(QPDFObjectHandle::parse(
                   "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")),
               "BT /FH 18 Tf 0 g 72 500 Td (Not embedded) Tj ET\n");
}
void AddLzwContent(QPDF& q) {
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&q);
    stream.replaceStreamData(Lzw("q 0 0 1 rg 300 500 40 40 re f Q\n"), QPDFObjectHandle::newName("/LZWDecode"),
                             QPDFObjectHandle::newNull());
    FirstPage(q).addPageContents(stream, false);
}
void AddJavaScriptAction(QPDF& q) {
    q.getRoot().replaceKey("/OpenAction", QPDFObjectHandle::parse("<< /S /JavaScript /JS (app.alert(1)) >>"));
}
void AddLaunchAction(QPDF& q) {
    q.getRoot().replaceKey("/OpenAction", QPDFObjectHandle::parse("<< /S /Launch /F (a) >>"));
}

TEST_F(PDFAVerdicts, SectionAndItemJudgeFilesAlike) {
    RequireTools("gs", "qpdf");
    const std::string good1 = Ghostscript(1), good2 = Ghostscript(2);
    struct Case {
        const char* name;
        int part;
        std::function<void(QPDF&)> edit;  // none: the good file; "Encrypted" is made by qpdf
        bool conforms;                    // the item's verdict on the version -b of the part
        Agreement agreement;
    };
    const std::vector<Case> cases = {
        {"Good", 1, nullptr, true, Agreement::kSame},
        {"Good", 2, nullptr, true, Agreement::kSame},
        {"NoMetadata", 2, [](QPDF& q) { q.getRoot().removeKey("/Metadata"); }, false, Agreement::kSame},
        {"NoOutputIntent", 1, [](QPDF& q) { q.getRoot().removeKey("/OutputIntents"); }, false, Agreement::kSame},
        {"JavaScript", 2, AddJavaScriptAction, false, Agreement::kSame},
        {"LaunchAction", 1, AddLaunchAction, false, Agreement::kSame},
        {"Transparency", 1,
         [](QPDF& q) {
             AddContent(q, "/ExtGState", "/GSA", QPDFObjectHandle::parse("<< /ca 0.5 /CA 0.5 >>"),
                        "q /GSA gs 1 0 0 rg 400 600 50 50 re f Q\n");
         },
         false, Agreement::kSame},
        {"FontNotEmbedded", 2, AddUnembeddedFont, false, Agreement::kSame},
        {"LZWContent", 2, AddLzwContent, false, Agreement::kSame},
        {"Encrypted", 2, nullptr, false, Agreement::kSame},
        // A named action other than the page-navigation ones: PDF/A-2 under the version-2
        // profile allows the obsolete and viewer-specific types (NOP, other named actions,
        // SetState); the item's table of PDF/A-2 types does not.
        {"PrintNamedAction", 2,
         [](QPDF& q) { q.getRoot().replaceKey("/OpenAction", QPDFObjectHandle::parse("<< /S /Named /N /Print >>")); },
         false, Agreement::kOnlyItem},
        // Image filters: LZW is forbidden by both parts, Flate and no filter are allowed.
        {"FlateImage", 2, [](QPDF& q) { AddImage(q, "/FlateDecode"); }, true, Agreement::kSame},
        {"UnfilteredImage", 2, [](QPDF& q) { AddImage(q, ""); }, true, Agreement::kSame},
        {"LZWImagePart1", 1, [](QPDF& q) { AddImage(q, "/LZWDecode"); }, false, Agreement::kSame},
        {"LZWImagePart2", 2, [](QPDF& q) { AddImage(q, "/LZWDecode"); }, false, Agreement::kSame},
    };
    for (const Case& c : cases) {
        const std::string& good = c.part == 1 ? good1 : good2;
        std::string file = good;
        if (std::string(c.name) == "Encrypted") {
            file = Path("Encrypted.pdf");
            RunTestCommand("qpdf --encrypt '' owner 128 --use-aes=y -- " + ShellQuote(good) + " " + ShellQuote(file));
        } else if (c.edit) {
            file = Broken(good, c.name, c.edit);
        }
        // Every version code of the file's part, and one outside the known versions.
        const std::vector<long> versions =
            c.part == 1 ? std::vector<long>{GOPDFXSupport::kPDFA1a, GOPDFXSupport::kPDFA1b, 5}
                        : std::vector<long>{GOPDFXSupport::kPDFA2a, GOPDFXSupport::kPDFA2b, GOPDFXSupport::kPDFA2u, 5};
        for (long version : versions) {
            SCOPED_TRACE(std::string(c.name) + " version " + std::to_string(version));
            const Ids item = ItemFindings(version, file), legacy = LegacyFindings(version, file);
            if (version == GOPDFXSupport::kPDFA1b || version == GOPDFXSupport::kPDFA2b) {
                EXPECT_EQ(item.empty(), c.conforms) << Describe(item);
            }
            switch (c.agreement) {
                case Agreement::kSame:
                    EXPECT_EQ(legacy, item) << "section" << Describe(legacy) << ", item" << Describe(item);
                    break;
                case Agreement::kOnlyItem:
                    EXPECT_TRUE(std::includes(item.begin(), item.end(), legacy.begin(), legacy.end()));
                    EXPECT_GT(item.size(), legacy.size()) << Describe(item);
                    break;
            }
        }
    }
}

// With its fixes on, the section repairs what it can: the saved file passes qpdf, and the
// section's checks then find no more than they find in the good file.
TEST_F(PDFAVerdicts, SectionFixesRepairFiles) {
    RequireTools("gs", "qpdf", "pdffonts");
    const std::string good1 = Ghostscript(1), good2 = Ghostscript(2);
    struct Case {
        const char* name;
        int part;
        std::function<void(QPDF&)> edit;
    };
    const std::vector<Case> cases = {
        {"NoMetadata", 2, [](QPDF& q) { q.getRoot().removeKey("/Metadata"); }},
        {"JavaScript", 2, AddJavaScriptAction},
        {"LaunchAction", 1, AddLaunchAction},
        {"FontNotEmbedded", 2, AddUnembeddedFont},
        {"LZWContent", 2, AddLzwContent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long version = c.part == 1 ? GOPDFXSupport::kPDFA1b : GOPDFXSupport::kPDFA2b;
        const std::string& good = c.part == 1 ? good1 : good2;
        const std::string broken = Broken(good, c.name, c.edit);
        ASSERT_FALSE(LegacyFindings(version, broken).empty());
        const std::string fixed = Path(std::string(c.name) + "-fixed.pdf");
        LegacyFindings(version, broken, true, fixed);
        EXPECT_TRUE(QpdfCheck(fixed));
        const Ids after = LegacyFindings(version, fixed), before = LegacyFindings(version, good);
        EXPECT_TRUE(std::includes(before.begin(), before.end(), after.begin(), after.end()))
            << "after the fix" << Describe(after) << ", good file" << Describe(before);
        if (std::string(c.name) == "FontNotEmbedded") {
            const auto fonts = PdfFontsList(fixed);
            EXPECT_EQ(fonts.size(), 2u);
            for (const PdfFontsEntry& font : fonts) EXPECT_TRUE(font.embedded) << font.name;
        }
        if (std::string(c.name) == "LZWContent") {
            EXPECT_EQ(
                RunTestCommand("qpdf --qdf --object-streams=disable " + ShellQuote(fixed) + " - | grep -c LZW").output,
                "0\n");
        }
    }
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
