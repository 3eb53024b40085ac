/*
 * Translates the annotation and action keys of a profile into runs of visitors, where a selection
 * comes first and the check, removal or change that uses it follows. Annotation types are held as
 * bits in two groups, which share one visitor unless the first group needs a selection or warning
 * level of its own. Action visitors are gathered in a scratch list first, so that one selection
 * serves them all and none is added when nothing is wanted. The fix functions add nothing while
 * fixes are off; the checks do not depend on that.
 */
#include "GpetAnnotationBuilders.h"

#include <memory>

#include "GContainers.h"
#include "GOVAnnotationVisitors.h"
#include "GOVOtherObjectVisitors.h"
#include "GOVReportContext.h"
#include "GOVSelectInRegion.h"
#include "GOVSelectOperators.h"
#include "GpetLegacyBuilderPattern.h"
#include "GpetVisitorList.h"

namespace {

// Both action functions test this category themselves, so they add nothing when called with it
// off. The annotation functions leave their category test to the caller.
constexpr long kActionCategory = 1026;
// External links of every kind: web addresses, launched files and other documents.
constexpr long kAnnotationExternalLinks = 7;
constexpr long kAnnotationLinkContext = 4308230;

struct AnnotationTypeKey {
    long key;
    long bits;
};

// The first type group (gate 28000) and the second (gate 28007).
const AnnotationTypeKey kFirstAnnotationTypes[] = {{28001, 0x1}, {28002, 0x395FF0}, {28003, 0x2}};
// No bit here also occurs in the first group, so the two masks can be merged without one type
// switching on another.
const AnnotationTypeKey kSecondAnnotationTypes[] = {{28008, 0x100000C}, {28009, 0x8000},   {28010, 0x20000},
                                                    {28011, 0x2000},    {34010, 0x800000}, {34011, 0x400000},
                                                    {28012, 0x40000000}};

template <size_t N>
long AnnotationTypeMask(const GmProfile& profile, const AnnotationTypeKey (&keys)[N]) {
    // Keys that are on add their bits: 28001 and 28003 give 0x1 | 0x2 = 0x3. A result of 0 means
    // no type is chosen, and callers then add no type visitor.
    long mask = 0;
    for (const AnnotationTypeKey& type : keys)
        if (GetLegacyFlag(profile, type.key)) mask |= type.bits;
    return mask;
}

void AnnotationOperator(GpetVisitorList& list, GOVSelectOperator::Operation operation) {
    VisitorListAppendSelect(list, new GOVSelectOperator(operation));
}

template <class Visitor>
void AnnotationAppendCheck(GpetVisitorList& list, const GmProfile& profile, long checkKey,
                           std::unique_ptr<Visitor> check) {
    // The level must be set before the move, which leaves the pointer empty. The fix helpers below
    // set logging first for the same reason.
    SetLegacyCheckLevel(*check, profile, checkKey);
    VisitorListAppendCheck(list, std::move(check));
}

void AnnotationAppendRemove(GpetVisitorList& list, const GmProfile& profile) {
    auto remove = std::make_unique<GOVRemoveAnnot>();
    SetLegacyFixLogging(*remove, profile);
    VisitorListAppendRemove(list, std::move(remove));
}

void ActionScratchFix(GpetVisitorList& scratch, const GmProfile& profile, std::unique_ptr<GOVDefaultChange> fix) {
    SetLegacyFixLogging(*fix, profile);
    VisitorListAppendChange(scratch, std::move(fix));
}

}  // namespace

