/*
 * Sorts report items into a counted list and turns the objects an item names into quads on the
 * page as it is now. GrAnnotatedReportItems sorts once, in its constructor, and later hands out
 * quads through a GrPageObjectMatcher kept for the last page asked. The matcher loads the stored
 * and present signatures when it is built. Rectangles and whole pages become quads directly;
 * content objects and annotations must first pass a comparison of the two states, and a failed
 * comparison adds no quads for them.
 */
#include "GrAnnotatedReportItems.h"

#include <map>

#include "GDateTime.h"
#include "GException.h"
#include "GOAnnotation.h"
#include "GOLocation.h"
#include "GODocument.h"
#include "GOPage.h"
#include "GOVActor.h"
#include "GOVCollectBoundingQuads.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GProgress.h"
#include "GRange.h"
#include "GrObjectID.h"
#include "GrReportDatabase.h"
#include "GrReportItem.h"
#include "GrReportPDFData.h"
#include "GrWarningLevel.h"

namespace {
// The codes under which the findings keep a page's annotation subtypes (0 for subtypes not
// in the list).
int32_t AnnotationSubtypeCode(const GName& subtype) {
    // The code is the position plus one: Text is 1, Link is 2, RichMedia is 28. New subtypes can
    // only go at the end, because a shifted code would no longer equal the one stored with the
    // findings and AddAnnotationQuads would then give up on the page.
    static const char* const kSubtypes[] = {
        "Text",        "Link",      "FreeText",       "Line",     "Square",    "Circle",     "Polygon",
        "PolyLine",    "Highlight", "Underline",      "Squiggly", "StrikeOut", "Stamp",      "Caret",
        "Ink",         "Popup",     "FileAttachment", "Sound",    "Movie",     "Widget",     "Screen",
        "PrinterMark", "TrapNet",   "Watermark",      "3D",       "Redact",    "Projection", "RichMedia"};
    for (size_t i = 0; i < sizeof kSubtypes / sizeof kSubtypes[0]; ++i)
        if (subtype == GName(kSubtypes[i])) return int32_t(i + 1);
    return 0;
}

// Runs a selection of the objects and the quad collector over one page.
void CollectQuads(GODocument& document, int32_t pageIndex, std::vector<GOVObjectRef> refs, GTable<GQuadPoint>& quads) {
    GOVTable table;
    table.Append(new GOVSelectObjects(std::move(refs)));
    table.Append(new GOVCollectBoundingQuads(quads));
    GOLocation location(document);
    GProgress progress(0);
    const GOVScope scope(GOVScope::kPageRange, GRange(pageIndex, 1));
    if (GOVActor* actor = GOVActor::GetInstance()) {
        actor->Act(table, document, scope);
    } else {
        // Without a shared actor the same table runs through a local one, so the quads are still
        // collected.
        GOVDefaultActor defaultActor;
        defaultActor.Act(table, document, scope);
    }
}
}  // namespace

GrPageObjectMatcher::GrPageObjectMatcher(GODocument* document, GrReportDatabase* database, int32_t pageIndex)
    : fDocument(document), fDatabase(database), fPage(pageIndex) {
    // Returning here leaves fPageObject null, which GetItemQuads takes as a page without quads.
    if (!fDocument || !fDatabase || pageIndex < 0 || pageIndex >= fDocument->GetNumPages()) return;
    // Without a stored slice the stored signature and annotation codes stay empty; page and
    // rectangle ids still get their quads, since they need no matching.
    if (GrRDBSliceDoc* slice = fDatabase->GetRDBSliceDoc(fDocument->GetGADoc(), false)) {
        if (const GrRDBSlicePage* kept = slice->FindSliceForPage(pageIndex)) {
            fStored = GOPageSignature::Deserialize(kept->GetLinkedPageSignature());
            fStoredAnnots = kept->GetAnnotSignature();
        }
    }
    fPageObject = fDocument->GetPage(pageIndex);
    if (fPageObject) fCurrent = fPageObject->GetPageSignature();
}

GrPageObjectMatcher::~GrPageObjectMatcher() = default;

void GrPageObjectMatcher::GetItemQuads(const GrReportItem* item, GTable<GQuadPoint>& quads) {
    quads.Clear();
    if (!item || !fPageObject) return;
    // Indices are gathered first and handled after the loop, so the visitors run at most once for
    // the content objects and once for the annotations, not once per object.
    GTable<long> contents, annotations;
    for (size_t i = 0; i < item->GetNumObjects(); ++i) {
        const GrObjectID* id = item->GetObjectID(i);
        if (!id) continue;
        // Tested ahead of the page number, so such an id ends the gathering whichever page it lies
        // on. Quads already added stay, but gathered indices are dropped: a rectangle, a content
        // object and then an indirect object leave one quad.
        if (id->GetType() == GrObjectID::eIndirectObject) return;  // the gathering ends here
        if (item->GetObjectPageIdx(i) != fPage) continue;
        // A unique id wraps another one; the switch must see the inner type, as the casts below
        // depend on it.
        if (id->GetType() == GrObjectID::eUnique) id = &static_cast<const GrUniqueObjectID*>(id)->GetObjectID();
        switch (id->GetType()) {
            case GrObjectID::eContentObject:
                contents.Add(static_cast<const GrContentObjectID*>(id)->GetObjectIndex());
                break;
            case GrObjectID::eAnnotation: {
                const long index = static_cast<const GrAnnotationID*>(id)->GetAnnotIndex();
                if (index >= 0) annotations.Add(index);
                break;
            }
            case GrObjectID::ePage:
                quads.Add(GOVCollectBoundingQuads::QuadFromRect(
                    fPageObject->GetPageBox(GOPage::kCropBox, false, GOPage::kDefaultUserSpace)));
                break;
            case GrObjectID::eRect:
                quads.Add(GOVCollectBoundingQuads::QuadFromRect(static_cast<const GrRectID*>(id)->GetRect()));
                break;
            case GrObjectID::eRegion:
                quads.Add(GOVCollectBoundingQuads::QuadFromRect(static_cast<const GrRegionID*>(id)->GetRect()));
                break;
            case GrObjectID::eRectList:
                for (const GRect& rect : static_cast<const GrRectListID*>(id)->GetRects())
                    quads.Add(GOVCollectBoundingQuads::QuadFromRect(rect));
                break;
            default:
                break;
        }
    }
    if (!contents.IsEmpty()) AddContentQuads(contents, quads);
    if (!annotations.IsEmpty()) AddAnnotationQuads(annotations, quads);
}

