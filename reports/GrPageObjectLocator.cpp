#include "GrPageObjectLocator.h"

#include <cmath>

#include "GException.h"
#include "GOAnnotation.h"
#include "GOContent.h"
#include "GOContentInterpreter.h"
#include "GODocument.h"
#include "GOPage.h"
#include "GrReportDatabase.h"

namespace {
bool IsFiniteBox(const GRect& box) {
    return std::isfinite(box.left) && std::isfinite(box.bottom) && std::isfinite(box.right) && std::isfinite(box.top);
}
}  // namespace

GrPageObjectLocator::GrPageObjectLocator(GODocument* document, const GrRDBSliceDoc* slice)
    : fDocument(document), fSlice(slice) {}

GrPageObjectLocator::~GrPageObjectLocator() = default;

GrPageObjectLocator::PageInfo& GrPageObjectLocator::GetPageInfo(int32_t pageIndex) {
    auto found = fPages.find(pageIndex);
    if (found != fPages.end()) return found->second;
    PageInfo& info = fPages[pageIndex];
    try {
        if (!fDocument || pageIndex < 0 || pageIndex >= fDocument->GetNumPages()) return info;
        info.page = fDocument->GetPage(pageIndex);
        const GrRDBSlicePage* kept = fSlice ? fSlice->FindSliceForPage(pageIndex) : nullptr;
        if (!info.page || !kept || kept->GetLinkedPageSignature().IsEmpty()) return info;
        // The page's content as it stands in the document now (a fresh reading, so that
        // no content parsed before the run's changes is used; the fonts and colour spaces
        // read for one page of the report serve the others).
        if (!fInterpreter) fInterpreter = std::make_unique<GOContentInterpreter>();
        info.content = fInterpreter->InterpretPage(info.page->GetPageDict().GetHandle());
        std::vector<GRect> annotations;
        for (const GOAnnotation& annotation : info.page->GetAnnotations()) annotations.push_back(annotation.GetRect());
        info.signature = GOPageSignature(*info.content, annotations);
        const GOPageSignature stored = GOPageSignature::Deserialize(kept->GetLinkedPageSignature());
        info.obtained = GOPageSignature::Match(stored, info.signature, info.indexMap, true);
    } catch (const GAbortException&) {
        throw;
    } catch (const GException&) {
        info.obtained = false;
        info.indexMap.clear();
    }
    return info;
}

bool GrPageObjectLocator::LocateContentObject(int32_t pageIndex, int32_t recordedIndex, long& presentIndex,
                                              GRect& box) {
    PageInfo& info = GetPageInfo(pageIndex);
    if (!info.obtained || recordedIndex < 0) return false;
    const auto range = info.indexMap.equal_range(recordedIndex);
    for (auto it = range.first; it != range.second; ++it) {
        const long index = it->second;
        if (index < 0 || index >= info.signature.GetCount()) continue;
        const GOPageSignature::Entry& entry = info.signature.GetEntry(index);
        if (entry.kind == GOPageSignature::eAnnotation) {
            // An annotation: its rectangle.
            presentIndex = index;
            if (!info.signature.GetBoxAtIndex(index, box) || !IsFiniteBox(box)) return false;
            return true;
        }
        GOContentObject* object = info.signature.GetObjectAtIndex(index);
        if (!object || !object->GetObjectType().Intersects(GOElement::GetClassType())) continue;
        // The object is found even when its box cannot be computed.
        presentIndex = index;
        try {
            // Each element class answers its own box on the page: a clip path the box of its
            // path, a clip text the box of its glyphs, the others the box of what they paint.
            box = object->GetBoundingBox(1);
        } catch (const GAbortException&) {
            throw;
        } catch (const GException&) {
            return false;
        }
        return IsFiniteBox(box);
    }
    return false;
}