void AddAnnotationFixes(GpetVisitorList& fixes, const GmProfile& profile) {
    if (!AreLegacyFixesOn(profile)) return;
    // Carries the first group's types over to the second group's removal when they were not dealt
    // with on their own.
    long mask = 0;

    if (GetLegacyFlag(profile, 28000)) {
        const bool remove = GetLegacyFlag(profile, 28200);
        const bool inBox = GetLegacyFlag(profile, 28004);
        // Moving needs the box, so 28201 without 28004 does nothing. Removal needs no box and wins
        // when both fix keys are on.
        if (remove || (inBox && GetLegacyFlag(profile, 28201))) {
            mask = AnnotationTypeMask(profile, kFirstAnnotationTypes);
            if (mask != 0 && inBox) {
                const long box = GetLegacyPageBox(profile, 28006);
                const bool side = GetLegacyInt(profile, 28005) != 0;
                // The region selection takes the opposite flag of the move below: a 28005 of 0
                // selects with true and moves with false. AddAnnotationChecks derives the same
                // selection flag.
                VisitorListAppendSelect(fixes, new GOVSelectInRegion(box, !side, true, true, false));
                VisitorListAppendSelect(fixes, new GOVSelectAnnotation(mask));
                // Combines the region and type selections just added, so it has to follow both;
                // only annotations found by both are then touched.
                AnnotationOperator(fixes, GOVSelectOperator::kIntersection);
                if (remove) {
                    AnnotationAppendRemove(fixes, profile);
                } else {
                    auto move = std::make_unique<GOVMoveObjectsInOutBox>(box, side, true);
                    SetLegacyFixLogging(*move, profile);
                    VisitorListAppendChange(fixes, std::move(move));
                }
                // These types are done; left in the mask, they would be removed again below
                // without regard to the box.
                mask = 0;
            }
            // Without the box the first group's types go with the second group's removal.
        }
    }

    if (GetLegacyFlag(profile, 28007) && GetLegacyFlag(profile, 28202))
        mask |= AnnotationTypeMask(profile, kSecondAnnotationTypes);
    // One removal serves both groups: 0x1 from the first and 0x100000C from the second select with
    // 0x100000D.
    if (mask != 0) {
        VisitorListAppendSelect(fixes, new GOVSelectAnnotation(mask));
        AnnotationAppendRemove(fixes, profile);
    }

    if (GetLegacyFlag(profile, 28013)) {
        const bool printing = GetLegacyInt(profile, 28014) == 0;
        // Removal takes precedence over changing the setting. The change writes the opposite of
        // what was selected, so annotations picked as printing are set to not printing and the
        // other way round.
        if (GetLegacyFlag(profile, 28203)) {
            VisitorListAppendSelect(fixes, new GOVSelectAnnotationByPrint(printing));
            AnnotationAppendRemove(fixes, profile);
        } else if (GetLegacyFlag(profile, 28204)) {
            VisitorListAppendSelect(fixes, new GOVSelectAnnotationByPrint(printing));
            auto change = std::make_unique<GOVChangeAnnotPrintSetting>(!printing);
            SetLegacyFixLogging(*change, profile);
            VisitorListAppendChange(fixes, std::move(change));
        }
    }

    if (GetLegacyFlag(profile, 28015) && GetLegacyFlag(profile, 28205)) {
        VisitorListAppendSelect(fixes, new GOVSelectExtLinkAnnot(kAnnotationExternalLinks));
        // The context is set ahead of the removal and reset right after it, so that it covers this
        // removal and no later visitor.
        VisitorListAppendSetReportContext(fixes, new GOVSetReportContext(kAnnotationLinkContext));
        AnnotationAppendRemove(fixes, profile);
        VisitorListAppendResetReportContext(fixes, new GOVResetReportContext());
    }
}

void AddAnnotationChecks(GpetVisitorList& checks, const GmProfile& profile) {
    long mask = 0;
    if (GetLegacyFlag(profile, 28000)) {
        mask = AnnotationTypeMask(profile, kFirstAnnotationTypes);
        const bool inBox = GetLegacyFlag(profile, 28004);
        // The first group is reported on its own when it is bound to the box or its findings
        // weigh differently from the second group's; otherwise the second group's check
        // reports its types too.
        if (mask != 0 && (inBox || GetLegacyWarningLevel(profile, 28007) != GetLegacyWarningLevel(profile, 28000))) {
            // With the box, the region selection replaces the selection of everything. The finding
            // is filed under 28000, and clearing the mask keeps the second check from reporting it
            // twice.
            if (inBox)
                VisitorListAppendSelect(
                    checks, new GOVSelectInRegion(GetLegacyPageBox(profile, 28006), GetLegacyInt(profile, 28005) == 0,
                                                  true, true, false));
            else
                AnnotationOperator(checks, GOVSelectOperator::kNewSelectionOfAll);
            AnnotationAppendCheck(checks, profile, 28000, std::make_unique<GOVCheckAnnotationType>(mask));
            mask = 0;
        }
    }
    if (GetLegacyFlag(profile, 28007)) mask |= AnnotationTypeMask(profile, kSecondAnnotationTypes);
    // May hold first-group types even when 28007 is off. They are then reported under 28007, which
    // is possible because both keys have the same warning level in that case.
    if (mask != 0) {
        AnnotationOperator(checks, GOVSelectOperator::kNewSelectionOfAll);
        AnnotationAppendCheck(checks, profile, 28007, std::make_unique<GOVCheckAnnotationType>(mask));
    }

    if (GetLegacyFlag(profile, 28013)) {
        const bool printing = GetLegacyInt(profile, 28014) == 0;
        VisitorListAppendSelect(checks, new GOVSelectAnnotationByPrint(printing));
        AnnotationAppendCheck(checks, profile, 28013, std::make_unique<GOVCheckAnnotPrintSetting>(printing));
    }
    if (GetLegacyFlag(profile, 28015)) {
        AnnotationOperator(checks, GOVSelectOperator::kNewSelectionOfAll);
        AnnotationAppendCheck(checks, profile, 28015, std::make_unique<GOVCheckExternalLink>(kAnnotationExternalLinks));
    }
}

