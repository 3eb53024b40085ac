/*
 * Implements five profile items that report annotations by type, print setting, external link or
 * position in the printable area, and can remove, move or change them. An item's parameters, held
 * under the numeric keys below, steer everything: CreateCheckVisitors and CreateFixVisitors turn
 * them into visitors, the legacy import writes them, and the comparisons and DescribeSettings read
 * them. A key or choice value must therefore keep its meaning in all of these methods. The order
 * in the visitor list matters too: selections go in before the check or fix that works on them.
 */
#include "GpetAnnotationItems.h"

#include <memory>
#include <utility>
#include <vector>

#include "GOVAnnotationVisitors.h"
#include "GOVCodes.h"
#include "GOVDefaultRemove.h"
#include "GOVReportContext.h"
#include "GOVSelectInRegion.h"
#include "GOVSelectOperators.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetItemSummaryTexts.h"
#include "GpetProfileUtilities.h"
#include "GpetVisitorList.h"
#include "GsmCompare.h"

namespace {
// Read by the severity comparisons of the printable-area item, which single out the value 1 and
// treat all other values alike.
constexpr long kSeverityKey = 100004;
constexpr long kAnnotationSection = 1025;

// Text type.
enum : long {
    kNotes = 28000,
    kComments = 28001,
    kFreeText = 28002,
    kInRegion = 28003,
    kAnnotationSide = 28004,
    kRegion = 28005,
    kTextRemove = 28014,
    kTextMove = 28015,
};
// Summary lines of the text-type settings: the type flags with the line each adds, the region
// check and its side (0, 1), and the fixes; the removal line serves the other type too.
const std::pair<long, int32_t> kTextTypeLines[] = {{kNotes, 202611}, {kComments, 202612}, {kFreeText, 202614}};
constexpr int32_t kSumInRegion = 202615;
// Indexed by the side parameter, so a caller must make sure that it is 0 or 1 first.
constexpr int32_t kSumAnnotationSide[] = {202616, 202617};
constexpr int32_t kSumRemove = 202650;
constexpr int32_t kSumTextMove = 202651;
// Other type: the flags with their type bits, in the order the mask is built.
const std::pair<long, long> kOtherFlags[] = {
    {28006, kGOVAnnotScreen | kGOVAnnotLink | kGOVAnnotMovie},
    {28007, kGOVAnnotWidget},
    {28008, kGOVAnnotSound},
    {28009, kGOVAnnotFileAttachment},
    {28012, kGOVAnnotWatermark},
    {28013, kGOVAnnotPrinterMark},
    {28010, kGOVAnnotOther},
};
// The other-type flags in stored order (also the order of comparison).
const long kOtherStoredFlags[] = {28006, 28007, 28008, 28009, 28013, 28012, 28010};
constexpr long kOtherRemove = 28016;
// Print setting and hyperlink.
enum : long { kPrintReported = 0, kPrintFixOn = 1, kPrintFixKind = 2, kLinkRemove = 3 };
// Shared by the hyperlink check and the selection of its fix, so that the fix removes the same
// links as the check reports.
constexpr long kExternalLinks = 7;
constexpr long kExternalLinkContext = 4308230;
constexpr int32_t kSumLinkRemove = 202658;  // the fix line of kLinkRemove
// Printable area.
enum : long { kAreaFixOn = 30039, kAreaFixKind = 30040 };
// Every annotation type but form fields.
constexpr long kPrintableAreaMask = kGOVAnnotOther | (kGOVAnnotAllTypeBits & ~kGOVAnnotWidget);
// Comment annotations: markup, drawings, stamps and the like.
constexpr long kCommentMask = kGOVAnnotLine | kGOVAnnotSquare | kGOVAnnotCircle | kGOVAnnotPolygon | kGOVAnnotPolyLine |
                              kGOVAnnotHighlight | kGOVAnnotUnderline | kGOVAnnotSquiggly | kGOVAnnotStrikeOut |
                              kGOVAnnotStamp | kGOVAnnotCaret | kGOVAnnotInk | kGOVAnnotProjection | kGOVAnnotRedact;
// Used both to select the annotations and to move them in the printable-area fix; the two uses
// have to agree.
constexpr long kPrintableAreaRegion = 4;

// Flags of this item that the other item has too; false at the first flag the other item
// has and this one lacks.
template <class Keys>
bool HasEveryFlagOf(const GpetProfileItem& self, const GpetProfileItem& other, const Keys& keys) {
    // Flags that only this item has do no harm. With kNotes and kComments here and kNotes alone in
    // the other the result is true; with the roles swapped kComments is missing and it is false.
    // If the other item has none of the flags, the result is true.
    for (long key : keys)
        if (other.GetBoolParameter(key) && !self.GetBoolParameter(key)) return false;
    return true;
}

// Unlike HasEveryFlagOf this works the same in both directions: a flag set on just one of the
// items, whichever it is, makes the result false. Parameters outside the given keys are not looked
// at.
template <class Keys>
bool SameFlags(const GpetProfileItem& self, const GpetProfileItem& other, const Keys& keys) {
    for (long key : keys)
        if (other.GetBoolParameter(key) != self.GetBoolParameter(key)) return false;
    return true;
}

// Imports an annotation check of an older profile: its keys, each an integer into the
// parameter (bool parameters: non-zero is true).
long ImportAnnotationCheck(GpetProfileItem& item, GmProfile& profile, long checkKey,
                           const std::vector<std::pair<long, long>>& keys, std::initializer_list<long> removeKeys) {
    // The lambda captures the item, the profile and the key list by reference, so it may run only
    // while this call lasts.
    return GpetImportDocumentLegacyCheck(item, profile, kAnnotationSection, checkKey, removeKeys, [&] {
        for (const auto& k : keys) {
            const long value = GpetLegacyNumber(profile, k.first);
            // The type that the parameter has now decides how the number is stored. An old value
            // of 2 becomes true for a bool parameter but stays 2 for a number; a parameter that is
            // not there yet gets the plain number. Without this test a flag would turn into a
            // number.
            const GValue* current = item.GetParameters().Get(k.second);
            item.SetParameter(k.second,
                              current && current->GetType() == GValue::kBool ? GValue(value != 0) : GValue(value));
        }
    });
}

}  // namespace

