// Hostile page content: the interpreter reads what it can, warns, and always returns.
#include <chrono>

#include "ContentTestSupport.h"
#include "GAStreamLimits.h"
#include "GOForm.h"
#include "HostilePdfs.h"

namespace {
class HostileContentTest : public ContentTest {};
}  // namespace

TEST_F(HostileContentTest, FormThatDrawsItselfIsReadOnce) {
    auto q = OpenBytes(HostilePdfs::SelfDrawingForm());
    auto page = Interpret(*q);
    EXPECT_TRUE(HasWarning(*page, "draws itself"));
    auto forms = All<GOForm>(*page);
    ASSERT_EQ(forms.size(), 1u);
}

TEST_F(HostileContentTest, ContentBombIsRefusedWithAWarning) {
    auto q = OpenBytes(HostilePdfs::DecompressionBomb(80));
    auto page = Interpret(*q);
    EXPECT_TRUE(HasWarning(*page, "over the limit"));
    auto forms = All<GOForm>(*page);
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(forms[0]->GetContent()->GetCount(), 0u);
}

// Deep nesting of arrays and dictionaries, and a deep stack of saved states, end in
// warnings rather than in a stack overflow.
TEST_F(HostileContentTest, DeeplyNestedOperandsAndStates) {
    const std::string cases[] = {
        std::string(200000, '[') + " 0 0 m",
        [] {
            std::string s;
            for (int i = 0; i < 50000; ++i) s += "<< /A ";
            return s + " >> BDC 0 0 10 10 re f";
        }(),
        [] {
            std::string s;
            for (int i = 0; i < 20000; ++i) s += "q ";
            return s + "0 0 10 10 re f";
        }(),
    };
    for (const std::string& content : cases) {
        PdfBuilder b;
        b.AddPage("/MediaBox [0 0 100 100]", content);
        auto q = OpenBytes(b.Build());
        auto page = Interpret(*q);
        ASSERT_NE(page, nullptr);
    }
}
