// What the fixes of the PDF-standards items ask of two visitors beyond their usual work: the
// transfer removal of the standard purposes takes every transfer entry out of the file, and
// the alternate-to-CMYK conversion also runs after a selection of page contents only.
#include <filesystem>
#include <string>
#include <vector>

#include "FixRunSupport.h"
#include "GOVAnnotAppearanceSelection.h"
#include "GOVAnnotationVisitors.h"
#include "GOVRenderingParameterVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GOVSpotNameVisitors.h"
#include "GOVTable.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"

namespace {

// Every test here has qpdf judge the files.
class StandardsPurposeVisitors : public FixRunTest {
protected:
    void SetUp() override {
        FixRunTest::SetUp();
        RequireTools("qpdf");
    }
    std::string Output(const std::string& name) {
        return (std::filesystem::path(::testing::TempDir()) / name).string();
    }
    // Runs the transfer removal of the purpose over everything in the input into the output
    // named `name`, which qpdf must find sound; the output's path.
    std::string RemoveTransfers(const std::string& input, long purpose, const std::string& name) {
        GOVTable table;
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        table.Append(new GOVChangeRemoveTR(purpose));
        const std::string output = Output(name);
        Run(input, table, output);
        EXPECT_TRUE(QpdfCheck(output));
        return output;
    }
};

// How often qpdf's JSON of the file holds the text.
size_t CountInJson(const std::string& path, const std::string& text) {
    const std::string json = RunTestCommand("qpdf --json --json-key=qpdf " + ShellQuote(path)).output;
    size_t count = 0;
    for (size_t at = json.find(text); at != std::string::npos; at = json.find(text, at + 1)) ++count;
    return count;
}

// A fill under a transfer function, a fill under the identity transfer, a graphic state with
// a transfer that nothing uses, and a form whose own graphic state has a transfer.
std::string TransferPdf(PdfBuilder& pdf) {
    const int curve = pdf.AddObject("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 0.5 >>");
    const std::string tr = std::to_string(curve) + " 0 R";
    const int form = pdf.AddStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources << /ExtGState << "
        "/F << /TR " +
            tr + " >> >> >>",
        "/F gs 0.4 g 120 120 40 40 re f\n");
    pdf.AddPage("/MediaBox [0 0 200 200] /Resources << /ExtGState << /T << /TR " + tr +
                    " >> /I << /TR /Identity >> /U << /TR2 " + tr + " >> >> /XObject << /Fm " + std::to_string(form) +
                    " 0 R >> >>",
                "q /T gs 0.5 g 10 10 40 40 re f Q q /I gs 0.3 g 60 10 40 40 re f Q /Fm Do\n");
    return "standards-transfer.pdf";
}

TEST_F(StandardsPurposeVisitors, StandardTransferRemovalLeavesOnlyTheDeviceDefault) {
    const std::string input = WriteBuilt(TransferPdf);
    ASSERT_EQ(CountInJson(input, "\"/TR\""), 3u);
    // The usual removal, then the two standards' purposes.
    for (long purpose : {GOVTransferSupport::kAllObjects, GOVTransferSupport::kStandardEarlierRules,
                         GOVTransferSupport::kStandardLaterRules}) {
        SCOPED_TRACE(purpose);
        const std::string output =
            RemoveTransfers(input, purpose, "standards-transfer-" + std::to_string(purpose) + ".pdf");
        if (purpose != GOVTransferSupport::kAllObjects) {
            // No transfer entry but the device default anywhere, used or not.
            EXPECT_EQ(CountInJson(output, "\"/TR\""), 0u);
            EXPECT_EQ(CountInJson(output, "\"/TR2\": \"/Identity\""), 0u);
            EXPECT_EQ(CountInJson(output, "\"/TR2\": \"/Default\""), CountInJson(output, "\"/TR2\""));
        } else {
            // The usual removal changes what the content uses; the rewritten page and form
            // drop the graphic states their content no longer names, the unused one included.
            EXPECT_EQ(CountInJson(output, "\"/TR\""), 0u);
        }
    }
}