// GpetAnnotationsTextType -----------------------------------------------------------------

const GpetParameterTable& GpetAnnotationsTextType::Parameters() const {
    // Built on the first call and then shared by all items of this type. With these defaults no
    // type is chosen, so a new item adds no visitors until at least one type flag is set.
    static const GpetParameterTable table(
        {GpetBoolRow(kNotes, false), GpetBoolRow(kComments, false), GpetBoolRow(kFreeText, false),
         GpetBoolRow(kInRegion, false), GpetLongRow(kAnnotationSide, 0), GpetLongRow(kRegion, 0),
         GpetBoolRow(kTextRemove, false), GpetBoolRow(kTextMove, false)},
        GpetMissingKey::kKeep);
    return table;
}

// Joins the type bits of the flags that are set. The result is 0 when none is, which both visitor
// methods take as nothing to do.
long GpetAnnotationsTextType::GetTypeMask() const {
    long mask = 0;
    if (GetBoolParameter(kNotes)) mask |= kGOVAnnotText;
    // One flag stands for the whole group of markup and drawing types; notes and free text have
    // flags of their own and are not part of it.
    if (GetBoolParameter(kComments)) mask |= kCommentMask;
    if (GetBoolParameter(kFreeText)) mask |= kGOVAnnotFreeText;
    return mask;
}

long GpetAnnotationsTextType::GetRegionCode() const {
    // The preset gives the code a defined value even if the conversion leaves it untouched, since
    // its result is not tested.
    long code = 1;
    ConvertRegionRelation(GetLongParameter(kRegion), code);
    return code;
}

void GpetAnnotationsTextType::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    const long mask = GetTypeMask();
    // Leaving before anything is appended keeps a selection without a following check out of the
    // list.
    if (mask == 0) return;
    // The region limits the check when asked for; otherwise a fresh selection of everything is
    // made, so that the check does not depend on what earlier visitors selected.
    if (GetBoolParameter(kInRegion))
        VisitorListAppendSelect(
            list, new GOVSelectInRegion(GetRegionCode(), GetLongParameter(kAnnotationSide) == 0, true, true, false));
    else
        VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    VisitorListAppendCheck(list, GpetWithSeverity(*this, new GOVCheckAnnotationType(mask)));
}

