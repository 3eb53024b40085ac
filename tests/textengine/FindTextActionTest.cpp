#include <algorithm>
#include <cmath>
#include <memory>

#include "FindTestSupport.h"
#include "GADocSaveParams.h"
#include "GOActionRegistry.h"
#include "GODocument.h"
#include "GOText.h"
#include "GOVActor.h"
#include "GOVDefaultRemove.h"
#include "GOVDocModelAccess.h"
#include "GOVTable.h"
#include "GOVisitorSettings.h"
#include "GmActionList.h"
#include "GpetActionLists.h"
#include "GpetProfileLayers.h"
#include "GtxSelectFindText.h"
#include "GtxTextEditLayer.h"
#include "GtxTextInfo.h"

using namespace find_test;

namespace {

class FindTextActionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseFontFolders(); }
    void SetUp() override {
        InitializeActionToolsLayer();
        ASSERT_TRUE(InitializeTextEditLayer());
    }
    void TearDown() override {
        FinalizeTextEditLayer();
        FinalizeActionToolsLayer();
    }

    // The action as an action list makes it: by id from the registry, its settings given as
    // attributes.
    static GOVisitorBase* MakeAction(const std::string& word, bool caseSensitive) {
        GOVisitorBase* action = GOActionRegistry::GetActionWithID(4767);
        EXPECT_NE(action, nullptr);
        if (!action) return nullptr;
        EXPECT_TRUE(action->SetAttribute("TextToFind", GValue(GString(word))));
        EXPECT_TRUE(action->SetAttribute("CaseSensitive", GValue(caseSensitive)));
        action->UpdateSelf();
        return action;
    }

    // The action as a stored action list holds it: its settings written into the list, and
    // the list's visitors made again from the list.
    static void AppendFromActionList(const std::string& word, bool caseSensitive, GOVTable& table) {
        GmActionList list;
        GADict dict = list.NewDict();
        GOVisitorSettings settings{GOPDFDict(dict)};
        GtxSelectFindText(GString(word), caseSensitive).Save(settings);
        list.AddActionDict(dict);
        GTable<GOVisitorBase*> visitors;
        EXPECT_EQ(CreateActionListVisitors(list, nullptr, visitors), 0);
        ASSERT_EQ(visitors.GetSize(), 1u);
        auto* find = dynamic_cast<GtxSelectFindText*>(visitors[0]);
        ASSERT_NE(find, nullptr);
        EXPECT_EQ(find->GetTextToFind().GetUTF8(), word);
        EXPECT_EQ(find->IsCaseSensitive(), caseSensitive);
        table.Append(find);
    }

    static void Run(GODocument& document, GOVTable& table) {
        GOVDocModelAccess access(document);
        GOVRun run(table, access, GOVScope(), nullptr);
        run.Execute();
    }

    // The texts the action selects on the document's pages, as a gatherer of selected texts
    // behind it sees them (read while the run holds the page).
    struct Selected {
        std::string text;
        GRect box;
    };
    class RecordingGatherer : public GtxGatherTextItemsVisitor {
    public:
        RecordingGatherer(GtxTextInfoReport* report, std::vector<Selected>* out)
            : GtxGatherTextItemsVisitor(1, report), fOut(out) {}
        GOV_DECLARE_CLONE(RecordingGatherer)
        void Inform(GOTextBase& text) override {
            fOut->push_back({text.GetString().GetUTF8(), text.GetBoundingBox(1)});
            GtxGatherTextItemsVisitor::Inform(text);
        }

    private:
        std::vector<Selected>* fOut;
    };
    static std::vector<Selected> SelectedTexts(const std::string& path, const std::string& word, bool caseSensitive) {
        GODocument document{GPathName(path)};
        GtxTextInfoReport report(0);
        std::vector<Selected> selected;
        GOVTable table;
        table.Append(MakeAction(word, caseSensitive));
        table.Append(new RecordingGatherer(&report, &selected));
        Run(document, table);
        EXPECT_EQ(report.GetItems().GetSize(), selected.size());
        return selected;
    }
};

// A page of one text object per word, so that the selected objects count the occurrences.
std::string WriteWordsPage(const std::string& leaf, const std::vector<std::vector<std::string>>& lines) {
    PdfBuilder b;
    const int helvetica = b.AddObject(ContentBuilder::StandardFont("Helvetica"));
    std::string content;
    double y = 740;
    for (const auto& line : lines) {
        content += "BT /F1 12 Tf 72 " + std::to_string(y) + " Td";
        for (const std::string& word : line) content += " (" + word + " ) Tj";
        content += " ET\n";
        y -= 18;
    }
    b.AddPage("/MediaBox [0 0 612 792] /Resources << /Font << /F1 " + std::to_string(helvetica) + " 0 R >> >>",
              content);
    const std::string path = ContentBuilder::TempFile(leaf);
    EXPECT_TRUE(b.WriteTo(path));
    return path;
}

