#include "GOVDocModelAccess.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string_view>
#include <unordered_set>
#include <unordered_map>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "GException.h"
#include "GOAnnotation.h"
#include "GOContent.h"
#include "GOContentInterpreter.h"
#include "GOContentWriter.h"
#include "GODocument.h"
#include "GOForm.h"
#include "GOPage.h"
#include "GOVLoggers.h"

// The document scope: only the document.
class GOVDocModelAccess::DocumentObjects : public GOVScopeObjects {
public:
    explicit DocumentObjects(GODocument* document) : fDocument(document) {}
    GOVScopeExtent GetExtent() const override { return GOVScopeExtent{}; }
    GODocument* GetDocument() const override { return fDocument; }
    GOPage* GetPage() const override { return nullptr; }
    GOAnnotation* GetAnnotation(long) const override { return nullptr; }
    GOContentObject* GetContentObject(long) const override { return nullptr; }
    GRect GetBoundingBox(const GOVObjectRef&) const override { return GRect(); }
    long FindContentObject(const GOContentObject*) const override { return -1; }

private:
    GODocument* fDocument;
};

// One open page: the page, its parsed content (when asked for) and its annotations.
class GOVDocModelAccess::PageObjects : public GOVScopeObjects {
public:
    PageObjects(GODocument* document, long pageIndex, std::shared_ptr<GOPage> page)
        : fDocument(document), fPageIndex(pageIndex), fPage(std::move(page)) {}

    GOVScopeExtent GetExtent() const override {
        return GOVScopeExtent{fPageIndex, long(fAnnotations.size()), long(fObjects.size())};
    }
    GODocument* GetDocument() const override { return fDocument; }
    GOPage* GetPage() const override { return fPage.get(); }
    GOAnnotation* GetAnnotation(long index) const override {
        return index >= 0 && size_t(index) < fAnnotations.size() ? &fAnnotations[size_t(index)] : nullptr;
    }
    GOContentObject* GetContentObject(long index) const override {
        return index >= 0 && size_t(index) < fObjects.size() ? fObjects[size_t(index)] : nullptr;
    }
    GRect GetBoundingBox(const GOVObjectRef& ref) const override {
        switch (ref.kind) {
            case GOVObjectKind::kContent:
                if (GOContentObject* o = GetContentObject(ref.index)) return o->GetBoundingBox(1);
                return GRect();
            case GOVObjectKind::kAnnotation:
                if (GOAnnotation* a = GetAnnotation(ref.index)) return a->GetRect();
                return GRect();
            case GOVObjectKind::kPage:
                return fPage->GetPageBox(GOPage::kCropBox);
            default:
                return GRect();
        }
    }
    long FindContentObject(const GOContentObject* object) const override {
        for (size_t i = 0; i < fObjects.size(); ++i)
            if (fObjects[i] == object) return long(i);
        return -1;
    }
    GOPageContent* GetPageContent() const override { return fContent.get(); }
    std::vector<long> Refresh() override {
        std::vector<GOContentObject*> now;
        if (fContent) FlattenContent(*fContent, now);
        std::unordered_map<const GOContentObject*, long> position;
        for (size_t i = 0; i < now.size(); ++i) position.emplace(now[i], long(i));
        std::vector<long> oldToNew(fObjects.size(), -1);
        for (size_t i = 0; i < fObjects.size(); ++i) {
            auto it = position.find(fObjects[i]);
            if (it != position.end()) oldToNew[i] = it->second;
        }
        fObjects = std::move(now);
        return oldToNew;
    }

    // The content with its objects in the run's numbering (`objects`: how many there are, when known).
    void SetContent(std::unique_ptr<GOPageContent> content, size_t objects = 0) {
        fContent = std::move(content);
        fObjects.clear();
        fObjects.reserve(objects);
        if (fContent) FlattenContent(*fContent, fObjects);
    }
    void ReadAnnotations() { fAnnotations = fPage->GetAnnotations(); }
    // The fingerprint of what the content was read from (0: not taken).
    void SetInputs(uint64_t inputs) { fInputs = inputs; }
    uint64_t GetInputs() const { return fInputs; }
    std::unique_ptr<GOPageContent> TakeContent() {
        fObjects.clear();
        return std::move(fContent);
    }
    long GetPageIndex() const { return fPageIndex; }

private:
    GODocument* fDocument;
    long fPageIndex;
    std::shared_ptr<GOPage> fPage;
    std::unique_ptr<GOPageContent> fContent;
    std::vector<GOContentObject*> fObjects;
    mutable std::vector<GOAnnotation> fAnnotations;
    uint64_t fInputs = 0;
};

GOVDocModelAccess::GOVDocModelAccess(GODocument& document)
    : fDocument(document),
      fCache(std::make_shared<GOContentResourceCache>()),
      fInterpreter(std::make_unique<GOContentInterpreter>(fCache)) {}

