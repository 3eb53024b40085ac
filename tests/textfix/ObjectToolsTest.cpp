#include "TextFixTestSupport.h"

#include <functional>
#include <memory>

#include "GEncoding.h"
#include "GException.h"
#include "GOActionRegistry.h"
#include "GOObjectFactory.h"
#include "GOPage.h"
#include "GOText.h"
#include "GOVAddContentObject.h"
#include "GOVChangeMatrix.h"
#include "GOVChangeSplitInCharacters.h"
#include "GOForm.h"
#include "GOVLoggers.h"
#include "GOVRunScope.h"
#include "GOVSelectionState.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GOVTextEditActions.h"
#include "GOVisitorExHandler.h"

namespace {

// A page (300 x 300) with a text on the page ("Pagetext" at 40,200, Helvetica 12), a text in
// a form drawn through a scaling and moving CTM ("Formtext" at 10,10 of the form), and a
// black 20 x 20 square at 10,10.
std::string WriteMovePage(const std::string& path) {
    PdfBuilder b;
    const int helvetica = b.AddObject(ContentBuilder::StandardFont("Helvetica"));
    const std::string fonts = "/Font << /F1 " + std::to_string(helvetica) + " 0 R >>";
    const int form = b.AddStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Matrix [1 0 0 1 5 0] /Resources << " + fonts + " >>",
        "BT /F1 10 Tf 10 10 Td (Formtext) Tj ET\n");
    b.AddPage(
        "/MediaBox [0 0 300 300] /Resources << " + fonts + " /XObject << /Fm1 " + std::to_string(form) + " 0 R >> >>",
        "BT /F1 12 Tf 40 200 Td (Pagetext) Tj ET\nq 1.5 0 0 1.5 100 100 cm /Fm1 Do Q\n0 g 10 10 20 20 re f\n");
    EXPECT_TRUE(b.WriteTo(path));
    return path;
}

// A word box in page space (y up) moved through a matrix: the bounds of its corners.
GRect Expected(const TextFixTest::Word& w, double height, const GMatrix& m) {
    const GRect box(w.xMin, height - w.yMax, w.xMax, height - w.yMin);
    return m.Transform(box);
}

// A quarter turn about the middle of the page.
GMatrix AboutMiddle() {
    return GMatrix(GMatrix::kTranslation, -150, -150) * GMatrix(GMatrix::kRotation, 90) *
           GMatrix(GMatrix::kTranslation, 150, 150);
}

}  // namespace

