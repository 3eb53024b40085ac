#include "GOVDocModelAccess.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string_view>
#include <unordered_map>

#include <qpdf/Pipeline.hh>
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
        : fDocument(document), fPageIndex(pageIndex), fPage(std::move(page)) {
        fContentList = &fObjects;
    }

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
    void SetInputs(uint64_t inputs, bool skipDefaults) {
        fInputs = inputs;
        fSkipDefaults = skipDefaults;
    }
    uint64_t GetInputs() const { return fInputs; }
    bool GetSkipDefaults() const { return fSkipDefaults; }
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
    bool fSkipDefaults = false;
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
            bool takenSkipping = false;
            bool reused = false;
            auto kept = fKept.find(pageIndex);
            if (kept != fKept.end()) {
                // Read before in this run and closed unchanged: the same objects again, unless
                // what the page is read from changed since.
                KeptContent k = std::move(kept->second);
                fKeptObjects -= k.objects;
                fKept.erase(kept);
                if (k.generation != fGeneration) {
                    inputs = PageContentInputs(pageDict, fMemo.get(), &fReader, k.skipDefaults);
                    inputsTaken = true;
                    takenSkipping = k.skipDefaults;
                }
                if (!inputsTaken || (inputs != 0 && inputs == k.inputs)) {
                    // Closed unchanged: numbered as when it was closed.
                    objects->SetContent(std::move(k.content), k.objects);
                    objects->SetInputs(k.inputs, k.skipDefaults);
                    reused = true;
                }
            }
            if (!reused) {
                objects->SetContent(fInterpreter->InterpretPage(pageDict));
                ++fInterpreted;
                // Reading changes nothing: the fingerprint taken now is that of what was read
                // (without the default colour spaces unless the content names one). Taken only
                // for content that the bound leaves room to keep.
                const GOPageContent* read = objects->GetPageContent();
                const bool skipDefaults = read && !read->NamesDefaultSpaces();
                const size_t size = std::max<size_t>(1, size_t(objects->GetExtent().numContents));
                // (One taken before the reading serves unless it was taken the other way.)
                const bool retake = inputsTaken ? takenSkipping != skipDefaults
                                                : fKeep && fKeptObjects + size <= fKeptObjectsLimit;
                if (retake) inputs = PageContentInputs(pageDict, fMemo.get(), &fReader, skipDefaults);
                objects->SetInputs(inputs, skipDefaults);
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

bool GOVDocModelAccess::KeptContentDamage(long pageIndex, std::string& damage) {
    auto kept = fKept.find(pageIndex);
    if (kept == fKept.end() || !kept->second.content) return false;
    KeptContent& k = kept->second;
    // Kept before steps that may have changed the document: it serves only when what the page
    // is read from is the same. While nothing may change the document (a change from here on
    // counts as one: DocumentMayHaveChanged), what is found now holds at the open that takes
    // it; otherwise that open makes sure again.
    if (k.generation != fGeneration) {
        const uint64_t inputs = KeptInputsNow(pageIndex, k, fMemo ? fMemo.get() : fReadingMemo.get());
        if (inputs == 0 || inputs != k.inputs) return false;
        if (fUnchanging) k.generation = fGeneration;
    }
    damage = !k.content->GetDamage().empty() ? k.content->GetDamage() : k.content->GetRepair();
    return true;
}

bool GOVDocModelAccess::WritesBack(GOVScopeObjects& page, bool changed) {
    const GOPageContent* content = page.GetPageContent();
    return content &&
           (changed || GOContentWriter::HasChanges(*content) || GOContentWriter::HasAppearanceChanges(*content));
}

void GOVDocModelAccess::ClosePage(GOVScopeObjects& page, bool changed) {
    GOPageContent* content = page.GetPageContent();
    if (!content) return;
    if (!WritesBack(page, changed)) {
        // Unchanged: kept for the next pass when the run asks for it and the bound allows.
        auto* objects = dynamic_cast<PageObjects*>(&page);
        const size_t size = std::max<size_t>(1, size_t(page.GetExtent().numContents));
        if (fKeep && objects && objects->GetInputs() != 0 && fKeptObjects + size <= fKeptObjectsLimit) {
            KeptContent& kept = fKept[objects->GetPageIndex()];
            fKeptObjects += size - kept.objects;
            kept.content = objects->TakeContent();
            kept.objects = size;
            kept.inputs = objects->GetInputs();
            kept.skipDefaults = objects->GetSkipDefaults();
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
    fReader.Clear();
}

void GOVDocModelAccess::OnlyReading(bool reading) {
    if (!reading)
        fReadingMemo.reset();
    else if (!fReadingMemo)
        fReadingMemo = std::make_unique<InputsMemo>();
}

void GOVDocModelAccess::DocumentMayHaveChanged() {
    ++fGeneration;
    fMemo.reset();
    fUnchanging = false;
}

void GOVDocModelAccess::DocumentStaysUnchanged(bool unchanged) {
    fUnchanging = unchanged;
    if (!unchanged)
        fMemo.reset();
    else if (!fMemo)
        fMemo = std::make_unique<InputsMemo>();
}

uint64_t GOVDocModelAccess::GetContentInputs(GOVScopeObjects& page, bool& skipDefaults, bool takeNow) {
    auto* objects = dynamic_cast<PageObjects*>(&page);
    if (!objects || !objects->GetPageContent() || !objects->GetPage()) return 0;
    skipDefaults = objects->GetSkipDefaults();
    if (objects->GetInputs() != 0) return objects->GetInputs();
    // While no step may change the document, what the page is read from now is what its
    // content was read from (fresh, or kept and found the same at the open).
    if (!fUnchanging || !takeNow) return 0;
    return PageContentInputs(objects->GetPage()->GetPageDict().GetHandle(), fMemo.get(), &fReader, skipDefaults);
}

namespace {

// Builds PageContentInputs: a walk over the objects the interpretation of a page reads, mixing
// each into a 64-bit hash in a fixed order. Each object is mixed as a whole: its direct parts
// (dictionaries by their entries, arrays by their items, a content stream's data) and the
// numbers of the objects it refers to, which the walk takes next, in order. It runs at every
// open of kept content after a pass that may have changed the document, where nothing read
// before can be trusted, so it reads each object once and allocates nothing of its own past
// what qpdf hands out (an array's item handles, a dictionary's entries): a stream's data goes
// straight from the document into the hash, short names are mixed without hashing them
// separately, and the walk's stack and the objects seen are kept from one fingerprint to the
// next. With a memo (GOVDocModelAccess::InputsMemo, only while the document stays as it is)
// an object that other pages share (fonts, their widths and descriptors, forms) is read once
// for all of them.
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
    // Arrays of numbers read before, by their object, with the items they had then and their
    // hash; kept for the whole run, also over changes of the document (NumbersOf).
    struct NumberArray {
        QPDFObjectHandle array;
        std::vector<QPDFObjectHandle> items;
        uint64_t hash = 0;
    };
    using NumberArrays = std::unordered_map<const void*, NumberArray>;
    // Shorter arrays are read each time; past this many the kept arrays are dropped.
    static constexpr size_t kNumbersKept = 16;
    static constexpr size_t kMaxNumberArrays = 4096;

    // The walk's stack, the references of the object being read and the objects seen, kept
    // between fingerprints (empty between them).
    class Scratch {
    public:
        std::vector<Item> stack;
        std::vector<Item> refers;
        // Starts an empty set of objects seen.
        void ClearSeen() {
            fCount = 0;
            if (++fStamp == 0) {
                std::fill(fStamps.begin(), fStamps.end(), 0u);
                fStamp = 1;
            }
        }
        // Adds an object; false when it was seen already.
        bool See(uint64_t key) {
            if ((fCount + 1) * 2 > fKeys.size()) Grow();
            const size_t mask = fKeys.size() - 1;
            for (size_t i = size_t(key * 0x9E3779B97F4A7C15ULL >> 20) & mask;; i = (i + 1) & mask) {
                if (fStamps[i] != fStamp) {
                    fStamps[i] = fStamp;
                    fKeys[i] = key;
                    ++fCount;
                    return true;
                }
                if (fKeys[i] == key) return false;
            }
        }
        size_t SeenCount() const { return fCount; }

    private:
        void Grow() {
            std::vector<uint64_t> keys;
            std::vector<uint32_t> stamps;
            keys.swap(fKeys);
            stamps.swap(fStamps);
            fKeys.assign(std::max<size_t>(64, keys.size() * 2), 0);
            fStamps.assign(fKeys.size(), 0);
            const uint32_t stamp = fStamp;
            fCount = 0;
            for (size_t i = 0; i < keys.size(); ++i)
                if (stamps[i] == stamp) See(keys[i]);
        }
        std::vector<uint64_t> fKeys;
        std::vector<uint32_t> fStamps;  // an entry is in the set when its stamp is fStamp
        uint32_t fStamp = 1;
        size_t fCount = 0;
    };

    InputsFingerprint(Scratch& scratch, Memo* memo, NumberArrays* arrays, bool skipDefaults)
        : fScratch(scratch), fMemo(memo), fArrays(arrays), fSkipDefaults(skipDefaults) {
        fScratch.stack.clear();
        fScratch.refers.clear();
        fScratch.ClearSeen();
    }
    ~InputsFingerprint() {
        // Holds no handles past the fingerprint.
        fScratch.stack.clear();
        fScratch.refers.clear();
    }

    // Mixes an object and what it reaches; false when the walk gave up. With content, a
    // stream's data counts too (it is read as content).
    bool Add(QPDFObjectHandle object, bool content = false) {
        std::vector<Item>& stack = fScratch.stack;
        stack.push_back({std::move(object), content});
        while (!stack.empty()) {
            Item item = std::move(stack.back());
            stack.pop_back();
            if (!Visit(item.object, item.content)) return false;
        }
        return true;
    }
    uint64_t Get() const { return fHash == 0 ? 1 : fHash; }

private:
    // Equal inputs give equal hashes, which is all the use asks for; the mixing keeps order
    // and position in account (each step is one-to-one in the hash, so that a change of one
    // value of a sequence always changes the hash).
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

    // Hashes a stream's data as qpdf passes it on, in pieces of any size: four lanes of
    // words, each mixed as Mix does, joined with the size at the end.
    class DataHash : public Pipeline {
    public:
        DataHash() : Pipeline("inputs", nullptr) {}
        void write(unsigned char const* data, size_t len) override {
            fSize += len;
            if (fHeld != 0) {
                const size_t take = std::min(len, sizeof(fBlock) - fHeld);
                std::memcpy(fBlock + fHeld, data, take);
                fHeld += take;
                data += take;
                len -= take;
                if (fHeld < sizeof(fBlock)) return;
                Block(fBlock);
                fHeld = 0;
            }
            for (; len >= sizeof(fBlock); data += sizeof(fBlock), len -= sizeof(fBlock)) Block(data);
            std::memcpy(fBlock, data, len);
            fHeld = len;
        }
        void finish() override {}
        size_t Size() const { return fSize; }
        uint64_t Get() {
            std::memset(fBlock + fHeld, 0, sizeof(fBlock) - fHeld);
            if (fHeld != 0) Block(fBlock);
            uint64_t h = 0x6A09E667F3BCC908ULL;
            Mix(h, uint64_t(fSize));
            for (uint64_t lane : fLanes) Mix(h, lane);
            return h;
        }

    private:
        void Block(const unsigned char* data) {
            uint64_t w[4];
            std::memcpy(w, data, sizeof(w));
            for (int i = 0; i < 4; ++i) Mix(fLanes[i], w[i]);
        }
        uint64_t fLanes[4] = {1, 2, 3, 4};
        unsigned char fBlock[32];
        size_t fHeld = 0;
        size_t fSize = 0;
    };

    // Entries the interpretation never follows: the page tree's parents, popup and reply
    // links, actions, destinations, metadata, threads, thumbnails; and other pages (an
    // annotation's page).
    static bool NotFollowedKey(const std::string& name) {
        const std::string_view key(name);
        // Told apart by their size first: most keys have a size no key of the list has.
        switch (key.size()) {
            case 2:
                return key == "/A" || key == "/B";
            case 3:
                return key == "/AA";
            case 4:
                return key == "/IRT";
            case 5:
                return key == "/Dest" || key == "/Next";
            case 6:
                return key == "/Popup" || key == "/Thumb";
            case 7:
                return key == "/Parent";
            case 8:
                return key == "/Threads";
            case 9:
                return key == "/Metadata";
            case 10:
                return key == "/PieceInfo";
            case 13:
                return key == "/StructParent";
            case 14:
                return key == "/StructParents";
            default:
                return false;
        }
    }
    static bool IsPage(QPDFObjectHandle& value) {
        static const std::string kType("/Type");
        if (value.getTypeCode() != ::ot_dictionary) return false;
        QPDFObjectHandle type = value.getKey(kType);
        if (type.getTypeCode() != ::ot_name) return false;
        const std::string name = type.getName();
        return std::string_view(name) == "/Page";
    }

    static bool Is(const std::string& key, std::string_view name) { return key.size() == name.size() && key == name; }
    static bool IsDefaultSpaceKey(const std::string& key) {
        return Is(key, "/DefaultGray") || Is(key, "/DefaultRGB") || Is(key, "/DefaultCMYK");
    }

    using Entries = std::map<std::string, QPDFObjectHandle>;

    // Streams whose data the interpretation reads as content, told by the stream's entries.
    static bool IsContentStream(Entries& entries) {
        static const std::string kSubtype("/Subtype"), kPatternType("/PatternType");
        auto subtype = entries.find(kSubtype);
        if (subtype != entries.end() && subtype->second.isName() && subtype->second.getName() == "/Form") return true;
        auto pattern = entries.find(kPatternType);
        return pattern != entries.end() && pattern->second.isInteger() && pattern->second.getIntValue() == 1;
    }

    static uint64_t Id(QPDFObjGen og) { return uint64_t(og.getObj()) << 16 ^ uint64_t(og.getGen()); }

    bool Visit(QPDFObjectHandle& object, bool content) {
        std::vector<Item>& stack = fScratch.stack;
        if (object.isIndirect()) {
            const QPDFObjGen og = object.getObjGen();
            Mix(fHash, Id(og));
            if (!fScratch.See(uint64_t(og.getObj()) << 32 | uint32_t(og.getGen()))) return true;
            if (fScratch.SeenCount() > kMaxObjects) return false;
            if (fMemo) {
                const uint64_t key = (uint64_t(uint32_t(og.getObj())) << 16 | uint64_t(og.getGen() & 0xFFFF)) << 2 |
                                     (content ? 2 : 0) | (fSkipDefaults ? 1 : 0);
                auto it = fMemo->find(key);
                if (it == fMemo->end()) {
                    Part fresh;
                    if (!Read(object, content, fresh.hash, fresh.data, fresh.refers)) return false;
                    it = fMemo->emplace(key, std::move(fresh)).first;
                }
                const Part& part = it->second;
                if (!Take(part.hash, part.data)) return false;
                // Taken next, in order.
                for (size_t i = part.refers.size(); i-- > 0;) stack.push_back(part.refers[i]);
                return true;
            }
        }
        std::vector<Item>& refers = fScratch.refers;
        refers.clear();
        uint64_t hash = 0;
        size_t data = 0;
        if (!Read(object, content, hash, data, refers)) return false;
        if (!Take(hash, data)) return false;
        // Taken next, in order.
        for (size_t i = refers.size(); i-- > 0;) stack.push_back(std::move(refers[i]));
        refers.clear();
        return true;
    }

    // The hash of an array whose items are all direct numbers (false for any other array).
    // Numbers are never changed where they stand (a change puts another object in the array),
    // so an array seen before whose items are the same objects holds the same numbers; the
    // memo holds the array and its items, so that none of them is freed and another object
    // made at its address while it is kept.
    bool NumbersOf(QPDFObjectHandle& array, std::vector<QPDFObjectHandle>& items, uint64_t& hash) {
        if (items.size() < kNumbersKept || !fArrays) return NumbersHash(items, hash);
        auto kept = fArrays->find(array.getObjectPtr());
        if (kept != fArrays->end()) {
            const std::vector<QPDFObjectHandle>& before = kept->second.items;
            bool same = before.size() == items.size();
            for (size_t i = 0; same && i < items.size(); ++i)
                same = items[i].getObjectPtr() == before[i].getObjectPtr() && !items[i].isIndirect();
            if (same) {
                hash = kept->second.hash;
                return true;
            }
        }
        if (!NumbersHash(items, hash)) return false;
        if (fArrays->size() >= kMaxNumberArrays) fArrays->clear();
        NumberArray& entry = (*fArrays)[array.getObjectPtr()];
        entry.array = array;
        entry.items = items;
        entry.hash = hash;
        return true;
    }

    static bool NumbersHash(std::vector<QPDFObjectHandle>& items, uint64_t& hash) {
        hash = 0x6E756D6265727300ULL;
        for (QPDFObjectHandle& item : items) {
            if (item.isIndirect()) return false;
            switch (item.getTypeCode()) {
                case ::ot_integer:
                    Mix(hash, uint64_t(::ot_integer) + 0x100);
                    Mix(hash, uint64_t(item.getIntValue()));
                    break;
                case ::ot_real:
                    Mix(hash, uint64_t(::ot_real) + 0x100);
                    Mix(hash, item.getRealValue());
                    break;
                default:
                    return false;
            }
        }
        return true;
    }

    bool Take(uint64_t hash, size_t data) {
        fData += data;
        if (fData > kMaxData) return false;
        Mix(fHash, hash);
        return true;
    }

    // The part of an object: its direct parts mixed into hash, the objects it refers to listed.
    bool Read(QPDFObjectHandle& object, bool content, uint64_t& hash, size_t& data, std::vector<Item>& refers) {
        hash = 14695981039346656037ULL;
        return ReadDirect(object, content, hash, data, refers, true);
    }

    bool ReadDirect(QPDFObjectHandle& object, bool content, uint64_t& h, size_t& data, std::vector<Item>& refers,
                    bool top) {
        if (!top && object.isIndirect()) {
            // Another object: taken by the walk.
            Mix(h, 0x52454600);
            refers.push_back({object, content});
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
                // One copy of the item handles: qpdf reads an item by its index at about the
                // cost of the copy, so it costs no more than reading the items where they are.
                std::vector<QPDFObjectHandle> items = object.getArrayAsVector();
                Mix(h, uint64_t(items.size()));
                // Arrays of numbers (widths, mostly) as one value; the same array seen again
                // with the same items (see NumberArrays) is not read again.
                uint64_t numbers = 0;
                if (NumbersOf(object, items, numbers)) {
                    Mix(h, 0x4E554D00);
                    Mix(h, numbers);
                    return true;
                }
                for (QPDFObjectHandle& item : items)
                    if (!ReadDirect(item, content, h, data, refers, false)) return false;
                return true;
            }
            case ::ot_dictionary: {
                Entries entries = object.getDictAsMap();
                return ReadEntries(entries, content, h, data, refers);
            }
            case ::ot_stream: {
                Entries entries = object.getDict().getDictAsMap();
                if (content || IsContentStream(entries)) {
                    // The raw data, straight into the hash.
                    DataHash hasher;
                    bool filtered = false;
                    if (!object.pipeStreamData(&hasher, &filtered, 0, qpdf_dl_none, false, false)) return false;
                    data += hasher.Size();
                    if (data > kMaxData) return false;
                    Mix(h, hasher.Get());
                }
                return ReadEntries(entries, false, h, data, refers);
            }
            default:
                // null, inline images and the like: the type says all.
                return true;
        }
    }

    bool ReadEntries(Entries& entries, bool content, uint64_t& h, size_t& data, std::vector<Item>& refers) {
        // Keys in their order (qpdf keeps dictionaries sorted by key).
        size_t count = 0;
        for (auto& [key, value] : entries) {
            if (value.isNull()) continue;
            if (NotFollowedKey(key)) continue;
            if (value.isIndirect() && IsPage(value)) continue;
            if (fSkipDefaults && !fInSpaces && Is(key, "/ColorSpace") && value.isDictionary()) {
                // The colour space resources without the default spaces, read here (also when
                // they are an object of their own); none left counts as no entry. What the
                // spaces hold is read the ordinary way: an object of their own met there again
                // (the resources that hold them, say) is taken by the walk, which reads it once.
                Entries spaces = value.getDictAsMap();
                for (auto it = spaces.begin(); it != spaces.end();)
                    it = IsDefaultSpaceKey(it->first) || it->second.isNull() ? spaces.erase(it) : std::next(it);
                if (spaces.empty()) continue;
                Mix(h, key);
                ++count;
                Mix(h, 0x53504300);
                fInSpaces = true;
                const bool read = ReadEntries(spaces, content, h, data, refers);
                fInSpaces = false;
                if (!read) return false;
                continue;
            }
            Mix(h, key);
            ++count;
            // A Type 3 font's glyph descriptions and an annotation's appearances are content.
            if (!ReadDirect(value, content || Is(key, "/CharProcs") || Is(key, "/AP"), h, data, refers, false))
                return false;
        }
        Mix(h, uint64_t(count));
        return true;
    }

    Scratch& fScratch;
    Memo* fMemo;
    NumberArrays* fArrays;
    // The default colour spaces of colour space resources are left out (content that names
    // none of them reads the same whatever they are).
    bool fSkipDefaults;
    // Reading the entries of colour space resources (ReadEntries).
    bool fInSpaces = false;
    uint64_t fHash = 14695981039346656037ULL;
    size_t fData = 0;
};

}  // namespace

struct GOVDocModelAccess::InputsMemo {
    InputsFingerprint::Memo parts;
};

struct GOVDocModelAccess::InputsReader::NumberArrays {
    InputsFingerprint::NumberArrays arrays;
};

GOVDocModelAccess::InputsReader::InputsReader(bool documentStaysAsItIs)
    : fArrays(std::make_unique<NumberArrays>()),
      fMemo(documentStaysAsItIs ? std::make_unique<InputsMemo>() : nullptr) {}
GOVDocModelAccess::InputsReader::~InputsReader() = default;

uint64_t GOVDocModelAccess::InputsReader::Read(QPDFObjectHandle page, bool skipDefaults) {
    return PageContentInputs(page, fMemo.get(), this, skipDefaults);
}

void GOVDocModelAccess::InputsReader::Clear() {
    fArrays->arrays.clear();
    if (fMemo) fMemo->parts.clear();
}

uint64_t GOVDocModelAccess::PageContentInputs(QPDFObjectHandle page) {
    return PageContentInputs(page, nullptr, nullptr, false);
}

uint64_t GOVDocModelAccess::PageContentInputs(QPDFObjectHandle page, InputsMemo* memo, InputsReader* reader,
                                              bool skipDefaults) {
    static thread_local InputsFingerprint::Scratch scratch;
    try {
        if (!page.isDictionary()) return 0;
        InputsFingerprint print(scratch, memo ? &memo->parts : nullptr, reader ? &reader->fArrays->arrays : nullptr,
                                skipDefaults);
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

uint64_t GOVDocModelAccess::KeptInputsNow(long pageIndex, const KeptContent& kept, InputsMemo* memo) {
    try {
        std::shared_ptr<GOPage> page = fDocument.GetPage(pageIndex);
        return page ? PageContentInputs(page->GetPageDict().GetHandle(), memo, &fReader, kept.skipDefaults) : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

void GOVDocModelAccess::BeforeEncodingChanges() {
    // Nothing changes the document while the kept pages are read here: one memo serves them.
    InputsMemo memo;
    for (auto it = fKept.begin(); it != fKept.end();) {
        KeptContent& k = it->second;
        bool holds = k.generation == fGeneration;
        // Content whose reading had to repair its data is read again after the change: the
        // data stored anew reads without the repair.
        if (!k.content || !k.content->GetDamage().empty() || !k.content->GetRepair().empty()) {
            holds = false;
        } else if (!holds) {
            const uint64_t inputs = KeptInputsNow(it->first, k, &memo);
            holds = inputs != 0 && inputs == k.inputs;
        }
        if (!holds) {
            fKeptObjects -= k.objects;
            it = fKept.erase(it);
            continue;
        }
        k.generation = fGeneration;
        ++it;
    }
}

void GOVDocModelAccess::AfterEncodingChanges() {
    // Every kept content held before the change (BeforeEncodingChanges) and reads the same
    // after it: only what its fingerprint reads of the stored bytes changed.
    fMemo.reset();
    InputsMemo memo;
    for (auto it = fKept.begin(); it != fKept.end();) {
        KeptContent& k = it->second;
        const uint64_t inputs = KeptInputsNow(it->first, k, &memo);
        if (inputs == 0 || k.generation != fGeneration) {
            fKeptObjects -= k.objects;
            it = fKept.erase(it);
            continue;
        }
        k.inputs = inputs;
        ++it;
    }
}

void GOVDocModelAccess::FlattenContent(const GOContent& content, std::vector<GOContentObject*>& out) {
    content.Flatten(out);
}
