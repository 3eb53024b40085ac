/*
 * Wraps a low-level PDF document and edits its page tree and catalog entries: metadata, bookmarks,
 * viewer settings and optional content. Settings are read from and written to the PDF dictionaries
 * on each call, so no second copy can drift from them. Pages are the exception: a table of weak
 * pointers, keyed by object id, gives callers the same GOPage for as long as someone holds it.
 * Page edits go through qpdf's page functions, which keep its page list in step, and then mark the
 * document as changed.
 */
#include "GODocument.h"

#include <algorithm>

#include <qpdf/QPDF.hh>

#include "GAArray.h"
#include "GADocReadState.h"
#include "GADocioErrors.h"
#include "GAStream.h"
#include "GAStreamLimits.h"
#include "GAString.h"
#include "GODocErrors.h"
#include "GOPage.h"
#include "GOPageSignals.h"
#include "GSignals.h"

namespace {
// The position of a name is its GOPageMode value: GetPageMode casts the index to the enum and
// SetPageMode indexes with it. Reordering this table without the enum would change the meaning of
// modes.
const char* const kPageModes[] = {"UseNone", "UseOutlines", "UseThumbs", "FullScreen", "UseOC", "UseAttachments"};

bool ArrayContains(const GAArray& array, const GAObject& item) {
    for (size_t i = 0; i < array.GetSize(); ++i)
        if (array.Get(i).IsEqual(item)) return true;
    return false;
}

void ArrayRemove(GAArray& array, const GAObject& item) {
    // Runs from the end because a removal shifts the later elements down; going forward would skip
    // the element after each hit. Duplicates all go: removing x from [x x y] takes index 1, then
    // 0, and leaves [y].
    for (size_t i = array.GetSize(); i-- > 0;)
        if (array.Get(i).IsEqual(item)) array.Remove(i);
}

GAArray ArrayEntry(GADict& dict, const char* key) {
    GAArray a;
    if (!dict.GetArray(key, a)) {
        dict.Put(key, GAArray(dict.GetDoc()));
        // The array is read back after it is stored, so that the caller appends to the entry of
        // the dictionary and not to a separate object.
        dict.GetArray(key, a);
    }
    return a;
}
}  // namespace

GODocument::GODocument(bool newDocument) {
    if (newDocument) {
        fDoc.Open();
        fOwns = true;
    }
}

// With owns false the destructor leaves the document open, which is what the scratch document
// needs: it wraps an instance that others use too.
GODocument::GODocument(const GADoc& doc, bool owns) : fDoc(doc), fOwns(owns) {}

GODocument::GODocument(const GPathName& path, const GString& password) : fDoc(path, password), fOwns(true) {}

GODocument::~GODocument() {
    if (fOwns) {
        try {
            fDoc.Close();
        } catch (...) {
            // Closing never fails in a way a destructor could report.
        }
    }
}

// Gives a document without a page tree an empty one, so that the first page can be inserted. An
// existing /Pages dictionary is left as it is, which makes repeated calls harmless.
void GODocument::EnsureMinimalPDF() {
    if (!fDoc.IsValid()) throw GException(kGOErrNoDocument);
    GADict catalog = fDoc.GetCatalog();
    if (!catalog.IsOfType("Catalog")) catalog.PutName("Type", GName("Catalog"));
    GADict pages;
    if (!catalog.GetDict("Pages", pages)) {
        pages = GADict(fDoc, GAPersistentObject::kIndirect);
        pages.PutName("Type", GName("Pages"));
        pages.Put("Kids", GAArray(fDoc));
        pages.PutInteger("Count", 0);
        catalog.Put("Pages", pages);
        // The tree was put into the catalog behind qpdf's back, so its cached page list must be
        // rebuilt before pages are looked up or added.
        GADocioGuard([&] {
            fDoc.GetQPDF().updateAllPagesCache();
            return 0;
        });
    }
}

