#include "GrReportGeneratorColor.h"

#include "GStringPool.h"
#include "GrReportCategory.h"
#include "GrReportItem.h"
#include "GrReportNumbers.h"

namespace {

enum : int32_t {
    kIndexed = 16,
    kSeparation = 32,
    kDeviceN = 64,
    kCalRGB = 1025,
    kLab = 1028,
    kCalGray = 1032,
    kICCBased = 1152,
    kShadingPattern = 2048,
    kColoredPattern = 4096,
    kUncoloredPattern = 8192,
};

enum : int32_t {
    kWhitePoint = 45133,
    kBlackPoint = 45134,
    kGamma = 45135,
    kMatrix = 45136,
    kRange = 45137,
    kICCName = 45138,
    kICCSpace = 45139,
    kName = 45140,
    kAlternateSpace = 45141,
    kBaseSpace = 45143,
    kPatternType = 45144,
    kUncoloredTile = 45145,
    kColoredTile = 45146,
    kSmoothShading = 45147,
    kSeparations = 45148,
    kSeparationNames = 45149,
    kNoneChannels = 45150,
    kInvalidICCSpace = 45151,
};

GString Label(int32_t id) {
    return GStringPool::GetInstance().GetString(id);
}

}  // namespace

GString GrReportGeneratorColor::FormatNumberList(const std::vector<double>& numbers, int32_t decimals) {
    GString text("[");
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i) text += GString(", ");
        text += GrReportNumbers::Fixed(numbers[i], decimals);
    }
    return text + GString("]");
}

void GrReportGeneratorColor::CollectColorSpacePageRanges(const std::vector<GrReportItem*>& items) {
    for (const GrReportItem* item : items) {
        if (item->GetReportCategory() != GrReportCategory::eColorSpacePageRange) continue;
        int32_t validity = 0;
        const GrValue* space = item->GetValue(GName("ColorSpace"), 0, validity);
        if (!space || !space->GetColorSpace()) continue;
        const GrValue* pages = item->GetValue(GName("ColorSpacePageRange"), 0, validity);
        const GString text = pages ? pages->GetString() : GString();
        bool replaced = false;
        for (auto& entry : fPageRanges)
            if (entry.first == *space->GetColorSpace()) {
                entry.second = text;
                replaced = true;
            }
        if (!replaced) fPageRanges.emplace_back(*space->GetColorSpace(), text);
    }
}

bool GrReportGeneratorColor::GetColorSpacePageRange(const GrValueColorSpace& space, GString& text) const {
    for (const auto& entry : fPageRanges)
        if (entry.first == space) {
            text = entry.second;
            return true;
        }
    return false;
}

void GrReportGeneratorColor::WriteColorInfo(const GrReportItem& item) {
    for (size_t i = 0; i < item.GetNumObjects(); ++i) {
        int32_t validity = 0;
        const GrValue* value = item.GetValue(GName("ColorSpace"), static_cast<int32_t>(i), validity);
        if (!value) continue;
        if (value->GetType() == GrValue::eColorSpaceTable) {
            for (const GrValueColorSpace& space : value->GetColorSpaceTable())
                WriteColorSpace(space, item, static_cast<int32_t>(i));
        } else if (value->GetType() == GrValue::eColorSpace) {
            WriteColorSpace(*value->GetColorSpace(), item, static_cast<int32_t>(i));
        }
        EndObject(item);
    }
}

void GrReportGeneratorColor::WriteColorSpace(const GrValueColorSpace& space, const GrReportItem& item,
                                             int32_t objectIndex) {
    SetColorSpaceName(GString(space.family.Str()));
    BeginColorSpace(item, objectIndex);
    GString pages;
    if (!GetColorSpacePageRange(space, pages))
        pages = GString(static_cast<long>(item.GetObjectPageIdx(objectIndex) + 1));
    SetPageRange(pages);
    const GString base(space.alternateFamily.Str());
    switch (space.familyCode) {
        case kIndexed:
            AddRow(Label(kBaseSpace), base);
            AddRow(Label(kRange), GString(static_cast<long>(space.hiVal)));
            break;
        case kSeparation:
            AddSwatchRow(Label(kName), space.name, space);
            AddRow(Label(kAlternateSpace), base);
            break;
        case kDeviceN:
            WriteDeviceNRows(space);
            break;
        case kCalRGB:
            AddRow(Label(kWhitePoint), FormatNumberList(space.whitePoint, 4));
            AddRow(Label(kBlackPoint), FormatNumberList(space.blackPoint, 4));
            AddRow(Label(kGamma), FormatNumberList(space.gamma, 2));
            AddRow(Label(kMatrix), FormatNumberList(space.matrix, 4));
            break;
        case kLab:
            AddRow(Label(kWhitePoint), FormatNumberList(space.whitePoint, 4));
            AddRow(Label(kBlackPoint), FormatNumberList(space.blackPoint, 4));
            AddRow(Label(kRange), FormatNumberList(space.range, 2));
            break;
        case kCalGray:
            AddRow(Label(kWhitePoint), FormatNumberList(space.whitePoint, 4));
            AddRow(Label(kBlackPoint), FormatNumberList(space.blackPoint, 4));
            AddRow(Label(kGamma), space.gamma.empty() ? GString() : GrReportNumbers::Fixed(space.gamma.front(), 2));
            break;
        case kICCBased:
            AddRow(Label(kRange), FormatNumberList(space.range, 2));
            if (!space.name.IsEmpty()) {
                AddRow(Label(kICCName), space.name);
                AddRow(Label(kICCSpace), base);
            } else {
                AddLabelRow(Label(kInvalidICCSpace));
            }
            break;
        case kShadingPattern:
            AddRow(Label(kPatternType), Label(kSmoothShading));
            AddRow(Label(kBaseSpace), base);
            break;
        case kColoredPattern:
            AddRow(Label(kPatternType), Label(kColoredTile));
            break;
        case kUncoloredPattern:
            AddRow(Label(kPatternType), Label(kUncoloredTile));
            AddRow(Label(kBaseSpace), base);
            break;
        default:
            break;
    }
    EndColorSpace(item);
}

void GrReportGeneratorColor::WriteDeviceNRows(const GrValueColorSpace& space) {
    std::vector<GString> names;
    size_t none = 0;
    for (const GString& c : space.colorants) {
        if (c == GString("None"))
            ++none;
        else
            names.push_back(c);
    }
    AddRow(Label(kSeparations), GString(static_cast<long>(names.size())));
    for (size_t r = 0; r < names.size(); ++r)
        AddRow(GetRowLabel(static_cast<int32_t>(r), Label(kSeparationNames)), names[r]);
    AddRow(Label(kAlternateSpace), GString(space.alternateFamily.Str()));
    if (none > 0) AddRow(Label(kNoneChannels), GString(static_cast<long>(none)));
}
