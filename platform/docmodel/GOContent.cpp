/*
 * Holds the tree of page content: objects that sit in a content in drawing order, forms that carry
 * a content of their own, and the links from each object back to its parent content. Graphic
 * state, clip and marked content live in a reference-counted context that objects share until one
 * of them writes, when OwnContext gives it a private copy. Clip and marked content are chains
 * linked from the innermost entry outwards, so the queries walk them and reverse the result. Edits
 * to a content's list keep the parent links right and set its changed flag.
 */
#include "GOContent.h"
#include "GOImage.h"

#include <algorithm>

#include "GOForm.h"
#include "GOUnknownObject.h"

// Gives up this object's hold only; other objects that share the context keep theirs.
GOContentObject::~GOContentObject() {
    fContext->Release();
}

// The context of objects made without a graphic state (never changed: an object changes a
// copy of its own). Held for the whole process, also past the end of static objects.
GOContentObject::SharedContext* GOContentObject::DefaultContext() {
    static SharedContext* const context = new SharedContext();
    // Gives the caller a hold of its own, matching the Release in the destructor. The static
    // pointer keeps the first hold, so the count never drops to 1 for a user and OwnContext copies
    // before any write.
    context->Hold();
    return context;
}

GOContentObject::GOContentObject() : fContext(DefaultContext()) {}

// No Hold here: a new context already counts its creator as the one holder.
GOContentObject::GOContentObject(const GOGraphicState& state) : fContext(new SharedContext()) {
    fContext->context.state = state;
}

// The copy shares the context, which makes copying cheap, and belongs to no content until
// SetContent is called on it.
GOContentObject::GOContentObject(const GOContentObject& o)
    : GOUserFlags(o), fCompatibilityLevel(o.fCompatibilityLevel), fParent(nullptr), fContext(o.fContext) {
    fContext->Hold();
}

// Every write to the context must go through here, or it would show up in all objects that share
// it. Do not keep the returned reference across a copy of this object, since the copy shares the
// same context again.
GOObjectContext& GOContentObject::OwnContext() {
    if (fContext->holders.load(std::memory_order_acquire) != 1) {
        // Copied before the release, while this object's hold still keeps the old context alive.
        SharedContext* own = new SharedContext(fContext->context);
        fContext->Release();
        fContext = own;
    }
    return fContext->context;
}

// The union of the class bits of all kinds of content object, meant for intersection tests against
// an object's own type. A new kind has to be added here to be matched.
GOObjectType GOContentObject::GetClassType() {
    using namespace GOClassBits;
    return Type(kPageContent | kFormContent | kText | kClipText | kPath | kClipPath | kImageXObject | kInlineImage |
                kForm | kShading | kTextClippingGroup | kInlinePS | kPSXObject | kMarkedContentPoint | kRawOperator |
                kUnknownObject);
}

// Runs the object's own hook first, then marks the parent content as changed; an object without a
// parent stops there.
void GOContentObject::Changed() {
    OnChanged();
    if (fParent) fParent->SetChanged(true);
}

// Returns the properties outermost first; marked content without properties is left out.
std::vector<QPDFObjectHandle> GOContentObject::GetMarkedContentProperties() const {
    std::vector<QPDFObjectHandle> out;
    for (auto s = fContext->context.markedContent; s; s = s->parent)
        if (s->hasProperties) out.push_back(s->properties);
    std::reverse(out.begin(), out.end());
    return out;
}

// The result runs from outermost to innermost: memberships of the enclosing form, then the OC
// marked content around this object, then its own entry. The form's call collects in turn what
// encloses it.
std::vector<QPDFObjectHandle> GOContentObject::GetOptionalContent() const {
    std::vector<QPDFObjectHandle> out;
    // Enclosing forms first: their membership holds for all they draw.
    if (auto* content = dynamic_cast<const GOFormContent*>(GetParentContent()))
        if (content->GetForm()) out = content->GetForm()->GetOptionalContent();
    std::vector<QPDFObjectHandle> own;
    for (auto s = fContext->context.markedContent; s; s = s->parent)
        if (s->tag == "OC" && s->hasProperties && s->properties.isDictionary()) own.push_back(s->properties);
    std::reverse(own.begin(), own.end());
    out.insert(out.end(), own.begin(), own.end());
    QPDFObjectHandle mine = GetOwnOptionalContent();
    if (mine.isInitialized() && mine.isDictionary()) out.push_back(mine);
    return out;
}

// Climbs from the object through its enclosing forms and returns the nearest annotation
// appearance, which can be the object itself.
GOForm* GOContentObject::GetEnclosingAppearance() const {
    const GOContentObject* at = this;
    // Classes told by their class bits (one bit each), not by casts: this runs for every
    // object of a page in every annotation selection.
    for (int depth = 0; at && depth < 256; ++depth) {
        if (at->GetObjectType() == GOForm::GetClassType()) {
            auto* form = static_cast<const GOForm*>(at);
            if (form->IsAnnotationAppearance()) return const_cast<GOForm*>(form);
        }
        const GOContent* parent = at->GetParentContent();
        const bool inForm = parent && parent->GetObjectType() == GOFormContent::GetClassType();
        // A parent that is no form content, such as a page, ends the climb with null.
        at = inForm ? static_cast<const GOFormContent*>(parent)->GetForm() : nullptr;
    }
    return nullptr;
}

