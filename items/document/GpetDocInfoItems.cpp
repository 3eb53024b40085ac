/*
 * Drives six document information items from the rows of kTraits. Each item class hands its row to
 * the shared base class, which builds its own parameter table from it and keeps a reference to it.
 * Check, fix, import, comparison and summary then take their parameter keys, text ids and codes
 * from that row, so an item differs from its siblings by data, not by overrides. The row with
 * new-value key 0 is the producer's, and IsProducer() switches the check, the fix and the summary
 * to their special paths.
 */
#include "GpetDocInfoItems.h"

#include "GOVDocInfoVisitors.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetItemSeverity.h"
#include "GpetItemSummaryTexts.h"
#include "GpetVisitorList.h"
#include "GsmCompare.h"

namespace {
// clang-format off
const GpetDocumentInfoItem::Traits kTraits[] = {
    // type, title, descr, info, change, rule, text, fix, new, default, import order, legacy keys, summary, fix text
    {27, 204604, 203430, 1, 1, 3020, 3021, 3032, 3033, "unknown", {3032, 3020, 3021, 3033}, {4000, 4001, 4002, 4200, 4201}, 200310, 200382},
    {28, 204627, 203430, 2, 2, 3022, 3023, 3034, 3035, "", {3034, 3022, 3023, 3035}, {4003, 4004, 4005, 4202, 4203}, 200316, 200387},
    {29, 204626, 203430, 3, 3, 3024, 3025, 3036, 3037, "", {3024, 3025, 3036, 3037}, {4006, 4007, 4008, 4204, 4205}, 200323, 200392},
    {30, 204630, 203430, 4, 5, 3026, 3027, 3038, 3039, "", {3026, 3027, 3038, 3039}, {4009, 4010, 4011, 4206, 4207}, 200330, 200396},
    {31, 204623, 203434, 5, 0, 3028, 3029, 3040, 0, "", {3040, 3028, 3029, 0}, {4012, 4013, 4014, 4208, 0}, 200337, 200399},
    {32, 204631, 203435, 6, 4, 3030, 3031, 3041, 3042, "", {3030, 3031, 3041, 3042}, {4015, 4016, 4017, 4209, 4210}, 200344, 200354},
};
// clang-format on

// The producer's fix writes this into every document.
const char* const kProducerFixValue = "Unknown";

// Wraps plain text that has no string id of its own: id 0, with the text as its parameter.
GLngString TextOnly(const GString& text) {
    GLngString line(0);
    line.AddParam(text);
    return line;
}
}  // namespace

// Searches kTraits for the type. The constructors at the end dereference the result without a
// test, so each type id they pass must have a row. The rows have static storage, which lets the
// items keep references to them.
const GpetDocumentInfoItem::Traits* GpetDocumentInfoItem::FindTraits(long typeId) {
    for (const Traits& traits : kTraits)
        if (traits.typeId == typeId) return &traits;
    return nullptr;
}

namespace {
// The rule, text, fix and new-value keys in stored order; a missing key keeps the parameter.
GpetParameterTable InfoItemTable(const GpetDocumentInfoItem::Traits& traits) {
    std::vector<GpetParameterRow> rows;
    for (long key : traits.readOrder) {
        // The producer's row has 0 as its fourth key, so its table gets three rows where the
        // others get four.
        if (key == 0) continue;
        // Row order is the stored order and differs between types: type 27 starts with its fix key
        // 3032, type 29 with its rule key 3024. Reordering readOrder therefore changes how stored
        // parameters are matched.
        if (key == traits.ruleKey)
            rows.push_back(GpetLongRow(key, 0));
        else if (key == traits.fixKey)
            rows.push_back(GpetBoolRow(key, false));
        else
            rows.push_back(GpetTextRow(key, key == traits.textKey ? "" : traits.newValueDefault));
    }
    return GpetParameterTable(std::move(rows), {GpetMissingKey::kKeep, false});
}
}  // namespace

// The row is held by reference and must outlive the item. The table is built per item, since the
// keys depend on the row.
GpetDocumentInfoItem::GpetDocumentInfoItem(const Traits& traits)
    : GpetProfileItem(traits.typeId), fTraits(traits), fParameters(InfoItemTable(traits)) {}

const GpetParameterTable& GpetDocumentInfoItem::Parameters() const {
    return fParameters;
}

void GpetDocumentInfoItem::CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) {
    // Both conditions must hold to drop the check: with the fix switched on but fixing disabled
    // for the profile, the entry is still checked.
    if (!IsProducer() && GetBoolParameter(fTraits.fixKey) && IsFixingEnabled(profile)) return;
    const long operation =
        GetLongParameter(fTraits.ruleKey) == 1 ? GOVDocInfoSupport::kContainsNone : GOVDocInfoSupport::kContainsAny;
    // The check gets the same text list and the same reading of the rule (1 or anything else) as
    // the selection in CreateFixVisitors. Change the two together, or the fix will act on other
    // documents than the check reports.
    auto* check = new GOVCheckInfoString(fTraits.infoType, operation, false, GetStringParameter(fTraits.textKey),
                                         GOMetadataEnums::kInfoDictionary, false);
    GpetApplySeverity(*this, *check);
    VisitorListAppendCheck(list, check);
}

