// How texts keep their runs and how content objects share their graphic state parts: what
// is put in comes out the same, and a change to one object never shows in another.
#include <cmath>

#include "ContentTestSupport.h"
#include "GOGraphicState.h"
#include "GOText.h"

namespace {
const char* kFonts =
    "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> "
    "/F2 << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >> >>";

std::string Describe(const std::vector<GOTextRun>& runs) {
    std::string out;
    for (const auto& r : runs) out += "[" + r.codes + "|" + std::to_string(r.kerning) + "]";
    return out;
}
}  // namespace

// Runs as they are set come back the same, through every way of reading them and through a copy.
TEST(TextRuns, SetRunsComeBackTheSame) {
    struct Case {
        const char* name;
        std::vector<GOTextRun> runs;
    };
    const std::string binary("\0\x01\xff(", 4);
    const std::vector<Case> cases = {
        {"no runs", {}},
        {"one run without adjustment", {{"Hello", 0}}},
        {"one empty run", {{"", 0}}},
        {"one run with an adjustment", {{"AV", -80}}},
        {"an adjustment alone", {{"", 120}}},
        {"several runs", {{"W", 80}, {"orld", 0}}},
        {"runs with empty codes between", {{"a", 10}, {"", -20.5}, {"b", 0}, {"", 0}}},
        {"bytes of every kind", {{binary, 0.25}, {binary + binary, 0}}},
        {"a long run", {{std::string(70000, 'x'), 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GOText text;
        text.SetTextRuns(c.runs);
        ASSERT_EQ(text.GetNrTextRuns(), long(c.runs.size()));
        std::string all;
        for (size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_EQ(text.GetTextRunCodes(long(i)), c.runs[i].codes);
            EXPECT_EQ(text.GetTextRunBuffer(long(i)), c.runs[i].codes);
            EXPECT_EQ(text.GetTextRunKerning(long(i)), c.runs[i].kerning);
            EXPECT_EQ(text.GetTextRun(long(i)).kerning, c.runs[i].kerning);
            all += c.runs[i].codes;
        }
        EXPECT_EQ(text.GetCodes(), all);
        EXPECT_EQ(text.GetCodesView(), all);
        EXPECT_EQ(Describe(text.GetTextRuns()), Describe(c.runs));
        // A copy has the same runs, and changing the copy leaves the original as it was.
        auto copy = text.Clone();
        auto& copied = static_cast<GOText&>(*copy);
        EXPECT_EQ(Describe(copied.GetTextRuns()), Describe(c.runs));
        copied.AddCodes("zz");
        EXPECT_EQ(Describe(text.GetTextRuns()), Describe(c.runs));
        EXPECT_EQ(copied.GetCodes(), all + "zz");
    }
}

// Codes and adjustments added one at a time make the runs that a TJ array of them makes.
TEST(TextRuns, AddedCodesAndAdjustmentsMakeRuns) {
    struct Step {
        char kind;  // 'c' AddCharCode(code, kerning), 'k' AddKerning, 's' AddCodes, 'r' SetTextRun(index)
        uint32_t code;
        double number;
        const char* codes;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<GOTextRun> expected;
    };
    const std::vector<Case> cases = {
        {"codes only", {{'c', 'A', 0, ""}, {'c', 'B', 0, ""}, {'s', 0, 0, "CD"}}, {{"ABCD", 0}}},
        {"an adjustment ends a run", {{'c', 'A', -50, ""}, {'c', 'B', 0, ""}}, {{"A", -50}, {"B", 0}}},
        {"adjustments add up", {{'s', 0, 0, "A"}, {'k', 0, 10, ""}, {'k', 0, 5, ""}}, {{"A", 15}}},
        {"an adjustment first", {{'k', 0, 30, ""}, {'s', 0, 0, "X"}}, {{"", 30}, {"X", 0}}},
        {"a run set past the end", {{'s', 0, 0, "A"}, {'r', 2, 7, "Z"}}, {{"A", 0}, {"", 0}, {"Z", 7}}},
        {"a run replaced", {{'c', 'A', -5, ""}, {'c', 'B', 0, ""}, {'r', 0, 0, "Q"}}, {{"Q", 0}, {"B", 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GOText text;
        for (const auto& s : c.steps) {
            if (s.kind == 'c') text.AddCharCode(s.code, s.number);
            if (s.kind == 'k') text.AddKerning(s.number);
            if (s.kind == 's') text.AddCodes(s.codes);
            if (s.kind == 'r') text.SetTextRun(long(s.code), GOTextRun{s.codes, s.number});
        }
        EXPECT_EQ(Describe(text.GetTextRuns()), Describe(c.expected));
    }
}

// The advance is measured again after every change that can change it.
TEST_F(ContentTest, TextAdvanceFollowsChanges) {
    auto texts = AllOnOnePage<GOText>(kFonts, "BT /F1 10 Tf (AB) Tj ET");
    ASSERT_EQ(texts.size(), 1u);
    GOText& text = *texts[0];
    // Helvetica: A 667, B 667.
    EXPECT_NEAR(text.GetAdvance(), 13.34, 1e-9);
    text.AddCodes("A");
    EXPECT_NEAR(text.GetAdvance(), 20.01, 1e-9);
    text.AddKerning(1000);
    EXPECT_NEAR(text.GetAdvance(), 10.01, 1e-9);
    text.SetFontSize(20);
    EXPECT_NEAR(text.GetAdvance(), 20.02, 1e-9);
    text.SetSingleTextRun("B");
    EXPECT_NEAR(text.GetAdvance(), 13.34, 1e-9);
}

// Texts drawn under the same settings share their text state, also when the content switched
// to other settings and back; a change to one text's state shows in no other.
TEST_F(ContentTest, TextsUnderTheSameSettingsShareTheirState) {
    // The fonts are objects of their own, as in a written file: each Tf of one reaches the same font.
    PdfBuilder pdf;
    const int f1 = pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    const int f2 = pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>");
    pdf.AddPage("/MediaBox [0 0 200 200] /Resources << /Font << /F1 " + std::to_string(f1) + " 0 R /F2 " +
                    std::to_string(f2) + " 0 R >> >>",
                "BT /F1 10 Tf (a) Tj /F2 9 Tf (b) Tj /F1 10 Tf (c) Tj /F2 9 Tf (d) Tj "
                "/F1 10.5 Tf (e) Tj /F1 10 Tf 2 Tc (f) Tj 0 Tc (g) Tj 1 0 0 rg (h) Tj ET");
    auto texts = All<GOText>(*InterpretBuilt(pdf));
    ASSERT_EQ(texts.size(), 8u);
    struct Pair {
        size_t a, b;
        bool same;
    };
    const std::vector<Pair> pairs = {
        {0, 2, true},   // F1 10 again
        {1, 3, true},   // F2 9 again
        {0, 1, false},  // another font
        {0, 4, false},  // another size
        {0, 5, false},  // another character spacing
        {0, 6, true},   // the spacing back to 0
        {0, 7, true},   // another colour: the same text state
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(std::to_string(p.a) + " " + std::to_string(p.b));
        EXPECT_EQ(texts[p.a]->GetGraphicState().GetTextState() == texts[p.b]->GetGraphicState().GetTextState(),
                  p.same);
    }
    EXPECT_NE(texts[0]->GetGraphicState().GetColorState(), texts[7]->GetGraphicState().GetColorState());
    // A change to a shared state stays with the text it was made to.
    texts[2]->SetFontSize(30);
    texts[6]->SetCharSpacing(4);
    texts[0]->EditGraphicState().SetFillColor(texts[7]->GetGraphicState().GetFillColor());
    EXPECT_EQ(texts[0]->GetFontSize(), 10);
    EXPECT_EQ(texts[2]->GetFontSize(), 30);
    EXPECT_EQ(texts[0]->GetCharSpacing(), 0);
    EXPECT_EQ(texts[6]->GetCharSpacing(), 4);
    EXPECT_EQ(texts[6]->GetFontSize(), 10);
    EXPECT_EQ(texts[0]->GetGraphicState().GetFillColor().GetValues(), (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(texts[2]->GetGraphicState().GetFillColor().GetValues(), (std::vector<double>{0}));
    EXPECT_EQ(texts[3]->GetGraphicState().GetFillColor().GetValues(), (std::vector<double>{0}));
}

// States copied from one another share their parts until one of them is changed; the change
// is that state's own, whichever part it touches.
TEST(GraphicStateParts, ChangesStayWithTheStateChanged) {
    struct Case {
        const char* name;
        void (*change)(GOGraphicState&);
        double (*read)(const GOGraphicState&);
    };
    const std::vector<Case> cases = {
        {"colour", [](GOGraphicState& s) { s.EditColorState().overprintMode = 1; },
         [](const GOGraphicState& s) { return double(s.GetOverprintMode()); }},
        {"line", [](GOGraphicState& s) { s.SetLineWidth(3); },
         [](const GOGraphicState& s) { return s.GetLineWidth(); }},
        {"transparency", [](GOGraphicState& s) { s.SetAlpha(0.5, 0.25); },
         [](const GOGraphicState& s) { return s.GetFillAlpha(); }},
        {"text", [](GOGraphicState& s) { s.SetFontSize(12); },
         [](const GOGraphicState& s) { return s.GetFontSize(); }},
        {"text state set whole", [](GOGraphicState& s) { s.SetTextState(std::make_shared<GOTextState>(GOTextState{nullptr, 7})); },
         [](const GOGraphicState& s) { return s.GetFontSize(); }},
        {"CTM set", [](GOGraphicState& s) { s.SetCTM(GMatrix(2, 0, 0, 2, 5, 5)); },
         [](const GOGraphicState& s) { return s.GetCTM().a + s.GetCTM().e; }},
        {"CTM concatenated with itself", [](GOGraphicState& s) { s.SetCTM(GMatrix(1, 0, 0, 1, 3, 0)); s.ConcatCTM(s.GetCTM()); },
         [](const GOGraphicState& s) { return s.GetCTM().e; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GOGraphicState a;
        const double before = c.read(a);
        GOGraphicState b = a;
        GOGraphicState untouched = a;
        EXPECT_TRUE(b.SharesPartsWith(a));
        c.change(b);
        EXPECT_NE(c.read(b), before);
        EXPECT_EQ(c.read(a), before);
        EXPECT_EQ(c.read(untouched), before);
        EXPECT_EQ(c.read(GOGraphicState::GetDefault()), before);
        // Sharing the parts of a state with the same parts.
        GOGraphicState e;
        e.SetTextState(b.GetTextState());
        e.SetColorState(b.GetColorState());
        e.SetLineState(b.GetLineState());
        e.SetTransparencyState(b.GetTransparencyState());
        e.SetCTM(b.GetCTM());
        EXPECT_FALSE(e.SharesPartsWith(b));
        e.SharePartsOf(b);
        EXPECT_TRUE(e.SharesPartsWith(b));
        e.SharePartsOf(untouched);
        EXPECT_TRUE(e.SharesPartsWith(b));
        EXPECT_EQ(c.read(e), c.read(b));
    }
}

// States with the same four parts but another CTM keep sets of their own: each keeps its CTM.
TEST(GraphicStateParts, AnotherCTMKeepsItsOwnSet) {
    GOGraphicState a;
    a.SetFontSize(9);
    GOGraphicState b = a;
    b.SetCTM(GMatrix(1, 0, 0, 1, 0, -0.0));  // only the sign of a zero differs
    GOGraphicState c = a;
    c.SetCTM(GMatrix(0.5, 0, 0, 0.5, 0, 0));
    for (GOGraphicState* s : {&b, &c}) {
        GOGraphicState t = *s;
        t.SharePartsOf(a);
        EXPECT_FALSE(t.SharesPartsWith(a));
        EXPECT_EQ(std::signbit(t.GetCTM().f), std::signbit(s->GetCTM().f));
        EXPECT_EQ(t.GetCTM().a, s->GetCTM().a);
        EXPECT_EQ(a.GetCTM().a, 1);
        EXPECT_FALSE(std::signbit(a.GetCTM().f));
    }
}