void GpetAnnotationsTextType::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    const bool remove = GetBoolParameter(kTextRemove);
    const bool inRegion = GetBoolParameter(kInRegion);
    // A move needs a region to move out of or into, so the move flag without the region flag
    // counts as no fix. Removal works with or without a region.
    if (!remove && !(inRegion && GetBoolParameter(kTextMove))) return;
    const long mask = GetTypeMask();
    if (mask == 0) return;
    // Without a region the type alone decides, so one selection is enough and removal is the only
    // fix that can get here.
    if (!inRegion) {
        VisitorListAppendSelect(list, new GOVSelectAnnotation(mask));
        VisitorListAppendRemove(list, GpetWithLogging(logging, new GOVRemoveAnnot));
        return;
    }
    const long side = GetLongParameter(kAnnotationSide);
    VisitorListAppendSelect(list, new GOVSelectInRegion(GetRegionCode(), side == 0, true, true, false));
    VisitorListAppendSelect(list, new GOVSelectAnnotation(mask));
    // Combines the two selections before it, so it has to come after both. It leaves the
    // annotations that are of a wanted type and also lie on the chosen side of the region; without
    // it the fix would not be held to both conditions.
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kIntersection));
    // Removal wins if both fixes are on. For a move the side flag is the reverse of the one used
    // to select: side 0 selects with true and moves with false, which sends the annotations to the
    // opposite side.
    if (remove)
        VisitorListAppendRemove(list, GpetWithLogging(logging, new GOVRemoveAnnot));
    else
        VisitorListAppendChange(list,
                                GpetWithLogging(logging, new GOVMoveObjectsInOutBox(GetRegionCode(), side != 0, true)));
}

bool GpetAnnotationsTextType::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    // Strictness is judged by the annotation types alone; region, side and fixes play no part.
    return HasEveryFlagOf(*this, other, std::initializer_list<long>{kNotes, kComments, kFreeText});
}

bool GpetAnnotationsTextType::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return SameFlags(*this, other, std::initializer_list<long>{kNotes, kComments, kFreeText});
}

long GpetAnnotationsTextType::ImportFromLegacyProfile(GmProfile& profile) {
    // The first six old keys lie one above the new ones: old 28001 feeds kNotes, which is 28000
    // here, while old 28000 is the key of the check itself. The same number thus means different
    // things on the two sides of a pair. The last list holds the check key and all the old keys
    // read.
    return ImportAnnotationCheck(*this, profile, 28000,
                                 {{28001, kNotes},
                                  {28002, kComments},
                                  {28003, kFreeText},
                                  {28004, kInRegion},
                                  {28005, kAnnotationSide},
                                  {28006, kRegion},
                                  {28200, kTextRemove},
                                  {28201, kTextMove}},
                                 {28000, 28001, 28002, 28003, 28004, 28005, 28006, 28200, 28201});
}

void GpetAnnotationsTextType::DescribeSettings(GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(202610));
    for (const auto& line : kTextTypeLines)
        if (GetBoolParameter(line.first)) summary.checkLines.Add(GLngString(line.second));
    // Side and region text are fetched before the region test because the line for the move needs
    // them as well.
    const long side = GetLongParameter(kAnnotationSide);
    const GLngString region = GetRegionRelationText(GetRegionCode());
    if (GetBoolParameter(kInRegion)) {
        summary.checkLines.Add(GLngString(kSumInRegion));
        // A side other than 0 or 1 gets no line, which also keeps the index inside the two-element
        // array.
        if (side == 0 || side == 1) summary.checkLines.Add(GLngString(kSumAnnotationSide[side]));
        summary.checkLines.Add(region);
    }
    if (GetBoolParameter(kTextRemove)) summary.fixLines.Add(GLngString(kSumRemove));
    if (GetBoolParameter(kTextMove) && GetBoolParameter(kInRegion)) {
        GLngString line(kSumTextMove);
        // The move goes to the other side, hence 1 - side: for side 0 the text is number 202617,
        // for side 1 it is 202616. Any other side gives an empty string object.
        const GLngString opposite = side == 0 || side == 1 ? GLngString(kSumAnnotationSide[1 - side]) : GLngString();
        // Both parameters are added even when there is no text, as an empty string if need be, so
        // that the region text stays in second place.
        line.AddParam(opposite.GetID() ? opposite.GetText() : GString());
        line.AddParam(region.GetID() ? region.GetText() : GString());
        summary.fixLines.Add(line);
    }
}

