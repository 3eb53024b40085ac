/*
 * Turns chapter files into the pages of a table report, with a bookmark per titled chapter, paged
 * rows and clickable link marks. GrTableReportRenderer holds the document between BeginDocument
 * and EndDocument; RenderChapters passes it to RenderTableReportChapters, which runs one
 * ChapterRenderer over the chapters in order. The renderer carries the current page, the row
 * position and the count of extra pages from call to call, so the chapters have to be rendered in
 * sequence. Chapters may change the language of the shared string pool, and RenderChapters puts
 * the caller's language back.
 */
#include "GrTableTextRenderer.h"

#include <string>
#include <vector>

#include "GAArray.h"
#include "GADict.h"
#include "GDateTime.h"
#include "GEncoding.h"
#include "GException.h"
#include "GOAnnotation.h"
#include "GOBookmark.h"
#include "GOContent.h"
#include "GOObjectFactory.h"
#include "GOPage.h"
#include "GStringPool.h"
#include "GrTableTextFormat.h"

namespace GrTableTextRendering {
namespace {

const double kTitleSize = 18;

// Marks of a row: the 0-based column of each link kind, or -1.
struct RowMarks {
    // DrawTableRow compares these with its column index, so -1 matches no column. There is one
    // slot per kind: a later link of that kind in the row replaces the earlier column.
    int32_t pageLink = -1;
    int32_t actionLink = -1;  // private action and private data links
    int32_t webLink = -1;     // web address and help topic links
};

// A name of a private action type as PDF name text: the printable ASCII of the cell.
std::string NameBytes(const GString& text) {
    std::string name;
    // Spaces, PDF delimiters and '#' are dropped, so the name needs no escapes: "Go To#1" becomes
    // "GoTo1". AddLink skips a link whose name ends up empty.
    for (char16_t c : text.GetUnicode())
        if (c > 0x20 && c < 0x7F && c != '/' && c != '(' && c != ')' && c != '<' && c != '>' && c != '[' && c != ']' &&
            c != '{' && c != '}' && c != '%' && c != '#')
            name.push_back(static_cast<char>(c));
    return name;
}

// Gives one byte per UTF-16 unit, with '?' for each unit outside ASCII, so a character stored as a
// surrogate pair becomes two question marks.
std::string ASCIIBytes(const GString& text) {
    std::string bytes;
    for (char16_t c : text.GetUnicode()) bytes.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return bytes;
}

// Renders the chapters of one report into a document that it only refers to, which therefore has
// to outlive it. Each Render call makes at least one page, and the page arithmetic in NewPage and
// EndPage depends on that.
class ChapterRenderer {
public:
    ChapterRenderer(GrTableReportDocument& document, const GPathName& describedDocument, const GString& buildLabel,
                    const GString& creatorText, const GString& footerText)
        : fDocument(document),
          fDescribed(describedDocument),
          fBuildLabel(buildLabel),
          fCreator(creatorText),
          fFooter(footerText),
          fMargin(document.GetMargin()) {
        // The processed document as the report's links name it.
        const GPathName folder = document.GetReportFolder();
        // With a common root the link is relative to the report's folder, so it still fits when
        // both files move together; otherwise the full path is written.
        const GString target = describedDocument.GetRootPath() == folder.GetRootPath()
                                   ? describedDocument.GetRelativePathFrom(folder)
                                   : describedDocument.GetDIPathString();
        fLinkTarget = GBuffer(GPathName(target).GetDIPathString().GetBuffer(GPlatformEncoding::GetInstance()));
    }

