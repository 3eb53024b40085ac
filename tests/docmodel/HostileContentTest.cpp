// Hostile page content: the interpreter reads what it can, warns, and always returns.
#include <chrono>

#include <qpdf/QPDFPageObjectHelper.hh>

#include "ContentTestSupport.h"
#include "GAStreamLimits.h"
#include "GOContentWriter.h"
#include "GOForm.h"
#include "HostilePdfs.h"

namespace {
class HostileContentTest : public ContentTest {};

// The text `times` times over.
std::string Repeated(const std::string& text, int times) {
    std::string out;
    out.reserve(text.size() * size_t(times));
    for (int i = 0; i < times; ++i) out += text;
    return out;
}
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

// Marked content nested a million levels deep, and as many clips one inside the other: the
// page's content is read, and released without exhausting the stack.
TEST_F(HostileContentTest, DeeplyNestedMarkedContentAndClipsAreReleased) {
    struct Case {
        const char* name;
        const char* level;
    };
    const Case cases[] = {{"marked content", "/P BMC "}, {"clips", "0 0 m W n "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder b;
        b.AddPage("/MediaBox [0 0 100 100]", Repeated(c.level, 1000000) + "0 0 10 10 re f");
        auto q = OpenBytes(b.Build());
        auto page = Interpret(*q);
        ASSERT_NE(page, nullptr);
        page.reset();
    }
}

// Marked content nested very deep is written back level by level: the page written anew holds
// every level, and reads back as deep as before.
TEST_F(HostileContentTest, DeeplyNestedMarkedContentIsWrittenBack) {
    constexpr int kLevels = 200000;
    PdfBuilder b;
    b.AddPage("/MediaBox [0 0 100 100]", Repeated("/P BMC ", kLevels) + "0 0 10 10 re f");
    auto q = OpenBytes(b.Build());
    auto page = Interpret(*q);
    ASSERT_NE(page, nullptr);
    GOContentWriter::SavePage(*page, true);
    std::string written;
    for (QPDFObjectHandle stream : QPDFPageObjectHelper(Page(*q, 0)).getPageContents()) {
        auto data = stream.getStreamData();
        written.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    }
    size_t levels = 0;
    for (size_t at = written.find("BMC"); at != std::string::npos; at = written.find("BMC", at + 3)) ++levels;
    EXPECT_EQ(levels, size_t(kLevels));
    auto again = Interpret(*q);
    auto paths = All<GOPath>(*again);
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_NE(paths[0]->GetMarkedContentState(), nullptr);
    EXPECT_EQ(paths[0]->GetMarkedContentState()->depth, kLevels);
}

// Forms that draw forms many times over: every use of a form is read, so the work grows with
// copies^levels. Reading forms again is bounded per page; beyond the bound the page's content
// is marked as not read completely (the run reports such a page as a failure).
TEST_F(HostileContentTest, FormsDrawnExponentiallyOftenEndWithThePageMarkedNotRead) {
    struct Case {
        int levels, copies;
    };
    for (const Case c : {Case{20, 10}, Case{12, 40}, Case{3, 2000}}) {
        SCOPED_TRACE(std::to_string(c.levels) + " levels, " + std::to_string(c.copies) + " copies");
        auto q = OpenBytes(HostilePdfs::NestedFormBomb(c.levels, c.copies));
        auto page = Interpret(*q);
        ASSERT_NE(page, nullptr);
        EXPECT_NE(page->GetDamage().find("forms drawn too often"), std::string::npos) << page->GetDamage();
        // The page's own content is complete: its form is there and was read.
        auto forms = All<GOForm>(*page);
        ASSERT_EQ(forms.size(), 1u);
        ASSERT_NE(forms[0]->GetContent(), nullptr);
        EXPECT_GT(forms[0]->GetContent()->GetCount(), 0u);
    }
}

// The bound counts only forms read again: the first reading of every form is free, forms
// under the bound are read for every use, and those beyond it are kept without content.
TEST_F(HostileContentTest, FormsReadAgainAreReadUntilTheBoundAndKeptWithoutContentAfter) {
    PdfBuilder b;
    const int form = b.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 0 1 rg 0 0 10 10 re f");
    std::string content;
    for (int i = 0; i < 50; ++i) content += "/Fm0 Do\n";
    b.AddPage("/MediaBox [0 0 100 100] /Resources << /XObject << /Fm0 " + std::to_string(form) + " 0 R >> >>", content);
    auto q = OpenBytes(b.Build());

    struct Case {
        size_t bound;
        size_t read;  // forms read: the first, then as long as the bound holds (3 operators, 1 path each)
        bool damaged;
    };
    for (const Case c : {Case{1000000, 50, false}, Case{147, 50, false}, Case{100, 35, true}, Case{0, 2, true}}) {
        SCOPED_TRACE("bound " + std::to_string(c.bound));
        GOContentInterpreter interp(fCache);
        GOContentInterpreter::Options options;
        options.maxRepeatedFormOperators = c.bound;
        interp.SetOptions(options);
        auto page = interp.InterpretPage(Page(*q, 0));
        auto forms = All<GOForm>(*page);
        ASSERT_EQ(forms.size(), 50u);
        for (size_t i = 0; i < forms.size(); ++i) {
            const bool hasContent = forms[i]->GetContent() && forms[i]->GetContent()->GetCount() == 1;
            // Read forms come first: once the bound is spent, no form is read again.
            EXPECT_EQ(hasContent, i < c.read) << "form " << i;
            EXPECT_EQ(forms[i]->IsRecursive(), i >= c.read) << "form " << i;
        }
        EXPECT_EQ(!page->GetDamage().empty(), c.damaged) << page->GetDamage();
        EXPECT_EQ(HasWarning(*page, "forms drawn too often"), c.damaged);
    }
}