// The result refers to qpdf's own page list, not to a copy. Adding or removing a page changes that
// list, so take the handles or ids you need from it before such an edit.
const std::vector<QPDFObjectHandle>& GODocument::PageHandles() const {
    if (!fDoc.IsValid()) throw GException(kGOErrNoDocument);
    try {
        return fDoc.GetQPDF().getAllPages();
    } catch (...) {
        GADocioRethrow(kGOErrNoPageTree);
    }
}

long GODocument::GetNumPages() const {
    return static_cast<long>(PageHandles().size());
}

// Object ids and not indexes are the keys, so inserting or removing other pages does not disturb
// the entries. An expired entry is replaced by a new GOPage under the same id.
std::shared_ptr<GOPage> GODocument::PageFor(const QPDFObjectHandle& handle) {
    const QPDFObjGen og = handle.getObjGen();
    auto it = fPages.find(og);
    if (it != fPages.end()) {
        if (auto page = it->second.lock()) return page;
    }
    // Forget released pages now and then so that the table stays small.
    if (fPages.size() > fPagesForgetAt) {
        for (auto i = fPages.begin(); i != fPages.end();) i = i->second.expired() ? fPages.erase(i) : std::next(i);
        // The next sweep waits until the table has outgrown twice the entries that survived, but
        // at least 64. With 20 left the limit is 64, with 50 left it is 100. This keeps sweeps
        // rare even when many pages stay in use.
        fPagesForgetAt = std::max<size_t>(64, 2 * fPages.size());
    }
    auto page = std::make_shared<GOPage>(this, GADict(GAObject(fDoc, handle)));
    fPages[og] = page;
    return page;
}

std::shared_ptr<GOPage> GODocument::GetPage(long index) {
    const std::vector<QPDFObjectHandle>& pages = PageHandles();
    if (index < 0 || static_cast<size_t>(index) >= pages.size())
        throw GException(kGOErrPageIndex, {GString(index), GString(static_cast<long>(pages.size()))});
    return PageFor(pages[static_cast<size_t>(index)]);
}

// Searches by object id, so the index is current after any insertion or removal. A page that is no
// longer in the tree gives -1.
long GODocument::GetPageIndex(const GOPage& page) const {
    if (!fDoc.IsValid()) return -1;
    const QPDFObjGen og = page.GetPageDict().GetHandle().getObjGen();
    const std::vector<QPDFObjectHandle>& pages = PageHandles();
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i].getObjGen() == og) return static_cast<long>(i);
    return -1;
}

void GODocument::InsertPageDict(long index, const GADict& page) {
    // Must come before the page list is read, since a new document may have no tree yet.
    EnsureMinimalPDF();
    const std::vector<QPDFObjectHandle>& pages = PageHandles();
    if (index < -1 || index > static_cast<long>(pages.size()))
        throw GException(kGOErrPageIndex, {GString(index), GString(static_cast<long>(pages.size()))});
    GADocioGuard([&] {
        QPDF& q = fDoc.GetQPDF();
        QPDFObjectHandle h = page.GetHandle();
        // A page is listed in the tree by reference, so a direct dictionary first becomes an
        // object of its own.
        if (!h.isIndirect()) h = q.makeIndirectObject(h);
        // Both -1 and the page count append. In a document of three pages, -1 and 3 add at the
        // end, while 1 puts the new page before the present second one.
        if (index == -1 || index == static_cast<long>(pages.size()))
            q.addPage(h, false);
        else
            q.addPageAt(h, true, pages[static_cast<size_t>(index)]);
        return 0;
    });
    fDoc.SetDirty(true);
}

std::shared_ptr<GOPage> GODocument::InsertPage(long index, const GRect& mediaBox) {
    GADict page(fDoc, GAPersistentObject::kIndirect);
    page.PutName("Type", GName("Page"));
    // PDF rectangles list the lower left corner first and then the upper right one, hence bottom
    // before top.
    page.Put("MediaBox", GAArray::FromReals(fDoc, {mediaBox.left, mediaBox.bottom, mediaBox.right, mediaBox.top}));
    page.Put("Resources", GADict(fDoc));
    page.Put("Contents", GAStream(fDoc, GBuffer()));
    InsertPageDict(index, page);
    return PageFor(page.GetHandle());
}

