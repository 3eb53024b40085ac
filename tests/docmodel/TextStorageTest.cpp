// How texts keep their runs and how content objects share their graphic state parts: what
// is put in comes out the same, and a change to one object never shows in another.
#include <cmath>
#include <cstring>

#include "ContentTestSupport.h"
#include "GOGraphicState.h"
#include "GOPath.h"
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

namespace {
bool SameBits(const GMatrix& x, const GMatrix& y) {
    const double a[6] = {x.a, x.b, x.c, x.d, x.e, x.f}, b[6] = {y.a, y.b, y.c, y.d, y.e, y.f};
    return std::memcmp(a, b, sizeof a) == 0;
}
}  // namespace

// A text keeps its start matrix with its runs, as few entries as the matrix needs: whatever the
// matrix and whichever is set first, both come back bit for bit, also when the matrix changes
// to one that needs more (or fewer) entries, through a copy, and when the runs are cleared.
TEST(TextRuns, StartMatrixComesBackBitForBitWithTheRuns) {
    const double nan = std::nan("");
    const std::vector<std::pair<const char*, GMatrix>> matrices = {
        {"identity", GMatrix()},
        {"translation", GMatrix(1, 0, 0, 1, 72, 760.5)},
        {"negative zero translation", GMatrix(1, 0, 0, 1, -0.0, -0.0)},
        {"negative zero off the diagonal", GMatrix(1, -0.0, 0, 1, 3, 4)},
        {"scale", GMatrix(12, 0, 0, 12, 10, 20)},
        {"flip", GMatrix(1, 0, 0, -1, 0, 792)},
        {"rotation", GMatrix(0, 1, -1, 0, 300, 50)},
        {"skew", GMatrix(1, 0, 0.2, 1, 0, 0)},
        {"not a number", GMatrix(nan, 0, 0, 1, nan, 1)},
    };
    const std::vector<std::vector<GOTextRun>> runSets = {
        {}, {{"The quick brown fox", 0}}, {{"W", 80}, {"orld", -0.5}, {"", 3}}};
    for (const auto& [name, m] : matrices)
        for (const auto& runs : runSets)
            for (const auto& [otherName, other] : matrices) {
                SCOPED_TRACE(std::string(name) + " then " + otherName + ", " + Describe(runs));
                GOText matrixFirst, runsFirst;
                matrixFirst.SetStartMatrix(m);
                matrixFirst.SetTextRuns(runs);
                runsFirst.SetTextRuns(runs);
                runsFirst.SetStartMatrix(m);
                for (GOText* t : {&matrixFirst, &runsFirst}) {
                    EXPECT_TRUE(SameBits(t->GetStartMatrix(), m));
                    EXPECT_EQ(Describe(t->GetTextRuns()), Describe(runs));
                }
                // Another matrix over the runs, then a copy changed on its own.
                runsFirst.SetStartMatrix(other);
                EXPECT_TRUE(SameBits(runsFirst.GetStartMatrix(), other));
                EXPECT_EQ(Describe(runsFirst.GetTextRuns()), Describe(runs));
                auto copy = runsFirst.Clone();
                auto& copied = static_cast<GOText&>(*copy);
                copied.SetStartMatrix(m);
                copied.AddCodes("z");
                EXPECT_TRUE(SameBits(copied.GetStartMatrix(), m));
                EXPECT_TRUE(SameBits(runsFirst.GetStartMatrix(), other));
                EXPECT_EQ(Describe(runsFirst.GetTextRuns()), Describe(runs));
                // Runs cleared: the matrix stays.
                copied.SetTextRuns({});
                EXPECT_EQ(copied.GetNrTextRuns(), 0);
                EXPECT_EQ(copied.GetCodesView(), "");
                EXPECT_TRUE(SameBits(copied.GetStartMatrix(), m));
            }
}