// An object without a parent gets a default matrix, so its own coordinates serve as page
// coordinates.
GMatrix GOContentObject::GetContentToPageMatrix() const {
    return fParent ? fParent->GetToPageMatrix() : GMatrix();
}

GRect GOContentObject::ComputeContentBox(bool& empty) const {
    empty = true;
    return GRect();
}

// 0 asks for content coordinates; any other value gives page coordinates. An empty box is returned
// untransformed.
GRect GOContentObject::GetBoundingBox(int coordSys) const {
    bool empty = true;
    GRect box = ComputeContentBox(empty);
    if (empty) return GRect();
    if (coordSys == 0) return box;
    return GetContentToPageMatrix().Transform(box);
}

// Clips come back in the order they were added, outermost first.
std::vector<std::shared_ptr<GOContentObject>> GOElement::GetClipObjects() const {
    std::vector<std::shared_ptr<GOContentObject>> out;
    for (auto c = GetContext().clip; c; c = c->parent) out.push_back(c->clip);
    std::reverse(out.begin(), out.end());
    return out;
}

// Puts a new node in front of the existing chain without altering it, so objects that share the
// older nodes keep their clip. Only this object's context gets the new head.
void GOElement::AddClipObject(std::shared_ptr<GOContentObject> clip) {
    auto node = std::make_shared<GOClipState>();
    node->parent = GetContext().clip;
    node->clip = std::move(clip);
    node->depth = node->parent ? node->parent->depth + 1 : 1;
    OwnContext().clip = std::move(node);
    Changed();
}

// Intersects the boxes of the clips that have one and skips the rest. When none has a box it
// returns false and leaves the argument untouched.
bool GOElement::GetClipBox(GRect& box) const {
    bool any = false;
    for (auto c = GetContext().clip; c; c = c->parent) {
        GRect r;
        if (!c->clip->GetContentBox(r)) continue;
        box = any ? box.Intersection(r) : r;
        any = true;
    }
    return any;
}

GOObjectType GOElement::GetClassType() {
    using namespace GOClassBits;
    return Type(kText | kPath | kImageXObject | kInlineImage | kForm | kShading | kInlinePS | kPSXObject |
                kUnknownObject);
}

GOContent::~GOContent() = default;

// A deep copy: each object is cloned and told its new parent, as a clone starts without one. The
// copy counts as changed from the start.
GOContent::GOContent(const GOContent& o)
    : GOContentObject(o), fChanged(true), fResources(o.fResources), fToPage(o.fToPage), fInitialState(o.fInitialState) {
    for (const auto& obj : o.fObjects) {
        auto copy = obj->Clone();
        copy->SetContent(this);
        fObjects.push_back(std::move(copy));
    }
    for (const auto& form : o.fResourceForms) AddResourceForm(std::make_unique<GOForm>(*form));
}

// Sets the parent of both the form and its content, so lookups that climb from inside the form
// reach this content. The returned pointer stays valid while this content owns the form, also when
// the list grows.
GOForm* GOContent::AddResourceForm(std::unique_ptr<GOForm> form) {
    if (!form) return nullptr;
    GOForm* raw = form.get();
    raw->GOContentObject::SetContent(this);
    if (GOFormContent* content = raw->GetContent()) content->GOContentObject::SetContent(this);
    fResourceForms.push_back(std::move(form));
    return raw;
}

GOObjectType GOContent::GetClassType() {
    using namespace GOClassBits;
    return Type(kPageContent | kFormContent);
}

long GOContent::IndexOf(const GOContentObject* object) const {
    for (size_t i = 0; i < fObjects.size(); ++i)
        if (fObjects[i].get() == object) return long(i);
    return -1;
}

// Appends to out without clearing it, each form directly before what it contains. Drawn objects
// come first, then resource forms, then a page's appearances. The pointers own nothing and last
// only as long as the tree is not edited.
void GOContent::Flatten(std::vector<GOContentObject*>& out) const {
    for (const auto& obj : fObjects) {
        out.push_back(obj.get());
        if (obj && obj->GetObjectType() == GOForm::GetClassType()) {
            auto* form = static_cast<const GOForm*>(obj.get());
            if (form->GetContent()) form->GetContent()->Flatten(out);
        }
    }
    for (const auto& form : fResourceForms) {
        out.push_back(form.get());
        if (form->GetContent()) form->GetContent()->Flatten(out);
    }
    if (auto* page = dynamic_cast<const GOPageContent*>(this))
        for (size_t i = 0; i < page->GetAppearanceCount(); ++i) {
            GOForm* form = page->GetAppearance(i);
            out.push_back(form);
            if (form->GetContent()) form->GetContent()->Flatten(out);
        }
}