std::shared_ptr<GOPage> GODocument::InsertPageCopy(long index, const GOPage& source) {
    GADeepCloneStrategy strategy(fDoc);
    return InsertPageCopy(index, source, strategy);
}

std::shared_ptr<GOPage> GODocument::InsertPageCopy(long index, const GOPage& source, GACloneStrategy& strategy) {
    // Checked before anything is copied: a strategy for another document would create the objects
    // there, and this page tree cannot refer to them.
    if (!strategy.GetTarget().IsEqual(fDoc))
        throw GException(kGErrBadArgument, {GString("the strategy copies into another document")});
    GADict copy = source.CopyPageDict(strategy);
    // The page needs an object id before the loop below, because each annotation's /P refers back
    // to it.
    GADict page(copy.MakeIndirect());
    // Annotations copied with the page belong to the copy.
    GAArray annots;
    if (page.GetArray("Annots", annots)) {
        for (size_t i = 0; i < annots.GetSize(); ++i) {
            GAObject a = annots.Get(i);
            if (a.IsDict()) GADict(a).Put("P", page);
        }
    }
    InsertPageDict(index, page);
    return PageFor(page.GetHandle());
}

void GODocument::RemovePage(long index) {
    const std::vector<QPDFObjectHandle>& pages = PageHandles();
    if (index < 0 || static_cast<size_t>(index) >= pages.size())
        throw GException(kGOErrPageIndex, {GString(index), GString(static_cast<long>(pages.size()))});
    // Whoever holds the page (a tool working on it) lets go of it first.
    const auto held = fPages.find(pages[static_cast<size_t>(index)].getObjGen());
    if (held != fPages.end())
        if (std::shared_ptr<GOPage> page = held->second.lock())
            GSignalBase::GetSignal(GOPageSignal::kPageGoingAway).Notify(GOPageSignal::kPageGoingAway, page.get());
    GADocioGuard([&] {
        fDoc.GetQPDF().removePage(pages[static_cast<size_t>(index)]);
        return 0;
    });
    // Removed on purpose: the save expects one page fewer than the input showed.
    GANotePageRemoved(fDoc);
    fDoc.SetDirty(true);
}

GString GODocument::GetInfo(const GName& key) const {
    GString value;
    GADict info = fDoc.GetInfo(false);
    if (info.IsValid()) info.GetText(key, value);
    return value;
}

void GODocument::SetInfo(const GName& key, const GString& value) {
    // An empty value means removal. This path does not ask for a new Info dictionary, so clearing
    // a key in a document without one adds nothing.
    if (value.IsEmpty()) {
        GADict info = fDoc.GetInfo(false);
        if (info.IsValid()) info.Remove(key);
        return;
    }
    fDoc.GetInfo(true).PutText(key, value);
}

GBuffer GODocument::GetXMPMetadata() const {
    GAStream metadata;
    if (!fDoc.GetCatalog().GetStream("Metadata", metadata)) return GBuffer();
    // A packet is text of a few kilobytes: one that decodes to more than 16 MB is refused
    // before it costs more.
    std::string out;
    bool complete = false, filtered = true;
    try {
        // The limit, 16 << 20, is 16777216 bytes. Exceptions and an incomplete result both become
        // GException, so a caller never receives part of a packet as if it were whole.
        complete = GADecodeStreamBounded(metadata.GetHandle(), qpdf_dl_specialized, out, &filtered, 16ULL << 20);
    } catch (const GAStreamLimitExceeded& e) {
        throw GException(kGAErrStreamTooLarge, {GString("the XMP metadata"), GString(std::to_string(e.GetLimit()))});
    } catch (const std::exception& e) {
        throw GException(kGAErrStreamData, {GString("the XMP metadata"), GString(e.what())});
    }
    if (!complete) throw GException(kGAErrStreamData, {GString("the XMP metadata"), GString("the data are damaged")});
    // Unfiltered output is fine when the stream names no filters, as the bytes are then already
    // plain. With filters named, they would still be encoded, so they are refused.
    if (!filtered && !metadata.GetFilterNames().empty())
        throw GException(kGAErrStreamData, {GString("the XMP metadata"), GString("its filters are not decoded here")});
    return GBuffer(std::move(out));
}

