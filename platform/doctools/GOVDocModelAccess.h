#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "GOVRunScope.h"

class GOContentInterpreter;
class GOContentResourceCache;
class GOContent;
class GOPageContent;

// The run's access to a document of the object model: pages are opened one at a time,
// their content interpreted once (only when a visitor of the segment needs content), and
// released when the run closes them. Fonts and colour spaces are shared by all pages
// through one resource cache for the whole run.
// While the run asks for it (KeepPageContent), the content of a page closed unchanged is kept
// for the page's next open instead of being interpreted again, up to a bound on the number of
// content objects kept (kKeptObjectsLimit unless set; pages beyond it are interpreted again). The
// annotations are read at every open. Kept content carries a fingerprint of everything its page's
// content was read from (PageContentInputs); after steps that may have changed the document
// (DocumentMayHaveChanged) it serves an open only when the fingerprint taken then is the same,
// else the page is interpreted again: a fix that changed nothing the page is read from leaves
// the kept content in use, whatever else it changed. Around steps that change only how
// streams are stored, the kept content is made sure of before them and its fingerprint taken
// again after them (BeforeEncodingChanges, AfterEncodingChanges), so that it stays in use.
// A page whose content a visitor changed is written back (GOContentWriter::SavePage) when
// the run closes it, before the page is released.
//
// The content objects of a page are numbered in a pre-order walk of its content: each
// object of the page's content in order, and right after a form the objects of the form's
// content (recursively); then, in the same way, the normal appearances of the printed
// annotations, each a form placed at its annotation's rectangle (GOPageContent). This
// numbering is the content position that findings carry; a finding in an appearance also
// names its annotation ("AnnotationIndex", "AnnotationType").
class GOVDocModelAccess : public GOVDocumentAccess {
public:
    explicit GOVDocModelAccess(GODocument& document);
    ~GOVDocModelAccess() override;

    GODocument* GetDocument() const override { return &fDocument; }
    long GetNumPages() const override;
    std::unique_ptr<GOVScopeObjects> OpenDocumentScope() override;
    std::unique_ptr<GOVScopeObjects> OpenPage(long pageIndex, bool content, bool annotations) override;
    void ClosePage(GOVScopeObjects& page, bool changed) override;
    // A page with content whose objects or annotations' appearances changed, or that the run
    // marked changed.
    bool WritesBack(GOVScopeObjects& page, bool changed) override;
    void KeepPageContent(bool keep) override { fKeep = keep; }
    void DropKeptPageContent() override;
    void DocumentMayHaveChanged() override;
    void DocumentStaysUnchanged(bool unchanged) override;
    long GetNumPagesWritten() const override { return fWritten; }
    bool KeptContentDamage(long pageIndex, std::string& damage) override;
    void OnlyReading(bool reading) override;
    void BeforeEncodingChanges() override;
    void AfterEncodingChanges() override;
    // The fingerprint taken when the page was opened, or else one taken now while the run
    // says that the document stays as it is (nothing can have changed since the open).
    uint64_t GetContentInputs(GOVScopeObjects& page, bool& skipDefaults, bool takeNow = true) override;

    // The most content objects kept between passes, over all pages (a bound on memory; pages
    // past it are interpreted again in every pass that reads them). A kept text object of
    // running text (a line of about 100 codes) costs about 215 bytes of heap: the object 48,
    // its codes with their start matrix 128, its place in its content 8, and its share of the
    // contexts and graphic states that the page's objects share, about 30. The bound holds
    // such content near 17 MB.
    static constexpr size_t kKeptObjectsLimit = 80000;
    void SetKeptObjectsLimit(size_t limit) { fKeptObjectsLimit = limit; }

    // A fingerprint of what the interpretation of a page's content reads: the page's content
    // streams, its (inherited) resources and annotations with their appearances, the
    // interactive form's default resources, and every object these reach, as they are now
    // (dictionaries and arrays by their entries, content streams (page contents, forms,
    // tiling patterns, Type 3 glyphs) also by their data, other streams by their
    // dictionaries). Links that the interpretation does not follow (the page tree's parents,
    // an annotation's page, actions, destinations, metadata, threads) are left out. 0 when
    // no fingerprint could be taken (too many objects, unreadable data): such content is
    // never taken for unchanged.
    static uint64_t PageContentInputs(QPDFObjectHandle page);

    // Fingerprints (PageContentInputs) taken one after another, also over changes of the
    // document between them, that keep the arrays of numbers they read (font widths, mostly)
    // with their items: an array read again with the same items is not read item by item
    // again. The run takes its fingerprints through one of these.
private:
    // What the fingerprints read of each object, kept while the document stays as it is, so
    // that objects many pages share are read once.
    struct InputsMemo;

public:
    // A reader made for a document that stays as it is while the reader is used (a report
    // over the processed document) also keeps what it read of each object, so that objects
    // many pages share (fonts, their widths and descriptors, forms) are read once.
    class InputsReader {
    public:
        explicit InputsReader(bool documentStaysAsItIs = false);
        ~InputsReader();
        // With skipDefaults, as for content that names no default colour space
        // (GOPageContent::NamesDefaultSpaces): the default spaces of colour space resources
        // are left out.
        uint64_t Read(QPDFObjectHandle page, bool skipDefaults = false);
        // Drops what is kept.
        void Clear();

    private:
        friend class GOVDocModelAccess;
        struct NumberArrays;
        std::unique_ptr<NumberArrays> fArrays;
        std::unique_ptr<InputsMemo> fMemo;
    };

    // The content objects of a page content in the run's numbering.
    static void FlattenContent(const GOContent& content, std::vector<GOContentObject*>& out);

    // How many pages were interpreted so far (each open that needed content counts once,
    // unless it got content kept from an earlier pass).
    long GetNumInterpretedPages() const { return fInterpreted; }

private:
    class PageObjects;
    class DocumentObjects;
    static uint64_t PageContentInputs(QPDFObjectHandle page, InputsMemo* memo, InputsReader* reader,
                                      bool skipDefaults);

    GODocument& fDocument;
    std::shared_ptr<GOContentResourceCache> fCache;
    std::unique_ptr<GOContentInterpreter> fInterpreter;
    long fInterpreted = 0;
    long fWritten = 0;
    // The content kept between passes, by page index, and how many objects it has. Its objects
    // are numbered again when it serves an open (a flat list of them would cost a pointer each
    // for as long as it is kept).
    struct KeptContent {
        std::unique_ptr<GOPageContent> content;
        size_t objects = 0;
        uint64_t inputs = 0;  // PageContentInputs when the content was read
        bool skipDefaults = false;  // ... taken without the default colour spaces
        long generation = 0;  // fGeneration when the inputs were last found the same
    };
    // The fingerprint of what a kept page's content is read from now, taken as it was taken
    // for the content (0 when it cannot be taken).
    uint64_t KeptInputsNow(long pageIndex, const KeptContent& kept, InputsMemo* memo);
    bool fKeep = false;
    // Counts DocumentMayHaveChanged: kept content of an older generation is checked before use.
    long fGeneration = 0;
    std::map<long, KeptContent> fKept;
    size_t fKeptObjects = 0;
    size_t fKeptObjectsLimit = kKeptObjectsLimit;
    // Only while the run says that the document stays as it is (DocumentStaysUnchanged).
    std::unique_ptr<InputsMemo> fMemo;
    // Only while the caller says it only reads (OnlyReading), when there is no fMemo.
    std::unique_ptr<InputsMemo> fReadingMemo;
    bool fUnchanging = false;
    // Kept for the run, over changes too.
    InputsReader fReader;
};
