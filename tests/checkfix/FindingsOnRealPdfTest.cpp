#include <set>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <sstream>

#include "GFResourceFolders.h"
#include "GODocument.h"
#include "GOContent.h"
#include "GOImage.h"
#include "GOVActor.h"
#include "GOVActionsLayer.h"
#include "GOVDocModelAccess.h"
#include "GOVFontVisitors.h"
#include "GOVImageVisitors.h"
#include "GOVInformFilterFormatCompr.h"
#include "GOVReportContext.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GOVTable.h"
#include "GOVXMPSchemaVisitors.h"
#include "GOVPDFXVersionKey.h"
#include "GPathName.h"
#include "GrLoggedValues.h"
#include "GrObjectID.h"
#include "GrRecordConfiguration.h"
#include "FixRunSupport.h"
#include "GrReportDatabase.h"
#include "PdfBuilder.h"
#include "SamplePdf.h"
#include "ProcessSupport.h"
#include "OutsideJudges.h"

namespace {

struct Finding {
    uint32_t configuration;
    int32_t stringID;
    int32_t idType;
    int32_t objectIndex;
    int32_t page;
    bool hasBox;
    GRect box;
    const GrLoggedValues* values;
};

std::vector<Finding> Collect(const GrReportDatabase& db) {
    std::vector<Finding> out;
    for (size_t i = 0; i < db.GetNumLogs(); ++i) {
        const auto& e = db.GetLog(i);
        const GrObjectID& id = e.values->GetObjectID();
        int32_t index = -1;
        if (id.GetType() == GrObjectID::eContentObject)
            index = static_cast<const GrContentObjectID&>(id).GetObjectIndex();
        out.push_back({e.configuration->GetNumber(), e.configuration->GetContext().GetStringID(), id.GetType(), index,
                       e.values->GetPageIndex(), e.values->HasBBox(), e.values->GetBBox(), e.values.get()});
    }
    return out;
}

class FindingsOnRealPdf : public CheckfixFileTest {
protected:
    void SetUp() override {
        CheckfixFileTest::SetUp();
        fPath = MakeSamplePdf(::testing::TempDir());
        fDoc = std::make_unique<GODocument>(GPathName(fPath));
    }

    // Runs a table over the sample and gives the findings.
    std::vector<Finding> Run(GOVTable& table) {
        GOVDocModelAccess access(*fDoc);
        GOVRun run(table, access, GOVScope(), &fDatabase);
        run.Execute();
        EXPECT_EQ(access.GetNumInterpretedPages(), 2) << "each page is parsed once";
        return Collect(fDatabase);
    }

    std::string fPath;
    std::unique_ptr<GODocument> fDoc;
    GrReportDatabase fDatabase;
};

TEST_F(FindingsOnRealPdf, FontCheckFindsTheTextObjectsOfFontsThatAreNotEmbedded) {
    RequireTools("pdffonts", "pdftotext");
    GOVTable table;
    table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    table.Append(new GOVSelectFontEmbedded(false));
    table.Append(new GOVCheckFontEmbedded(true, false));
    std::vector<Finding> found = Run(table);

    // pdffonts: both fonts, neither embedded.
    std::set<std::string> listed;
    for (const PdfFontsEntry& font : PdfFontsList(fPath)) {
        EXPECT_EQ(font.type, "Type 1") << font.name;
        EXPECT_FALSE(font.embedded) << font.name;
        listed.insert(font.name);
    }
    EXPECT_EQ(listed, (std::set<std::string>{"Helvetica", "Times-Roman"}));

    ASSERT_EQ(found.size(), 2u);
    const char* names[] = {"Helvetica", "Times-Roman"};
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(found[size_t(p)].page, p);
        EXPECT_EQ(found[size_t(p)].idType, GrObjectID::eContentObject);
        EXPECT_EQ(found[size_t(p)].objectIndex, 0);  // the text is the first object of each page
        EXPECT_EQ(found[size_t(p)].values->GetValue("FontName")->GetString(), GString(names[p]));
        EXPECT_FALSE(found[size_t(p)].values->GetValue("IsEmbedded")->GetBool());
        ASSERT_TRUE(found[size_t(p)].hasBox);
    }

