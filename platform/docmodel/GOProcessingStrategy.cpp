/*
 * Walks the objects of a content in order and swaps single objects in their place. In a walk an
 * element's clip objects come first, then the object itself, then the content of a form, by
 * recursion; the type set switches the clip and form steps on. One set of seen clips goes through
 * the whole walk, nested forms included.
 */
#include "GOProcessingStrategy.h"

#include <set>

#include "GOContent.h"
#include "GOForm.h"
#include "GOPath.h"
#include "GOText.h"

namespace {
void WalkContent(GOContent& content, const GOObjectType& descend, const std::function<void(GOContentObject&)>& visit,
                 std::set<const GOContentObject*>& seenClips) {
    const bool clips = descend.Intersects(GOClippingObject::GetClassType());
    const bool forms = descend.Intersects(GOFormContent::GetClassType());
    for (size_t i = 0; i < content.GetCount(); ++i) {
        GOContentObject* obj = content.GetObject(i);
        if (clips) {
            if (auto* e = dynamic_cast<GOElement*>(obj)) {
                for (const auto& clip : e->GetClipObjects()) {
                    // Clips are told apart by address, so one shared by several elements is
                    // visited with the first of them only.
                    if (!seenClips.insert(clip.get()).second) continue;
                    visit(*clip);
                    if (auto* group = dynamic_cast<GOTextClippingGroup*>(clip.get()))
                        for (const auto& t : group->GetClipTexts()) visit(*t);
                }
            }
        }
        // With forms switched on the object is read again after this call, so the function must
        // not destroy it.
        visit(*obj);
        if (forms)
            if (auto* f = dynamic_cast<GOForm*>(obj))
                if (f->GetContent()) {
                    // The form's content is itself visited as an object, before the objects in it.
                    visit(*f->GetContent());
                    WalkContent(*f->GetContent(), descend, visit, seenClips);
                }
    }
}
}  // namespace

void GOProcessingStrategyDefault::Walk(GOContent& content, const std::function<void(GOContentObject&)>& visit) {
    std::set<const GOContentObject*> seen;
    WalkContent(content, fDescend, visit, seen);
}

std::unique_ptr<GOContentObject> GOProcessingStrategyDefault::Replace(GOContentObject& old,
                                                                      std::unique_ptr<GOContentObject> replacement,
                                                                      bool keepUserFlags) {
    GOContent* content = old.GetParentContent();
    // On failure null is returned and the replacement, owned by this call, is destroyed.
    if (!content || !replacement) return nullptr;
    const long index = content->IndexOf(&old);
    if (index < 0) return nullptr;
    if (keepUserFlags) replacement->SetUserFlags(old.GetUserFlags());
    // A marked content state the replacement brings along wins over the old one's, while the
    // compatibility level below is taken over regardless.
    if (!replacement->GetMarkedContentState()) replacement->SetMarkedContentState(old.GetMarkedContentState());
    replacement->SetCompatibilityBlockLevel(old.GetCompatibilityBlockLevel());
    // A new element takes the old one's clip unless it has its own.
    auto* oldElement = dynamic_cast<GOElement*>(&old);
    auto* newElement = dynamic_cast<GOElement*>(replacement.get());
    if (oldElement && newElement && !newElement->GetClipState()) newElement->SetClipState(oldElement->GetClipState());
    return content->Replace(size_t(index), std::move(replacement));
}