void GODocument::SetXMPMetadata(const GBuffer& xmp) {
    // One of the two markers is enough, because the x:xmpmeta wrapper around rdf:RDF is optional
    // in XMP.
    if (xmp.Str().find("<x:xmpmeta") == std::string::npos && xmp.Str().find("<rdf:RDF") == std::string::npos)
        throw GException(kGOErrBadMetadata, {GString("the data are no XMP packet")});
    GAStream stream(fDoc, xmp);
    GADict d = stream.GetDict();
    d.PutName("Type", GName("Metadata"));
    d.PutName("Subtype", GName("XML"));
    fDoc.GetCatalog().Put("Metadata", stream);
}

GOBookmark GODocument::GetBookmarks(bool create) {
    GADict catalog = fDoc.GetCatalog();
    GADict outlines;
    // An existing outline root is returned whatever create says. Without one, create false gives
    // an empty GOBookmark and leaves the catalog alone.
    if (catalog.GetDict("Outlines", outlines)) return GOBookmark(outlines);
    if (!create) return GOBookmark();
    outlines = GADict(fDoc, GAPersistentObject::kIndirect);
    outlines.PutName("Type", GName("Outlines"));
    catalog.Put("Outlines", outlines);
    return GOBookmark(outlines);
}

GODocument::GOPageMode GODocument::GetPageMode() const {
    GName mode;
    if (fDoc.GetCatalog().GetName("PageMode", mode)) {
        for (size_t i = 0; i < sizeof kPageModes / sizeof kPageModes[0]; ++i)
            if (mode == kPageModes[i]) return static_cast<GOPageMode>(i);
    }
    return kUseNone;
}

void GODocument::SetPageMode(long mode) {
    if (mode < 0 || mode >= static_cast<long>(sizeof kPageModes / sizeof kPageModes[0]))
        throw GException(kGErrBadArgument, {GString("page mode ") + GString(mode)});
    fDoc.GetCatalog().PutName("PageMode", GName(kPageModes[mode]));
}

GODocument::Binding GODocument::GetBinding() const {
    GADict prefs = fDoc.GetCatalog().GetDictValue("ViewerPreferences");
    // Left binding is the default: a missing dictionary, a missing /Direction or any value but R2L
    // gives it.
    return prefs.IsValid() && prefs.GetNameValue("Direction") == GName("R2L") ? kBindingRight : kBindingLeft;
}

void GODocument::SetBinding(long binding) {
    if (binding != kBindingLeft && binding != kBindingRight)
        throw GException(kGErrBadArgument, {GString("binding ") + GString(binding)});
    GADict catalog = fDoc.GetCatalog();
    GADict prefs = catalog.GetDictValue("ViewerPreferences");
    if (!prefs.IsValid()) {
        catalog.Put("ViewerPreferences", GADict(fDoc));
        prefs = catalog.GetDictValue("ViewerPreferences");
    }
    prefs.PutName("Direction", GName(binding == kBindingRight ? "R2L" : "L2R"));
}

GODocument::GOTrappedFlag GODocument::GetTrapped() const {
    GADict info = fDoc.GetInfo(false);
    GAObject trapped = info.IsValid() ? info.Get("Trapped") : GAObject::Null();
    // Writers of old also used the booleans.
    if (trapped.IsBoolean()) return trapped.GetBoolean() ? kTrappedTrue : kTrappedFalse;
    // A missing Info dictionary or entry arrives here as null and so counts as unknown.
    if (!trapped.IsName()) return kTrappedUnknown;
    if (trapped.GetName() == "True") return kTrappedTrue;
    if (trapped.GetName() == "False") return kTrappedFalse;
    return kTrappedUnknown;
}

