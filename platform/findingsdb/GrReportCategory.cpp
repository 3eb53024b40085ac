#include "GrReportCategory.h"

namespace {
const char* const kNames[GrReportCategory::kNumCategories] = {
    "Custom",
    "Log",
    "Fix",
    "Check",
    "FontInfo",
    "ColorInfo",
    "InkInfo",
    "ImageInfo",
    "OPIInfo",
    "ColourRetouchInfo",
    "GeneralDocInfo",
    "EngineFlavorInfo",
    "PageBoxInfo",
    "OutputIntentInfo",
    "AnticipatedFailure",
    "Failure",
    "SignOff",
    "ColorSpacePageRange",
    "LayerInfo",
};

// The names as interned names, made once: a name is looked up for every finding a report
// counts or orders, and making a name from its text is a look-up in the process's names.
const GName* CategoryNames() {
    static const struct Names {
        GName names[GrReportCategory::kNumCategories];
        Names() {
            for (int32_t i = 0; i < GrReportCategory::kNumCategories; ++i) names[i] = GName(kNames[i]);
        }
    } kInterned;
    return kInterned.names;
}
}  // namespace

GName GrReportCategory::CategoryTypeToName(int32_t type) {
    if (type < 0 || type >= kNumCategories) return CategoryNames()[eCustom];
    return CategoryNames()[type];
}

int32_t GrReportCategory::NameToCategoryType(const GName& name) {
    const GName* names = CategoryNames();
    for (int32_t i = 0; i < kNumCategories; ++i)
        if (name == names[i]) return i;
    return -1;
}
