// The merge-into-text-lines action (4768) created from the action registry and run in a
// visitor table over pages that ghostscript wrote with one text object per character;
// qpdf, pdftotext and pdftoppm judge the saved files.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "ContentBuilder.h"
#include "EditTextTestSupport.h"
#include "GOActionRegistry.h"
#include "GOText.h"
#include "GOVActor.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GOVTable.h"
#include "GOVisitorSettings.h"
#include "GStringPool.h"
#include "GmActionListFile.h"
#include "GpetActionLists.h"
#include "GpetProfileLayers.h"
#include "GtxEditTextLayoutFactory.h"
#include "GtxMergeIntoTextLinesVisitor.h"
#include "GtxTextEditLayer.h"
#include "GtxTextInfo.h"
#include "OutsideJudges.h"
#include "PdfBuilderTestDir.h"
#include "RecognitionTestSupport.h"
#include "VisitorTableRun.h"

namespace mergeintolines {

using namespace recognition_test;

// Each character is shown on its own, with a tiny mark drawn after it, so that ghostscript
// cannot write a line as one text: every character becomes a text object of its own.
std::string OneTextPerCharacter(const std::vector<std::string>& lines, double turn = 0) {
    // For each character code, chars builds a one-character string, shows it, keeps the current
    // point on the stack, fills a 0.2 unit square at (1, 1) and moves back to the kept point. The
    // text therefore advances as usual, and every mark lands on the same spot near the middle of
    // the page.
    std::string ps =
        "%!PS\n<< /PageSize [400 300] >> setpagedevice\n/Helvetica findfont 12 scalefont setfont\n"
        "/chars { { 1 string dup 0 4 -1 roll put show currentpoint 1 1 0.2 0.2 rectfill moveto } forall } def\n";
    // The origin moves to the middle of the 400 x 300 page, so that turned lines stay on it. The
    // first line starts at (-150, 100): unturned that is (50, 250) on the page, and turned by 90
    // degrees it is (100, 0), from where the text runs upward.
    ps += "gsave 200 150 translate " + std::to_string(turn) + " rotate\n";
    double y = 0;
    for (const std::string& line : lines) {
        // The line goes into a PostScript string as it stands, so it must not contain backslashes
        // or unbalanced parentheses.
        ps += "-150 " + std::to_string(int(100 - y)) + " moveto (" + line + ") chars\n";
        y += 20;
    }
    return ps + "grestore showpage\n";
}

// The text-showing operators of the file's (uncompressed) content.
size_t TextShowCount(const std::string& pdf) {
    // The QDF form leaves the content streams uncompressed, which lets a plain text search find
    // the operators.
    const std::string qdf = pdf + ".qdf";
    RunTestCommand("qpdf --qdf --object-streams=disable " + ShellQuote(pdf) + " " + ShellQuote(qdf));
    const std::string text = RunTestCommand("cat " + ShellQuote(qdf)).output;
    // An operator counts only right after the end of a string or array operand. A TJ array counts
    // once, however many strings it holds.
    static const std::regex show(R"((\)|\]|>)\s*(Tj|TJ|'|"))");
    return size_t(std::distance(std::sregex_iterator(text.begin(), text.end(), show), std::sregex_iterator()));
}

// Pixels of the two files' first pages (72 dpi, gray) that differ noticeably.
size_t DifferingPixels(const std::string& a, const std::string& b) {
    const ContentBuilder::GrayImage before = ContentBuilder::RenderFirstPage(a, 72);
    const ContentBuilder::GrayImage after = ContentBuilder::RenderFirstPage(b, 72);
    // A failed rendering or a changed page size gives the largest size_t, which fails every upper
    // limit the tests set.
    if (before.pixels.empty() || before.width != after.width || before.height != after.height) return size_t(-1);
    // The difference is a share of all pixels; multiplying by their number turns it back into a
    // count, and adding 0.5 rounds it, so 2.9999 becomes 3.
    return size_t(ContentBuilder::Difference(before, after, 64) * double(before.pixels.size()) + 0.5);
}

