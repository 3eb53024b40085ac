#pragma once
#include <cstdint>

// The icon and text-font kinds of a report layout, shared by the layout and the report
// writers that draw with it.
struct GrPDFReportKinds {
    // Icon kinds.
    enum IconKind : int32_t {
        kIconObjectLink = 0,
        kIconWebHelpLink,
        kIconFixSmall,
        kIconSignOffSmall,
        kIconWarningSmall,
        kIconErrorSmall,
        kIconFailureSmall,
        kIconFixBig,
        kIconSignOffBig,
        kIconWarningBig,
        kIconErrorBig,
        kIconFailureBig,
        kNumIcons
    };
    // Text kinds of the layout's fonts.
    enum FontKind : int32_t {
        kFontBody = 0,
        kFontChapterTitle,
        kFontSubTitle,
        kFontFooter,
        kFontTableHeader,
        kNumFonts
    };
};
