/*
 * Translates the colour keys of a profile into visitors on the caller's check and fix lists. The
 * two fix builders return early while fixes are off, and gather remap entries in a local table
 * that is emptied into a visitor after each group, so one table serves the whole function. Fixes
 * are appended in working order, since later remaps act on what earlier ones produced. The two
 * check builders write a selection of all ahead of their checks.
 */
#include "GpetColorConversionBuilders.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GADoc.h"
#include "GBuffer.h"
#include "GContainers.h"
#include "GOColor.h"
#include "GOObjectFactory.h"
#include "GOVChangeColorRemap.h"
#include "GOVCheckColorType.h"
#include "GOVColorManagementSettings.h"
#include "GOVColorRemapData.h"
#include "GOVConvertColorVisitors.h"
#include "GOVInkCoverage.h"
#include "GOVReportContext.h"
#include "GOVSelectInRegion.h"
#include "GmProfile.h"
#include "GpetLegacyBuilderPattern.h"
#include "GpetLegacySelections.h"
#include "GpetVersion2Driver.h"

namespace {
using Remap = GOVColorRemapData;

// A builder-local table of remap entries; whatever it still holds is deleted with it.
struct CcRemapTable {
    CcRemapTable() = default;
    // The table owns its entries through raw pointers, so a copy would delete them a second time.
    CcRemapTable(const CcRemapTable&) = delete;
    CcRemapTable& operator=(const CcRemapTable&) = delete;
    ~CcRemapTable() { Clear(); }
    void Clear() {
        for (size_t i = 0; i < entries.GetCount(); ++i) delete entries[i];
        entries.Clear();
    }
    // A new entry at the end, set up by the caller.
    Remap& Add() {
        auto entry = std::make_unique<Remap>();
        entries.Add(entry.get());
        return *entry.release();
    }
    // Sets the source side alone. The target side stays as a new entry has it until the caller
    // sets it on the returned reference.
    Remap& Space(long from) {
        Remap& e = Add();
        e.SetFrom(Remap::kFromColorSpace);
        e.SetFromSpace(from);
        return e;
    }
    Remap& SpaceToSpace(long from, long to) {
        Remap& e = Space(from);
        e.SetTo(Remap::kToColorSpace);
        e.SetToSpace(to);
        return e;
    }
    Remap& Special(long special) {
        Remap& e = Add();
        e.SetFrom(Remap::kFromSpecial);
        e.SetSpecial(special);
        e.SetSpecialColorRangeIncludesICC(true);
        return e;
    }
    GTable<GOVColorRemapData*> entries;
};

GOColorSpec CcBlackCMYK() {
    return GOColorSpec(GOObjectFactory::GetDeviceCMYKSpace(), GOCMYKValue(0, 0, 0, 1));
}
GOColorSpec CcBlackGray() {
    return GOColorSpec(GOObjectFactory::GetDeviceGraySpace(), GOTintValue(0));
}
// A separation made in the scratch document, the stopover of the impure-grey fix on the way to
// device CMYK. Its last four numbers match those of CcBlackCMYK.
GOColorSpec CcTempGray() {
    const std::string name = "Temp Gray";
    return GOColorSpec(GOObjectFactory::CreateSeparationSpace(GAScratchDoc::GetInstance(),
                                                              GBuffer(name.data(), name.size()), 0, 0, 0, 1));
}

// A new selection and a remap over the table closed by an end entry; the table is left
// empty. An empty table appends nothing.
void CcFlush(CcRemapTable& table, GpetVisitorList& fixes, bool logging) {
    AddLegacyColorRemapFix(table.entries, fixes, logging);
}

// A remap with convert state 2 over the table (no end entry), whose entries go right after.
void CcAppendRemap(CcRemapTable& table, GpetVisitorList& fixes, bool logging) {
    // The table deletes its entries right after this while the visitor lives on in the list, so
    // the visitor must not depend on pointers still held there.
    auto remap = std::make_unique<GOVChangeColorRemap>(table.entries, GOVChangeColorRemap::kConvertContentAndImages);
    remap->SetLogging(logging);
    table.Clear();
    VisitorListAppend(fixes, std::move(remap));
}

std::unique_ptr<GOVCheckColorType> CcColorType(const GmProfile& profile, long checkKey, long scope, long kind) {
    auto check = std::make_unique<GOVCheckColorType>(scope, kind, true, true);
    SetLegacyCheckLevel(*check, profile, checkKey);
    return check;
}

// Fixes ask for the check's key together with the fix's key. The two are not a fixed distance
// apart (11000 goes with 11200, but 11011 with 11205), so both are passed.
bool CcBoth(const GmProfile& profile, long a, long b) {
    return GetLegacyFlag(profile, a) && GetLegacyFlag(profile, b);
}

// The ink-coverage check of key 11004 into the scratch list.
void CcAddInkCoverage(GpetVisitorList& scratch, const GmProfile& profile) {
    constexpr long kCheckKey = 11004;
    const bool useBox = GetLegacyFlag(profile, 11006);
    // Key 11007 counts just when 11006 is on. Otherwise case 1 hands box 1 to its check, and case
    // 0 adds no region selection.
    const long box = useBox ? GetLegacyPageBox(profile, 11007) : 1;
    const long limit = GetLegacyInt(profile, 11005);
    switch (GetLegacyInt(profile, 40101)) {
        case 1: {
            auto check = std::make_unique<GOVCheckInkCoverage>(limit, 6, GetLegacyReal(profile, 40102), box);
            SetLegacyCheckLevel(*check, profile, kCheckKey);
            check->SetExceptionLevel(static_cast<int32_t>(GetLegacyWarningLevel(profile, kCheckKey)));
            VisitorListAppend(scratch, std::move(check));
            break;
        }
        case 0: {
            // This check is given no box, so the restriction becomes a selection ahead of it.
            // Checks appended later would come under it too, so ink coverage has to stay last in
            // the scratch list.
            if (useBox) VisitorListAppend(scratch, std::make_unique<GOVSelectInRegion>(box, true, true, false, false));
            const bool useMeasurement = GetLegacyFlag(profile, 36000);
            auto check = std::make_unique<GOVCheckCMYKInkCoverage>(
                limit, 2, useMeasurement, useMeasurement ? GetLegacyReal(profile, 36001) : 0.0);
            SetLegacyCheckLevel(*check, profile, kCheckKey);
            VisitorListAppend(scratch, std::move(check));
            break;
        }
        default:
            // An unknown mode adds no check; the profile is marked invalid instead of falling back
            // to one of the two.
            MarkLegacyProfileInvalid();
            break;
    }
}

}  // namespace

