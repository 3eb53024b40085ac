#include <pthread.h>

#include <algorithm>
#include <memory>

#include "FindTestSupport.h"
#include "GADocSaveParams.h"
#include "GODocument.h"
#include "GOPage.h"
#include "GOText.h"
#include "GtxFindTool.h"

using namespace find_test;

namespace {

class FindToolTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseFontFolders(); }
};

// Records the tool's notifications in order.
class Recorder : public GObserver {
public:
    void Update(GSubject*, int32_t message, void*) override { codes.push_back(message); }
    std::vector<int32_t> codes;
};

int CountMatches(GtxFindTool& tool) {
    int count = 0;
    while (tool.FindNext()) ++count;
    return count;
}

const std::vector<PageLines> kPages = {
    {"The quick brown fox jumps over the lazy dog.", "A Fox is not a FOX, but foxes are foxy.",
     "Nothing to see on this line.", "the end of THE page"},
    {"fox fox fox", "Box and fox in a box", "no animals here"},
};

struct CountCase {
    const char* word;
    bool caseSensitive;
};

// Every occurrence on a page is found, case-sensitively and not, as often as grep finds it in
// pdftotext's text of the same page.
TEST_F(FindToolTest, FindsEveryOccurrenceOfAPageAsPdftotextShowsIt) {
    RequireTools("pdftotext", "grep");
    const std::string path = GhostscriptPdf("find-count.pdf", kPages);
    GODocument document{GPathName(path)};
    ASSERT_EQ(document.GetNumPages(), 2);
    for (const CountCase& c : {CountCase{"fox", false}, CountCase{"fox", true}, CountCase{"Fox", true},
                               CountCase{"FOX", false}, CountCase{"the", false}, CountCase{"THE", true},
                               CountCase{"o", true}, CountCase{"x f", true}, CountCase{"absent", false}}) {
        for (long page = 0; page < 2; ++page) {
            SCOPED_TRACE(std::string(c.word) + (c.caseSensitive ? " case-sensitive" : "") + " page " +
                         std::to_string(page + 1));
            GtxFindTool tool;
            tool.SetPage(document.GetPage(page));
            tool.SetSinglePage(true);
            tool.SetFindString(GString(c.word));
            tool.SetCaseSensitive(c.caseSensitive);
            const int expected = GrepCount(path, int(page) + 1, c.word, !c.caseSensitive);
            EXPECT_EQ(CountMatches(tool), expected);
            // The search never left the page and ends exhausted.
            EXPECT_EQ(tool.GetLoadedPage()->GetPageIndex(), page);
            EXPECT_TRUE(tool.IsExhausted());
            EXPECT_FALSE(tool.HasMatch());
        }
    }
}

// A match lies where pdftotext puts the word: inside the outline of the text objects that hold it.
TEST_F(FindToolTest, MatchOutlineHoldsTheWordsBox) {
    RequireTools("pdftotext");
    const std::string path = GhostscriptPdf("find-box.pdf", kPages);
    GODocument document{GPathName(path)};
    GtxFindTool tool;
    tool.SetPage(document.GetPage(0));
    tool.SetSinglePage(true);
    tool.SetFindString(GString("jumps"));
    ASSERT_TRUE(tool.FindNext());
    GRect rect;
    tool.GetMatchBoundingRect(rect);
    GTable<GQuadPoint> quads;
    tool.GetMatchQuads(quads);
    ASSERT_FALSE(quads.IsEmpty());
    const auto words = BoxWords(path, 1);
    const auto word = std::find_if(words.begin(), words.end(), [](const PageWord& w) { return w.text == "jumps"; });
    ASSERT_NE(word, words.end());
    const double top = 792 - word->yMin, bottom = 792 - word->yMax;
    EXPECT_LE(rect.left, word->xMin + 1);
    EXPECT_GE(rect.right, word->xMax - 1);
    EXPECT_LE(rect.bottom, bottom + 2);
    EXPECT_GE(rect.top, top - 2);
    // Baselines 18 pt apart: the match stays on its own line.
    EXPECT_LT(rect.Height(), 18);
}