TEST_F(FindTextActionTest, IsRegisteredWhileTheLayerRuns) {
    EXPECT_TRUE(GOActionRegistry::HasAction(4767));
    std::unique_ptr<GOVisitorBase> action(GOActionRegistry::GetActionWithID(4767));
    auto* find = dynamic_cast<GtxSelectFindText*>(action.get());
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->GetType(), GOVisitorBase::kSelect);
    EXPECT_TRUE(find->GetTextToFind().IsEmpty());
    EXPECT_FALSE(find->IsCaseSensitive());
    EXPECT_EQ(find->GetEditingZones(), 0x6000);
    EXPECT_EQ(find->GetAllowedGrouping(), 3);
    EXPECT_EQ(find->GetVersion(), 1);
    // Attributes of another type leave the settings alone.
    EXPECT_FALSE(find->SetAttribute("TextToFind", GValue(true)));
    EXPECT_TRUE(find->SetAttribute("TextToFind", GValue(GString("needle"))));
    find->UpdateSelf();
    EXPECT_EQ(find->GetTextToFind().GetUTF8(), "needle");
    GString description;
    find->GetDescription(description);
    EXPECT_NE(description.GetUTF8().find("needle"), std::string::npos);
    std::unique_ptr<GOVisitorBase> clone(find->CreateClone());
    EXPECT_EQ(static_cast<GtxSelectFindText*>(clone.get())->GetTextToFind().GetUTF8(), "needle");
    // A nested stop keeps it; the last one removes it.
    ASSERT_TRUE(InitializeTextEditLayer());
    FinalizeTextEditLayer();
    EXPECT_TRUE(GOActionRegistry::HasAction(4767));
    FinalizeTextEditLayer();
    EXPECT_FALSE(GOActionRegistry::HasAction(4767));
    // A new start registers it again.
    ASSERT_TRUE(InitializeTextEditLayer());
    EXPECT_TRUE(GOActionRegistry::HasAction(4767));
}

struct SelectCase {
    const char* word;
    bool caseSensitive;
};

// With one text object per word, the selection holds as many objects as grep finds the word
// in pdftotext's text, each where pdftotext puts a word of that text.
TEST_F(FindTextActionTest, SelectsTheObjectsThatHoldTheWordWherePdftotextFindsThem) {
    RequireTools("pdftotext", "grep");
    const std::string path = WriteWordsPage(
        "action-words.pdf",
        {{"The", "fox", "and", "the", "Fox"}, {"FOX", "hunts", "foxes"}, {"no", "animal", "here"}, {"fox"}});
    const auto boxes = BoxWords(path, 1);
    for (const SelectCase& c :
         {SelectCase{"fox", false}, SelectCase{"fox", true}, SelectCase{"Fox", true}, SelectCase{"the", false},
          SelectCase{"hunt", true}, SelectCase{"wolf", false}, SelectCase{"", false}}) {
        SCOPED_TRACE(std::string(c.word) + (c.caseSensitive ? " case-sensitive" : ""));
        const auto selected = SelectedTexts(path, c.word, c.caseSensitive);
        const int expected = *c.word ? GrepCount(path, 1, c.word, !c.caseSensitive) : 0;
        EXPECT_EQ(int(selected.size()), expected);
        for (const Selected& s : selected) {
            const auto box = std::find_if(boxes.begin(), boxes.end(), [&](const PageWord& w) {
                return s.text.rfind(w.text, 0) == 0 && std::abs(w.xMin - s.box.left) < 0.5 &&
                       std::abs((792 - w.yMax) - s.box.bottom) < 3;
            });
            EXPECT_NE(box, boxes.end()) << s.text << " at " << s.box.left << "," << s.box.bottom;
        }
    }
}