// GpetAnnotationsOtherType ----------------------------------------------------------------

const GpetParameterTable& GpetAnnotationsOtherType::Parameters() const {
    // The rows follow the order of kOtherStoredFlags, with 28013 ahead of 28012, and end with the
    // removal flag.
    static const GpetParameterTable table(
        {GpetBoolRow(28006, false), GpetBoolRow(28007, false), GpetBoolRow(28008, false), GpetBoolRow(28009, false),
         GpetBoolRow(28013, false), GpetBoolRow(28012, false), GpetBoolRow(28010, false),
         GpetBoolRow(kOtherRemove, false)},
        GpetMissingKey::kKeep);
    return table;
}

long GpetAnnotationsOtherType::GetTypeMask() const {
    long mask = 0;
    // A flag can add several bits: with 28006 and 28008 set the mask covers screen, link, movie
    // and sound annotations.
    for (const auto& flag : kOtherFlags)
        if (GetBoolParameter(flag.first)) mask |= flag.second;
    return mask;
}

void GpetAnnotationsOtherType::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    const long mask = GetTypeMask();
    // The type mask is handed to the check itself, and no selection is put before it.
    if (mask != 0) VisitorListAppendCheck(list, GpetWithSeverity(*this, new GOVCheckAnnotationType(mask)));
}

void GpetAnnotationsOtherType::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    const long mask = GetTypeMask();
    // Removal needs both the switch and at least one type; with an empty mask there would be
    // nothing to select.
    if (!GetBoolParameter(kOtherRemove) || mask == 0) return;
    VisitorListAppendSelect(list, new GOVSelectAnnotation(mask));
    VisitorListAppendRemove(list, GpetWithLogging(logging, new GOVRemoveAnnot));
}

bool GpetAnnotationsOtherType::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return HasEveryFlagOf(*this, other, kOtherStoredFlags);
}

bool GpetAnnotationsOtherType::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    // The removal flag is not among these keys, so two items that differ only in their fix count
    // as equal.
    return SameFlags(*this, other, kOtherStoredFlags);
}

long GpetAnnotationsOtherType::ImportFromLegacyProfile(GmProfile& profile) {
    // There is no fixed distance between old and new keys here: old 28008 feeds 28006, but 34011
    // feeds 28013 and 34010 feeds 28012. Old 28012 belongs to 28010, so take care not to mix it up
    // with the new 28012.
    return ImportAnnotationCheck(*this, profile, 28007,
                                 {{28008, 28006},
                                  {28009, 28007},
                                  {28010, 28008},
                                  {28011, 28009},
                                  {34011, 28013},
                                  {34010, 28012},
                                  {28012, 28010},
                                  {28202, kOtherRemove}},
                                 {28007, 28008, 28009, 28010, 28011, 34011, 34010, 28012, 28202});
}

void GpetAnnotationsOtherType::DescribeSettings(GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(202610));
    // Lists the types in the order of kOtherStoredFlags, so the text numbers do not run in
    // sequence.
    const std::pair<long, int32_t> lines[] = {{28006, 202621}, {28007, 202622}, {28008, 202623}, {28009, 202624},
                                              {28013, 202640}, {28012, 202641}, {28010, 202625}};
    for (const auto& line : lines)
        if (GetBoolParameter(line.first)) summary.checkLines.Add(GLngString(line.second));
    if (GetBoolParameter(kOtherRemove)) summary.fixLines.Add(GLngString(kSumRemove));
}

// GpetAnnotationsPrintSetting -------------------------------------------------------------

const GpetParameterTable& GpetAnnotationsPrintSetting::Parameters() const {
    static const GpetParameterTable table(
        {GpetLongRow(kPrintReported, 0), GpetBoolRow(kPrintFixOn, false), GpetLongRow(kPrintFixKind, 0)},
        GpetMissingKey::kKeep);
    return table;
}

void GpetAnnotationsPrintSetting::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    // 0 reports annotations that print, any other value those that do not. Selection and check get
    // the same flag so that they look for the same annotations.
    const bool printed = GetLongParameter(kPrintReported) == 0;
    VisitorListAppendSelect(list, new GOVSelectAnnotationByPrint(printed));
    VisitorListAppendCheck(list, GpetWithSeverity(*this, new GOVCheckAnnotPrintSetting(printed)));
}

