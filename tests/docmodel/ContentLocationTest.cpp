/*
 * Checks how page objects are located, walked and replaced when forms nest inside a page. The
 * tests interpret the same small generated page: one follows matrices from the innermost form out
 * to the page, one counts what a strategy visits for different type sets, and one swaps a path
 * within its content.
 */
#include "ContentTestSupport.h"
#include "GOForm.h"
#include "GOLocation.h"
#include "GOPath.h"
#include "GOProcessingStrategy.h"
#include "GOText.h"

namespace {
// Forms are added innermost first, because the resources of each outer level need the object
// number of the form they name.
std::string NestedForms() {
    PdfBuilder pdf;
    const int inner = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 0 10 10 re f");
    const int outer = pdf.AddStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Matrix [2 0 0 2 0 0] /Resources << /XObject << /In " +
            std::to_string(inner) + " 0 R >> >>",
        "q 1 0 0 1 5 5 cm /In Do Q");
    // Text render mode 7 only adds to the clip, so the page itself yields three objects: the form
    // and two filled rectangles.
    pdf.AddPage(
        "/MediaBox [0 0 300 300] /Resources << /Font << /F " + ContentBuilder::StandardFont("Helvetica") +
            " >> /XObject << /Out " + std::to_string(outer) + " 0 R >> >>",
        "q 1 0 0 1 100 50 cm /Out Do Q q 0 0 50 50 re W n BT 7 Tr /F 10 Tf (c) Tj ET 1 1 5 5 re f 2 2 5 5 re f Q");
    return pdf.Build();
}
}  // namespace

TEST_F(ContentTest, LocationStackGivesThePageMatrixOfNestedForms) {
    GOPageContent* c = InterpretBytes(NestedForms());
    auto outer = All<GOForm>(*c);
    ASSERT_EQ(outer.size(), 1u);
    auto inner = All<GOForm>(*outer[0]->GetContent());
    ASSERT_EQ(inner.size(), 1u);
    auto square = All<GOPath>(*inner[0]->GetContent());
    ASSERT_EQ(square.size(), 1u);
    {
        // The static GOLocation getters read the live stack, so the block's end matters: once the
        // stack is gone, the current matrix must be identity again.
        GOLocationStack stack(*square[0]);
        EXPECT_EQ(stack.GetFormDepth(), 2);
        // Inner content → outer content (translate 5,5) → page (scale 2, translate 100,50).
        EXPECT_EQ(stack.Transform(GPoint(0, 0)), GPoint(110, 60));
        EXPECT_DOUBLE_EQ(stack.TransformCurrentHeightToPage(3), 6);
        EXPECT_EQ(GOLocation::GetCurrentToPageMatrix(), stack.GetCurrentToPageMatrix());
    }
    EXPECT_TRUE(GOLocation::GetCurrentToPageMatrix().IsIdentity());
    // No stack is alive here, yet the box is in page space: 0 to 10 becomes 5 to 15, doubles to 10
    // to 30, then shifts by 100 and 50.
    EXPECT_EQ(square[0]->GetBoundingBox(), GRect(110, 60, 130, 80));
    GOLocation docLocation(nullptr, nullptr);
    EXPECT_EQ(GOLocation::GetCurrentPage(), nullptr);
}

TEST_F(ContentTest, StrategyDescendsAsItsTypeSetSays) {
    GOPageContent* c = InterpretBytes(NestedForms());
    struct Case {
        const char* name;
        GOObjectType set;
        int objects, paths, clips;
    };
    // Form contents count as visited objects themselves: 3 on the page, plus outer content, inner
    // form, inner content and its path, makes 7.
    const Case cases[] = {
        {"page only", GOObjectType(), 3, 2, 0},
        {"forms", GOFormContent::GetClassType(), 7, 3, 0},
        {"forms and clips", GOFormContent::GetClassType() | GOClippingObject::GetClassType(), 10, 3, 3},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        GOProcessingStrategyDefault strategy(k.set);
        int objects = 0, paths = 0, clips = 0;
        strategy.Walk(*c, [&](GOContentObject& o) {
            ++objects;
            if (o.GetObjectType().Intersects(GOPath::GetClassType())) ++paths;
            if (o.GetObjectType().Intersects(GOClippingObject::GetClassType())) ++clips;
        });
        EXPECT_EQ(objects, k.objects);
        EXPECT_EQ(paths, k.paths);
        EXPECT_EQ(clips, k.clips);
    }
}

TEST_F(ContentTest, StrategyReplacesInPlace) {
    auto q = OpenBytes(NestedForms());
    auto c = Interpret(*q);
    auto paths = All<GOPath>(*c);
    ASSERT_EQ(paths.size(), 2u);
    paths[0]->SetUserFlags(1);
    auto replacement = std::make_unique<GOPath>();
    GOSubPath sp;
    sp.SetRect(0, 0, 1, 1);
    replacement->AddSubPath(sp);
    replacement->SetFillType(GOPathBase::eEvenOdd);
    GOPath* raw = replacement.get();
    // Taken before the swap, since afterwards the old path is no longer in the content.
    const long index = c->IndexOf(paths[0]);
    GOProcessingStrategyDefault strategy;
    auto old = strategy.Replace(*paths[0], std::move(replacement), true);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(c->IndexOf(raw), index);
    // The replacement was never given flags or a clip state, so these checks show that Replace
    // carries both over.
    EXPECT_EQ(raw->GetUserFlags(), 1u);
    EXPECT_EQ(raw->GetClipState(), paths[1]->GetClipState());
    EXPECT_EQ(raw->GetParentContent(), c.get());
    EXPECT_EQ(old->GetParentContent(), nullptr);
    EXPECT_TRUE(c->IsChanged());
}