    // Reads the file before it makes a page, so an exception from reading leaves no unfinished
    // page behind. A chapter without a title gets no bookmark and no table, but still a page with
    // side text and footer.
    void Render(size_t chapterIndex, const GPathName& path) {
        const GrTableText::ChapterData chapter = GrTableText::ReadChapterFile(path);
        // Set before anything is drawn, because the footer texts and the row text size follow the
        // pool's language. A chapter that names no language keeps that of the one before.
        if (!chapter.language.IsEmpty()) GStringPool::GetInstance().SetLanguage(chapter.language);
        fChapterIndex = chapterIndex;
        NewPage();
        if (chapter.hasTitle) {
            GrTableReportDocument::AddText(*fContent, chapter.title, fDocument.GetTitleFont(),
                                           GMatrix(kTitleSize, 0, 0, kTitleSize, GrTableReportDocument::kTableLeft,
                                                   GrTableReportDocument::kPageHeight - fMargin));
            AddBookmark(chapter.title);
            // The table header stands 48 points below the title: 792 - 72 - 48 = 672, or 660 with
            // the margin of 84.
            fY = GrTableReportDocument::kPageHeight - fMargin - 48;
            if (chapter.hasTable) RenderTable(chapter);
        }
        EndPage();
    }

private:
    void NewPage() {
        // Each earlier chapter accounts for one page and fAddedPages for the overflow pages so
        // far. If chapter 0 took three pages, chapter 1 starts at index 1 + 2 = 3, and its footer
        // says 4.
        const long index = long(fChapterIndex + fAddedPages);
        fPage = fDocument.InsertPage(
            index, GRect(0, 0, GrTableReportDocument::kPageWidth, GrTableReportDocument::kPageHeight));
        fContent = &fPage->GetContent();
        fDocument.DrawBuildTypeText(fBuildLabel, *fContent);
    }

    // Has to run before NewPage replaces fPage and fContent, since both the footer and the saving
    // apply to the current page.
    void EndPage() {
        fDocument.DrawPageFooter(*fContent, fDescribed, fCreator, int32_t(fChapterIndex + fAddedPages + 1), fFooter);
        fPage->SaveContent(true);
    }

    // Called before RenderTable, while fPage is still the chapter's first page, so the bookmark
    // leads there and not to an overflow page.
    void AddBookmark(const GString& title) {
        GOBookmark bookmark = GOObjectFactory::GetBookmark(fDocument.GetGADoc(), title);
        fDocument.GetBookmarks(true).SetLastChild(bookmark);
        GADict action(fDocument.GetGADoc());
        action.PutName("S", GName("GoTo"));
        GAArray destination(fDocument.GetGADoc());
        // The destination reads [page /XYZ 0 792 null]: the top left corner of the page, with the
        // null leaving the viewer's zoom unchanged.
        destination.Append(fPage->GetPageDict());
        destination.AppendName(GName("XYZ"));
        destination.AppendInteger(0);
        destination.AppendInteger(long(GrTableReportDocument::kPageHeight));
        destination.Append(GAObject::Null());
        action.Put("D", destination);
        bookmark.SetAction(action);
    }

    void RenderTable(const GrTableText::ChapterData& chapter) {
        fColumns.clear();
        // Goes by the language named in the chapter itself, not by the pool's current one.
        const bool japanese = chapter.language == GBuffer("jaJA");
        for (size_t i = 0; i < chapter.columns.size(); ++i) {
            TableReportColumn column;
            column.position = chapter.columns[i];
            // The column positions decide how many columns there are. A missing header becomes
            // empty, and headers beyond the last position are ignored.
            column.header = i < chapter.headers.size() ? chapter.headers[i] : GString();
            if (japanese) column.position += JapaneseWidening(i);
            fColumns.push_back(column);
        }
        fDocument.DrawTableHeaderRow(fColumns, fY, *fContent);
        for (const GrTableText::Row& row : chapter.rows) {
            if (!row.blank) {
                // Tested before a row is drawn, so a row may stand on the margin but not below it.
                // With a margin of 72 the first row is at 672 - 20 = 652 and the 39th at 82; the
                // 40th would be at 67 and opens a new page. Blank rows only move fY down and never
                // open a page themselves.
                if (fMargin > fY) {
                    EndPage();
                    ++fAddedPages;
                    NewPage();
                    // An overflow page repeats the column headers at the same height as the first
                    // page, although it has no title above them.
                    fY = GrTableReportDocument::kPageHeight - fMargin - 48;
                    fDocument.DrawTableHeaderRow(fColumns, fY, *fContent);
                }
                // fColumns is reused for all rows, so a cell that the row lacks has to be emptied,
                // or the text of the row before would show again.
                for (size_t i = 0; i < fColumns.size(); ++i)
                    fColumns[i].cell = i < row.cells.size() ? row.cells[i] : GString();
                RowMarks marks;
                // The links come first because they fill the marks that DrawTableRow draws; both
                // use the same fY, so clickable area and mark coincide.
                for (const GrTableText::Link& link : row.links) AddLink(link, marks);
                DrawTableRow(marks);
            }
            fY -= GrTableReportDocument::kRowStep;
        }
    }