void GpetAnnotationsPrintSetting::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kPrintFixOn)) return;
    const long reported = GetLongParameter(kPrintReported);
    // Kind 0 removes the reported annotations and kind 1 switches their print setting. Any other
    // kind appends nothing, so the item then has no fix even though it is switched on.
    switch (GetLongParameter(kPrintFixKind)) {
        case 0:
            VisitorListAppendSelect(list, new GOVSelectAnnotationByPrint(reported == 0));
            VisitorListAppendRemove(list, GpetWithLogging(logging, new GOVRemoveAnnot));
            break;
        case 1:
            VisitorListAppendSelect(list, new GOVSelectAnnotationByPrint(reported == 0));
            // The new setting is the reverse of the selected one: reported 0 picks the printing
            // annotations and passes false, reported 1 picks the others and passes true.
            VisitorListAppendChange(list, GpetWithLogging(logging, new GOVChangeAnnotPrintSetting(reported != 0)));
            break;
        default:
            break;
    }
}

bool GpetAnnotationsPrintSetting::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    // The fix parameters are left out: two items that report the same annotations are equal
    // whatever they do about them.
    return GetLongParameter(kPrintReported) == other.GetLongParameter(kPrintReported);
}

long GpetAnnotationsPrintSetting::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, kAnnotationSection, 28013, {28013, 28014, 28203, 28204}, [&] {
        SetParameter(kPrintReported, GValue(GpetLegacyNumber(profile, 28014)));
        // The two old switches become one on/off flag and a kind. Old 28203 alone gives on with
        // kind 0, old 28204 alone gives on with kind 1, and neither gives off with kind 0.
        const bool remove = GpetLegacyNumber(profile, 28203) != 0;
        const bool change = GpetLegacyNumber(profile, 28204) != 0;
        // Both fixes asked for at once is contradictory: no fix.
        SetParameter(kPrintFixOn, GValue((remove || change) && !(remove && change)));
        SetParameter(kPrintFixKind, GValue(change && !remove ? 1L : 0L));
    });
}

void GpetAnnotationsPrintSetting::DescribeSettings(GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(202627));
    const long reported = GetLongParameter(kPrintReported);
    GpetAddChoiceLine(summary.checkLines, reported, {202628, 202629});
    if (!GetBoolParameter(kPrintFixOn)) return;
    const long kind = GetLongParameter(kPrintFixKind);
    if (kind == 0) summary.fixLines.Add(GLngString(202652));
    // The text names the result of the change, so it depends on what is reported: 202657 for 0 and
    // 202656 for 1. Any other value adds an empty string object.
    if (kind == 1)
        summary.fixLines.Add(reported == 0 ? GLngString(202657) : reported == 1 ? GLngString(202656) : GLngString());
}

// GpetAnnotationsHyperlink ----------------------------------------------------------------

const GpetParameterTable& GpetAnnotationsHyperlink::Parameters() const {
    static const GpetParameterTable table({GpetBoolRow(kLinkRemove, false)}, GpetMissingKey::kKeep);
    return table;
}

void GpetAnnotationsHyperlink::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    VisitorListAppendCheck(list, GpetWithSeverity(*this, new GOVCheckExternalLink(kExternalLinks)));
}

void GpetAnnotationsHyperlink::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kLinkRemove)) return;
    VisitorListAppendSelect(list, new GOVSelectExtLinkAnnot(kExternalLinks));
    // The context is set just before the removal and reset right after it, so that it applies to
    // this removal and not to visitors appended later.
    VisitorListAppendSetReportContext(list, new GOVSetReportContext(kExternalLinkContext));
    VisitorListAppendRemove(list, GpetWithLogging(logging, new GOVRemoveAnnot));
    VisitorListAppendResetReportContext(list, new GOVResetReportContext);
}

long GpetAnnotationsHyperlink::ImportFromLegacyProfile(GmProfile& profile) {
    return ImportAnnotationCheck(*this, profile, 28015, {{28205, kLinkRemove}}, {28015, 28205});
}

