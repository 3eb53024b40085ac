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
#include "ItemStandardsOnFiles.h"
#include "../items/standards/StandardsItemsTestSupport.h"

namespace {
namespace TARVEX_UNITY_ID {

using Ids = std::multiset<int32_t>;

class PDFAVerdicts : public PDFAFilesTest {
protected:
    // The findings of the current-format item's check programme of the version.
    Ids ItemFindings(long version, const std::string& path) {
        const std::vector<int32_t> ids = ItemCheck(version, path);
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
};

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
    AddPDFAPageContent(q, "/XObject", "/Im9", image, "q 40 0 0 40 400 400 cm /Im9 Do Q\n");
}

enum class Agreement {
    kSame,      // the same findings
    kOnlyItem,  // the item finds more: its rule is stricter
};

TEST_F(PDFAVerdicts, SectionAndItemJudgeFilesAlike) {
    RequireTools("gs", "qpdf");
    struct Case {
        const char* name;
        int part;
        PDFAEdit edit;  // none: the good file; "Encrypted" is made by qpdf
        bool conforms;  // the item's verdict on the version -b of the part
        Agreement agreement;
    };
    const std::vector<Case> cases = {
        {"Good", 1, nullptr, true, Agreement::kSame},
        {"Good", 2, nullptr, true, Agreement::kSame},
        {"NoMetadata", 2, RemovePDFAMetadata, false, Agreement::kSame},
        {"NoOutputIntent", 1, RemovePDFAOutputIntents, false, Agreement::kSame},
        {"JavaScript", 2, AddPDFAJavaScriptAction, false, Agreement::kSame},
        {"LaunchAction", 1, AddPDFALaunchAction, false, Agreement::kSame},
        {"Transparency", 1, AddPDFATransparency, false, Agreement::kSame},
        {"FontNotEmbedded", 2, AddPDFAUnembeddedFont, false, Agreement::kSame},
        {"LZWContent", 2, AddPDFALzwContent, false, Agreement::kSame},
        {"Encrypted", 2, nullptr, false, Agreement::kSame},
        // A named action other than the page-navigation ones: no part allows it, under the
        // version-2 profile as under the item.
        {"PrintNamedAction", 2,
         [](QPDF& q) { q.getRoot().replaceKey("/OpenAction", QPDFObjectHandle::parse("<< /S /Named /N /Print >>")); },
         false, Agreement::kSame},
        // Image filters: LZW is forbidden by both parts, Flate and no filter are allowed.
        {"FlateImage", 2, [](QPDF& q) { AddImage(q, "/FlateDecode"); }, true, Agreement::kSame},
        {"UnfilteredImage", 2, [](QPDF& q) { AddImage(q, ""); }, true, Agreement::kSame},
        {"LZWImagePart1", 1, [](QPDF& q) { AddImage(q, "/LZWDecode"); }, false, Agreement::kSame},
        {"LZWImagePart2", 2, [](QPDF& q) { AddImage(q, "/LZWDecode"); }, false, Agreement::kSame},
        // Compressed object streams (a qpdf rewrite): PDF/A-1 forbids them, PDF/A-2 allows them.
        {"ObjectStreams", 1, nullptr, false, Agreement::kSame},
        {"ObjectStreams", 2, nullptr, true, Agreement::kSame},
    };
    for (const Case& c : cases) {
        const std::string& good = Good(c.part);
        std::string file = good;
        if (std::string(c.name) == "Encrypted") {
            file = EncryptedPDFACopy(fDir, good, c.name);
        } else if (std::string(c.name) == "ObjectStreams") {
            file = ObjectStreamPDFACopy(fDir, good, std::string(c.name) + std::to_string(c.part));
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
                EXPECT_EQ(item.empty(), c.conforms) << DescribeIds(item);
            }
            switch (c.agreement) {
                case Agreement::kSame:
                    EXPECT_EQ(legacy, item) << "section" << DescribeIds(legacy) << ", item" << DescribeIds(item);
                    break;
                case Agreement::kOnlyItem:
                    EXPECT_TRUE(std::includes(item.begin(), item.end(), legacy.begin(), legacy.end()));
                    EXPECT_GT(item.size(), legacy.size()) << DescribeIds(item);
                    break;
            }
        }
    }
}

// With its fixes on, the section repairs what it can: the saved file passes qpdf, and the
// section's checks then find no more than they find in the good file.
TEST_F(PDFAVerdicts, SectionFixesRepairFiles) {
    RequireTools("gs", "qpdf", "pdffonts");
    const std::vector<PDFAFault> cases = {
        {"NoMetadata", 2, RemovePDFAMetadata},    {"JavaScript", 2, AddPDFAJavaScriptAction},
        {"LaunchAction", 1, AddPDFALaunchAction}, {"FontNotEmbedded", 2, AddPDFAUnembeddedFont},
        {"LZWContent", 2, AddPDFALzwContent},
    };
    for (const PDFAFault& c : cases) {
        SCOPED_TRACE(c.name);
        const long version = c.part == 1 ? GOPDFXSupport::kPDFA1b : GOPDFXSupport::kPDFA2b;
        const std::string& good = Good(c.part);
        const std::string broken = Broken(good, c.name, c.edit);
        ASSERT_FALSE(LegacyFindings(version, broken).empty());
        const std::string fixed = Path(std::string(c.name) + "-fixed.pdf");
        LegacyFindings(version, broken, true, fixed);
        EXPECT_TRUE(QpdfCheck(fixed));
        const Ids after = LegacyFindings(version, fixed), before = LegacyFindings(version, good);
        EXPECT_TRUE(std::includes(before.begin(), before.end(), after.begin(), after.end()))
            << "after the fix" << DescribeIds(after) << ", good file" << DescribeIds(before);
        if (std::string(c.name) == "FontNotEmbedded") ExpectTwoFontsEmbedded(fixed);
        if (std::string(c.name) == "LZWContent") ExpectNoLzwLeft(fixed);
    }
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
