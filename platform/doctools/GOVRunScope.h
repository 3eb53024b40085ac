#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "GGeometry.h"
#include "GOVObjectSet.h"
#include "GOVSelectionState.h"

class GODocument;
class GOPage;
class GOAnnotation;
class GOContent;
class GOContentObject;
class GOPageContent;
class GrReportDatabase;

// The objects of the scope being worked on: the document scope, or one page with its
// annotations and its parsed content. The actor provides it; select visitors test its
// objects, action visitors are shown the selected ones.
class GOVScopeObjects {
public:
    virtual ~GOVScopeObjects() = default;
    virtual GOVScopeExtent GetExtent() const = 0;
    virtual GODocument* GetDocument() const = 0;
    // Null in the document scope.
    virtual GOPage* GetPage() const = 0;
    virtual GOAnnotation* GetAnnotation(long index) const = 0;
    virtual GOContentObject* GetContentObject(long index) const = 0;
    // The content object at a position, as GetContentObject gives it, without a virtual call
    // where the implementation answers from a list of its objects (the run asks for each
    // object of a page many times over).
    GOContentObject* ContentObjectAt(long index) const {
        if (!fContentList) return GetContentObject(index);
        return index >= 0 && size_t(index) < fContentList->size() ? (*fContentList)[size_t(index)] : nullptr;
    }
    // The bounding box of an object in page space (empty when it has none).
    virtual GRectBase<double> GetBoundingBox(const GOVObjectRef& ref) const = 0;
    // The index of a content object of this scope, or -1.
    virtual long FindContentObject(const GOContentObject* object) const = 0;
    // The page's parsed content (null in the document scope and when not parsed).
    virtual GOPageContent* GetPageContent() const { return nullptr; }
    // Numbers the content objects anew after objects were taken out of the content or put
    // into it; gives, for each old content position, its new position (-1: gone).
    virtual std::vector<long> Refresh() { return {}; }

protected:
    // Set by an implementation whose GetContentObject answers from this list, for as long as
    // the object lives.
    const std::vector<GOContentObject*>* fContentList = nullptr;
};

// What the run needs of a document: its pages one at a time. OpenPage parses what the
// table needs of a page (content objects and annotations only when asked) and ClosePage
// writes a changed page back and releases it, so that one page is held at a time.
class GOVDocumentAccess {
public:
    virtual ~GOVDocumentAccess() = default;
    virtual GODocument* GetDocument() const = 0;
    virtual long GetNumPages() const = 0;
    virtual std::unique_ptr<GOVScopeObjects> OpenDocumentScope() = 0;
    virtual std::unique_ptr<GOVScopeObjects> OpenPage(long pageIndex, bool content, bool annotations) = 0;
    virtual void ClosePage(GOVScopeObjects& page, bool changed) = 0;
    // Whether ClosePage would write the page back (changed: the run's mark). The default: when
    // the run marked it changed.
    virtual bool WritesBack(GOVScopeObjects& page, bool changed) {
        (void)page;
        return changed;
    }
    // Whether the content of a page, once read and closed unchanged, may be kept for the
    // next open of the same page (the run asks for it while a later pass reads content).
    // With false nothing more is kept, but what is kept still serves the next open of its
    // page; DropKeptPageContent lets it go. An access may keep less, or nothing.
    virtual void KeepPageContent(bool keep) { (void)keep; }
    virtual void DropKeptPageContent() {}
    // Tells the access that steps which may change the document run (or ran) since what it
    // keeps was read: kept content must not serve an open again unless the access makes
    // sure that what the page's content is read from did not change. The default lets all
    // of it go.
    virtual void DocumentMayHaveChanged() { DropKeptPageContent(); }
    // Tells the access whether the steps that run from now on leave the document as it is
    // (no change, add, remove or other change step runs until it is told otherwise). While
    // they do, the access may keep what it read of the document's objects.
    virtual void DocumentStaysUnchanged(bool unchanged) { (void)unchanged; }
    // The fingerprint of what the content of an open page was read from
    // (GOVDocModelAccess::PageContentInputs), for the caller that finds the content as it was
    // read (unchanged since the page was opened); 0 when the access cannot tell. skipDefaults
    // tells whether it leaves out the default colour spaces (the content names none). Without
    // takeNow, only one taken when the page was opened (none is taken for the caller).
    virtual uint64_t GetContentInputs(GOVScopeObjects& page, bool& skipDefaults, bool takeNow = true) {
        (void)page;
        (void)takeNow;
        skipDefaults = false;
        return 0;
    }
    // How many times ClosePage wrote a page back so far (an access that keeps nothing need
    // not count).
    virtual long GetNumPagesWritten() const { return 0; }
    // What the reading of a page's content kept from an earlier pass had to repair or could not
    // read ("" for a clean reading), when that content was read from what the page's content is
    // read from now; false when the access keeps no such content.
    virtual bool KeptContentDamage(long pageIndex, std::string& damage) {
        (void)pageIndex;
        (void)damage;
        return false;
    }
    // Tells the access that, until told otherwise, its caller only reads: nothing changes the
    // document between the caller's calls (KeptContentDamage over every page, say), so that
    // the access may keep what it read of the document's objects meanwhile.
    virtual void OnlyReading(bool reading) { (void)reading; }
    // Around steps that change only how streams are stored (ChangesOnlyStreamEncodings):
    // before them the access makes sure now that what it keeps still holds (dropping what
    // does not), after them it takes what its kept content was read from as it is now, so
    // that the content serves the next open without being read again. The default lets all
    // of it go.
    virtual void BeforeEncodingChanges() {}
    virtual void AfterEncodingChanges() { DocumentMayHaveChanged(); }
};