// Runs each test in its own directory with the text engine started, since the merge action is in
// the registry only while the engine runs.
class MergeIntoLines : public PdfBuilderTestDir {
protected:
    void SetUp() override {
        PdfBuilderTestDir::SetUp();
        RequireTools("gs", "qpdf", "pdftotext", "pdftoppm");
        UseInstalledFontMetrics();
        ASSERT_TRUE(InitializeTextEditLayer());
        // The real line layouts when the factory makes them; a plain one stands in otherwise.
        if (!FactoryMakesLineLayouts()) fPlainLayouts.emplace();
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp; the reset does nothing when no plain layouts were
        // put in.
        fPlainLayouts.reset();
        FinalizeTextEditLayer();
        PdfBuilderTestDir::TearDown();
    }

    std::string Write(const std::string& leaf, const std::string& ps) {
        const std::string path = Path(leaf);
        // An EXPECT, because ASSERT macros cannot be used in a function that returns a value; the
        // path comes back even when writing failed.
        EXPECT_TRUE(WriteGhostscriptPdf(ps, path)) << leaf;
        return path;
    }

    // A selection and the action as the registry makes it.
    static GOVTable ActionTable(std::unique_ptr<GOVisitorBase> selection) {
        // The selection has to come first: the action works on what the visitors before it have
        // selected.
        GOVTable table;
        table.Append(std::move(selection));
        table.Append(GOActionRegistry::GetActionWithID(kGtxActionMergeIntoTextLines));
        return table;
    }
    static std::unique_ptr<GOVisitorBase> SelectTexts() {
        // Selecting by the text base class picks up the characters and passes over the marks
        // between them, which are not texts.
        return std::make_unique<GOVSelectType>(GOTextBase::GetClassType());
    }

    // Holds a value only when the factory makes no line layouts itself.
    std::optional<edittext_test::PlainLayoutScope> fPlainLayouts;
};

struct MergeCase {
    const char* name;
    // From the top down; each is expected to end up as one text.
    std::vector<std::string> lines;
    // Degrees, counterclockwise as PostScript's rotate takes them.
    double turn;
};

class MergePages : public MergeIntoLines, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(MergePages, EachLineBecomesOneTextWithTheSameTextAndLook) {
    const MergeCase& c = GetParam();
    const std::string before = Write("before.pdf", OneTextPerCharacter(c.lines, c.turn));
    size_t characters = 0;
    for (const std::string& line : c.lines) characters += line.size();
    // Spaces count too: "Hello world" and "Second line" give 11 + 11 = 22. If ghostscript had
    // already joined characters, the counts after the merge would prove nothing, so the test stops
    // here.
    ASSERT_EQ(TextShowCount(before), characters);

    const std::string after = Path("after.pdf");
    GOVTable table = ActionTable(SelectTexts());
    RunVisitorTable(table, before, after);

    EXPECT_TRUE(QpdfCheck(after));
    EXPECT_EQ(TextShowCount(after), c.lines.size());
    EXPECT_EQ(PdftotextCompact(after), PdftotextCompact(before));
    EXPECT_LE(DifferingPixels(before, after), 4u);
}