    // pdftotext -bbox: the words' boxes (top-left origin) against the text objects' boxes.
    const std::string html = RunTestCommand("pdftotext -bbox " + ShellQuote(fPath) + " -").output;
    std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::regex page(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
    std::vector<double> heights;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), page); it != std::sregex_iterator(); ++it)
        heights.push_back(std::stod((*it)[2]));
    ASSERT_EQ(heights.size(), 2u);
    // Words in order: Hello, World (page 1), Second, page (page 2).
    std::vector<std::array<double, 4>> words;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
        words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    ASSERT_EQ(words.size(), 4u) << html;
    for (int p = 0; p < 2; ++p) {
        const auto& first = words[size_t(2 * p)];
        const auto& last = words[size_t(2 * p + 1)];
        const GRect& box = found[size_t(p)].box;
        const double h = heights[size_t(p)];
        EXPECT_NEAR(box.left, first[0], 1.0) << "page " << p;
        EXPECT_NEAR(box.right, last[2], 1.0) << "page " << p;
        // Vertically the tool uses the fonts' ascent and descent, the object model the full
        // glyph box of the font: the tool's box lies within ours, and ours is about one
        // font size tall (12 and 24 pt).
        EXPECT_GE(box.top, h - first[1] - 0.5) << "page " << p;
        EXPECT_LE(box.bottom, h - first[3] + 0.5) << "page " << p;
        const double size = p == 0 ? 12 : 24;
        EXPECT_LT(box.Height(), 1.4 * size) << "page " << p;
        EXPECT_GT(box.Height(), 0.9 * size) << "page " << p;
    }
}

TEST_F(FindingsOnRealPdf, ResolutionCheckAndFilterInformAgreeWithPdfimages) {
    RequireTools("pdfimages");
    GOVTable table;
    table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    table.Append(new GOVSetReportContext(4309741L));
    table.Append(Logging(new GOVInformFilterFormatCompr));
    table.Append(new GOVResetReportContext);
    table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    table.Append(new GOVSelectType(GOImageInterface::GetClassType()));
    table.Append(new GOVSetReportContext(4309740L));
    table.Append(new GOVCheckImageResolution(0, GOVCheckImageResolution::kBelow, 150));
    table.Append(new GOVResetReportContext);
    std::vector<Finding> found = Run(table);

    const std::vector<PdfImagesListEntry> rows = PdfImagesList(fPath);
    ASSERT_EQ(rows.size(), 2u);

    // Image informs: one per image, on the image's page, naming the image's position.
    std::vector<Finding> informs, doc, checks;
    for (const Finding& f : found) {
        if (f.idType == GrObjectID::eDocument)
            doc.push_back(f);
        else if (f.values->GetValue("EffectiveResolution"))
            checks.push_back(f);
        else
            informs.push_back(f);
    }
    ASSERT_EQ(informs.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(informs[i].page + 1, rows[i].page);
        const GrValue* filters = informs[i].values->GetValue("FilterTypes");
        ASSERT_TRUE(filters);
        const bool flate = !filters->GetList().empty() && filters->GetList()[0].GetName() == GName("FlateDecode");
        EXPECT_EQ(flate, i == 1);
        EXPECT_EQ(informs[i].values->GetValue("IsCompressed")->GetBool(), i == 1);
        EXPECT_EQ(rows[i].enc, "image");  // pdfimages names raw and Flate data alike
    }
    // Page 2's image sits in a form: object 1 is the form, object 2 the image in it.
    EXPECT_EQ(informs[0].objectIndex, 1);
    EXPECT_EQ(informs[1].objectIndex, 2);
    ASSERT_EQ(doc.size(), 1u);
    EXPECT_EQ(doc[0].page, -1);
    // The aggregate logged at the end of the run keeps the context its visitor ran in.
    EXPECT_EQ(doc[0].values->GetReportContext(), 4309741);
    EXPECT_EQ(informs[0].values->GetReportContext(), 4309741);
    EXPECT_FALSE(doc[0].values->GetValue("IsCompressed")->GetBool());  // the content streams are not
    EXPECT_EQ(doc[0].values->GetValue("DataFormat")->GetString(), GString("Binary"));

    // The resolution check: only the first image lies below 150 ppi.
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].page, 0);
    EXPECT_EQ(checks[0].objectIndex, 1);
    EXPECT_LT(rows[0].xPpi, 150);
    EXPECT_GE(rows[1].xPpi, 150);
    const auto& res = checks[0].values->GetValue("EffectiveResolution")->GetList();
    ASSERT_EQ(res.size(), 2u);
    EXPECT_NEAR(res[0].GetReal(), rows[0].xPpi, 0.5);
    EXPECT_NEAR(res[1].GetReal(), rows[0].yPpi, 0.5);
    ASSERT_TRUE(checks[0].hasBox);
    EXPECT_NEAR(checks[0].box.left, 72, 0.01);
    EXPECT_NEAR(checks[0].box.bottom, 500, 0.01);
    EXPECT_NEAR(checks[0].box.right, 172, 0.01);
    EXPECT_NEAR(checks[0].box.top, 600, 0.01);
    // The finding carries the report context the table bracketed it with.
    EXPECT_EQ(checks[0].values->GetReportContext(), 4309740);
}