GOVDocModelAccess::~GOVDocModelAccess() = default;

long GOVDocModelAccess::GetNumPages() const {
    return fDocument.IsValid() ? fDocument.GetNumPages() : 0;
}

std::unique_ptr<GOVScopeObjects> GOVDocModelAccess::OpenDocumentScope() {
    return std::make_unique<DocumentObjects>(&fDocument);
}

std::unique_ptr<GOVScopeObjects> GOVDocModelAccess::OpenPage(long pageIndex, bool content, bool annotations) {
    try {
        auto objects = std::make_unique<PageObjects>(&fDocument, pageIndex, fDocument.GetPage(pageIndex));
        if (annotations) objects->ReadAnnotations();
        if (content) {
            QPDFObjectHandle pageDict = objects->GetPage()->GetPageDict().GetHandle();
            uint64_t inputs = 0;
            bool inputsTaken = false;
            bool reused = false;
            auto kept = fKept.find(pageIndex);
            if (kept != fKept.end()) {
                // Read before in this run and closed unchanged: the same objects again, unless
                // what the page is read from changed since.
                KeptContent k = std::move(kept->second);
                fKeptObjects -= k.objects;
                fKept.erase(kept);
                if (k.generation != fGeneration) {
                    inputs = PageContentInputs(pageDict, fMemo.get());
                    inputsTaken = true;
                }
                if (!inputsTaken || (inputs != 0 && inputs == k.inputs)) {
                    // Closed unchanged: numbered as when it was closed.
                    objects->SetContent(std::move(k.content), k.objects);
                    objects->SetInputs(k.inputs);
                    reused = true;
                }
            }
            if (!reused) {
                objects->SetContent(fInterpreter->InterpretPage(pageDict));
                ++fInterpreted;
                // Reading changes nothing: the fingerprint taken now is that of what was read.
                // Taken only for content that the bound leaves room to keep.
                const size_t size = std::max<size_t>(1, size_t(objects->GetExtent().numContents));
                if (fKeep && !inputsTaken && fKeptObjects + size <= fKeptObjectsLimit)
                    inputs = PageContentInputs(pageDict, fMemo.get());
                objects->SetInputs(inputs);
            }
            if (GOPageContent* c = objects->GetPageContent())
                for (const std::string& w : c->GetWarnings())
                    GOErrorReporter::GetInstance()->ReportWarning(GString("Page ") + GString(pageIndex + 1) +
                                                                  GString(": ") + GString(w));
        }
        return objects;
    } catch (...) {
        GRethrowAsGException(kGErrBadFormat);
    }
}

void GOVDocModelAccess::ClosePage(GOVScopeObjects& page, bool changed) {
    GOPageContent* content = page.GetPageContent();
    if (!content) return;
    if (!(changed || GOContentWriter::HasChanges(*content) || GOContentWriter::HasAppearanceChanges(*content))) {
        // Unchanged: kept for the next pass when the run asks for it and the bound allows.
        auto* objects = dynamic_cast<PageObjects*>(&page);
        const size_t size = std::max<size_t>(1, size_t(page.GetExtent().numContents));
        if (fKeep && objects && objects->GetInputs() != 0 && fKeptObjects + size <= fKeptObjectsLimit) {
            KeptContent& kept = fKept[objects->GetPageIndex()];
            fKeptObjects += size - kept.objects;
            kept.content = objects->TakeContent();
            kept.objects = size;
            kept.inputs = objects->GetInputs();
            kept.generation = fGeneration;
        }
        return;
    }
    ++fWritten;
    try {
        GOContentWriter::SavePage(*content, changed);
    } catch (...) {
        GRethrowAsGException(kGErrFileWrite);
    }
}

void GOVDocModelAccess::DropKeptPageContent() {
    fKept.clear();
    fKeptObjects = 0;
    fMemo.reset();
}

void GOVDocModelAccess::DocumentMayHaveChanged() {
    ++fGeneration;
    fMemo.reset();
}

void GOVDocModelAccess::DocumentStaysUnchanged(bool unchanged) {
    if (!unchanged)
        fMemo.reset();
    else if (!fMemo)
        fMemo = std::make_unique<InputsMemo>();
}

namespace {

// Builds PageContentInputs: a walk over the objects the interpretation of a page reads, mixing
// each into a 64-bit hash in a fixed order. Each object is mixed as a whole: its direct parts
// (dictionaries by their entries, arrays by their items, a content stream's data) and the
// numbers of the objects it refers to, which the walk takes next, in order. It runs at every
// open of kept content after a pass that may have changed the document, so it reads the
// objects in place: each dictionary's entries once, short names mixed without hashing them
// separately. With a memo (GOVDocModelAccess::InputsMemo, only while the document stays as it
// is) an object that other pages share (fonts, their widths and descriptors, forms) is read
// once for all of them.
class InputsFingerprint {
public:
    // The walk gives up (no fingerprint) beyond this many objects or this much content data.
    static constexpr size_t kMaxObjects = 20000;
    static constexpr size_t kMaxData = size_t(64) << 20;