// Settings notify once per change; an empty find string after a non-empty one also says that
// searching is no longer possible; a search without result says so in its direction.
TEST_F(FindToolTest, NotifiesSettingsAndSearchability) {
    const std::string path = GhostscriptPdf("find-notify.pdf", kPages);
    GODocument document{GPathName(path)};
    GtxFindTool tool;
    Recorder recorder;
    tool.Attach(&recorder);
    tool.SetPage(document.GetPage(0));
    EXPECT_EQ(recorder.codes, std::vector<int32_t>{12});
    recorder.codes.clear();
    tool.SetFindString(GString("fox"));
    tool.SetFindString(GString("fox"));
    EXPECT_EQ(recorder.codes, (std::vector<int32_t>{10, 12}));
    EXPECT_FALSE(tool.IsWhitespaceOnly());
    recorder.codes.clear();
    EXPECT_TRUE(tool.IsCaseSensitive());
    tool.SetCaseSensitive(false);
    tool.SetCaseSensitive(false);
    EXPECT_EQ(recorder.codes, std::vector<int32_t>{10});
    recorder.codes.clear();
    tool.SetFindString(GString());
    EXPECT_EQ(recorder.codes, (std::vector<int32_t>{10, 12}));
    EXPECT_FALSE(tool.CanSearch());
    recorder.codes.clear();
    EXPECT_FALSE(tool.FindNext());
    EXPECT_EQ(recorder.codes, std::vector<int32_t>{13});
    recorder.codes.clear();
    EXPECT_FALSE(tool.FindPrevious());
    EXPECT_EQ(recorder.codes, std::vector<int32_t>{14});
    tool.SetFindString(GString("  "));
    EXPECT_TRUE(tool.IsWhitespaceOnly());
    tool.Detach(&recorder);
}

// Forwards the occurrences of a line come left to right, backwards right to left; without
// single-page mode the search goes on to the next page, stops once after the last one and
// then starts again on the first.
TEST_F(FindToolTest, WalksOccurrencesAndPagesInBothDirections) {
    const std::string path =
        GhostscriptPdf("find-walk.pdf", {{"one fox here"}, {"nothing"}, {"fox and fox"}, {"nothing either"}});
    GODocument document{GPathName(path)};
    GtxFindTool tool;
    tool.SetPage(document.GetPage(0));
    tool.SetFindString(GString("fox"));
    struct Stop {
        long page;
        int32_t start;
    };
    std::vector<Stop> stops;
    while (tool.FindNext()) stops.push_back({tool.GetMatchPage()->GetPageIndex(), tool.GetMatchStart()});
    ASSERT_EQ(stops.size(), 3u);
    EXPECT_EQ(stops[0].page, 0);
    EXPECT_EQ(stops[1].page, 2);
    EXPECT_EQ(stops[2].page, 2);
    EXPECT_LT(stops[1].start, stops[2].start);
    EXPECT_TRUE(tool.IsExhausted());
    // Around again from the first page.
    ASSERT_TRUE(tool.FindNext());
    EXPECT_EQ(tool.GetMatchPage()->GetPageIndex(), 0);

    GtxFindTool backwards;
    backwards.SetPage(document.GetPage(2));
    backwards.SetSinglePage(true);
    backwards.SetFindString(GString("fox"));
    ASSERT_TRUE(backwards.FindPrevious());
    const int32_t last = backwards.GetMatchStart();
    ASSERT_TRUE(backwards.FindPrevious());
    EXPECT_LT(backwards.GetMatchStart(), last);
    EXPECT_EQ(backwards.GetMatchEnd() - backwards.GetMatchStart(), 3);
    EXPECT_FALSE(backwards.FindPrevious());
}