// Matrix changes move texts (on the page and in forms) and paths as page-space matrices
// say; pdftotext and pdftoppm judge where they landed.
TEST_F(TextFixTest, MatrixChangesMoveObjects) {
    RequireTools("pdftotext", "pdftoppm");
    const std::string in = WriteMovePage(Path("move-in.pdf"));
    const auto before = Words(in);
    const auto* page = FindWord(before, "Pagetext");
    const auto* form = FindWord(before, "Formtext");
    ASSERT_TRUE(page && form);
    struct Case {
        const char* name;
        std::function<GOVisitorBase*()> make;
        GMatrix pageMatrix;  // what the change does in page space to a text at the page origin
        bool aboutOrigin;    // the page matrix applies about each text's origin
    };
    const Case cases[] = {
        {"position", [] { return new GOVChangePosition(30, -20); }, GMatrix(GMatrix::kTranslation, 30, -20), false},
        {"page-space scale", [] { return new GOVChangeMatrix(GMatrix(GMatrix::kScale, 0.5, 0.5), false, 1002); },
         GMatrix(GMatrix::kScale, 0.5, 0.5), false},
        {"page-space turn about the middle", [] { return new GOVChangeMatrix(AboutMiddle(), false, 1002); },
         AboutMiddle(), false},
        {"text-space turn", [] { return new GOVChangeMatrix(GMatrix(GMatrix::kRotation, 90), true, 1002); },
         GMatrix(GMatrix::kRotation, 90), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = Path("move-out.pdf");
        GOVTable table;
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        table.Append(new GOVSelectType(GOText::GetClassType()));
        table.Append(c.make());
        RunAndSave(table, in, out);
        EXPECT_TRUE(QpdfCheck(out));
        const auto after = Words(out);
        // Text-space turns turn about the text's origin: the page text's is 40,200; the form
        // text's is 10,10 in the form, moved by the form matrix to 15,10 and by the CTM to
        // 1.5 x 15 + 100, 1.5 x 10 + 100.
        const std::pair<const Word*, GPoint> texts[] = {{page, GPoint(40, 200)}, {form, GPoint(122.5, 115)}};
        for (const auto& [word, origin] : texts) {
            SCOPED_TRACE(word->text);
            GMatrix m = c.pageMatrix;
            if (c.aboutOrigin)
                m = GMatrix(GMatrix::kTranslation, -origin.x, -origin.y) * m *
                    GMatrix(GMatrix::kTranslation, origin.x, origin.y);
            const GRect expected = Expected(*word, 300, m);
            const auto* moved = FindWord(after, word->text);
            ASSERT_TRUE(moved);
            EXPECT_NEAR(moved->xMin, expected.left, 0.5);
            EXPECT_NEAR(moved->xMax, expected.right, 0.5);
            EXPECT_NEAR(300 - moved->yMax, expected.bottom, 0.5);
            EXPECT_NEAR(300 - moved->yMin, expected.top, 0.5);
        }
    }

    // A path moves through its CTM.
    const std::string out = Path("move-path.pdf");
    GOVTable table;
    table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    table.Append(new GOVChangePosition(100, 50));
    RunAndSave(table, in, out);
    EXPECT_TRUE(QpdfCheck(out));
    const auto image = ContentBuilder::RenderFirstPage(out, 72);
    ASSERT_EQ(image.width, 300);
    auto at = [&](int x, int yUp) { return int(image.pixels[size_t((300 - 1 - yUp) * image.width + x)]); };
    EXPECT_LT(at(120, 70), 64);  // the square's middle, moved
    EXPECT_GT(at(20, 20), 192);  // where it stood
}

// The change logger and the bounding-box logger hear of every change unless the caller
// turned bounding-box logging off; an identity matrix changes nothing.
TEST_F(TextFixTest, MatrixChangeLogging) {
    const std::string in = WriteMovePage(Path("log.pdf"));
    GODocument document{GPathName(in)};
    const auto page = document.GetPage(0);
    auto* text = dynamic_cast<GOText*>(page->GetContent().GetObject(0));
    ASSERT_TRUE(text);
    GOVBBoxLogger::GetInstance()->Clear();
    GOVChangePosition move(0, 10);
    EXPECT_EQ(move.Change(*text), 3);
    ASSERT_EQ(GOVBBoxLogger::GetInstance()->GetBoxes().size(), 1u);
    const auto& [before, after] = GOVBBoxLogger::GetInstance()->GetBoxes()[0];
    EXPECT_NEAR(after.bottom - before.bottom, 10, 1e-9);
    move.SetEnableBBoxLogging(false);
    EXPECT_EQ(move.Change(*text), 3);
    EXPECT_EQ(GOVBBoxLogger::GetInstance()->GetBoxes().size(), 1u);
    EXPECT_NEAR(text->GetStartMatrix().f, 220, 1e-9);
    GOVChangeMatrix identity;
    EXPECT_EQ(identity.Change(*text), 0);
    // A flat CTM cannot carry a page-space change into the text: left alone.
    text->SetMatrix(GMatrix(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(move.Change(*text), 0);
    // The stored settings come back.
    std::unique_ptr<GOVisitorBase> clone(move.CreateClone());
    EXPECT_EQ(static_cast<GOVChangePosition&>(*clone).GetDY(), 10);
    GOVBBoxLogger::GetInstance()->Clear();
}

// The page content builder's table: new texts are added to the page's content, the last
// added ones joined into the selection, split into characters and moved; the text that was
// on the page stays.
TEST_F(TextFixTest, AddedTextsJoinTheSelection) {
    RequireTools("pdftotext", "qpdf");
    const std::string in = WriteMovePage(Path("add-in.pdf"));
    std::shared_ptr<GOContentObject> one, two;
    GODocument scratch(true);
    auto font =
        GOObjectFactory::CreateBase14Font(GString("Helvetica"), &GWinAnsiEncoding::GetInstance(), scratch.GetGADoc());
    for (auto [slot, text, y] : {std::make_tuple(&one, "Added one", 100.0), std::make_tuple(&two, "Added two", 60.0)}) {
        GOGraphicState state;
        state.SetFont(font);
        state.SetFontSize(12);
        auto t = std::make_shared<GOText>(GString(text), state);
        t->SetStartMatrix(GMatrix(1, 0, 0, 1, 20, y));
        *slot = t;
    }
    // The font belongs to another document: the run's document must get its own copy, which
    // the content writer makes when the page is written back.
    const std::string out = Path("add-out.pdf");
    GOVChangeSplitInCharacters::TextToChars mapping;
    {
        GOVTable table;
        table.Append(new GOVSelectType(GOPageContent::GetClassType()));
        for (const auto& object : {one, two}) {
            table.Append(new GOVAddContentObject(object, -1));
            table.Append(new GOVSelectLastAdded);
            table.Append(new GOVSelectOperator(GOVSelectOperator::kUnion));
        }
        auto* split = new GOVChangeSplitInCharacters;
        split->SetTextToCharsMapping(&mapping);
        table.Append(split);
        table.Append(new GOVChangePosition(100, 0));
        RunAndSave(table, in, out);
    }
    ASSERT_TRUE(QpdfCheck(out));
    EXPECT_EQ(mapping.GetSize(), 2u);  // only the added texts were selected for the split
    const auto words = Words(out);
    const auto* existing = FindWord(words, "Pagetext");
    ASSERT_TRUE(existing);
    EXPECT_NEAR(existing->xMin, 40, 0.5);
    for (const char* w : {"one", "two"}) {
        const auto* added = FindWord(words, w);
        ASSERT_TRUE(added) << w;
        EXPECT_GT(added->xMin, 120);
    }
    int added = 0;
    for (const auto& w : words) added += w.text == "Added";
    EXPECT_EQ(added, 2);
    // Pagetext and Formtext as before, plus one operator per added character.
    EXPECT_EQ(CountTexts(out), 2 + 9 + 9);
    // The original objects were never placed.
    EXPECT_EQ(one->GetParentContent(), nullptr);
}

// Outside a run the add visitor puts copies at the position asked for.
TEST_F(TextFixTest, AddContentObjectPositions) {
    const std::string in = WriteMovePage(Path("positions.pdf"));
    GODocument document{GPathName(in)};
    const auto page = document.GetPage(0);
    GOContent& content = page->GetContent();
    const size_t count = content.GetCount();
    auto model = std::shared_ptr<GOContentObject>(content.GetObject(0)->Clone());
    for (const auto& [position, expectedAt] : {std::make_pair(0L, size_t(0)), std::make_pair(-1L, count + 1),
                                               std::make_pair(1000L, count + 2), std::make_pair(2L, size_t(2))}) {
        GOVAddContentObject add(model, position);
        GOContentObject* placed = add.AddTo(content);
        ASSERT_TRUE(placed);
        EXPECT_EQ(content.IndexOf(placed), long(expectedAt)) << position;
        EXPECT_NE(placed, model.get());
    }
    EXPECT_EQ(content.GetCount(), count + 4);
    GOVAddContentObject none(nullptr, 0);
    EXPECT_EQ(none.AddTo(content), nullptr);
}

// The exception handler ends a failing step and reports it; aborts pass through.
TEST_F(TextFixTest, ExceptionHandlerReportsAndGoesOn) {
    GOVChangePosition visitor(1, 1);
    GOVisitorExHandler handler(&visitor);
    EXPECT_EQ(handler.GetVisitor(), &visitor);
    const long reported = GOErrorReporter::GetInstance()->GetNumErrors();
    EXPECT_TRUE(handler.Run([] {}));
    EXPECT_FALSE(handler.Run([] { throw GException(kGErrBadArgument); }));
    EXPECT_EQ(handler.GetNumErrors(), 1);
    EXPECT_EQ(GOErrorReporter::GetInstance()->GetNumErrors(), reported + 1);
    EXPECT_THROW(handler.Run([] { throw GAbortException(); }), GAbortException);
    EXPECT_THROW(handler.Run([] { throw std::runtime_error("other"); }), std::runtime_error);
    EXPECT_EQ(handler.GetNumErrors(), 1);
}

// The text-editing actions are registered by the first start and removed by the last stop.
TEST_F(TextFixTest, TextEditActionsCountStarts) {
    const long ids[] = {kGOVActionChangeSplitInCharacters, kGOVActionChangeMatrix, kGOVActionChangePosition};
    ASSERT_EQ(GOVTextEditActions::GetStartCount(), 0);
    GOVTextEditActions::Finalize();  // a stop without a start does nothing
    EXPECT_EQ(GOVTextEditActions::GetStartCount(), 0);
    EXPECT_TRUE(GOVTextEditActions::Initialize());
    EXPECT_TRUE(GOVTextEditActions::Initialize());
    for (long id : ids) EXPECT_TRUE(GOActionRegistry::HasAction(id)) << id;
    std::unique_ptr<GOVisitorBase> split(GOActionRegistry::GetActionWithID(kGOVActionChangeSplitInCharacters));
    EXPECT_NE(dynamic_cast<GOVChangeSplitInCharacters*>(split.get()), nullptr);
    GOVTextEditActions::Finalize();
    for (long id : ids) EXPECT_TRUE(GOActionRegistry::HasAction(id)) << id;
    GOVTextEditActions::Finalize();
    for (long id : ids) EXPECT_FALSE(GOActionRegistry::HasAction(id)) << id;
    EXPECT_EQ(GOVTextEditActions::GetStartCount(), 0);
}

// The record of last added objects starts empty in every scope, and joins other sets
// like any set of its scope (a document-scope record used to have no bits at all).
TEST(SelectionRecord, EmptyRecordJoinsTheDocumentScope) {
    GOVSelectionState state;
    state.Push(GOVObjectSet::All(GOVScopeExtent()));
    state.PushLastAdded();
    state.Union();
    EXPECT_TRUE(state.GetCurrent().ContainsScopeObject());
    state.PushLastAdded();
    state.Intersect();
    EXPECT_FALSE(state.GetCurrent().ContainsScopeObject());
    GOVObjectSet empty;
    EXPECT_FALSE(empty.ContainsScopeObject());
    EXPECT_TRUE(GOVObjectSet::All(empty.GetExtent()).ContainsScopeObject());
}

// A selection of contents selects what holds them: the page for the page's content, the
// form for a form's content.
TEST_F(TextFixTest, SelectingContentsSelectsTheirHolders) {
    const std::string in = WriteMovePage(Path("contents.pdf"));
    GODocument document{GPathName(in)};
    GOVDocModelAccess access(document);
    auto objects = access.OpenPage(0, true, false);
    ASSERT_TRUE(objects && objects->GetPageContent());
    long formIndex = -1;
    GOForm* form = nullptr;
    for (long i = 0; i < objects->GetExtent().numContents; ++i)
        if ((form = dynamic_cast<GOForm*>(objects->GetContentObject(i)))) {
            formIndex = i;
            break;
        }
    ASSERT_GE(formIndex, 0);
    ASSERT_TRUE(form->GetContent());
    GOVSelectionState state(objects->GetExtent());
    GOVRunScope scope(*objects, state, nullptr);

    GOVSelectObjects page(std::vector<const GOContentObject*>{objects->GetPageContent()});
    page.ApplySelection(scope);
    EXPECT_TRUE(state.GetCurrent().ContainsScopeObject());
    EXPECT_EQ(state.GetCurrent().GetObjects().size(), 1u);

    GOVSelectObjects inForm(std::vector<const GOContentObject*>{form->GetContent()});
    inForm.ApplySelection(scope);
    EXPECT_FALSE(state.GetCurrent().ContainsScopeObject());
    EXPECT_TRUE(state.GetCurrent().ContainsContent(formIndex));
    EXPECT_EQ(state.GetCurrent().GetObjects().size(), 1u);

    GOVSelectType pageContents(GOPageContent::GetClassType());
    pageContents.ApplySelection(scope);
    EXPECT_TRUE(state.GetCurrent().ContainsScopeObject());
    EXPECT_EQ(state.GetCurrent().GetObjects().size(), 1u);
    access.ClosePage(*objects, false);
}