// Tells an access (where there is one), for as long as it lives, that its caller only reads
// (GOVDocumentAccess::OnlyReading).
class GOVOnlyReading {
public:
    explicit GOVOnlyReading(GOVDocumentAccess* access) : fAccess(access) {
        if (fAccess) fAccess->OnlyReading(true);
    }
    ~GOVOnlyReading() {
        if (fAccess) fAccess->OnlyReading(false);
    }
    GOVOnlyReading(const GOVOnlyReading&) = delete;
    GOVOnlyReading& operator=(const GOVOnlyReading&) = delete;

private:
    GOVDocumentAccess* fAccess;
};

// What a visitor sees of the run while it works: the scope, the selection state of the
// scope, the object being visited, the findings database to log into and the change marks.
class GOVRunScope {
public:
    GOVRunScope(GOVScopeObjects& objects, GOVSelectionState& state, GrReportDatabase* database);
    ~GOVRunScope();
    GOVRunScope(const GOVRunScope&) = delete;
    GOVRunScope& operator=(const GOVRunScope&) = delete;

    GOVScopeObjects& GetObjects() const { return *fObjects; }
    GOVSelectionState& GetState() const { return *fState; }
    GODocument* GetDocument() const { return fObjects->GetDocument(); }
    GOPage* GetPage() const { return fObjects->GetPage(); }
    long GetPageIndex() const { return fObjects->GetExtent().pageIndex; }
    GrReportDatabase* GetDatabase() const { return fDatabase; }

    // The object being visited (the document or page itself between object visits).
    const GOVObjectRef& GetCurrentObject() const { return fCurrent; }
    void SetCurrentObject(const GOVObjectRef& ref) { fCurrent = ref; }
    GRectBase<double> GetCurrentBoundingBox() const { return fObjects->GetBoundingBox(fCurrent); }
    // The report context in force (0 when none).
    int32_t GetReportContext() const { return fState->GetContext(); }

    // A change visitor marks the scope changed so that the run writes the page back.
    void MarkChanged() { fChanged = true; }
    bool IsChanged() const { return fChanged; }

    // Changes of the page's content structure. After the visitor that made them the run
    // numbers the content objects anew and carries every selection of the page over; the
    // objects put in become the record of last added objects (GOVSelectLastAdded).
    //
    // Takes the content object at a content position out of its content (with the objects
    // of its content when it is a form). The object stays alive until the page is released.
    // Returns false when there is no such object.
    bool RemoveContentObject(long index);
    // Puts an object into a content of this page (the page's content or a form's) before the
    // position (clamped to the end); returns the object as placed.
    GOContentObject* InsertContentObject(GOContent& into, size_t position, std::unique_ptr<GOContentObject> object);
    // Puts objects in the place of the content object at a content position (in order, in
    // its content) and takes that object out. The new objects are no added objects: they
    // take over the old one's place in every selection. Returns false when there is no
    // such object.
    bool ReplaceContentObject(long index, std::vector<std::unique_ptr<GOContentObject>> replacements);
    // The objects that replaced others, with the content position of the one they replaced.
    const std::vector<std::pair<long, GOContentObject*>>& GetReplacements() const { return fReplacements; }
    bool IsStructureChanged() const { return fStructureChanged; }
    const std::vector<GOContentObject*>& GetInsertedObjects() const { return fInserted; }
    void ClearStructureChange() {
        fStructureChanged = false;
        fInserted.clear();
        fReplacements.clear();
    }

