#include "GpetPageZoneItems.h"

#include "GOVPageZoneVisitors.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetItemSummaryTexts.h"
#include "GpetPageItemSupport.h"
#include "GpetVisitorList.h"

namespace {

const long kLengthKeys[] = {GpetPageSafeTypeZone::kLength1, GpetPageSafeTypeZone::kLength2,
                            GpetPageSafeTypeZone::kLength3, GpetPageSafeTypeZone::kLength4};
}  // namespace

const GpetParameterTable& GpetPageSafeTypeZone::Parameters() const {
    static const GpetParameterTable table(
        {GpetLongRow(kBoxKind, 0), GpetBoolRow(kUseLengths, false), GpetRealRow(kLength1, 0.0),
         GpetRealRow(kLength2, 0.0), GpetRealRow(kLength3, 0.0), GpetRealRow(kLength4, 0.0),
         GpetBoolRow(kLengthsFlag, false), GpetBoolRow(kStoredFlag, true), GpetBoolRow(kLastFlag, false)});
    return table;
}

void GpetPageSafeTypeZone::GetZoneLengths(double lengths[4]) const {
    const bool use = GetBoolParameter(kUseLengths);
    for (int i = 0; i < 4; ++i) lengths[i] = use ? GpetRealParameter(*this, kLengthKeys[i]) : 0.0;
}

void GpetPageSafeTypeZone::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    double l[4];
    GetZoneLengths(l);
    auto* check = new GOVCheckSafeTypeZone(GpetPageBoxTypeOfKind(GetLongParameter(kBoxKind)), l[0], l[1], l[2], l[3],
                                           GetBoolParameter(kLengthsFlag), GetBoolParameter(kLastFlag));
    GpetApplySeverity(*this, *check);
    VisitorListAppendCheck(list, check);
}

long GpetPageSafeTypeZone::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(
        *this, profile, 1005, 8011, {8011, 8012, 8013, 8014, 8015, 8016, 8017, 8018, 8019}, [&] {
            SetParameter(kBoxKind, GValue(GpetLegacyNumber(profile, 8012)));
            SetParameter(kUseLengths, GValue(GpetLegacyNumber(profile, 8013) != 0));
            for (int i = 0; i < 4; ++i) SetParameter(kLengthKeys[i], GValue(profile.GetString(8014 + i).GetReal()));
            SetParameter(kLengthsFlag, GValue(GpetLegacyNumber(profile, 8018) != 0));
            SetParameter(kLastFlag, GValue(GpetLegacyNumber(profile, 8019) != 0));
        });
}

namespace {
// The steps both comparisons of the safe-type zone share: the same box kind, the last flag as
// the comparison demands, then the zone lengths, each as the comparison demands, where either
// item uses them (with the same lengths flag where both do).
template <class LastFlagOk, class LengthOk>
bool PageZoneCompare(const GpetPageSafeTypeZone& self, const GpetProfileItem& other, LastFlagOk lastFlagOk,
                     LengthOk lengthOk) {
    using Zone = GpetPageSafeTypeZone;
    const auto* o = dynamic_cast<const Zone*>(&other);
    if (!o) return false;
    if (self.GetLongParameter(Zone::kBoxKind) != o->GetLongParameter(Zone::kBoxKind)) return false;
    if (!lastFlagOk(self.GetBoolParameter(Zone::kLastFlag), o->GetBoolParameter(Zone::kLastFlag))) return false;
    const bool tUse = self.GetBoolParameter(Zone::kUseLengths), oUse = o->GetBoolParameter(Zone::kUseLengths);
    if (!tUse && !oUse) return true;
    if (tUse && oUse && self.GetBoolParameter(Zone::kLengthsFlag) != o->GetBoolParameter(Zone::kLengthsFlag))
        return false;
    double t[4], ol[4];
    self.GetZoneLengths(t);
    o->GetZoneLengths(ol);
    for (int i = 0; i < 4; ++i)
        if (!lengthOk(t[i], ol[i])) return false;
    return true;
}
}  // namespace

bool GpetPageSafeTypeZone::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return PageZoneCompare(
        *this, other, [](bool mine, bool theirs) { return mine == theirs; },
        [](double mine, double theirs) { return mine == theirs; });
}

bool GpetPageSafeTypeZone::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return PageZoneCompare(
        *this, other, [](bool mine, bool theirs) { return mine || !theirs; },
        [](double mine, double theirs) { return mine >= theirs; });  // a NaN is never at least
}

void GpetPageSafeTypeZone::DescribeSettings(GpetItemSummary& summary) {
    GpetPageLine(summary.checkLines, 200584);
    GpetPageLine(summary.checkLines, 200585);
    summary.checkLines.Add(GetRegionRelationText(GpetPageBoxTypeOfKind(GetLongParameter(kBoxKind))));
    if (GetBoolParameter(kUseLengths)) {
        const bool flag = GetBoolParameter(kLengthsFlag);
        GpetPageLine(summary.checkLines, 200586);
        const long labels[] = {flag ? 200592L : 200587L, flag ? 200591L : 200588L, 200589L, 200590L};
        for (int i = 0; i < 4; ++i) {
            GpetPageLine(summary.checkLines, labels[i]);
            summary.checkLines.Add(GpetMeasurementLine(GpetRealParameter(*this, kLengthKeys[i])));
        }
        if (flag) GpetPageLine(summary.checkLines, 200551);
    }
    if (GetBoolParameter(kLastFlag)) GpetPageLine(summary.checkLines, 200552);
}