// A search through ten thousand pages without a match before the last one steps from page to
// page without going deeper each time: it completes on a thread with a small stack.
TEST_F(FindToolTest, TenThousandPagesDoNotExhaustTheStack) {
    const std::string path = ContentBuilder::TempFile("find-long.pdf");
    ASSERT_TRUE(PdfBuilder::PostScriptToPDF(
        "%!PS\n<< /PageSize [200 200] >> setpagedevice\n/Helvetica findfont 10 scalefont setfont\n"
        "1 1 9999 { pop 20 100 moveto (filler) show showpage } for\n"
        "20 100 moveto (the needle) show showpage\n",
        path));
    struct Search {
        std::string path;
        long pages = 0;
        long foundOn = -1;
    } search{path};
    auto run = [](void* arg) -> void* {
        auto* s = static_cast<Search*>(arg);
        GODocument document{GPathName(s->path)};
        s->pages = document.GetNumPages();
        GtxFindTool tool;
        tool.SetPage(document.GetPage(0));
        tool.SetFindString(GString("needle"));
        if (tool.FindNext()) s->foundOn = tool.GetMatchPage()->GetPageIndex();
        return nullptr;
    };
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 << 10);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &search), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(search.pages, 10000);
    EXPECT_EQ(search.foundOn, 9999);
}

// The text-showing operators of a file's content streams, as qpdf writes them out uncompressed.
int CountTextShows(const std::string& path) {
    const std::string qdf = path + ".qdf";
    EXPECT_EQ(
        RunTestCommand("qpdf --qdf --object-streams=disable " + ShellQuote(path) + " " + ShellQuote(qdf)).exitCode, 0);
    const std::string bytes = PdfBuilder::ReadFile(qdf);
    std::remove(qdf.c_str());
    int count = 0;
    for (const char* op : {") Tj", "] TJ", ") '", ") \""}) {
        for (size_t at = bytes.find(op); at != std::string::npos; at = bytes.find(op, at + 1)) ++count;
    }
    return count;
}

// A page of the project's own making with a standard font (new characters encode in it). The
// two lines lie far apart, so that each is a paragraph of its own: a longer word reflows its
// line without wrapping words into the other one.
std::string WriteReplacePage(const std::string& leaf) {
    PdfBuilder b;
    ContentBuilder::AddHelveticaPage(b, "0 0 612 792",
                                     "BT /F1 12 Tf 72 700 Td (The quick brown fox jumps over the lazy dog) Tj ET\n"
                                     "BT /F1 12 Tf 72 600 Td (A second line stays) Tj ET\n");
    const std::string path = ContentBuilder::TempFile(leaf);
    EXPECT_TRUE(b.WriteTo(path));
    return path;
}

// Sets the tool, in edit mode, to replace "fox" on the document's first page.
void ReplaceFoxWith(GtxFindTool& tool, GODocument& document, const GString& replacement) {
    tool.SetPage(document.GetPage(0));
    tool.SetEditMode(true);
    tool.SetFindString(GString("fox"));
    tool.SetReplaceString(replacement);
}

// The text of the tool's match (its selection).
std::string MatchedText(GtxFindTool& tool) {
    GTable<GOTextBase*> matched;
    tool.GetMatchTexts(matched);
    GString text;
    for (GOTextBase* t : matched) text.Append(t->GetString());
    return text.GetUTF8();
}

// Leaves the tool's editing and saves the document in full to out.
void SaveAfterReset(GtxFindTool& tool, GODocument& document, const std::string& out) {
    tool.Reset(true);
    document.Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(out)));
}