    // Wider columns for Japanese texts (chapters and columns counted from 0).
    int32_t JapaneseWidening(size_t column) const {
        // The value moves the start of that one column to the right and does not add up over the
        // columns: in chapter 1, column 2 at position 100 starts at 140.
        if (fChapterIndex == 0 && column == 1) return 20;
        if (fChapterIndex == 1) {
            if (column == 1) return 30;
            if (column == 2 || column == 3) return 40;
            if (column == 4) return 20;
        }
        if (fChapterIndex == 3 && (column == 1 || column == 2)) return 10;
        return 0;
    }

    GADict NewAnnotationDict(const GName& subtype) {
        GADict dict(fDocument.GetGADoc(), GAPersistentObject::kIndirect);
        dict.PutName("Type", GName("Annot"));
        dict.PutName("Subtype", subtype);
        // Three zeros, for the two corner radii and the line width, keep viewers from drawing a
        // frame around the link.
        GAArray border(fDocument.GetGADoc());
        for (int i = 0; i < 3; ++i) border.AppendInteger(0);
        dict.Put("Border", border);
        return dict;
    }

    // A null action leaves the dictionary as the caller filled it; the web address link uses this
    // because its action is already there under "A". Zero flags are not written.
    void Attach(const GADict& dict, const GRect& rect, const GADict* action, long flags) {
        std::unique_ptr<GOAnnotation> annotation = GOObjectFactory::CreateAnnotation(dict);
        annotation->SetRect(rect);
        if (action) annotation->SetAction(*action);
        if (flags) annotation->SetFlags(flags);
        fPage->AddAnnotation(*annotation);
    }