// The quarter turn makes lines run up the page, so grouping by equal y would fail there. The
// single glyph is a line with no neighbour to measure a gap to.
INSTANTIATE_TEST_SUITE_P(Pages, MergePages,
                         ::testing::Values(MergeCase{"two_lines", {"Hello world", "Second line"}, 0},
                                           MergeCase{"turned_quarter", {"Upward text", "Next column"}, 90},
                                           MergeCase{"one_glyph", {"A"}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Saves the visitor as the next action of the list.
void AppendAction(const GOVisitorBase& visitor, GmActionList& list) {
    GADict dict = list.NewDict();
    // The settings write into this same dictionary, so it must be filled by Save before it joins
    // the list.
    GOVisitorSettings settings{GOPDFDict(dict)};
    visitor.Save(settings);
    list.AddActionDict(dict);
}

TEST_F(MergeIntoLines, RunsFromAStoredActionList) {
    InitializeActionToolsLayer();
    const std::string before = Write("before.pdf", OneTextPerCharacter({"Hello world", "Second line"}));

    // A list of a selection of the page's characters (every other object; a mark follows
    // each) and the action, written to a file's bytes and read back.
    std::vector<GOVObjectRef> characters;
    // Two lines of 11 characters with a mark after each make 44 objects, and the characters are
    // the even ones from 0 to 42.
    for (long i = 0; i < 44; i += 2) characters.push_back(GOVObjectRef::Content(0, i));
    GmAcquiredActionList acquired;
    GmActionList& list = *acquired.GetActionList();
    AppendAction(GOVSelectObjects(characters), list);
    std::unique_ptr<GOVisitorBase> action(GOActionRegistry::GetActionWithID(kGtxActionMergeIntoTextLines));
    ASSERT_NE(action, nullptr);
    AppendAction(*action, list);
    // Going through bytes shows that both the object references and the action survive being
    // stored, not just that the list in memory works.
    std::unique_ptr<GmActionListFile> reread = GmActionListFile::FromBytes(GmActionListFile::ToBytes(list));
    ASSERT_TRUE(reread && reread->IsValid());
    GTable<GOVisitorBase*> visitors;
    EXPECT_EQ(InstantiateActions(*reread->GetActionList(), visitors), 0);
    ASSERT_EQ(visitors.GetSize(), 2u);
    // The list's order is kept: the selection is at 0 and the merge at 1.
    EXPECT_EQ(visitors[1]->GetID(), kGtxActionMergeIntoTextLines);
    GOVTable table;
    table.Append(visitors);

    const std::string after = Path("after.pdf");
    RunVisitorTable(table, before, after);
    FinalizeActionToolsLayer();

    EXPECT_TRUE(QpdfCheck(after));
    EXPECT_EQ(TextShowCount(after), 2u);
    EXPECT_EQ(PdftotextCompact(after), PdftotextCompact(before));
    EXPECT_LE(DifferingPixels(before, after), 4u);
}

TEST_F(MergeIntoLines, OnlySelectedTextIsMerged) {
    const std::string before = Write("before.pdf", OneTextPerCharacter({"Hello world", "Second line"}));
    // The page's objects alternate: a character, its mark. The first line's characters come
    // first.
    std::vector<GOVObjectRef> firstLine;
    // The 11 characters of "Hello world" and their marks are objects 0 to 21.
    for (long i = 0; i < 22; i += 2) firstLine.push_back(GOVObjectRef::Content(0, i));

    const std::string after = Path("after.pdf");
    GOVTable table = ActionTable(std::make_unique<GOVSelectObjects>(firstLine));
    RunVisitorTable(table, before, after);

    EXPECT_TRUE(QpdfCheck(after));
    // One merged text for the first line, and the 11 characters of the second still on their own.
    EXPECT_EQ(TextShowCount(after), 1u + 11u);
    EXPECT_EQ(PdftotextCompact(after), PdftotextCompact(before));
}

TEST_F(MergeIntoLines, APageWithoutSelectedTextIsLeftAlone) {
    const std::string before = Write("before.pdf", OneTextPerCharacter({"Hello world"}));
    const std::string after = Path("after.pdf");
    // An empty list of objects selects nothing, so the action runs but finds no text to merge.
    GOVTable table = ActionTable(std::make_unique<GOVSelectObjects>(std::vector<GOVObjectRef>{}));
    RunVisitorTable(table, before, after);
    EXPECT_EQ(TextShowCount(after), 11u);
    // No tolerance here, unlike after a merge: an untouched page has to render exactly the same.
    EXPECT_EQ(DifferingPixels(before, after), 0u);
}

// Notes the text of every selected text it is shown (the document goes with the run).
class NoteSelectedTexts : public GOVDefaultInform {
public:
    // The visitor can be cloned, and a clone copies the pointer, so notes from any copy reach the
    // test's vector. That vector has to outlive the run.
    explicit NoteSelectedTexts(std::vector<std::string>* texts) : GOVDefaultInform(0), fTexts(texts) {}
    GOV_DECLARE_CLONE(NoteSelectedTexts)
    bool WantsContent() const override { return true; }
    void Inform(GOTextBase& text) override { fTexts->push_back(TextOf(text)); }

private:
    std::vector<std::string>* fTexts;
};

TEST_F(MergeIntoLines, TheMergedTextsStaySelectedForTheVisitorsAfterIt) {
    const std::string before = Write("before.pdf", OneTextPerCharacter({"Hello world", "Second line"}));
    std::vector<std::string> texts;
    GOVTable table = ActionTable(SelectTexts());
    // Placed after the action, it sees the selection the merge leaves behind: a lost selection
    // would leave the vector empty, and unmerged characters would give 22 strings of one
    // character.
    table.Append(std::make_unique<NoteSelectedTexts>(&texts));
    RunVisitorTable(table, before);
    EXPECT_EQ(texts, (std::vector<std::string>{"Hello world", "Second line"}));
}

// Answers no line layouts, as a factory without them does.
class NoLineLayouts : public GtxEditTextLayoutFactory {
public:
    GtxEditTextLayout* CreateLayout(GtxEditText& text, const GtxEditTextLayoutType& type, double angle) override {
        // Kind 0 is a line; paragraphs still come from the ordinary factory.
        return type.kind == 0 ? nullptr : GtxEditTextLayoutFactory::CreateLayout(text, type, angle);
    }
};

TEST_F(MergeIntoLines, WithoutALineLayoutNothingIsSplitOrChanged) {
    // The plain layouts would supply a line layout, so they have to go before the factory without
    // one is set.
    fPlainLayouts.reset();
    GtxEditTextLayoutFactory::SetEditTextLayoutFactory(new NoLineLayouts);
    const std::string before = Write("before.pdf",
                                     "%!PS\n/Helvetica findfont 12 scalefont setfont\n"
                                     "50 700 moveto (Whole words in one text) show showpage\n");
    const std::string after = Path("after.pdf");
    GOVTable table = ActionTable(SelectTexts());
    RunVisitorTable(table, before, after);
    // Takes the test's factory away again, so that later tests do not run without line layouts.
    GtxEditTextLayoutFactory::SetEditTextLayoutFactory(nullptr);
    // Still the one text it was: had the action split it into characters before asking for a
    // layout, the count would be higher.
    EXPECT_EQ(TextShowCount(after), 1u);
    EXPECT_EQ(PdftotextCompact(after), PdftotextCompact(before));
}

TEST(MergeIntoLinesAction, IsRegisteredWhileTheTextEngineRuns) {
    // This test has no fixture, so it starts and finalizes the engine itself, in pairs.
    ASSERT_TRUE(InitializeTextEditLayer());
    std::unique_ptr<GOVisitorBase> action(GOActionRegistry::GetActionWithID(kGtxActionMergeIntoTextLines));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetID(), kGtxActionMergeIntoTextLines);
    EXPECT_EQ(action->GetType(), GOVisitorBase::kChange);
    EXPECT_EQ(action->GetTitle().GetUTF8(), "Merge text into lines");
    EXPECT_TRUE(action->GetAttributes().IsEmpty());
    std::unique_ptr<GOVisitorBase> clone(action->CreateClone());
    EXPECT_EQ(clone->GetID(), kGtxActionMergeIntoTextLines);
    // The ID alone would not show that the clone kept its concrete class.
    EXPECT_NE(dynamic_cast<GtxMergeIntoTextLinesVisitor*>(clone.get()), nullptr);
    EXPECT_EQ(FinalizeTextEditLayer(), 0);
    // Finalizing takes the action out of the registry, so it cannot be looked up once the engine
    // is down.
    EXPECT_FALSE(GOActionRegistry::HasAction(kGtxActionMergeIntoTextLines));
    // A new start registers it again.
    ASSERT_TRUE(InitializeTextEditLayer());
    EXPECT_TRUE(GOActionRegistry::HasAction(kGtxActionMergeIntoTextLines));
    EXPECT_EQ(FinalizeTextEditLayer(), 0);
}

}  // namespace mergeintolines
