#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "GGeometry.h"
#include "GOGraphicState.h"
#include "GOObjectType.h"

class GOContent;
class GOForm;

// Releases what a node of a chain (GOMarkedContentState, GOClipState) holds of its parent:
// where the node is the last owner of its parent, it takes the parent's parent before the
// parent goes, one level after the other, so that content nested very deep does not release
// its chain by a recursion as deep as the nesting.
template <class Node>
void GOReleaseChain(std::shared_ptr<const Node>& parent) {
    std::shared_ptr<const Node> next = std::move(parent);
    while (next && next.use_count() == 1) {
        // The nodes of a chain are made as non-const objects (std::make_shared<Node>).
        std::shared_ptr<const Node> up = std::move(const_cast<Node&>(*next).parent);
        next = std::move(up);
    }
}

// One level of marked content (BMC or BDC) around content objects. Levels form a chain
// towards the outermost one; objects in the same sequence share the same level object.
struct GOMarkedContentState {
    std::shared_ptr<const GOMarkedContentState> parent;
    std::string tag;                      // without the slash
    bool hasProperties = false;           // BDC (true) or BMC
    std::string propertiesName;           // the /Properties resource name when the operand was a name
    mutable QPDFObjectHandle properties;  // the property list (resolved from the resources)
    int depth = 1;
    ~GOMarkedContentState() { GOReleaseChain(parent); }
};

class GOContentObject;

// A node of the clipping chain of an element: the clip objects in effect, innermost last.
// Elements under the same clip share the same node.
struct GOClipState {
    std::shared_ptr<const GOClipState> parent;
    std::shared_ptr<GOContentObject> clip;  // a GOClipPath or a GOTextClippingGroup
    int depth = 1;
    ~GOClipState() { GOReleaseChain(parent); }
};

// What a content object is drawn under: its marked content and, for an element, its graphic
// state and clip. A page keeps many objects drawn one after another under the same settings;
// when its content is read, an object takes the context of the object before it when the two
// are the same (GOContent::AppendRead), so that each object carries one pointer instead of
// three. A context is shared only while it is read: an object changes a shared context on a
// copy of its own (GOContentObject::OwnContext).
struct GOObjectContext {
    std::shared_ptr<const GOMarkedContentState> markedContent;
    GOGraphicState state;
    std::shared_ptr<const GOClipState> clip;
    // The same marked-content level, part set and clip node (the same objects, not equal ones).
    bool IsSameAs(const GOObjectContext& o) const {
        return markedContent == o.markedContent && clip == o.clip && state.SharesPartsWith(o.state);
    }
};

// Flags that the system's own code puts on objects (1: text carried over when texts are
// joined, 2: inserted by the system); the PDF never sees them.
class GOUserFlags {
public:
    uint32_t GetUserFlags() const { return fUserFlags; }
    void SetUserFlags(uint32_t flags) { fUserFlags = flags; }

private:
    uint32_t fUserFlags = 0;
};

// The type members of a content object class whose copy is its own:
// GO_DECLARE_CONTENT_KIND(kFormContent) inside the class gives GetClassType (the type of
// class bit kFormContent) and GetObjectType.
#define GO_DECLARE_CONTENT_KIND(ClassBit)                \
    static GOObjectType GetClassType() {                 \
        return GOClassBits::Type(GOClassBits::ClassBit); \
    }                                                    \
    GOObjectType GetObjectType() const override {        \
        return GetClassType();                           \
    }

// The members every concrete content object class declares: GO_DECLARE_CONTENT_TYPE(GOForm,
// kForm) inside the class gives GetClassType (the type of class bit kForm), GetObjectType
// and Clone (a copy made with the class's copy constructor).
#define GO_DECLARE_CONTENT_TYPE(ClassName, ClassBit)                   \
    GO_DECLARE_CONTENT_KIND(ClassBit)                                  \
    std::unique_ptr<GOContentObject> Clone() const override {          \
        return std::unique_ptr<GOContentObject>(new ClassName(*this)); \
    }

// Base of everything a content holds: its place (parent content), user flags, marked content,
// compatibility (BX/EX) level, and its bounding box.
class GOContentObject : public GOUserFlags {
public:
    virtual ~GOContentObject();
    // Every content object class.
    static GOObjectType GetClassType();
    virtual GOObjectType GetObjectType() const = 0;
    // A copy of the object, not placed in any content.
    virtual std::unique_ptr<GOContentObject> Clone() const = 0;