    // Adds the clickable area for one link of the current row and notes its column in marks. A
    // link with a column out of range or with too little data is skipped before an annotation is
    // made, so it leaves neither area nor mark.
    void AddLink(const GrTableText::Link& link, RowMarks& marks) {
        const int32_t column = link.GetColumn();
        // Links count columns from 1, while fColumns and the marks count from 0.
        if (column < 1 || size_t(column) > fColumns.size()) return;
        const double c = fColumns[size_t(column - 1)].position;
        // Cell text starts at c + 60, so both areas lie to its left. For a column at 100 the text
        // starts at 160, the page or action mark takes 140 to 160 and the web mark 120 to 140. The
        // height of 14 stays below the row step of 15, so areas of neighbouring rows do not
        // overlap.
        const GRect markRect(c + 40, fY - 2, c + 60, fY + 12);
        const GRect webRect(c + 20, fY - 2, c + 40, fY + 12);
        const GADoc& doc = fDocument.GetGADoc();
        // A number that the link lacks reads as 0.
        auto number = [&](size_t i) { return i < link.numbers.size() ? link.numbers[i] : 0L; };
        switch (link.code) {
            case GrTableText::kLinkPage: {
                if (link.numbers.size() < 6) return;
                double x0 = double(number(2)), y0 = double(number(3)), x1 = double(number(4)), y1 = double(number(5));
                // A rectangle without width or height gives FitR nothing to fit, so that side
                // becomes 5 points long: x from 120 to 120 becomes 120 to 125.
                if (x1 == x0) x1 = x0 + 5;
                if (y1 == y0) y1 = y0 + 5;
                GADict dict = NewAnnotationDict(GName("Link"));
                dict.PutName("H", GName("I"));
                GADict action(doc);
                action.PutName("Type", GName("Action"));
                action.PutName("S", GName("GoToR"));
                GAArray destination(doc);
                // The link counts pages from 1 and a GoToR destination from 0. The target is in
                // another file, so the page is given by number and not by its dictionary as in
                // AddBookmark.
                destination.AppendInteger(number(1) - 1);
                destination.AppendName(GName("FitR"));
                for (double v : {x0, y0, x1, y1}) destination.AppendReal(v);
                action.Put("D", destination);
                action.PutStringBytes("F", fLinkTarget);
                action.PutBoolean("NewWindow", true);
                Attach(dict, markRect, &action, 0);
                marks.pageLink = column - 1;
                break;
            }
            case GrTableText::kLinkPrivateAction: {
                // The cleaned name serves both as the annotation's subtype and as the action's
                // type.
                const std::string type = link.parameters.empty() ? std::string() : NameBytes(link.parameters[0]);
                if (type.empty() || link.numbers.size() < 3) return;
                GADict dict = NewAnnotationDict(GName(type));
                GADict action(doc);
                action.PutName("Type", GName("Action"));
                action.PutName("S", GName(type));
                action.PutInteger("QVZL:ActionID", number(1));
                // -1 stands for no sub value and leaves the entry out; 0 is written like other
                // values.
                if (number(2) != -1) action.PutInteger("QVZL:ActionSub", number(2));
                Attach(dict, markRect, &action, 1);
                marks.actionLink = column - 1;
                break;
            }
            case GrTableText::kLinkPrivateData: {
                const std::string type = link.parameters.empty() ? std::string() : NameBytes(link.parameters[0]);
                if (type.empty()) return;
                GADict dict = NewAnnotationDict(GName(type));
                GADict action(doc);
                action.PutName("Type", GName("Action"));
                action.PutName("S", GName(type));
                // Unlike the private action, this link is accepted with a short number list, and
                // the missing values are written as 0.
                action.PutInteger("QVZL:Data1", number(1));
                action.PutInteger("QVZL:Data2", number(2));
                action.PutInteger("QVZL:Data3", number(3));
                Attach(dict, markRect, &action, 0);
                marks.actionLink = column - 1;
                break;
            }
            case GrTableText::kLinkURL: {
                if (link.parameters.empty()) return;
                GADict dict = NewAnnotationDict(GName("Link"));
                dict.PutName("H", GName("I"));
                GADict border(doc);
                border.PutName("S", GName("S"));
                border.PutName("Type", GName("Border"));
                border.PutInteger("W", 0);
                dict.Put("BS", border);
                // The action is an indirect object put straight into the annotation's dictionary,
                // so Attach gets no action to set.
                GADict uri(doc, GAPersistentObject::kIndirect);
                uri.PutName("S", GName("URI"));
                uri.PutStringBytes("URI", GBuffer(ASCIIBytes(link.parameters[0])));
                dict.Put("A", uri);
                Attach(dict, webRect, nullptr, 0);
                marks.webLink = column - 1;
                break;
            }
            case GrTableText::kLinkHelpTopic: {
                if (link.parameters.size() < 3) return;
                const std::string topic = NameBytes(link.parameters[0]);
                const std::string type = NameBytes(link.parameters[1]);
                if (topic.empty() || type.empty()) return;
                GADict dict = NewAnnotationDict(GName(type));
                GADict action(doc);
                action.PutName("Type", GName("Action"));
                action.PutName("S", GName(type));
                // The ID is a name here, whereas a private action stores an integer under the same
                // key.
                action.PutName("QVZL:ActionID", GName(topic));
                action.PutStringBytes("URI", GBuffer(ASCIIBytes(link.parameters[2])));
                Attach(dict, webRect, &action, 1);
                marks.webLink = column - 1;
                break;
            }
            // Unknown link codes give neither an annotation nor a mark.
            default:
                break;
        }
    }

    // Draws the marks and cells of one row at fY and leaves moving on to RenderTable. Marks are
    // drawn even where the cell is empty.
    void DrawTableRow(const RowMarks& marks) {
        const double size = GrTableReportDocument::IsCJKReportLanguage() ? 9 : 10.5;
        for (size_t i = 0; i < fColumns.size(); ++i) {
            const double x = fColumns[i].position;
            const int32_t column = int32_t(i);
            // If a page link and an action link share a column, only the page link's sign is
            // drawn.
            if (column == marks.pageLink || column == marks.actionLink) {
                // ZapfDingbats codes 56 (a cross) for a page link, 78 (a star) for an action link.
                GrTableReportDocument::AddCodes(*fContent, column == marks.pageLink ? "\x38" : "\x4E",
                                                fDocument.GetDingbatFont(), GMatrix(size, 0, 0, size, x + 40, fY));
            }
            if (column == marks.webLink)
                GrTableReportDocument::AddText(*fContent, GString("?"), fDocument.GetBoldFont(),
                                               GMatrix(size, 0, 0, 10.5, x + 20, fY));
            if (!fColumns[i].cell.IsEmpty())
                GrTableReportDocument::AddText(*fContent, fColumns[i].cell, fDocument.GetBodyFont(),
                                               GMatrix(size, 0, 0, size, x + GrTableReportDocument::kTableLeft, fY));
        }
    }

