#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "GBuffer.h"
#include "GNonCopyable.h"
#include "GOBookmark.h"
#include "GString.h"

class GODocument;
class GrReportActionBuilder;
class GrReportItem;

// The outline of an annotated report: "Preflight Report" first, holding "Stop
// Highlighting", the optional web-site bookmark and either one bookmark per report item
// grouped by kind of finding, or one bookmark per page (and one for the document) with
// the items of that page; the document's own bookmarks move under "Document bookmarks",
// last. Item, page and document bookmarks are marked so that the report can be removed.
class GrReportBookmarkWriter : GNonCopyable {
public:
    // The kinds of finding, in the order of their bookmarks.
    enum Kind { kCriticalFailures = 0, kErrors, kNonCriticalFailures, kWarnings, kFixes, kNumKinds };
    // Bookmark kinds: a page-level bookmark jumps and highlights; a document-level one
    // stops highlighting.
    enum { kPageLevel = 0, kDocumentLevel = 1 };

    GrReportBookmarkWriter(GODocument* document, const std::vector<GrReportItem*>& items,
                           GrReportActionBuilder* actions);

    void KeepDocumentBookmarks();
    void AddStopHighlightingBookmark();
    void AddWebSiteBookmark(const GString& title, const GBuffer& link);
    void WriteBookmarkView(bool byPage);

    // The list of the item's kind, or -1 when the item gets no bookmark.
    static int32_t GetItemKind(const GrReportItem* item);

private:
    using Lists = std::array<std::vector<GOBookmark>, kNumKinds>;

    GOBookmark GetReportRootBookmark();
    void WriteItemsView(GOBookmark root);
    void WritePagesView(GOBookmark root);
    GOBookmark CreateItemBookmark(const GrReportItem* item, int32_t kind, int32_t pageIndex);
    GOBookmark CreatePlaceBookmark(const GrReportItem* item, int32_t kind, int32_t pageIndex);
    GOBookmark CreateBookmark(const GString& title, const GrReportItem* item, int32_t kind, int32_t pageIndex);
    void AddToList(Lists& lists, const GrReportItem* item, const GOBookmark& bookmark);
    void AddCategoryBookmarks(Lists& lists, GOBookmark parent);
    void AddCategoryBookmark(GOBookmark parent, const std::vector<GOBookmark>& list, int32_t singularID,
                             int32_t pluralID, double red, double green, double blue);

    GODocument* fDocument;
    std::vector<GrReportItem*> fItems;
    GOBookmark fReportRoot;
    GrReportActionBuilder* fActions;
};