    GOContent* GetParentContent() const { return fParent; }
    void SetContent(GOContent* content) { fParent = content; }

    const std::shared_ptr<const GOMarkedContentState>& GetMarkedContentState() const {
        return fContext->context.markedContent;
    }
    void SetMarkedContentState(std::shared_ptr<const GOMarkedContentState> state) {
        if (fContext->context.markedContent != state) OwnContext().markedContent = std::move(state);
        Changed();
    }
    // Takes the context of `other` when it is the same as this object's (GOObjectContext::IsSameAs).
    void ShareContextOf(const GOContentObject& other) {
        if (fContext != other.fContext && fContext->context.IsSameAs(other.fContext->context)) {
            other.fContext->Hold();
            fContext->Release();
            fContext = other.fContext;
        }
    }
    bool SharesContextWith(const GOContentObject& other) const { return fContext == other.fContext; }
    // The property lists of the enclosing marked-content sequences, outermost first (BMC levels give none).
    std::vector<QPDFObjectHandle> GetMarkedContentProperties() const;
    // The optional-content groups or membership dictionaries the object belongs to, outermost first
    // (marked content /OC, and the /OC entries of enclosing forms and of the object itself).
    std::vector<QPDFObjectHandle> GetOptionalContent() const;

    int GetCompatibilityBlockLevel() const { return fCompatibilityLevel; }
    void SetCompatibilityBlockLevel(int level) { fCompatibilityLevel = level; }

    // The bounding box in page space (coordSys 1) or in the space of the object's content (0).
    virtual GRect GetBoundingBox(int coordSys = 1) const;
    // The box in the space of the object's content; false when the object has no extent.
    bool GetContentBox(GRect& box) const {
        bool empty = true;
        box = ComputeContentBox(empty);
        return !empty;
    }
    // The matrix from the space of the object's content to page space.
    GMatrix GetContentToPageMatrix() const;
    // The annotation appearance the object is drawn in (the object itself when it is one), or
    // null for objects of the page's own content.
    GOForm* GetEnclosingAppearance() const;

protected:
    GOContentObject();
    // An object drawn with this graphic state (elements).
    explicit GOContentObject(const GOGraphicState& state);
    GOContentObject(const GOContentObject& o);
    GOContentObject& operator=(const GOContentObject&) = delete;
    // The box in the content's space; empty when the object has no extent.
    virtual GRect ComputeContentBox(bool& empty) const;
    // Tells the parent content that it must be written again (and the object to forget what it
    // computed from its old state).
    void Changed();
    virtual void OnChanged() {}
    // An own /OC entry (forms and images have one).
    virtual QPDFObjectHandle GetOwnOptionalContent() const { return QPDFObjectHandle(); }

    const GOObjectContext& GetContext() const { return fContext->context; }
    // The context to change: a copy of its own first when the object shares it.
    GOObjectContext& OwnContext();

private:
    // A context with the count of the objects that hold it: one pointer in each object (a
    // page keeps many), where a shared pointer takes two.
    struct SharedContext {
        GOObjectContext context;
        std::atomic<long> holders{1};
        SharedContext() = default;
        explicit SharedContext(const GOObjectContext& c) : context(c) {}
        void Hold() { holders.fetch_add(1, std::memory_order_relaxed); }
        void Release() {
            if (holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
        }
    };
    static SharedContext* DefaultContext();

    // First, so that it fills the space after the user flags (a page keeps many objects).
    int fCompatibilityLevel = 0;
    GOContent* fParent = nullptr;
    SharedContext* fContext;  // never null; held by this object
};

// A painted object: text, path, image, form, shading. Holds its graphic state and clip.
class GOElement : public GOContentObject {
public:
    static GOObjectType GetClassType();

    const GOGraphicState& GetGraphicState() const { return GetContext().state; }
    GOGraphicState& EditGraphicState() {
        Changed();
        return OwnContext().state;
    }
    void SetGraphicState(const GOGraphicState& state) {
        if (!GetContext().state.SharesPartsWith(state)) OwnContext().state = state;
        Changed();
    }
    // The object's matrix: the CTM it is drawn with (in its content's space).
    const GMatrix& GetMatrix() const { return GetContext().state.GetCTM(); }
    void SetMatrix(const GMatrix& m) {
        OwnContext().state.SetCTM(m);
        Changed();
    }

