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
}

GName GrReportCategory::CategoryTypeToName(int32_t type) {
    if (type < 0 || type >= kNumCategories) return GName(kNames[eCustom]);
    return GName(kNames[type]);
}

int32_t GrReportCategory::NameToCategoryType(const GName& name) {
    for (int32_t i = 0; i < kNumCategories; ++i)
        if (name == GName(kNames[i])) return i;
    return -1;
}
