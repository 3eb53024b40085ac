/*
 * Tests and selects by the number or position of pages, finds pages that show no mark, and adds or
 * removes pages. The check and the fix for empty pages both rely on IsPageEmpty, so with equal box
 * settings they agree on what is empty. The two fixes work on the whole document: they first
 * settle what to add or remove, then change the page list, then log. Page indexes count from 0,
 * while logged page numbers count from 1.
 */
#include "GOVPageCountVisitors.h"

#include <set>
#include <string>

#include "GComparatorBase.h"
#include "GOAnnotation.h"
#include "GODocument.h"
#include "GOPage.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVCountRelation.h"
#include "GOVFixFailures.h"
#include "GOVLoggers.h"
#include "GOVNewConfiguration.h"
#include "GOVPageVisitorSupport.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

// GOVPageCountSupport -----------------------------------------------------------------------

bool GOVPageCountSupport::CheckRelationHolds(long relation, long count, long number) {
    // The comparison operators are tried first, and the switch sees only numbers that
    // GComparatorBase does not accept. The counts are compared as doubles, which hold whole
    // numbers of this size exactly.
    if (GComparatorBase::IsValidOperator(relation))
        return GComparatorBase::Compare(double(count), relation, double(number));
    switch (relation) {
        case 7:
            return count % 2 == 0;
        case 8:
            return count % 2 != 0;
        case 9:
            // Testing the number first prevents a division by zero, and a number below 1 never
            // holds. For the number 4, a count of 12 holds and 10 does not.
            return number > 0 && count % number == 0;
        default:
            return true;  // an unknown relation reports nothing
    }
}

// Has to know the same relations as CheckRelationHolds, because GOVCheckNumPages logs this text as
// the requirement that failed. The empty text for an unknown relation does not reach that log,
// since such a relation always holds.
GString GOVPageCountSupport::CheckRelationText(long relation, long number) {
    if (GComparatorBase::IsValidOperator(relation))
        return GString(std::string(GComparatorBase::OperatorText(relation)) + " " + std::to_string(number));
    switch (relation) {
        case 7:
            return GString("even");
        case 8:
            return GString("odd");
        case 9:
            return GString("a multiple of " + std::to_string(number));
        default:
            return GString();
    }
}

namespace {
// Whether a viewer shows the annotation without its appearance being on the printed page:
// an annotation that is not hidden and either has an appearance that does not print (the
// appearances that print are judged with the page's content), or is of a type that viewers
// draw from its entries when it has no appearance (a note's icon, a shape or markup in its
// colour, a stamp, a text box).
bool IsShownAnnotation(const GOAnnotation& annotation) {
    const long flags = annotation.GetFlags();
    if (flags & (GOAnnotation::kHidden | GOAnnotation::kNoView)) return false;
    const std::string& type = annotation.GetSubType().Str();
    // A popup does not count as a mark, even when it has an appearance.
    if (type == "Popup") return false;
    QPDFObjectHandle dict = annotation.GetDict().GetHandle();
    // An appearance stream settles the answer. One that prints gives false, because IsPageEmpty
    // has already met it while walking the page; one that does not print gives true, as nothing
    // else would count it.
    if (GOAnnotation::GetNormalAppearance(dict).isStream()) return !annotation.IsPrinted();
    static const std::set<std::string> kDrawnAlways = {"Text", "FreeText", "Stamp", "FileAttachment", "Sound", "Caret"};
    static const std::set<std::string> kDrawnInColour = {"Line",     "Square",    "Circle",    "Polygon",
                                                         "PolyLine", "Ink",       "Highlight", "Underline",
                                                         "Squiggly", "StrikeOut", "Redact"};
    if (kDrawnAlways.count(type)) return true;
    // Without a colour and without an /IC array, such an annotation is taken to show nothing.
    // Types in neither set, a link for example, end at the false below.
    if (kDrawnInColour.count(type)) return !annotation.GetColor().empty() || dict.getKey("/IC").isArray();
    return false;
}
}  // namespace

