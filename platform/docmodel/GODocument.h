#pragma once
#include <map>
#include <memory>
#include <vector>

#include "GADict.h"
#include "GADocSaveParams.h"
#include "GGeometry.h"
#include "GNonCopyable.h"
#include "GOBookmark.h"
#include "GOPage.h"

// A PDF document of the object model, over a low-level GADoc.
//
// Pages are handed out as shared objects: GetPage gives the same GOPage for a page while
// anyone holds it, and a page nobody holds is released (documents of thousands of pages
// keep only the pages in use). Page indexes run from 0.
class GODocument : GNonCopyable {
public:
    // Catalog /PageMode.
    enum GOPageMode {
        kUseNone = 0,
        kUseOutlines = 1,
        kUseThumbs = 2,
        kFullScreen = 3,
        kUseOC = 4,
        kUseAttachments = 5
    };
    // Binding side, the reading direction of /ViewerPreferences /Direction: left (L2R,
    // also when missing) or right (R2L).
    enum Binding { kBindingLeft = 1, kBindingRight = 2 };
    // Info /Trapped: Unknown (also when missing or invalid), False, True.
    enum GOTrappedFlag { kTrappedUnknown = 1, kTrappedFalse = 2, kTrappedTrue = 3 };

    // With newDocument, a new empty document (catalog and empty page tree) that the object
    // owns; otherwise no document.
    explicit GODocument(bool newDocument);
    // Over an open low-level document; with owns, Close is called on it when the object goes.
    GODocument(const GADoc& doc, bool owns);
    // Opens the file (owned); raises the open errors of GADoc.
    explicit GODocument(const GPathName& path, const GString& password = GString());
    ~GODocument();

    GADoc GetGADoc() const { return fDoc; }
    GPathName GetPathName() const { return fDoc.GetPathName(); }
    bool IsValid() const { return fDoc.IsValid(); }
    void Save(const GADocSaveParams& params) { fDoc.Save(params); }
    bool Authorize(const GString& password) { return fDoc.Authorize(password); }

    // Makes sure the document has a catalog of /Type /Catalog and a page tree.
    void EnsureMinimalPDF();

    long GetNumPages() const;
    long GetPageCount() const { return GetNumPages(); }
    // Raises kGOErrPageIndex for an index outside.
    std::shared_ptr<GOPage> GetPage(long index);
    long GetPageIndex(const GOPage& page) const;

    // A new empty page with the media box, before the page at index (index = page count
    // appends; -1 appends too). Returns the new page.
    std::shared_ptr<GOPage> InsertPage(long index, const GRect& mediaBox);
    // A copy of a page of this or another document (every key but /Parent; inherited
    // attributes made the page's own), before index (-1: at the end).
    std::shared_ptr<GOPage> InsertPageCopy(long index, const GOPage& source);
    // The same with a strategy of the caller's: copies of many pages then share the
    // objects they have in common (fonts, images) instead of copying them per page.
    std::shared_ptr<GOPage> InsertPageCopy(long index, const GOPage& source, GACloneStrategy& strategy);
    void RemovePage(long index);

    // Document information texts ("Title", "Producer", …); empty when missing.
    GString GetInfo(const GName& key) const;
    // Sets a text; an empty text removes the entry.
    void SetInfo(const GName& key, const GString& value);

    // The XMP packet of the catalog's /Metadata stream (empty when there is none).
    GBuffer GetXMPMetadata() const;
    // Writes the packet as the catalog's /Metadata stream (uncompressed, as XMP readers expect).
    void SetXMPMetadata(const GBuffer& xmp);

    // The outline root; with create, made when missing. An invalid bookmark otherwise.
    GOBookmark GetBookmarks(bool create);

    GOPageMode GetPageMode() const;
    void SetPageMode(long mode);

    Binding GetBinding() const;
    void SetBinding(long binding);
    // The trapped state of the Info dictionary.
    GOTrappedFlag GetTrapped() const;
    void SetTrapped(long flag);

    // Optional content groups of /OCProperties /OCGs, their names and states in the default configuration.
    struct OptionalContentGroup {
        GADict dict;
        GString name;
        bool on = true;
    };
    std::vector<OptionalContentGroup> GetOptionalContentGroups() const;
    // A new group, listed in /OCGs and in the default configuration's /Order and /ON or /OFF.
    GADict AddOptionalContentGroup(const GString& name, bool on);
    // Sets the group's state in the default configuration.
    void SetOptionalContentGroupState(const GADict& group, bool on);

private:
    const std::vector<QPDFObjectHandle>& PageHandles() const;
    std::shared_ptr<GOPage> PageFor(const QPDFObjectHandle& handle);
    void InsertPageDict(long index, const GADict& page);
    GADict GetOCProperties(bool create);

    GADoc fDoc;
    bool fOwns = false;
    std::map<QPDFObjGen, std::weak_ptr<GOPage>> fPages;
    // The size of fPages at which released pages are forgotten next (twice what stayed the last
    // time, so that a document whose pages are all held is not looked through at every page).
    size_t fPagesForgetAt = 64;
};

// The process-wide scratch document of the object model (over GAScratchDoc).
class GOScratchDoc {
public:
    static GODocument* GetInstance();
};