void AddColorConversionFixes(GpetVisitorList& fixes, GmProfile* profile) {
    if (!profile || !AreLegacyFixesOn(*profile)) return;
    const GmProfile& p = *profile;
    const bool logging = IsLegacyFixLoggingOn(p);
    CcRemapTable table;

    // Impure black becomes pure black.
    if (CcBoth(p, 11011, 11205)) {
        VisitorListAppend(fixes, std::make_unique<GOVSetReportContext>(4311031));
        // Two remaps in turn: the first table has a device RGB entry and sends impure black to
        // CMYK 0, 0, 0, 1; the second has a device CMYK entry and sends it to gray 0, which is
        // black in an additive space.
        table.Space(Remap::kDeviceRGB);
        table.Special(Remap::kImpureBlack).SetTo(Remap::kToColor);
        // Last() is the entry Special has just added, so the colour must be set before another
        // entry joins the table.
        table.entries.Last()->SetToColor(CcBlackCMYK());
        CcFlush(table, fixes, logging);
        table.Space(Remap::kDeviceCMYK);
        table.Special(Remap::kImpureBlack).SetTo(Remap::kToColor);
        table.entries.Last()->SetToColor(CcBlackGray());
        CcFlush(table, fixes, logging);
        VisitorListAppend(fixes, std::make_unique<GOVResetReportContext>());
    }

    // Impure grey becomes grey, with colour management off for the conversion.
    if (CcBoth(p, 11010, 11204)) {
        // This push and the pop at the end of the block enclose the switch-off. Without the pop
        // the CMYK conversions below would run with colour management off as well.
        VisitorListAppend(fixes, std::make_unique<GOVPushCMMLevel>());
        auto off = std::make_unique<GOVChangeColorManagement>();
        off->SetCMM(GCColorManipulationEnums::kStateOff, static_cast<GCColorManipulationEnums::CategoryType>(1));
        off->SetCMM(GCColorManipulationEnums::kStateOff, static_cast<GCColorManipulationEnums::CategoryType>(0));
        VisitorListAppend(fixes, std::move(off));
        VisitorListAppend(fixes, std::make_unique<GOVSetReportContext>(4311030));
        table.Space(Remap::kDeviceRGB);
        table.Space(Remap::kSeparation);
        // Impure grey goes by way of the Temp Gray separation, and the last entry of this table
        // takes separations to device CMYK. The second remap then turns impure grey into device
        // gray.
        Remap& toTempGray = table.Special(Remap::kImpureGray);
        toTempGray.SetTo(Remap::kToColorSpace);
        toTempGray.SetToSpace(Remap::kSeparation);
        toTempGray.SetToColor(CcTempGray());
        table.SpaceToSpace(Remap::kSeparation, Remap::kDeviceCMYK);
        CcFlush(table, fixes, logging);
        table.Space(Remap::kDeviceCMYK);
        Remap& toGray = table.Special(Remap::kImpureGray);
        toGray.SetTo(Remap::kToColorSpace);
        toGray.SetToSpace(Remap::kDeviceGray);
        CcFlush(table, fixes, logging);
        VisitorListAppend(fixes, std::make_unique<GOVResetReportContext>());
        VisitorListAppend(fixes, std::make_unique<GOVPopCMMLevel>());
    }

    // Process-space conversions to CMYK in one remap.
    if (CcBoth(p, 11000, 11200)) table.SpaceToSpace(Remap::kDeviceRGB, Remap::kDeviceCMYK);
    if (CcBoth(p, 11001, 11201)) {
        table.SpaceToSpace(Remap::kCalRGB, Remap::kDeviceCMYK);
        table.SpaceToSpace(Remap::kCalGray, Remap::kDeviceCMYK);
    }
    if (CcBoth(p, 11002, 11202)) table.SpaceToSpace(Remap::kLab, Remap::kDeviceCMYK);
    if (CcBoth(p, 11003, 11203)) table.SpaceToSpace(Remap::kICCBased, Remap::kDeviceCMYK);
    CcFlush(table, fixes, logging);

    // RGB-tagged colour to CMYK, images apart from vector objects and text.
    if (GetLegacyFlag(p, 11000) && GetLegacyFlag(p, 40103) && GetLegacyFlag(p, 11200)) {
        VisitorListAppend(fixes, std::make_unique<GOVSelectByICCTagSubType>(1, 4, 1));
        AppendLegacyFix(fixes,
                        std::make_unique<GOVChangeConvertColor>(GOColorSpaceResource::ColorSpaceType(514),
                                                                GOVChangeColorRemap::kConvertContentColors),
                        logging);
        VisitorListAppend(fixes, std::make_unique<GOVSelectByICCTagSubType>(4, 1, 4));
        AppendLegacyFix(fixes,
                        std::make_unique<GOVChangeConvertColor>(GOColorSpaceResource::ColorSpaceType(514),
                                                                GOVChangeColorRemap::kConvertContentAndImages),
                        logging);
    }
}

