/*
 * Builds fixes and checks for spot colours: their use, naming, alternate colour space and number,
 * and the remapping of individually named spots. Two builders serve the general settings and two
 * serve a fixed number of remap slots whose keys are computed from the slot number. Fixes need the
 * general switch, the check key and the fix key. A selection in the list applies to the visitors
 * that follow it until another replaces it, so the order of appends decides which objects a
 * visitor sees.
 */
#include "GpetSpotColorBuilders.h"

#include <memory>
#include <vector>

#include "GBuffer.h"
#include "GContainers.h"
#include "GEncoding.h"
#include "GOColor.h"
#include "GOVChangeColorRemap.h"
#include "GOVCheckColorType.h"
#include "GOVCheckNumSeparations.h"
#include "GOVColorRemapData.h"
#include "GOVReportContext.h"
#include "GOVSelectInRegion.h"
#include "GOVSpotColorVisitors.h"
#include "GOVSpotNameVisitors.h"
#include "GStringSupport.h"
#include "GmProfile.h"
#include "GpetLegacyBuilderPattern.h"
#include "GpetLegacySelections.h"
#include "GpetVersion2Driver.h"

namespace {
// Number of remap slots in a profile. The key arithmetic in ScSlotKeys assumes no more keys than
// this, so raising it reads further keys.
constexpr long kSpotSlots = 4;

std::unique_ptr<GOVSelectInRegion> ScRegionOfKey(const GmProfile& profile, long key) {
    return std::make_unique<GOVSelectInRegion>(GetLegacyPageBox(profile, key), true, true, false, false);
}

// The region of a key when the flag key is on, else a new selection of everything.
void ScAppendRegionOrAll(GpetVisitorList& list, const GmProfile& profile, long flagKey, long regionKey) {
    // The region key counts only while its flag is on; a box left in it has no effect otherwise.
    if (GetLegacyFlag(profile, flagKey))
        VisitorListAppend(list, ScRegionOfKey(profile, regionKey));
    else
        AppendLegacyOperator(list, GOVSelectOperator::kNewSelectionOfAll);
}

// The report context of the all-spot-colours check follows its region key.
long ScAllSpotsContext(long regionCode) {
    // Region codes 0 to 4 have consecutive contexts, so code 3 gives 4309743. Codes outside the
    // range, such as -1 or 5, fall back to the context of code 0 and do not mark the profile
    // invalid.
    return regionCode >= 0 && regionCode <= 4 ? 4309740 + regionCode : 4309740;
}

// The relation the separation count must hold: the negation of the profile's comparison.
long ScSeparationRelation(long comparison) {
    if (comparison < 0 || comparison > 5) {
        MarkLegacyProfileInvalid();
        return 2;
    }
    // Opposite comparisons sit at mirrored codes, so subtracting from 5 swaps 0 with 5, 1 with 4
    // and 2 with 3. The range test above keeps the result between 0 and 5.
    return 5 - comparison;
}

// The separation names left out of the count: key 12013 and its continuation keys 12018 on,
// comma-separated, each name trimmed and given as UTF-8 bytes.
GTable<GBuffer> ScSeparationNames(const GmProfile& profile) {
    GTable<GBuffer> names;
    GString text = profile.GetString(12013);
    text.Trim();
    // Reading stops at the first empty value, so a name stored after a gap is not found. If 12013
    // holds two names, 12018 holds one and 12019 is empty, the table gets three names. An empty
    // 12013 gives an empty table.
    for (long next = 12018; !text.IsEmpty(); ++next) {
        // Each key's text is split on its own, so a name cannot run over from one key into the
        // next. The piece is a copy because trimming changes it.
        for (GString piece : GStringSupport::SeparatedStringToStringTable(text))
            names.Add(piece.Trim().GetBuffer(GUTF8Encoding::GetInstance()));
        text = profile.GetString(next);
    }
    return names;
}

struct ScSlot {
    // Key numbers, not values. The member values is the first of four consecutive keys that hold
    // the colour components.
    long check, name, fix, mode, values, detail, newName;
};

ScSlot ScSlotKeys(long k) {
    // Check and name keys advance by 2 per slot, fix keys by 8. Slot 2 has check 15004, name
    // 15005, fix 15216, mode 15217, values 15218 to 15221, detail 15222 and new name 15223. The
    // order must match the fields of ScSlot.
    return {15000 + 2 * k, 15001 + 2 * k, 15200 + 8 * k, 15201 + 8 * k, 15202 + 8 * k, 15206 + 8 * k, 15207 + 8 * k};
}

}  // namespace