void GpetDocumentInfoItem::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(fTraits.fixKey)) return;
    GOVChangeDocumentInfo* change = nullptr;
    if (IsProducer()) {
        // Selects with kAll instead of the item's rule and text list, so neither setting limits
        // the producer's fix.
        VisitorListAppendSelect(list, new GOVSelectByDocInfo(fTraits.infoType, GOVDocInfoSupport::kAll, GString(),
                                                             false, GOMetadataEnums::kInfoDictionary, false));
        // The value is a constant here because the producer has no new-value key to read it from.
        change = new GOVChangeDocumentInfo(fTraits.changeCode, false, GString(kProducerFixValue));
    } else {
        const long operation = GetLongParameter(fTraits.ruleKey) == 1 ? GOVDocInfoSupport::kSelectContainsNone
                                                                      : GOVDocInfoSupport::kSelectContainsAny;
        VisitorListAppendSelect(
            list, new GOVSelectByDocInfo(fTraits.infoType, operation, GetStringParameter(fTraits.textKey), false,
                                         GOMetadataEnums::kInfoDictionary, false));
        change = new GOVChangeDocumentInfo(fTraits.changeCode, false, GetStringParameter(fTraits.newValueKey));
    }
    // Both branches have set the change by now, so it is not null. Logging is set before the list
    // receives it.
    change->SetLogging(logging);
    VisitorListAppendChange(list, change);
}

long GpetDocumentInfoItem::ImportFromLegacyProfile(GmProfile& profile) {
    const long* keys = fTraits.legacyKeys;
    long result = 0;
    // The section switch and the item's own check key must both be non-zero, or the item keeps its
    // current parameters and the result is 0.
    if (profile.GetString(kLegacySection).GetInt32() != 0 && profile.GetString(keys[0]).GetInt32() != 0) {
        SetParameter(100004, GValue(ImportLegacySeverity(profile, keys[0], true)));
        SetParameter(fTraits.ruleKey, GValue(long(profile.GetString(keys[1]).GetInt32())));
        SetParameter(fTraits.textKey, GValue(profile.GetString(keys[2])));
        SetParameter(fTraits.fixKey, GValue(profile.GetString(keys[3]).GetInt32() != 0));
        // The producer has no older new-value key, so this is skipped for type 31.
        if (keys[4] != 0) SetParameter(fTraits.newValueKey, GValue(profile.GetString(keys[4])));
        result = 1;
    }
    // Runs after the values have been read, and also when nothing was imported. For type 27 it
    // removes 4000, 4001, 4002, 4200 and 4201. The section key 1001 stays, because the sibling
    // items test it too.
    for (long i = 0; i < 5; ++i)
        if (keys[i] != 0) profile.Remove(keys[i]);
    return result;
}

// Reads the other item with this item's keys, so both must be of the same type. The fix switch and
// the new text are left out of the comparison.
bool GpetDocumentInfoItem::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return IsTextListConditionAtLeastAsStrict(
        GetStringParameter(fTraits.textKey), other.GetStringParameter(fTraits.textKey),
        GetLongParameter(fTraits.ruleKey), other.GetLongParameter(fTraits.ruleKey));
}

bool GpetDocumentInfoItem::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return IsTextListConditionEquivalent(GetStringParameter(fTraits.textKey), other.GetStringParameter(fTraits.textKey),
                                         GetLongParameter(fTraits.ruleKey), other.GetLongParameter(fTraits.ruleKey));
}

void GpetDocumentInfoItem::DescribeSettings(GpetItemSummary& summary) {
    const long rule = GetLongParameter(fTraits.ruleKey);
    const bool fix = GetBoolParameter(fTraits.fixKey);
    // Items with a new value share one description routine. The producer is described below, since
    // it has no such value to show.
    if (!IsProducer()) {
        DescribeDocumentInfoItem(fTraits.summaryTitleId, rule, GetStringParameter(fTraits.textKey), fix,
                                 fTraits.fixTextId, GetStringParameter(fTraits.newValueKey), summary);
        return;
    }
    summary.checkLines.Add(GLngString(int32_t(fTraits.summaryTitleId)));
    if (rule == 0 || rule == 1) {
        summary.checkLines.Add(GLngString(rule == 0 ? 200311 : 200312));
        summary.checkLines.Add(TextOnly(GetStringParameter(fTraits.textKey)));
    } else if (rule == 2) {
        summary.checkLines.Add(GLngString(200401));
    }
    if (fix) summary.fixLines.Add(GLngString(int32_t(fTraits.fixTextId)));
}

// The six items take their rows by type id.
GpetDocumentInfoTitle::GpetDocumentInfoTitle() : GpetDocumentInfoItem(*FindTraits(kTypeID)) {}
GpetDocumentInfoSubject::GpetDocumentInfoSubject() : GpetDocumentInfoItem(*FindTraits(kTypeID)) {}
GpetDocumentInfoAuthor::GpetDocumentInfoAuthor() : GpetDocumentInfoItem(*FindTraits(kTypeID)) {}
GpetInfoKeyword::GpetInfoKeyword() : GpetDocumentInfoItem(*FindTraits(kTypeID)) {}
GpetDocumentInfoProducer::GpetDocumentInfoProducer() : GpetDocumentInfoItem(*FindTraits(kTypeID)) {}
GpetDocumentInfoCreator::GpetDocumentInfoCreator() : GpetDocumentInfoItem(*FindTraits(kTypeID)) {}