// Checks are gathered in a scratch list first, so that the selection of all is written only if a
// check follows it. Whether fixes are on plays no part.
void AddColorConversionChecks(GpetVisitorList& checks, GmProfile* profile) {
    if (!profile) return;
    const GmProfile& p = *profile;
    GpetVisitorList scratch;
    if (GetLegacyFlag(p, 11000)) {
        const bool icc = GetLegacyFlag(p, 40103);
        for (long scope : {2L, 3L}) {
            auto check = CcColorType(p, 11000, scope, GOVCheckColorType::kRGB);
            check->SetSpecialColorRangeIncludesICC(icc);
            VisitorListAppend(scratch, std::move(check));
        }
    }
    // Key, then (scope, kind) pairs.
    struct KindRow {
        long key;
        std::vector<std::pair<long, long>> checks;
        bool icc;
    };
    // Rows are worked off in this order. Key 11001 yields four checks, kinds 7 and 8 in scopes 2
    // and 3, while 11002 yields one; the checks of a row share the level of its key.
    static const KindRow kRows[] = {
        {11001, {{2, 7}, {2, 8}, {3, 7}, {3, 8}}, false},
        {11002, {{2, 9}}, false},
        {11003, {{2, 10}, {3, 10}}, false},
        {11008, {{2, 11}}, false},
        {11009, {{2, 2}}, false},
        {11010, {{2, 13}}, true},
        {11011, {{2, 14}}, true},
    };
    for (const KindRow& row : kRows) {
        if (!GetLegacyFlag(p, row.key)) continue;
        for (const auto& [scope, kind] : row.checks) {
            auto check = CcColorType(p, row.key, scope, kind);
            // False leaves the check's own default alone, unlike key 11000 above, which sets the
            // value both ways.
            if (row.icc) check->SetSpecialColorRangeIncludesICC(true);
            VisitorListAppend(scratch, std::move(check));
        }
    }
    if (GetLegacyFlag(p, 11004)) CcAddInkCoverage(scratch, p);

    if (VisitorListGetCount(scratch) == 0) return;
    AppendLegacyOperator(checks, GOVSelectOperator::kNewSelectionOfAll);
    VisitorListAppendClones(checks, scratch);
}