    struct Item {
        QPDFObjectHandle object;
        bool content;
    };
    // What an object adds to the fingerprint: the hash of its direct parts, the objects it
    // refers to (in order) and the content data it holds.
    struct Part {
        uint64_t hash = 0;
        std::vector<Item> refers;
        size_t data = 0;
    };
    using Memo = std::unordered_map<uint64_t, Part>;

    explicit InputsFingerprint(Memo* memo = nullptr) : fMemo(memo) { fStack.reserve(64); }

    // Mixes an object and what it reaches; false when the walk gave up. With content, a
    // stream's data counts too (it is read as content).
    bool Add(QPDFObjectHandle object, bool content = false) {
        fStack.push_back({std::move(object), content});
        while (!fStack.empty()) {
            Item item = std::move(fStack.back());
            fStack.pop_back();
            if (!Visit(item.object, item.content)) return false;
        }
        return true;
    }
    uint64_t Get() const { return fHash == 0 ? 1 : fHash; }

private:
    using Entries = std::map<std::string, QPDFObjectHandle>;

    // Equal inputs give equal hashes, which is all the use asks for; the mixing keeps order
    // and position in account.
    static void Mix(uint64_t& hash, uint64_t v) {
        hash = (hash ^ v) * 0x9E3779B97F4A7C15ULL;
        hash ^= hash >> 29;
    }
    static void Mix(uint64_t& hash, const char* data, size_t size) {
        Mix(hash, uint64_t(size));
        if (size <= 16) {
            // Names and keys: their bytes themselves (the size tells the padding apart).
            uint64_t words[2] = {0, 0};
            std::memcpy(words, data, size);
            Mix(hash, words[0]);
            if (size > 8) Mix(hash, words[1]);
            return;
        }
        Mix(hash, uint64_t(std::hash<std::string_view>()(std::string_view(data, size))));
    }
    static void Mix(uint64_t& hash, const std::string& text) { Mix(hash, text.data(), text.size()); }

    // Entries the interpretation never follows: the page tree's parents, popup and reply
    // links, actions, destinations, metadata, threads, thumbnails; and other pages (an
    // annotation's page).
    static bool NotFollowed(const std::string& key, QPDFObjectHandle& value) {
        static constexpr std::string_view kKeys[] = {
            "/Parent", "/Popup", "/IRT",  "/A",         "/AA",           "/Dest",          "/Next",
            "/Metadata", "/B",   "/Thumb", "/PieceInfo", "/StructParent", "/StructParents", "/Threads"};
        const std::string_view k(key);
        for (std::string_view n : kKeys)
            if (n.size() == k.size() && n == k) return true;
        if (value.isIndirect() && value.isDictionary()) {
            QPDFObjectHandle type = value.getKey("/Type");
            return type.isName() && type.getName() == "/Page";
        }
        return false;
    }

    static bool Is(const std::string& key, std::string_view name) { return key.size() == name.size() && key == name; }

    // Streams whose data the interpretation reads as content, told by the stream's entries.
    static bool IsContentStream(Entries& entries) {
        auto subtype = entries.find("/Subtype");
        if (subtype != entries.end() && subtype->second.isName() && subtype->second.getName() == "/Form") return true;
        auto pattern = entries.find("/PatternType");
        return pattern != entries.end() && pattern->second.isInteger() && pattern->second.getIntValue() == 1;
    }

    static uint64_t Id(QPDFObjGen og) { return uint64_t(og.getObj()) << 16 ^ uint64_t(og.getGen()); }

    bool Visit(QPDFObjectHandle& object, bool content) {
        const Part* part = nullptr;
        Part fresh;
        if (object.isIndirect()) {
            const QPDFObjGen og = object.getObjGen();
            Mix(fHash, Id(og));
            if (!fSeen.insert(uint64_t(og.getObj()) << 32 | uint32_t(og.getGen())).second) return true;
            if (fSeen.size() > kMaxObjects) return false;
            if (fMemo) {
                const uint64_t key = (uint64_t(uint32_t(og.getObj())) << 17 | uint64_t(og.getGen() & 0xFFFF)) << 1 | (content ? 1 : 0);
                auto it = fMemo->find(key);
                if (it == fMemo->end()) {
                    if (!Read(object, content, fresh)) return false;
                    it = fMemo->emplace(key, std::move(fresh)).first;
                }
                part = &it->second;
            }
        }
        if (!part) {
            if (!Read(object, content, fresh)) return false;
            part = &fresh;
        }
        fData += part->data;
        if (fData > kMaxData) return false;
        Mix(fHash, part->hash);
        // Taken next, in order.
        for (size_t i = part->refers.size(); i-- > 0;) fStack.push_back(part->refers[i]);
        return true;
    }

