// Handing content objects to the overloads of their classes.
#include "GOContent.h"
#include "GOForm.h"
#include "GOImage.h"
#include "GOPath.h"
#include "GOText.h"
#include "GOVFamilies.h"
#include "GOVRunScope.h"

// Content objects arrive here through one generic Visit and are routed by class bits to the typed
// virtual overload, so a visitor overrides just the classes it handles. The default select, change
// and inform visitors below then bring text and clip text together in a single Select, Change or
// Inform call.
void GOVisitorBase::Visit(GOContentObject& object) {
    using namespace GOClassBits;
    using Overload = void (*)(GOVisitorBase&, GOContentObject&);
    // The class bits of each overload's objects; an object goes to the first that matches.
    static const std::pair<uint32_t, Overload> kOverloads[] = {
        {kText, [](GOVisitorBase& v, GOContentObject& o) { v.Visit(static_cast<GOText&>(o)); }},
        {kClipText, [](GOVisitorBase& v, GOContentObject& o) { v.Visit(static_cast<GOClipText&>(o)); }},
        {kPath, [](GOVisitorBase& v, GOContentObject& o) { v.Visit(static_cast<GOPath&>(o)); }},
        {kClipPath, [](GOVisitorBase& v, GOContentObject& o) { v.Visit(static_cast<GOClipPath&>(o)); }},
        {kImageXObject | kInlineImage,
         [](GOVisitorBase& v, GOContentObject& o) { v.Visit(static_cast<GOImageInterface&>(o)); }},
        {kForm, [](GOVisitorBase& v, GOContentObject& o) { v.Visit(static_cast<GOForm&>(o)); }},
        {kShading, [](GOVisitorBase& v, GOContentObject& o) { v.Visit(static_cast<GOShading&>(o)); }},
        {kTextClippingGroup,
         [](GOVisitorBase& v, GOContentObject& o) { v.Visit(static_cast<GOTextClippingGroup&>(o)); }},
    };
    // Word 0 alone is tested, so a row whose class bit lay in another word would not match; an
    // object matching no row is skipped silently.
    const uint32_t bits = object.GetObjectType().GetWord(0);
    for (const auto& overload : kOverloads) {
        // One shared bit is enough, so the image row takes both XObject and inline images.
        if (bits & overload.first) {
            overload.second(*this, object);
            return;
        }
    }
}

bool GOVDefaultSelect::Select(GOContentObject& object) {
    // The type test must come first, because the static_cast is unchecked; non-text objects yield
    // false.
    return object.GetObjectType().Intersects(GOTextBase::GetClassType()) && Select(static_cast<GOTextBase&>(object));
}

void GOVDefaultChange::Visit(GOText& text) {
    // The scope is null outside a run; the change then still happens, but nothing is marked.
    if (Change(text) == kChanged)
        if (GOVRunScope* scope = GetRunScope()) scope->MarkChanged();
}

void GOVDefaultChange::Visit(GOClipText& text) {
    if (Change(text) == kChanged)
        if (GOVRunScope* scope = GetRunScope()) scope->MarkChanged();
}

void GOVDefaultInform::Visit(GOText& text) {
    Inform(text);
}
void GOVDefaultInform::Visit(GOClipText& text) {
    Inform(text);
}