TEST_F(FindingsOnRealPdf, ARestrictionToTheFirstPageKeepsFindingsThere) {
    GOVTable table;
    table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    table.Append(new GOVSelectFontEmbedded(false));
    table.Append(new GOVSelectObjects(std::vector<GOVObjectRef>{GOVObjectRef::Content(0, 0)}));
    table.Append(new GOVSelectOperator(GOVSelectOperator::kIntersection));
    table.Append(new GOVCheckFontEmbedded(true, false));
    std::vector<Finding> found = Run(table);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].page, 0);
}

}  // namespace

// The fixes that write a standard's identification declare that they change nothing a page's
// content is read from (so the run keeps what it read of the pages without making sure):
// every page's fingerprint is the same after them, and the identification is written.
TEST_F(FindingsOnRealPdf, IdentificationFixesChangeNothingAPageIsReadFrom) {
    const long pages = fDoc->GetNumPages();
    std::vector<uint64_t> before;
    for (long p = 0; p < pages; ++p)
        before.push_back(GOVDocModelAccess::PageContentInputs(fDoc->GetPage(p)->GetPageDict().GetHandle()));
    GOVTable table;
    table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    table.Append(new GOVCheckFontEmbedded(true, false));
    GOVisitorBase* fixes[] = {new GOVChangePDFAVersionKey(GOPDFXSupport::kPDFA2b),
                              new GOVChangePDFXVersionKey(GOPDFXSupport::kPDFX4)};
    for (GOVisitorBase* fix : fixes) {
        EXPECT_TRUE(fix->ChangesNoPageContent());
        table.Append(fix);
    }
    table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    table.Append(new GOVCheckFontEmbedded(true, false));
    Run(table);
    for (long p = 0; p < pages; ++p)
        EXPECT_EQ(GOVDocModelAccess::PageContentInputs(fDoc->GetPage(p)->GetPageDict().GetHandle()), before[size_t(p)]);
    const std::string xmp = fDoc->GetXMPMetadata().Str();
    EXPECT_NE(xmp.find("pdfaid"), std::string::npos) << xmp;
    EXPECT_NE(xmp.find("GTS_PDFXVersion"), std::string::npos) << xmp;
}
