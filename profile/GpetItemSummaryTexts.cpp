/*
 * Turns item settings into the text lines of an item summary, and also supplies two helpers for
 * colour items. The Get...Text functions map a setting's value to a string id, and the Describe...
 * functions append those texts to the summary's check lines and, when the item has a fix, to its
 * fix lines. Lines are only appended, so the order of the calls is the order of the lines.
 * ResolveColorManagementICCKey and AddColorRemapFix work apart from the summaries, on a profile's
 * colour-management item and on a visitor list.
 */
#include "GpetItemSummaryTexts.h"

#include <memory>

#include "GOVChangeColorRemap.h"
#include "GOVColorRemapData.h"
#include "GpetItemIdentities.h"
#include "GpetProfileItem.h"
#include "GpetProfileUtilities.h"
#include "GpetVisitorList.h"

namespace {

// Both bounds are inclusive, and the id moves with the distance from first: value 2 in 0..2 with
// base 201601 gives 201603. Because of this the string ids of a run must stay consecutive and in
// the order of the setting's values.
GLngString InRange(long value, long first, long last, int32_t base) {
    if (value < first || value > last) return GLngString();
    return GLngString(static_cast<int32_t>(base + value - first));
}

// A line made of a text followed by another (the second as a parameter of the first).
GLngString Followed(int32_t id, const GLngString& next) {
    GLngString line(id);
    line.AddParam(next.GetText());
    return line;
}

// A line that is given text.
GLngString TextLine(const GString& text) {
    // Id 0 carries no text of its own, so the parameter is all the line has to show.
    GLngString line(0);
    line.AddParam(text);
    return line;
}

}  // namespace

GLngString GetObjectScopeText(long scope) {
    return InRange(scope, 0, 2, kSumObjectScopeFirst);
}
GLngString GetRenderingIntentText(long intent) {
    return InRange(intent, 0, 3, kSumRenderingIntentFirst);
}
GLngString GetComparisonOperatorText(long comparison) {
    return InRange(comparison, 0, 5, kSumComparisonFirst);
}
GLngString GetSpotSuffixText(long suffix) {
    return InRange(suffix, 0, 8, kSumSpotSuffixFirst);
}
GLngString GetPageBoxText(long box) {
    return InRange(box, 0, 4, kSumPageBoxFirst);
}

GLngString GetRegionRelationText(long relation) {
    // The ids do not follow the order of the relations, so InRange cannot serve here: relation 3
    // takes the last text of the run, 200517, while 4 and 5 take 200515 and 200516.
    static const int32_t kTexts[] = {kSumRegionRelationFirst, kSumRegionRelationFirst + 1, kSumRegionRelationFirst + 4,
                                     kSumRegionRelationFirst + 2, kSumRegionRelationFirst + 3};
    if (relation < 1 || relation > 5) return GLngString();
    return GLngString(kTexts[relation - 1]);
}

GLngString GetPDFVersionText(long version, bool flag) {
    // Unlike the other lookups, an unknown version is shown as version 0 instead of as an empty
    // text: version 7 with the flag gives 11020300.
    if (version < 0 || version > 5) version = 0;
    return GLngString(static_cast<int32_t>((flag ? kSumPDFVersionFlaggedFirst : kSumPDFVersionFirst) + version));
}

void DescribeObjectScopeItem(long titleId, long scope, bool hasFix, long fixTextId, GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(static_cast<int32_t>(titleId)));
    // A scope outside 0..2 still adds a line here, an empty one, so the number of check lines does
    // not depend on the value.
    summary.checkLines.Add(GetObjectScopeText(scope));
    if (hasFix) summary.fixLines.Add(Followed(static_cast<int32_t>(fixTextId), GetObjectScopeText(scope)));
}

void DescribeRenderingIntentRule(long titleId, long ruleKind, long intent, bool hasFix, long fallbackTargetIntent,
                                 long kind0TargetIntent, GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(static_cast<int32_t>(titleId)));
    // Kinds other than 0 and 1 get no rule line; the title is then followed directly by the
    // intent.
    if (ruleKind == 0) summary.checkLines.Add(GLngString(kSumRenderingIntentRule0));
    if (ruleKind == 1) summary.checkLines.Add(GLngString(kSumRenderingIntentRule1));
    summary.checkLines.Add(GetRenderingIntentText(intent));
    if (hasFix) {
        // Rule kind 1 names the checked intent itself as the target, kind 0 its own target and
        // other kinds the fallback. With kind 1 and intent 2 the fix line is 201660 with the text
        // of 201672 as its parameter.
        const long target = ruleKind == 0 ? kind0TargetIntent : ruleKind == 1 ? intent : fallbackTargetIntent;
        summary.fixLines.Add(Followed(kSumRenderingIntentFix, GetRenderingIntentText(target)));
    }
}