// Elements read one after another under the same settings share one context (graphic state,
// clip and marked content); a change to one of them through any setter stays with that one,
// and a copy shares until either is changed.
TEST_F(ContentTest, ElementsUnderTheSameSettingsShareTheirContextUntilChanged) {
    struct Case {
        const char* name;
        void (*change)(GOText&);
        bool (*changed)(const GOText&);
    };
    const std::vector<Case> cases = {
        {"colour edited", [](GOText& t) { t.EditGraphicState().SetFillColor(GOColorSpec(GOColorSpaceResource::GetDeviceGray(), std::vector<double>{0.5})); },
         [](const GOText& t) { return t.GetGraphicState().GetFillColor().GetValues() == std::vector<double>{0.5}; }},
        {"state set", [](GOText& t) { GOGraphicState s = t.GetGraphicState(); s.SetLineWidth(7); t.SetGraphicState(s); },
         [](const GOText& t) { return t.GetGraphicState().GetLineWidth() == 7; }},
        {"font size", [](GOText& t) { t.SetFontSize(30); }, [](const GOText& t) { return t.GetFontSize() == 30; }},
        {"matrix", [](GOText& t) { t.SetMatrix(GMatrix(2, 0, 0, 2, 0, 0)); },
         [](const GOText& t) { return t.GetMatrix().a == 2; }},
        {"clip added", [](GOText& t) { t.AddClipObject(std::make_shared<GOText>()); },
         [](const GOText& t) { return t.GetClipObjects().size() == 1; }},
        {"marked content", [](GOText& t) {
             auto mc = std::make_shared<GOMarkedContentState>();
             mc->tag = "Span";
             t.SetMarkedContentState(mc);
         },
         [](const GOText& t) { return t.GetMarkedContentState() && t.GetMarkedContentState()->tag == "Span"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto texts = AllOnOnePage<GOText>(kFonts, "BT /F1 10 Tf (a) Tj (b) Tj (c) Tj /F2 9 Tf (d) Tj ET");
        ASSERT_EQ(texts.size(), 4u);
        EXPECT_TRUE(texts[0]->SharesContextWith(*texts[1]));
        EXPECT_TRUE(texts[1]->SharesContextWith(*texts[2]));
        EXPECT_FALSE(texts[2]->SharesContextWith(*texts[3]));
        auto copy = texts[2]->Clone();
        auto& copied = static_cast<GOText&>(*copy);
        EXPECT_TRUE(copied.SharesContextWith(*texts[2]));
        c.change(*texts[1]);
        EXPECT_TRUE(c.changed(*texts[1]));
        for (const GOText* other : std::vector<const GOText*>{texts[0], texts[2], texts[3], &copied}) {
            EXPECT_FALSE(c.changed(*other));
            EXPECT_FALSE(other->SharesContextWith(*texts[1]));
        }
        EXPECT_TRUE(texts[0]->SharesContextWith(*texts[2]));
        c.change(copied);
        EXPECT_TRUE(c.changed(copied));
        EXPECT_FALSE(c.changed(*texts[2]));
        EXPECT_EQ(texts[0]->GetFontSize(), 10);
        EXPECT_EQ(texts[3]->GetFontSize(), 9);
    }
}

// A context lives as long as one object holds it: copies and objects taken out of a page keep
// the page's settings after the page is gone, and changing one changes none of the others.
// Objects made without a graphic state share one default that no change reaches.
TEST_F(ContentTest, AContextOutlivesThePageWhileAnObjectHoldsIt) {
    std::vector<std::unique_ptr<GOContentObject>> kept;
    {
        GOPageContent* page = InterpretOnePage(kFonts, "BT /F1 10 Tf 3 Tc (a) Tj (b) Tj (c) Tj ET");
        ASSERT_EQ(page->GetCount(), 3u);
        kept.push_back(page->GetObject(0)->Clone());
        kept.push_back(page->Detach(1));
        kept.push_back(page->GetObject(1)->Clone());
        EXPECT_TRUE(kept[0]->SharesContextWith(*kept[1]));
        page->Clear();
        fKeptContents.clear();
    }
    auto& first = static_cast<GOText&>(*kept[0]);
    auto& second = static_cast<GOText&>(*kept[1]);
    auto& third = static_cast<GOText&>(*kept[2]);
    EXPECT_TRUE(second.SharesContextWith(third));
    second.SetCharSpacing(5);
    EXPECT_FALSE(second.SharesContextWith(third));
    EXPECT_TRUE(first.SharesContextWith(third));
    for (const GOText* t : {&first, &third}) {
        EXPECT_EQ(t->GetFontSize(), 10);
        EXPECT_EQ(t->GetCharSpacing(), 3);
    }
    EXPECT_EQ(second.GetCharSpacing(), 5);
    kept.erase(kept.begin());
    EXPECT_EQ(third.GetCharSpacing(), 3);

    GOText a, b;
    EXPECT_TRUE(a.SharesContextWith(b));
    a.SetFontSize(12);
    EXPECT_FALSE(a.SharesContextWith(b));
    EXPECT_EQ(b.GetFontSize(), 0);
    EXPECT_EQ(GOText().GetFontSize(), 0);
    auto copy = b.Clone();
    EXPECT_TRUE(copy->SharesContextWith(b));
}

// Objects that differ in any part of their context keep contexts of their own: clip, marked
// content, colour, CTM. Back under earlier settings, an object shares the context of an object
// read shortly before.
TEST_F(ContentTest, ElementsUnderOtherSettingsKeepTheirOwnContext) {
    auto paths = AllOnOnePage<GOPath>(
        "", "0 0 5 5 re f 0 0 5 5 re f q 1 1 3 3 re W n 0 0 5 5 re f Q /Span BMC 0 0 5 5 re f EMC "
            "0 0 5 5 re f 1 g 0 0 5 5 re f 2 0 0 2 0 0 cm 0 0 5 5 re f 0 0 5 5 re f");
    ASSERT_EQ(paths.size(), 8u);
    const std::vector<bool> sharesWithNext = {true, false, false, false, false, false, true};
    for (size_t i = 0; i + 1 < paths.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(paths[i]->SharesContextWith(*paths[i + 1]), sharesWithNext[i]);
    }
    EXPECT_TRUE(paths[4]->SharesContextWith(*paths[0]));
    EXPECT_FALSE(paths[7]->SharesContextWith(*paths[0]));
    EXPECT_EQ(paths[2]->GetClipObjects().size(), 1u);
    EXPECT_TRUE(paths[3]->GetClipObjects().empty());
    ASSERT_TRUE(paths[3]->GetMarkedContentState());
    EXPECT_EQ(paths[3]->GetMarkedContentState()->tag, "Span");
    EXPECT_FALSE(paths[4]->GetMarkedContentState());
    EXPECT_EQ(paths[5]->GetGraphicState().GetFillColor().GetValues(), (std::vector<double>{1}));
    EXPECT_EQ(paths[6]->GetMatrix().a, 2);
}
