/*
 * Runs the visitors behind joining, reflowing, updating and adding edit text glyphs against real
 * PDF pages and checks the page and the glyph table afterwards. A test writes and reopens a small
 * page of one-character texts, sets their positions and states, and only then builds the edit
 * text, whose glyphs point at those texts. The edit text or the test fills a table of visitors,
 * and running that table on the page does the work on the texts. Some tests call a visitor
 * directly instead, to see its return values or to control the order of its calls. Text pointers
 * belong to the page, so whatever is needed of a text that a run may remove is read before the
 * run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EditTextPage.h"
#include "GOVLoggers.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GOVTable.h"
#include "GtxEditText.h"
#include "GtxEditTextAddVisitor.h"
#include "GtxEditTextGlyphs.h"
#include "GtxEditTextJoinGlyphs.h"
#include "GtxEditTextReflowVisitors.h"
#include "GtxReflowCommands.h"

namespace editvisitors {

// A fresh change logger for the time of a test; the default one comes back afterwards.
class CountedChanges {
public:
    CountedChanges() { GOVChangeLogger::SetInstance(new GOVChangeLogger); }
    ~CountedChanges() { GOVChangeLogger::SetInstance(nullptr); }
    long Count() const { return GOVChangeLogger::GetInstance()->GetNumChanges(); }
};

// A command of a kind the reflow visitor does not know.
class OtherCommand : public GtxEditTextReflowCommand {
public:
    // The reflow test relies on 5 being a type without effect: the text must stay unchanged while
    // the command still leaves the table.
    int32_t GetType() const override { return 5; }
};

GPoint StartOf(const GOTextBase& text) {
    GPoint s, e;
    text.GetBaseLine(s, e);
    return s;
}

GPoint EndOf(const GOTextBase& text) {
    GPoint s, e;
    text.GetBaseLine(s, e);
    return e;
}

// Puts the text's baseline start at p (no rise: the start matrix's origin is the start).
void PlaceAt(GOTextBase& text, const GPoint& p) {
    // Only the origin is replaced. Scale and rotation in a to d stay, so a turned text keeps its
    // turn when it is moved.
    GMatrix m = text.GetStartMatrix();
    m.e = p.x;
    m.f = p.y;
    text.SetStartMatrix(m);
}

// A page with one-character texts ("A", "B", "C" at 10 pt Helvetica on one baseline) and an
// edit text over them.
class EditVisitorsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SetUpTextFontFolders(); }

    void Open(const std::string& leaf, const std::u16string& chars = u"AB") {
        std::vector<SourceText> sources;
        // All characters start at the same point here; the placing loop below spreads them out.
        for (char16_t c : chars) sources.push_back(SourceText{std::u16string(1, c), "Helvetica", 10, GPoint(50, 300)});
        fPage = std::make_unique<EditTextPage>(WriteSourcePdf(leaf, sources));
        // The placing loop must run from left to right, since each start is taken from the end of
        // a neighbour that already stands in its final place.
        fTexts = fPage->Texts();
        // Each character starts where the one before ends.
        for (size_t i = 1; i < fTexts.size(); ++i) PlaceAt(*fTexts[i], EndOf(*fTexts[i - 1]));
        // As the characters of one split text do, the texts share their colour, line and
        // transparency states (a content read back gives each text object its own).
        for (GOText* t : fTexts) {
            // The state is edited as a local object and set back as a whole. Sharing the state
            // objects matters because a join asks for the same colour state object, not just for
            // equal colours; without this step "A" and "B" would not join.
            GOGraphicState s = t->GetGraphicState();
            s.SetColorState(fTexts[0]->GetGraphicState().GetColorState());
            s.SetLineState(fTexts[0]->GetGraphicState().GetLineState());
            s.SetTransparencyState(fTexts[0]->GetGraphicState().GetTransparencyState());
            t->SetGraphicState(s);
        }
    }

    void MakeEditText() {
        // The rectangle surrounds the baseline at (50, 300) with room to spare on the right, so
        // short test strings stay on one line.
        fEdit = fPage->MakeEditText(GRect(40, 100, 500, 320), 0, 10);
        ASSERT_TRUE(fEdit);
    }

    // Answers null for a text the edit text no longer knows, as the update test checks.
    GtxEditTextGlyphBase* GlyphOf(GOTextBase* text) { return fEdit->GetGlyphOfText(text); }

    std::unique_ptr<EditTextPage> fPage;
    // Not owned: the pointers lead into the page's content. A run that joins or removes a text
    // leaves its entry here stale until Open fills the list again.
    std::vector<GOText*> fTexts;
    // Declared after the page, so it is destroyed first, while the texts its glyphs point at still
    // exist.
    std::unique_ptr<GtxEditText> fEdit;
};

// Join -------------------------------------------------------------------------------------

struct JoinCase {
    // Becomes part of both the PDF's file name and the test's name, so it must be unique and hold
    // only letters, digits and underscores.
    const char* name;
    // Changes the two texts before the second is placed `offset` behind the first's end.
    std::function<void(GOText& a, GOText& b)> change;
    // Measured from the first text's end as it is after the change: width along the page's x axis,
    // height upwards.
    GSize offset;
    bool joined;
    // In thousandths of the font size, with the sign of a TJ array: negative widens the gap,
    // positive pulls the next run back. It is not looked at when the texts stay apart.
    double kerning;  // of the first text's first run, when joined
};

class EditVisitorsJoin : public EditVisitorsTest, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(EditVisitorsJoin, JoinsOnlyLookAlikesOnOneBaseline) {
    const JoinCase& c = GetParam();
    Open(std::string("textops-join-") + c.name + ".pdf");
    GOText& a = *fTexts[0];
    GOText& b = *fTexts[1];
    // Must come before the end is measured: a horizontal scale of 50 halves the first text's width
    // and moves its end. The "turned" case also sets the second text's origin to (0, 0), which the
    // placing afterwards corrects.
    if (c.change) c.change(a, b);
    const GPoint end = EndOf(a);
    PlaceAt(b, GPoint(end.x + c.offset.width, end.y + c.offset.height));
    // Taken now: a text joined into another is gone after the run.
    const GPoint endOfB = EndOf(b);
    MakeEditText();

    GTable<GOTextBase*> survivors;
    GOVTable table;
    // The table receives the visitors that do the joining; the texts on the page are merged when
    // the table is run.
    fEdit->JoinGlyphs(survivors, table, true);
    fPage->Run(table);

    const std::vector<GOText*> texts = fPage->Texts();
    if (c.joined) {
        ASSERT_EQ(texts.size(), 1u);
        // The first text itself survives and takes in the second. It is not replaced by a new
        // object.
        EXPECT_EQ(texts[0], &a);
        ASSERT_EQ(a.GetNrTextRuns(), 2);
        // The second text's codes become a run of their own. The distance between the two is
        // stored with the run before it, as kerning that applies after that run's codes.
        EXPECT_NEAR(a.GetTextRun(0).kerning, c.kerning, 1e-6);
        EXPECT_EQ(a.GetTextRunBuffer(1), "B");
        ASSERT_EQ(survivors.GetSize(), 1u);
        // The joined character stays where it stood.
        EXPECT_NEAR(EndOf(a).x, endOfB.x, 1e-6);
    } else {
        EXPECT_EQ(texts.size(), 2u);
        // Texts that could not be joined are both handed back, so the survivors cover the whole
        // line either way.
        EXPECT_EQ(survivors.GetSize(), 2u);
        EXPECT_EQ(a.GetNrTextRuns(), 1);
    }
}

// The gap of 2 at 10 pt gives 2 / 1 / 10 × 1000 = 200, hence -200; an overlap of 1 gives +100. The
// two raised cases enclose the baseline tolerance: 0.01 off still joins, 0.02 does not. Each case
// that stays apart differs from a joinable pair in one respect, so a failure points at one
// condition.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditVisitorsJoin,
    ::testing::Values(
        // -(gap / horizontal scale / size × 1000)
        JoinCase{"gap", nullptr, GSize(2, 0), true, -200}, JoinCase{"touching", nullptr, GSize(0, 0), true, 0},
        JoinCase{"overlap", nullptr, GSize(-1, 0), true, 100},
        JoinCase{"half_scale",
                 [](GOText& a, GOText& b) {
                     // At half scale the same gap counts double: 2 / 0.5 / 10 × 1000 = 400, so the
                     // kerning is -400.
                     a.SetHorizontalScale(50);
                     b.SetHorizontalScale(50);
                 },
                 GSize(2, 0), true, -400},
        JoinCase{"raised_one_hundredth", nullptr, GSize(0, 0.01), true, 0},
        JoinCase{"raised_more", nullptr, GSize(0, 0.02), false, 0},
        JoinCase{"both_zero_size",
                 [](GOText& a, GOText& b) {
                     // The sizes are equal and the baselines match, yet the texts must stay apart:
                     // kerning is measured in parts of the font size, so at size 0 no value could
                     // keep the gap.
                     a.SetFontSize(0);
                     b.SetFontSize(0);
                 },
                 GSize(2, 0), false, 0},
        JoinCase{"rise", [](GOText&, GOText& b) { b.SetRise(1); }, GSize(0, 0), false, 0},
        JoinCase{"font_size", [](GOText&, GOText& b) { b.SetFontSize(11); }, GSize(0, 0), false, 0},
        JoinCase{"colour_state",
                 [](GOText&, GOText& b) {
                     GOGraphicState s = b.GetGraphicState();
                     // A copy with equal colours still prevents the join, which shows that the
                     // identity of the state object decides and not its contents.
                     s.SetColorState(std::make_shared<GOColorState>(*s.GetColorState()));
                     b.SetGraphicState(s);
                 },
                 GSize(0, 0), false, 0},
        JoinCase{"marked_content",
                 [](GOText&, GOText& b) {
                     // Only the second text gets a marked content level. Joining would carry its
                     // character out of that level into the first text, which has none.
                     auto level = std::make_shared<GOMarkedContentState>();
                     level->tag = "Span";
                     level->hasProperties = true;
                     level->properties = QPDFObjectHandle::newDictionary();
                     b.SetMarkedContentState(level);
                 },
                 GSize(0, 0), false, 0},
        JoinCase{"turned", [](GOText&, GOText& b) { b.SetStartMatrix(GMatrix(0.98, 0.2, -0.2, 0.98, 0, 0)); },
                 GSize(0, 0), false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The flag is set only on the text that disappears, so finding it on the survivor proves that the
// join passes it on. With logging on, the join of two texts counts as one change.
TEST_F(EditVisitorsTest, JoinCarriesUserFlagOneAndLogsOnlyWhenAsked) {
    for (bool logging : {true, false}) {
        SCOPED_TRACE(logging);
        Open(std::string("textops-join-flag-") + (logging ? "on" : "off") + ".pdf");
        GOText& a = *fTexts[0];
        GOText& b = *fTexts[1];
        PlaceAt(b, EndOf(a));
        b.SetUserFlags(1);
        MakeEditText();
        // Created after the page and edit text are set up, so that only changes made by the join
        // and its run are counted.
        CountedChanges changes;
        GTable<GOTextBase*> survivors;
        GOVTable table;
        fEdit->JoinGlyphs(survivors, table, logging);
        fPage->Run(table);
        ASSERT_EQ(fPage->Texts().size(), 1u);
        EXPECT_EQ(a.GetUserFlags() & 1, 1u);
        EXPECT_EQ(changes.Count(), logging ? 1 : 0);
    }
}

TEST_F(EditVisitorsTest, JoinHandsBackLinesInLineOrder) {
    // Three lines: the rectangle is narrow enough for one word per line.
    Open("textops-join-lines.pdf", u"ab cd ef");
    // The width is 20. In Helvetica at 10 pt "ab" and a space take 13.9 and "cd" another 10.56,
    // together 24.46, so "cd" wraps; "cd ef" needs 21.68 and wraps as well.
    fEdit = fPage->MakeEditText(GRect(40, 100, 60, 320), 0, 10);
    ASSERT_TRUE(fEdit);
    // The reflow has to run before the join: it moves the words onto separate baselines, and texts
    // on different baselines are not joined.
    fPage->Reflow(*fEdit);
    ASSERT_EQ(fEdit->GetGlyphNavigator().CountLines(), 3);

    GTable<GOTextBase*> survivors;
    GOVTable table;
    fEdit->JoinGlyphs(survivors, table, false);
    // Only the Start and End glyphs are left, and this already holds before the table is run. The
    // character glyphs are gone at that point, so the edit text cannot be used to look up texts
    // after a join.
    EXPECT_EQ(fEdit->GetGlyphCount(), 2);
    fPage->Run(table);
    ASSERT_EQ(survivors.GetSize(), 3u);
    // The space at a wrap stays at the end of the line it closes, so the next line starts with its
    // word.
    EXPECT_EQ(survivors[0]->GetString().GetUTF8(), "ab ");
    EXPECT_EQ(survivors[1]->GetString().GetUTF8(), "cd ");
    EXPECT_EQ(survivors[2]->GetString().GetUTF8(), "ef");
    // Page coordinates grow upwards, so the first line has the greatest y.
    EXPECT_GT(StartOf(*survivors[0]).y, StartOf(*survivors[1]).y);
    EXPECT_GT(StartOf(*survivors[1]).y, StartOf(*survivors[2]).y);
}

struct KerningGuardCase {
    const char* name;
    std::function<void(GOText&)> change;
    double kerning;
};

class EditVisitorsKerning : public EditVisitorsTest, public ::testing::WithParamInterface<KerningGuardCase> {};

TEST_P(EditVisitorsKerning, StaysFinite) {
    const KerningGuardCase& c = GetParam();
    Open(std::string("textops-kerning-") + c.name + ".pdf");
    MakeEditText();
    GTable<GOTextBase*> survivors;
    GtxEditTextJoinGlyphs join(*fEdit, &survivors);
    GOText& b = *fTexts[1];
    // Applied after the edit text is built, so the glyphs were measured from an ordinary text and
    // only the kerning calculation meets the degenerate values.
    if (c.change) c.change(b);
    const double k = join.ComputeKerning(GSize(2, 0), b);
    EXPECT_TRUE(std::isfinite(k));
    EXPECT_NEAR(k, c.kerning, 1e-9);
}

// A zero size or scale would be a division by zero, and the flat matrix has determinant 1 × 0 - 0
// × 0 = 0 and so no inverse; all three must answer 0. The doubled matrix shows that the distance
// is first taken into the text's own space: 2 on the page is 1 there, and 1 / 10 × 1000 gives
// -100.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditVisitorsKerning,
    ::testing::Values(KerningGuardCase{"plain", nullptr, -200},
                      KerningGuardCase{"zero_size", [](GOText& t) { t.SetFontSize(0); }, 0},
                      KerningGuardCase{"zero_scale", [](GOText& t) { t.SetHorizontalScale(0); }, 0},
                      KerningGuardCase{"flat_matrix", [](GOText& t) { t.SetStartMatrix(GMatrix(1, 0, 0, 0, 50, 300)); },
                                       0},
                      KerningGuardCase{"doubled_text_matrix",
                                       [](GOText& t) { t.SetStartMatrix(GMatrix(2, 0, 0, 2, 50, 300)); }, -100}),
    [](const auto& info) { return std::string(info.param.name); });

// Reflow -----------------------------------------------------------------------------------

TEST_F(EditVisitorsTest, ReflowAppliesEachGlyphsCommandsOnceWithoutLogging) {
    // Both logging states are tried because the visitor has to log nothing itself and still leave
    // the logger as it found it.
    for (bool loggingBefore : {true, false}) {
        SCOPED_TRACE(loggingBefore);
        Open(std::string("textops-reflow-") + (loggingBefore ? "on" : "off") + ".pdf");
        MakeEditText();
        GOText& a = *fTexts[0];
        GOText& b = *fTexts[1];
        const GPoint aStart = StartOf(a), bStart = StartOf(b);
        auto commands = std::make_shared<GtxEditTextReflowCommandTable>();
        // Two commands for one glyph add up: (5, 0) and (0, 3) must move the text by (5, 3) in a
        // single call.
        commands->AddReflowCommand(GlyphOf(&a), new GtxTranslateCommand(5, 0));
        commands->AddReflowCommand(GlyphOf(&a), new GtxTranslateCommand(0, 3));
        commands->AddReflowCommand(GlyphOf(&b), new OtherCommand);

        CountedChanges changes;
        // Has to follow the line above, which installs a new logger; set earlier, the switch would
        // act on the logger being replaced.
        GOVChangeLogger::GetInstance()->SetEnabled(loggingBefore);
        GtxEditTextReflowVisitor visitor(fEdit.get(), commands);
        EXPECT_EQ(visitor.Change(a), GOVDefaultChange::kChanged);
        EXPECT_EQ(visitor.Change(b), GOVDefaultChange::kUnchanged);
        EXPECT_NEAR(StartOf(a).x, aStart.x + 5, 1e-9);
        EXPECT_NEAR(StartOf(a).y, aStart.y + 3, 1e-9);
        EXPECT_NEAR(StartOf(b).x, bStart.x, 1e-9);
        EXPECT_FALSE(commands->HasCommands(GlyphOf(&a)));
        // The unknown command is used up too, although it changed nothing. Otherwise the table
        // would never count as empty.
        EXPECT_FALSE(commands->HasCommands(GlyphOf(&b)));
        EXPECT_TRUE(commands->HasNoCommands());
        // A second application moves nothing.
        EXPECT_EQ(visitor.Change(a), GOVDefaultChange::kUnchanged);
        EXPECT_NEAR(StartOf(a).x, aStart.x + 5, 1e-9);
        EXPECT_EQ(changes.Count(), 0);
        EXPECT_EQ(GOVChangeLogger::GetInstance()->IsEnabled(), loggingBefore);
    }
}

TEST_F(EditVisitorsTest, ReflowInARunMovesTheTextsOnThePage) {
    Open("textops-reflow-run.pdf");
    MakeEditText();
    GOText& a = *fTexts[0];
    const GPoint aStart = StartOf(a);
    auto commands = std::make_shared<GtxEditTextReflowCommandTable>();
    commands->AddReflowCommand(GlyphOf(&a), new GtxTranslateCommand(-7, 11));
    GOVTable table;
    // The order matters: the first visitor selects the texts, and the reflow visitor then acts on
    // what is selected.
    table.Append(new GOVSelectType(GOTextBase::GetClassType()));
    table.Append(new GtxEditTextReflowVisitor(fEdit.get(), commands));
    fPage->Run(table);
    EXPECT_NEAR(StartOf(a).x, aStart.x - 7, 1e-9);
    EXPECT_NEAR(StartOf(a).y, aStart.y + 11, 1e-9);
    EXPECT_TRUE(commands->HasNoCommands());
}

// Update -----------------------------------------------------------------------------------

TEST_F(EditVisitorsTest, UpdateDropsGlyphsWhoseTextsLeftAndMovesIndicesBack) {
    Open("textops-update-drop.pdf", u"ABC");
    MakeEditText();
    // Start, A, B, C and End, at indices 0 to 4.
    ASSERT_EQ(fEdit->GetGlyphCount(), 5);
    GOText* a = fTexts[0];
    GOText* b = fTexts[1];
    GOText* c = fTexts[2];
    ASSERT_EQ(fEdit->GetGlyph(1), GlyphOf(a));
    // The index points at C and the selection runs from A to C. When B at index 2 goes, C moves
    // from 3 to 2, so the index must become 2 and the range 1 to 2.
    fEdit->GetGlyphNavigator().SetCurrentIndex(3);
    fEdit->GetSelection().SetRange(1, 3, false);
    // A glyph whose text is met again takes its new baseline.
    PlaceAt(*c, GPoint(StartOf(*c).x + 10, StartOf(*c).y));
    // From here on b serves only as a key for lookups and is not dereferenced.
    ASSERT_TRUE(fPage->Content().Remove(b));

    GOVTable table;
    // Glyphs are matched with the texts met during the run. B is no longer in the content, so its
    // glyph and its dictionary entry are dropped.
    fEdit->UpdateGlyphs(table);
    fPage->Run(table);
    ASSERT_EQ(fEdit->GetGlyphCount(), 4);
    EXPECT_EQ(fEdit->GetGlyphOfText(b), nullptr);
    EXPECT_EQ(fEdit->GetTextObjectDictionary().size(), 2u);
    EXPECT_EQ(fEdit->GetGlyphNavigator().GetCurrentIndex(), 2);
    EXPECT_EQ(fEdit->GetSelection().GetRange(), GtxGlyphRange(1, 2, false));
    GPoint s, e;
    fEdit->GetGlyphOfText(c)->GetPoints(s, e);
    EXPECT_NEAR(s.x, StartOf(*c).x, 1e-6);
    EXPECT_NEAR(fEdit->GetGlyphOfText(a)->GetFontSize(), 10, 1e-6);
}

TEST_F(EditVisitorsTest, UpdateKeepsEverythingWhenEveryTextIsMet) {
    Open("textops-update-keep.pdf", u"ABC");
    MakeEditText();
    fEdit->GetGlyphNavigator().SetCurrentIndex(2);
    // The last argument is true here and false in the test before, so between them they show that
    // an update keeps it either way.
    fEdit->GetSelection().SetRange(1, 3, true);
    GOVTable table;
    fEdit->UpdateGlyphs(table);
    fPage->Run(table);
    EXPECT_EQ(fEdit->GetGlyphCount(), 5);
    EXPECT_EQ(fEdit->GetTextObjectDictionary().size(), 3u);
    EXPECT_EQ(fEdit->GetGlyphNavigator().GetCurrentIndex(), 2);
    EXPECT_EQ(fEdit->GetSelection().GetRange(), GtxGlyphRange(1, 3, true));
}

// Add --------------------------------------------------------------------------------------

// A new text of one character in the reference's state, at its place.
std::unique_ptr<GOText> NewText(const GOText& like, const char16_t* text) {
    // Sharing the reference's state and matrix puts the new text exactly on top of the reference;
    // these tests look at the order in the content, not at positions.
    auto t = std::make_unique<GOText>(GString(std::u16string(text)), like.GetGraphicState());
    t->SetStartMatrix(like.GetStartMatrix());
    return t;
}

TEST_F(EditVisitorsTest, AddVisitorsOfOneRunInsertOneAfterAnother) {
    Open("textops-add-two.pdf", u"AB");
    MakeEditText();
    GOText* a = fTexts[0];
    auto* g1 = new GtxEditTextCharacterGlyph();
    auto* g2 = new GtxEditTextCharacterGlyph();
    // Both go in at index 2, the later one in front: Start A B End becomes Start A g2 B End and
    // then Start A g1 g2 B End.
    fEdit->InsertGlyph(2, g2);
    fEdit->InsertGlyph(2, g1);
    auto t1 = NewText(*a, u"1");
    auto t2 = NewText(*a, u"2");
    GOText* template1 = t1.get();
    GOVTable table;
    // The adding visitor works on the page content as a whole, so the content has to be selected
    // and not the texts in it.
    table.Append(new GOVSelectType(GOPageContent::GetClassType()));
    table.Append(new GtxEditTextAddVisitor(g1, t1, &fEdit->GetTextObjectDictionary(), a));
    table.Append(new GtxEditTextAddVisitor(g2, t2, &fEdit->GetTextObjectDictionary(), a));
    // The visitor takes the new text over and leaves the caller's pointer empty, which is why the
    // raw pointer was saved first.
    EXPECT_FALSE(t1);
    fPage->Run(table);
    // The position is shared by all adding visitors. A is at 0, so the first text goes to 1 and
    // the second goes to 1 as well, pushing the first to 2. It has to be back at -1 after the run,
    // or the next run would start from an old position.
    EXPECT_EQ(GtxEditTextAddVisitor::GetInsertionPosition(), -1);

    const std::vector<GOText*> texts = fPage->Texts();
    ASSERT_EQ(texts.size(), 4u);
    std::string order;
    for (GOText* t : texts) order += t->GetString().GetUTF8();
    // The first goes behind its reference; the second where the first recorded, in front of it.
    EXPECT_EQ(order, "A21B");
    for (GOText* t : {texts[1], texts[2]}) {
        EXPECT_EQ(t->GetUserFlags() & 2, 2u);
        // The text on the page is an object of its own, not the one handed to the visitor, so
        // glyphs must be tied to the inserted text.
        EXPECT_NE(t, template1);
    }
    EXPECT_EQ(g1->GetText(), texts[2]);
    EXPECT_EQ(g2->GetText(), texts[1]);
    EXPECT_EQ(fEdit->GetGlyphOfText(texts[2]), g1);
    EXPECT_EQ(fEdit->GetGlyphOfText(texts[1]), g2);
}

TEST_F(EditVisitorsTest, AddVisitorWithoutReferenceAppendsAndLeavesUnselectedContentAlone) {
    for (bool selected : {true, false}) {
        SCOPED_TRACE(selected);
        Open(std::string("textops-add-append-") + (selected ? "sel" : "unsel") + ".pdf", u"AB");
        MakeEditText();
        auto* glyph = new GtxEditTextCharacterGlyph();
        fEdit->InsertGlyph(1, glyph);
        auto text = NewText(*fTexts[0], u"Z");
        auto* add = new GtxEditTextAddVisitor(glyph, text, &fEdit->GetTextObjectDictionary(), nullptr);
        GOVTable table;
        // A default object type does not match the page content, so the visitor finds nothing
        // selected and must neither add a text nor set the glyph's.
        table.Append(new GOVSelectType(selected ? GOPageContent::GetClassType() : GOObjectType()));
        table.Append(add);
        fPage->Run(table);
        const std::vector<GOText*> texts = fPage->Texts();
        if (selected) {
            ASSERT_EQ(texts.size(), 3u);
            EXPECT_EQ(texts.back()->GetString().GetUTF8(), "Z");
            EXPECT_EQ(glyph->GetText(), texts.back());
        } else {
            EXPECT_EQ(texts.size(), 2u);
            EXPECT_EQ(glyph->GetText(), nullptr);
        }
    }
}

TEST_F(EditVisitorsTest, AddVisitorExpandsBehindANewSelectionJoinedWithTheOneBefore) {
    Open("textops-add-expand.pdf");
    MakeEditText();
    auto text = NewText(*fTexts[0], u"Z");
    // The glyph may be null because the visitor is only expanded here and never run.
    GtxEditTextAddVisitor add(nullptr, text, &fEdit->GetTextObjectDictionary(), fTexts[0]);
    GTable<GOVisitorBase*> expanded;
    add.Expand(expanded);
    ASSERT_EQ(expanded.GetSize(), 4u);
    auto* first = dynamic_cast<GOVSelectOperator*>(expanded[0]);
    auto* last = dynamic_cast<GOVSelectOperator*>(expanded[2]);
    ASSERT_TRUE(first && last);
    EXPECT_EQ(first->GetOperation(), GOVSelectOperator::kNewSelectionOfAll);
    EXPECT_NE(dynamic_cast<GOVSetLastAdded*>(expanded[1]), nullptr);
    EXPECT_EQ(last->GetOperation(), GOVSelectOperator::kJoin);
    EXPECT_NE(dynamic_cast<GtxEditTextAddVisitor*>(expanded[3]), nullptr);
    // The expanded visitors belong to the caller. The adding visitor among them is a separate
    // object, since the original lives on the stack and must not be deleted.
    for (GOVisitorBase* v : expanded) delete v;
}

// Clip texts: the new clip text joins the group of the reference clip text when the group
// ends, unless a nested group was entered in between; a clip text on its own is replaced by a
// group of a copy of it and the new one.
TEST_F(EditVisitorsTest, AddVisitorPutsClipTextsIntoTheReferencesGroup) {
    Open("textops-add-clip.pdf");
    MakeEditText();
    const GOText& like = *fTexts[0];
    for (bool nested : {false, true}) {
        SCOPED_TRACE(nested);
        auto reference = std::make_shared<GOClipText>(like, like.GetGraphicState());
        GOTextClippingGroup group, inner;
        group.AddClipObject(reference);
        auto* glyph = new GtxEditTextCharacterGlyph();
        fEdit->InsertGlyph(1, glyph);
        auto text = NewText(like, u"Z");
        GtxEditTextAddVisitor add(glyph, text, &fEdit->GetTextObjectDictionary(), reference.get());
        ASSERT_TRUE(add.IsReferenceClipText());
        // The visits are made by hand in the order a run would make them, which allows a nested
        // group to be slipped in at a chosen point.
        add.StartProcessing();
        add.Visit(group);
        add.Visit(*reference);
        if (nested) {
            // Entering and leaving another group makes the visitor forget that it met the
            // reference, so the end of the outer group adds nothing.
            add.Visit(inner);
            add.EndVisitClippingGroup(inner);
        }
        add.EndVisitClippingGroup(group);
        add.StopProcessing();
        if (nested) {
            EXPECT_EQ(group.GetCount(), 1u);
            EXPECT_FALSE(add.IsAdded());
        } else {
            ASSERT_EQ(group.GetCount(), 2u);
            EXPECT_EQ(group.GetClipText(1)->GetUserFlags() & 2, 2u);
            EXPECT_EQ(glyph->GetText(), group.GetClipText(1).get());
            EXPECT_TRUE(add.IsAdded());
        }
    }
}

TEST_F(EditVisitorsTest, AddVisitorGroupsAClipTextOnItsOwn) {
    Open("textops-add-lone-clip.pdf");
    MakeEditText();
    const GOText& like = *fTexts[0];
    auto owned = std::make_unique<GOClipText>(like, like.GetGraphicState());
    // Kept because ownership moves to the page; the pointer is good only until the visit replaces
    // the clip text.
    GOClipText* lone = owned.get();
    fPage->Content().Append(std::move(owned));
    // The point size and extents only fill the constructor's arguments; the test checks just which
    // text the glyph holds.
    auto* referenceGlyph = new GtxEditTextCharacterGlyph(lone, GPoint(), GPoint(), 10, 7, 7, -2);
    fEdit->InsertGlyph(1, referenceGlyph);
    auto* glyph = new GtxEditTextCharacterGlyph();
    fEdit->InsertGlyph(2, glyph);
    auto text = NewText(like, u"Z");
    GtxEditTextAddVisitor add(glyph, text, &fEdit->GetTextObjectDictionary(), lone);
    add.StartProcessing();
    // One visit is enough here. There is no group whose end could be awaited, so the replacement
    // happens at once.
    add.Visit(*lone);
    ASSERT_TRUE(add.IsAdded());
    // The clip text was appended last and the group takes its place, so the group is looked for at
    // the last index.
    auto* group = dynamic_cast<GOTextClippingGroup*>(fPage->Content().GetObject(fPage->Content().GetCount() - 1));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetCount(), 2u);
    // The glyph of the old clip text now holds its copy, the new glyph the new clip text.
    EXPECT_EQ(referenceGlyph->GetText(), group->GetClipText(0).get());
    EXPECT_EQ(fEdit->GetGlyphOfText(group->GetClipText(0).get()), referenceGlyph);
    EXPECT_EQ(glyph->GetText(), group->GetClipText(1).get());
    EXPECT_EQ(group->GetClipText(1)->GetUserFlags() & 2, 2u);
}

// Turned lines: the baseline test works in the layout's frame, the kerning in the text's own
// space. Two characters on a baseline turned by 30 degrees, the second 2 pt further along it.
TEST_F(EditVisitorsTest, JoinTestsTurnedBaselinesInTheLayoutsFrame) {
    // In the frame turned by 30 degrees both characters have the same height and join. In the
    // unturned frame the step of 2 along the baseline changes the height by 2 × sin 30° = 1, far
    // above the tolerance of 0.01, so they stay apart.
    for (double layoutAngle : {30.0, 0.0}) {
        SCOPED_TRACE(layoutAngle);
        Open(std::string("textops-join-turned-") + std::to_string(int(layoutAngle)) + ".pdf");
        GOText& a = *fTexts[0];
        GOText& b = *fTexts[1];
        const GMatrix turn(GMatrix::kRotation, 30);
        a.SetStartMatrix(GMatrix(turn.a, turn.b, turn.c, turn.d, 50, 300));
        b.SetStartMatrix(GMatrix(turn.a, turn.b, turn.c, turn.d, 0, 0));
        const GPoint end = EndOf(a);
        const GPoint along = turn.Transform(GPoint(2, 0));
        PlaceAt(b, GPoint(end.x + along.x, end.y + along.y));
        fEdit = fPage->MakeEditText(GRect(40, 100, 500, 320), 0, 10, layoutAngle);
        ASSERT_TRUE(fEdit);
        GTable<GOTextBase*> survivors;
        GOVTable table;
        fEdit->JoinGlyphs(survivors, table, false);
        fPage->Run(table);
        if (layoutAngle == 30.0) {
            ASSERT_EQ(fPage->Texts().size(), 1u);
            // The full distance of 2 along the baseline counts, not its horizontal part of 1.73: 2
            // / 10 × 1000 gives -200.
            EXPECT_NEAR(a.GetTextRun(0).kerning, -200, 1e-6);
        } else {
            EXPECT_EQ(fPage->Texts().size(), 2u);
        }
    }
}

// A text of several runs (a TJ array) joins with all of them, not only its first.
TEST_F(EditVisitorsTest, JoinTakesEveryRunOfTheJoinedText) {
    Open("textops-join-runs.pdf");
    GOText& a = *fTexts[0];
    GOText& b = *fTexts[1];
    GOTextRun first, second;
    first.codes = "B";
    // At 10 pt this opens a gap of 0.5 between B and C, which has to survive the join.
    first.kerning = -50;
    second.codes = "C";
    b.SetTextRuns({first, second});
    PlaceAt(b, EndOf(a));
    MakeEditText();
    const GPoint bEnd = EndOf(b);
    GTable<GOTextBase*> survivors;
    GOVTable table;
    fEdit->JoinGlyphs(survivors, table, false);
    fPage->Run(table);
    ASSERT_EQ(fPage->Texts().size(), 1u);
    EXPECT_EQ(a.GetCodes(), "ABC");
    // The ends agree only if the second text's inner kerning was taken over along with its codes;
    // comparing the codes alone would not show its loss.
    EXPECT_NEAR(EndOf(a).x, bEnd.x, 1e-6);
}

}  // namespace editvisitors
