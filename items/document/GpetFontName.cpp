#include "GpetFontName.h"

#include <memory>

#include "GOText.h"
#include "GOVFontNameVisitors.h"
#include "GOVSelectType.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetFontItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetVisitorList.h"

namespace {
constexpr long kFontNameLegacySection = 1016;
constexpr long kLegacyChecks = 8;
constexpr long kLegacyCheckKey = 19000;  // + 2i; the font name is the key after it
constexpr long kLegacyFixKey = 19200;    // + 2i; the substitute name is the key after it
}  // namespace

const GpetParameterTable& GpetFontName::Parameters() const {
    static const GpetParameterTable table(
        {GpetTextRow(kFontName, ""), GpetBoolRow(kFixOn, false), GpetTextRow(kSubstitute, "")});
    return table;
}

void GpetFontName::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    VisitorListAppendSelect(list, new GOVSelectType(GOTextBase::GetClassType()));
    VisitorListAppendCheck(list,
                           GpetWithItemSeverity(*this, new GOVCheckByFontName(GetStringParameter(kFontName), false)));
}

void GpetFontName::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    // A table of its own for each call; the fix keeps a copy and the table goes afterwards.
    auto table = std::make_unique<GOVFontSubstitutionTable>();
    const GEncoding& encoding = GPlatformEncoding::GetInstance();
    table->Set(GetStringParameter(kFontName).GetBuffer(encoding), GetStringParameter(kSubstitute).GetBuffer(encoding));
    VisitorListAppendSelect(list, new GOVSelectType(GOTextBase::GetClassType()));
    GpetAppendLoggedChange(list, logging, std::make_unique<GOVChangeSubstituteFont>(*table));
}

long GpetFontName::ImportFromLegacyProfile(GmProfile& profile) {
    // One enabled check per call, in the order of the check keys; its check key goes, so
    // the next call finds the next one. The call that finds none clears the section's keys.
    if (profile.GetString(kFontNameLegacySection).GetInt32() != 0) {
        for (long i = 0; i < kLegacyChecks; ++i) {
            const long checkKey = kLegacyCheckKey + 2 * i;
            if (profile.GetString(checkKey).GetInt32() == 0) continue;
            SetParameter(100004, GValue(ImportLegacySeverity(profile, checkKey, true)));
            SetParameter(kFontName, GValue(profile.GetString(checkKey + 1)));
            SetParameter(kFixOn, GValue(profile.GetString(kLegacyFixKey + 2 * i).GetInt32() != 0));
            SetParameter(kSubstitute, GValue(profile.GetString(kLegacyFixKey + 2 * i + 1)));
            profile.Remove(checkKey);
            return 2;
        }
    }
    for (long i = 0; i < 2 * kLegacyChecks; ++i) {
        profile.Remove(kLegacyCheckKey + i);
        profile.Remove(kLegacyFixKey + i);
    }
    return 0;
}

bool GpetFontName::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return GetStringParameter(kFontName) == other.GetStringParameter(kFontName);
}

void GpetFontName::DescribeSettings(GpetItemSummary& summary) {
    GpetAddSummaryLine(summary.checkLines, 200910);
    GpetAddSummaryText(summary.checkLines, GetStringParameter(kFontName));
    if (GetBoolParameter(kFixOn)) {
        GpetAddSummaryLine(summary.fixLines, 200970);
        GpetAddSummaryText(summary.fixLines, GetStringParameter(kSubstitute));
    }
}