void GrPageObjectMatcher::AddContentQuads(const GTable<long>& indices, GTable<GQuadPoint>& quads) {
    std::multimap<long, long> matches;
    if (!GOPageSignature::Match(fStored, fCurrent, matches, false)) return;
    std::vector<GOVObjectRef> refs;
    for (long stored : indices) {
        // One logged object can match several present ones: if 5 maps to 7 and 8, both are
        // measured; if it maps to none, it is passed over.
        const auto range = matches.equal_range(stored);
        for (auto it = range.first; it != range.second; ++it)
            if (fCurrent.GetObjectAtIndex(it->second)) refs.push_back(GOVObjectRef::Content(fPage, it->second));
    }
    if (!refs.empty()) CollectQuads(*fDocument, fPage, std::move(refs), quads);
}

void GrPageObjectMatcher::AddAnnotationQuads(const GTable<long>& indices, GTable<GQuadPoint>& quads) {
    const std::vector<GOAnnotation> present = fPageObject->GetAnnotations();
    // Annotations may have been added at the end, but the stored ones must still lead the list
    // with the same types, or an index could point at another annotation. Stored codes 1 and 9
    // accept Text, Highlight, Link; they reject Link, Text, Highlight at the first entry, since 2
    // is not 1.
    if (present.size() < fStoredAnnots.GetSize()) return;
    for (size_t i = 0; i < fStoredAnnots.GetSize(); ++i)
        if (AnnotationSubtypeCode(present[i].GetSubType()) != fStoredAnnots[i]) return;
    std::vector<GOVObjectRef> refs;
    for (long index : indices)
        if (index < long(present.size())) refs.push_back(GOVObjectRef::Annotation(fPage, index));
    if (!refs.empty()) CollectQuads(*fDocument, fPage, std::move(refs), quads);
}

// Neither pointer is owned, and each new matcher uses both again, so document and database must
// outlive this object.
GrAnnotatedReportItems::GrAnnotatedReportItems(GODocument* document, GrReportDatabase* database,
                                               const std::vector<GrReportItem*>& items)
    : fDocument(document), fDatabase(database) {
    CollectItems(items);
}

GrAnnotatedReportItems::~GrAnnotatedReportItems() = default;

void GrAnnotatedReportItems::CollectItems(const std::vector<GrReportItem*>& items) {
    bool hostFound = false;
    for (GrReportItem* item : items) {
        if (!item) continue;
        const int32_t category = item->GetReportCategory();
        const int32_t level = item->GetWarningLevel()->GetType();
        // Fixes (2), checks (3), failures (14 anticipated, 15) and sign-offs (16) are listed;
        // the counter a finding adds to follows its level.
        if (category == 2 || category == 3 || category == 14 || category == 15 || category == 16) {
            // Listed before the counter is chosen: a check whose level is neither error nor
            // warning is in the list but in no count.
            fItems.push_back(item);
            auto byLevel = [level](int32_t* onError, int32_t* onWarning) {
                return level == GrWarningLevel::eError     ? onError
                       : level == GrWarningLevel::eWarning ? onWarning
                                                           : nullptr;
            };
            // Category 14 is critical at any level, while 15 depends on it: an error adds to the
            // critical count, a warning to the non-critical one.
            int32_t* counter = category == 2    ? &fFixes
                               : category == 3  ? byLevel(&fErrors, &fWarnings)
                               : category == 14 ? &fCritical
                               : category == 15 ? byLevel(&fCritical, &fNonCritical)
                                                : &fSignOffs;
            if (counter) ++*counter;
            continue;
        }
        // The host information comes from the first item of category 11 that has it.
        if (category != 11 || hostFound) continue;
        GBuffer date;
        hostFound =
            GetPreflightHostInfo(*item, fHostAppName, fEngineFlavor, fExtendedEngineFlavor, fPreflightDate, date);
        fPreflightTime = GString();
        GDateTime time;
        if (time.SetFromPDFDateTime(date) == 1) fPreflightTime = time.GetTimeAsString(false);
    }
}

const GTable<GQuadPoint>& GrAnnotatedReportItems::GetItemQuads(int32_t pageIndex, const GrReportItem* item) {
    // A new matcher reads the page and its signatures again. Asking for all items of one page in a
    // row needs one matcher; alternating between pages 0 and 1 builds one for each call.
    if (!fMatcher || fMatcher->GetPageIndex() != pageIndex) {
        // The matcher of the page before goes first, and with it the page it held, so that
        // one page at a time is kept.
        fMatcher.reset();
        fMatcher = std::make_unique<GrPageObjectMatcher>(fDocument, fDatabase, pageIndex);
    }
    fMatcher->GetItemQuads(item, fQuads);
    return fQuads;
}