void DescribeFontTypeItem(long titleId, bool first, bool second, GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(static_cast<int32_t>(titleId)));
    // The flags are independent: both lines, one or neither may follow the title.
    if (first) summary.checkLines.Add(GLngString(kSumFontTypeFirstFlag));
    if (second) summary.checkLines.Add(GLngString(kSumFontTypeSecondFlag));
}

void DescribePermissionItem(long titleId, long mode, GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(static_cast<int32_t>(titleId)));
    // A mode other than 0 or 1 leaves the title as the only line.
    if (mode == 0) summary.checkLines.Add(GLngString(kSumPermissionMode0));
    if (mode == 1) summary.checkLines.Add(GLngString(kSumPermissionMode1));
}

void DescribeDocumentInfoItem(long titleId, long rule, const GString& valueText, bool hasFix, long fixTextId,
                              const GString& newValueText, GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(static_cast<int32_t>(titleId)));
    if (rule == 0) summary.checkLines.Add(GLngString(kSumDocInfoContainsAny));
    if (rule == 1) summary.checkLines.Add(GLngString(kSumDocInfoContainsNone));
    // The value is listed for other rules too, then without a line saying how it is compared.
    summary.checkLines.Add(TextLine(valueText));
    if (hasFix) {
        summary.fixLines.Add(GLngString(static_cast<int32_t>(fixTextId)));
        summary.fixLines.Add(TextLine(newValueText));
    }
}

namespace {

// A key of the colour-management item and the key it stands for.
struct GpetICCKeyRedirect {
    long key, resolved;
};

// Images follow text and line art (9295): every image key stands for its text counterpart.
constexpr GpetICCKeyRedirect kImagesFollowText[] = {{9398, 9298}, {9400, 9300}, {9401, 9301}, {9402, 9302},
                                                    {9403, 9303}, {9404, 9304}, {9405, 9305}, {9406, 9306},
                                                    {9407, 9307}, {9410, 9310}};
// The image targets are the sources (9399), and likewise for text and line art (9299).
constexpr GpetICCKeyRedirect kImageTargetsAreSources[] = {{9401, 9400}, {9403, 9402}, {9405, 9404}, {9407, 9406}};
constexpr GpetICCKeyRedirect kTextTargetsAreSources[] = {{9301, 9300}, {9303, 9302}, {9305, 9304}, {9307, 9306}};

// Makes a single lookup and does not follow the result further; within each of the tables no
// resolved key is itself a key to redirect. A key that is not listed comes back unchanged.
template <size_t N>
long RedirectColorManagementICCKey(long key, const GpetICCKeyRedirect (&redirects)[N]) {
    for (const GpetICCKeyRedirect& redirect : redirects)
        if (redirect.key == key) return redirect.resolved;
    return key;
}

}  // namespace

long ResolveColorManagementICCKey(GmProfile* profile, long key) {
    GpetOwnedItems items(FindProfileItems(kGpetCategoryColourManagement, kGpetItemColourManagement, profile));
    if (items.items.GetCount() != 1 || !items.items[0]) return key;
    const GpetProfileItem& item = *items.items[0];
    // 9295 takes precedence over 9399: once images follow text, their own target setting is not
    // consulted.
    if (item.GetBoolParameter(9295))
        key = RedirectColorManagementICCKey(key, kImagesFollowText);
    else if (item.GetBoolParameter(9399))
        key = RedirectColorManagementICCKey(key, kImageTargetsAreSources);
    // This must come after the image step, because a redirected image key may need a second step.
    // With 9295 and 9299 both on, 9401 first becomes 9301 and then 9300. Image keys that were not
    // moved to text are not in this table and pass through.
    if (item.GetBoolParameter(9299)) key = RedirectColorManagementICCKey(key, kTextTargetsAreSources);
    return key;
}

void AddColorRemapFix(GTable<GOVColorRemapData*>& entries, GpetVisitorList& list, bool logging) {
    // Without this return an empty table would receive the end entry and produce a fix with
    // nothing else in it.
    if (entries.IsEmpty()) return;
    // Allocated like the collected entries, since the loop at the end deletes it along with them.
    auto* end = new GOVColorRemapData;
    end->SetFrom(GOVColorRemapData::kFromEnd);
    entries.Add(end);
    auto fix = std::make_unique<GOVChangeColorRemap>(entries, GOVChangeColorRemap::kConvertContentAndImages);
    fix->SetLogging(logging);
    // The fix is handed over here, so its settings have to be made before this call.
    VisitorListAppendChange(list, std::move(fix));
    // Each pointer leaves the table right after its object is deleted. The caller's entries are
    // gone afterwards and must not be deleted again.
    while (!entries.IsEmpty()) {
        delete entries.Last();
        entries.RemoveAt(entries.GetCount() - 1);
    }
}