// Page resources whose /XObject entry is the resource dictionary itself, and an annotation
// whose appearance dictionary holds itself: the standards' transfer removal reaches every
// dictionary once and ends.
std::string SelfHoldingResourcesPdf(PdfBuilder& pdf) {
    const int resources = pdf.ReserveObject();
    const int states = pdf.ReserveObject();
    const std::string self = std::to_string(resources) + " 0 R";
    pdf.SetObject(resources, "<< /ExtGState << /T << /TR /Identity >> >> /XObject " + self + " >>");
    pdf.SetObject(states, "<< /Off " + std::to_string(states) + " 0 R >>");
    pdf.AddPage("/MediaBox [0 0 200 200] /Resources " + self +
                    " /Annots [<< /Type /Annot /Subtype /Square /Rect [10 10 50 50] /F 4 /AP << /N " +
                    std::to_string(states) + " 0 R >> >>]",
                "q /T gs 0.5 g 10 10 40 40 re f Q\n");
    return "standards-transfer-self-holding.pdf";
}

TEST_F(StandardsPurposeVisitors, StandardTransferRemovalEndsOnResourcesThatHoldThemselves) {
    const std::string input = WriteBuilt(SelfHoldingResourcesPdf);
    ASSERT_EQ(CountInJson(input, "\"/TR\""), 1u);
    for (long purpose : {GOVTransferSupport::kStandardEarlierRules, GOVTransferSupport::kStandardLaterRules}) {
        SCOPED_TRACE(purpose);
        const std::string output =
            RemoveTransfers(input, purpose, "standards-transfer-self-holding-" + std::to_string(purpose) + ".pdf");
        EXPECT_EQ(CountInJson(output, "\"/TR\""), 0u);
    }
}

// A spot colour with an RGB alternate painted on the page.
std::string SpotPdf(PdfBuilder& pdf) {
    const int tint = pdf.AddObject("<< /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0.8 0.1 0.3] /N 1 >>");
    pdf.AddPage("/MediaBox [0 0 200 200] /Resources << /ColorSpace << /S [/Separation /Rubine /DeviceRGB " +
                    std::to_string(tint) + " 0 R] >> >>",
                "/S cs 0.7 scn 10 10 80 80 re f\n");
    return "standards-spot.pdf";
}

TEST_F(StandardsPurposeVisitors, AlternateConversionRunsAfterAContentOnlySelection) {
    const std::string input = WriteBuilt(SpotPdf);
    ASSERT_EQ(CountInJson(input, "\"/DeviceRGB\""), 1u);
    struct Case {
        const char* name;
        std::function<void(GOVTable&)> select;
        bool converted;
    } cases[] = {
        {"everything", [](GOVTable& t) { t.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll)); },
         true},
        // The page contents and annotation appearances the standards fixes select.
        {"page contents",
         [](GOVTable& t) {
             t.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
             t.Append(new GOVSelectAnnotation(kGOVAnnotPDFXPrintedAreaTypes));
             t.Append(new GOVSelectOperator(GOVSelectOperator::kComplement));
             t.Append(new GOVSelectAnnotAppearanceContentsFromAnnot(1));
             t.Append(new GOVSelectOperator(GOVSelectOperator::kIntersection));
             t.Append(new GOVSelectOperator(GOVSelectOperator::kIntersection));
         },
         true},
        {"nothing", [](GOVTable& t) { t.Append(new GOVSelectType(GOObjectType())); }, false},
        // A page without annotations: mode 1 takes all of its content, the other modes none.
        {"page contents of a page without annotations",
         [](GOVTable& t) {
             t.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
             t.Append(new GOVSelectAnnotAppearanceContentsFromAnnot(1));
         },
         true},
        {"appearance contents of a page without annotations",
         [](GOVTable& t) {
             t.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
             t.Append(new GOVSelectAnnotAppearanceContentsFromAnnot(0));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GOVTable table;
        c.select(table);
        table.Append(new GOVChangeConvertAltToCMYK(true));
        const std::string output = Output(std::string("standards-spot-") + c.name + ".pdf");
        Run(input, table, output);
        EXPECT_TRUE(QpdfCheck(output));
        EXPECT_EQ(CountInJson(output, "\"/DeviceRGB\""), c.converted ? 0u : 1u);
        EXPECT_EQ(CountInJson(output, "\"/DeviceCMYK\""), c.converted ? 1u : 0u);
    }
}

}  // namespace
