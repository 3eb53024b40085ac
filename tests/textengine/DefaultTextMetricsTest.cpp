#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "GADocio.h"
#include "GODocument.h"
#include "GOFontResource.h"
#include "GOGraphicState.h"
#include "GOObjectFactory.h"
#include "GOPage.h"
#include "GOText.h"
#include "EditTextTestSupport.h"
#include "GtxDefaultTextMetrics.h"
#include "PdfBuilder.h"
#include "PdfBuilderTestDir.h"

namespace gtx_default_text_metrics_test {

// Every test starts and ends without a text factory and with fresh defaults.
class DefaultTextMetrics : public PdfBuilderTestDir {
protected:
    void SetUp() override {
        PdfBuilderTestDir::SetUp();
        edittext_test::UseInstalledFontMetrics();
        DeleteDefaultTextMetrics();
    }
    void TearDown() override {
        DeleteDefaultTextMetrics();
        PdfBuilderTestDir::TearDown();
    }
};

TEST_F(DefaultTextMetrics, DefaultsThroughMatrices) {
    struct MatrixCase {
        GMatrix matrix;
        double size, leading, mSize;
    };
    const MatrixCase cases[] = {
        {GMatrix(), 12, 13.2, 8.4},
        {GMatrix(2, 0, 0, 2, 100, 100), 6, 6.6, 4.2},  // a page scaled by 2: half as much in its space
        {GMatrix(1, 0, 0, 4, 0, 0), 3, 3.3, 2.1},      // only the vertical scale counts for heights
        {GMatrix(0, 1, -1, 0, 0, 0), 12, 13.2, 8.4},   // turned pages keep lengths
        {GMatrix(0, 0, 0, 0, 0, 0), 12, 13.2, 8.4},    // a singular matrix falls back to the identity
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(GetDefaultFontSize(c.matrix), c.size, 1e-9);
        EXPECT_NEAR(GetDefaultLeading(c.matrix), c.leading, 1e-9);
        EXPECT_NEAR(GetDefaultMSize(c.matrix), c.mSize, 1e-9);
        EXPECT_EQ(GetDefaultCharacterSpacing(c.matrix), 0);
        EXPECT_EQ(GetDefaultWordSpacing(c.matrix), 0);
    }
    EXPECT_DOUBLE_EQ(GetLineSpacingFactor(), 1.1);
    EXPECT_NEAR(MeasureHorizontalThrough(GMatrix(4, 0, 0, 1, 0, 0), 10), 2.5, 1e-12);
    EXPECT_NEAR(MeasureVerticalThrough(GMatrix(4, 0, 0, 1, 0, 0), 10), 10, 1e-12);
    EXPECT_FALSE(HasTextFactory());
    EXPECT_EQ(CreateText(GString("x"), nullptr), nullptr);
}

// With a text factory, the defaults are those of the text it makes, measured once on a
// scratch page; a factory whose text cannot be measured leaves the defaults as they were.
TEST_F(DefaultTextMetrics, TextFactoryTextIsMeasured) {
    PdfBuilder builder;
    builder.AddPage("/MediaBox [0 0 100 100] /Resources << >>");
    ASSERT_TRUE(builder.WriteTo(Path("fonts.pdf")));
    GODocument doc{GPathName(Path("fonts.pdf"))};
    auto helvetica =
        GOObjectFactory::CreateBase14Font(GString("Helvetica"), &GWinAnsiEncoding::GetInstance(), doc.GetGADoc());

    struct FactoryCase {
        double fontSize, scale, charSpacing, wordSpacing;
        double size, charResult, wordResult;
    };
    const FactoryCase cases[] = {
        {20, 1, 1, 2, 20, 1, 3},
        {10, 2, 0.5, 0, 20, 1, 1},  // size 10 in a text matrix scaled by 2: 20 pt on the page
        {0, 1, 1, 1, 12, 0, 0},     // no usable size: the defaults stay
        {-1, 0, 0, 0, 12, 0, 0},    // nothing measurable at all
    };
    const long scratchPages = GOScratchDoc::GetInstance()->GetNumPages();
    for (const auto& c : cases) {
        int made = 0;
        void* seenContext = nullptr;
        SetTextFactory([&](const GString& text, void* context) -> std::unique_ptr<GOText> {
            ++made;
            seenContext = context;
            if (c.fontSize < 0) return nullptr;
            GOGraphicState state;
            state.SetFont(helvetica);
            state.SetFontSize(c.fontSize);
            auto t = std::make_unique<GOText>(text, state);
            t->SetStartMatrix(GMatrix(c.scale, 0, 0, c.scale, 0, 0));
            t->SetCharSpacing(c.charSpacing);
            t->SetWordSpacing(c.wordSpacing);
            return t;
        });
        EXPECT_TRUE(HasTextFactory());
        EXPECT_NEAR(GetDefaultFontSize(GMatrix()), c.size, 1e-9) << c.fontSize;
        EXPECT_NEAR(GetDefaultLeading(GMatrix()), c.size * 1.1, 1e-9) << c.fontSize;
        EXPECT_NEAR(GetDefaultCharacterSpacing(GMatrix()), c.charResult, 1e-9) << c.fontSize;
        EXPECT_NEAR(GetDefaultWordSpacing(GMatrix()), c.wordResult, 1e-9) << c.fontSize;
        EXPECT_TRUE(std::isfinite(GetDefaultMSize(GMatrix())));
        EXPECT_GT(GetDefaultMSize(GMatrix()), 0);
        // Measured once, on a page the factory was given.
        EXPECT_EQ(made, 1);
        EXPECT_NE(seenContext, nullptr);
        // The factory also makes the texts callers ask for.
        if (c.fontSize > 0) {
            auto made2 = CreateText(GString("Hello"), nullptr);
            ASSERT_NE(made2, nullptr);
            EXPECT_EQ(made2->GetString(), GString("Hello"));
        }
    }
    // The scratch pages used for measuring are gone again.
    EXPECT_EQ(GOScratchDoc::GetInstance()->GetNumPages(), scratchPages);

    // Forgetting the record forgets the factory: back to the built-in defaults.
    DeleteDefaultTextMetrics();
    EXPECT_FALSE(HasTextFactory());
    EXPECT_NEAR(GetDefaultFontSize(GMatrix()), 12, 1e-12);
}

}  // namespace gtx_default_text_metrics_test