void GODocument::SetTrapped(long flag) {
    const char* name = flag == kTrappedTrue      ? "True"
                       : flag == kTrappedFalse   ? "False"
                       : flag == kTrappedUnknown ? "Unknown"
                                                 : nullptr;
    // The null name marks a flag outside the enum. It is tested before GetInfo(true), so a bad
    // argument does not create an Info dictionary.
    if (!name) throw GException(kGErrBadArgument, {GString("trapped flag ") + GString(flag)});
    fDoc.GetInfo(true).PutName("Trapped", GName(name));
}

GADict GODocument::GetOCProperties(bool create) {
    GADict catalog = fDoc.GetCatalog();
    GADict props;
    if (catalog.GetDict("OCProperties", props)) return props;
    if (!create) return GADict();
    props = GADict(fDoc);
    props.Put("OCGs", GAArray(fDoc));
    GADict config(fDoc);
    config.Put("Order", GAArray(fDoc));
    props.Put("D", config);
    catalog.Put("OCProperties", props);
    catalog.GetDict("OCProperties", props);
    // Optional content came with PDF 1.5, so creating its dictionary raises the minimum version;
    // merely finding one does not.
    fDoc.SetMinimumPDFVersion("1.5");
    return props;
}

std::vector<GODocument::OptionalContentGroup> GODocument::GetOptionalContentGroups() const {
    std::vector<OptionalContentGroup> result;
    GADict props;
    GAArray ocgs;
    if (!fDoc.GetCatalog().GetDict("OCProperties", props) || !props.GetArray("OCGs", ocgs)) return result;
    GADict config;
    props.GetDict("D", config);
    GName base("ON");
    GAArray on, off;
    if (config.IsValid()) {
        config.GetName("BaseState", base);
        config.GetArray("ON", on);
        config.GetArray("OFF", off);
    }
    for (size_t i = 0; i < ocgs.GetSize(); ++i) {
        GAObject g = ocgs.Get(i);
        if (!g.IsDict()) continue;
        OptionalContentGroup group;
        group.dict = GADict(g);
        group.dict.GetText("Name", group.name);
        // Starts from /BaseState, where anything but OFF counts as on, and then applies the lists.
        // /OFF is tested last and wins: with base OFF, a group in /ON is on, but one in both lists
        // is off.
        group.on = !(base == "OFF");
        if (on.IsValid() && ArrayContains(on, g)) group.on = true;
        if (off.IsValid() && ArrayContains(off, g)) group.on = false;
        result.push_back(group);
    }
    return result;
}

GADict GODocument::AddOptionalContentGroup(const GString& name, bool on) {
    GADict props = GetOCProperties(true);
    // The group is indirect because /OCGs, /Order and the state lists must all refer to one and
    // the same object.
    GADict group(fDoc, GAPersistentObject::kIndirect);
    group.PutName("Type", GName("OCG"));
    group.PutText("Name", name);
    ArrayEntry(props, "OCGs").Append(group);
    GADict config;
    if (!props.GetDict("D", config)) {
        props.Put("D", GADict(fDoc));
        props.GetDict("D", config);
    }
    ArrayEntry(config, "Order").Append(group);
    SetOptionalContentGroupState(group, on);
    return group;
}

void GODocument::SetOptionalContentGroupState(const GADict& group, bool on) {
    GADict props = GetOCProperties(true);
    GADict config;
    if (!props.GetDict("D", config)) {
        props.Put("D", GADict(fDoc));
        props.GetDict("D", config);
    }
    GAArray onList = ArrayEntry(config, "ON"), offList = ArrayEntry(config, "OFF");
    // Taking the group out of both lists first leaves it in exactly one of them afterwards, once,
    // however often its state is switched or however it was listed before.
    ArrayRemove(onList, group);
    ArrayRemove(offList, group);
    (on ? onList : offList).Append(group);
}

GODocument* GOScratchDoc::GetInstance() {
    // Never destroyed, like the low-level scratch document it stands on.
    static GODocument* scratch = new GODocument(GAScratchDoc::GetInstance(), false);
    return scratch;
}