void AddActionFixes(GpetVisitorList& fixes, const GmProfile& profile) {
    if (!GetLegacyFlag(profile, kActionCategory) || !AreLegacyFixesOn(profile)) return;
    // A fix is made only when the check key and its fix key are both on; a fix key alone has no
    // effect.
    auto wanted = [&](long checkKey, long fixKey) {
        return GetLegacyFlag(profile, checkKey) && GetLegacyFlag(profile, fixKey);
    };
    GpetVisitorList scratch;
    if (wanted(29000, 29200)) ActionScratchFix(scratch, profile, std::make_unique<GOVRemoveFormFields>());
    // Three kinds of removal share one visitor: with the key pairs of 29001 and 29003 on, it gets
    // kThumbnails | kArticleThreads.
    long metaInfo = 0;
    if (wanted(29001, 29201)) metaInfo |= GOVChangeRemoveMetaInfo::kThumbnails;
    if (wanted(29002, 29202)) metaInfo |= GOVChangeRemoveMetaInfo::kBookmarks;
    if (wanted(29003, 29203)) metaInfo |= GOVChangeRemoveMetaInfo::kArticleThreads;
    if (metaInfo != 0) ActionScratchFix(scratch, profile, std::make_unique<GOVChangeRemoveMetaInfo>(metaInfo));
    if (wanted(29004, 29204)) ActionScratchFix(scratch, profile, std::make_unique<GOVChangeRemoveUnusedDests>());
    if (wanted(29005, 29205)) ActionScratchFix(scratch, profile, std::make_unique<GOVRemoveMarkedContent>());
    if (wanted(31012, 31207)) ActionScratchFix(scratch, profile, std::make_unique<GOVChangeRemoveJavascript>());
    if (wanted(31017, 31210)) ActionScratchFix(scratch, profile, std::make_unique<GOVChangeRemoveActions>());
    // Leaving here keeps a selection without any following fix out of the list.
    if (VisitorListGetCount(scratch) == 0) return;
    AnnotationOperator(fixes, GOVSelectOperator::kNewSelectionOfAll);
    // The fix list takes the scratch visitors themselves.
    VisitorListAppendTable(fixes, VisitorListRelease(scratch));
}

void AddActionChecks(GpetVisitorList& checks, const GmProfile& profile) {
    if (!GetLegacyFlag(profile, kActionCategory)) return;
    GpetVisitorList scratch;
    // The position of a key is also the number passed to GOVCheckMetaData, so 29002 is checked as
    // 2. Reordering the array would attach findings to the wrong key.
    static const long kMetaDataKeys[] = {29000, 29001, 29002, 29003};
    for (long what = 0; what < 4; ++what)
        if (GetLegacyFlag(profile, kMetaDataKeys[what]))
            AnnotationAppendCheck(scratch, profile, kMetaDataKeys[what], std::make_unique<GOVCheckMetaData>(what));
    if (GetLegacyFlag(profile, 29004))
        AnnotationAppendCheck(scratch, profile, 29004, std::make_unique<GOVCheckUnusedDests>());
    // Continues the numbering of the loop with 4, but stands apart because 29004 in between uses a
    // different check class.
    if (GetLegacyFlag(profile, 29005))
        AnnotationAppendCheck(scratch, profile, 29005, std::make_unique<GOVCheckMetaData>(4));
    if (GetLegacyFlag(profile, 31012))
        AnnotationAppendCheck(scratch, profile, 31012, std::make_unique<GOVCheckJavascript>());
    if (GetLegacyFlag(profile, 31017)) {
        const GTable<GOActionTypes::Type> noTypes;
        AnnotationAppendCheck(scratch, profile, 31017, std::make_unique<GOVCheckActions>(noTypes));
    }
    if (VisitorListGetCount(scratch) == 0) return;
    AnnotationOperator(checks, GOVSelectOperator::kNewSelectionOfAll);
    // Copies are added here, unlike in AddActionFixes; the scratch list keeps its own visitors and
    // frees them when it goes out of scope.
    VisitorListAppendClones(checks, scratch);
}