    const std::shared_ptr<const GOClipState>& GetClipState() const { return GetContext().clip; }
    void SetClipState(std::shared_ptr<const GOClipState> clip) {
        if (GetContext().clip != clip) OwnContext().clip = std::move(clip);
        Changed();
    }
    // The clip objects in effect, outermost first.
    std::vector<std::shared_ptr<GOContentObject>> GetClipObjects() const;
    // Adds a clip object (innermost) for this element only.
    void AddClipObject(std::shared_ptr<GOContentObject> clip);
    // The clip's bounding box in the content's space; false when the element is not clipped.
    bool GetClipBox(GRect& box) const;

protected:
    GOElement() = default;
    explicit GOElement(const GOGraphicState& state) : GOContentObject(state) {}
    GOElement(const GOElement& o) = default;
};

// An element drawn with Do that the model keeps as its XObject's stream and resource name.
class GOXObjectReference : public GOElement {
public:
    QPDFObjectHandle GetStream() const { return fStream; }
    const std::string& GetResourceName() const { return fName; }

protected:
    GOXObjectReference(const GOGraphicState& state, QPDFObjectHandle stream, const std::string& name)
        : GOElement(state), fStream(stream), fName(name) {}

private:
    mutable QPDFObjectHandle fStream;
    std::string fName;
};

// The union of the content boxes of `objects` (pointers to content objects); `empty` when
// none of them has one.
template <class Objects>
GRect GOUnionOfContentBoxes(const Objects& objects, bool& empty) {
    GRect box;
    empty = true;
    for (const auto& object : objects) {
        GRect r;
        if (!object->GetContentBox(r)) continue;
        box = empty ? r : box.Union(r);
        empty = false;
    }
    return box;
}

// An ordered list of content objects that owns them: the content of a page or of a form.
class GOContent : public GOContentObject {
public:
    static GOObjectType GetClassType();
    ~GOContent() override;

    size_t GetCount() const { return fObjects.size(); }
    GOContentObject* GetObject(size_t index) const { return index < fObjects.size() ? fObjects[index].get() : nullptr; }
    long IndexOf(const GOContentObject* object) const;
    // The objects in the page-wide numbering: each object in order, and right after a form the
    // objects of the form's content (recursively); then the pattern cells and soft-mask groups
    // of the content in the same way; for a page, then its annotation appearances in the same
    // way. Findings name objects by this position.
    void Flatten(std::vector<GOContentObject*>& out) const;

    void Insert(size_t index, std::unique_ptr<GOContentObject> object);
    void Append(std::unique_ptr<GOContentObject> object) { Insert(fObjects.size(), std::move(object)); }
    // Appends an object just read from the content's stream: it shares the context of one of
    // the objects just before it drawn under the same settings (GOObjectContext). For
    // the interpretation only: a reference into the object's context taken before (its
    // graphic state) does not outlive the call.
    void AppendRead(std::unique_ptr<GOContentObject> object);
    // Inserts next to an object of this content: before it, or after it (before false).
    // Appends when the reference is not in the content.
    void InsertNextTo(const GOContentObject* reference, std::unique_ptr<GOContentObject> object, bool before);
    // Takes an object out of the content and hands it over.
    std::unique_ptr<GOContentObject> Detach(size_t index);
    std::unique_ptr<GOContentObject> DetachFirst() { return Detach(0); }
    void Remove(size_t index) { Detach(index); }
    bool Remove(const GOContentObject* object);
    // Puts a new object in the place of the one at index and hands the old one over.
    std::unique_ptr<GOContentObject> Replace(size_t index, std::unique_ptr<GOContentObject> object);
    void Clear();

    // The cells of the tiling patterns and the groups of the soft masks the content paints
    // with (GOForm::IsPatternCell, IsSoftMaskGroup), each read once for the content. They are
    // part of the page-wide numbering (Flatten: after the content's own objects) but never of
    // the content's stream; a changed one is written into its own stream.
    size_t GetResourceFormCount() const { return fResourceForms.size(); }
    GOForm* GetResourceForm(size_t index) const {
        return index < fResourceForms.size() ? fResourceForms[index].get() : nullptr;
    }
    GOForm* AddResourceForm(std::unique_ptr<GOForm> form);

    // Whether the content differs from its stream and must be written.
    bool IsChanged() const { return fChanged; }
    void SetChanged(bool changed = true) { fChanged = changed; }

