/*
 * Builds the checks for text by font type, in three shapes. The TrueType and Type 1 items run the
 * same code over a Traits record that holds their keys and codes; the fixed-kind items carry one
 * code and no settings; the composite item turns its setting into a code when the check is made.
 * Each shape adds a single check visitor with the item's severity and imports from the same
 * section of an older profile.
 */
#include "GpetFontTypeItems.h"

#include "GOVFontKindChecks.h"
#include "GOVFontVisitors.h"
#include "GOVisitorSettings.h"
#include "GpetFontItemSupport.h"
#include "GpetItemSummaryTexts.h"
#include "GpetVisitorList.h"

namespace {
constexpr long kFontTypeLegacySection = 1015;
}  // namespace

// GpetFontTrueType and GpetFontType1 -------------------------------------------------------

GpetFontTrueType::GpetFontTrueType()
    : GpetFontTrueType(
          kTypeID, 204674, 203500,
          Traits{GOVSelectFontType::kTrueType, kFirstFlag, kSecondFlag, kKept, 18000, 34004, 34005, 200810}) {}

// The parameter table is a member, not a function static as in the composite item, because its
// keys come from the traits: a static would be built once and give both types the keys of
// whichever came first.
GpetFontTrueType::GpetFontTrueType(long typeId, long titleId, long descriptionId, const Traits& traits)
    : GpetProfileItem(typeId),
      fTraits(traits),
      fParameters({GpetBoolRow(traits.firstFlag, false), GpetBoolRow(traits.secondFlag, false),
                   GpetBoolRow(traits.kept, true)}) {}

// The unqualified key names find this class's own enum, which hides the base's, so the flags here
// are 18006 and 18007 rather than 18004 and 18005.
GpetFontType1::GpetFontType1()
    : GpetFontTrueType(kTypeID, 204675, 203501,
                       Traits{GOVSelectFontType::kType1, kFirstFlag, kSecondFlag, kKept, 18001, 34006, 34007, 200811}) {
}

void GpetFontTrueType::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    VisitorListAppendCheck(
        list, GpetWithItemSeverity(*this, new GOVCheckFontType(fTraits.fontType, GetBoolParameter(fTraits.firstFlag),
                                                               GetBoolParameter(fTraits.secondFlag))));
}

const GpetParameterTable& GpetFontTrueType::Parameters() const {
    return fParameters;
}

// Both companions become bools: for the TrueType item a stored 34004 of 3 sets 18004 to true. The
// kept flag is not imported.
long GpetFontTrueType::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportFontLegacyCheck(
        *this, profile, kFontTypeLegacySection, fTraits.legacyCheck,
        {{fTraits.legacyFirst, fTraits.firstFlag, true}, {fTraits.legacySecond, fTraits.secondFlag, true}});
}

// Other (on, on) against this (off, on) gives true. With (off, on) against (on, off) neither item
// is stricter, and equal flags give false as well.
bool GpetFontTrueType::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    // A flag narrows the check: being off where the other has it on is tighter.
    bool tighter = false;
    for (long key : {fTraits.firstFlag, fTraits.secondFlag}) {
        const bool mine = GetBoolParameter(key);
        const bool theirs = other.GetBoolParameter(key);
        if (theirs && !mine) tighter = true;
        // One flag on only here settles the answer, whatever the other flag showed, so this must
        // return at once.
        if (!theirs && mine) return false;
    }
    return tighter;
}

// The other item is read through this item's keys, so it has to be of the same type.
bool GpetFontTrueType::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return GetBoolParameter(fTraits.firstFlag) == other.GetBoolParameter(fTraits.firstFlag) &&
           GetBoolParameter(fTraits.secondFlag) == other.GetBoolParameter(fTraits.secondFlag);
}

void GpetFontTrueType::DescribeSettings(GpetItemSummary& summary) {
    DescribeFontTypeItem(fTraits.summaryTitle, GetBoolParameter(fTraits.firstFlag),
                         GetBoolParameter(fTraits.secondFlag), summary);
}

// Items of one fixed kind ------------------------------------------------------------------

GpetFontFixedKindItem::GpetFontFixedKindItem(long typeId, long titleId, long descriptionId, long fontType,
                                             long legacyCheck, long summaryLine)
    : GpetFontKindItem(typeId, fontType, kFontTypeLegacySection, legacyCheck, summaryLine) {}

GpetFontType3::GpetFontType3()
    : GpetFontFixedKindItem(kTypeID, 204676, 203502, GOVSelectFontType::kType3, 18002, 200812) {}
GpetFontMultipleMaster::GpetFontMultipleMaster()
    : GpetFontFixedKindItem(kTypeID, 204677, 203503, GOVSelectFontType::kMultipleMaster, 18003, 200813) {}
// Passes 0 in place of a font type code, which CreateCheckVisitors takes as the sign for the
// city-font visitor.
GpetFontCity::GpetFontCity() : GpetFontFixedKindItem(kTypeID, 204683, 203507, 0, 18008, 200820) {}

void GpetFontFixedKindItem::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    if (GetKind() == 0)
        VisitorListAppendCheck(list, GpetWithItemSeverity(*this, new GOVCheckCityFonts()));
    else
        VisitorListAppendCheck(list, GpetWithItemSeverity(*this, new GOVCheckFontType(GetKind(), true, false)));
}

// GpetFontComposite ------------------------------------------------------------------------

void GpetFontComposite::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    const long kind = GetLongParameter(kKind);
    // Any value besides 0 and 1 falls through to the code for all composite fonts, as the default
    // of 2 does.
    const long code = kind == 0   ? GOVSelectFontType::kCIDFontType2
                      : kind == 1 ? GOVSelectFontType::kCIDFontType0
                                  : GOVSelectFontType::kComposite;
    VisitorListAppendCheck(list, GpetWithItemSeverity(*this, new GOVCheckFontType(code, true, false)));
}

const GpetParameterTable& GpetFontComposite::Parameters() const {
    static const GpetParameterTable table({GpetLongRow(kKind, 2)}, {GpetMissingKey::kCarryOver, true});
    return table;
}

long GpetFontComposite::ImportFromLegacyProfile(GmProfile& profile) {
    // The kind is copied as an integer, not a bool, since 0, 1 and 2 must stay distinct.
    return GpetImportFontLegacyCheck(*this, profile, kFontTypeLegacySection, 18004, {{34008, kKind, false}});
}

bool GpetFontComposite::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    // 2 reports every composite font, so it covers each narrower kind.
    return GetLongParameter(kKind) == 2 && other.GetLongParameter(kKind) != 2;
}

void GpetFontComposite::DescribeSettings(GpetItemSummary& summary) {
    GpetAddSummaryLine(summary.checkLines, 200814);
    const long kind = GetLongParameter(kKind);
    // The three line ids are consecutive, so kind 1 gives 200831; the range test keeps other
    // values from reaching unrelated ids.
    if (kind >= 0 && kind <= 2) GpetAddSummaryLine(summary.checkLines, 200830 + kind);
}