// In edit mode a found word is replaced in place: the line reflows around the new word, the
// page keeps the other words, pdftotext reads the new line, and no words overlap.
TEST_F(FindToolTest, ReplacesAWordInPlaceAndTheLineReflows) {
    RequireTools("pdftotext", "qpdf");
    const std::string in = WriteReplacePage("replace-in.pdf");
    const auto before = BoxWords(in, 1);
    const std::string out = ContentBuilder::TempFile("replace-out.pdf");
    {
        GODocument document{GPathName(in)};
        GtxFindTool tool;
        ReplaceFoxWith(tool, document, GString("wolverine"));
        ASSERT_TRUE(tool.FindNext());
        ASSERT_NE(tool.GetMatchEditText(), nullptr);
        GTable<GOTextBase*> matched;
        tool.GetMatchTexts(matched);
        EXPECT_EQ(matched.GetSize(), 3u);  // one text per character while editing
        tool.ReplaceMatch();
        // The new word is the selection now; the next search does not find it again.
        EXPECT_EQ(MatchedText(tool), "wolverine");
        EXPECT_FALSE(tool.FindNext());
        SaveAfterReset(tool, document, out);
    }
    EXPECT_TRUE(QpdfCheck(out));
    const auto lines = TextLines(out, 1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "The quick brown wolverine jumps over the lazy dog");
    EXPECT_EQ(lines[1], "A second line stays");
    const auto words = BoxWords(out, 1);
    ASSERT_EQ(words.size(), before.size());
    for (size_t i = 0; i + 1 < words.size(); ++i)
        if (std::abs(words[i].yMax - words[i + 1].yMax) < 1) {
            EXPECT_LE(words[i].xMax, words[i + 1].xMin + 0.01) << i;
        }
    // The words before the match stay; the words behind it moved right by the longer word.
    EXPECT_NEAR(words[0].xMin, before[0].xMin, 0.01);
    EXPECT_NEAR(words[2].xMax, before[2].xMax, 0.01);
    EXPECT_GT(words[4].xMin, before[4].xMin + 20);
    EXPECT_NEAR(words[4].xMax - words[4].xMin, before[4].xMax - before[4].xMin, 0.01);
    EXPECT_NEAR(words[9].xMin, before[9].xMin, 0.01);  // "A" of the second line
    // Leaving the group joined the characters back: as many text-showing operators as before.
    EXPECT_EQ(CountTextShows(in), 2);
    EXPECT_EQ(CountTextShows(out), 2);
}

// A replacement the line's font cannot show is not made: the characters inserted before the
// failing one leave again, and the page reads as before.
TEST_F(FindToolTest, ReplacementThatCannotBeEncodedChangesNothing) {
    RequireTools("pdftotext", "qpdf");
    const std::string in = WriteReplacePage("replace-bad-in.pdf");
    const std::string out = ContentBuilder::TempFile("replace-bad-out.pdf");
    {
        GODocument document{GPathName(in)};
        GtxFindTool tool;
        ReplaceFoxWith(tool, document, GString::FromUTF8("ca\xE6\x97\xA5t"));  // an ideograph after two letters
        ASSERT_TRUE(tool.FindNext());
        tool.ReplaceMatch();
        EXPECT_EQ(MatchedText(tool), "fox");
        SaveAfterReset(tool, document, out);
    }
    EXPECT_TRUE(QpdfCheck(out));
    EXPECT_EQ(TextLines(out, 1), TextLines(in, 1));
}

}  // namespace

// The tool lets go of pages that leave: a page taken out of its document and a document that
// closes, as the object model announces them; pages of other documents stay.
TEST_F(FindToolTest, LetsGoOfPagesThatAreRemovedOrWhoseDocumentCloses) {
    const std::string path = GhostscriptPdf("find-going.pdf", {{"one fox here"}, {"fox again"}, {"last fox"}});
    struct Case {
        const char* name;
        bool removePage;     // else: close the document
        bool otherDocument;  // the event concerns another document than the tool's
    };
    for (const Case& c : {Case{"page removed", true, false}, Case{"document closed", false, false},
                          Case{"other document closed", false, true}, Case{"other document's page removed", true, true}}) {
        SCOPED_TRACE(c.name);
        GODocument document{GPathName(path)};
        GODocument other{GPathName(path)};
        GtxFindTool tool;
        tool.SetPage(document.GetPage(0));
        tool.SetFindString(GString("fox"));
        ASSERT_TRUE(tool.FindNext());
        ASSERT_TRUE(tool.GetLoadedPage());
        ASSERT_TRUE(tool.GetPage());
        GODocument& target = c.otherDocument ? other : document;
        std::shared_ptr<GOPage> held = target.GetPage(0);  // the page object the event names
        if (c.removePage)
            target.RemovePage(0);
        else
            target.GetGADoc().Close();
        held.reset();
        EXPECT_EQ(tool.GetLoadedPage() != nullptr, c.otherDocument);
        EXPECT_EQ(tool.GetPage() != nullptr, c.otherDocument);
        EXPECT_EQ(tool.HasMatch(), c.otherDocument);
    }
}
