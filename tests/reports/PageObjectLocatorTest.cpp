// The report's page locator keeps per page only where each logged object is now; its answers
// must be those of the page's content itself: an element its position and bounding box on the
// page (an empty box for one without extent), an annotation its rectangle, and nothing for an
// object that paints nothing or a position the page never had.
#include <gtest/gtest.h>

#include <vector>

#include "GOAnnotation.h"
#include "GOContent.h"
#include "GOContentInterpreter.h"
#include "GODocument.h"
#include "GOPage.h"
#include "GOPageSignature.h"
#include "GrPageObjectLocator.h"
#include "GrReportDatabase.h"
#include "PdfBuilder.h"
#include "PdfBuilderTestDir.h"

namespace {

class PageObjectLocatorTest : public PdfBuilderTestDir {};

TEST_F(PageObjectLocatorTest, AnswersAreThoseOfThePageContent) {
    PdfBuilder pdf;
    const std::string page =
        "/MediaBox [0 0 300 300] /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> "
        ">> >> /Annots [<< /Type /Annot /Subtype /Square /Rect [100 100 150 140] /F 4 >>]";
    const std::string content =
        "q 2 0 0 2 10 10 cm 0 0 20 20 re f Q /Tag MP BT /F1 10 Tf 50 60 Td (Ab) Tj ET "
        "0 0 0 0 re f 1 w 5 5 m 30 40 l S";
    pdf.AddPage(page, content);
    pdf.AddPage("/MediaBox [0 0 300 300]", "0 0 10 10 re f");
    ASSERT_TRUE(pdf.WriteTo(Path("doc.pdf")));
    GODocument document{GPathName(Path("doc.pdf"))};

    // The findings kept the signature of page 0 as it is; page 1 has none.
    GOContentInterpreter interpreter;
    const std::unique_ptr<GOPageContent> now =
        interpreter.InterpretPage(document.GetPage(0)->GetPageDict().GetHandle());
    std::vector<GRect> annotations;
    for (const GOAnnotation& a : document.GetPage(0)->GetAnnotations()) annotations.push_back(a.GetRect());
    ASSERT_EQ(annotations.size(), 1u);
    GrReportDatabase database;
    GrRDBSliceDoc slice(database, 1, GString("doc.pdf"));
    slice.GetOrCreateSliceForPage(0).SetLinkedPageSignature(GOPageSignature(*now, annotations).Serialize());

    std::vector<GOContentObject*> objects;
    now->Flatten(objects);
    ASSERT_EQ(objects.size(), 5u);
    GrPageObjectLocator locator(&document, &slice);
    const GRect untouched(1, 2, 3, 4);
    for (long recorded = -1; recorded < long(objects.size() + annotations.size()) + 2; ++recorded) {
        SCOPED_TRACE(recorded);
        long present = -1;
        GRect box = untouched;
        const bool placed = locator.LocateContentObject(0, int32_t(recorded), present, box);
        if (recorded >= 0 && size_t(recorded) < objects.size()) {
            const GOContentObject& object = *objects[size_t(recorded)];
            if (object.GetObjectType().Intersects(GOElement::GetClassType())) {
                EXPECT_TRUE(placed);
                EXPECT_EQ(present, recorded);
                EXPECT_EQ(box, object.GetBoundingBox(1));
            } else {
                EXPECT_FALSE(placed);
                EXPECT_EQ(present, -1);
                EXPECT_EQ(box, untouched);
            }
        } else if (recorded >= 0 && size_t(recorded) < objects.size() + annotations.size()) {
            EXPECT_TRUE(placed);
            EXPECT_EQ(present, recorded);
            EXPECT_EQ(box, annotations[size_t(recorded) - objects.size()]);
        } else {
            EXPECT_FALSE(placed);
            EXPECT_EQ(present, -1);
            EXPECT_EQ(box, untouched);
        }
    }
    // The element without extent: placed with an empty box.
    EXPECT_EQ(objects[3]->GetBoundingBox(1), GRect());

    // A page without a kept signature, and one the document does not have.
    for (int32_t pageIndex : {1, 2}) {
        long present = -1;
        GRect box = untouched;
        EXPECT_FALSE(locator.LocateContentObject(pageIndex, 0, present, box));
        EXPECT_EQ(present, -1);
        EXPECT_FALSE(locator.GetPageInfo(pageIndex).obtained);
    }
    EXPECT_TRUE(locator.GetPageInfo(0).obtained);
    EXPECT_EQ(locator.GetPageInfo(0).located.size(), objects.size() + annotations.size());
}

}  // namespace