void GpetAnnotationsHyperlink::DescribeSettings(GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(202632));
    if (GetBoolParameter(kLinkRemove)) summary.fixLines.Add(GLngString(kSumLinkRemove));
}

// GpetAnnotationInPrintableArea -------------------------------------------------------------

const GpetParameterTable& GpetAnnotationInPrintableArea::Parameters() const {
    // The fix is off at first, but its kind is preset to 1, so switching it on without choosing a
    // kind moves the annotations.
    static const GpetParameterTable table({GpetBoolRow(kAreaFixOn, false), GpetLongRow(kAreaFixKind, 1)},
                                          GpetMissingKey::kKeep);
    return table;
}

void GpetAnnotationInPrintableArea::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    VisitorListAppendSelect(list, new GOVSelectAnnotation(kPrintableAreaMask));
    VisitorListAppendCheck(list, GpetWithSeverity(*this, new GOVCheckAnnotInArea(GOVCheckAnnotInArea::kPrintingArea)));
}

void GpetAnnotationInPrintableArea::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kAreaFixOn)) return;
    VisitorListAppendSelect(list, new GOVSelectAnnotation(kPrintableAreaMask));
    // Held in a unique_ptr because it must be switched to the printing area before the list takes
    // it over; after the move the local pointer is empty.
    auto region = std::make_unique<GOVSelectInRegion>(kPrintableAreaRegion, true, true, true, false);
    region->SetPrintingArea();
    VisitorListAppendSelect(list, std::move(region));
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kIntersection));
    // 0 removes and any other kind moves. The move passes false where the selection passed true,
    // and it is set to the printing area as well, so that both work with the same area.
    if (GetLongParameter(kAreaFixKind) != 0) {
        auto* move = new GOVMoveObjectsInOutBox(kPrintableAreaRegion, false, true);
        move->SetPrintingArea();
        VisitorListAppendChange(list, GpetWithLogging(logging, move));
    } else {
        VisitorListAppendRemove(list, GpetWithLogging(logging, new GOVDefaultRemove(false)));
    }
}

namespace {
long Severity(const GpetProfileItem& item) {
    return item.GetLongParameter(kSeverityKey);
}

// Whether the profile makes up for the printable-area item with its annotation and
// form-field items.
bool HasEquivalentSetup(const GmProfile& profile) {
    // The helpers take a non-const pointer while the comparisons have const profiles. The cast
    // relies on the helpers just reading, as the profile behind the reference may really be const.
    auto* p = const_cast<GmProfile*>(&profile);
    // The severity is asked for only once the setup has been found.
    return IsPrintableAreaAnnotationSetup(p) && GetPrintableAreaAnnotationSeverity(p) == 1;
}
}  // namespace

bool GpetAnnotationInPrintableArea::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile& thisProfile,
                                                        const GmProfile&) {
    // If the other item's severity is not 1 there is nothing to live up to, and if this one's is 1
    // it already does. What remains is 1 there and, say, 2 here: then this profile has to reach
    // the same through its other items.
    if (Severity(other) != 1 || Severity(*this) == 1) return true;
    return HasEquivalentSetup(thisProfile);
}

bool GpetAnnotationInPrintableArea::IsEqualTo(const GpetProfileItem& other, const GmProfile& thisProfile,
                                              const GmProfile& otherProfile) {
    const bool mine = Severity(*this) == 1, theirs = Severity(other) == 1;
    // Just being 1 or not is compared, so severities 2 and 3 count as equal.
    if (mine == theirs) return true;
    // The profile whose item lacks severity 1 has to make up for it. With 2 here and 1 in the
    // other item this profile is examined, and the other way round the other one.
    return theirs ? HasEquivalentSetup(thisProfile) : HasEquivalentSetup(otherProfile);
}

long GpetAnnotationInPrintableArea::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportLegacyValueWithFix(*this, profile, 1028, 31018, kAreaFixKind, 31212, kAreaFixOn, 31211);
}

void GpetAnnotationInPrintableArea::DescribeSettings(GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(202851));
    // The fix is described under the same switch that lets CreateFixVisitors append it.
    if (!GetBoolParameter(kAreaFixOn)) return;
    const long kind = GetLongParameter(kAreaFixKind);
    if (kind == 0) summary.fixLines.Add(GLngString(202858));
    if (kind == 1) summary.fixLines.Add(GLngString(202859));
}
