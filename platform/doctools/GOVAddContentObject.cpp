/*
 * Inserts clones of one held content object at a set position. RunPage picks its targets from the
 * page's current selection and inserts through the run scope, logging each placement; AddTo puts a
 * clone into a single content directly, without selection or logging.
 */
#include "GOVAddContentObject.h"

#include "GOContent.h"
#include "GOForm.h"
#include "GOVLoggers.h"
#include "GOVRunScope.h"
#include "GOVSelectOperators.h"

GOVAddContentObject::GOVAddContentObject(std::shared_ptr<const GOContentObject> object, long position)
    : GOVDefaultAdd(kGOVActionAddContentObject, 1, 0, kGOVFixFindings),
      fObject(std::move(object)),
      fPosition(position) {}

namespace {
// Negative positions append and larger ones are clamped to the end: with 3 objects, -1 and 7 both
// give 3, while 1 gives 1.
size_t PlaceIn(const GOContent& content, long position) {
    return position < 0 ? content.GetCount() : std::min(size_t(position), content.GetCount());
}
}  // namespace

GOContentObject* GOVAddContentObject::AddTo(GOContent& content) const {
    if (!fObject) return nullptr;
    const size_t at = PlaceIn(content, fPosition);
    content.Insert(at, fObject->Clone());
    return content.GetObject(at);
}

void GOVAddContentObject::RunPage(GOVRunScope& scope) {
    if (!fObject) return;
    const GOVObjectSet current = scope.GetState().GetCurrent();
    std::vector<GOContent*> targets;
    if (current.ContainsScopeObject())
        if (GOPageContent* content = scope.GetObjects().GetPageContent()) targets.push_back(content);
    // Targets are gathered before the first insertion, so no insertion can shift the indices
    // tested here. Selected objects that are not forms are passed over.
    const GOVScopeExtent extent = current.GetExtent();
    for (long i = 0; i < extent.numContents; ++i) {
        if (!current.ContainsContent(i)) continue;
        if (auto* form = dynamic_cast<GOForm*>(scope.GetObjects().GetContentObject(i)))
            if (GOFormContent* content = form->GetContent()) targets.push_back(content);
    }
    for (GOContent* content : targets) {
        GOContentObject* placed = scope.InsertContentObject(*content, PlaceIn(*content, fPosition), fObject->Clone());
        if (placed && CanDoEditLogging()) {
            // The rectangle before the change is empty, since the object is new.
            const GRect after = placed->GetBoundingBox(1);
            GOVBBoxLogger::GetInstance()->LogBBoxes(GRect(), after);
            GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), after);
        }
    }
}
