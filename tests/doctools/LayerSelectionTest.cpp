/*
 * Checks which page objects a selection by layer name picks, by running it over a small PDF. The
 * fixture writes that PDF to the test directory; the test opens it anew for each case and runs a
 * two-step table over it: select by layer name, then collect the bounding quads of what is
 * selected. The collector stands second because the quads are the test's only view of the
 * selection. They are compared with the expected boxes one by one, so their order counts too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GODocument.h"
#include "GOVActor.h"
#include "GOVCollectBoundingQuads.h"
#include "GOVSelectContentsByLayerName.h"
#include "GOVTable.h"
#include "PdfBuilder.h"
#include "PdfBuilderTestDir.h"

namespace {

// Three squares: one in layer "QVZL:AnnotatedReport_1", one in layer "Other", one in none;
// an annotation shown by a membership dictionary of the first layer, another without layer.
class LayerSelectionTest : public PdfBuilderTestDir {
protected:
    void SetUp() override {
        PdfBuilderTestDir::SetUp();
        PdfBuilder pdf;
        const int report = pdf.AddObject("<< /Type /OCG /Name (QVZL:AnnotatedReport_1) >>");
        const int other = pdf.AddObject("<< /Type /OCG /Name (Other) >>");
        // The annotation at 50 50 reaches the first layer only through this dictionary, so finding
        // it takes the step from OCMD to OCG.
        const int ocmd = pdf.AddObject("<< /Type /OCMD /OCGs [" + std::to_string(report) + " 0 R] >>");
        const int shown = pdf.AddObject("<< /Type /Annot /Subtype /Square /Rect [50 50 60 60] /OC " +
                                        std::to_string(ocmd) + " 0 R >>");
        const int plain = pdf.AddObject("<< /Type /Annot /Subtype /Square /Rect [70 70 80 80] >>");
        pdf.SetCatalogEntries("/OCProperties << /OCGs [" + std::to_string(report) + " 0 R " + std::to_string(other) +
                              " 0 R] /D << /Order [] >> >>");
        // The BDC operators in the content name their layers as R and O, which resolve through
        // these Properties. The last square is drawn after both EMC operators and so belongs to no
        // layer.
        pdf.AddPage("/MediaBox [0 0 100 100] /Resources << /Properties << /R " + std::to_string(report) + " 0 R /O " +
                        std::to_string(other) + " 0 R >> >> /Annots [" + std::to_string(shown) + " 0 R " +
                        std::to_string(plain) + " 0 R]",
                    "/OC /R BDC 0 0 10 10 re f EMC /OC /O BDC 20 20 10 10 re f EMC 40 40 10 10 re f\n");
        fPath = Path("layers.pdf");
        // A fatal failure here keeps the test body from running without its file.
        ASSERT_TRUE(pdf.WriteTo(fPath));
    }
    std::string fPath;
};

TEST_F(LayerSelectionTest, SelectsTheObjectsOfMatchingLayers) {
    struct Case {
        const char* name;
        const char* text;
        bool wholeName, startsWith, ignoreCase, contentOnly;
        // In the order collected: annotations before page content. The content operator re takes a
        // width and height, so 20 20 10 10 is expected as the box 20 20 30 30.
        std::vector<GRect> boxes;
    };
    const Case cases[] = {
        {"prefix, with annotations",
         "QVZL:AnnotatedReport_",
         false,
         true,
         false,
         false,
         {GRect(50, 50, 60, 60), GRect(0, 0, 10, 10)}},
        {"prefix, content only", "QVZL:AnnotatedReport_", false, true, false, true, {GRect(0, 0, 10, 10)}},
        {"a prefix is no whole name", "QVZL:AnnotatedReport_", true, false, false, false, {}},
        {"whole name", "Other", true, false, false, false, {GRect(20, 20, 30, 30)}},
        {"case differs", "other", true, false, false, false, {}},
        {"case ignored", "other", true, false, true, false, {GRect(20, 20, 30, 30)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GODocument document{GPathName(fPath)};
        GTable<GQuadPoint> quads;
        GOVTable table;
        table.Append(
            new GOVSelectContentsByLayerName(GString(c.text), c.wholeName, c.startsWith, c.ignoreCase, c.contentOnly));
        table.Append(new GOVCollectBoundingQuads(quads));
        GOVDefaultActor actor;
        actor.Act(table, document, GOVScope());
        // Fatal on a mismatch, as the loop below indexes quads by the expected count.
        ASSERT_EQ(quads.GetSize(), c.boxes.size());
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            EXPECT_EQ(quads[i].GetBounds(), c.boxes[i]);
            EXPECT_TRUE(quads[i].valid);
        }
    }
}

}  // namespace
