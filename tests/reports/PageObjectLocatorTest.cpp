// The report's page locator keeps per page only where each logged object is now; its answers
// must be those of the page's content itself: an element its position and bounding box on the
// page (an empty box for one without extent), an annotation its rectangle, and nothing for an
// object that paints nothing or a position the page never had.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "GOAnnotation.h"
#include "GOContent.h"
#include "GOContentInterpreter.h"
#include "GODocument.h"
#include "GOPage.h"
#include "GOPageSignature.h"
#include "FlaggedAfterFixRun.h"
#include "GOVActionsLayer.h"
#include "GOVDocModelAccess.h"
#include "GOVRunScope.h"
#include "GOVisitorBase.h"
#include "GrPageObjectLocator.h"
#include "GrReportDatabase.h"
#include "PdfBuilder.h"
#include "PdfBuilderTestDir.h"

namespace {

class PageObjectLocatorTest : public PdfBuilderTestDir {};

// A change of the whole document that asks for interpolation of the first page's image: it
// changes what the page's content is read from, not what the content reads as.
class InterpolateTheImage : public GOVCheck {
public:
    InterpolateTheImage() : GOVCheck(900301) {}
    GOV_DECLARE_CLONE(InterpolateTheImage)
    long GetType() const override { return kChange; }
    RunKind GetRunKind() const override { return kWholeDocument; }
    void RunDocumentStart(GOVRunScope& scope) override {
        scope.GetDocument()
            ->GetPage(0)
            ->GetPageDict()
            .GetHandle()
            .getKey("/Resources")
            .getKey("/XObject")
            .getKey("/Im1")
            .getDict()
            .replaceKey("/Interpolate", QPDFObjectHandle::newBool(true));
    }
};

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
    ASSERT_TRUE(locator.GetPageInfo(0).places);
    EXPECT_EQ(locator.GetPageInfo(0).places->places.size(), objects.size() + annotations.size());
}