// Block 0 is keys 10000 and 10200, block 1 is 10001 and 10201. With both on, two pairs of remaps
// are appended, block 0 first, each pair after its own selection of all.
void AddColorSpaceRemapFixes(GpetVisitorList& fixes, GmProfile* profile) {
    if (!profile || !AreLegacyFixesOn(*profile)) return;
    const GmProfile& p = *profile;
    const bool logging = IsLegacyFixLoggingOn(p);
    CcRemapTable table;
    for (long block = 0; block < 2; ++block) {
        if (!CcBoth(p, 10000 + block, 10200 + block)) continue;
        AppendLegacyOperator(fixes, GOVSelectOperator::kNewSelectionOfAll);
        // Spot colour first becomes CMYK.
        table.SpaceToSpace(Remap::kSeparation, Remap::kDeviceCMYK);
        // This has to be a remap of its own, so that the next one meets the spot colour as CMYK.
        // In block 0 it then goes on to device RGB by the closing entry, unless a special entry
        // takes it.
        CcAppendRemap(table, fixes, logging);
        // Then impure grey, impure black and the spaces that are not allowed.
        Remap& toGray = table.Special(Remap::kImpureGray);
        toGray.SetTo(Remap::kToColorSpace);
        toGray.SetToSpace(Remap::kDeviceGray);
        Remap& toBlack = table.Special(Remap::kImpureBlack);
        toBlack.SetTo(Remap::kToColor);
        toBlack.SetToColor(CcBlackGray());
        if (block == 0) {
            // Unchanged entries keep the allowed spaces away from the closing entry, which would
            // otherwise convert them too.
            table.Space(Remap::kDeviceRGB).SetTo(Remap::kToUnchanged);
            table.Space(Remap::kDeviceGray).SetTo(Remap::kToUnchanged);
        } else {
            // Without this entry device gray would fall through to the closing entry and end up as
            // calibrated RGB.
            table.SpaceToSpace(Remap::kDeviceGray, Remap::kCalGray);
            table.Space(Remap::kCalRGB).SetTo(Remap::kToUnchanged);
            table.Space(Remap::kCalGray).SetTo(Remap::kToUnchanged);
        }
        // The closing entry: everything left goes to device RGB (block 0) or calibrated RGB.
        Remap& end = table.Add();
        // The end entry must be added last, since it catches what the entries above it do not
        // name.
        end.SetFrom(Remap::kFromEnd);
        end.SetTo(Remap::kToColorSpace);
        end.SetToSpace(block == 0 ? Remap::kDeviceRGB : Remap::kCalRGB);
        CcAppendRemap(table, fixes, logging);
    }
}

void AddColorSpaceChecks(GpetVisitorList& checks, GmProfile* profile) {
    if (!profile) return;
    const GmProfile& p = *profile;
    // One row per block, each kind giving one check in scope 2. The rows differ in their first two
    // kinds alone; with both keys on, the list gets two selections and twelve checks.
    static const long kKinds[2][6] = {{7, 8, 1, 9, 10, 12}, {6, 0, 1, 9, 10, 12}};
    for (long block = 0; block < 2; ++block) {
        const long key = 10000 + block;
        if (!GetLegacyFlag(p, key)) continue;
        AppendLegacyOperator(checks, GOVSelectOperator::kNewSelectionOfAll);
        for (long kind : kKinds[block]) VisitorListAppend(checks, CcColorType(p, key, 2, kind));
    }
}