bool GOVPageCountSupport::IsPageEmpty(GOPage& page, bool useBox, long boxType) {
    const GOObjectType painting = GOVPagePaintingTypes();
    const GOObjectType clip = GOClipPath::GetClassType();
    // Read only when asked for; each later use of the box is guarded by useBox.
    const GRect box = useBox ? page.GetPageBox(boxType) : GRect();
    bool empty = true;
    // What prints is what counts: the page's content with its forms and the appearances of
    // its printed annotations (GOPage::Accept walks them all). Content that could not be
    // read completely may hold marks the reading missed: such a page is never empty.
    if (!page.GetContent().GetDamage().empty()) return false;
    // Only warnings containing this word keep the page from being judged empty. The test depends
    // on the wording, so a change to the text of those warnings changes the result here.
    for (const std::string& warning : page.GetContent().GetWarnings())
        if (warning.find("damaged") != std::string::npos) return false;
    // The callback returns true for an object that leaves no mark and false at the first one that
    // does. The result comes out through the captured variable.
    page.Accept([&](GOContentObject& object) {
        const GOObjectType type = object.GetObjectType();
        // A clip path limits what other objects show but paints nothing, so it is passed over even
        // if its type also matches the painting types.
        if (!type.Intersects(painting) || type.Intersects(clip)) return true;
        // Text in the invisible render modes (3: neither fill nor stroke, 7: clip only)
        // leaves no mark.
        if (type.Intersects(GOText::GetClassType())) {
            // The cast is valid because the type test above has established that the object is
            // text.
            const int mode = static_cast<GOText&>(object).GetRenderMode();
            if (mode == 3 || mode == 7) return true;
        }
        if (useBox) {
            // Closed intervals: text of a font without widths has a box of no width and
            // still shows where it lies.
            const GRect bounds = object.GetBoundingBox();
            // For a box from 0 to 100 across, bounds from 100 to 100 still count, while bounds
            // starting at 101 do not. Being off on one side is enough to pass the object over.
            if (bounds.right < box.left || bounds.left > box.right || bounds.top < box.bottom ||
                bounds.bottom > box.top)
                return true;
        }
        empty = false;
        return false;
    });
    // Annotations are examined only when the content left no mark.
    if (!empty) return false;
    // Annotations that viewers show are marks of the page too.
    for (const GOAnnotation& annotation : page.GetAnnotations()) {
        if (!IsShownAnnotation(annotation)) continue;
        if (useBox) {
            const GRect rect = annotation.GetRect();
            // The same edge test as for content, so an annotation that only touches the box counts
            // as well.
            if (rect.right < box.left || rect.left > box.right || rect.top < box.bottom || rect.bottom > box.top)
                continue;
        }
        return false;
    }
    return true;
}

// GOVCheckNumPages --------------------------------------------------------------------------

GOVCheckNumPages::GOVCheckNumPages(long relation, long number)
    : GOVDefaultCheck(kGOVActionCheckNumPages, 1, kStrTitleCheckNumPages), fRelation(relation), fNumber(number) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckNumPages, kStrNumPagesFails, "NumPages", "Required")