// An occurrence split over two text objects of one line selects both. The search runs over
// the text of a paragraph: a word that runs from one line into the next of the same paragraph
// is found (both texts selected), one that runs into a separate paragraph is not.
TEST_F(FindTextActionTest, OccurrencesRunOverObjectsOfOneParagraphOnly) {
    RequireTools("pdftotext", "grep");
    struct Case {
        const char* name;
        int nextLineY;  // baseline of the line after the one ending in "gre"
        std::vector<std::string> selected;
    };
    const Case cases[] = {
        {"same paragraph", 664, {"ends in gre", "en starts"}},
        {"separate paragraph", 400, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder b;
        ContentBuilder::AddHelveticaPage(b, "0 0 612 792",
                                         "BT /F1 12 Tf 72 700 Td (a bro) Tj (wn fox) Tj ET\n"
                                         "BT /F1 12 Tf 72 682 Td (ends in gre) Tj ET\n"
                                         "BT /F1 12 Tf 72 " +
                                             std::to_string(c.nextLineY) + " Td (en starts) Tj ET\n");
        const std::string path = ContentBuilder::TempFile("action-split.pdf");
        ASSERT_TRUE(b.WriteTo(path));
        EXPECT_EQ(GrepCount(path, 1, "brown", false), 1);
        auto selected = SelectedTexts(path, "brown", true);
        ASSERT_EQ(selected.size(), 2u);
        EXPECT_EQ(selected[0].text, "a bro");
        EXPECT_EQ(selected[1].text, "wn fox");
        EXPECT_EQ(GrepCount(path, 1, "green", false), 0);
        std::vector<std::string> green;
        for (const auto& s : SelectedTexts(path, "green", false)) green.push_back(s.text);
        EXPECT_EQ(green, c.selected);
    }
}

// On ghostscript's pages (one text per line), removing what the action of an action list
// selects takes exactly the lines that hold the word, on every page: pdftotext finds the word
// no more, and every line without it is still there.
TEST_F(FindTextActionTest, RemovingTheSelectionTakesExactlyTheLinesWithTheWord) {
    RequireTools("pdftotext", "grep", "qpdf");
    const std::vector<PageLines> pages = {
        {"The quick brown fox jumps", "over the lazy dog.", "A Fox is not a FOX", "Nothing to see here"},
        {"no animals on this page", "only words", "and more words"},
        {"foxes and FOXES", "a quiet line"},
    };
    const std::string in = GhostscriptPdf("action-in.pdf", pages);
    for (const SelectCase& c : {SelectCase{"fox", false}, SelectCase{"fox", true}, SelectCase{"FOX", true}}) {
        SCOPED_TRACE(std::string(c.word) + (c.caseSensitive ? " case-sensitive" : ""));
        const std::string out = ContentBuilder::TempFile("action-out.pdf");
        {
            GODocument document{GPathName(in)};
            GOVTable table;
            AppendFromActionList(c.word, c.caseSensitive, table);
            table.Append(new GOVDefaultRemove());
            Run(document, table);
            document.Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(out)));
        }
        EXPECT_TRUE(QpdfCheck(out));
        for (int page = 1; page <= int(pages.size()); ++page) {
            EXPECT_EQ(GrepCount(out, page, c.word, !c.caseSensitive), 0) << page;
            const auto after = TextLines(out, page);
            for (const std::string& line : TextLines(in, page)) {
                std::string hay = line, needle = c.word;
                if (!c.caseSensitive) {
                    std::transform(hay.begin(), hay.end(), hay.begin(), ::toupper);
                    std::transform(needle.begin(), needle.end(), needle.begin(), ::toupper);
                }
                const bool holds = hay.find(needle) != std::string::npos;
                const bool kept = std::find(after.begin(), after.end(), line) != after.end();
                EXPECT_NE(holds, kept) << page << ": " << line;
            }
        }
    }
}

// Texts of size zero or with a singular matrix neither stop the search nor hide the other
// occurrences of the page.
TEST_F(FindTextActionTest, DegenerateTextsDoNotDisturbTheSearch) {
    PdfBuilder b;
    ContentBuilder::AddHelveticaPage(b, "0 0 612 792",
                                     "BT /F1 0 Tf 72 700 Td (fox zero) Tj ET\n"
                                     "BT /F1 12 Tf 0 0 0 0 72 680 Tm (fox flat) Tj ET\n"
                                     "BT /F1 12 Tf 1e30 0 0 1e30 0 0 Tm (fox huge) Tj ET\n"
                                     "BT /F1 12 Tf 72 660 Td (a visible fox) Tj ET\n");
    const std::string path = ContentBuilder::TempFile("action-degenerate.pdf");
    ASSERT_TRUE(b.WriteTo(path));
    const auto selected = SelectedTexts(path, "fox", true);
    EXPECT_TRUE(
        std::any_of(selected.begin(), selected.end(), [](const Selected& s) { return s.text == "a visible fox"; }));
    EXPECT_LE(selected.size(), 4u);
}

}  // namespace