    // The resources the content's names refer to.
    QPDFObjectHandle GetResources() const { return fResources; }
    void SetResources(QPDFObjectHandle resources) { fResources = resources; }
    // From the content's space to page space.
    const GMatrix& GetToPageMatrix() const { return fToPage; }
    void SetToPageMatrix(const GMatrix& m) { fToPage = m; }
    // The graphic state the content starts with (the default for pages, the invoking state for forms).
    const GOGraphicState& GetInitialState() const { return fInitialState; }
    void SetInitialState(const GOGraphicState& s) { fInitialState = s; }
    // Warnings of the interpretation (unknown operators, unbalanced q/Q, ...).
    const std::vector<std::string>& GetWarnings() const { return fWarnings; }
    void AddWarning(const std::string& w) {
        if (fWarnings.size() < 1000) fWarnings.push_back(w);
    }
    // What made the content's data unreadable (a stream of it or of a form it draws could
    // not be decoded), empty when they were read; the first such problem is kept.
    const std::string& GetDamage() const { return fDamage; }
    void NoteDamage(const std::string& what) {
        if (fDamage.empty()) fDamage = what;
    }
    // What the reading of the content's data (or of a form it draws) repaired to read on, in
    // words: operators whose operands could not be read were left out. Empty when nothing
    // was; the first such repair is kept.
    const std::string& GetRepair() const { return fRepair; }
    void NoteRepair(const std::string& what) {
        if (fRepair.empty()) fRepair = what;
    }

protected:
    GOContent() = default;
    GOContent(const GOContent& o);
    GRect ComputeContentBox(bool& empty) const override;

private:
    std::vector<std::unique_ptr<GOContentObject>> fObjects;
    std::vector<std::unique_ptr<GOForm>> fResourceForms;
    bool fChanged = false;
    QPDFObjectHandle fResources;
    GMatrix fToPage;
    GOGraphicState fInitialState;
    std::vector<std::string> fWarnings;
    std::string fDamage;
    std::string fRepair;
};

// The content of a page.
//
// Besides the objects of its content stream, a page shows the normal appearances of its
// printable annotations. They are kept here as forms placed at the annotations' rectangles
// (GOForm::GetAnnotation), after the content: they are part of the page-wide numbering
// (Flatten) but never part of the page's content stream; a changed appearance is written
// into its own stream.
class GOImageXObject;

class GOPageContent : public GOContent {
public:
    explicit GOPageContent(QPDFObjectHandle page = QPDFObjectHandle());
    GOPageContent(const GOPageContent& o);
    ~GOPageContent() override;
    GO_DECLARE_CONTENT_KIND(kPageContent)
    std::unique_ptr<GOContentObject> Clone() const override;
    QPDFObjectHandle GetPage() const { return fPage; }

    size_t GetAppearanceCount() const { return fAppearances.size(); }
    GOForm* GetAppearance(size_t index) const {
        return index < fAppearances.size() ? fAppearances[index].get() : nullptr;
    }
    void AddAppearance(std::unique_ptr<GOForm> appearance);

    // The image XObjects of the content, in the order of Flatten, found at the first call and
    // kept: only for content whose objects stay as they are from then on (content read, or kept
    // unchanged between passes). A copy finds them anew.
    const std::vector<const GOImageXObject*>& GetImageXObjects() const;

    // Whether the reading named a default colour space (DefaultGray, DefaultRGB, DefaultCMYK)
    // as a colour space of its own: only then does what was read depend on those entries of
    // the resources, which stand in for device spaces where checks judge colour.
    bool NamesDefaultSpaces() const { return fNamesDefaultSpaces; }
    void SetNamesDefaultSpaces(bool names) { fNamesDefaultSpaces = names; }

private:
    mutable QPDFObjectHandle fPage;
    bool fNamesDefaultSpaces = false;
    std::vector<std::unique_ptr<GOForm>> fAppearances;
    mutable std::unique_ptr<std::vector<const GOImageXObject*>> fImageXObjects;
};

// The content of a form XObject, as drawn at one place.
class GOFormContent : public GOContent {
public:
    GOFormContent() = default;
    GO_DECLARE_CONTENT_KIND(kFormContent)
    std::unique_ptr<GOContentObject> Clone() const override;
    GOForm* GetForm() const { return fForm; }
    void SetForm(GOForm* form) { fForm = form; }

private:
    GOForm* fForm = nullptr;
};
