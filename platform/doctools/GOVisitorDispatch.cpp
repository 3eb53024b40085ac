// Handing content objects to the overloads of their classes.
#include "GOContent.h"
#include "GOForm.h"
#include "GOImage.h"
#include "GOPath.h"
#include "GOText.h"
#include "GOVFamilies.h"
#include "GOVRunScope.h"

void GOVisitorBase::Visit(GOContentObject& object) {
    using namespace GOClassBits;
    const uint32_t bits = object.GetObjectType().GetWord(0);
    if (bits & kText)
        Visit(static_cast<GOText&>(object));
    else if (bits & kClipText)
        Visit(static_cast<GOClipText&>(object));
    else if (bits & kPath)
        Visit(static_cast<GOPath&>(object));
    else if (bits & kClipPath)
        Visit(static_cast<GOClipPath&>(object));
    else if (bits & (kImageXObject | kInlineImage))
        Visit(static_cast<GOImageInterface&>(object));
    else if (bits & kForm)
        Visit(static_cast<GOForm&>(object));
    else if (bits & kShading)
        Visit(static_cast<GOShading&>(object));
    else if (bits & kTextClippingGroup)
        Visit(static_cast<GOTextClippingGroup&>(object));
}

bool GOVDefaultSelect::Select(GOContentObject& object) {
    return object.GetObjectType().Intersects(GOTextBase::GetClassType()) && Select(static_cast<GOTextBase&>(object));
}

void GOVDefaultChange::Visit(GOText& text) {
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