    GrTableReportDocument& fDocument;
    GPathName fDescribed;
    GString fBuildLabel;
    GString fCreator;
    GString fFooter;
    // Copied in the constructor; a later SetMargin on the document does not reach a renderer that
    // already exists.
    double fMargin;
    GBuffer fLinkTarget;
    size_t fChapterIndex = 0;
    // Counts over the whole report and is not reset between chapters.
    size_t fAddedPages = 0;
    std::shared_ptr<GOPage> fPage;
    // Belongs to the page in fPage and is replaced together with it.
    GOContent* fContent = nullptr;
    // Baseline of the next row in page coordinates, which grow upwards, so it falls as rows are
    // added.
    double fY = 0;
    std::vector<TableReportColumn> fColumns;
};

}  // namespace
}  // namespace GrTableTextRendering

bool RenderTableReportChapters(GrTableReportDocument& document, const GPathName& describedDocument,
                               const GTable<GPathName>& chapters, const GString& buildLabel, const GString& creatorText,
                               const GString& footerText) {
    // Has to come before the renderer is made, which copies the margin. The extra 12 points make
    // room for the third footer line, so that the lowest line is at 36 either way.
    document.SetMargin(footerText.IsEmpty() ? 72 : 84);
    document.SetPageMode(1);
    GrTableTextRendering::ChapterRenderer renderer(document, describedDocument, buildLabel, creatorText, footerText);
    // One renderer serves all chapters, so page positions and numbers run on from chapter to
    // chapter.
    for (size_t i = 0; i < chapters.GetCount(); ++i) renderer.Render(i, chapters[i]);
    document.SetInfo(GName("Creator"), creatorText);
    document.SetInfo(GName("Producer"), creatorText);
    const GBuffer now = GDateTime(true).GetAsPDFDateTime();
    // The text is built from the buffer's bytes and size, so it does not depend on a terminating
    // zero.
    document.SetInfo(GName("CreationDate"),
                     GString(std::string(reinterpret_cast<const char*>(now.GetData()), now.GetSize())));
    return true;
}

GrTableReportRenderer::~GrTableReportRenderer() = default;

// The document chooses its fonts here, so the report's language has to be current before this
// call. A document still held from an earlier call is destroyed without being saved.
void GrTableReportRenderer::BeginDocument(const GPathName& reportPath) {
    fDocument = InitTableReportDocument(reportPath);
}

bool GrTableReportRenderer::RenderChapters(const GPathName& describedDocument, const GTable<GPathName>& chapters,
                                           const GString& buildLabel, const GString& applicationText,
                                           const GString& footerText) {
    // False means that BeginDocument has not been called, or that EndDocument already has.
    if (!fDocument) return false;
    // The chapters set the string pool's language as they were written; the caller's
    // language is current again afterwards.
    const GBuffer language = GStringPool::GetInstance().GetLanguage();
    try {
        const bool rendered =
            RenderTableReportChapters(*fDocument, describedDocument, chapters, buildLabel, applicationText, footerText);
        GStringPool::GetInstance().SetLanguage(language);
        return rendered;
    } catch (...) {
        // Restored on this path too, so an exception does not leave the caller with a chapter's
        // language. The document is kept, and EndDocument can still discard it.
        GStringPool::GetInstance().SetLanguage(language);
        throw;
    }
}

// The move leaves fDocument empty, so a second call does nothing.
void GrTableReportRenderer::EndDocument(bool save) {
    DestroyTableReportDocument(std::move(fDocument), save);
}