void AddSpotColorFixes(GpetVisitorList& fixes, GmProfile* profile) {
    if (!profile || !AreLegacyFixesOn(*profile)) return;
    const GmProfile& p = *profile;
    const bool logging = IsLegacyFixLoggingOn(p);

    // Each fix below brings its own selection, so any of them can be off without affecting the
    // others.
    if (GetLegacyFlag(p, 12003) && GetLegacyFlag(p, 12201)) {
        VisitorListAppend(fixes, ScRegionOfKey(p, 12004));
        AppendLegacyFix(fixes,
                        std::make_unique<GOVChangeRemapSpot>(GString("All"), 0, 0.0, 0.0, 0.0, 1.0, GString(), false),
                        logging);
    }
    if (GetLegacyFlag(p, 12000) && GetLegacyFlag(p, 12200)) {
        ScAppendRegionOrAll(fixes, p, 12001, 12002);
        // A single rule: from any Separation colour space to DeviceCMYK. The flags set to false
        // keep the special names and the process colours out of the conversion; the name All has
        // its own fix above.
        auto entry = std::make_unique<GOVColorRemapData>();
        entry->SetFrom(GOVColorRemapData::kFromColorSpace);
        entry->SetFromSpace(GOVColorRemapData::kSeparation);
        entry->SetTo(GOVColorRemapData::kToColorSpace);
        entry->SetToSpace(GOVColorRemapData::kDeviceCMYK);
        entry->SetIncludeAll(false);
        entry->SetIncludeNone(false);
        entry->SetIncludeProcess(false);
        GTable<GOVColorRemapData*> table;
        table.Add(entry.get());
        AppendLegacyFix(fixes,
                        std::make_unique<GOVChangeColorRemap>(table, GOVChangeColorRemap::kConvertContentAndImages),
                        logging);
    }
    if (GetLegacyFlag(p, 12005) && GetLegacyFlag(p, 12202)) {
        AppendLegacyOperator(fixes, GOVSelectOperator::kNewSelectionOfAll);
        // The suffix setting 40100 is read here and in the check of AddSpotColorChecks, so both
        // follow the same convention.
        AppendLegacyFix(fixes, std::make_unique<GOVChangeSpotSuffix>(GetLegacyInt(p, 40100)), logging);
    }
    if (GetLegacyFlag(p, 12017) && GetLegacyFlag(p, 12203)) {
        AppendLegacyOperator(fixes, GOVSelectOperator::kNewSelectionOfAll);
        AppendLegacyFix(fixes, std::make_unique<GOVChangeConvertAltToCMYK>(true), logging);
    }
}