void GOVCheckNumPages::Visit(GODocument& document) {
    const long count = document.GetNumPages();
    // An unknown relation holds, so it logs nothing.
    if (GOVPageCountSupport::CheckRelationHolds(fRelation, count, fNumber)) return;
    GrNamedValues values;
    GrSetNamedValue(values, "NumPages", GrValue(count));
    GrSetNamedValue(values, "Required", GrValue(GOVPageCountSupport::CheckRelationText(fRelation, fNumber)));
    LogCurrentObject(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckNumPages, GOVField<&GOVCheckNumPages::fRelation>(1, "Relation"),
                          GOVField<&GOVCheckNumPages::fNumber>(2, "Number"))

// GOVSelectPages ----------------------------------------------------------------------------

GOVSelectPages::GOVSelectPages(long compareOperator, long number)
    : GOVDefaultSelect(kGOVActionSelectPages, 1, kStrTitleSelectPages), fOperator(compareOperator), fNumber(number) {}

bool GOVSelectPages::ConditionHolds(long op, long count, long number) {
    switch (op) {
        case kEven:
            return count % 2 == 0;
        case kOdd:
            return count % 2 != 0;
        case kNotMultipleOf:
            // A number below 1 selects nothing and is never used as a divisor. For the number 4, a
            // count of 10 leaves 2 and is selected, while 12 is not.
            return number > 0 && count % number != 0;
        default:
            // kLess .. kAtLeast are the six orderings, counted from 1.
            return GOVCountRelationHolds(op - kLess, count, number, false);
    }
}

// The default constructor supplies the operator and the number. They have no influence while a
// page type is set, because both Select methods look at the page type first.
GOVSelectPages::GOVSelectPages(tPageType type) : GOVSelectPages() {
    fPageType = type;
}

bool GOVSelectPages::Select(GODocument& document) {
    // Odd and even describe single pages, so with those types the document as a whole is not
    // selected. Only kAllPages selects it.
    if (fPageType != kNoPageType) return fPageType == kAllPages;
    return ConditionHolds(fOperator, document.GetNumPages(), fNumber);
}

bool GOVSelectPages::Select(GOPage& page) {
    switch (fPageType) {
        case kNoPageType:
            break;
        case kOddPages:
            return page.GetPageIndex() % 2 == 0;  // pages 1, 3, ... have the indexes 0, 2, ...
        case kEvenPages:
            return page.GetPageIndex() % 2 == 1;
        case kAllPages:
            return true;
        // A page type outside the known values, which a stored setting could hold, selects no
        // page.
        default:
            return false;
    }
    // Without a page type the condition concerns the document's page count, so its pages are
    // selected all together or not at all. A page that belongs to no document is not selected.
    GODocument* document = page.GetDocument();
    return document && Select(*document);
}

GOV_DEFINE_SETTINGS_TABLE(GOVSelectPages, GOVField<&GOVSelectPages::fOperator>(1, "Relation"),
                          GOVField<&GOVSelectPages::fNumber>(2, "Number"),
                          GOVField<&GOVSelectPages::fPageType>(3, "PageType"))

// GOVAddPages -------------------------------------------------------------------------------

GOVAddPages::GOVAddPages(long compareOperator, long number)
    : GOVFailureLoggingFix(kGOVActionAddPages, 1, kStrTitleAddPages, kGOVFixFindings),
      fOperator(compareOperator),
      fNumber(number) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVAddPages, kStrPagesAdded, "AddedPages", "NumPages")

void GOVAddPages::Visit(GODocument& document) {
    const long count = document.GetNumPages();
    long wanted = count;
    // With kToAtLeast the count never falls: 10 pages and the number 8 stay 10. Otherwise it is
    // rounded up to a multiple: 10 pages and the number 4 give (10 / 4 + 1) * 4 = 12, while 12
    // stays 12. A number below 1 skips both branches, which avoids a division by zero.
    if (fNumber >= 1 && fOperator == kToAtLeast)
        wanted = std::max(count, fNumber);
    else if (fNumber >= 1)
        wanted = count % fNumber == 0 ? count : (count / fNumber + 1) * fNumber;
    const long add = wanted - count;
    // The refusals are gathered here, ahead of the first insertion, so a refused document keeps
    // its pages as they were. An operator other than the two known ones is refused even though the
    // branch above computed a count for it.
    if (fNumber < 1 || (fOperator != kToMultiple && fOperator != kToAtLeast) || add > kMaxAddedPages || count < 1) {
        GrNamedValues values;
        GrSetNamedValue(values, "NumPages", GrValue(count));
        GrSetNamedValue(values, "Reason",
                        GrValue(GString(count < 1 ? "the document has no page to take the size from"
                                                  : "the number of pages to add is not valid")));
        GOVLogFixFailure(*this, fFailure, kStrPagesNotAdded, values);
        return;
    }
    // A document that already has enough pages is neither changed nor logged.
    if (add == 0) return;
    // The new pages take the size of the last page as it is shown (media box and rotation).
    std::shared_ptr<GOPage> last = document.GetPage(count - 1);
    // Size and rotation are read once, before the insertions, so each new page copies the original
    // last page.
    const GRect media = last->GetPageBox(GOPage::kMediaBox);
    const long rotation = last->GetRotation();
    for (long i = 0; i < add; ++i) {
        // The index moves along with the growing document, so each page goes to the end: with 10
        // pages, two new ones get the indexes 10 and 11.
        std::shared_ptr<GOPage> page = document.InsertPage(count + i, media);
        if (rotation) page->SetRotation(rotation);
    }
    GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
    GrNamedValues values;
    GrSetNamedValue(values, "AddedPages", GrValue(add));
    GrSetNamedValue(values, "NumPages", GrValue(wanted));
    LogCurrentObject(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVAddPages, GOVField<&GOVAddPages::fOperator>(1, "Relation"),
                          GOVField<&GOVAddPages::fNumber>(2, "Number"))

// GOVCheckEmptyPages ------------------------------------------------------------------------

GOVCheckEmptyPages::GOVCheckEmptyPages(bool useBox, long boxType)
    : GOVDefaultCheck(kGOVActionCheckEmptyPages, 1, kStrTitleCheckEmptyPages), fUseBox(useBox), fBoxType(boxType) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckEmptyPages, kStrEmptyPage)

