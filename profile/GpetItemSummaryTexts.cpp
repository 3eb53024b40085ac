#include "GpetItemSummaryTexts.h"

#include <memory>

#include "GOVChangeColorRemap.h"
#include "GOVColorRemapData.h"
#include "GpetItemIdentities.h"
#include "GpetProfileItem.h"
#include "GpetProfileUtilities.h"
#include "GpetVisitorList.h"

namespace {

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
    static const int32_t kTexts[] = {kSumRegionRelationFirst, kSumRegionRelationFirst + 1, kSumRegionRelationFirst + 4,
                                     kSumRegionRelationFirst + 2, kSumRegionRelationFirst + 3};
    if (relation < 1 || relation > 5) return GLngString();
    return GLngString(kTexts[relation - 1]);
}

GLngString GetPDFVersionText(long version, bool flag) {
    if (version < 0 || version > 5) version = 0;
    return GLngString(static_cast<int32_t>((flag ? kSumPDFVersionFlaggedFirst : kSumPDFVersionFirst) + version));
}

void DescribeObjectScopeItem(long titleId, long scope, bool hasFix, long fixTextId, GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(static_cast<int32_t>(titleId)));
    summary.checkLines.Add(GetObjectScopeText(scope));
    if (hasFix) summary.fixLines.Add(Followed(static_cast<int32_t>(fixTextId), GetObjectScopeText(scope)));
}

void DescribeRenderingIntentRule(long titleId, long ruleKind, long intent, bool hasFix, long fallbackTargetIntent,
                                 long kind0TargetIntent, GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(static_cast<int32_t>(titleId)));
    if (ruleKind == 0) summary.checkLines.Add(GLngString(kSumRenderingIntentRule0));
    if (ruleKind == 1) summary.checkLines.Add(GLngString(kSumRenderingIntentRule1));
    summary.checkLines.Add(GetRenderingIntentText(intent));
    if (hasFix) {
        const long target = ruleKind == 0 ? kind0TargetIntent : ruleKind == 1 ? intent : fallbackTargetIntent;
        summary.fixLines.Add(Followed(kSumRenderingIntentFix, GetRenderingIntentText(target)));
    }
}

void DescribeFontTypeItem(long titleId, bool first, bool second, GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(static_cast<int32_t>(titleId)));
    if (first) summary.checkLines.Add(GLngString(kSumFontTypeFirstFlag));
    if (second) summary.checkLines.Add(GLngString(kSumFontTypeSecondFlag));
}

void DescribePermissionItem(long titleId, long mode, GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(static_cast<int32_t>(titleId)));
    if (mode == 0) summary.checkLines.Add(GLngString(kSumPermissionMode0));
    if (mode == 1) summary.checkLines.Add(GLngString(kSumPermissionMode1));
}

void DescribeDocumentInfoItem(long titleId, long rule, const GString& valueText, bool hasFix, long fixTextId,
                              const GString& newValueText, GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(static_cast<int32_t>(titleId)));
    if (rule == 0) summary.checkLines.Add(GLngString(kSumDocInfoContainsAny));
    if (rule == 1) summary.checkLines.Add(GLngString(kSumDocInfoContainsNone));
    summary.checkLines.Add(TextLine(valueText));
    if (hasFix) {
        summary.fixLines.Add(GLngString(static_cast<int32_t>(fixTextId)));
        summary.fixLines.Add(TextLine(newValueText));
    }
}

long ResolveColorManagementICCKey(GmProfile* profile, long key) {
    GpetOwnedItems items(FindProfileItems(kGpetCategoryColourManagement, kGpetItemColourManagement, profile));
    if (items.items.GetCount() != 1 || !items.items[0]) return key;
    const GpetProfileItem& item = *items.items[0];
    if (item.GetBoolParameter(9295)) {
        switch (key) {
            case 9398:
                key = 9298;
                break;
            case 9400:
                key = 9300;
                break;
            case 9401:
                key = 9301;
                break;
            case 9402:
                key = 9302;
                break;
            case 9403:
                key = 9303;
                break;
            case 9404:
                key = 9304;
                break;
            case 9405:
                key = 9305;
                break;
            case 9406:
                key = 9306;
                break;
            case 9407:
                key = 9307;
                break;
            case 9410:
                key = 9310;
                break;
            default:
                break;
        }
    } else if (item.GetBoolParameter(9399)) {
        switch (key) {
            case 9401:
                key = 9400;
                break;
            case 9403:
                key = 9402;
                break;
            case 9405:
                key = 9404;
                break;
            case 9407:
                key = 9406;
                break;
            default:
                break;
        }
    }
    if (item.GetBoolParameter(9299)) {
        switch (key) {
            case 9301:
                key = 9300;
                break;
            case 9303:
                key = 9302;
                break;
            case 9305:
                key = 9304;
                break;
            case 9307:
                key = 9306;
                break;
            default:
                break;
        }
    }
    return key;
}

void AddColorRemapFix(GTable<GOVColorRemapData*>& entries, GpetVisitorList& list, bool logging) {
    if (entries.IsEmpty()) return;
    auto* end = new GOVColorRemapData;
    end->SetFrom(GOVColorRemapData::kFromEnd);
    entries.Add(end);
    auto fix = std::make_unique<GOVChangeColorRemap>(entries, GOVChangeColorRemap::kConvertContentAndImages);
    fix->SetLogging(logging);
    VisitorListAppendChange(list, std::move(fix));
    while (!entries.IsEmpty()) {
        delete entries.Last();
        entries.RemoveAt(entries.GetCount() - 1);
    }
}