void AddSpotColorChecks(GpetVisitorList& checks, GmProfile* profile) {
    if (!profile) return;
    const GmProfile& p = *profile;

    if (GetLegacyFlag(p, 12003)) {
        VisitorListAppend(checks, ScRegionOfKey(p, 12004));
        // The same key gives the region and the report context. The context is set before the
        // check and reset after it, so the later checks don't report under it.
        VisitorListAppend(checks, std::make_unique<GOVSetReportContext>(ScAllSpotsContext(GetLegacyInt(p, 12004))));
        auto check = std::make_unique<GOVCheckSpotByName>(GString(GOColorSpaceSupport::All),
                                                          GOVSelectSpotColor::kExactName, false);
        SetLegacyCheckLevel(*check, p, 12003);
        VisitorListAppend(checks, std::move(check));
        VisitorListAppend(checks, std::make_unique<GOVResetReportContext>());
    }
    // Starts a selection of its own and therefore isn't limited to the region of the previous
    // check.
    if (GetLegacyFlag(p, 12000)) {
        ScAppendRegionOrAll(checks, p, 12001, 12002);
        auto check = std::make_unique<GOVCheckColorType>(2, GOVCheckColorType::kSeparation, true, true);
        SetLegacyCheckLevel(*check, p, 12000);
        VisitorListAppend(checks, std::move(check));
    }
    // The checks below share one selection, whether or not any of them is on.
    AppendLegacyOperator(checks, GOVSelectOperator::kNewSelectionOfAll);
    if (GetLegacyFlag(p, 12005)) {
        auto check = std::make_unique<GOVCheckSpotSuffix>(GetLegacyInt(p, 40100));
        SetLegacyCheckLevel(*check, p, 12005);
        VisitorListAppend(checks, std::move(check));
    }
    if (GetLegacyFlag(p, 12016)) {
        auto check = std::make_unique<GOVCheckSpotAmbiguity>(false);
        SetLegacyCheckLevel(*check, p, 12016);
        VisitorListAppend(checks, std::move(check));
    }
    if (GetLegacyFlag(p, 12017)) {
        auto check = std::make_unique<GOVCheckSpotAltSpace>();
        SetLegacyCheckLevel(*check, p, 12017);
        VisitorListAppend(checks, std::move(check));
    }
    if (GetLegacyFlag(p, 12007)) {
        // Replaces the shared selection by a region when 12014 is on. This check has to stay last:
        // a check appended after it would see only that region.
        if (GetLegacyFlag(p, 12014)) VisitorListAppend(checks, ScRegionOfKey(p, 12015));
        // An unknown comparison marks the profile invalid but still gives a relation, so the check
        // is built all the same.
        const long relation = ScSeparationRelation(GetLegacyInt(p, 12008));
        auto check = std::make_unique<GOVCheckNumSeparations>(relation, GetLegacyInt(p, 12009), GetLegacyFlag(p, 12010),
                                                              GetLegacyFlag(p, 38015), GetLegacyFlag(p, 12011),
                                                              GetLegacyFlag(p, 12012), ScSeparationNames(p), false);
        SetLegacyCheckLevel(*check, p, 12007);
        VisitorListAppend(checks, std::move(check));
    }
}

void AddSpotRemapFixes(GpetVisitorList& fixes, GmProfile* profile) {
    if (!profile || !AreLegacyFixesOn(*profile)) return;
    const GmProfile& p = *profile;
    const bool logging = IsLegacyFixLoggingOn(p);
    // Collected first, so that the selection is appended only if at least one slot is in use and
    // then just once for all of them.
    std::vector<std::unique_ptr<GOVChangeRemapSpot>> remaps;
    for (long k = 0; k < kSpotSlots; ++k) {
        const ScSlot slot = ScSlotKeys(k);
        if (!GetLegacyFlag(p, slot.check) || !GetLegacyFlag(p, slot.fix)) continue;
        // The result is 1 unless the mode key holds 1. In that case the detail flag decides: on
        // gives 3, off gives 2.
        long mode = 1;
        if (GetLegacyInt(p, slot.mode) == 1) mode = GetLegacyFlag(p, slot.detail) ? 3 : 2;
        auto fix = std::make_unique<GOVChangeRemapSpot>(
            p.GetString(slot.name), mode, GetLegacyReal(p, slot.values), GetLegacyReal(p, slot.values + 1),
            GetLegacyReal(p, slot.values + 2), GetLegacyReal(p, slot.values + 3), p.GetString(slot.newName), false);
        fix->SetLogging(logging);
        remaps.push_back(std::move(fix));
    }
    if (remaps.empty()) return;
    AppendLegacyOperator(fixes, GOVSelectOperator::kNewSelectionOfAll);
    for (auto& fix : remaps) VisitorListAppend(fixes, std::move(fix));
}

void AddSpotRemapChecks(GpetVisitorList& checks, GmProfile* profile) {
    if (!profile) return;
    const GmProfile& p = *profile;
    // As with the fixes, the checks are gathered first; with no slot on, the check list stays
    // untouched.
    GpetVisitorList scratch;
    for (long k = 0; k < kSpotSlots; ++k) {
        const ScSlot slot = ScSlotKeys(k);
        if (!GetLegacyFlag(p, slot.check)) continue;
        // The name is matched exactly and comes from the key the remap fix reads, so both concern
        // the same spot colour. The check needs only the slot's check key, not its fix key.
        auto check =
            std::make_unique<GOVCheckSpotByName>(p.GetString(slot.name), GOVSelectSpotColor::kExactName, false);
        SetLegacyCheckLevel(*check, p, slot.check);
        VisitorListAppend(scratch, std::move(check));
    }
    if (VisitorListGetCount(scratch) == 0) return;
    AppendLegacyOperator(checks, GOVSelectOperator::kNewSelectionOfAll);
    VisitorListAppendClones(checks, scratch);
}