    // What a reading of one content object (or of a content's resources) gives (its painted
    // colour spaces, ...), kept for the
    // other visitors of this scope. The run opens the memo before a step that only reads the
    // document and closes it before one that may change it (and when objects leave or join the
    // content): closing lets go all that was kept, so that what a change did is read anew.
    // While it is closed every reading is made anew. Slot names the reading (the address of
    // a static of the reader); make() gives the value as a std::shared_ptr<const T>.
    template <class T, class Make>
    std::shared_ptr<const T> RememberForObject(const void* slot, const void* object, Make&& make) {
        if (!fMemoOpen || !object) return make();
        auto& kept = fMemo[std::make_pair(slot, object)];
        if (!kept) kept = std::shared_ptr<const void>(make());
        return std::static_pointer_cast<const T>(kept);
    }
    void OpenObjectMemo() { fMemoOpen = true; }
    void CloseObjectMemo() {
        fMemoOpen = false;
        fMemo.clear();
    }
    bool IsObjectMemoOpen() const { return fMemoOpen; }

    // The run reads the content of every page after the document steps of a segment. It tells
    // each document step whether it reads them as they stand at that step's turn (every page's
    // content is read and no step of the segment may change what a page's content is read
    // from, or only steps that change the content of the pages they work on, or in a document
    // of one page no step after it): a step that would read every page's content itself may
    // then leave that to the run and look, when the segment ends (EndVisit), at what the run's
    // readings had to repair or could not read. The run notes each such reading (its first one
    // counts) and, when the last page was read, that every page was. Before it writes the first
    // page back, the run reads the pages it has not read yet as they stand then, notes those
    // readings and no later ones (ClosePageNotes).
    void SetPagesReadAsTheyAreNow(bool asNow) { fPagesReadAsNow = asNow; }
    bool PagesReadAsTheyAreNow() const { return fPagesReadAsNow; }
    void NoteContentDamage(long pageIndex, const std::string& what) {
        if (!fNotesClosed && fFirstDamage.empty() && !what.empty())
            fFirstDamage = "page " + std::to_string(pageIndex + 1) + ": " + what;
    }
    // A reading of the pages that failed as a whole, in words.
    void NoteReadingFailure(const std::string& what) {
        if (!fNotesClosed && fFirstDamage.empty()) fFirstDamage = what;
    }
    // Readings after this are not noted.
    void ClosePageNotes() { fNotesClosed = true; }
    void MarkEveryPageRead() { fEveryPageRead = true; }
    // "page N: what" for the first page whose reading was damaged or repaired ("" for none);
    // false while not every page was read.
    bool GetFirstContentDamage(std::string& damage) const {
        damage = fFirstDamage;
        return fEveryPageRead;
    }
    // The run's access to the document (null where the scope is not the run's).
    void SetAccess(GOVDocumentAccess* access) { fAccess = access; }
    GOVDocumentAccess* GetAccess() const { return fAccess; }

private:
    // Takes the object at a content position out of its content (kept alive until the page
    // goes); gives its content and its place there, or null when there is no such object.
    GOContent* TakeOut(long index, size_t& at);

    GOVScopeObjects* fObjects;
    GOVSelectionState* fState;
    GrReportDatabase* fDatabase;
    GOVObjectRef fCurrent;
    bool fChanged = false;
    bool fStructureChanged = false;
    std::vector<GOContentObject*> fInserted;
    std::vector<std::pair<long, GOContentObject*>> fReplacements;
    std::vector<std::unique_ptr<GOContentObject>> fRemoved;
    struct MemoKeyHash {
        size_t operator()(const std::pair<const void*, const void*>& key) const {
            return std::hash<const void*>()(key.first) * 31 + std::hash<const void*>()(key.second);
        }
    };
    GOVDocumentAccess* fAccess = nullptr;
    bool fPagesReadAsNow = false;
    bool fEveryPageRead = false;
    bool fNotesClosed = false;
    std::string fFirstDamage;
    bool fMemoOpen = false;
    std::unordered_map<std::pair<const void*, const void*>, std::shared_ptr<const void>, MemoKeyHash> fMemo;
};