void GOVCheckEmptyPages::Visit(GOPage& page) {
    if (GOVPageCountSupport::IsPageEmpty(page, fUseBox, fBoxType)) LogCurrentObject(GrNamedValues());
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckEmptyPages, GOVField<&GOVCheckEmptyPages::fUseBox>(1, "UseBox"),
                          GOVField<&GOVCheckEmptyPages::fBoxType>(2, "BoxType"))

// GOVRemoveEmptyPages -----------------------------------------------------------------------

GOVRemoveEmptyPages::GOVRemoveEmptyPages(bool useBox, long boxType)
    : GOVFailureLoggingFix(kGOVActionRemoveEmptyPages, 1, kStrTitleRemoveEmptyPages, kGOVFixFindings),
      fUseBox(useBox),
      fBoxType(boxType) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVRemoveEmptyPages, kStrEmptyPageRemoved, "PageNumber")

void GOVRemoveEmptyPages::Visit(GODocument& document) {
    // Indexes are only collected in this pass, in rising order. Removing pages during the walk
    // would shift the pages still to be visited.
    std::vector<long> empty;
    const long count = document.GetNumPages();
    for (long i = 0; i < count; ++i) {
        std::shared_ptr<GOPage> page = document.GetPage(i);
        if (GOVPageCountSupport::IsPageEmpty(*page, fUseBox, fBoxType)) empty.push_back(i);
        page->ClearCaches();  // one page's content in memory at a time
    }
    if (empty.empty()) return;
    if (long(empty.size()) == count) {
        GrNamedValues values;
        GrSetNamedValue(values, "PageNumber", GrValue(1L));
        GrSetNamedValue(values, "Reason", GrValue(GString("every page is empty; the first page is kept")));
        GOVLogFixFailure(*this, fFailure, kStrEmptyPageNotRemoved, values);
        // The list is in rising order, so its first entry is the first page, the one to be kept.
        empty.erase(empty.begin());
    }
    // Removal runs from the back, so the indexes still to be used stay valid. With 1 and 3 in the
    // list, removing 1 first would move the page at 3 to 2.
    for (auto it = empty.rbegin(); it != empty.rend(); ++it) document.RemovePage(*it);
    GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
    // The logged numbers are those the pages had before the removal, in rising order.
    for (long index : empty) {
        GrNamedValues values;
        GrSetNamedValue(values, "PageNumber", GrValue(index + 1));
        LogCurrentObject(values);
    }
}

GOV_DEFINE_SETTINGS_TABLE(GOVRemoveEmptyPages, GOVField<&GOVRemoveEmptyPages::fUseBox>(1, "UseBox"),
                          GOVField<&GOVRemoveEmptyPages::fBoxType>(2, "BoxType"))