// An index past the end appends; a null object is ignored.
void GOContent::Insert(size_t index, std::unique_ptr<GOContentObject> object) {
    if (!object) return;
    object->SetContent(this);
    fObjects.insert(fObjects.begin() + long(std::min(index, fObjects.size())), std::move(object));
    fChanged = true;
}

void GOContent::AppendRead(std::unique_ptr<GOContentObject> object) {
    if (!object) return;
    // Content switches between a few settings (a font for headings, one for the body, ...):
    // the context is looked for among the objects just before.
    constexpr size_t kLookBack = 16;
    // Walks backwards from the newest object, so with 40 objects it tries 39 down to 24, and stops
    // at the first one whose context is shared. This has to happen before the append, or the
    // object would meet itself.
    for (size_t i = fObjects.size(), seen = 0; i-- > 0 && seen < kLookBack; ++seen) {
        object->ShareContextOf(*fObjects[i]);
        if (object->SharesContextWith(*fObjects[i])) break;
    }
    Append(std::move(object));
}

// When the reference is not in this content the object is appended, whatever side was asked for.
void GOContent::InsertNextTo(const GOContentObject* reference, std::unique_ptr<GOContentObject> object, bool before) {
    const long i = IndexOf(reference);
    if (i < 0)
        Append(std::move(object));
    else
        Insert(size_t(before ? i : i + 1), std::move(object));
}

// Hands ownership to the caller and cuts the parent link, so the object does not point to a
// content it has left.
std::unique_ptr<GOContentObject> GOContent::Detach(size_t index) {
    if (index >= fObjects.size()) return nullptr;
    auto obj = std::move(fObjects[index]);
    fObjects.erase(fObjects.begin() + long(index));
    obj->SetContent(nullptr);
    fChanged = true;
    return obj;
}

// The object is destroyed, as the pointer Detach returns is dropped; references to it are invalid
// afterwards.
bool GOContent::Remove(const GOContentObject* object) {
    const long i = IndexOf(object);
    if (i < 0) return false;
    Detach(size_t(i));
    return true;
}

// Returns the old object without a parent. On a bad index the new object is destroyed with the
// call, since its ownership was already passed in.
std::unique_ptr<GOContentObject> GOContent::Replace(size_t index, std::unique_ptr<GOContentObject> object) {
    if (index >= fObjects.size() || !object) return nullptr;
    auto old = std::move(fObjects[index]);
    old->SetContent(nullptr);
    object->SetContent(this);
    fObjects[index] = std::move(object);
    fChanged = true;
    return old;
}

// Destroys the drawn objects only; resource forms stay.
void GOContent::Clear() {
    fObjects.clear();
    fChanged = true;
}

GRect GOContent::ComputeContentBox(bool& empty) const {
    return GOUnionOfContentBoxes(fObjects, empty);
}

GOPageContent::GOPageContent(QPDFObjectHandle page) : fPage(page) {}

// The image list is not copied, because its pointers lead into the other page's objects; the copy
// builds its own on demand.
GOPageContent::GOPageContent(const GOPageContent& o)
    : GOContent(o), fPage(o.fPage), fNamesDefaultSpaces(o.fNamesDefaultSpaces) {
    for (const auto& appearance : o.fAppearances) fAppearances.push_back(std::make_unique<GOForm>(*appearance));
}

GOPageContent::~GOPageContent() = default;

void GOPageContent::AddAppearance(std::unique_ptr<GOForm> appearance) {
    if (appearance) fAppearances.push_back(std::move(appearance));
}

std::unique_ptr<GOContentObject> GOPageContent::Clone() const {
    return std::unique_ptr<GOContentObject>(new GOPageContent(*this));
}

// Built at the first call and reused afterwards. The list includes images inside forms and
// appearances, as Flatten descends into them, and the images remain owned by the page.
const std::vector<const GOImageXObject*>& GOPageContent::GetImageXObjects() const {
    if (!fImageXObjects) {
        auto images = std::make_unique<std::vector<const GOImageXObject*>>();
        std::vector<GOContentObject*> objects;
        Flatten(objects);
        // Most objects are no image XObject: told by their class bits, without a cast.
        const GOObjectType imageType = GOImageXObject::GetClassType();
        for (const GOContentObject* object : objects)
            if (object->GetObjectType().Intersects(imageType))
                if (const auto* image = dynamic_cast<const GOImageXObject*>(object)) images->push_back(image);
        fImageXObjects = std::move(images);
    }
    return *fImageXObjects;
}

std::unique_ptr<GOContentObject> GOFormContent::Clone() const {
    return std::unique_ptr<GOContentObject>(new GOFormContent(*this));
}

// Gives the name without its slash, so /PS becomes PS, and an empty string when there is no stream
// or no such name.
std::string GOUnknownObject::GetSubtype() const {
    QPDFObjectHandle stream = GetStream();
    QPDFObjectHandle subtype = stream.isStream() ? stream.getDict().getKey("/Subtype") : QPDFObjectHandle();
    return subtype.isName() ? subtype.getName().substr(1) : std::string();
}