    // The part of an object: its direct parts mixed, the objects it refers to listed.
    bool Read(QPDFObjectHandle& object, bool content, Part& part) {
        part.hash = 14695981039346656037ULL;
        return ReadDirect(object, content, part, true);
    }

    bool ReadDirect(QPDFObjectHandle& object, bool content, Part& part, bool top) {
        uint64_t& h = part.hash;
        if (!top && object.isIndirect()) {
            // Another object: taken by the walk.
            Mix(h, 0x52454600);
            part.refers.push_back({object, content});
            return true;
        }
        const qpdf_object_type_e type = object.getTypeCode();
        Mix(h, uint64_t(type) + 0x100);
        switch (type) {
            case ::ot_boolean:
                Mix(h, uint64_t(object.getBoolValue()));
                return true;
            case ::ot_integer:
                Mix(h, uint64_t(object.getIntValue()));
                return true;
            case ::ot_real:
                Mix(h, object.getRealValue());
                return true;
            case ::ot_string:
                Mix(h, object.getStringValue());
                return true;
            case ::ot_name:
                Mix(h, object.getName());
                return true;
            case ::ot_operator:
                Mix(h, object.getOperatorValue());
                return true;
            case ::ot_array: {
                std::vector<QPDFObjectHandle> items = object.getArrayAsVector();
                Mix(h, uint64_t(items.size()));
                for (QPDFObjectHandle& item : items) {
                    // Integers, the most common items (widths), read in one step.
                    long long number = 0;
                    if (!item.isIndirect() && item.getValueAsInt(number)) {
                        Mix(h, uint64_t(::ot_integer) + 0x100);
                        Mix(h, uint64_t(number));
                        continue;
                    }
                    if (!ReadDirect(item, content, part, false)) return false;
                }
                return true;
            }
            case ::ot_dictionary: {
                Entries entries = object.getDictAsMap();
                return ReadEntries(entries, content, part);
            }
            case ::ot_stream: {
                Entries entries = object.getDict().getDictAsMap();
                if (content || IsContentStream(entries)) {
                    std::shared_ptr<Buffer> raw = object.getRawStreamData();
                    if (!raw) return false;
                    part.data += raw->getSize();
                    if (part.data > kMaxData) return false;
                    Mix(h, reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
                }
                return ReadEntries(entries, false, part);
            }
            default:
                // null, inline images and the like: the type says all.
                return true;
        }
    }

    bool ReadEntries(Entries& entries, bool content, Part& part) {
        // Keys in their order (qpdf keeps dictionaries sorted by key).
        size_t count = 0;
        for (auto& [key, value] : entries) {
            if (value.isNull()) continue;
            if (NotFollowed(key, value)) continue;
            Mix(part.hash, key);
            ++count;
            // A Type 3 font's glyph descriptions and an annotation's appearances are content.
            if (!ReadDirect(value, content || Is(key, "/CharProcs") || Is(key, "/AP"), part, false)) return false;
        }
        Mix(part.hash, uint64_t(count));
        return true;
    }

    Memo* fMemo;
    uint64_t fHash = 14695981039346656037ULL;
    size_t fData = 0;
    std::unordered_set<uint64_t> fSeen;
    std::vector<Item> fStack;
};

}  // namespace

struct GOVDocModelAccess::InputsMemo {
    InputsFingerprint::Memo parts;
};

uint64_t GOVDocModelAccess::PageContentInputs(QPDFObjectHandle page) { return PageContentInputs(page, nullptr); }

uint64_t GOVDocModelAccess::PageContentInputs(QPDFObjectHandle page, InputsMemo* memo) {
    try {
        if (!page.isDictionary()) return 0;
        InputsFingerprint print(memo ? &memo->parts : nullptr);
        // What the page draws (as content: the data count), the resources it inherits and its
        // annotations; the page's other entries (boxes, rotation, ...) are not read.
        QPDFObjectHandle resources = QPDFPageObjectHelper(page).getAttribute("/Resources", false);
        QPDFObjectHandle annotations = page.getKey("/Annots");
        if (!print.Add(page.getKey("/Contents"), true) || !print.Add(resources) || !print.Add(annotations)) return 0;
        // Appearances without resources of their own read the interactive form's defaults.
        if (QPDF* owner = page.getOwningQPDF())
            if (annotations.isArray() && !print.Add(owner->getRoot().getKey("/AcroForm").getKey("/DR"))) return 0;
        return print.Get();
    } catch (...) {
        return 0;
    }
}

void GOVDocModelAccess::FlattenContent(const GOContent& content, std::vector<GOContentObject*>& out) {
    content.Flatten(out);
}