// The run keeps its reading of a page with the page's signature; a report takes the places
// from it while the page is read from the same inputs, and reads the page again once anything
// its content is read from changed (content, a font, an annotation): then the places are
// those of the page as it is, as a locator without the reading finds them. A default colour
// space set since, which content that names none does not read, changes nothing.
TEST_F(PageObjectLocatorTest, TheRunsReadingServesOnlyWhileThePageReadsFromTheSameInputs) {
    const struct {
        const char* what;
        std::function<void(QPDFObjectHandle page)> change;
        bool served;
    } cases[] = {
        {"nothing changed", nullptr, true},
        {"a default colour space set",
         [](QPDFObjectHandle page) {
             page.getKey("/Resources").getKey("/ColorSpace").replaceKey(
                 "/DefaultRGB", QPDFObjectHandle::parse("[/CalRGB << /WhitePoint [0.9505 1 1.089] >>]"));
         },
         true},
        {"the content",
         [](QPDFObjectHandle page) {
             page.getKey("/Contents")
                 .replaceStreamData("BT /F1 10 Tf 80 60 Td (Ab) Tj ET 1 w 5 5 m 30 40 l S 0 0 20 20 re f",
                                    QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
         },
         false},
        {"a font's widths",
         [](QPDFObjectHandle page) {
             QPDFObjectHandle font = page.getKey("/Resources").getKey("/Font").getKey("/F1");
             font.replaceKey("/FirstChar", QPDFObjectHandle::newInteger(65));
             font.replaceKey("/LastChar", QPDFObjectHandle::newInteger(98));
             std::vector<QPDFObjectHandle> widths(34, QPDFObjectHandle::newInteger(2000));
             font.replaceKey("/Widths", QPDFObjectHandle::newArray(widths));
         },
         false},
        {"an annotation's rectangle",
         [](QPDFObjectHandle page) {
             page.getKey("/Annots").getArrayItem(0).replaceKey("/Rect", QPDFObjectHandle::parse("[90 95 160 150]"));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PdfBuilder pdf;
        const int font = pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        const int annotation = pdf.AddObject("<< /Type /Annot /Subtype /Square /Rect [100 100 150 140] /F 4 >>");
        pdf.AddPage("/MediaBox [0 0 300 300] /Resources << /Font << /F1 " + std::to_string(font) +
                        " 0 R >> /ColorSpace << /CS0 [/CalGray << /WhitePoint [0.9505 1 1.089] >>] >> >> /Annots [" +
                        std::to_string(annotation) + " 0 R]",
                    "q 2 0 0 2 10 10 cm 0 0 20 20 re f Q BT /F1 10 Tf 50 60 Td (Ab) Tj ET 1 w 5 5 m 30 40 l S");
        ASSERT_TRUE(pdf.WriteTo(Path("doc.pdf")));
        GODocument document{GPathName(Path("doc.pdf"))};
        QPDFObjectHandle page = document.GetPage(0)->GetPageDict().GetHandle();

        // What the run read: its signature, and its places marked (moved by a quarter point)
        // so that the answers tell where they came from.
        GOContentInterpreter interpreter;
        const std::unique_ptr<GOPageContent> read = interpreter.InterpretPage(page);
        std::vector<GRect> annotations;
        for (const GOAnnotation& a : document.GetPage(0)->GetAnnotations()) annotations.push_back(a.GetRect());
        const GOPageSignature signature(*read, annotations);
        auto reading = std::make_shared<GrRDBPageReading>();
        // As the run takes it for content that names no default colour space.
        ASSERT_FALSE(read->NamesDefaultSpaces());
        reading->skipDefaults = true;
        reading->inputs = GOVDocModelAccess::InputsReader().Read(page, true);
        ASSERT_NE(reading->inputs, 0u);
        const auto marked = [](const GRect& r) {
            return GRect(r.left + 0.25, r.bottom + 0.25, r.right + 0.25, r.top + 0.25);
        };
        for (long i = 0; i < signature.GetCount(); ++i) {
            const GOPageSignature::Place place = signature.GetPlaceAtIndex(i);
            GrRDBPageReading::Place kept;
            kept.box = marked(place.box);
            kept.present = place.found ? int32_t(i) : -1;
            kept.found = place.found;
            kept.boxSet = place.boxSet;
            reading->places.push_back(kept);
        }
        GrReportDatabase database;
        GrRDBSliceDoc withReading(database, 1, GString("doc.pdf"));
        GrRDBSliceDoc withoutReading(database, 2, GString("doc.pdf"));
        withReading.GetOrCreateSliceForPage(0).SetLinkedPageSignature(signature.Serialize());
        withoutReading.GetOrCreateSliceForPage(0).SetLinkedPageSignature(signature.Serialize());
        ASSERT_TRUE(withReading.KeepRunReading(0, reading));
        ASSERT_NE(withReading.FindSliceForPage(0)->GetRunReading(), nullptr);

        if (c.change) c.change(page);
        GrPageObjectLocator fromReading(&document, &withReading);
        GrPageObjectLocator fromPage(&document, &withoutReading);
        EXPECT_TRUE(fromReading.GetPageInfo(0).obtained);
        long placedObjects = 0;
        for (long recorded = -1; recorded <= signature.GetCount(); ++recorded) {
            SCOPED_TRACE(recorded);
            long present = -1, expectedPresent = -1;
            GRect box, expectedBox;
            const bool placed = fromReading.LocateContentObject(0, int32_t(recorded), present, box);
            const bool expected = fromPage.LocateContentObject(0, int32_t(recorded), expectedPresent, expectedBox);
            EXPECT_EQ(placed, expected);
            EXPECT_EQ(present, expectedPresent);
            EXPECT_EQ(box, !c.served || expectedPresent < 0 ? expectedBox : marked(expectedBox));
            if (placed) ++placedObjects;
        }
        // Unchanged, every painted object and the annotation are placed; a change leaves
        // some of them unmatched.
        if (!c.served)
            EXPECT_GE(placedObjects, 1);
        else
            EXPECT_EQ(placedObjects, 4);
    }
}

// What a run keeps of its reading of a page is what reading the page gives, for as long as
// the page is read from the same inputs: checks alone keep it, a fix that changed the page
// after or before the checks logged on it leaves none that a report would take, nor does a
// change of the page after the run. A change of what the page is read from between the checks
// and a later reading of the page leaves the reading of that later pass.
TEST_F(PageObjectLocatorTest, TheRunKeepsItsReadingOnlyAsThePageReads) {
    const struct {
        const char* what;
        std::function<void(GODocument&, GrReportDatabase&)> run;
        bool served;  // a report takes the reading
    } cases[] = {
        {"checks alone",
         [](GODocument& document, GrReportDatabase& database) {
             GOVTable table;
             FlaggedAfterFixRun::AppendChecks(table);
             FlaggedAfterFixRun::Run(table, document, database);
         },
         true},
        {"checks, then a fix", FlaggedAfterFixRun::CheckThenFix, false},
        {"checks, a change of what the page is read from, checks again",
         [](GODocument& document, GrReportDatabase& database) {
             GOVTable table;
             FlaggedAfterFixRun::AppendChecks(table);
             table.Append(new InterpolateTheImage);
             FlaggedAfterFixRun::AppendChecks(table);
             FlaggedAfterFixRun::Run(table, document, database);
         },
         true},
        {"checks, then a change of what the page is read from",
         [](GODocument& document, GrReportDatabase& database) {
             GOVTable table;
             FlaggedAfterFixRun::AppendChecks(table);
             table.Append(new InterpolateTheImage);
             FlaggedAfterFixRun::Run(table, document, database);
         },
         false},
        {"a fix, then checks", FlaggedAfterFixRun::FixThenCheck, false},
        {"checks, then the page changed",
         [](GODocument& document, GrReportDatabase& database) {
             GOVTable table;
             FlaggedAfterFixRun::AppendChecks(table);
             FlaggedAfterFixRun::Run(table, document, database);
             FlaggedAfterFixRun::MoveTheText(document);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(FlaggedAfterFixRun::WriteInput(Path("input.pdf")));
        GODocument document{GPathName(Path("input.pdf"))};
        GrReportDatabase database;
        c.run(document, database);
        const GrRDBSliceDoc* slice = database.GetRDBSliceDoc(document.GetGADoc(), false);
        ASSERT_NE(slice, nullptr);
        const GrRDBSlicePage* kept = slice->FindSliceForPage(0);
        ASSERT_NE(kept, nullptr);
        ASSERT_FALSE(kept->GetLinkedPageSignature().IsEmpty());
        const std::shared_ptr<const GrRDBPageReading>& reading = kept->GetRunReading();
        QPDFObjectHandle page = document.GetPage(0)->GetPageDict().GetHandle();
        const bool served =
            reading && reading->inputs == GOVDocModelAccess::InputsReader().Read(page, reading->skipDefaults);
        EXPECT_EQ(served, c.served);
        if (!served) continue;
        // The places are those of the page read now, to the last bit.
        GOContentInterpreter interpreter;
        const std::unique_ptr<GOPageContent> now = interpreter.InterpretPage(page);
        std::vector<GRect> annotations;
        for (const GOAnnotation& a : document.GetPage(0)->GetAnnotations()) annotations.push_back(a.GetRect());
        const GOPageSignature present(*now, annotations);
        ASSERT_EQ(long(reading->places.size()), present.GetCount());
        ASSERT_EQ(long(reading->places.size()), GOPageSignature::StoredCount(kept->GetLinkedPageSignature()));
        long found = 0;
        for (long i = 0; i < present.GetCount(); ++i) {
            const GOPageSignature::Place place = present.GetPlaceAtIndex(i);
            EXPECT_EQ(reading->places[size_t(i)].found, place.found) << i;
            EXPECT_EQ(reading->places[size_t(i)].boxSet, place.boxSet) << i;
            EXPECT_EQ(reading->places[size_t(i)].box, place.box) << i;
            found += place.found ? 1 : 0;
        }
        EXPECT_GE(found, 2);
    }
    GOVActionsLayer::Finalize();
}

// A reading made in a later pass, after a fix moved the logged objects, places them as a
// report that reads the page itself places them.
TEST_F(PageObjectLocatorTest, AReadingOfALaterPassPlacesAsTheReportWould) {
    ASSERT_TRUE(FlaggedAfterFixRun::WriteInput(Path("input.pdf")));
    GODocument document{GPathName(Path("input.pdf"))};
    GrReportDatabase database;
    GOVTable table;
    FlaggedAfterFixRun::AppendFix(table);
    FlaggedAfterFixRun::AppendChecks(table);
    table.Append(new InterpolateTheImage);
    FlaggedAfterFixRun::AppendChecks(table);
    // Asked again, which changes nothing: the pass after it reads the page as kept.
    table.Append(new InterpolateTheImage);
    FlaggedAfterFixRun::AppendChecks(table);
    FlaggedAfterFixRun::Run(table, document, database);
    const GrRDBSliceDoc* slice = database.GetRDBSliceDoc(document.GetGADoc(), false);
    ASSERT_NE(slice, nullptr);
    const GrRDBSlicePage* kept = slice->FindSliceForPage(0);
    ASSERT_NE(kept, nullptr);
    const std::shared_ptr<const GrRDBPageReading>& reading = kept->GetRunReading();
    ASSERT_NE(reading, nullptr);
    QPDFObjectHandle page = document.GetPage(0)->GetPageDict().GetHandle();
    ASSERT_EQ(reading->inputs, GOVDocModelAccess::InputsReader().Read(page, reading->skipDefaults));

    GrRDBSliceDoc withoutReading(database, 99, GString("input.pdf"));
    withoutReading.GetOrCreateSliceForPage(0).SetLinkedPageSignature(kept->GetLinkedPageSignature());
    GrPageObjectLocator fromReading(&document, slice);
    GrPageObjectLocator fromPage(&document, &withoutReading);
    const long count = GOPageSignature::StoredCount(kept->GetLinkedPageSignature());
    long moved = 0;
    for (long recorded = -1; recorded <= count; ++recorded) {
        SCOPED_TRACE(recorded);
        long present = -1, expectedPresent = -1;
        GRect box, expectedBox;
        EXPECT_EQ(fromReading.LocateContentObject(0, int32_t(recorded), present, box),
                  fromPage.LocateContentObject(0, int32_t(recorded), expectedPresent, expectedBox));
        EXPECT_EQ(present, expectedPresent);
        EXPECT_EQ(box, expectedBox);
        if (present >= 0 && present != recorded) ++moved;
    }
    // The text and the image stand three positions before where they were logged.
    EXPECT_EQ(moved, 2);
    GOVActionsLayer::Finalize();
}

// A new signature lets go of the reading kept with the one before, and the readings a
// document keeps stay within their bound.
TEST_F(PageObjectLocatorTest, ReadingsGoWithTheirSignatureAndStayWithinTheirBound) {
    GrReportDatabase database;
    GrRDBSliceDoc slice(database, 1, GString("doc.pdf"));
    slice.GetOrCreateSliceForPage(0).SetLinkedPageSignature(GBuffer(std::string("PS1 0\n")));
    auto reading = std::make_shared<GrRDBPageReading>();
    reading->inputs = 1;
    reading->places.resize(GrRDBSliceDoc::kMaxReadingPlaces / 2);
    EXPECT_TRUE(slice.KeepRunReading(0, reading));
    slice.GetOrCreateSliceForPage(0).SetLinkedPageSignature(GBuffer(std::string("PS1 0\n")));
    EXPECT_EQ(slice.FindSliceForPage(0)->GetRunReading(), nullptr);
    EXPECT_TRUE(slice.KeepRunReading(1, reading));
    EXPECT_FALSE(slice.KeepRunReading(2, reading));
    EXPECT_EQ(slice.FindSliceForPage(2), nullptr);
    EXPECT_FALSE(slice.KeepRunReading(3, nullptr));
}

}  // namespace
