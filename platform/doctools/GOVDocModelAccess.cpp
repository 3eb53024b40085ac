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

    void SetContent(std::unique_ptr<GOPageContent> content) {
        fContent = std::move(content);
        fObjects.clear();
        if (fContent) FlattenContent(*fContent, fObjects);
    }
    // Content kept from an earlier open, with its objects in the run's numbering as they were
    // when the page was closed unchanged.
    void SetContent(std::unique_ptr<GOPageContent> content, std::vector<GOContentObject*> objects) {
        fContent = std::move(content);
        fObjects = std::move(objects);
    }
    void ReadAnnotations() { fAnnotations = fPage->GetAnnotations(); }
    // The fingerprint of what the content was read from (0: not taken).
    void SetInputs(uint64_t inputs) { fInputs = inputs; }
    uint64_t GetInputs() const { return fInputs; }
    std::unique_ptr<GOPageContent> TakeContent(std::vector<GOContentObject*>& objects) {
        objects = std::move(fObjects);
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
                    inputs = PageContentInputs(pageDict);
                    inputsTaken = true;
                }
                if (!inputsTaken || (inputs != 0 && inputs == k.inputs)) {
                    objects->SetContent(std::move(k.content), std::move(k.flat));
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
                    inputs = PageContentInputs(pageDict);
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
            kept.content = objects->TakeContent(kept.flat);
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
}

namespace {

// Builds PageContentInputs: a walk over the objects the interpretation of a page reads, mixing
// each into a 64-bit hash in a fixed order. It runs at every open of kept content after a pass
// that may have changed the document, so it reads the objects in place: each dictionary's
// entries once, short strings mixed without hashing them separately.
class InputsFingerprint {
public:
    // The walk gives up (no fingerprint) beyond this many objects or this much content data.
    static constexpr size_t kMaxObjects = 20000;
    static constexpr size_t kMaxData = size_t(64) << 20;

    InputsFingerprint() { fStack.reserve(64); }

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
    struct Item {
        QPDFObjectHandle object;
        bool content;
    };
    using Entries = std::map<std::string, QPDFObjectHandle>;

    void Mix(uint64_t v) {
        // Equal inputs give equal hashes, which is all the use asks for; the mixing keeps
        // order and position in account.
        fHash = (fHash ^ v) * 0x9E3779B97F4A7C15ULL;
        fHash ^= fHash >> 29;
    }
    void Mix(const char* data, size_t size) {
        Mix(uint64_t(size));
        if (size <= 16) {
            // Names and keys: their bytes themselves (the size tells the padding apart).
            uint64_t words[2] = {0, 0};
            std::memcpy(words, data, size);
            Mix(words[0]);
            if (size > 8) Mix(words[1]);
            return;
        }
        Mix(uint64_t(std::hash<std::string_view>()(std::string_view(data, size))));
    }
    void Mix(const std::string& text) { Mix(text.data(), text.size()); }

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

    bool Visit(QPDFObjectHandle& object, bool content) {
        if (object.isIndirect()) {
            const QPDFObjGen og = object.getObjGen();
            const uint64_t id = uint64_t(og.getObj()) << 16 ^ uint64_t(og.getGen());
            Mix(id);
            if (!fSeen.insert(uint64_t(og.getObj()) << 32 | uint32_t(og.getGen())).second) return true;
            if (fSeen.size() > kMaxObjects) return false;
        }
        const qpdf_object_type_e type = object.getTypeCode();
        Mix(uint64_t(type) + 0x100);
        switch (type) {
            case ::ot_boolean:
                Mix(uint64_t(object.getBoolValue()));
                return true;
            case ::ot_integer:
                Mix(uint64_t(object.getIntValue()));
                return true;
            case ::ot_real:
                Mix(object.getRealValue());
                return true;
            case ::ot_string:
                Mix(object.getStringValue());
                return true;
            case ::ot_name:
                Mix(object.getName());
                return true;
            case ::ot_operator:
                Mix(object.getOperatorValue());
                return true;
            case ::ot_array: {
                std::vector<QPDFObjectHandle> items = object.getArrayAsVector();
                Mix(uint64_t(items.size()));
                // Numbers are mixed here; other items are pushed in reverse, so that the walk
                // takes them in order.
                for (size_t i = items.size(); i-- > 0;) {
                    QPDFObjectHandle& item = items[i];
                    if (!item.isIndirect() && item.getTypeCode() == ::ot_integer) {
                        Mix(uint64_t(item.getIntValue()) + i * 0x100000001ULL);
                        continue;
                    }
                    Mix(uint64_t(i));
                    fStack.push_back({std::move(item), content});
                }
                return true;
            }
            case ::ot_dictionary: {
                Entries entries = object.getDictAsMap();
                VisitEntries(entries, content);
                return true;
            }
            case ::ot_stream: {
                Entries entries = object.getDict().getDictAsMap();
                if (content || IsContentStream(entries)) {
                    std::shared_ptr<Buffer> raw = object.getRawStreamData();
                    if (!raw) return false;
                    fData += raw->getSize();
                    if (fData > kMaxData) return false;
                    Mix(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
                }
                VisitEntries(entries, false);
                return true;
            }
            default:
                // null, inline images and the like: the type says all.
                return true;
        }
    }

    void VisitEntries(Entries& entries, bool content) {
        // Keys in their order (qpdf keeps dictionaries sorted by key); the values are pushed
        // in the same order and turned round, so that the walk takes them in order.
        const size_t first = fStack.size();
        for (auto& [key, value] : entries) {
            if (value.isNull()) continue;
            if (NotFollowed(key, value)) continue;
            Mix(key);
            // A Type 3 font's glyph descriptions and an annotation's appearances are content.
            fStack.push_back({std::move(value), content || Is(key, "/CharProcs") || Is(key, "/AP")});
        }
        Mix(uint64_t(fStack.size() - first));
        std::reverse(fStack.begin() + std::ptrdiff_t(first), fStack.end());
    }

    uint64_t fHash = 14695981039346656037ULL;
    size_t fData = 0;
    std::unordered_set<uint64_t> fSeen;
    std::vector<Item> fStack;
};

}  // namespace

uint64_t GOVDocModelAccess::PageContentInputs(QPDFObjectHandle page) {
    try {
        if (!page.isDictionary()) return 0;
        InputsFingerprint print;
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
